/*
 * Runs the framework through start-up and shut-down in one sequence: after Init_UIA the key
 * tables, the cursors and the event queue answer, and after Exit_UIA the cursors and the queue no
 * longer do. A second test toggles the keyboard-captured flag and compares the log category names,
 * without initialising anything itself. Both work through free functions on shared state, so the
 * first ends with Exit_UIA and the second puts the flag back to false.
 */
#include "framework/Init_UIA.h"
#include "framework/KeyCode_UIA.h"

#include "framework/AsyncEventTarget_UIA.h"

#include <QCursor>

#include <gtest/gtest.h>

namespace {

TEST(InitUIA, MakesTheCursorTableAndTheEventQueueAndExitUndoesThem) {
    ASSERT_TRUE(OV::UIA::Init_UIA());
    EXPECT_TRUE(OV::UIA::isInitialised());
    // The key tables, from the system's layout.
    EXPECT_TRUE(OV::UIA::keyTablesBuilt());
    EXPECT_EQ(OV::UIA::positionCode(16), 'Q');
    EXPECT_EQ(OV::UIA::currentKeyCode(0xFF0D), 5); // Return
    // The position in this list is the cursor index, so its order must follow the framework's. It
    // has 17 entries, and index 17 is expected to give null below.
    const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,     Qt::CrossCursor,        Qt::OpenHandCursor,   Qt::IBeamCursor,
        Qt::ForbiddenCursor, Qt::SizeAllCursor,      Qt::SizeBDiagCursor,  Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor,      Qt::UpArrowCursor,    Qt::WaitCursor,
        Qt::BlankCursor,     Qt::PointingHandCursor, Qt::ClosedHandCursor, Qt::DragCopyCursor,
        Qt::DragLinkCursor,
    };
    for (int i = 0; i < OV::UIA::CursorIndex::count; ++i) {
        ASSERT_NE(OV::UIA::cursor(i), nullptr) << i;
        EXPECT_EQ(OV::UIA::cursor(i)->shape(), shapes[i]) << i;
    }
    EXPECT_EQ(OV::UIA::cursor(-1), nullptr);
    EXPECT_EQ(OV::UIA::cursor(17), nullptr);
    OV::UIA::AsyncEventTarget<> target;
    EXPECT_EQ(target.asyncId(), 1u);
    EXPECT_TRUE(OV::UIA::postAsyncEvent(target.asyncId(), 10100));

    OV::UIA::Exit_UIA();
    EXPECT_FALSE(OV::UIA::isInitialised());
    EXPECT_EQ(OV::UIA::cursor(0), nullptr);
    // The target is still alive here, so the refusal comes from the closed queue and not from a
    // target that has gone.
    EXPECT_FALSE(OV::UIA::postAsyncEvent(target.asyncId(), 10100));
    OV::UIA::Exit_UIA(); // twice is harmless
}

TEST(InitUIA, KeyboardCapturedFlagAndLogCategories) {
    EXPECT_FALSE(OV::UIA::isKeyboardCaptured());
    OV::UIA::setKeyboardCaptured(true);
    EXPECT_TRUE(OV::UIA::isKeyboardCaptured());
    OV::UIA::setKeyboardCaptured(false);
    EXPECT_FALSE(OV::UIA::isKeyboardCaptured());
    EXPECT_EQ(OV::UIA::logCategoryUIA().text(), "uia");
    EXPECT_EQ(OV::UIA::logCategoryHiDpi().text(), "uia.hidpi");
    EXPECT_EQ(OV::UIA::logCategoryUIA(), OV::GP::internName("uia"));
}

} // namespace
