// The text-entry dialog on a real X server with the dialogs set: the OK switch following the field, the
// four ways to end it and what each leaves in cancelled and the text, the proposal selected when shown, and
// an end that comes before the focus task has run.
#include "DialogsTestSetUp.h"
#include "app/dialogs/EnterStringDialog_HALVION.h"
#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/DialogImplQt_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "testing/GuiTestHarness.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>

namespace OV::HALVION {
namespace {

using TESTS::shotFolder;
using UiaTest::processUntil;

// The dialog with a hook that runs inside its modal run, once its window exists.
class TestEnterString : public EnterStringDialog {
public:
    using EnterStringDialog::EnterStringDialog;
    // The base class handles each event first and its answer is returned unchanged, so the hooks
    // add to the dialog's behaviour without replacing it. At windowCreated, created runs inside
    // the event itself, before the event loop gets another turn.
    bool onEvent(uint32_t id, UIA::EventData* data) override {
        const bool answer = EnterStringDialog::onEvent(id, data);
        if (id == UIA::EventId::windowCreated && created) created();
        // The zero timer starts during from the event loop and not from the creation event, so the
        // hook can pump events with processUntil while runModal is still waiting below it on the
        // stack.
        if (id == UIA::EventId::windowCreated && during) QTimer::singleShot(0, [this] { during(); });
        return answer;
    }
    std::function<void()> created;
    std::function<void()> during;
};

struct Module : UIA::AppModule {
    bool init() override { return true; }
    void exit(bool) override {}
};

class EnterStringDialogXcb : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp at once and the test body does not run, but TearDown still does;
        // destroying a resource manager that was never made is harmless.
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        ASSERT_EQ(UIA::AppModule::instance(), &module);
        // A failed ASSERT inside the helper returns from the helper only; the wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(TESTS::startDialogLibraries(module, input));
    }
    void TearDown() override { destroyDialogResourceManager(); }

    // Presses and releases the key with no modifier held, so an upper-case keysym arrives as the
    // plain letter: XK_Z types "z".
    void type(unsigned long keysym) {
        input.key(input.keycodeOf(keysym), true);
        input.key(input.keycodeOf(keysym), false);
        input.sync();
    }
    // A click at a point of the dialog's client area.
    void clickAt(TestEnterString& dialog, int x, int y) {
        // The test input moves the pointer in screen coordinates, so the client point is mapped
        // through the frame's native window first.
        const QPoint at = dialog.frame.implementation()->nativeHandle()->mapToGlobal(QPoint(x, y));
        input.moveTo(at.x(), at.y());
        input.click(1);
        input.sync();
    }
    // Waits until the window is shown, active and its field has been focused.
    bool waitShown(TestEnterString& dialog) {
        QWindow* child = dialog.frame.implementation()->nativeHandle();
        const bool exposed =
            processUntil([&] { return child->isExposed() && dialog.frame.backBuffer.pixels != nullptr; });
        // The answer of this wait is dropped: a window not active within two seconds does not fail
        // by itself. The field reaching Editing decides, because keys typed earlier would miss it.
        processUntil([&] { return dialog.implementation()->nativeHandle()->isActive(); }, 2000);
        return exposed &&
               processUntil([&] { return dialog.textField->state == ZGL::TextEditControl::Editing; });
    }
    // False when there is no Qt implementation or no end was requested within three seconds. The
    // hooks then call end() themselves, so that runModal returns and the test fails instead of
    // hanging.
    static bool ended(TestEnterString& dialog) {
        auto* impl = dynamic_cast<UIA::DETAIL::DialogImplQt*>(dialog.implementation());
        return impl != nullptr && processUntil([&] { return impl->endRequested(); }, 3000);
    }
    static UIA::WindowCreationInfo record() {
        UIA::WindowCreationInfo info;
        info.setTitle("Name");
        return info;
    }

