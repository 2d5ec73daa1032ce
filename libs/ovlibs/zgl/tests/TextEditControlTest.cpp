// The text edit without a window: editing states, typed and composed text, keys with their
// notifications, commit and cancel, malformed outside text, the caret blink beside the pane's
// auto-repeat, and the record. (Typing and the clipboard on a real window are in the xcb tests.)
#include "ControlTestSupport.h"
#include "framework/DragDrop_UIA.h"
#include "framework/DropSource_UIA.h"
#include "gp/FilePath_GP.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

using TESTS::mouseAt;
using TESTS::OwnerForm;
using TESTS::ReadStream;
using TESTS::WriteStream;

// Modifiers are high bits that are combined with the key code in the same word.
constexpr uint32_t shiftBit = 0x10000000u, ctrlBit = 0x20000000u;
// This event reports edits while typing, whereas ControlEvent::changed reports a committed text.
constexpr uint32_t textChanged = 100006;

struct Listener : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        // Focus events are left out so that they do not appear among the edit events the tests
        // look at.
        if (eventId == ControlEvent::focus) return false;
        events.push_back(eventId);
        // The cast relies on the text edit sending its commits with a TextCommitData record.
        if (eventId == ControlEvent::changed) committed.push_back(static_cast<TextCommitData*>(data)->text);
        return false;
    }
    std::vector<uint32_t> events;
    std::vector<std::string> committed;
};

struct Field {
    Field() {
        // The form takes the control over with addControl, so it is not deleted here. The listener
        // is added beforehand and so also hears what attaching sends.
        edit = new TextEditControl;
        edit->rect = {10, 10, 210, 34};
        edit->addListener(&listener);
        owner.form.addControl(edit);
    }
    // A press and release that begin editing.
    void click() {
        // (50, 20) lies inside the field and beyond the short texts used here, so the caret lands
        // at the end of the text.
        auto press = mouseAt(50, 20);
        edit->handleEvent(UIA::EventId::mouseButton, &press);
        auto release = mouseAt(50, 20, 1, 2);
        edit->handleEvent(UIA::EventId::mouseButton, &release);
    }
    // first is false for the repeats that a held key sends.
    bool key(uint32_t code, bool first = true) {
        UIA::KeyEventData k;
        k.keyCode = code;
        k.firstPress = first;
        return edit->handleEvent(1100, &k);
    }
    // Id 1102 carries committed text. Tests pass 1104 for text that is still being composed.
    bool type(const std::string& text, uint32_t id = 1102) {
        UIA::TextEventData t;
        t.text = text;
        return edit->handleEvent(id, &t);
    }
    int count(uint32_t event) const {
        return static_cast<int>(std::count(listener.events.begin(), listener.events.end(), event));
    }
    OwnerForm owner{300, 200};
    Listener listener;
    TextEditControl* edit;
};

TEST(TextEditControlTest, AClickBeginsEditingAndTypedTextIsCutAtTheFirstControlByte) {
    Field f;
    f.edit->setText("x");
    f.click();
    EXPECT_EQ(f.edit->state, TextEditControl::Editing);
    EXPECT_EQ(f.edit->editDepth, 1);
    EXPECT_TRUE(f.type("ab\tcd"));
    // The tab ends the insertion, so "cd" is dropped as well, yet the event still counts as
    // handled.
    EXPECT_EQ(f.edit->text(), "xab");
    EXPECT_EQ(f.edit->caret, 3);
    EXPECT_TRUE(f.type("1\n2"));
    EXPECT_EQ(f.edit->text(), "xab1") << "a single-line field cuts typed text at its line break";
    EXPECT_FALSE(f.key(14)) << "Up is not a key of a single-line field";
}

TEST(TextEditControlTest, EscRestoresTheSnapshotWithoutChangeOrCommit) {
    Field f;
    f.edit->setText("Saw");
    f.click();
    f.type("tooth");
    // Only what Esc itself sends is to be counted, so the events of the click and the typing are
    // thrown away.
    f.listener.events.clear();
    EXPECT_TRUE(f.key(1));
    EXPECT_EQ(f.edit->text(), "Saw");
    EXPECT_EQ(f.edit->state, TextEditControl::Idle);
    // The text does change back from "Sawtooth" to "Saw", but the field does not report it. The
    // edit's end is still sent, which closes the begin that the click started.
    EXPECT_EQ(f.count(textChanged), 0);
    EXPECT_EQ(f.count(ControlEvent::changed), 0);
    EXPECT_EQ(f.count(ControlEvent::editEnded), 1);
}

