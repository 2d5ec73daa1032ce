// The library's dialog on a real X server: its form is on screen in the child frame, keys typed on the
// server reach the form's control, a click reaches the control under the pointer, and Escape still ends
// the dialog while the child frame has the keyboard.
#include "../FormTestSupport.h"
#include "ProcessEvents.h"
#include "framework/DialogImplQt_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "testing/GuiTestHarness.h"
#include "zgl/Core/src/Forms/Dialog_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>

namespace OV::ZGL {
namespace {

using TESTS::TestControl;

using TESTS::processUntil;

// Runs `during` from its own loop once created; ends itself only when the test says so.
class ScriptedDialog : public ZGL::Dialog {
public:
    using ZGL::Dialog::Dialog;
    // The script is queued with a zero-delay timer, so it runs once the modal loop processes
    // events and not inside the creation event. `during` must be set before runModal().
    bool onEvent(uint32_t id, UIA::EventData* data) override {
        const bool answer = ZGL::Dialog::onEvent(id, data);
        if (id == UIA::EventId::windowCreated) QTimer::singleShot(0, [this] { during(); });
        return answer;
    }
    std::function<void()> during;
};

// The script types, clicks and grabs while runModal() blocks, and the results are checked after it
// returns. The order matters: Escape ends the dialog, so it comes after the key, the click and the
// grab.
TEST(DialogXcb, TheFormTakesKeysAndClicksAndEscapeStillEndsTheDialog) {
    if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
    ASSERT_TRUE(UIA::Init_UIA());
    TESTING::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    // A keycode of 0 means the server's keyboard has no key for the symbol, so the test stops
    // before it opens a dialog.
    const unsigned keyA = input.keycodeOf(XK_a), escape = input.keycodeOf(XK_Escape);
    ASSERT_NE(keyA, 0u);
    ASSERT_NE(escape, 0u);

    ScriptedDialog dialog(nullptr, nullptr, true);
    Form form;
    form.setSize(240, 120);
    form.setBackgroundColour(0xFF2B2F36);
    form.open();
    auto* field = new TestControl(1, {40, 30, 200, 60});
    field->colour = 0xFF3A4F6A;
    std::vector<uint32_t> keys;
    std::vector<Point> presses;
    // Records what reaches the control. Only A is reported as handled among the keys, while every
    // mouse button event is, although only presses (action 1) are stored.
    field->hook = [&](uint32_t id, UIA::EventData* data) {
        if (id == UIA::EventId::keyDown) {
            const uint32_t code = static_cast<UIA::KeyEventData*>(data)->keyCode;
            keys.push_back(code);
            // Escape is left to the dialog.
            return (code & 0xFFFFu) == 'A';
        }
        if (id == UIA::EventId::mouseButton &&
            static_cast<UIA::MouseEventData*>(data)->actionOrVertical == 1) {
            const auto* m = static_cast<UIA::MouseEventData*>(data);
            presses.push_back({m->x, m->y});
        }
        return id == UIA::EventId::mouseButton;
    };
    form.addControl(field);
    // The form is a local declared after the dialog and is therefore destroyed before it. The
    // clear() at the end takes it out of the manager while both still exist.
    dialog.formManager->addFormBelow(&form, true);

    bool shown = false, typed = false, clicked = false, ended = false;
    QImage grabbed;
    dialog.during = [&] {
        QWindow* child = dialog.frame.implementation()->nativeHandle();
        shown = processUntil([&] { return child->isExposed() && dialog.frame.backBuffer.pixels != nullptr; });
        processUntil([&] { return dialog.implementation()->nativeHandle()->isActive(); }, 2000);
        input.key(keyA, true);
        input.key(keyA, false);
        input.sync();
        typed = processUntil([&] { return !keys.empty(); }, 3000);
        // (50, 40) lies inside the control, whose corner is at (40, 30). The expected press is
        // also (50, 40), which shows that the control receives form coordinates; relative to
        // itself it would be (10, 10).
        const QPoint at = child->mapToGlobal(QPoint(50, 40));
        input.moveTo(at.x(), at.y());
        input.click(1);
        input.sync();
        clicked = processUntil([&] { return !presses.empty(); }, 3000);
        grabbed = TESTING::grabWindow(child->winId());
        input.key(escape, true);
        input.key(escape, false);
        input.sync();
        auto* impl = dynamic_cast<UIA::DETAIL::DialogImplQt*>(dialog.implementation());
        ended = impl != nullptr && processUntil([&] { return impl->endRequested(); }, 3000);
        // If Escape did not work, the dialog is ended here so that runModal() returns and the
        // failure is reported.
        if (!ended) dialog.end();
    };
    dialog.runModal(UIA::WindowCreationInfo{});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(typed) << "the key reached the form's control";
    // Guards the index: a key that never arrived has already failed the check above, and keys[0]
    // would then be out of range.
    if (!keys.empty()) {
        EXPECT_EQ(keys[0] & 0xFFFFu, static_cast<uint32_t>('A'));
    }
    EXPECT_TRUE(clicked);
    if (!presses.empty()) {
        EXPECT_EQ(presses[0], (Point{50, 40}));
    }
    EXPECT_TRUE(ended) << "Escape ends the dialog while its form has the keyboard";
    ASSERT_FALSE(grabbed.isNull());
    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString folder = (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/zgl-xcb";
    QDir().mkpath(folder);
    grabbed.save(folder + "/dialog.png");
    // (10, 10) lies outside the control and shows the form's background; (100, 45) lies inside it
    // and shows the field's colour.
    EXPECT_EQ(grabbed.pixel(10, 10) & 0xFFFFFFu, 0x2B2F36u);
    EXPECT_EQ(grabbed.pixel(100, 45) & 0xFFFFFFu, 0x3A4F6Au);
    dialog.formManager->clear();
}

} // namespace
} // namespace OV::ZGL
