// Value edits on a real window: a double click and XTEST keys type a value, Ctrl+C and Ctrl+V go through the
// X clipboard (read and set with xclip), Escape restores, a drag with Shift pressed midway, and the
// double-click reset; the shown text is read back from the server's pixels.
#include "ControlWindow.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStyleHints>

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

// Types, copies, pastes, cancels and drags in a ValueEditControl on a real window, and compares
// its value, its text, its events and its drawn pixels. Input is sent through the X server and
// comes back as events that CountingEdit counts; the helpers wait on these counts before a test
// looks at the result. Listener keeps the reported events in order, and the tests clear it before
// a step whose events they compare as a whole. Within a test the steps share one field, so each
// starts from the value the last one left.
constexpr uint32_t changed = ControlEvent::changed, began = ControlEvent::focusMoved,
                   ended = ControlEvent::editEnded;

class CountingEdit : public ValueEditControl {
public:
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        // Counted before the base class handles the event, so an event it turns down still ends a
        // helper's wait.
        if (eventId == UIA::EventId::mouseButton) ++buttons;
        if (eventId == UIA::EventId::keyDown) ++keys;
        if (eventId == UIA::EventId::mouseMove) ++moves;
        return ValueEditControl::handleEvent(eventId, data);
    }
    int buttons = 0, keys = 0, moves = 0;
};

struct Heard {
    uint32_t event;
    int32_t code;
    double value;
    bool final;
};

struct Listener : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        if (eventId == ControlEvent::focus) return false;
        Heard h{eventId, data->code, 0.0, false};
        // The data is read as ValueEditEventData for changed events alone; other events keep value
        // 0.0 and final false.
        if (eventId == changed) {
            h.value = static_cast<ValueEditEventData*>(data)->value.asDouble();
            h.final = static_cast<ValueEditEventData*>(data)->final;
        }
        heard.push_back(h);
        return false;
    }
    std::vector<uint32_t> events() const {
        std::vector<uint32_t> out;
        for (const Heard& h : heard)
            out.push_back(h.event);
        return out;
    }
    std::vector<Heard> heard;
};

class ValueEditWindowXcb : public TESTS::ControlWindow {
protected:
    CountingEdit* addField() {
        const uint32_t fontId =
            TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFFE8EAEE));
        auto* edit = new CountingEdit;
        edit->rect = {20, 20, 140, 44};
        // A solid background in one known colour lets inkColumns take every differing pixel for
        // text or caret.
        edit->item.kind = DETAIL::PanelItem::SolidPanel;
        edit->item.colour = 0xFF2B2F36;
        edit->addListener(&listener);
        form.addControl(edit);
        edit->setFontId(fontId);
        return edit;
    }
    // A key with the modifiers' keys held around it.
    void tap(CountingEdit* edit, unsigned long keysym, std::vector<unsigned long> held = {}) {
        const int before = edit->keys;
        for (unsigned long m : held)
            input.key(input.keycodeOf(m), true);
        const unsigned code = input.keycodeOf(keysym);
        ASSERT_NE(code, 0u) << keysym;
        input.key(code, true);
        input.key(code, false);
        for (unsigned long m : held)
            input.key(input.keycodeOf(m), false);
        input.sync();
        // The key has to travel to the X server and back, so the wait is for a new keyDown and not
        // for a fixed time.
        ASSERT_TRUE(TESTS::processUntil([&] { return edit->keys > before; })) << keysym;
        TESTS::processFor(30);
    }
    void doubleClick(CountingEdit* edit) {
        const int before = edit->buttons;
        // The point lies inside the field, which spans 20 to 140 across and 20 to 44 down.
        moveTo(80, 32);
        input.click(1);
        input.click(1);
        input.sync();
        // Press, release, press, double click, release.
        ASSERT_TRUE(TESTS::processUntil([&] { return edit->buttons >= before + 5; }));
        TESTS::processFor(30);
    }
    // Runs xclip on the test display while this process keeps answering the X server (it owns the
    // selection that xclip may ask for); its output.
    std::string xclip(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess process;
        process.start("xclip", arguments);
        if (!process.waitForStarted(5000)) return "<xclip did not start>";
        // A null input means xclip is run to read the clipboard. With input, the write channel
        // must be closed, because xclip reads until the end of its input before it offers the
        // text.
        if (!input.isNull()) {
            process.write(input);
            process.closeWriteChannel();
        }
        // Waiting in processUntil keeps this process's events running. A blocking wait would leave
        // xclip's request for the selection unanswered while this process owns it.
        EXPECT_TRUE(TESTS::processUntil([&] { return process.state() == QProcess::NotRunning; }, 10000));
        return process.readAllStandardOutput().toStdString();
    }
    // Columns of the field's inside that hold ink (not its background).
    int inkColumns(const QImage& image) {
        int columns = 0;
        // The outermost pixel on each side is left out. The break counts a column once however
        // many pixels differ, which is why a caret one pixel wide adds exactly 1.
        for (int x = 21; x < 139; ++x)
            for (int y = 21; y < 43; ++y)
                if (rgb(image, x, y) != 0x2B2F36u) {
                    ++columns;
                    break;
                }
        return columns;
    }
    Listener listener;
};