TEST(TextEditControlTest, AHeldTabCommitsOnceWithTheText) {
    Field f;
    f.click();
    f.type("Pad");
    // The first Tab commits and leaves the field idle. The repeats then reach an idle field and
    // must not commit the same text again.
    EXPECT_TRUE(f.key(3));
    for (int i = 0; i < 3; ++i)
        f.key(3, false);
    EXPECT_EQ(f.listener.committed, std::vector<std::string>{"Pad"});
    EXPECT_EQ(f.count(ControlEvent::editEnded), 1);
    // -1 stands for no caret, which is the state of a field that is not being edited.
    EXPECT_EQ(f.edit->caret, -1);
    EXPECT_EQ(f.edit->state, TextEditControl::Idle);
}

TEST(TextEditControlTest, DeletingKeysSendTheirChangesAsTheFieldIsUsedTo) {
    struct Case {
        const char* name;
        std::vector<uint32_t> keys; // after a click (caret at the end) and Home
        const char* text;
        int changes;
    };
    // Each case starts from "abc" with the caret at 0. Shift+Right selects the "a" and Del removes
    // it; Shift+End selects bytes 0 to 3, so BkSp empties the field. The number of changes is the
    // total for all the keys of a case.
    const Case cases[] = {
        {"BkSp at 0 changes nothing and still tells", {2}, "abc", 1},
        {"Del at 0 erases one", {9}, "bc", 1},
        {"Del with a selection tells twice", {17 | shiftBit, 9}, "bc", 2},
        {"BkSp after a step", {17, 2}, "bc", 2},
        {"Shift+End then BkSp", {11 | shiftBit, 2}, "", 2},
    };
    for (const Case& c : cases) {
        Field f;
        f.edit->setText("abc");
        f.click();
        f.key(10);
        // Cleared after Home, so the click and the move to the start do not enter the counts.
        f.listener.events.clear();
        for (uint32_t k : c.keys)
            EXPECT_TRUE(f.key(k)) << c.name;
        EXPECT_EQ(f.edit->text(), c.text) << c.name;
        EXPECT_EQ(f.count(textChanged), c.changes) << c.name;
    }
}

TEST(TextEditControlTest, CaretStepsOverWholeCharactersAndShiftExtends) {
    Field f;
    // The characters take 1, 2 and 3 bytes, so the valid caret places are 0, 1, 3 and 6. Positions
    // are byte offsets, and a caret between them would split a character.
    f.edit->setText("a\xC3\xA4\xE2\x82\xAC");
    f.click();
    EXPECT_EQ(f.edit->caret, 6);
    f.key(16);
    EXPECT_EQ(f.edit->caret, 3);
    // With Shift the anchor stays at 3, where the caret stood, and only the caret moves on to 1.
    f.key(16 | shiftBit);
    EXPECT_EQ(f.edit->caret, 1);
    EXPECT_EQ(f.edit->anchor, 3);
    EXPECT_TRUE(f.edit->hasSelection());
    f.key(16);
    EXPECT_FALSE(f.edit->hasSelection());
    f.key('A' | ctrlBit);
    EXPECT_EQ(f.edit->anchor, 0);
    EXPECT_EQ(f.edit->activeEnd, 6);
    f.type("z");
    EXPECT_EQ(f.edit->text(), "z") << "typing replaces the selection";
}

TEST(TextEditControlTest, DeadKeyCompositionIsReplacedByTheCommittedCharacter) {
    Field f;
    f.edit->setText("ab");
    f.click();
    // The accent takes two bytes and is put into the text provisionally at 2 to 4, marked by the
    // composition range.
    f.type("\xC2\xB4", 1104);
    EXPECT_EQ(f.edit->text(), "ab\xC2\xB4");
    EXPECT_EQ(f.edit->compositionStart, 2);
    EXPECT_EQ(f.edit->compositionEnd, 4);
    // The committed character replaces the marked range instead of following it. It is two bytes
    // long as well, so the caret ends at 4, and the range is empty again.
    f.type("\xC3\xA9");
    EXPECT_EQ(f.edit->text(), "ab\xC3\xA9");
    EXPECT_EQ(f.edit->caret, 4);
    EXPECT_EQ(f.edit->compositionStart, f.edit->compositionEnd);
}

