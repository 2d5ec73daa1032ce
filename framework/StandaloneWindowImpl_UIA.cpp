// The standalone main frame: widget, menu bar, content window, full screen.
#include "framework/StandaloneWindowImpl_UIA.h"

#include "framework/HMenu_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/Window_UIA.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace OV::UIA::DETAIL {

namespace {

// The Qt screen whose physical rectangle is the monitor's; the primary one when none is.
QScreen* qtScreenOf(const Screen& screen) {
    for (QScreen* s : QGuiApplication::screens())
        if (physicalScreenRect(s) == screen.monitor) return s;
    return QGuiApplication::primaryScreen();
}

} // namespace

bool FrameWidget::event(QEvent* event) {
    if (impl_ != nullptr) {
        bool taken = false;
        {
            WindowImpl::NestingGuard guard(impl_);
            taken = impl_->handleFrameEvent(event);
        }
        if (taken) return true;
    }
    return QWidget::event(event);
}

void FrameWidget::watchChildWindows() {
    if (QWindow* own = windowHandle()) own->installEventFilter(this);
}

bool FrameWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded && watched == windowHandle() &&
        qobject_cast<QWindow*>(static_cast<QChildEvent*>(event)->child()) != nullptr) {
        // The child is still being parented: it is placed once that is done.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (impl_ != nullptr) impl_->layoutFrame();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

StandaloneWindowImpl::~StandaloneWindowImpl() {
    StandaloneWindowImpl::releaseSurface();
}

bool StandaloneWindowImpl::create(const WindowCreationInfo& info) {
    const bool frameless = (info.styleFlags & StyleFlag::frameless) != 0;
    fixedSize_ = !frameless && (info.styleFlags & StyleFlag::fixedSize) != 0;
    return WindowImplQt::create(info, frameless ? Kind::frameless : Kind::normal);
}

QWindow* StandaloneWindowImpl::newSurface(const WindowCreationInfo& info, Kind kind, QWindow* ownerSurface) {
    (void)ownerSurface;
    ownsSurface_ = false;
    frame_ = new FrameWidget(this);
    Qt::WindowFlags flags = Qt::Window;
    if (kind == Kind::frameless) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
        if (!fixedSize_) flags |= Qt::WindowMaximizeButtonHint;
    }
    frame_->setWindowFlags(flags);
    frame_->setAttribute(Qt::WA_ShowWithoutActivating);
    frame_->setAcceptDrops((info.styleFlags & StyleFlag::acceptsDrops) != 0);
    frame_->winId();
    frame_->watchChildWindows();
    return frame_->windowHandle();
}

void StandaloneWindowImpl::releaseSurface() {
    // The content window ends with its frame, with its own events, unless it has ended already.
    if (contentSurface_ != nullptr) {
        WindowImplQt* content = WindowImplQt::of(contentSurface_);
        contentSurface_ = nullptr;
        if (content != nullptr) content->destroyWindow();
    }
    if (frame_ != nullptr) {
        frame_->detach();
        frame_->hide();
        // Qt may be inside one of the frame's own event handlers.
        frame_->deleteLater();
    }
    frame_ = nullptr;
    surface_ = nullptr;
}

QWindow* StandaloneWindowImpl::geometryWindow() const {
    return frame_ != nullptr ? frame_->windowHandle() : nullptr;
}

void StandaloneWindowImpl::applyTitle(const QString& text) {
    if (frame_ != nullptr) frame_->setWindowTitle(text);
}

void StandaloneWindowImpl::applyIcon(const QIcon& icon) {
    if (frame_ != nullptr) frame_->setWindowIcon(icon);
}

void StandaloneWindowImpl::resizeClient(const QSize& size) {
    if (frame_ == nullptr) return;
    // The client area is the part below the menu bar: the frame is taller by the bar.
    const QSize outer(size.width(), size.height() + menuBarHeight());
    if (fixedSize_)
        frame_->setFixedSize(outer);
    else
        frame_->resize(outer);
    // A hidden frame whose native window exists keeps a new size to the widget: the window keeps the
    // old one, and the next look at its geometry (an embedded view sizing its parent) would bring that
    // back.
    if (!frame_->isVisible())
        if (QWindow* own = frame_->windowHandle()) own->resize(outer);
    layoutFrame();
}

int32_t StandaloneWindowImpl::clientTop() const {
    return menuBarHeight();
}

