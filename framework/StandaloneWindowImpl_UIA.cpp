// The standalone main frame: widget, menu bar, content window, full screen.
#include "framework/StandaloneWindowImpl_UIA.h"

#include "framework/HMenu_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/Window_UIA.h"

#include <QEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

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

StandaloneWindowImpl::~StandaloneWindowImpl() {
    StandaloneWindowImpl::releaseSurface();
}

bool StandaloneWindowImpl::create(const WindowCreationInfo& info) {
    const bool frameless = (info.styleFlags & StyleFlag::frameless) != 0;
    fixedSize_ = !frameless && (info.styleFlags & StyleFlag::fixedSize) != 0;
    return WindowImplQt::create(info, frameless ? Kind::frameless : Kind::normal);
}

QWindow* StandaloneWindowImpl::newSurface(const WindowCreationInfo& info, Kind kind, QWindow* ownerSurface) {
    (void)info;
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
    frame_->winId();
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
    if (fixedSize_)
        frame_->setFixedSize(size);
    else
        frame_->resize(size);
    layoutFrame();
}

void StandaloneWindowImpl::applyVisible(bool visible) {
    if (frame_ != nullptr) frame_->setVisible(visible);
}

bool StandaloneWindowImpl::isVisible() const {
    return frame_ != nullptr && frame_->isVisible();
}

void StandaloneWindowImpl::moveFrame(const QPoint& position) {
    if (frame_ != nullptr) frame_->move(position);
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
}

void StandaloneWindowImpl::setMenu(const HMenuBar& bar) {
    if (frame_ == nullptr) return;
    auto* newBar = qobject_cast<QMenuBar*>(bar.handle());
    if (newBar == menuBar_) return;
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
        layoutFrame();
    } else if (menuBar_ != nullptr && !fullScreen_) {
        // The area below a first bar keeps its size: the frame grows by the bar.
        const QSize size(frame_->width(), frame_->height() + menuBarHeight());
        resizeClient(size);
    }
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
        return handleKey(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        return handleKeyRelease(static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

} // namespace OV::UIA::DETAIL
