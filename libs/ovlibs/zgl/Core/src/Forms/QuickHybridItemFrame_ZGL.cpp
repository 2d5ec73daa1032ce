// The Qt Quick frame's operations through its hybrid item.
#include "zgl/Core/src/Forms/QuickHybridItemFrame_ZGL.h"

#include "framework/HybridContentManager_UIA.h"
#include "framework/TextInputBase_UIA.h"
#include "zgl/Core/src/App_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <QCursor>
#include <QGuiApplication>

#include <cmath>

namespace OV::ZGL {

// Joins a form manager to a Qt Quick item, so that what the forms ask of their frame is answered
// by the item and the application's cursor. The manager is held twice, as formManager for the
// frame role and as content for the item role, and setFormManager keeps the two equal. The base
// starts with no manager and no owner, so ownership and the resource manager are settled in the
// body. Text input changes are recorded by the base and then announced to the item.
QuickHybridItemFrame::QuickHybridItemFrame(FormManager* manager, QQuickItem* parent, bool owns)
    : WindowingFrame(nullptr, nullptr, false), QuickHybridItem(parent) {
    content = manager;
    setReportButtonMoves(false);
    if (App* app = App::instance()) resourceManager = &app->resourceManager;
    setFormManager(manager, owns);
}

QuickHybridItemFrame::~QuickHybridItemFrame() {
    if (ownsManager && formManager != nullptr) {
        formManager->closePopup();
        formManager->hideOverlayControl();
        formManager->clear();
    }
    // The item part goes first and shows nothing from now on; the manager container deletes an owned
    // manager last.
    content = nullptr;
}

void QuickHybridItemFrame::setFormManager(FormManager* manager, bool owns) {
    WindowingFrame::setFormManager(manager, owns);
    content = formManager;
    invalidateAll();
}

Size QuickHybridItemFrame::clientSize() {
    // Rounding up keeps a partly covered last pixel inside: a width of 100.2 gives 101.
    return {static_cast<int32_t>(std::ceil(width())), static_cast<int32_t>(std::ceil(height()))};
}

Point QuickHybridItemFrame::clientPointToWindow(Point p) {
    QPointF scene = mapToScene(QPointF(p.x, p.y));
    if (UIA::HybridContentManager* m = manager())
        if (UIA::HybridContentHost* host = m->host()) {
            // The host's adjustment takes a size, so the point travels as one: x as width, y as
            // height. Rounding waits until the end to keep the fraction through both conversions.
            const QSizeF adjusted = host->adjustSize(QSizeF(scene.x(), scene.y()));
            scene = QPointF(adjusted.width(), adjusted.height());
        }
    return {static_cast<int32_t>(std::lround(scene.x())), static_cast<int32_t>(std::lround(scene.y()))};
}

Point QuickHybridItemFrame::clientPointToScreen(Point p) {
    const QPointF global = mapToGlobal(QPointF(p.x, p.y));
    return {static_cast<int32_t>(std::lround(global.x())), static_cast<int32_t>(std::lround(global.y()))};
}

void QuickHybridItemFrame::invalidate() {
    update();
}

void QuickHybridItemFrame::invalidateRect(const GP::Rect& r) {
    // QRect takes a width and a height, not edges: left 10 and right 30 become x 10 and width 20.
    update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

void QuickHybridItemFrame::setCursor(const QCursor* cursor) {
    // Qt stacks override cursors. Changing the top one instead of pushing another keeps a single
    // entry, so one restore is enough.
    if (cursor == nullptr)
        QGuiApplication::restoreOverrideCursor();
    else if (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::changeOverrideCursor(*cursor);
    else
        QGuiApplication::setOverrideCursor(*cursor);
}

void QuickHybridItemFrame::restoreCursor() {
    QGuiApplication::restoreOverrideCursor();
}

void QuickHybridItemFrame::placeOverlay(GP::Rect& r) {
    (void)r;
    firstHook();
}

void QuickHybridItemFrame::attachTextInput(UIA::TextInputBase* target) {
    WindowingFrame::attachTextInput(target);
    textInputTargetChanged();
}

void QuickHybridItemFrame::detachTextInput(UIA::TextInputBase* target) {
    // Asked before the base detaches, while the attached control can still be compared with
    // target; detaching some other control announces nothing.
    const bool was = textInput() == target;
    WindowingFrame::detachTextInput(target);
    if (was) textInputTargetChanged();
}

void QuickHybridItemFrame::resetInputComposition() {
    UIA::resetTextInputComposition();
}

} // namespace OV::ZGL