void StandaloneWindowImpl::applyVisible(bool visible) {
    if (frame_ == nullptr) return;
    const bool placeFrame = visible && pendingFramePosition_ && !frame_->isVisible();
    frame_->setVisible(visible);
    if (placeFrame) {
        ++placing_;
        placeFrameOnceFramed(*pendingFramePosition_, 0);
    }
    pendingFramePosition_.reset();
    // A frame that shows while a dialog runs modal (the first start's settings dialog is up before the
    // main window) must not cover it: a window manager stacks the newly mapped frame on top.
    QWindow* modal = QGuiApplication::modalWindow();
    if (visible && modal != nullptr && modal != frame_->windowHandle() && modal->isVisible()) {
        modal->raise();
        modal->requestActivate();
    }
}

void StandaloneWindowImpl::placeFrameOnceFramed(QPoint position, int attempt) {
    // A window manager frames the window a little after it maps it; without one no frame ever comes and
    // the client area's corner is the frame's.
    constexpr int attempts = 40;
    constexpr int pauseMs = 25;
    QWindow* own = frame_ != nullptr ? frame_->windowHandle() : nullptr;
    if (own == nullptr || !frame_->isVisible()) return;
    const QMargins margins = own->frameMargins();
    const QPoint client = position + QPoint(margins.left(), margins.top());
    if (own->position() != client) own->setPosition(client);
    // A later move takes over.
    if (margins.isNull() && attempt + 1 < attempts)
        // The frame outlives its window for a moment (it is deleted later): the window is reached
        // through the frame, which forgets it when the window ends.
        QTimer::singleShot(pauseMs, frame_, [frame = frame_.data(), position, attempt, placing = placing_] {
            StandaloneWindowImpl* impl = frame->owner();
            if (impl != nullptr && placing == impl->placing_)
                impl->placeFrameOnceFramed(position, attempt + 1);
        });
}

bool StandaloneWindowImpl::isVisible() const {
    return frame_ != nullptr && frame_->isVisible();
}

void StandaloneWindowImpl::moveFrame(const QPoint& position) {
    if (frame_ == nullptr) return;
    // Qt's widget moves put a created window's client area at the point until the window manager has
    // framed it (then the frame's size off the place, and a creep by that at every start), and Qt's
    // frame moves go by the gravity the window was made with: the client area's corner is placed from
    // the frame Qt knows, once it knows one.
    if (!frame_->isVisible()) {
        frame_->move(position);
        // A hidden widget keeps its move to itself until it shows; the window's geometry is read before.
        if (QWindow* own = frame_->windowHandle()) own->setPosition(position);
        pendingFramePosition_ = position;
        return;
    }
    ++placing_;
    placeFrameOnceFramed(position, 0);
}

int32_t StandaloneWindowImpl::menuBarHeight() const {
    return menuBar_ != nullptr && !menuBar_->isHidden() ? menuBar_->sizeHint().height() : 0;
}

void StandaloneWindowImpl::layoutFrame() {
    if (frame_ == nullptr) return;
    const int32_t top = menuBarHeight();
    if (menuBar_ != nullptr) menuBar_->setGeometry(0, 0, frame_->width(), top);
    if (container_ != nullptr) {
        const int32_t height = container_->height() > 0 ? container_->height() : frame_->height() - top;
        container_->setGeometry(0, top, frame_->width(), height);
    }
    // Windows embedded straight into the frame's window (an editor's view) sit below the bar too, where
    // the bar neither hides under them nor takes their room.
    if (QWindow* own = frame_->windowHandle()) {
        for (QObject* child : own->children()) {
            auto* window = qobject_cast<QWindow*>(child);
            if (window != nullptr && window->parent() == own && window->y() != top)
                window->setPosition(window->x(), top);
        }
    }
}

void StandaloneWindowImpl::setMenu(const HMenuBar& bar) {
    if (frame_ == nullptr) return;
    auto* newBar = qobject_cast<QMenuBar*>(bar.handle());
    if (newBar == menuBar_) return;
    // The area below the bar keeps its size: the frame grows or shrinks by the difference of the bars.
    const QSize client(frame_->width(), frame_->height() - menuBarHeight());
    QMenuBar* previous = menuBar_;
    menuBar_ = newBar;
    if (menuBar_ != nullptr) {
        menuBar_->setParent(frame_);
        menuBar_->setNativeMenuBar(false);
        menuBar_->show();
    }
    if (previous != nullptr) {
        previous->hide();
        previous->deleteLater();
    }
    if (!fullScreen_)
        resizeClient(client);
    else
        layoutFrame();
}