TEST(TextEditControlTest, MalformedOutsideTextBecomesReplacementCharacters) {
    Field f;
    // 0xC3 announces a second byte, but 0x28 is a plain "(". The lone lead byte becomes U+FFFD,
    // which takes three bytes, and the bracket is kept, making four bytes in all.
    EXPECT_NO_THROW(f.edit->setText("\xC3\x28"));
    EXPECT_EQ(f.edit->text(), "\xEF\xBF\xBD(");
    f.click();
    // Two steps left go from 4 to 3 and then to 0, across the whole replacement character; Del
    // then removes its three bytes together.
    EXPECT_NO_THROW(f.key(16));
    EXPECT_NO_THROW(f.key(16));
    EXPECT_EQ(f.edit->caret, 0);
    EXPECT_NO_THROW(f.key(9));
    EXPECT_EQ(f.edit->text(), "(");
}

TEST(TextEditControlTest, IdleFieldsTakeNoKeysAndReadOnlyFieldsNoPress) {
    Field f;
    // An idle field reports keys and text as not handled; it has to be put into editing first.
    EXPECT_FALSE(f.key('A'));
    EXPECT_FALSE(f.type("a"));
    f.edit->readOnly = 1;
    auto press = mouseAt(50, 20);
    EXPECT_FALSE(f.edit->handleEvent(UIA::EventId::mouseButton, &press));
    EXPECT_EQ(f.edit->state, TextEditControl::Idle);
}

TEST(TextEditControlTest, ADoublePressSelectsTheWordAndItsReleaseKeepsIt) {
    struct Case {
        const char* text;
        int32_t index, anchor, end;
    };
    // Index 5 is inside "two", giving 4 to 7 without the space behind it. Index 7 is the end of
    // "one two" and still selects the last word. The space that starts " lead" is taken along with
    // its word, and a line break is a boundary.
    const Case cases[] = {{"one two three", 5, 4, 7},
                          {"one two", 0, 0, 3},
                          {"one two", 7, 4, 7},
                          {" lead", 2, 0, 5},
                          {"a\nb", 2, 2, 3}};
    for (const Case& c : cases) {
        TextEditControl edit;
        edit.setText(c.text);
        edit.selectWordAt(c.index);
        EXPECT_EQ(edit.anchor, c.anchor) << c.text << " at " << c.index;
        EXPECT_EQ(edit.activeEnd, c.end) << c.text << " at " << c.index;
    }
    Field f;
    f.edit->setText("one two");
    // Action 3 is the double press, here sent without a single press before it.
    auto twice = mouseAt(50, 20, 1, 3);
    EXPECT_TRUE(f.edit->handleEvent(UIA::EventId::mouseButton, &twice));
    // A release normally puts the caret where it happens, which would drop the word just selected.
    auto release = mouseAt(50, 20, 1, 2);
    EXPECT_TRUE(f.edit->handleEvent(UIA::EventId::mouseButton, &release));
    EXPECT_EQ(f.edit->state, TextEditControl::Editing);
    EXPECT_TRUE(f.edit->hasSelection()) << "the release after a double press keeps the word";
}

