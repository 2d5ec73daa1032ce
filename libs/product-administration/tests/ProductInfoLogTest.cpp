// The messages that reading product information writes to the engine log, deciphered by the independent
// tool.
#include "EngineTestSupport.h"
#include "ProductInfoTestSupport.h"

#include "product-administration/engine/StandardLogger_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include <gtest/gtest.h>

using EngineTestSupport::decipherLog;
using OV::RD3::StandardLogger;

// The readers write to the one default logger, so the test opens a log at level 8, lets four
// fixture cases be read, ends the log and then searches the deciphered text. The order matters:
// messages logged before openLog or after endLog would not be in the file that is examined.
TEST(ProductInfoLog, NestedReadersLogTheirMessages) {
    OV::TESTING::TempFolder folder{"pa-productinfo-log"};
    const std::filesystem::path file = folder / "rd3.log";
    ASSERT_TRUE(StandardLogger::defaultLogger().openLog(file, 8, "\n\n"));
    // The results of these readings are not examined here; they are made for the messages they log
    // on the way.
    const auto qbx = pa50test::readCase("records.xml", "qbx-yes");
    const auto ids = pa50test::readCase("records.xml", "libraries");
    const auto specific = pa50test::readCase("records.xml", "specific");
    const auto bundle = pa50test::readCase("reading.xml", "members-untyped");
    // The log is ended before decipherLog opens the file, so that the tool works on a finished
    // log.
    StandardLogger::defaultLogger().endLog();

    std::string text;
    for (const auto& record : decipherLog(file).records)
        text += record.plain + "\n";
    // Each text is looked for as a part of the joined records, so neither the order of the
    // messages nor anything logged around them matters.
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
    // A malformed VST3 identifier has its own warning, listed above; this other wording must not
    // appear beside it.
    EXPECT_EQ(text.find("Invalid UUID format"), std::string::npos);
}

TEST(ProductInfoLog, HintVersionsReachTheLogOnlyAtLevelEight) {
    OV::TESTING::TempFolder folder{"pa-productinfo-log"};
    // The root has a version but no spec, which gives the two texts "version:7" and "version:not
    // set" below. The product has no UPID, so a random one has to be generated and logged.
    const char* document = "<ProductHints version=\"7\"><Product version=\"1\"><Name>A</Name>"
                           "<Type>content</Type></Product></ProductHints>";
    // Levels 7 and 8 lie on either side of the threshold. Each run gets its own file, rd3-7.log or
    // rd3-8.log, so no text of one can satisfy the checks of the other.
    for (const uint32_t level : {7u, 8u}) {
        const std::filesystem::path file = folder / ("rd3-" + std::to_string(level) + ".log");
        ASSERT_TRUE(StandardLogger::defaultLogger().openLog(file, level, "\n\n"));
        {
            OV::RD3::ProductInfoDB store;
            pugi::xml_document parsed;
            ASSERT_TRUE(parsed.load_string(document));
            EXPECT_TRUE(store.readProductInfos(parsed, {}, nullptr, false, false));
            // This reading is meant to fail: it produces the "not a valid product info file" error
            // that is expected at both levels.
            EXPECT_FALSE(store.readProductInfo(folder / "missing.txt", OV::RD3::ProductInfoDB::ReadAll));
        }
        StandardLogger::defaultLogger().endLog();
        std::string text;
        for (const auto& record : decipherLog(file).records)
            text += record.plain + "\n";
        const bool detailed = level >= 8;
        // Comparing with detailed checks both directions in one line: at level 8 the text must be
        // there, at level 7 it must be missing.
        EXPECT_EQ(text.find("Product hint file version:7") != std::string::npos, detailed) << level;
        EXPECT_EQ(text.find("Product hint spec version:not set") != std::string::npos, detailed) << level;
        EXPECT_NE(text.find("Generating random UPID"), std::string::npos) << level;
        EXPECT_NE(text.find("ERROR: not a valid product info file!"), std::string::npos) << level;
    }
}
