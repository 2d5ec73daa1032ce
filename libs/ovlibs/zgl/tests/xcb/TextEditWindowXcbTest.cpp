// Text edits on a real window: XTEST keys type, Shift+Home and Ctrl+C put the text on the X clipboard
// (read with xclip), text set with xclip arrives with Ctrl+V (line breaks and malformed bytes included),
// Esc restores the text, a held Tab commits once, a password field copies nothing and still pastes.
#include "ControlWindow.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"

#include <QProcess>

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

class CountingEdit : public TextEditControl {
public:
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        if (eventId == UIA::EventId::mouseButton) ++buttons;
        if (eventId == UIA::EventId::keyDown) ++keys;
        return TextEditControl::handleEvent(eventId, data);
    }
    int buttons = 0, keys = 0;
};

struct Listener : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        if (eventId == ControlEvent::focus) return false;
        events.push_back(eventId);
        if (eventId == ControlEvent::changed) committed.push_back(static_cast<TextCommitData*>(data)->text);
        return false;
    }
    int count(uint32_t event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    std::vector<uint32_t> events;
    std::vector<std::string> committed;
};

class TextEditWindowXcb : public TESTS::ControlWindow {
protected:
    CountingEdit* addField(int32_t top) {
        auto* edit = new CountingEdit;
        edit->rect = {20, top, 200, top + 24};
        edit->addListener(&listener);
        form.addControl(edit);
        return edit;
    }
    void tap(CountingEdit* edit, unsigned long keysym, std::vector<unsigned long> held = {},
             int repeats = 0) {
        const int before = edit->keys;
        for (unsigned long m : held)
            input.key(input.keycodeOf(m), true);
        const unsigned code = input.keycodeOf(keysym);
        ASSERT_NE(code, 0u) << keysym;
        input.key(code, true);
        // Held long enough for the server's auto-repeat (660 ms delay, then 25 a second).
        if (repeats > 0) {
            input.sync();
            TESTS::processFor(700 + 40 * repeats);
        }
        input.key(code, false);
        for (unsigned long m : held)
            input.key(input.keycodeOf(m), false);
        input.sync();
        ASSERT_TRUE(TESTS::processUntil([&] { return edit->keys > before; })) << keysym;
        TESTS::processFor(30);
    }
    void click(CountingEdit* edit) {
        const int before = edit->buttons;
        moveTo(100, edit->rect.top + 12);
        input.click(1);
        input.sync();
        ASSERT_TRUE(TESTS::processUntil([&] { return edit->buttons >= before + 2; }));
        TESTS::processFor(30);
    }
    // Runs xclip on the test display while this process keeps answering the X server; its output.
    std::string xclip(const QStringList& arguments, const QByteArray& in = {}) {
        QProcess process;
        process.start("xclip", arguments);
        if (!process.waitForStarted(5000)) return "<xclip did not start>";
        if (!in.isNull()) {
            process.write(in);
            process.closeWriteChannel();
        }
        EXPECT_TRUE(TESTS::processUntil([&] { return process.state() == QProcess::NotRunning; }, 10000));
        return process.readAllStandardOutput().toStdString();
    }
    std::string clipboard() { return xclip({"-o", "-selection", "clipboard"}); }
    void setClipboard(const QByteArray& bytes) { xclip({"-i", "-selection", "clipboard"}, bytes); }
    Listener listener;
};

TEST_F(TextEditWindowXcb, TypingSelectingAndTheClipboard) {
    CountingEdit* edit = addField(20);
    click(edit);
    ASSERT_EQ(edit->state, TextEditControl::Editing);
    EXPECT_TRUE(UIA::isKeyboardCaptured());
    tap(edit, XK_s);
    tap(edit, XK_a);
    tap(edit, XK_w, {XK_Shift_L});
    EXPECT_EQ(edit->text(), "saW");
    tap(edit, XK_Home, {XK_Shift_L});
    EXPECT_EQ(edit->anchor, 3);
    EXPECT_EQ(edit->activeEnd, 0);
    tap(edit, XK_c, {XK_Control_L});
    EXPECT_EQ(clipboard(), "saW");

    // Pasted text replaces the selection and keeps its line break in a single-line field.
    setClipboard("two\nlines");
    tap(edit, XK_a, {XK_Control_L});
    tap(edit, XK_v, {XK_Control_L});
    EXPECT_EQ(edit->text(), "two\nlines");

    // Malformed bytes arrive as U+FFFD and nothing throws.
    setClipboard(QByteArray("\xC3\x28", 2));
    tap(edit, XK_v, {XK_Control_L});
    EXPECT_EQ(edit->text(), "two\nlines\xEF\xBF\xBD(");
    tap(edit, XK_Left);
    tap(edit, XK_Left);
    tap(edit, XK_BackSpace);
    EXPECT_EQ(edit->text(), "two\nline\xEF\xBF\xBD(");

    // Esc restores the text the edit began with, without a change or commit note.
    listener.events.clear();
    tap(edit, XK_Escape);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(listener.count(100006), 0);
    EXPECT_EQ(listener.count(ControlEvent::changed), 0);
    EXPECT_EQ(edit->state, TextEditControl::Idle);
    EXPECT_FALSE(UIA::isKeyboardCaptured());
}

TEST_F(TextEditWindowXcb, AHeldTabCommitsOnce) {
    CountingEdit* edit = addField(20);
    click(edit);
    tap(edit, XK_k);
    const int before = edit->keys;
    tap(edit, XK_Tab, {}, 3);
    EXPECT_GE(edit->keys - before, 2) << "the repeats reach the field";
    EXPECT_EQ(listener.committed, std::vector<std::string>{"k"});
    EXPECT_EQ(listener.count(ControlEvent::editEnded), 1);
    EXPECT_EQ(edit->state, TextEditControl::Idle);
}

TEST_F(TextEditWindowXcb, APasswordFieldCopiesNothingAndStillPastes) {
    CountingEdit* edit = addField(60);
    edit->password = true;
    edit->setText("secret");
    setClipboard("before");
    click(edit);
    tap(edit, XK_a, {XK_Control_L});
    tap(edit, XK_c, {XK_Control_L});
    tap(edit, XK_x, {XK_Control_L});
    EXPECT_EQ(clipboard(), "before");
    EXPECT_EQ(edit->text(), "secret") << "Ctrl+X does nothing";
    tap(edit, XK_v, {XK_Control_L});
    EXPECT_EQ(edit->text(), "before");
}

} // namespace
} // namespace OV::ZGL