// Holding a multi-line field's arrow button runs the pane's auto-repeat entry beside the caret's.
TEST(TextEditControlTest, TheCaretStillBlinksAfterTheArrowButtonIsReleased) {
    Field f;
    f.edit->setMultiLine(true);
    f.edit->buttonMode = 1;
    f.edit->verticalBarMode = 2;
    f.edit->setRect({10, 10, 210, 110});
    f.click();
    // The button's place is read after setRect and the click, so that it belongs to the taller
    // field.
    const GP::Rect down = f.edit->parts[DETAIL::ScrollablePane::DownButton].rect;
    auto press = mouseAt(down.left + 2, down.top + 2);
    ASSERT_TRUE(f.edit->handleEvent(UIA::EventId::mouseButton, &press));
    EXPECT_EQ(f.edit->pressedPart, 6u);
    // One entry belongs to the caret and one to the auto-repeat, both for the same control.
    // Stopping the repeat therefore has to go by timer id; removing by control alone would stop
    // the caret too.
    EXPECT_EQ(f.owner.form.timerSubscriptions.size(), 2u);
    auto release = mouseAt(down.left + 2, down.top + 2, 1, 2);
    f.edit->handleEvent(UIA::EventId::mouseButton, &release);
    ASSERT_EQ(f.owner.form.timerSubscriptions.size(), 1u);
    EXPECT_EQ(f.owner.form.timerSubscriptions[0].timerId, TextEditControl::caretTimerId);
    const bool before = f.edit->caretOn;
    // Eleven ticks must hold an odd number of flips for the state to differ; a caret that flipped
    // twice would look as if it had not blinked.
    for (int i = 0; i < 11; ++i)
        f.owner.form.onEvent(UIA::EventId::timer, nullptr);
    EXPECT_NE(f.edit->caretOn, before);
}