void StandaloneWindowImpl::setContentWindow(Window* content) {
    if (frame_ == nullptr) return;
    if (container_ != nullptr) {
        container_->hide();
        container_->deleteLater();
        container_ = nullptr;
    }
    content_ = content;
    QWindow* surface = content != nullptr && content->implementation() != nullptr
                           ? content->implementation()->nativeHandle()
                           : nullptr;
    if (surface == nullptr) return;
    contentSurface_ = surface;
    const QSize size = surface->size();
    container_ = QWidget::createWindowContainer(surface, frame_);
    container_->resize(size);
    container_->show();
    layoutFrame();
}

bool StandaloneWindowImpl::resizeContent(int32_t width) {
    if (container_ == nullptr || content_ == nullptr || !container_->isVisible()) return false;
    container_->setGeometry(0, menuBarHeight(), width, container_->height());
    SizeStateEventData zeros;
    sendEvent(EventId::sizeState, &zeros, false);
    return true;
}

void StandaloneWindowImpl::enterFullScreen() {
    if (frame_ == nullptr || fullScreen_) return;
    getRect(savedClient_, true, false);
    const std::vector<Screen>& all = screens();
    Screen chosen = all.front();
    if (all.size() >= 2) {
        if (QWindow* foreground = QGuiApplication::focusWindow()) {
            const QPoint centre = toPhysicalDesktop(QPointF(foreground->frameGeometry().center()));
            chosen = findNearestScreen(centre.x(), centre.y());
        }
    }
    QScreen* target = qtScreenOf(chosen);
    if (menuBar_ != nullptr) menuBar_->hide();
    fullScreen_ = true;
    if (target != nullptr) {
        frame_->windowHandle()->setScreen(target);
        frame_->setGeometry(target->geometry());
    }
    frame_->showFullScreen();
    frame_->raise();
    layoutFrame();
}

void StandaloneWindowImpl::leaveFullScreen() {
    if (frame_ == nullptr || !fullScreen_) return;
    frame_->showNormal();
    if (menuBar_ != nullptr) menuBar_->show();
    fullScreen_ = false;
    setRect(savedClient_, true, false);
    layoutFrame();
}

namespace {

// The innermost item of the view that holds the focus in it (the editor's), or null.
QQuickItem* focusedLeaf(QQuickItem* item) {
    for (QQuickItem* child : item->childItems()) {
        if (child->hasFocus() && child->childItems().isEmpty()) return child;
        if (QQuickItem* inner = focusedLeaf(child)) return inner;
    }
    return nullptr;
}

} // namespace

bool StandaloneWindowImpl::forwardKeyToContent(QEvent* event) {
    // The view's item may hand a key it leaves back up through the window: that one stays here.
    static bool forwarding = false;
    if (forwarding || frame_ == nullptr || frame_->windowHandle() == nullptr) return false;
    for (QWindow* child : frame_->windowHandle()->findChildren<QWindow*>(Qt::FindDirectChildrenOnly)) {
        auto* view = qobject_cast<QQuickWindow*>(child);
        QQuickItem* item = view != nullptr && view->isVisible() && view->contentItem() != nullptr
                               ? focusedLeaf(view->contentItem())
                               : nullptr;
        if (item == nullptr) continue;
        const auto* key = static_cast<const QKeyEvent*>(event);
        QKeyEvent handed(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                         key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                         key->count());
        handed.setAccepted(false);
        forwarding = true;
        QCoreApplication::sendEvent(item, &handed);
        forwarding = false;
        if (handed.isAccepted()) return true;
    }
    return false;
}

bool StandaloneWindowImpl::handleFrameEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        closeRequested(event);
        return true;
    case QEvent::Resize:
        // The frame has its new size already when the event arrives.
        if (frame_ != nullptr && !resizeContent(frame_->width())) layoutFrame();
        return false;
    case QEvent::WindowStateChange:
        sizeStateChanged();
        return false;
    // The frame has the keyboard while no child takes it (the window's first show, a click on its menu
    // bar): its keys are the main window's, as for any other window.
    case QEvent::KeyPress:
        if (forwardKeyToContent(event)) return true;
        return handleKey(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        if (forwardKeyToContent(event)) return true;
        return handleKeyRelease(static_cast<QKeyEvent*>(event));
    // Qt hands drags over the frame to the frame widget (the windows embedded in it are no widgets): they
    // go on to the embedded window under the pointer.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return acceptsDrops() && handleDragEvent(event);
    default:
        return false;
    }
}

} // namespace OV::UIA::DETAIL