TEST_F(ValueEditWindowXcb, TypingAndTheClipboard) {
    CountingEdit* edit = addField();
    ASSERT_NE(edit->item.fontRef().get(), nullptr);
    edit->valueType = ValueEditControl::IntValue;
    edit->numberFormat.clear();
    edit->textEditable = true;
    edit->setMinimum(Value(1, 1));
    edit->setMaximum(Value(32, 1));
    edit->setValue(Value(7, 1), false, 0, nullptr, true);
    const int shownSeven = inkColumns(shot("value-edit-7"));
    EXPECT_GT(shownSeven, 3) << "the text is drawn";

    doubleClick(edit);
    ASSERT_EQ(edit->editState, ValueEditControl::EditingText);
    EXPECT_EQ(form.captureControl, nullptr);
    EXPECT_TRUE(UIA::isKeyboardCaptured()) << "typing holds the keyboard";
    // Drops what the double click reported, so the list holds just the events from the typing and
    // Return.
    listener.heard.clear();
    tap(edit, XK_4);
    tap(edit, XK_0);
    // The first key replaces the 7, giving 40 and not 740. The text may pass the maximum of 32
    // while typing; Return brings the value and the text back to 32.
    EXPECT_EQ(edit->text(), "40");
    const int typedColumns = inkColumns(shot("value-edit-typing"));
    EXPECT_GT(typedColumns, shownSeven) << "two digits";
    // The caret blinks on the timer's events, every 11th tick: one column right of the text.
    auto tickUntilCaret = [&](bool visible) {
        int ticks = 0;
        // The limit of 12 ends the loop if the caret never changes, and the result of 12 then
        // fails the checks that follow.
        while (edit->caretVisible != visible && ticks < 12) {
            window->tick();
            ++ticks;
        }
        return ticks;
    };
    EXPECT_LE(tickUntilCaret(true), 11);
    EXPECT_EQ(inkColumns(shot("value-edit-caret")), typedColumns + 1) << "one column of caret";
    EXPECT_EQ(tickUntilCaret(false), 10) << "the shot's tick was the first of 11";
    EXPECT_EQ(inkColumns(shot("value-edit-no-caret")), typedColumns);
    tap(edit, XK_Return);
    EXPECT_EQ(edit->value.toInt(), 32);
    EXPECT_EQ(edit->text(), "32");
    // Neither digit sent a changed event: Return sends a single final one with the limited value,
    // and the end of the edit follows it.
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[0].event, changed);
    EXPECT_EQ(listener.heard[0].code, 1100);
    EXPECT_EQ(listener.heard[0].value, 32.0);
    EXPECT_TRUE(listener.heard[0].final);
    EXPECT_EQ(listener.heard[1].event, ended);
    EXPECT_EQ(edit->editDepth, 0);
    EXPECT_FALSE(UIA::isKeyboardCaptured());

    // Ctrl+C of the whole text, read by xclip.
    doubleClick(edit);
    ASSERT_EQ(edit->editState, ValueEditControl::EditingText);
    // Nothing is selected by key first, as the double click that opens the edit selects the whole
    // text.
    tap(edit, XK_c, {XK_Control_L});
    EXPECT_EQ(xclip({"-o", "-selection", "clipboard"}), "32");

    // Ctrl+V of what xclip put there replaces the selection; Enter takes it.
    xclip({"-selection", "clipboard"}, "17");
    tap(edit, XK_End);
    // Shift+Home extends the selection from the end back to the start, so its moving end is at 0
    // and the paste replaces both digits.
    tap(edit, XK_Home, {XK_Shift_L});
    EXPECT_EQ(edit->selectionEnd, 0);
    tap(edit, XK_v, {XK_Control_L});
    EXPECT_EQ(edit->text(), "17");
    EXPECT_EQ(edit->caret, 2);
    tap(edit, XK_Return);
    EXPECT_EQ(edit->value.toInt(), 17);

    // Ctrl+X cuts into the clipboard; Escape restores what was shown before.
    doubleClick(edit);
    tap(edit, XK_x, {XK_Control_L});
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(xclip({"-o", "-selection", "clipboard"}), "17");
    tap(edit, XK_9);
    // Cleared after the 9 is typed, so the list shows what Escape alone sends: the end of the edit
    // and no changed event, since the value stayed 17 throughout.
    listener.heard.clear();
    tap(edit, XK_Escape);
    EXPECT_EQ(edit->text(), "17");
    EXPECT_EQ(edit->value.toInt(), 17);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].event, ended);
    EXPECT_EQ(listener.heard[0].code, 1100);
    EXPECT_EQ(inkColumns(shot("value-edit-17")), inkColumns(shot("value-edit-17-again")));

    // A field taken away while typing gives the keyboard back.
    doubleClick(edit);
    ASSERT_TRUE(UIA::isKeyboardCaptured());
    // The edit is still open here, so removing the control has to release the keyboard. The edit
    // pointer is not used after this call.
    form.deleteControl(edit->id);
    EXPECT_FALSE(UIA::isKeyboardCaptured());
}