TEST(TextEditControlTest, RecordRoundTripsAndMarginsBecomeFrameInsets) {
    TextEditControl edit;
    edit.setText("Name");
    edit.frameInsets = {2, 3, 4, 5};
    edit.multiLine = true;
    edit.trimWrappedSpaces = true;
    WriteStream out;
    ASSERT_TRUE(edit.writeToResource(out));
    TextEditControl copy;
    ReadStream in(out.bytes());
    ASSERT_TRUE(copy.readFromResource(in));
    EXPECT_EQ(copy.text(), "Name");
    EXPECT_EQ(copy.frameInsets, (GP::Rect{2, 3, 4, 5}));
    // The record's margins end up in frameInsets, and the item's own margin stays 0, so the inset
    // is not applied twice.
    EXPECT_EQ(copy.item.leftMargin(), 0);
    EXPECT_TRUE(copy.multiLine);
    EXPECT_TRUE(copy.trimWrappedSpaces);
    WriteStream again;
    copy.writeToResource(again);
    // Writing the copy again checks that moving the margins on reading loses nothing.
    EXPECT_EQ(again.bytes(), out.bytes());

    // Password and multi-line together give a single-line password field.
    std::string bytes = out.bytes();
    // The password flag is the third byte from the end. Multi-line is already set in these bytes,
    // so the reader has to settle the conflict, and password wins.
    bytes[bytes.size() - 3] = 1;
    ReadStream both(bytes);
    TextEditControl password;
    ASSERT_TRUE(password.readFromResource(both));
    EXPECT_TRUE(password.password);
    EXPECT_FALSE(password.multiLine);

    // The factory is shared by the whole process, so types are registered only if no earlier test
    // has done so; the static makes this happen once.
    static const bool registered = controlTypesRegistered() || registerControlTypes();
    ASSERT_TRUE(registered);
    std::unique_ptr<Control> made(createControl("TextEdit"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<TextEditControl*>(made.get()), nullptr);
}

// Drags that carry a text, as the framework's delegate answers them.
struct TextDrags : UIA::NOPDragDropDelegate {
    explicit TextDrags(std::string t) : text(std::move(t)) {}
    // The event is ignored, so the tests can pass drag records without any data in them.
    std::optional<std::string> getText(const UIA::DragEventData*) override { return text; }
    bool hasText(const UIA::DragEventData*) override { return true; }
    std::string text;
};

TEST(TextEditControlTest, DropsInsertTheirTextUnlessTheFieldIsReadOnly) {
    // The kind of the present delegate is noted before it is replaced, so that one of the same
    // kind can be put back at the end.
    const bool windowing = dynamic_cast<UIA::WindowingDragDropDelegate*>(&UIA::dragDropDelegate()) != nullptr;
    UIA::setDragDropDelegate(std::make_unique<TextDrags>("two\nlines \xC3\x28"));
    Field f;
    f.edit->setText("x");
    UIA::DragOverEventData over;
    // The source offers copying, and the field's answer comes back in effect. A read-only field
    // leaves effect at 0.
    over.allowedEffects = UIA::DropEffect::copy;
    EXPECT_TRUE(f.edit->handleEvent(UIA::EventId::dragOver, &over));
    EXPECT_EQ(over.effect, UIA::DropEffect::copy);
    UIA::DragEventData drop;
    EXPECT_TRUE(f.edit->handleEvent(UIA::EventId::drop, &drop));
    // Dropped text goes through a different path from typed text: this field is single-line, yet
    // the text is not cut at its line break.
    EXPECT_EQ(f.edit->text(), "xtwo\nlines \xEF\xBF\xBD(") << "line breaks kept, malformed bytes replaced";
    EXPECT_EQ(f.edit->state, TextEditControl::Idle) << "a drop starts no edit";
    EXPECT_EQ(f.count(textChanged), 1);

    f.edit->readOnly = 1;
    UIA::DragOverEventData refused;
    refused.allowedEffects = UIA::DropEffect::copy;
    EXPECT_FALSE(f.edit->handleEvent(UIA::EventId::dragOver, &refused));
    EXPECT_EQ(refused.effect, 0u);
    EXPECT_FALSE(f.edit->handleEvent(UIA::EventId::drop, &drop));
    EXPECT_EQ(f.edit->text(), "xtwo\nlines \xEF\xBF\xBD(");
    // The delegate of the same kind goes back for the tests that follow.
    UIA::setDragDropDelegate(windowing ? std::make_unique<UIA::WindowingDragDropDelegate>() : nullptr);
}

// DejaVu Sans 14: asterisks and letters have widths of their own, so the nearest boundary is measured.
TEST(TextEditControlTest, APressLandsOnTheNearestBoundaryAndBetweenAsterisks) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFF000000));
    for (bool password : {false, true}) {
        Field f;
        ASSERT_TRUE(f.edit->setFontId(f.edit->item.font, static_cast<int32_t>(fontId)));
        Font* font = f.edit->item.fontRef().get();
        ASSERT_NE(font, nullptr);
        // The highlight gets a colour that differs from the white picture and from the black text,
        // so that its pixels can be counted.
        font->highlightBackgroundColour = 0xFF3050A0;
        f.edit->password = password;
        // The literal is split because a hexadecimal escape runs on through further hex digits,
        // and "cd" would be read as part of it. The text has 7 bytes: the euro sign fills 2 to 4,
        // and "cd" follows at 5 and 6.
        f.edit->setText("ab\xE2\x82\xAC"
                        "cd");
        // The view rectangle used below has to match the font and text just set.
        f.edit->updateScroll();
        const std::string shown = password ? "*****"
                                           : "ab\xE2\x82\xAC"
                                             "cd";
        // Just past the third character's middle: the boundary after it, byte 5.
        const int32_t third = password ? 3 : 5;
        // One pixel before the end of the third character lies in its right half, so the boundary
        // behind it is the nearest. Among asterisks that is character 3, but the answer must be
        // byte 5 of the real text in both modes.
        const int32_t x = f.edit->view.left + font->textWidth(shown.data(), third) - 1;
        bool trailing = true;
        EXPECT_EQ(f.edit->indexAtPoint(x, 20, trailing), 5) << password;
        EXPECT_FALSE(trailing);
        EXPECT_EQ(f.edit->indexAtPoint(f.edit->view.left + 1, 20, trailing), 0) << password;
        // Points far past the text are held to its end, byte 7.
        EXPECT_EQ(f.edit->indexAtPoint(f.edit->view.right + 50, 20, trailing), 7) << password;

        UIA::Picture picture;
        ASSERT_TRUE(picture.resize(300, 200, false));
        picture.fill(0xFFFFFFFF);
        f.click();
        f.key('A' | ctrlBit);
        f.edit->draw(picture);
        int ink = 0, highlighted = 0;
        // The loops cover exactly the field's rectangle {10, 10, 210, 34}.
        for (int32_t y = 10; y < 34; ++y)
            for (int32_t px = 10; px < 210; ++px) {
                const uint32_t c = TESTS::pixel(picture, px, y) & 0xFFFFFF;
                if (c != 0xFFFFFF) ++ink;
                // The top byte is masked off on both sides, so only the colour is compared and not
                // the alpha.
                if (c == (font->highlightBackgroundColour & 0xFFFFFF)) ++highlighted;
            }
        EXPECT_GT(ink, 20) << password;
        EXPECT_GT(highlighted, 20) << "the selection is drawn " << password;
    }
}

