// Enum-set values: tokens, name limits, list replacement and decoding of damaged values.
#include "soundlib/PresetManagerIndexList_SND.h"

#include <gtest/gtest.h>

namespace OV::SND {
namespace {

// Checks how column objects turn values into stored text and back. An enum set is kept as a run of
// tokens, each an opening brace, a byte holding the name length plus 39, the name and a closing
// brace. Adding a name or setting a list builds that text, and decoding walks it from the front.
// The last test covers other column kinds: distinct list, integer and string.
std::vector<std::string> names(const PresetManagerEnumSetList& column) {
    std::vector<std::string> out;
    column.getList(out);
    return out;
}

TEST(EnumSet, TokensOfNames) {
    PresetManagerEnumSetList column("Color", {});
    column.setEnumTableSwitch(false);
    ASSERT_TRUE(column.addEnumValue("Red"));
    ASSERT_TRUE(column.addEnumValue("Blue"));
    ASSERT_TRUE(column.addEnumValue("Red")); // already there
    // The repeated Red was accepted without a second token. Its length byte is 3 + 39 = 42, '*',
    // and that of Blue is 43, '+'.
    EXPECT_EQ(column.getSQLValue(), "'{*Red}{+Blue}'");
    EXPECT_EQ(column.getBindValue(), "{*Red}{+Blue}");
    EXPECT_EQ(names(column), (std::vector<std::string>{"Red", "Blue"}));
    EXPECT_TRUE(column.isModified());
}

TEST(EnumSet, NameLimits) {
    struct Case {
        std::string name;
        bool accepted;
    };
    // The length byte sets the limit: 215 + 39 = 254 is accepted, while 216 would need 255 and is
    // refused.
    const std::vector<Case> cases = {{std::string(215, 'a'), true},
                                     {std::string(216, 'a'), false},
                                     {"O'Neil", false},
                                     {"", false},
                                     {"a", true},
                                     {"Drum&Bass/Breaks", true}};
    for (const auto& c : cases) {
        PresetManagerEnumSetList column("Color", {});
        column.setEnumTableSwitch(false);
        EXPECT_EQ(column.addEnumValue(c.name), c.accepted) << c.name.size();
        EXPECT_EQ(column.isModified(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(names(column), std::vector<std::string>{c.name});
        }
    }
    const std::string longToken = PresetManagerEnumSetList::makeToken(std::string(215, 'a'));
    EXPECT_EQ(static_cast<uint8_t>(longToken[1]), 254);
}

TEST(EnumSet, SetListSkipsAndRefuses) {
    PresetManagerEnumSetList column("Color", {});
    ASSERT_TRUE(column.setList({"Red", "O'Neil", "", "Blue"}));
    EXPECT_EQ(column.getBindValue(), "{*Red}{+Blue}");
    // One name over the limit refuses the whole list, so Green is not kept either and the old
    // value stays.
    EXPECT_FALSE(column.setList({"Green", std::string(216, 'x')}));
    EXPECT_EQ(column.getBindValue(), "{*Red}{+Blue}");
    // setList keeps repeats, unlike addEnumValue.
    ASSERT_TRUE(column.setList({"Red", "Red"}));
    EXPECT_EQ(column.getBindValue(), "{*Red}{*Red}");
}

TEST(EnumSet, DecodingStopsAtTheFault) {
    const std::string name200(200, 'n');
    struct Case {
        std::string value;
        std::vector<std::string> names;
    };
    // Text between tokens is skipped, but a faulty token ends the decoding with the names found so
    // far. Byte 239 means 200 letters; \xC8 is 200 and so promises 161, more than are left. The
    // literal after \x14 is split because the B of Blue would be read as another hex digit.
    const std::vector<Case> cases = {
        {"{" + std::string(1, char(239)) + name200 + "}", {name200}},
        {"junk{*Red}more{+Blue}", {"Red", "Blue"}},
        {"{*Red}{\x14"
         "Blue}",
         {"Red"}}, // length byte below 40
        {"{*Red}{\xC8"
         "short}",
         {"Red"}},            // runs past the end
        {"{*Red}{", {"Red"}}, // no length byte
        {"{(", {}},           // length byte 40 but no name byte
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> out;
        PresetManagerEnumSetList::decodeNames(c.value, out);
        EXPECT_EQ(out, c.names) << c.value;
    }
}

TEST(Columns, DistinctListAndDashes) {
    PresetManagerDistinctList bank("Bankname", 0);
    ASSERT_TRUE(bank.setList({}));
    EXPECT_FALSE(bank.isModified());
    ASSERT_TRUE(bank.setList({"b", "a", "b"}));
    std::vector<std::string> members;
    bank.getList(members);
    EXPECT_EQ(members, (std::vector<std::string>{"a", "b"}));
    std::string value;
    // The text is "b", not "a", the first member of the sorted list.
    bank.getText(value);
    EXPECT_EQ(value, "b");
    ASSERT_TRUE(bank.setText("c"));
    bank.getList(members);
    EXPECT_EQ(members, std::vector<std::string>{"c"});

    PresetManagerInteger rating("Rating");
    EXPECT_FALSE(rating.setText("3"));
    EXPECT_FALSE(rating.setList({"3"}));
    ASSERT_TRUE(rating.setInt(-3));
    EXPECT_EQ(rating.getSQLValue(), "'-3'");
    rating.clearValue();
    // Starts at 7 so that the 0 must come from getInt.
    int32_t n = 7;
    rating.getInt(n);
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(rating.isModified());

    PresetManagerStringIndexList author("Author", 0);
    author.setText("O'Neil");
    // A string column doubles the apostrophe for SQL, where an enum set refuses the name.
    EXPECT_EQ(author.getSQLValue(), "'O''Neil'");
    EXPECT_FALSE(PresetManagerEnumSetList("Color", {}).getText(value));
}

} // namespace
} // namespace OV::SND
