// The framework library's start and stop, the cursor table and the keyboard-captured flag.
#include "framework/Init_UIA.h"

#include "framework/AsyncEventTarget_UIA.h"
#include "framework/DeferredDeletes_UIA.h"
#include "framework/HybridContentManager_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "framework/QuickWindow_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/SystemEvents_UIA.h"
#include "gp/DebugTrace_GP.h"

#include <QCoreApplication>
#include <QCursor>

#include <array>
#include <memory>

namespace OV::UIA {

namespace {

bool initialised = false;
bool keyboardCaptured = false;
std::array<std::unique_ptr<QCursor>, CursorIndex::count> cursors;

const GP::InternedName categoryUIA = GP::internName("uia");
const GP::InternedName categoryHiDpi = GP::internName("uia.hidpi");

// In cursor-index order.
constexpr std::array<Qt::CursorShape, CursorIndex::count> cursorShapes{
    Qt::ArrowCursor,    Qt::CrossCursor,     Qt::OpenHandCursor, Qt::IBeamCursor,        Qt::ForbiddenCursor,
    Qt::SizeAllCursor,  Qt::SizeBDiagCursor, Qt::SizeVerCursor,  Qt::SizeFDiagCursor,    Qt::SizeHorCursor,
    Qt::UpArrowCursor,  Qt::WaitCursor,      Qt::BlankCursor,    Qt::PointingHandCursor, Qt::ClosedHandCursor,
    Qt::DragCopyCursor, Qt::DragLinkCursor,
};

void deleteCursors() {
    for (auto& c : cursors)
        c.reset();
}

} // namespace

bool Init_UIA() {
    if (initialised) return true;
    if (QCoreApplication::instance() == nullptr) {
        GP::debugTrace("+uia", "Init_UIA: the Qt application object must exist first");
        return false;
    }
    for (int i = 0; i < CursorIndex::count; ++i)
        cursors[i] = std::make_unique<QCursor>(cursorShapes[i]);
    // Once per process, from the system's keyboard layout.
    buildKeyTables(nullptr);
    // QML finds the content manager and the transform listener by these type names.
    qRegisterMetaType<HybridContentManager*>("OV::UIA::HybridContentManager*");
    qRegisterMetaType<ov::qt::GlobalTransformListener*>();
    // A plug-in's host drives Qt's events without Qt's loop, where Qt would never delete deferred objects.
    ov::qt::flushDeferredDeletesWhenIdle();
    if (!createAsyncEventWindow(false)) {
        Exit_UIA();
        return false;
    }
    DETAIL::startScreenWatch();
    DETAIL::startSystemWatch();
    initialised = true;
    return true;
}

void Exit_UIA() {
    DETAIL::stopSystemWatch();
    DETAIL::stopScreenWatch();
    destroyAsyncEventWindow();
    deleteCursors();
    initialised = false;
}

bool isInitialised() {
    return initialised;
}

const QCursor* cursor(int index) {
    if (index < 0 || index >= CursorIndex::count) return nullptr;
    return cursors[index].get();
}

bool isKeyboardCaptured() {
    return keyboardCaptured;
}

void setKeyboardCaptured(bool captured) {
    keyboardCaptured = captured;
}

GP::InternedName logCategoryUIA() {
    return categoryUIA;
}

GP::InternedName logCategoryHiDpi() {
    return categoryHiDpi;
}

} // namespace OV::UIA