// Drag starts as the framework's delegate receives them.
struct RecordingDrags : UIA::NOPDragDropDelegate {
    void startTextDrag(std::string text, uint32_t allowed, UIA::DragImagePtr image,
                       UIA::DragCompletion) override {
        texts.push_back(text);
        effects = allowed;
        // A drag may come without an image. The sizes and the ink are taken during the call, as
        // the image itself is not kept.
        if (image != nullptr && image->picture != nullptr) {
            imageWidth = image->picture->width;
            imageHeight = image->picture->height;
            hotSpotX = image->hotSpotX;
            hotSpotY = image->hotSpotY;
            inked = false;
            for (int32_t y = 0; y < imageHeight; ++y)
                for (int32_t x = 0; x < imageWidth; ++x)
                    if ((TESTS::pixel(*image->picture, x, y) >> 24) != 0) inked = true;
        }
    }
    std::vector<std::string> texts;
    uint32_t effects = 0;
    int32_t imageWidth = 0, imageHeight = 0, hotSpotX = 0, hotSpotY = 0;
    bool inked = false;
};

// A multi-line field editing "one\ntwo three" with "one\ntwo" selected, in DejaVu Sans.
struct DragField : Field {
    // The Field base is built first, so edit already exists and sits in its form here.
    DragField() {
        fontId = TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFF000000));
        EXPECT_TRUE(edit->setFontId(edit->item.font, static_cast<int32_t>(fontId)));
        edit->setRect({10, 10, 210, 110});
        edit->setMultiLine(true);
        edit->setText("one\ntwo three");
        click();
        // Set after the click, which would have moved the caret and dropped the selection. "one"
        // and its line break fill bytes 0 to 3, so "two" ends at 7.
        edit->anchor = 0;
        edit->activeEnd = edit->caret = 7;
    }
    bool mouse(int32_t x, int32_t y, uint32_t id = UIA::EventId::mouseMove, int32_t action = 1) {
        auto m = mouseAt(x, y, 1, action);
        return edit->handleEvent(id, &m);
    }
    uint32_t fontId = 0;
};

TEST(TextEditControlTest, TheSelectionIsDraggedOutAsACopyAfterTheDelayAndDistance) {
    const bool windowing = dynamic_cast<UIA::WindowingDragDropDelegate*>(&UIA::dragDropDelegate()) != nullptr;
    auto recorder = std::make_unique<RecordingDrags>();
    // The plain pointer is taken before the recorder is moved away. It stays valid until another
    // delegate is set at the end of the test.
    RecordingDrags* drags = recorder.get();
    UIA::setDragDropDelegate(std::move(recorder));
    DragField f;
    // This point is in the first line, over the selected "one".
    const int32_t x = f.edit->view.left + 6, y = f.edit->view.top + 4;
    EXPECT_TRUE(f.mouse(x, y, UIA::EventId::mouseButton)) << "a press inside the selection is held back";
    EXPECT_EQ(f.edit->state, TextEditControl::Editing);
    EXPECT_TRUE(f.edit->hasSelection());
    EXPECT_TRUE(f.mouse(x + 2, y)) << "within the start distance";
    EXPECT_TRUE(f.mouse(x + 5, y)) << "far enough, but before the delay";
    EXPECT_TRUE(drags->texts.empty());
    // Moving the press into the past stands in for waiting. The same move to x + 5 that was held
    // back before now starts the drag, so both time and distance are needed.
    f.edit->pressTime -= 250'000'000;
    EXPECT_TRUE(f.mouse(x + 5, y));
    ASSERT_EQ(drags->texts, std::vector<std::string>{"onetwo"}) << "line breaks are left out of the drag";
    EXPECT_EQ(drags->effects, UIA::DropEffect::copy);
    Font* font = f.edit->item.fontRef().get();
    // The image is as wide as the six characters left after the line break is removed, and one
    // line high.
    EXPECT_EQ(drags->imageWidth, font->textWidth("onetwo", 6));
    EXPECT_EQ(drags->imageHeight, f.edit->verticalLineStep());
    EXPECT_EQ(drags->hotSpotX, drags->imageWidth / 2);
    EXPECT_EQ(drags->hotSpotY, drags->imageHeight / 2);
    EXPECT_TRUE(drags->inked);
    EXPECT_EQ(f.edit->text(), "one\ntwo three") << "the source keeps its text";

    // A held press released without moving puts the caret at the release and clears the selection.
    DragField g;
    // x and y come from the other field, which has the same rectangle, font and text. The press
    // cannot clear the selection at once, as a drag may still follow, so this is left to the
    // release.
    EXPECT_TRUE(g.mouse(x, y, UIA::EventId::mouseButton));
    EXPECT_TRUE(g.mouse(x, y, UIA::EventId::mouseButton, 2));
    EXPECT_FALSE(g.edit->hasSelection());
    bool trailing = false;
    EXPECT_EQ(g.edit->caret, g.edit->indexAtPoint(x, y, trailing));
    UIA::setDragDropDelegate(windowing ? std::make_unique<UIA::WindowingDragDropDelegate>() : nullptr);
}

