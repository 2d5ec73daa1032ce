// Number texts of the descriptors, also under a process locale with a decimal comma.
#include "importer/framework/NumberText_V2IMPORT.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>

namespace {

using namespace OV::V2IMPORT::DESC;

TEST(ImporterNumberText, ParseFloat) {
    struct Case {
        const char* text;
        float value;
        bool ok;
    } cases[] = {{"1.5  ", 1.5f, true}, {"  -2.25", -2.25f, true}, {"1.5x", 1.5f, false}, {"", 0.0f, false},
                 {"x", 0.0f, false},    {"1e3\t", 1000.0f, true}, {"1,5", 1.0f, false},  {"1.5\xC3\xA9", 0.0f, false}};
    for (const Case& c : cases) {
        float value = 99.0f;
        bool ok = !c.ok;
        parseFloat(c.text, value, &ok);
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    }
}

TEST(ImporterNumberText, ParseIntegers) {
    struct Case {
        const char* text;
        std::int64_t value;
        bool ok;
    } cases[] = {{"42", 42, true},         {" -7 ", -7, true},         {"12\xC2\xB0", 0, false},
                 {"\xFF", 0, false},       {"2147483648", 0, false},   {"3.5", 3, false}};
    for (const Case& c : cases) {
        std::int32_t value = 99;
        bool ok = !c.ok;
        parseIntText(c.text, value, &ok);
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    }
    struct UnsignedCase {
        const char* text;
        std::uint32_t value;
        bool ok;
    } unsignedCases[] = {{"4294967295", 4294967295u, true}, {"-1", 0, false}, {"  -1", 0, false}, {" 12 ", 12, true},
                         {"+3", 3, true}};
    for (const UnsignedCase& c : unsignedCases) {
        std::uint32_t value = 99;
        bool ok = !c.ok;
        parseUnsignedText(c.text, value, &ok);
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    }
}

void expectClassicTexts() {
    std::string text = "old";
    bool ok = false;
    formatFloat(0.1f, text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, "0.1");
    formatFloat(1234567.0f, text);
    EXPECT_EQ(text, "1.23457e+06");
    formatInt(-1234567, text);
    EXPECT_EQ(text, "-1234567");
    formatBool(true, text);
    EXPECT_EQ(text, "1");
    formatBool(false, text);
    EXPECT_EQ(text, "0");
    float value = 0.0f;
    parseFloat("1.5", value, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, 1.5f);
    // The printf-style formats of the value texts do not follow the locale either.
    const FloatVariablePropertiesMinMaxDef gain(0.0f, 10.0f, 1.0f);
    FloatVariablePropertiesMinMaxDef formatted(0.0f, 10.0f, 1.0f);
    formatted.format = "%.2f";
    formatted.valueToString(2.5f, text);
    EXPECT_EQ(text, "2.50");
    gain.valueToString(2.5f, text);
    EXPECT_EQ(text, "2.5");
}

TEST(ImporterNumberText, ClassicFormsWhateverTheGlobalStreamLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    expectClassicTexts();
    std::locale::global(previous);
}

TEST(ImporterNumberText, ClassicFormsUnderAGermanProcessLocale) {
    OV::TESTING::TempFolder folder("ov-locale");
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE here";
    const char* oldPath = std::getenv("LOCPATH");
    const std::string keptPath = oldPath ? oldPath : "";
    setenv("LOCPATH", folder.path().c_str(), 1);
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    expectClassicTexts();
    std::locale::global(previous);
    std::setlocale(LC_ALL, previousC.c_str());
    if (oldPath)
        setenv("LOCPATH", keptPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
}

} // namespace
