// Text edits on a real window: XTEST keys type, Shift+Home and Ctrl+C put the text on the X clipboard
// (read with xclip), text set with xclip arrives with Ctrl+V (line breaks and malformed bytes included),
// Esc restores the text, a held Tab commits once, a password field copies nothing and still pastes, and a
// selection dragged into a second field is copied there (a read-only field refuses it).
#include "ControlWindow.h"
#include "framework/DragDrop_UIA.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/Frame_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <X11/Xlib.h>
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
        if (eventId == UIA::EventId::dragOver) ++dragOvers;
        if (eventId == UIA::EventId::drop) ++drops;
        if (eventId == UIA::EventId::mouseMove) ++moves;
        const bool r = TextEditControl::handleEvent(eventId, data);
        return r;
    }
    bool startDrag() override {
        ++drags;
        return TextEditControl::startDrag();
    }
    int buttons = 0, keys = 0, drags = 0, dragOvers = 0, drops = 0, moves = 0;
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
    // Waits until this process sees the new owner's text: Qt answers from its cache until it has heard of
    // the change.
    void setClipboard(const QByteArray& bytes) {
        bool changed = false;
        const QMetaObject::Connection c =
            QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] { changed = true; });
        xclip({"-i", "-selection", "clipboard"}, bytes);
        TESTS::processUntil([&] { return changed; }, 2000);
        QObject::disconnect(c);
    }
    Listener listener;
};

TEST_F(TextEditWindowXcb, TypingSelectingAndTheClipboard) {
    CountingEdit* edit = addField(20);
    click(edit);
    ASSERT_EQ(edit->state, TextEditControl::Editing);
    EXPECT_TRUE(UIA::isKeyboardCaptured());
    ASSERT_NE(form.frame(), nullptr);
    EXPECT_EQ(form.frame()->textInput(), edit) << "the editing field is the frame's text-input target";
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
    EXPECT_EQ(form.frame()->textInput(), nullptr);
}

TEST_F(TextEditWindowXcb, AHeldTabCommitsOnce) {
    CountingEdit* edit = addField(20);
    click(edit);
    tap(edit, XK_k);
    const int before = edit->keys;
    tap(edit, XK_Tab, {}, 3);
    EXPECT_GE(edit->keys - before, 2) << "the repeats reach the field";
    EXPECT_EQ(listener.committed, std::vector<std::string>{"k"});
    EXPECT_EQ(form.frame()->textInput(), nullptr) << "a commit ends the registration";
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

// The drag runs Qt's own loop until the drop, so the pointer's path after the drag start is queued on
// timers that fire inside that loop.
TEST_F(TextEditWindowXcb, ASelectionDraggedIntoASecondFieldIsCopiedThere) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFF000000));
    const bool windowing = dynamic_cast<UIA::WindowingDragDropDelegate*>(&UIA::dragDropDelegate()) != nullptr;
    UIA::setDragDropDelegate(std::make_unique<UIA::WindowingDragDropDelegate>());
    CountingEdit* source = addField(20);
    CountingEdit* target = addField(80);
    CountingEdit* locked = addField(140);
    for (CountingEdit* e : {source, target, locked})
        ASSERT_TRUE(e->setFontId(static_cast<int32_t>(fontId)));
    source->setText("drag me");
    target->setText("into: ");
    locked->setText("locked");
    locked->readOnly = 1;
    click(source);
    tap(source, XK_a, {XK_Control_L});
    ASSERT_TRUE(source->hasSelection());
    // The drag looks for the outermost window that takes drops; the forms' window is the host's child,
    // so the host stops advertising drops and the child below it is found.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    XDeleteProperty(x, window->host.implementation()->nativeHandle()->winId(),
                    XInternAtom(x, "XdndAware", False));
    XSync(x, False);
    XCloseDisplay(x);

    auto dragTo = [&](CountingEdit* onto) {
        const int32_t y = source->rect.top + 12;
        const int before = source->buttons;
        moveTo(30, y);
        button(1, true);
        ASSERT_TRUE(TESTS::processUntil([&] { return source->buttons > before; }));
        TESTS::processFor(260);
        // Qt reports a drag over a child window in screen coordinates less the child's place in its parent
        // (0, 0 here): the pointer goes to the screen point that names the target field's point.
        const QPoint from = window->implementation()->nativeHandle()->mapToGlobal(QPoint(36, y));
        const QPoint to(100, onto->rect.top + 12);
        for (int step = 1; step <= 8; ++step)
            QTimer::singleShot(100 + 40 * step, [this, step, from, to] {
                input.moveTo(from.x() + (to.x() - from.x()) * step / 8,
                             from.y() + (to.y() - from.y()) * step / 8);
                input.sync();
            });
        QTimer::singleShot(500, [this] { button(1, false); });
        moveTo(36, y);
        TESTS::processFor(900);
    };
    dragTo(target);
    EXPECT_EQ(source->drags, 1);
    EXPECT_GT(target->dragOvers, 0);
    EXPECT_EQ(target->drops, 1);
    ASSERT_TRUE(TESTS::processUntil([&] { return target->text() != "into: "; }, 3000)) << source->moves;
    EXPECT_EQ(target->text(), "into: drag me") << "dropped at the end of the target's text";
    EXPECT_EQ(source->text(), "drag me") << "the source keeps its text";
    shot("text-edit-drag");

    click(source);
    tap(source, XK_a, {XK_Control_L});
    dragTo(locked);
    EXPECT_EQ(locked->text(), "locked") << "a read-only field refuses the drop";
    if (!windowing) UIA::setDragDropDelegate(nullptr);
}

TEST_F(TextEditWindowXcb, AMultiLineFieldTakesEnterAndMovesBetweenLines) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFF000000));
    CountingEdit* edit = addField(20);
    edit->setRect({20, 20, 200, 120});
    edit->setMultiLine(true);
    ASSERT_TRUE(edit->setFontId(static_cast<int32_t>(fontId)));
    click(edit);
    tap(edit, XK_o);
    tap(edit, XK_n);
    tap(edit, XK_e);
    tap(edit, XK_Return);
    EXPECT_EQ(edit->state, TextEditControl::Editing) << "Enter breaks the line instead of committing";
    EXPECT_EQ(edit->lineOfIndex(edit->caret, edit->caretTrailing), 1) << "the caret shows on the new line";
    tap(edit, XK_t);
    tap(edit, XK_w);
    tap(edit, XK_o);
    EXPECT_EQ(edit->text(), "one\ntwo");
    tap(edit, XK_Up);
    EXPECT_EQ(edit->lineOfIndex(edit->caret, edit->caretTrailing), 0);
    tap(edit, XK_X, {XK_Shift_L});
    EXPECT_LT(edit->text().find('X'), edit->text().find('\n')) << edit->text();
    tap(edit, XK_Down);
    tap(edit, XK_End);
    tap(edit, XK_exclam, {XK_Shift_L});
    EXPECT_EQ(edit->text().back(), '!');
    shot("text-edit-multi-line");
}

} // namespace
} // namespace OV::ZGL