TEST(TextEditControlTest, FieldsThatMayNotGiveTheirSelectionStartNoDrag) {
    struct Case {
        const char* name;
        void (*change)(TextEditControl&);
        bool outside;
    };
    const Case cases[] = {
        {"a press outside the selection", [](TextEditControl&) {}, true},
        {"dragging turned off", [](TextEditControl& e) { e.dragEnabled = false; }, false},
        {"a password field", [](TextEditControl& e) { e.password = true; }, false},
        {"an idle field", [](TextEditControl& e) { e.state = TextEditControl::Idle; }, false},
    };
    for (const Case& c : cases) {
        DragField f;
        // The change is made once the field is editing with its selection in place, so each case
        // takes away just one condition for a drag.
        c.change(*f.edit);
        // Outside: the end of the second line, past "two".
        const int32_t y = f.edit->view.top + 4 + (c.outside ? f.edit->verticalLineStep() : 0);
        // Outside, the press falls near the right edge of the second line, behind the text; the
        // other cases press on the selected first line.
        const int32_t x = c.outside ? f.edit->view.right - 20 : f.edit->view.left + 6;
        auto press = mouseAt(x, y);
        EXPECT_FALSE(f.edit->canStartDrag(&press)) << c.name;
    }
    DragField f;
    f.edit->readOnly = 1;
    auto press = mouseAt(f.edit->view.left + 6, f.edit->view.top + 4);
    EXPECT_FALSE(f.edit->canStartDrag(&press)) << "a read-only field";
    f.edit->readOnly = 0;
    // An end of -1 means that there is no selection.
    f.edit->anchor = f.edit->activeEnd = -1;
    EXPECT_FALSE(f.edit->startDrag()) << "nothing selected";
    // Bytes 3 to 4 are the line break alone. Drags leave line breaks out, so no text would remain
    // to give.
    f.edit->anchor = 3;
    f.edit->activeEnd = 4;
    EXPECT_FALSE(f.edit->startDrag()) << "only a line break selected";
}

TEST(TextEditControlTest, APictureBackgroundSizesTheFieldAndShowsItsDisabledFrame) {
    // Field adds its control in the constructor, too early for this test: the picture has to be
    // set before the control joins the form.
    struct {
        OwnerForm owner;
        TextEditControl* edit = new TextEditControl;
    } f;
    f.edit->rect = {10, 10, 210, 34};
    f.edit->item.kind = DETAIL::PanelItem::PicturePanel;
    f.edit->item.picture.id = TESTS::addStrip(f.owner.pictures(), 60, 20, 3);
    f.edit->disabledFrame = true;
    f.owner.form.addControl(f.edit);
    f.edit->setEnabled(true);
    f.edit->setText("x");
    // One frame is 60 by 20, so the field shrinks from 200 by 24 to the corner (10+60, 10+20).
    EXPECT_EQ(f.edit->rect, (GP::Rect{10, 10, 70, 30})) << "the field took its background's frame size";
    const int before = f.owner.host.enabledChanges;
    f.edit->setEnabled(false);
    EXPECT_EQ(f.owner.host.enabledChanges, before + 1);
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(100, 60, false));
    f.edit->draw(picture);
    // The strip has frames 0 to 2, so the last is 2. (40, 20) is the middle of the field, away
    // from the "x" at its left.
    EXPECT_EQ(TESTS::pixel(picture, 40, 20), TESTS::frameColour(2))
        << "a disabled field shows the last frame";
    f.edit->setEnabled(true);
    f.edit->draw(picture);
    EXPECT_EQ(TESTS::pixel(picture, 40, 20), TESTS::frameColour(0));
    // A colour changes only the colour; the picture still sizes the field.
    f.edit->setRect({10, 10, 200, 50});
    f.edit->setBackgroundColour(0xFF112233);
    EXPECT_EQ(f.edit->item.colour, 0xFF112233u);
    EXPECT_EQ(f.edit->rect, (GP::Rect{10, 10, 70, 30}));
}

