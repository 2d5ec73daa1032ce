// The messages that reading product information writes to the engine log, deciphered by the independent
// tool.
#include "EngineTestSupport.h"
#include "ProductInfoTestSupport.h"

#include "product-administration/engine/StandardLogger_RD3.h"

#include <gtest/gtest.h>

using EngineTestSupport::decipherLog;
using OV::RD3::StandardLogger;

TEST(ProductInfoLog, NestedReadersLogTheirMessages) {
    OV::TESTING::TempFolder folder{"pa-productinfo-log"};
    const std::filesystem::path file = folder / "rd3.log";
    ASSERT_TRUE(StandardLogger::defaultLogger().openLog(file, 8, "\n\n"));
    const auto qbx = pa50test::readCase("records.xml", "qbx-yes");
    const auto ids = pa50test::readCase("records.xml", "libraries");
    const auto specific = pa50test::readCase("records.xml", "specific");
    const auto bundle = pa50test::readCase("reading.xml", "members-untyped");
    StandardLogger::defaultLogger().endLog();

    std::string text;
    for (const auto& record : decipherLog(file).records)
        text += record.plain + "\n";
    for (const char* message : {
             "QBXEnabled::operator<< : Invalid QBXEnabled Tag: yes should be either 'true' or 'false'",
             "WARNING: Invalid VST3ID format detected: input string cannot be interpreted as UUID (must "
             "contain "
             "exactly 32 hex digits)",
             "WARNING: Cannot parse integer tag to number!",
             "WARNING: Invalid type attribute in product specific tag!",
             "ProductInfo::<<",
             "ERROR: Invalid or no UPID found in product info",
             "Detected bundle member declaration for product of undefined type",
         })
        EXPECT_NE(text.find(message), std::string::npos) << message;
    EXPECT_EQ(text.find("Invalid UUID format"), std::string::npos);
}