    // Members are built in this order before SetUp, so the module can already be the process's
    // instance when SetUp compares the two.
    Module module;
    TESTING::XTestInput input;
    UIA::EventTimerManager timers;
};

TEST_F(EnterStringDialogXcb, TheFormHoldsThePromptTheFieldAndBothSwitches) {
    TestEnterString dialog(nullptr, nullptr, "Name of the new setup:", "");
    ASSERT_NE(dialog.textField, nullptr);
    ASSERT_NE(dialog.okSwitch, nullptr);
    ZGL::SwitchControl* cancelSwitch = nullptr;
    EXPECT_TRUE(dialog.form.findControlOfType(cancelSwitch, EnterStringDialog::cancelSwitchId));
    EXPECT_EQ(dialog.form.getSize().width, 242);
    EXPECT_EQ(dialog.form.getSize().height, 126);
    EXPECT_FALSE(dialog.okSwitch->enabled) << "nothing to confirm yet";
    // The dialog has not run yet: cancelled starts true, so an end that confirms nothing counts as
    // a cancel.
    EXPECT_TRUE(dialog.cancelled);
}

// Typing enables OK and deleting the text disables it again; each way of ending leaves its answer.
TEST_F(EnterStringDialogXcb, EscapeAndCancelLeaveCancelledReturnAndOkConfirm) {
    enum Ending { Escape, CancelSwitch, Return, OkSwitch };
    const struct {
        const char* name;
        Ending ending;
        bool cancelled;
        std::string text;
    } cases[] = {
        {"Escape", Escape, true, "b"},
        {"Cancel", CancelSwitch, true, "b"},
        {"Return", Return, false, "b"},
        {"OK", OkSwitch, false, "b"},
    };
    // The expected text is "b" even for the two cancelling cases: the typed text stays in the
    // dialog, so only cancelled tells whether it may be used.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnterString dialog(nullptr, nullptr, "Name:", "");
        // Each flag starts at the value its check refuses, so a hook that never ran cannot pass.
        bool shown = false, enabledAtStart = true, enabledAfterTyping = false, enabledAfterDeleting = true;
        bool wasEnded = false;
        dialog.during = [&] {
            shown = waitShown(dialog);
            enabledAtStart = dialog.okSwitch->enabled;
            type(XK_a);
            enabledAfterTyping = processUntil([&] { return dialog.okSwitch->enabled; }, 3000);
            type(XK_BackSpace);
            // The wait answers true once OK is disabled; negated, the flag means "still enabled
            // after deleting".
            enabledAfterDeleting = !processUntil([&] { return !dialog.okSwitch->enabled; }, 3000);
            type(XK_b);
            // Waits for the switch as well as the text, since a click on OK must not arrive while
            // it is still disabled from the deletion.
            processUntil([&] { return dialog.textField->text() == "b" && dialog.okSwitch->enabled; }, 3000);
            switch (c.ending) {
            case Escape:
                type(XK_Escape);
                break;
            case Return:
                type(XK_Return);
                break;
            case CancelSwitch:
                clickAt(dialog, 85, 102);
                break;
            case OkSwitch:
                clickAt(dialog, 156, 102);
                break;
            }
            wasEnded = ended(dialog);
            if (!wasEnded) dialog.end();
        };
        // The hook refers to locals of this loop round; that holds because it runs inside this
        // call, which returns only after the dialog has ended.
        EXPECT_TRUE(dialog.runModal(record()));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(enabledAtStart);
        EXPECT_TRUE(enabledAfterTyping);
        EXPECT_FALSE(enabledAfterDeleting);
        EXPECT_TRUE(wasEnded);
        EXPECT_EQ(dialog.cancelled, c.cancelled);
        EXPECT_EQ(dialog.text, c.text);
    }
}

