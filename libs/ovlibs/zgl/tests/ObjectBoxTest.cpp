// The object box: term splitting, the matching and ranking table, the drop-down opened below the box with
// the best match highlighted (or above the box, moved left inside the shown forms), the keys that move,
// commit and cancel, choosing from the drop-down, and the list provider past its end.
#include "MenuTestSupport.h"
#include "zgl/Core/src/Controls/ObjectBoxControl_ZGL.h"

#include "framework/KeyCode_UIA.h"
#include "gp/CompareUtf8Strings_GP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

using Names = std::vector<std::string>;
namespace KC = UIA::KeyCode;

// Names with ranks (-1 none).
class RankedProvider : public ObjectProvider {
public:
    // Names and ranks are parallel lists, one rank for each name. text and rank index them with
    // at(), so a ranks list that is too short throws instead of reading past its end.
    RankedProvider(Names n, std::vector<int32_t> r) : names(std::move(n)), ranks(std::move(r)) {}
    std::string text(uint32_t i) const override { return names.at(i); }
    uint32_t count() const override { return static_cast<uint32_t>(names.size()); }
    int32_t keepsOrder() const override { return keep; }
    int32_t firstRowIcon(uint32_t) const override { return -1; }
    int32_t secondRowIcon(uint32_t) const override { return -1; }
    int32_t rank(uint32_t i) const override { return ranks.at(i); }
    // Names, ranks and keep are public so that a test can change them between two filter() calls.
    // The box holds a pointer to the provider and sees the change at its next filter.
    Names names;
    std::vector<int32_t> ranks;
    // With 0 the box sorts its matches by name, with 1 it lists them in the provider's own order.
    int32_t keep = 0;
};

// Turns the object indices in box.matches into names, keeping the order of the list. Pass the
// provider the box has filtered with, since the indices mean nothing in another one.
Names matchedNames(const ObjectBoxControl& box, const ObjectProvider& provider) {
    Names out;
    for (uint32_t m : box.matches)
        out.push_back(provider.text(m));
    return out;
}

