// The Qt implementation of modal dialogs: the owner search, the record for the surface, the nested modal
// run, and the events a dialog hears differently from a window. Main thread.
#include "framework/DialogImplQt_UIA.h"

#include "framework/Dialog_UIA.h"
#include "framework/DpiAwareness_UIA.h"
#include "framework/StandaloneWindowImpl_UIA.h"
#include "gp/DebugTrace_GP.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

namespace OV::UIA::DETAIL {

namespace {

QWindow* topLevelOf(QWindow* window) {
    while (window != nullptr && window->parent() != nullptr)
        window = window->parent();
    return window;
}

// The framework window a top-level Qt window shows: its own, or the standalone frame's content.
WindowImplQt* frameworkWindowOf(QWindow* topLevel) {
    if (WindowImplQt* impl = WindowImplQt::of(topLevel)) return impl;
    for (QWindow* inside : topLevel->findChildren<QWindow*>()) {
        WindowImplQt* impl = WindowImplQt::of(inside);
        if (dynamic_cast<StandaloneWindowImpl*>(impl) != nullptr) return impl;
    }
    return nullptr;
}

} // namespace

DialogImplQt::DialogImplQt(Dialog* dialog) : WindowImplQt(dialog) {
    reportsDeactivation_ = false;
    reportsResize_ = false;
    takesSystemMenuEntries_ = false;
}

DialogImplQt::~DialogImplQt() {
    // Deleted during its own run (its dialog object went): the run must not wait for an end that cannot
    // come any more.
    if (loop_ != nullptr) loop_->quit();
}

Window* DialogImplQt::findOwnerWindow() {
    Window* lastPopup = nullptr;
    for (QWindow* topLevel : QGuiApplication::topLevelWindows()) {
        if (topLevel->parent() != nullptr) continue;
        WindowImplQt* impl = frameworkWindowOf(topLevel);
        if (impl == nullptr || impl->window() == nullptr || impl->nativeHandle() == nullptr) continue;
        const bool popup = (topLevel->flags() & Qt::FramelessWindowHint) != 0 ||
                           topLevel->type() == Qt::Popup || topLevel->type() == Qt::ToolTip;
        if (!popup) return impl->window();
        lastPopup = impl->window();
    }
    return lastPopup;
}

bool DialogImplQt::run(const WindowCreationInfo& info) {
    WindowCreationInfo record = info;
    Window* const recordOwner = (info.contentFlags & ContentFlag::owner) != 0 ? info.owner : nullptr;
    Window* owner = recordOwner;
    const bool ownerGone = owner != nullptr && (owner->implementation() == nullptr ||
                                                owner->implementation()->nativeHandle() == nullptr);
    if (ownerGone) {
        GP::debugTrace("+uia", "dialog runs without an owner: its owner's window is gone");
        owner = nullptr;
    } else if (owner == nullptr) {
        owner = findOwnerWindow();
    }
    record.owner = owner;
    if (owner != nullptr)
        record.contentFlags |= ContentFlag::owner;
    else
        record.contentFlags &= ~ContentFlag::owner;
    // A given size is a client size, in logical units unless physicalSize.
    if ((record.contentFlags & ContentFlag::size) != 0) record.contentFlags |= ContentFlag::clientSize;
    // The template describes the dialog to the window system: its frame, whether it is centred, its title.
    // Its position is kept relative to the owner's client area, so the given one is where the dialog goes.
    // The surface takes its size and position in pixels from the record: dialog units are coarser than
    // pixels, and a size of whole units would cut the dialog's content.
    Point ownerOrigin;
    if (owner != nullptr) {
        const GP::Rect client = owner->getRect(true);
        ownerOrigin = Point{client.left, client.top};
    }
    template_ = buildDialogTemplate(record, dialogBaseUnits(), ownerOrigin, GP::Rect{});
    if ((record.contentFlags & ContentFlag::title) != 0) record.setTitle(template_.titleUtf8().c_str());
    // Resizable only with a sizing frame, which a frameless dialog has not.
    if ((template_.style & DialogStyle::thickFrame) == 0) record.styleFlags &= ~StyleFlag::resizable;

    if (hiDpiLogAttached()) logHiDpi({"---------- Dialog ----------"});
    const bool made = create(record, Kind::normal);
    if (window() != nullptr) window()->setOwner(recordOwner);
    if (!made || surface_ == nullptr) return false;

    if ((template_.style & DialogStyle::centre) != 0) {
        const QWindow* around = ownerSurface_;
        QRect area;
        if (around != nullptr)
            area = around->frameGeometry();
        else if (QScreen* primary = QGuiApplication::primaryScreen())
            area = primary->availableGeometry();
        const QRect frame = surface_->frameGeometry();
        if (area.isValid())
            moveFrame(QPoint(area.x() + (area.width() - frame.width()) / 2,
                             area.y() + (area.height() - frame.height()) / 2));
    }

    const std::weak_ptr<void> alive = aliveToken();
    {
        NestingGuard guard(this);
        applyVisible(true);
        if (alive.expired()) return true;
        if (surface_ != nullptr) surface_->requestActivate();
        QEventLoop loop;
        if (!ended_ && surface_ != nullptr) {
            loop_ = &loop;
            loop.exec(QEventLoop::DialogExec);
            if (alive.expired()) return true;
            loop_ = nullptr;
        }
        // The keyboard goes back to the window the dialog was over: without a window manager nobody else
        // gives it back, and the program's keys would reach no window.
        QPointer<QWindow> owner = ownerSurface_;
        WindowImplQt::destroyWindow();
        if (owner != nullptr && owner->isVisible()) owner->requestActivate();
    }
    // The implementation (and with autoDelete the dialog object) may be gone now.
    return true;
}

void DialogImplQt::endDialog() {
    ended_ = true;
    if (loop_ != nullptr) loop_->quit();
}

void DialogImplQt::askToEnd(uint32_t id) {
    const std::weak_ptr<void> alive = aliveToken();
    ConfirmEventData confirm;
    const bool handled = sendEvent(id, &confirm, false);
    if (alive.expired()) return;
    if (handled && confirm.allow) endDialog();
}

bool DialogImplQt::handleQtEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        // The dialog ends itself when it allows it; Qt never closes it.
        event->ignore();
        askToEnd(EventId::mayClose);
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) break;
        if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            askToEnd(EventId::mayCancel);
        return true;
    case QEvent::WindowStateChange:
        // A dialog hears of its size, not of size states.
        return false;
    case QEvent::Resize: {
        const std::weak_ptr<void> alive = aliveToken();
        const bool taken = WindowImplQt::handleQtEvent(event);
        if (alive.expired()) return taken;
        SizeStateEventData data;
        sendEvent(EventId::sizeState, &data, false);
        return taken;
    }
    default:
        break;
    }
    return WindowImplQt::handleQtEvent(event);
}

QWindow* DialogImplQt::newSurface(const WindowCreationInfo& info, Kind kind, QWindow* ownerSurface) {
    QWindow* surface = WindowImplQt::newSurface(info, kind, ownerSurface);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if ((template_.style & DialogStyle::caption) == DialogStyle::caption) flags |= Qt::WindowTitleHint;
    if ((template_.style & DialogStyle::systemMenu) != 0)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    surface->setFlags(flags);
    surface->setModality(Qt::ApplicationModal);
    // A dialog takes the focus when it opens.
    surface->setProperty("_q_showWithoutActivating", false);
    ownerSurface_ = topLevelOf(ownerSurface);
    if (ownerSurface_ != nullptr) surface->setTransientParent(ownerSurface_);
    return surface;
}

} // namespace OV::UIA::DETAIL