// Return does not go by the OK switch, which is disabled for an empty field: it confirms and hands
// back "". A caller that needs a name has to test for the empty one.
TEST_F(EnterStringDialogXcb, ReturnConfirmsAnEmptyField) {
    TestEnterString dialog(nullptr, nullptr, "Name:", "");
    bool wasEnded = false;
    dialog.during = [&] {
        waitShown(dialog);
        type(XK_Return);
        wasEnded = ended(dialog);
        if (!wasEnded) dialog.end();
    };
    EXPECT_TRUE(dialog.runModal(record()));
    EXPECT_TRUE(wasEnded);
    EXPECT_FALSE(dialog.cancelled);
    EXPECT_EQ(dialog.text, "");
}

// Shown with a proposal: the prompt and the proposal are in place and the proposal is selected without a
// click, so the first key typed replaces it.
TEST_F(EnterStringDialogXcb, TheProposalIsSelectedWhenShownAndTypingReplacesIt) {
    TestEnterString dialog(nullptr, nullptr, "Name of the new setup:", "MyMidiCC1");
    bool shown = false, selected = false;
    std::string prompt;
    QImage grabbed;
    dialog.during = [&] {
        shown = waitShown(dialog);
        // The selection must cover the whole proposal: "MyMidiCC1" has nine characters, so the
        // range starts at 0 with length 9.
        selected = processUntil([&] {
            const UIA::TextRange range = dialog.textField->selectedRange();
            return dialog.textField->hasSelection() && range.start == 0 && range.length == 9;
        });
        ZGL::LabelControl* label = nullptr;
        if (dialog.form.findControlOfType(label, EnterStringDialog::promptLabelId) && label != nullptr)
            prompt = label->item.text;
        // The condition is never met, so this only pumps events for 200 ms and lets the last
        // repaint reach the screen before the grab.
        processUntil([] { return false; }, 200);
        grabbed = TESTING::grabWindow(dialog.frame.implementation()->nativeHandle()->winId());
        type(XK_Z);
        processUntil([&] { return dialog.textField->text() == "z"; }, 3000);
        type(XK_Return);
        if (!ended(dialog)) dialog.end();
    };
    EXPECT_TRUE(dialog.runModal(record()));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(selected);
    EXPECT_EQ(prompt, "Name of the new setup:");
    EXPECT_FALSE(dialog.cancelled);
    EXPECT_EQ(dialog.text, "z");
    // Checked after the run and not in the hook, where a fatal assertion would leave only the
    // lambda and the dialog would stay open.
    ASSERT_FALSE(grabbed.isNull());
    grabbed.save(shotFolder() + "/enter-string.png");
    EXPECT_EQ(grabbed.width(), 242);
    EXPECT_EQ(grabbed.height(), 126);
}

// Escape arriving with the window's creation ends the dialog before its focus task runs: the task is
// dropped with the dialog and never reaches the field (the sanitizer tree would see it).
TEST_F(EnterStringDialogXcb, AnEndBeforeTheFocusTaskRanDropsTheTask) {
    for (int round = 0; round < 3; ++round) {
        // On the heap, so that reset() destroys the dialog before the last wait; a task that
        // outlived it would then run against freed memory.
        auto dialog = std::make_unique<TestEnterString>(nullptr, nullptr, "Name:", "proposal");
        dialog->created = [&] {
            UIA::KeyEventData escape;
            escape.keyCode = UIA::KeyCode::escape;
            escape.firstPress = true;
            // Handing the key straight to onEvent inside the creation event leaves no loop turn
            // between the two in which the focus task could run.
            dialog->onEvent(UIA::EventId::keyDown, &escape);
        };
        EXPECT_TRUE(dialog->runModal(record()));
        EXPECT_TRUE(dialog->cancelled);
        EXPECT_EQ(dialog->textField->state, ZGL::TextEditControl::Idle) << "the focus task did not run";
        dialog.reset();
        // Gives a task left behind 100 ms to run before the next round starts.
        processUntil([] { return false; }, 100);
    }
}

} // namespace
} // namespace OV::HALVION