TEST_F(ValueEditWindowXcb, DragsAndTheDoubleClickReset) {
    CountingEdit* edit = addField();
    edit->setMinimum(Value::fromFloat(-100.0f));
    edit->setMaximum(Value::fromFloat(100.0f));
    edit->setValue(Value::fromFloat(10.0f), false, 0, nullptr, true);
    auto movedTo = [&](int32_t y) {
        const int before = edit->moves;
        moveTo(80, y);
        ASSERT_TRUE(TESTS::processUntil([&] { return edit->moves > before; }));
    };
    // The press at y 30 is the drag's anchor. Moving to 40 takes 10 * 0.2 = 2 off the value, from
    // 10 to 8.
    moveTo(80, 30);
    button(1, true);
    ASSERT_TRUE(TESTS::processUntil([&] { return edit->buttons == 1; }));
    movedTo(40);
    EXPECT_NEAR(edit->value.toFloat(), 8.0f, 1e-4) << "10 pixels down at 0.2";
    const unsigned shift = input.keycodeOf(XK_Shift_L);
    input.key(shift, true);
    input.sync();
    // The move to 41 with Shift held sets a new anchor and leaves 8. From there to 51, 10 pixels
    // at 0.04 take off 0.4, giving 7.6.
    movedTo(41);
    EXPECT_NEAR(edit->value.toFloat(), 8.0f, 1e-4) << "Shift re-anchors at the next move";
    movedTo(51);
    EXPECT_NEAR(edit->value.toFloat(), 7.6f, 1e-4) << "the next 10 pixels by 0.4";
    input.key(shift, false);
    button(1, false);
    ASSERT_TRUE(TESTS::processUntil([&] { return edit->buttons == 2; }));
    EXPECT_EQ(listener.heard.front().event, began);
    // The last but one event is the final change, just before the end of the edit. A drag reports
    // code 1000, where typing reports 1100.
    EXPECT_EQ(listener.heard[listener.heard.size() - 2].code, 1000);
    EXPECT_TRUE(listener.heard[listener.heard.size() - 2].final);
    EXPECT_EQ(listener.heard.back().event, ended);
    EXPECT_EQ(form.captureControl, nullptr);
    EXPECT_EQ(edit->text(), "7.6");

    // Without drag or typing, a double click resets a range across zero.
    TESTS::processFor(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    edit->dragScaling = 0;
    // The range -24 to 24 has zero inside it, and the reset goes from 7.6 to 0. The event list
    // then holds one final change, with no begin or end of an edit around it.
    edit->setMinimum(Value::fromFloat(-24.0f));
    edit->setMaximum(Value::fromFloat(24.0f));
    listener.heard.clear();
    doubleClick(edit);
    EXPECT_EQ(edit->value.toFloat(), 0.0f);
    EXPECT_EQ(listener.events(), (std::vector<uint32_t>{changed}));
    EXPECT_TRUE(listener.heard[0].final);
    EXPECT_EQ(edit->text(), "0");
}

} // namespace
} // namespace OV::ZGL