TEST(ObjectBoxTest, TextsSplitIntoTerms) {
    struct Case {
        std::string text;
        Names terms;
    };
    // Either quote mark opens a quoted term and either one closes it, so "a' gives a. A quote
    // inside a word also ends the term before it. A quoted part left open gives no term: x 'y z
    // keeps only x.
    const Case cases[] = {
        {"bass synth", {"bass", "synth"}},
        {"  bass   synth ", {"bass", "synth"}},
        {"\"warm pad\"", {"warm pad"}},
        {"'warm pad'", {"warm pad"}},
        {"ab\"c d\"e", {"ab", "c d", "e"}},
        {"x 'y z", {"x"}},
        {"\"a'", {"a"}},
        {"\"\"", {}},
        {"   ", {}},
        {"\"x\"", {"x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectBoxControl::splitTerms(c.text), c.terms) << c.text;
}

TEST(ObjectBoxTest, MatchingPicksTheBestMatchByTheRules) {
    struct Case {
        const char* name;
        Names names;
        std::string text;
        bool substring;
        // Sorted by name, so this order alone does not tell which entry is best.
        Names matches; // in display order (sorted by name)
        std::string best;
    };
    // With two terms, "warm pad" also finds "Pad Warm" although substring matching is off, while
    // the single term "syn" does not find "Bass Synth". One character stays a prefix search even
    // with substring matching on: "a" is inside Bass and Flat, yet only Arp is listed.
    const Case cases[] = {
        {"a prefix matches, never inside without substring matching",
         {"Synth", "Bass Synth", "Pad"},
         "syn",
         false,
         {"Synth"},
         "Synth"},
        {"with substring matching the inner match is listed, the prefix stays best",
         {"Synth", "Bass Synth", "Pad"},
         "syn",
         true,
         {"Bass Synth", "Synth"},
         "Synth"},
        {"an exact name beats a prefix",
         {"Padding", "Pad", "Pads"},
         "pad",
         false,
         {"Pad", "Padding", "Pads"},
         "Pad"},
        {"one character matches only as a prefix", {"Bass", "Arp", "Flat"}, "a", true, {"Arp"}, "Arp"},
        {"two characters match inside", {"Bass", "Arp", "Flat"}, "as", true, {"Bass"}, "Bass"},
        {"a quoted text is one term with its space",
         {"Warm Pad", "Pad Warm", "Warm Lead"},
         "\"warm pad\"",
         false,
         {"Warm Pad"},
         "Warm Pad"},
        {"two words need both",
         {"Warm Pad", "Pad Warm", "Warm Lead"},
         "warm pad",
         false,
         {"Pad Warm", "Warm Pad"},
         "Warm Pad"},
        {"two words: the earlier term found at the start wins",
         {"Lead Warm", "Warm Lead"},
         "warm lead",
         false,
         {"Lead Warm", "Warm Lead"},
         "Warm Lead"},
        {"no match", {"Synth"}, "xyz", true, {}, ""},
        {"equal but for case: the earlier stays best",
         {"synth", "Synth"},
         "syn",
         false,
         {"synth", "Synth"},
         "synth"},
    };
    // Each case gets a new box, so no text, match or setting carries over. The box is given a
    // pointer to the case's names, which live longer than the box.
    for (const Case& c : cases) {
        ObjectBoxControl box;
        box.setNames(&c.names);
        box.setSubstringMatching(c.substring);
        box.setText(c.text);
        box.filter();
        EXPECT_EQ(matchedNames(box, *box.provider), c.matches) << c.name;
        // An index into the names, not a row of the list. It is negative when nothing matches,
        // which the next line turns into the empty name the "no match" case expects.
        const int64_t best = box.bestMatchObject();
        EXPECT_EQ(best >= 0 ? c.names[static_cast<size_t>(best)] : std::string(), c.best) << c.name;
    }
}

TEST(ObjectBoxTest, RanksBreakTiesAndKeptOrderIsNotSorted) {
    // All three names begin with "pad" and so match equally well, which leaves the rank to decide:
    // 1 belongs to Pad C, although it is last both in the provider and by name.
    RankedProvider ranked({"Pad B", "Pad A", "Pad C"}, {2, 3, 1});
    ObjectBoxControl box;
    box.setProvider(&ranked);
    box.setText("pad");
    box.filter();
    EXPECT_EQ(box.provider->text(static_cast<uint32_t>(box.bestMatchObject())), "Pad C") << "lowest rank";
    EXPECT_EQ(matchedNames(box, ranked), (Names{"Pad A", "Pad B", "Pad C"}));
    // -1 is no rank and is not compared as a number. If it were, Pad B or Pad C would win as the
    // lowest. Since a rank is missing, the names decide and Pad A comes first.
    ranked.ranks = {-1, 3, -1};
    box.filter();
    EXPECT_EQ(ranked.text(static_cast<uint32_t>(box.bestMatchObject())), "Pad A")
        << "a missing rank: by name";
    ranked.keep = 1;
    box.filter();
    EXPECT_EQ(matchedNames(box, ranked), (Names{"Pad B", "Pad A", "Pad C"}));
    // Case-sensitive matching.
    const Names names{"Synth", "synth"};
    // Replaces the ranked provider with the box's own list provider, so from here on box.provider
    // no longer points to ranked.
    box.setNames(&names);
    box.setCaseSensitive(true);
    box.setText("Syn");
    box.filter();
    EXPECT_EQ(matchedNames(box, *box.provider), (Names{"Synth"}));
    // Presets are shown once, best first, instead of a filter result.
    box.setPresetMatches({1, 0});
    // The text is still "Syn" and matching still minds case, so a real filter would list object 0
    // alone. Object 1 at the front shows that the presets were taken. They are emptied by this
    // call.
    box.filter();
    EXPECT_EQ(box.matches, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(box.bestMatch, 0);
    EXPECT_TRUE(box.presetMatches.empty());
    EXPECT_TRUE(box.refreshPending);
    // The list provider answers an empty name past its end.
    EXPECT_EQ(box.embeddedProvider.text(2), "");
}

TEST(ObjectBoxTest, MatchesSortLikeTheUtf8ComparisonWithoutCase) {
    // ASCII and non-ASCII names, case pairs, prefixes: the listed order is the sound database's order.
    const Names names{"xb2",       "xB1", "xa", "xA", "x\xC3\x89mile", "xab", "xAb",
                      "x\xC3\xA9", "x",   "xZ", "x_", "xa\xC3\xA9"};
    ObjectBoxControl box;
    box.setNames(&names);
    box.setText("x");
    box.filter();
    Names expected = names;
    // Pairs such as "xa" and "xA" compare equal without case. The stable sort keeps them in the
    // order of the names, which the box must do as well for the lists to agree.
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return GP::compareUtf8Strings(a, b, false) < 0;
    });
    EXPECT_EQ(matchedNames(box, *box.provider), expected);
    EXPECT_EQ(names[static_cast<size_t>(box.bestMatchObject())], "x") << "the exact name";
    // bestMatch is a row in the sorted matches and bestMatchObject an index into the names. "x" is
    // name 8, so the row has to be adjusted after sorting or it would point to another name.
    EXPECT_EQ(box.matches[static_cast<size_t>(box.bestMatch)], 8u) << "the best match follows its object";
}

// An object box at 20,20 to 140,40 in a form of 300 by 200, already in editing. The tests send it
// events through type and key, or move the pointer through the host, then read the result from the
// box, its drop-down and the recorded notes.
class ObjectBoxInForm : public testing::Test {
protected:
    void SetUp() override {
        box = new ObjectBoxControl;
        box->rect = {20, 20, 140, 40};
        box->setNames(&names);
        box->setSubstringMatching(true);
        box->addListener(&recorder);
        host.form.addControl(box);
        box->beginEditing();
    }
    // Runs before the fixture's members are destroyed, so the box goes while its names and its
    // listener still exist.
    void TearDown() override { host.form.deleteAllControls(); }
    // Sends one event per byte, so the box filters after each letter as it does for a user. Use
    // ASCII only, because a longer UTF-8 character would be split over several events.
    void type(const std::string& s) {
        for (char c : s) {
            UIA::TextEventData t;
            t.text = std::string(1, c);
            box->handleEvent(UIA::EventId::text, &t);
        }
    }
    // Returns whether the box took the key, which it also does when the key changes nothing.
    bool key(uint32_t code) {
        UIA::KeyEventData k;
        k.keyCode = code;
        k.firstPress = true;
        return box->handleEvent(UIA::EventId::keyDown, &k);
    }
    std::string best() const {
        const int64_t b = box->bestMatchObject();
        return b >= 0 ? names[static_cast<size_t>(b)] : std::string();
    }
    int commits() const {
        int n = 0;
        for (const TESTS::Note& note : recorder.notes)
            if (note.event == ControlEvent::changed) ++n;
        return n;
    }
    // -2 means that there is no list at all, so a closed drop-down cannot pass for one with row 0
    // highlighted.
    int32_t highlighted() const {
        const DETAIL::MenuList* l = box->dropDown.level(0);
        return l != nullptr ? l->menuRow : -2;
    }

    // "syn" gives the rows Bass Synth 0, Synth 1 and Synth Pad 2, with Synth as best match because
    // it starts with the text. "pa" finds Pad and Synth Pad.
    Names names{"Synth", "Bass Synth", "Pad", "Synth Pad", "Lead"};
    TESTS::MenuHost host{300, 200};
    ObjectBoxControl* box = nullptr;
    TESTS::RecordingListener recorder;
};

TEST_F(ObjectBoxInForm, TypingOpensTheDropDownBelowWithTheBestMatchHighlighted) {
    type("syn");
    ASSERT_TRUE(box->isDropDownOpen());
    const DETAIL::MenuList* list = box->dropDown.level(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount(), 3) << "Bass Synth, Synth, Synth Pad";
    EXPECT_EQ(best(), "Synth");
    EXPECT_EQ(highlighted(), box->bestMatch);
    EXPECT_EQ(box->dropDown.rect.top, 40) << "below the box";
    EXPECT_EQ(box->dropDown.rect.left, 20);
    // Every keystroke refilters; a text without a match leaves it closed.
    type("x");
    // The text is now "synx", which is in none of the names.
    EXPECT_FALSE(box->isDropDownOpen());
    EXPECT_FALSE(box->dropDown.hasEntries());
}

TEST_F(ObjectBoxInForm, UpAndDownStopAtTheEndsAndEnterCommits) {
    type("syn");
    ASSERT_EQ(box->bestMatch, 1);
    // From row 1 the keys lead to 0, 0, 1, 2 and 2. The presses at either end are still taken by
    // the box, they just move nothing.
    EXPECT_TRUE(key(KC::up));
    EXPECT_EQ(box->bestMatch, 0);
    EXPECT_TRUE(key(KC::up));
    EXPECT_EQ(box->bestMatch, 0) << "nothing above the first";
    EXPECT_EQ(highlighted(), 0);
    EXPECT_TRUE(key(KC::down));
    EXPECT_TRUE(key(KC::down));
    EXPECT_TRUE(key(KC::down));
    EXPECT_EQ(box->bestMatch, 2) << "nothing below the last";
    EXPECT_EQ(best(), "Synth Pad");
    EXPECT_TRUE(key(KC::enter));
    EXPECT_FALSE(box->isDropDownOpen());
    EXPECT_EQ(commits(), 1);
    EXPECT_EQ(best(), "Synth Pad");
    // Committing leaves the typed text in the box. The choice is read from the best match instead.
    EXPECT_EQ(box->text(), "syn");
}

TEST_F(ObjectBoxInForm, EscapeEndsEditingWithTheTypedTextAndClosesTheDropDown) {
    type("pa");
    ASSERT_TRUE(box->isDropDownOpen());
    EXPECT_TRUE(key(KC::escape));
    EXPECT_FALSE(box->isDropDownOpen());
    EXPECT_EQ(box->state, TextEditControl::Idle);
    EXPECT_EQ(box->text(), "pa");
    // Unlike enter, escape sends no changed event.
    EXPECT_EQ(commits(), 0);
}

TEST_F(ObjectBoxInForm, ChoosingAnEntryMakesItTheBestMatchAndCommits) {
    type("syn");
    // Row 2 of the first level is Synth Pad, while the best match after typing is row 1.
    const Point row = TESTS::rowPoint(box->dropDown, 0, 2);
    host.move(row.x, row.y);
    host.move(row.x + 6, row.y);
    // Pointing is enough to move the best match, before any button is pressed.
    EXPECT_EQ(best(), "Synth Pad") << "the highlight is the best match";
    ASSERT_EQ(host.manager.focusControl, box);
    host.click(row.x + 6, row.y);
    EXPECT_EQ(host.manager.focusControl, box) << "the press on the list left the focus with the box";
    EXPECT_TRUE(box->hasFocus);
    EXPECT_FALSE(box->isDropDownOpen());
    EXPECT_EQ(best(), "Synth Pad");
    EXPECT_EQ(commits(), 1);
}

TEST_F(ObjectBoxInForm, TheDropDownGoesAboveTheBoxOrMovesLeftToFit) {
    struct Case {
        const char* name;
        GP::Rect box;
        bool above;
        int32_t right; // 0: not checked
    };
    const Case cases[] = {
        {"room below", {20, 20, 140, 40}, false, 0},
        {"at the bottom: above the box", {20, 170, 140, 190}, true, 0},
        {"at the right edge: moved left inside the forms", {285, 20, 300, 40}, false, 300},
    };
    for (const Case& c : cases) {
        // Without this the new letters would follow the "syn" of the case before. Editing is
        // started again below because escape ended it.
        box->setText("");
        box->setRect(c.box);
        box->beginEditing();
        type("syn");
        ASSERT_TRUE(box->isDropDownOpen()) << c.name;
        const GP::Rect r = box->dropDown.rect;
        // In the second case only 10 pixels are left below the box, from 190 to 200, so the list
        // ends at the box's top edge instead.
        if (c.above) {
            EXPECT_EQ(r.bottom, c.box.top) << c.name;
            EXPECT_LT(r.top, c.box.top) << c.name;
        } else {
            EXPECT_EQ(r.top, c.box.bottom) << c.name;
        }
        // The box starts at 285, which leaves 15 pixels. The list is wider and moves left until
        // its right edge is at 300, while its top stays at the box's bottom.
        if (c.right != 0) {
            EXPECT_EQ(r.right, c.right) << c.name;
        }
        EXPECT_LE(r.right, 300) << c.name;
        EXPECT_LE(r.bottom, 200) << c.name;
        EXPECT_EQ(TESTS::levelRect(box->dropDown, 0), r) << c.name << ": the list fills the drop-down";
        key(KC::escape);
        EXPECT_FALSE(box->isDropDownOpen()) << c.name;
    }
}

} // namespace
} // namespace OV::ZGL
