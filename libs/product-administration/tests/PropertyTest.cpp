#include "product-administration/productinfo/EnumNameMap_RD3.h"
#include "product-administration/productinfo/Property_RD3.h"

#include <gtest/gtest.h>

#include <string>

using namespace OV::RD3;
using OV::GP::parseVersionString;
using OV::GP::Version;

namespace {

struct Document {
    pugi::xml_document document;
    explicit Document(const std::string& xml) { EXPECT_TRUE(document.load_string(xml.c_str())) << xml; }
    pugi::xml_node root() const { return document.first_child(); }
};

} // namespace

TEST(Property, NoAlternativesGiveTheFallbackOrAllOnes) {
    Property<std::string> text("BinName");
    Property<AuthSystem> auth("AuthSystem");
    Property<unsigned int> number("PluginID");
    Document empty("<Product/>");
    EXPECT_TRUE(text.readValues(empty.root()));
    EXPECT_TRUE(auth.readValues(empty.root()));
    EXPECT_EQ(text.valueFor(1, Version(), "fallback"), "fallback");
    EXPECT_EQ(text.valueFor(1, Version()), "");
    EXPECT_EQ(static_cast<int32_t>(auth.valueFor(1, Version())), -1);
    EXPECT_EQ(number.valueFor(1, Version()), 0xFFFFFFFFu);

    // Out of range: one shared default pair with the reader's defaults.
    const auto& none = text.valueAt(0);
    EXPECT_EQ(&none, &text.valueAt(7));
    EXPECT_EQ(none.first.target, 4095u);
    EXPECT_EQ(none.second, "");
    EXPECT_EQ(number.valueAt(3).second, 0u);
}

TEST(Property, ElementTextsConvertOrDropTheAlternative) {
    Document doc("<Product><PluginID>0x1F</PluginID><PluginID>abc</PluginID><PluginID>0X1F</PluginID>"
                 "<PluginID>42</PluginID><PluginID/><Other>7</Other>"
                 "<AuthSystem>3</AuthSystem><AuthSystem>Online</AuthSystem><AuthSystem>-1</AuthSystem>"
                 "<AuthSystem>2147483648</AuthSystem><AuthSystem>007</AuthSystem>"
                 "<BinName target=\"VST\"></BinName><BinName>app</BinName></Product>");
    Property<unsigned int> number("PluginID");
    number.readValues(doc.root());
    ASSERT_EQ(number.values.size(), 2u);
    EXPECT_EQ(number.valueAt(0).second, 31u);
    EXPECT_EQ(number.valueAt(1).second, 42u);

    Property<AuthSystem> auth("AuthSystem");
    auth.readValues(doc.root());
    ASSERT_EQ(auth.values.size(), 2u);
    EXPECT_EQ(static_cast<int32_t>(auth.valueAt(0).second), 3);
    EXPECT_EQ(static_cast<int32_t>(auth.valueAt(1).second), 7);

    // An empty text stays an alternative and can be chosen.
    Property<std::string> text("BinName");
    text.readValues(doc.root());
    ASSERT_EQ(text.values.size(), 2u);
    EXPECT_EQ(text.valueFor(2, Version(), "fallback"), "");
    EXPECT_EQ(text.valueFor(1, Version(), "fallback"), "app");
    EXPECT_EQ(text.valueAt(0).first.target, 2u);
}

TEST(Property, TheMostSpecificLaterAlternativeWins) {
    Document doc("<P><BinName target=\"Standalone\">sa</BinName><BinName>general</BinName>"
                 "<BinName>later</BinName><BinName platform=\"win\" target=\"Standalone\">win</BinName>"
                 "<BinName target=\"Standalone\" minVersion=\"2.0\">new</BinName></P>");
    Property<std::string> text("BinName");
    text.readValues(doc.root());
    EXPECT_EQ(text.valueFor(1, Version()), "sa");
    EXPECT_EQ(text.valueFor(1, parseVersionString("2.1")), "new");
    EXPECT_EQ(text.valueFor(2, Version()), "later");

    // Read twice without clearing: both reads' alternatives; a copy keeps them all.
    text.readValues(doc.root());
    EXPECT_EQ(text.values.size(), 10u);
    const Property<std::string> copy = text;
    EXPECT_EQ(copy.name, "BinName");
    EXPECT_EQ(copy.values.size(), 10u);
}

TEST(PlatformProperty, ResolvesItselfForTheStandaloneProgram) {
    struct Case {
        const char* xml;
        bool present;
        const char* value;
    };
    const Case cases[] = {
        {"<P/>", false, "default"},
        {"<P><RegKey>Key</RegKey></P>", true, "Key"},
        {"<P><RegKey minVersion=\"1.0\">A</RegKey><RegKey minVersion=\"0.1\">B</RegKey></P>", false,
         "default"},
        {"<P><RegKey target=\"VST\">V</RegKey></P>", false, "default"},
        {"<P><RegKey platform=\"win\">W</RegKey><RegKey platform=\"linux\">L</RegKey></P>", true, "L"},
        {"<P><RegKey maxOSVersionLinux=\"0.1\">old</RegKey></P>", false, "default"},
        {"<P><RegKey></RegKey></P>", true, ""},
    };
    for (const Case& c : cases) {
        Document doc(c.xml);
        PlatformProperty<std::string> key("RegKey", "default");
        EXPECT_TRUE(key.readValues(doc.root()));
        EXPECT_EQ(key.isPresent(), c.present) << c.xml;
        EXPECT_EQ(key.value(), c.value) << c.xml;
    }

    PlatformProperty<std::string> key("RegKey", "");
    EXPECT_FALSE(key.isPresent());
    key.setValue("Product Name");
    EXPECT_TRUE(key.isPresent());
    const PlatformProperty<std::string> copy = key;
    EXPECT_TRUE(copy.isPresent());
    EXPECT_EQ(copy.value(), "Product Name");
    // A read that resolves nothing keeps the value set before.
    Document none("<P><RegKey minVersion=\"3\">x</RegKey></P>");
    key.readValues(none.root());
    EXPECT_EQ(key.value(), "Product Name");
}

TEST(EnumNameMap, BothDirections) {
    const EnumNameMap map({{1, "app"}, {2, "utility"}, {4, "content"}, {4, "3rdparty"}, {8, "mix 10"}});
    EXPECT_EQ(map.nameOf(4), "content");
    EXPECT_EQ(map.nameOf(3), "");
    const std::pair<const char*, uint32_t> cases[] = {
        {"app", 1},        {"APP", 1},       {"3rdparty", 4}, {"Content", 4}, {"app 2", 1},
        {"utility 12", 2}, {"utility x", 2}, {"mix 10", 0},   {"mix", 0},     {"", 0},
        {"ap", 0},         {"a p", 0},       {"\xFF", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(map.valueOf(text), value) << text;
}

TEST(EnumNameMap, HostModes) {
    const std::pair<const char*, uint32_t> values[] = {
        {"host", 1}, {"Engine", 2}, {"BOTH", 3}, {"engine 2", 0}, {"", 0}, {"\xC3", 0},
    };
    for (const auto& [text, value] : values)
        EXPECT_EQ(hostModeValue(text), value) << text;
    EXPECT_EQ(hostModeName(2), "engine");
    EXPECT_EQ(hostModeName(4), "");
    EXPECT_EQ(hostModeName(0), "");
}