TEST(TextEditControlTest, AnOldRecordsFontSettingsReachTheFontOnceItIsLoaded) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 12, 0xFF000000));
    WriteStream out;
    Control base;
    ASSERT_TRUE(base.writeToResource(out));
    std::string bytes = out.bytes();
    // A version 2 record made by hand: the font id, a colour without alpha and the text are the
    // parts checked below.
    bytes += TESTS::Bytes{}.u32(2).u32(fontId).u32(0).u32(0x00A0B0C0).u32(0).text("Old").u8(1).u8(0).data;
    auto* edit = new TextEditControl;
    ReadStream in(bytes);
    ASSERT_TRUE(edit->readFromResource(in));
    EXPECT_EQ(edit->text(), "Old");
    EXPECT_EQ(edit->item.hAlign, 1u);
    // The control has no form yet and so no loaded font to take the colour; the settings wait in
    // pendingFontSettings.
    EXPECT_TRUE(edit->pendingFontSettings.pending);
    OwnerForm owner;
    // Joining the form loads the font, and the waiting settings are then applied and marked as
    // done.
    owner.form.addControl(edit);
    Font* font = edit->item.fontRef().get();
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(edit->pendingFontSettings.pending);
    // One stored colour serves both the highlight and the caret. Its alpha of 0 becomes 0xFF, as
    // it would otherwise be fully transparent.
    EXPECT_EQ(font->highlightBackgroundColour, 0xFFA0B0C0u);
    EXPECT_EQ(font->caretColour, 0xFFA0B0C0u);
}

TEST(TextEditControlTest, TheTextInputTargetAnswersRangesAndWhereInputWindowsGo) {
    Field f;
    f.edit->setText("h\xC3\xA9llo");
    f.click();
    // Ranges are a start and a length in bytes: 1 and 3 give the ends 1 and 4, which hold the
    // two-byte "é" and one "l".
    f.edit->setSelectedRange({1, 3});
    EXPECT_EQ(f.edit->anchor, 1);
    EXPECT_EQ(f.edit->activeEnd, 4);
    // The selection is set backwards, with the anchor behind the active end. A range has no
    // direction, so it reports start 2 and length 3.
    f.edit->anchor = 5;
    f.edit->activeEnd = 2;
    EXPECT_EQ(f.edit->selectedRange(), (UIA::TextRange{2, 3})) << "from the smaller end";
    EXPECT_EQ(f.edit->compositionRange().length, UIA::TextRange::none) << "no composition";
    // Start 1 and length 2 mark exactly the two bytes of "é".
    f.edit->setCompositionRange({1, 2});
    EXPECT_EQ(f.edit->compositionStart, 1);
    EXPECT_EQ(f.edit->compositionEnd, 3);
    EXPECT_EQ(f.edit->compositionRange(), (UIA::TextRange{1, 2}));
    f.edit->selectAll();
    EXPECT_EQ(f.edit->selectedRange(), (UIA::TextRange{0, 6}));
    EXPECT_EQ(f.edit->compositionRange().length, UIA::TextRange::none)
        << "selecting all drops the composition";
    // The form fills its host from (0, 0): the rectangle starts at the field's bottom-left corner.
    EXPECT_EQ(f.edit->inputRect(), (GP::Rect{10, 34, 310, 234}));
    // Without a form there is no place to report, so the rectangle is empty.
    TextEditControl alone;
    EXPECT_EQ(alone.inputRect(), (GP::Rect{0, 0, 0, 0}));
}

} // namespace
} // namespace OV::ZGL
