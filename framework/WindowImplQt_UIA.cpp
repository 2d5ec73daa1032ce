// Framework windows as QWindows with a backing store: creation from the record, geometry in logical
// and physical units, painting through the device context and the window's life.
#include "framework/WindowImplQt_UIA.h"

#include "framework/InputMethodQt_UIA.h"
#include "framework/TextInputBase_UIA.h"

#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DragDrop_UIA.h"
#include "framework/HMenu_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/TransferData_UIA.h"
#include "framework/Window_UIA.h"
#include "gp/DebugTrace_GP.h"
#include "gp/FilePath_GP.h"
#include "platform/ui/KeyMap.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/RawMotion.h"
#include "platform/ui/WindowStack.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace OV::UIA::DETAIL {

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, so positions left of or above the
// desktop's origin round as mirror images of the others.
int32_t roundToInt(double value) {
    return static_cast<int32_t>(std::lround(value));
}

// Each edge is scaled by itself, not the size, so rectangles that share an edge still share it
// afterwards. The width may therefore vary by a pixel: at 1.5 the span 0 to 1 becomes 0 to 2, and
// 1 to 2 becomes 2 to 3.
GP::Rect scaleRect(const GP::Rect& r, double factor) {
    return GP::Rect{roundToInt(r.left * factor), roundToInt(r.top * factor), roundToInt(r.right * factor),
                    roundToInt(r.bottom * factor)};
}

qreal primaryRatio() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return 1.0;
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary != nullptr ? primary->devicePixelRatio() : 1.0;
}

// Marks a surface with the implementation it shows; cleared when the implementation lets it go.
constexpr const char* implementationProperty = "_ov_impl";

// The framework windows whose surfaces are children of this surface.
std::vector<WindowImplQt*> childImplementations(QWindow* surface) {
    // The result is a snapshot, so destroyWindow can walk it while the children end. Child objects
    // that are no windows cast to null, and windows without the implementation mark give null from
    // of(); both are left out.
    std::vector<WindowImplQt*> out;
    if (surface == nullptr) return out;
    for (QObject* child : surface->children())
        if (WindowImplQt* impl = WindowImplQt::of(dynamic_cast<QWindow*>(child))) out.push_back(impl);
    return out;
}

// Qt reports no Caps Lock state: X key events carry it in their state mask (LockMask), so the last key
// event's state stands for it.
bool capsLockOn = false;
constexpr quint32 xLockMask = 0x2;

// A host of kind 8 keeps Alt from reaching the plug-in's window: the key's state on the server tells.
constexpr uint32_t hostKindReadingAltFromTheServer = 8;

// Shift, Ctrl, Alt and Meta come from Qt's flags, Caps Lock from the last key event. A Caps Lock
// change made while another program has the keyboard shows here only with the next key.
uint32_t modifiersOf(Qt::KeyboardModifiers m) {
    const bool alt = m.testFlag(Qt::AltModifier) ||
                     (AppModule::plugInType() == hostKindReadingAltFromTheServer && PLATFORM::altHeldDown());
    return modifierBits(m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier), alt,
                        m.testFlag(Qt::MetaModifier), capsLockOn);
}

// The events' button codes: 1, 2 for right and 4 for middle. Buttons beyond these three also come
// out as 1.
int32_t mouseButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 1;
    }
}

// Standalone programs run accelerators from their windows; a plug-in's host has its own.
bool runsAccelerators() {
    return AppModule::plugInType() == 1;
}

// The spacing form of a dead key, for keys whose event carries no text.
std::string deadKeyText(int key) {
    switch (key) {
    case Qt::Key_Dead_Grave:
        return "`";
    case Qt::Key_Dead_Acute:
        return "\u00B4";
    case Qt::Key_Dead_Circumflex:
        return "^";
    case Qt::Key_Dead_Tilde:
        return "~";
    case Qt::Key_Dead_Diaeresis:
        return "\u00A8";
    case Qt::Key_Dead_Abovering:
        return "\u02DA";
    case Qt::Key_Dead_Cedilla:
        return "\u00B8";
    default:
        // A dead key outside the list gives no text; handleKey then leaves the key to Qt.
        return {};
    }
}

} // namespace

// The implementation sees an event before Qt does. What handleQtEvent answers with false goes on
// to QWindow, which still has to do its own work for moves, resizes, focus and state changes.
bool SurfaceWindow::event(QEvent* event) {
    // Every framework window is a Qt surface: its input makes clipboard and drags take Qt's side.
    if (event->isInputEvent() || event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
        event->type() == QEvent::Drop)
        markQtInput();
    if (impl_ != nullptr) {
        bool taken = false;
        {
            WindowImpl::NestingGuard guard(impl_);
            taken = impl_->handleQtEvent(event);
        }
        // From here on only the local answer counts: the handler may have ended the
        // implementation. The surface itself outlasts releaseSurface, which merely schedules its
        // deletion.
        if (taken) return true;
    }
    return QWindow::event(event);
}

// The mark is stored as a void pointer made from a WindowImplQt pointer and must be read back as
// exactly that type. A surface without the mark, or one whose mark releaseSurface has cleared,
// gives null.
WindowImplQt* WindowImplQt::of(const QWindow* surface) {
    if (surface == nullptr) return nullptr;
    const QVariant impl = surface->property(implementationProperty);
    return impl.isValid() ? static_cast<WindowImplQt*>(impl.value<void*>()) : nullptr;
}

std::string programIconPath() {
    return (GP::getProgramFilesCommonMakerFolder() / "Halvion" / "gui" / "halvion-icon-256.png").string();
}

namespace {

// Every implementation alive, for the raw motion that reaches none in particular.
std::vector<WindowImplQt*>& liveImplementations() {
    // Kept in the order of construction; deliverRawMotion walks it backwards and relies on that
    // order to meet children before their parents.
    static std::vector<WindowImplQt*> all;
    return all;
}

} // namespace

WindowImplQt::WindowImplQt(Window* window) : WindowImpl(window) {
    liveImplementations().push_back(this);
    // An implementation without a Window stays in the list all the same; deliverRawMotion passes
    // over it.
    if (window == nullptr) return;
    window->attachImplementation(this);
    // The option word set before the window had an implementation.
    options_ = static_cast<uint32_t>(window->windowOption());
}

WindowImplQt::~WindowImplQt() {
    // Taken off the list first, so that raw motion no longer finds an implementation that is being
    // torn down. The device context and the backing store then go before the surface they draw on.
    std::erase(liveImplementations(), this);
    delete systemMenu_.data();
    deviceContext_.reset();
    backingStore_.reset();
    WindowImplQt::releaseSurface();
}

// Turns the record's style bits into Qt flags. Style 0 on a normal top-level window gives a tool
// window with title, system menu and close button; adding the resizable bit makes it an ordinary
// window with the same three.
Qt::WindowFlags WindowImplQt::windowFlags(const WindowCreationInfo& info, Kind kind) const {
    const uint32_t style = info.styleFlags;
    if (kind == Kind::child || kind == Kind::plugInChild) return Qt::Widget;
    Qt::WindowFlags flags = Qt::Window;
    const bool resizable = (style & StyleFlag::resizable) != 0;
    if ((style & StyleFlag::noActivate) != 0) {
        // Never activated, and nothing else: no tool window, never top-most.
        flags |= Qt::WindowDoesNotAcceptFocus;
    } else {
        // A window that cannot be resized becomes a tool window unless notToolWindow is set. The
        // assignment replaces the plain window type, so the top-most flag has to be added after
        // it.
        if (!resizable && (style & StyleFlag::notToolWindow) == 0) flags = Qt::Tool;
        if ((style & (StyleFlag::topMost | StyleFlag::topMostToo)) != 0) flags |= Qt::WindowStaysOnTopHint;
    }
    // Frameless windows leave here, before the caption and button hints, which would ask the
    // window manager for a frame again. A layered window is frameless whatever its other style
    // bits say.
    if (kind == Kind::frameless || (style & StyleFlag::frameless) != 0 || (style & StyleFlag::layered) != 0)
        return flags | Qt::FramelessWindowHint;
    // With this hint Qt adds no default decorations, so the window gets just the title, menu and
    // close hints chosen in the next lines.
    flags |= Qt::CustomizeWindowHint;
    if ((style & StyleFlag::noCaption) == 0) flags |= Qt::WindowTitleHint;
    if ((style & StyleFlag::noSystemMenu) == 0) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

// Settles the style, the owner and the scaling first, then lets newSurface make the surface and
// makeSurface bring it to life. Gives false when a surface exists already, when the owner's window
// is gone, when a child has no owner, or when a handler of the creation event ended the window.
bool WindowImplQt::create(const WindowCreationInfo& info, Kind kind) {
    Window* window = this->window();
    if (surface_ != nullptr) {
        GP::debugTrace("+uia", "window not created: it already has a surface");
        return false;
    }
    kind_ = kind;
    wholeScale_ = info.wholeScale;
    layered_ = (info.styleFlags & StyleFlag::layered) != 0;
    if (window != nullptr) window->setLayered(layered_);
    deferErase_ = (info.styleFlags & StyleFlag::deferErase) != 0;
    acceptsDrops_ = (info.styleFlags & StyleFlag::acceptsDrops) != 0;
    if (window != nullptr && window->autoDeleteSet()) autoDelete = true;

    if ((info.contentFlags & ContentFlag::background) != 0) {
        // Colour 0 fixes the palette's window colour as it is at creation. Without the background
        // flag no colour is set here, and paint asks the palette anew each time it has to fill.
        background_ = info.backgroundColour != 0 ? QColor::fromRgb(info.backgroundColour & 0xFFFFFFu)
                                                 : QGuiApplication::palette().color(QPalette::Window);
    }

    // The owner: a window whose surface is gone cannot own a new one.
    WindowImpl* ownerImpl = nullptr;
    if ((info.contentFlags & ContentFlag::owner) != 0) {
        if (window != nullptr) window->setOwner(info.owner);
        if (info.owner != nullptr) {
            ownerImpl = info.owner->implementation();
            if (ownerImpl == nullptr || ownerImpl->nativeHandle() == nullptr) {
                GP::debugTrace("+uia", "window not created: its owner's window is gone");
                return false;
            }
        }
    } else if (window != nullptr) {
        // A record without the owner flag also drops an owner the window was given earlier.
        window->setOwner(nullptr);
    }
    QWindow* ownerSurface = ownerImpl != nullptr ? ownerImpl->nativeHandle() : nullptr;
    hasParentHandle_ = ownerSurface != nullptr;
    ownerHiDpiScaled_ = ownerImpl != nullptr && ownerImpl->isHiDpiScaled();
    const bool child = kind == Kind::child || kind == Kind::plugInChild;
    if (child && ownerSurface == nullptr) {
        GP::debugTrace("+uia", "child window not created: it has no owner window");
        return false;
    }

    // The DPI choice.
    mixedHosting_ = info.mixedHosting;
    context_ = chooseDpiAwarenessContext(info.hiDpi, info.dpiFromOwner, ownerImpl, child);
    // Scaling needs both the request and a context that supports it. The process context below
    // overrides this choice, and then the context alone decides, whatever the record asked for.
    hiDpiScaled_ = info.hiDpi && isHiDpiScalingContext(context_);
    if (info.useProcessDpiContext) {
        context_ = processDpiContext();
        hiDpiScaled_ = isHiDpiScalingContext(context_);
    }
    // The log later names the context that was chosen, which may be none; context_ itself then
    // takes over the thread's. The decision about scaling is made by now and does not change with
    // it.
    chosenContext_ = context_;
    // A window made without a context of its own runs in the thread's.
    if (context_ == DpiAwarenessContext::none) context_ = threadDpiAwarenessContext();
    const qreal systemRatio = primaryRatio();
    const qreal ownerRatio = ownerSurface != nullptr ? ownerSurface->devicePixelRatio() : systemRatio;
    // The scale in use until a surface can tell its own ratio. A scaling window whose owner is on
    // a screen of ratio 2 starts with 2 even when the primary screen has 1; a window that does not
    // scale itself has 1.
    creationScale_ = hiDpiScaled_ ? float(hasParentHandle_ ? ownerRatio : systemRatio) : 1.0f;

    QWindow* surface = newSurface(info, kind, ownerSurface);
    // After a false answer nothing of the implementation may be touched: the creation event's
    // handler may have destroyed it.
    if (!makeSurface(info, kind, surface)) return false;
    // Children appear with their creation; a top-level window stays hidden until show().
    if (child) surface->setVisible(true);
    if (takesSystemMenuEntries_) buildSystemMenu(info.styleFlags);
    return true;
}

void WindowImplQt::buildSystemMenu(uint32_t styleFlags) {
    const bool toolbar = (styleFlags & StyleFlag::showToolbarItem) != 0;
    const bool zoom = (styleFlags & StyleFlag::zoomWindowItem) != 0;
    // Without one of the two entries no menu is made. A QMenu is a widget and needs a
    // QApplication; a plain QGuiApplication is not enough.
    if ((!toolbar && !zoom) || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    HPopupMenu menu;
    menu.create();
    menu.insertSeparator(-1);
    if (toolbar) menu.insertItem(-1, "Show &Toolbar", CommandId::showToolbar, 0, 0);
    if (zoom) menu.insertItem(-1, "&Zoom Window", CommandId::zoomWindow, 0, 0);
    systemMenu_ = qobject_cast<QMenu*>(menu.handle());
    // The system menu is the window's, not the menu bar's: its opening and its choices stay with it.
    QObject::disconnect(systemMenu_, &QMenu::aboutToShow, nullptr, nullptr);
    // The lambdas hold a plain pointer to the implementation. Their connections have the menu and
    // its actions as context, and the destructor deletes the menu, so they end with it.
    QObject::connect(systemMenu_, &QMenu::aboutToShow, systemMenu_, [this] { prepareSystemMenu(); });
    for (QAction* action : systemMenu_->actions()) {
        if (action->isSeparator()) continue;
        // The command is looked up once, by the action's place in the menu, and captured by value;
        // the wrapper used for the lookup is not needed when the entry is chosen.
        const int32_t command =
            HPopupMenu(systemMenu_).itemId(int32_t(systemMenu_->actions().indexOf(action)));
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, action, [this, command] {
            NestingGuard guard(this);
            runSystemCommand(command);
        });
    }
}

// Runs each time the menu is about to open. A handler that takes the opening event has prepared
// the menu itself; otherwise the entries are offered one by one, so that handlers can enable or
// change them.
void WindowImplQt::prepareSystemMenu() {
    if (systemMenu_ == nullptr) return;
    NestingGuard guard(this);
    const std::weak_ptr<void> alive = aliveToken();
    HPopupMenu wrapper(systemMenu_);
    MenuEventData open;
    open.commandId = -1;
    open.menu = &wrapper;
    if (sendEvent(EventId::menuOpen, &open, true) || alive.expired()) return;
    for (int32_t i = 0; i < wrapper.itemCount(); ++i) {
        if (wrapper.itemKind(i) != 0) continue;
        MenuEventData prepare;
        prepare.commandId = wrapper.itemId(i);
        prepare.menu = &wrapper;
        const bool taken = sendEvent(EventId::menuItemPrepare, &prepare, true);
        // Any of these handlers may end the window, and the menu goes with the implementation:
        // stop before touching either again.
        if (alive.expired()) return;
        // The default when nobody prepared the entry: zooming is offered only in the normal state,
        // since runSystemCommand does nothing for it in the others.
        if (!taken && prepare.commandId == CommandId::zoomWindow)
            systemMenu_->actions().at(i)->setEnabled(isNormal());
    }
}

QMenu* WindowImplQt::systemMenu() const {
    return systemMenu_;
}

// Opens the menu at the top-left corner of the window. The answer tells handleKey whether
// Alt+Space was used up or goes on as an ordinary key.
bool WindowImplQt::showSystemMenu() {
    QWindow* w = geometryWindow();
    if (systemMenu_ == nullptr || w == nullptr) return false;
    systemMenu_->popup(w->mapToGlobal(QPoint(0, 0)));
    return true;
}

QWindow* WindowImplQt::newSurface(const WindowCreationInfo& info, Kind kind, QWindow* ownerSurface) {
    auto* surface = new SurfaceWindow(this);
    // The mark lets of() and childImplementations find the implementation from a bare QWindow.
    surface->setProperty(implementationProperty, QVariant::fromValue(static_cast<void*>(this)));
    surface->setFlags(windowFlags(info, kind));
    // Shown without activating it, as every framework window is.
    surface->setProperty("_q_showWithoutActivating", true);
    if (layered_) {
        QSurfaceFormat format = surface->format();
        // The alpha channel has to be asked for before makeSurface creates the platform window,
        // which takes its format from here; without it the transparent parts of a layered picture
        // could not show what lies behind.
        format.setAlphaBufferSize(8);
        surface->setFormat(format);
    }
    if (kind == Kind::child || kind == Kind::plugInChild) surface->setParent(ownerSurface);
    return surface;
}

// Works in pixels first: size and position are brought to physical units, the platform window is
// created, and the result is divided back into Qt's units. The creation event comes last, when the
// window can already be asked for its geometry.
bool WindowImplQt::makeSurface(const WindowCreationInfo& info, Kind kind, QWindow* surface) {
    surface_ = surface;
    const bool child = kind == Kind::child || kind == Kind::plugInChild;
    const Window* owner = (info.contentFlags & ContentFlag::owner) != 0 ? info.owner : nullptr;
    const WindowImpl* ownerImpl = owner != nullptr ? owner->implementation() : nullptr;
    const QWindow* ownerSurface = ownerImpl != nullptr ? ownerImpl->nativeHandle() : nullptr;

    // Physical size: a logical client size grows by the creation scale.
    const bool sizeGiven = (info.contentFlags & ContentFlag::size) != 0;
    // Used when no size is given, and taken as pixels: for a window scaling itself at ratio 2 it
    // makes a surface of 320 by 240 in Qt's units.
    int32_t width = 640, height = 480;
    if (sizeGiven) {
        width = info.rect.right - info.rect.left;
        height = info.rect.bottom - info.rect.top;
        if ((info.contentFlags & ContentFlag::clientSize) != 0 &&
            (info.contentFlags & ContentFlag::physicalSize) == 0) {
            // A logical width of 400 at scale 1.5 becomes 600 pixels here; the division by the
            // ratio further down makes it 400 of Qt's units again.
            width = roundToInt(width * double(creationScale_));
            height = roundToInt(height * double(creationScale_));
        }
    }
    // An empty or reversed rectangle in the record still gives a window of at least one pixel a
    // side.
    width = std::max(width, 1);
    height = std::max(height, 1);

    // Physical position, scaled by the owner's ratio and fitted onto the screens.
    const bool positionGiven = (info.contentFlags & ContentFlag::position) != 0;
    int32_t x = info.rect.left, y = info.rect.top;
    if (positionGiven && owner != nullptr && (info.contentFlags & ContentFlag::physicalPosition) == 0) {
        const qreal ratio = ownerSurface != nullptr
                                ? (ownerImpl->isHiDpiScaled() ? ownerSurface->devicePixelRatio() : 1.0)
                                : primaryRatio();
        // A logical position is measured in the owner's units: 100 becomes 200 when the owner
        // scales itself at ratio 2, and stays 100 when it does not. Without an owner the position
        // is taken as pixels already.
        x = roundToInt(x * ratio);
        y = roundToInt(y * ratio);
    }
    if (positionGiven && !child) fitPositionToScreens(x, y, width);

    logWindowCreation(child ? "Child" : "Top Level", info, ownerImpl, chosenContext_, creationScale_, width,
                      height);

    // Without a title in the record, one set before creation through setTitle remains and is
    // applied now.
    if ((info.contentFlags & ContentFlag::title) != 0) title_ = info.titleText();
    applyTitle(QString::fromStdString(title_));

    const qreal ratio = pixelRatio();
    // The platform window must exist before the frame margins are asked for below; until then Qt
    // reports them as zero.
    surface->create();
    // A size given without the client flag is the outer size: the frame comes off it.
    int32_t clientW = width, clientH = height;
    if (sizeGiven && (info.contentFlags & ContentFlag::clientSize) == 0) {
        // For instance an outer size of 400 by 300 with margins of 4 left, right and bottom and 30
        // on top leaves a client area of 392 by 266.
        const QMargins m = frameMarginsPhysical();
        clientW = std::max(1, width - m.left() - m.right());
        clientH = std::max(1, height - m.top() - m.bottom());
    }
    const QSize clientDip(std::max(1, roundToInt(clientW / ratio)), std::max(1, roundToInt(clientH / ratio)));
    if (child) {
        // A child's position is relative to its parent, so it is divided by the parent's ratio,
        // not its own. This undoes the scaling done above for a logical position and converts a
        // physical one.
        const qreal parentRatio =
            ownerImpl != nullptr && ownerImpl->isHiDpiScaled() && ownerSurface != nullptr
                ? ownerSurface->devicePixelRatio()
                : 1.0;
        const QPoint at =
            positionGiven ? QPoint(roundToInt(x / parentRatio), roundToInt(y / parentRatio)) : QPoint();
        surface->setGeometry(QRect(at, clientDip));
    } else {
        resizeClient(clientDip);
        if (positionGiven) {
            moveFrame(toDeviceIndependentDesktop(QPoint(x, y)).toPoint());
        }
    }
    // A window of a fixed size keeps it.
    if (!child && (info.styleFlags & StyleFlag::resizable) == 0 && kind != Kind::frameless &&
        dynamic_cast<SurfaceWindow*>(surface) != nullptr) {
        // Equal limits are what marks a window as fixed from now on: resizeClient moves both along
        // with the size, and applySizeLimits leaves such a window alone.
        surface->setMinimumSize(clientDip);
        surface->setMaximumSize(clientDip);
    }
    // Only a surface of this class is painted through a backing store. For any other kind, such as
    // a frame made by an override of newSurface, both stay null and paint returns at once.
    if (dynamic_cast<SurfaceWindow*>(surface) != nullptr) {
        backingStore_ = std::make_shared<QBackingStore>(surface);
        deviceContext_ = std::make_shared<DeviceContextImpl>();
    }

    // The window exists: the report of its context, then the creation event.
    if (hiDpiLogAttached())
        logHiDpi({"---------- Window Created ----------",
                  std::string("DPI awareness: ") + dpiAwarenessContextName(context_),
                  std::string("DPI mixed hosting behavior: ") + (mixedHosting_ ? "true" : "false"),
                  std::string("Is HiDPI supported (enables scaling): ") + (hiDpiScaled_ ? "true" : "false")});
    // The starting point for later comparisons: checkScaleChange reports only a ratio that differs
    // from this one, and the resize handler only a size that differs from the one below.
    lastRatio_ = surface->devicePixelRatio();
    lastDipSize_ = surface->size();
    // Relative motion is heard once the program has a window (off X11 there is none to hear).
    if (!PLATFORM::RawMotion::running()) PLATFORM::RawMotion::start(&WindowImplQt::deliverRawMotion);
    const std::weak_ptr<void> alive = aliveToken();
    EventData none;
    sendEvent(EventId::windowCreated, &none, false);
    // The creation handler may already have closed the window again. The token is tested first,
    // because surface_ can be read only while the implementation lives.
    if (alive.expired() || surface_ == nullptr) return false;
    applySizeLimits();
    return !alive.expired() && surface_ != nullptr;
}

// Asks the window for its limits through an event and puts the answers on the surface. A window
// nobody answers for keeps Qt's defaults.
void WindowImplQt::applySizeLimits() {
    // Children follow their owner, a fixed window keeps its size.
    if (surface_ == nullptr || kind_ == Kind::child || dynamic_cast<SurfaceWindow*>(surface_) == nullptr ||
        surface_->minimumSize() == surface_->maximumSize())
        return;
    SizeLimitsEventData data;
    if (!sendEvent(EventId::sizeLimits, &data, false) || surface_ == nullptr) return;
    // The limits are logical client sizes; the window system takes at most 16000 pixels a side.
    const qreal ratio = pixelRatio() > 0 ? pixelRatio() : 1.0;
    // At ratio 2 a side may have 8000 units, at 1.5 it may have 10666. A requested maximum of
    // 20000 at ratio 2 is cut to 8000, and a negative value becomes 0.
    const int limit = static_cast<int>(std::floor(16000.0 / ratio));
    const auto clampSide = [limit](int32_t v) { return std::clamp<int>(v, 0, limit); };
    if ((data.flags & SizeLimitsEventData::hasMaximum) != 0)
        surface_->setMaximumSize(QSize(clampSide(data.maxWidth), clampSide(data.maxHeight)));
    if ((data.flags & SizeLimitsEventData::hasMinimum) != 0)
        surface_->setMinimumSize(QSize(clampSide(data.minWidth), clampSide(data.minHeight)));
}

// Physical pixels per unit of Qt, as this class counts them. A window that does not scale itself
// answers 1 even on a dense screen: its units pass for pixels, and Qt stretches the picture.
qreal WindowImplQt::pixelRatio() const {
    QWindow* w = geometryWindow();
    if (!hiDpiScaled_) return 1.0;
    return w != nullptr ? w->devicePixelRatio() : creationScale_;
}

// A caption of 20 units on a screen of ratio 1.5 is 30 pixels high. All margins are zero while
// there is no window.
QMargins WindowImplQt::frameMarginsPhysical() const {
    QWindow* w = geometryWindow();
    if (w == nullptr) return {};
    const QMargins m = w->frameMargins();
    // The frame is the window manager's, in the screen's pixels, whether or not the window scales itself.
    const qreal r = w->devicePixelRatio();
    return QMargins(roundToInt(m.left() * r), roundToInt(m.top() * r), roundToInt(m.right() * r),
                    roundToInt(m.bottom() * r));
}

// Gives the window the picture's size and content in one step. Answers false, changing nothing,
// for a window that is not layered or has no surface, and for a picture that cannot be converted.
bool WindowImplQt::drawLayered(const Picture& picture) {
    if (!layered_ || surface_ == nullptr) return false;
    QImage image = premultipliedImage(picture);
    if (image.isNull()) return false;
    // Replaced only once the conversion has succeeded, so a failed one leaves the earlier picture
    // in place. The size then follows from its pixels: 300 pixels at ratio 1.5 make a window 200
    // units wide.
    layeredImage_ = std::move(image);
    const qreal r = pixelRatio();
    resizeClient(QSize(std::max(1, roundToInt(layeredImage_.width() / r)),
                       std::max(1, roundToInt(layeredImage_.height() / r))));
    // A picture of the same size brings no resize event, so the repaint has to be asked for here.
    invalidate();
    return true;
}

bool WindowImplQt::isVisible() const {
    QWindow* w = geometryWindow();
    return w != nullptr && w->isVisible();
}

void WindowImplQt::setTitle(const char* title) {
    // title_ is kept without the asterisk; the mark of a modified document is added only on the
    // way to the surface, so turning it off needs no trimming.
    title_ = title != nullptr ? title : "";
    applyTitle(QString::fromStdString(title_ + (modified_ ? "*" : "")));
}

void WindowImplQt::setModified(bool modified) {
    if (modified == modified_) return;
    modified_ = modified;
    // With no title of its own the implementation takes over the one the window shows; otherwise
    // the asterisk would stand there alone. This happens before the new title is applied, while
    // the shown one is still the base.
    if (title_.empty() && geometryWindow() != nullptr) title_ = geometryWindow()->title().toStdString();
    applyTitle(QString::fromStdString(title_ + (modified_ ? "*" : "")));
}

void WindowImplQt::applyTitle(const QString& text) {
    if (surface_ != nullptr) surface_->setTitle(text);
}

void WindowImplQt::setIcon(uint16_t resourceId) {
    // The program has one icon, its own.
    if (resourceId != 1 || geometryWindow() == nullptr) return;
    const std::string path = programIconPath();
    std::error_code error;
    // The overload with an error code does not throw. When the file is missing or unreadable the
    // window simply keeps the icon it has.
    if (!std::filesystem::is_regular_file(path, error)) return;
    const QIcon icon(QString::fromStdString(path));
    if (!icon.isNull()) applyIcon(icon);
}

void WindowImplQt::applyIcon(const QIcon& icon) {
    if (surface_ != nullptr) surface_->setIcon(icon);
}

void WindowImplQt::show(bool visible) {
    applyVisible(visible);
}

void WindowImplQt::applyVisible(bool visible) {
    if (surface_ != nullptr) surface_->setVisible(visible);
}

void WindowImplQt::resizeClient(const QSize& size) {
    if (surface_ == nullptr) return;
    // Equal limits mean a fixed size. They go to the new size first; left at the old one, they
    // would contradict the size asked for in the last line.
    if (surface_->minimumSize() == surface_->maximumSize() && kind_ != Kind::child) {
        surface_->setMinimumSize(size);
        surface_->setMaximumSize(size);
    }
    surface_->resize(size);
}

void WindowImplQt::bringToTop() {
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    w->raise();
    // The handler of this event may end the window, so a caller that goes on afterwards has to
    // test its token, as handleMouseButton does.
    EventData none;
    sendEvent(EventId::broughtToTop, &none, false);
}

void WindowImplQt::maximize() {
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    // Must come before the change of state: once the window is maximised, its geometry is no
    // longer the normal one and would not be recorded.
    rememberNormalGeometry();
    w->showMaximized();
    // Not every platform reports the change back; a repeated report changes nothing.
    sizeStateChanged();
}

void WindowImplQt::minimize() {
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    rememberNormalGeometry();
    w->showMinimized();
    // Not every platform reports the change back; a repeated report changes nothing.
    sizeStateChanged();
}

void WindowImplQt::restore() {
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    w->showNormal();
    // Applies a geometry that was set while the window was maximised or minimised. If the window
    // system has not finished the change yet, this does nothing and the state-change event tries
    // again.
    applyPendingNormalGeometry();
    // Not every platform reports the change back; a repeated report changes nothing.
    sizeStateChanged();
}

bool WindowImplQt::isMaximized() const {
    QWindow* w = geometryWindow();
    return w != nullptr && (w->windowStates() & Qt::WindowMaximized) != 0;
}

bool WindowImplQt::isMinimized() const {
    QWindow* w = geometryWindow();
    return w != nullptr && (w->windowStates() & Qt::WindowMinimized) != 0;
}

void WindowImplQt::invalidate() {
    if (surface_ == nullptr) return;
    // The area collects here until the next update request or updateNow takes it; several calls
    // before that lead to one paint.
    dirty_ += QRect(QPoint(), surface_->size());
    surface_->requestUpdate();
}

void WindowImplQt::invalidateRect(const GP::Rect& rect) {
    if (surface_ == nullptr || rect.isEmpty()) return;
    // Logical units to Qt's: a window that scales itself has scaleFactor pixels per unit, and Qt's units
    // are its pixels divided by the same ratio.
    dirty_ += QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    surface_->requestUpdate();
}

void WindowImplQt::updateNow() {
    if (surface_ == nullptr || dirty_.isEmpty()) return;
    const QRegion region = dirty_;
    // Emptied before painting, so that what a paint handler invalidates is kept for the next round
    // and not wiped out afterwards.
    dirty_ = QRegion();
    paint(region);
}

void WindowImplQt::setParent(Window* parent) {
    hasParentHandle_ = true;
    QWindow* parentSurface = parent != nullptr && parent->implementation() != nullptr
                                 ? parent->implementation()->nativeHandle()
                                 : nullptr;
    if (surface_ != nullptr) surface_->setParent(parentSurface);
}

// Builds the client rectangle in pixels, adds the frame if the outer one is wanted, and converts
// to logical units only at the end. Without a window the result is an empty rectangle.
void WindowImplQt::getRect(GP::Rect& out, bool client, bool physical) const {
    out = GP::Rect{};
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    const qreal r = pixelRatio();
    const bool child = w->parent() != nullptr;
    const qreal pr = child ? r : (w->screen() != nullptr ? w->screen()->devicePixelRatio() : 1.0);
    // The client rectangle: top-left in screen pixels for top-level windows, in the parent's pixels for
    // children; the frame adds its physical margins edge by edge, as setRect takes them off.
    const QPoint at = child ? QPoint(roundToInt(w->x() * r), roundToInt(w->y() * r))
                            : toPhysicalDesktop(QPointF(w->position()));
    out = GP::Rect{at.x(), at.y(), at.x() + roundToInt(w->width() * r), at.y() + roundToInt(w->height() * r)};
    // The client area starts below what the frame shows above it inside its window (a menu bar).
    if (client && !child) out.top += roundToInt(clientTop() * r);
    if (!client && !child) {
        const QMargins m = frameMarginsPhysical();
        out.left -= m.left();
        out.top -= m.top();
        out.right += m.right();
        out.bottom += m.bottom();
    }
    if (physical) return;
    if (hiDpiScaled_) {
        // A client rectangle is divided by the window's scale: 300 to 600 pixels at 2 become 150
        // to 300. The outer one stays in screen pixels unless the owner scales itself too; setRect
        // likewise takes an outer rectangle as pixels.
        const double scale = client ? scaleFactor() : (hasParentHandle_ && ownerHiDpiScaled_ ? pr : 1.0);
        out = scaleRect(out, 1.0 / scale);
        return;
    }
    // A window that does not scale itself under an owner that does: only the position is
    // converted, the size stays. Left 200 and right 500 at ratio 2 become 100 and 400, still 300
    // wide.
    if (!client && hasParentHandle_ && ownerHiDpiScaled_) {
        const int32_t w0 = out.right - out.left, h0 = out.bottom - out.top;
        out.left = roundToInt(out.left / pr);
        out.top = roundToInt(out.top / pr);
        out.right = out.left + w0;
        out.bottom = out.top + h0;
    }
}

void WindowImplQt::setRect(const GP::Rect& rect, bool client, bool physical) {
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    GP::Rect p = rect;
    if (!physical && hiDpiScaled_) p = scaleRect(rect, client ? scaleFactor() : 1.0);
    if (w->parent() == nullptr && !isNormal()) {
        // A maximised or minimised window does not move; the rectangle is kept for when it becomes
        // normal again.
        setRestoredRectPhysical(p, client);
        return;
    }
    const QMargins m = frameMarginsPhysical();
    if (!client) {
        p.left += m.left();
        p.top += m.top();
        p.right -= m.right();
        p.bottom -= m.bottom();
    }
    // p is now the physical client rectangle.
    const qreal r = pixelRatio();
    // The size stays at one unit or more, even when the margins taken off above use up the whole
    // rectangle.
    const QSize size(std::max(1, roundToInt((p.right - p.left) / r)),
                     std::max(1, roundToInt((p.bottom - p.top) / r)));
    if (w->parent() != nullptr) {
        w->setGeometry(QRect(QPoint(roundToInt(p.left / r), roundToInt(p.top / r)), size));
        return;
    }
    // An outer rectangle holds the frame's top part above the client area.
    resizeClient(client ? size : QSize(size.width(), std::max(1, size.height() - clientTop())));
    const QPoint clientAt = toDeviceIndependentDesktop(QPoint(p.left, p.top)).toPoint();
    // moveFrame wants the frame's corner in Qt's units. With a client top at 100, a caption of 30
    // and a menu bar of 25 the frame goes to 45; for an outer rectangle the bar is already inside,
    // so only the caption is subtracted.
    const QMargins dm = w->frameMargins();
    moveFrame(QPoint(clientAt.x() - dm.left(), clientAt.y() - dm.top() - (client ? clientTop() : 0)));
}

void WindowImplQt::setPosition(Point point, bool client) {
    // Only a client position is logical; an outer one is in screen pixels already and passes
    // through.
    if (hiDpiScaled_ && client) {
        const float s = scaleFactor();
        point = Point{roundToInt(point.x * double(s)), roundToInt(point.y * double(s))};
    }
    setPositionPhysical(point, client);
}

void WindowImplQt::setPositionPhysical(Point point, bool client) {
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    if (w->parent() != nullptr) {
        const qreal r = pixelRatio();
        w->setPosition(QPoint(roundToInt(point.x / r), roundToInt(point.y / r)));
        return;
    }
    const QMargins m = frameMarginsPhysical();
    // From the client corner back to the frame's: with a caption of 30 pixels and a menu bar of 20
    // units at ratio 1.5 the point moves up by 60 pixels.
    if (client) {
        point.x -= m.left();
        point.y -= m.top() + roundToInt(clientTop() * pixelRatio());
    }
    // The outer size in the normal state is what counts when fitting the position, even while the
    // window is maximised. A width below 250 pixels is treated as 250.
    GP::Rect restored;
    getRestoredRectPhysical(restored, false);
    fitPositionToScreens(point.x, point.y, std::max(restored.right - restored.left, 250));
    if (!isNormal()) {
        setRestoredRectPhysical(GP::Rect{point.x, point.y, point.x + (restored.right - restored.left),
                                         point.y + (restored.bottom - restored.top)},
                                false);
        return;
    }
    moveFrame(toDeviceIndependentDesktop(QPoint(point.x, point.y)).toPoint());
}

void WindowImplQt::moveFrame(const QPoint& position) {
    if (surface_ != nullptr) surface_->setFramePosition(position);
}

// Called from the surface's destructor. The backing store is dropped while the QWindow part of the
// surface still exists, and no events are sent: this is not the orderly end that destroyWindow
// gives.
void WindowImplQt::surfaceDeleted() {
    deviceContext_.reset();
    backingStore_.reset();
    surface_ = nullptr;
}

SurfaceWindow::~SurfaceWindow() {
    // Deleted with a parent surface: the implementation keeps no pointer to it.
    if (impl_ != nullptr) impl_->surfaceDeleted();
}

void WindowImplQt::setSize(Size size, bool client) {
    if (hiDpiScaled_) {
        // An outer size is in pixels already, so only a client size is scaled.
        const double s = client ? scaleFactor() : 1.0;
        size = Size{roundToInt(size.width * s), roundToInt(size.height * s)};
    }
    setSizePhysical(size, client);
}

void WindowImplQt::setSizePhysical(Size size, bool client) {
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    if (w->parent() == nullptr && !isNormal()) {
        // Outside the normal state only the size of the remembered rectangle changes; its top-left
        // corner stays where it was.
        GP::Rect restored;
        getRestoredRectPhysical(restored, client);
        restored.right = restored.left + size.width;
        restored.bottom = restored.top + size.height;
        setRestoredRectPhysical(restored, client);
        return;
    }
    const qreal r = pixelRatio();
    // The outer size includes the frame and the part above the client area. With margins of 4, 4,
    // 30 and 4 and no menu bar, 800 by 600 leaves 792 by 566.
    if (!client) {
        const QMargins m = frameMarginsPhysical();
        size.width -= m.left() + m.right();
        size.height -= m.top() + m.bottom() + roundToInt(clientTop() * r);
    }
    resizeClient(QSize(std::max(1, roundToInt(size.width / r)), std::max(1, roundToInt(size.height / r))));
}

// A hidden window counts as normal here as long as none of the three states is set; a child does
// not count at all.
bool WindowImplQt::isNormalTopLevel() const {
    QWindow* w = geometryWindow();
    return w != nullptr && w->parent() == nullptr &&
           (w->windowStates() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) == 0;
}

void WindowImplQt::rememberNormalGeometry() {
    if (!isNormalTopLevel()) return;
    QWindow* w = geometryWindow();
    // Pairs the frame's corner with the client size, both in Qt's units. The move and resize
    // events keep the record fresh, and the test above keeps a maximised or minimised geometry out
    // of it.
    normal_ = NormalGeometry{w->framePosition(), clientSizeOf(w), true};
}

WindowImplQt::NormalGeometry WindowImplQt::normalGeometry() const {
    QWindow* w = geometryWindow();
    if (w == nullptr) return {};
    // A normal window answers with its live geometry. Otherwise the remembered one counts, and
    // when nothing was ever remembered the present geometry has to do.
    if (isNormalTopLevel() || !normal_.valid)
        return NormalGeometry{w->framePosition(), clientSizeOf(w), true};
    return normal_;
}

void WindowImplQt::setNormalGeometry(const NormalGeometry& geometry) {
    normal_ = geometry;
    normal_.valid = true;
    // The geometry is recorded in any case, but a window in another state gets it later: the
    // pending flag makes restore() or the next state change apply it.
    if (!isNormalTopLevel()) {
        normalPending_ = true;
        return;
    }
    normalPending_ = false;
    resizeClient(geometry.clientSize);
    moveFrame(geometry.framePosition);
}

void WindowImplQt::applyPendingNormalGeometry() {
    if (!normalPending_ || !isNormalTopLevel()) return;
    // Cleared before the window is resized and moved, so that a state change arriving in between
    // does not apply the geometry a second time.
    normalPending_ = false;
    resizeClient(normal_.clientSize);
    moveFrame(normal_.framePosition);
}

void WindowImplQt::getRestoredRectPhysical(GP::Rect& out, bool client) const {
    QWindow* w = geometryWindow();
    if (w == nullptr || w->parent() != nullptr) {
        getRect(out, client, true);
        return;
    }
    const NormalGeometry g = normalGeometry();
    const QMargins dm = w->frameMargins();
    // The remembered corner is the frame's, so the margins are added in Qt's units before the
    // conversion to screen pixels.
    const QPoint at =
        toPhysicalDesktop(QPointF(g.framePosition.x() + dm.left(), g.framePosition.y() + dm.top()));
    const qreal r = pixelRatio();
    const int32_t top = roundToInt(clientTop() * r);
    out = GP::Rect{at.x(), at.y() + top, at.x() + roundToInt(g.clientSize.width() * r),
                   at.y() + top + roundToInt(g.clientSize.height() * r)};
    // Undoes what was added for the client rectangle. A frame at 100 with a caption of 30 and a
    // bar of 20 has its client top at 150, and 150 less 30 less 20 is the frame's 100 again.
    if (!client) {
        const QMargins m = frameMarginsPhysical();
        out.left -= m.left();
        out.top -= m.top() + top;
        out.right += m.right();
        out.bottom += m.bottom();
    }
}

void WindowImplQt::getRestoredRect(GP::Rect& out, bool client) const {
    QWindow* w = geometryWindow();
    if (w != nullptr && w->parent() != nullptr) {
        getRect(out, client, false);
        return;
    }
    getRestoredRectPhysical(out, client);
    // The window rectangle of a top-level window stays in screen pixels.
    if (hiDpiScaled_ && client) out = scaleRect(out, 1.0 / scaleFactor());
}

void WindowImplQt::setRestoredRectPhysical(const GP::Rect& rect, bool client) {
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    // There is nothing to put aside for a child or a normal window: the rectangle takes effect at
    // once.
    if (w->parent() != nullptr || isNormalTopLevel()) {
        setRect(rect, client, true);
        return;
    }
    GP::Rect p = rect;
    if (!client) {
        const QMargins m = frameMarginsPhysical();
        p.left += m.left();
        p.top += m.top();
        p.right -= m.right();
        p.bottom -= m.bottom();
    }
    const qreal r = pixelRatio();
    const QPoint clientAt = toDeviceIndependentDesktop(QPoint(p.left, p.top)).toPoint();
    const QMargins dm = w->frameMargins();
    // A client rectangle starts below the frame's own top part; an outer one holds it.
    const int32_t top = client ? clientTop() : 0;
    // The remembered size is the client area's alone, so an outer height loses the menu bar as
    // well as the margins: 570 units left after the margins with a bar of 20 give 550. A client
    // height is taken as it is.
    const int32_t inside = client ? 0 : clientTop();
    setNormalGeometry(NormalGeometry{QPoint(clientAt.x() - dm.left(), clientAt.y() - dm.top() - top),
                                     QSize(std::max(1, roundToInt((p.right - p.left) / r)),
                                           std::max(1, roundToInt((p.bottom - p.top) / r) - inside)),
                                     true});
}

void WindowImplQt::setRestoredRect(const GP::Rect& rect, bool client) {
    QWindow* w = geometryWindow();
    if (w != nullptr && w->parent() != nullptr) {
        setRect(rect, client, false);
        return;
    }
    // As in getRestoredRect, logical units apply to the client rectangle only.
    setRestoredRectPhysical(hiDpiScaled_ && client ? scaleRect(rect, scaleFactor()) : rect, client);
}

int32_t WindowImplQt::layerKind() const {
    QWindow* w = geometryWindow();
    if (w == nullptr) return 0;
    const Qt::WindowFlags flags = w->flags();
    const Qt::WindowType type = w->type();
    // The type is tested before the top-most flag, so a tool window or popup kept on top still
    // answers 5, or 10 when it takes no focus. A plain window gives 4 when kept on top and
    // otherwise 0.
    if (type == Qt::Tool || type == Qt::Popup) return (flags & Qt::WindowDoesNotAcceptFocus) != 0 ? 10 : 5;
    if ((flags & Qt::WindowStaysOnTopHint) != 0) return 4;
    return 0;
}

void WindowImplQt::getPlacement(WindowPlacement& out) const {
    out = WindowPlacement{};
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    // 0 is hidden, 1 normal, 2 minimised and 3 maximised. Hidden wins over the others, so a hidden
    // maximised window is recorded as 0.
    out.state = !w->isVisible() ? 0 : isMaximized() ? 3 : isMinimized() ? 2 : 1;
    // The normal geometry is recorded whatever the state, so that a window saved while maximised
    // still knows where to return to.
    const NormalGeometry g = normalGeometry();
    out.x = g.framePosition.x();
    out.y = g.framePosition.y();
    out.width = g.clientSize.width();
    out.height = g.clientSize.height();
    // Known once the window was minimised (or a placement gave one); a negative pair is not written.
    if (minimizedPosition_ && (minimizedPosition_->x() >= 0 || minimizedPosition_->y() >= 0)) {
        out.minimizedX = minimizedPosition_->x();
        out.minimizedY = minimizedPosition_->y();
    }
    out.layerKind = layerKind();
    out.layerCount = layerCount(out.layerKind);
}

int32_t WindowImplQt::layerCount(int32_t kind) const {
    QWindow* w = geometryWindow();
    if (kind == 0 || w == nullptr || w->parent() != nullptr || w->handle() == nullptr) return 0;
    // The window manager's list, bottom first: the windows directly above this one of the same layer.
    const std::vector<uint32_t> stack = PLATFORM::stackingOrder();
    // A window that the window manager's list does not contain counts as having nothing above it.
    const auto own = std::find(stack.begin(), stack.end(), static_cast<uint32_t>(w->winId()));
    if (own == stack.end()) return 0;
    int32_t count = 0;
    for (auto above = own + 1; above != stack.end(); ++above) {
        const PLATFORM::WindowLayerTraits traits = PLATFORM::layerTraits(*above);
        // These numbers must agree with the ones layerKind gives, since they are compared with its
        // answer.
        const int32_t aboveKind = traits.utility ? (traits.takesNoFocus ? 10 : 5) : traits.keptAbove ? 4 : 0;
        // Counting ends at the first window of another layer. With windows of kinds 4, 4, 0 and 4
        // above a window of kind 4 the answer is 2.
        if (aboveKind != kind) break;
        ++count;
    }
    return count;
}

// Starts from the present normal geometry and replaces only what the record gives, so a record
// with just a position keeps the size and the other way round. The state is applied last.
void WindowImplQt::setPlacement(const WindowPlacement& placement) {
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    const bool topLevel = w->parent() == nullptr;
    NormalGeometry g = normalGeometry();
    const bool positionGiven =
        placement.x >= WindowPlacement::notGiven && placement.y >= WindowPlacement::notGiven;
    // The desktop's bounds are in pixels: the record's units times the ratio of the screen it lands on.
    QScreen* screen = positionGiven && topLevel
                          ? qtScreenAtPhysical(toPhysicalDesktop(QPointF(placement.x, placement.y)))
                          : w->screen();
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    WindowPlacement inPixels = placement;
    inPixels.width = roundToInt(placement.width * ratio);
    inPixels.height = roundToInt(placement.height * ratio);
    const WindowPlacement clamped = clampPlacementSize(inPixels);
    // A size that would have to be clamped is dropped altogether, not cut down: width and height
    // become 0, which below means that the window keeps its present ones.
    const bool sizeKept = clamped.width == inPixels.width && clamped.height == inPixels.height;
    const int32_t width = sizeKept ? placement.width : 0;
    const int32_t height = sizeKept ? placement.height : 0;

    if (positionGiven) {
        QPoint position(placement.x, placement.y);
        if (topLevel) {
            const QPoint at = toPhysicalDesktop(QPointF(position));
            // Added in 64 bits, because a record may hold any number: a position near the largest
            // 32-bit value plus a width would overflow.
            const int32_t right = int32_t(
                std::clamp<int64_t>(int64_t(at.x()) + roundToInt(width * ratio), INT32_MIN, INT32_MAX));
            // The position is accepted when the top-left or the top-right corner lies on a screen.
            // Otherwise, for example after a monitor was removed, the window goes to the corner of
            // the nearest screen's work area.
            if (!findScreenAt(at.x(), at.y()).valid && !findScreenAt(right, at.y()).valid) {
                const Screen nearest = findNearestScreen(at.x(), at.y());
                position = toDeviceIndependentDesktop(QPoint(nearest.work.left, nearest.work.top)).toPoint();
            }
        }
        g.framePosition = position;
    }
    if (placement.minimizedX >= WindowPlacement::notGiven &&
        placement.minimizedY >= WindowPlacement::notGiven) {
        minimizedPosition_ = QPoint(placement.minimizedX, placement.minimizedY);
        // From now on sizeStateChanged no longer replaces the minimised position with the place
        // where the window happened to be.
        minimizedPositionGiven_ = true;
    }
    if (width > 0 || height > 0)
        g.clientSize =
            QSize(width > 0 ? width : g.clientSize.width(), height > 0 ? height : g.clientSize.height());

    if (!topLevel) {
        const QMargins dm = w->frameMargins();
        w->setGeometry(QRect(g.framePosition + QPoint(dm.left(), dm.top()), g.clientSize));
    } else {
        // Set before the state, so that maximising or minimising starts from this geometry and a
        // later restore comes back to it.
        setNormalGeometry(g);
    }
    switch (placement.state) {
    case 0:
        show(false);
        break;
    case 1:
        if (!isNormal()) restore();
        show(true);
        break;
    case 2:
        if (!w->isVisible()) show(true);
        minimize();
        break;
    case 3:
        if (!w->isVisible()) show(true);
        maximize();
        break;
    // An unknown state leaves visibility and state as they are; the geometry above has still been
    // applied.
    default:
        break;
    }
}

float WindowImplQt::scaleFactor() const {
    QWindow* w = geometryWindow();
    // Before the surface exists the scale chosen at creation stands in, and a window that does not
    // scale itself answers 1.
    if (!hiDpiScaled_ || w == nullptr) return hiDpiScaled_ ? creationScale_ : 1.0f;
    return float(w->devicePixelRatio());
}

float WindowImplQt::wholeScaleFactor() const {
    // Rounds up, so 1.25 gives 2 and 1 stays 1. Without the whole-scale option the answer is 1,
    // whatever the screen's ratio.
    return wholeScale_ ? std::ceil(scaleFactor()) : 1.0f;
}

uint32_t WindowImplQt::getDpi() const {
    QWindow* w = geometryWindow();
    // 96 stands for ratio 1, so 1.5 gives 144. The window's real ratio is used even when it does
    // not scale itself.
    return static_cast<uint32_t>(std::lround(96.0 * (w != nullptr ? w->devicePixelRatio() : 1.0)));
}

GP::Rect WindowImplQt::clientRectToScreen(const GP::Rect& rect) const {
    const Point a = clientPointToScreen(Point{rect.left, rect.top});
    const Point b = clientPointToScreen(Point{rect.right, rect.bottom});
    return GP::Rect{a.x, a.y, b.x, b.y};
}

Point WindowImplQt::clientPointToScreen(Point point) const {
    QWindow* w = geometryWindow();
    if (w == nullptr) return point;
    const double s = hiDpiScaled_ ? scaleFactor() : 1.0;
    const qreal r = pixelRatio();
    // Logical → the window's pixels → Qt's units → global → screen pixels.
    const QPointF local(point.x * s / r, point.y * s / r);
    const QPointF global = w->mapToGlobal(local);
    const QPoint onScreen = toPhysicalDesktop(global);
    return Point{onScreen.x(), onScreen.y()};
}

Point WindowImplQt::screenPointToClient(Point point) const {
    QWindow* w = geometryWindow();
    if (w == nullptr) return point;
    const QPointF local = w->mapFromGlobal(toDeviceIndependentDesktop(QPoint(point.x, point.y)));
    // For a window that scales itself both factors are the same ratio, for any other one both are
    // 1. Either way they cancel, so logical client units are Qt's units.
    const double s = hiDpiScaled_ ? scaleFactor() : 1.0;
    const qreal r = pixelRatio();
    return Point{roundToInt(local.x() * r / s), roundToInt(local.y() * r / s)};
}

void WindowImplQt::setFocus() {
    if (QWindow* w = geometryWindow()) w->requestActivate();
}

bool WindowImplQt::focusTopLevel() {
    QWindow* w = geometryWindow();
    if (w == nullptr) return true;
    // Activation goes to the outermost window, so the climb ends at the one without a parent.
    while (w->parent() != nullptr)
        w = w->parent();
    w->requestActivate();
    return true;
}

QWindow* WindowImplQt::nativeHandle() const {
    return geometryWindow();
}

// The order is fixed: the window's own event while everything still exists, then the children,
// then the surface. A second call finds no surface, or the destroyed mark, and does nothing.
void WindowImplQt::destroyWindow() {
    if (surface_ == nullptr || destroyed_) return;
    NestingGuard guard(this);
    const std::weak_ptr<void> alive = aliveToken();
    EventData none;
    sendEvent(EventId::windowDestroyed, &none, false);
    if (alive.expired() || surface_ == nullptr) return;
    // Child windows end before their parent, each with its own events.
    for (WindowImplQt* child : childImplementations(surface_))
        child->destroyWindow();
    surfaceDestroyed();
}

void WindowImplQt::surfaceDestroyed() {
    deviceContext_.reset();
    backingStore_.reset();
    layeredImage_ = QImage();
    dirty_ = QRegion();
    releaseSurface();
    // Cleared here as well, whatever an override of releaseSurface left in it.
    surface_ = nullptr;
    // Stays the last statement: no member is touched here once the end has been reported.
    nativeWindowDestroyed();
}

void WindowImplQt::releaseSurface() {
    if (surface_ != nullptr && ownsSurface_) {
        // The mark goes first, so that of() no longer leads to this implementation from a surface
        // that lives on until its deferred deletion.
        surface_->setProperty(implementationProperty, QVariant());
        // Cuts the way back: the surface's event function and destructor ask for the
        // implementation before using it.
        if (auto* s = dynamic_cast<SurfaceWindow*>(surface_)) s->detach();
        // Gives up the platform window now, so it leaves the screen at once; only the QWindow
        // object waits for the event loop.
        surface_->destroy();
        // Qt may be inside one of the surface's own event handlers.
        surface_->deleteLater();
    }
    surface_ = nullptr;
}

void WindowImplQt::closeRequested(QEvent* event) {
    const std::weak_ptr<void> alive = aliveToken();
    ConfirmEventData confirm;
    sendEvent(EventId::mayClose, &confirm, false);
    // The handler may have ended the window itself; then there is nothing left to allow or refuse.
    if (alive.expired()) return;
    if (!confirm.allow) {
        event->ignore();
        return;
    }
    event->accept();
    destroyWindow();
}

void WindowImplQt::sizeStateChanged() {
    QWindow* w = geometryWindow();
    if (w == nullptr) return;
    const Qt::WindowStates states = w->windowStates();
    // 0 is normal, 1 maximised and 2 minimised, which are not the numbers getPlacement uses.
    // Minimised wins when both states are set.
    const int32_t state = (states & Qt::WindowMinimized) ? 2 : (states & Qt::WindowMaximized) ? 1 : 0;
    if (state == sizeState_) return;
    // A minimised window stays where it was (X11 unmaps it in place): that is its minimised position,
    // unless a placement gave the window one.
    if (state == 2 && !minimizedPositionGiven_) minimizedPosition_ = w->framePosition();
    SizeStateEventData data;
    data.newState = state;
    data.previousState = sizeState_;
    // Stored before the event is sent, so that a repeated report from inside the handler finds the
    // state unchanged and stops above.
    sizeState_ = state;
    sendEvent(EventId::sizeState, &data, false);
}

bool WindowImplQt::runSystemCommand(int32_t command) {
    if (command == CommandId::zoomWindow) {
        // The command counts as handled even when the window is maximised or minimised and nothing
        // is fitted.
        if (isNormal()) fitToPreferredSize();
        return true;
    }
    if (command == CommandId::showToolbar) {
        CommandEventData data;
        data.commandId = command;
        sendEvent(EventId::command, &data, false);
        return true;
    }
    return false;
}

void WindowImplQt::checkScaleChange() {
    if (!hiDpiScaled_ || surface_ == nullptr) return;
    const qreal ratio = surface_->devicePixelRatio();
    if (ratio == lastRatio_) return;
    // Stored before any resizing: the resize event calls this function again and must find no
    // further change.
    lastRatio_ = ratio;
    // The suggested rectangle of a density change: the same logical size in the new pixels.
    if (lastDipSize_.isValid() && surface_->size() != lastDipSize_)
        resizeClient(lastDipSize_ - QSize(0, clientTop()));
    if (hiDpiLogAttached())
        logHiDpi({fmt::format("DPI changed event: {}", scaleFactor()),
                  fmt::format("New DPI applied: {}", getDpi())});
    // Handlers get the whole scale, which is 1 without that option; the exact factor is left to
    // scaleFactor.
    ScaleEventData data;
    data.scale = wholeScaleFactor();
    const std::weak_ptr<void> alive = aliveToken();
    sendEvent(EventId::scaleChanged, &data, false);
    if (!alive.expired()) invalidate();
}

// True means the event is finished, false lets QWindow work on it as well. Exposure, update
// requests and closing end here; moves, resizes, focus and state changes are only watched and go
// on.
bool WindowImplQt::handleQtEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::ScreenChangeInternal:
        checkScaleChange();
        return false;
    case QEvent::Expose:
        checkScaleChange();
        // Exposure paints the whole surface straight away, without waiting for an update request.
        if (surface_ != nullptr && surface_->isExposed()) paint(QRect(QPoint(), surface_->size()));
        return true;
    case QEvent::UpdateRequest: {
        QRegion region = dirty_;
        dirty_ = QRegion();
        // Nothing may be left to paint, for instance after updateNow took the area while its
        // request was still waiting. The whole surface is painted then.
        if (region.isEmpty() && surface_ != nullptr) region = QRect(QPoint(), surface_->size());
        paint(region);
        return true;
    }
    case QEvent::Move:
        rememberNormalGeometry();
        return false;
    case QEvent::Resize:
        checkScaleChange();
        rememberNormalGeometry();
        if (surface_ != nullptr) {
            // Qt can send a resize with the size already known, such as the one recorded at
            // creation; only a real difference is reported.
            const bool resized = lastDipSize_.isValid() && surface_->size() != lastDipSize_;
            lastDipSize_ = surface_->size();
            dirty_ += QRect(QPoint(), surface_->size());
            if (surface_->isExposed()) surface_->requestUpdate();
            // Frames follow their window's size from this event (the handler may end the window).
            if (resized && reportsResize_) {
                SizeStateEventData data;
                // Equal old and new states tell a plain change of size from the change of state
                // that sizeStateChanged reports.
                data.newState = sizeState_;
                data.previousState = sizeState_;
                sendEvent(EventId::sizeState, &data, false);
            }
        }
        return false;
    case QEvent::Close:
        closeRequested(event);
        return true;
    case QEvent::WindowStateChange:
        // A waiting geometry goes in before the change is reported, so a handler that asks for the
        // window's size is told the restored one.
        applyPendingNormalGeometry();
        sizeStateChanged();
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return acceptsDrops_ && handleDragEvent(event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return handleMouseButton(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return handleMouseMove(static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        return handleWheel(static_cast<QWheelEvent*>(event));
    case QEvent::Enter: {
        // Remembered so that the next move does not make up an enter event of its own, and so that
        // raw motion can find the window under the pointer.
        tracking_ = true;
        MouseEventData data =
            mouseData(static_cast<QEnterEvent*>(event)->position(), QGuiApplication::keyboardModifiers());
        return sendEvent(EventId::mouseEnter, &data, false);
    }
    case QEvent::Leave: {
        tracking_ = false;
        MouseEventData data = mouseData(QPointF(), QGuiApplication::keyboardModifiers());
        data.x = data.y = 0;
        return sendEvent(EventId::mouseLeave, &data, false);
    }
    case QEvent::KeyPress:
        return handleKey(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        return handleKeyRelease(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethodQuery:
        return answerInputMethodQuery(static_cast<QInputMethodQueryEvent*>(event));
    case QEvent::InputMethod:
        return handleInputMethod(static_cast<QInputMethodEvent*>(event));
    case QEvent::FocusIn:
        handleFocus(true);
        return false;
    case QEvent::FocusOut:
        handleFocus(false);
        return false;
    case QEvent::KeyboardLayoutChange: {
        // The server's keymap is the one the user just switched to.
        PLATFORM::KeyMap layout;
        // If the keymap cannot be loaded, the characters known so far stay in use.
        if (layout.loadLive()) rebuildKeyCharacterCache(layout);
        return false;
    }
    default:
        return false;
    }
}

MouseEventData WindowImplQt::mouseData(const QPointF& position, Qt::KeyboardModifiers modifiers) const {
    // Qt's positions are in the window's device-independent units, which are its logical units: a window
    // that scales itself has a scale of Qt's ratio, any other one is stretched by Qt at scale 1.
    MouseEventData data;
    data.x = roundToInt(position.x());
    data.y = roundToInt(position.y());
    data.modifiers = modifiersOf(modifiers);
    return data;
}

bool WindowImplQt::handleMouseButton(QMouseEvent* event) {
    MouseEventData data = mouseData(event->position(), event->modifiers());
    data.buttonOrDelta = mouseButtonOf(event->button());
    // Any press or release ends the shift of an endless drag: button events carry the cursor's
    // real position, and the next drag starts from zero.
    dragOffset_ = QPoint();
    if (event->type() == QEvent::MouseButtonRelease) {
        data.actionOrVertical = 2;
        // Qt's implicit grab holds while any button is down.
        if (event->buttons() == Qt::NoButton) captured_ = false;
    } else {
        // 1 is a press, 2 a release and 3 a double click. A double click also takes the capture,
        // since the button is down again.
        data.actionOrVertical = event->type() == QEvent::MouseButtonDblClick ? 3 : 1;
        captured_ = true;
        // A right press raises the window before it is reported (a context menu then opens above it).
        if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::RightButton &&
            (options_ & WindowOption::bringToTopOnRightClick) != 0) {
            const std::weak_ptr<void> alive = aliveToken();
            bringToTop();
            // Raising sends an event whose handler may end the window. True keeps Qt from working
            // on a press whose window is gone.
            if (alive.expired()) return true;
        }
    }
    return sendEvent(EventId::mouseButton, &data, false);
}

double WindowImplQt::rawMotionFactor() {
    constexpr double defaultMouseSpeed = 10.0;
    // Works out at about 1.06, so 10 raw units are reported as about 10.6.
    return 0.019 * std::pow(defaultMouseSpeed, 1.747);
}

bool WindowImplQt::deliverRawMotion(double dx, double dy) {
    // The window holding the capture; else the one the pointer is in, the innermost should two count it in
    // (children are made after their parents).
    WindowImplQt* target = nullptr;
    const std::vector<WindowImplQt*>& all = liveImplementations();
    for (auto at = all.rbegin(); at != all.rend(); ++at) {
        WindowImplQt* impl = *at;
        if (impl->surface_ == nullptr || impl->window() == nullptr) continue;
        // A capture ends the search at once. A window that merely contains the pointer is noted,
        // but the walk goes on in case another one holds the capture.
        if (impl->captured_) {
            target = impl;
            break;
        }
        if (impl->tracking_ && target == nullptr) target = impl;
    }
    if (target == nullptr) return false;
    // Raw motion does not pass through the surface's event function, so the guard it would set
    // there has to be set here.
    NestingGuard guard(target);
    RawMouseEventData data;
    data.x = target->lastMouse_.x();
    data.y = target->lastMouse_.y();
    data.modifiers = modifiersOf(QGuiApplication::keyboardModifiers());
    const double factor = rawMotionFactor();
    data.dx = dx * factor;
    data.dy = dy * factor;
    return target->sendEvent(EventId::rawMouseMove, &data, false);
}

bool WindowImplQt::handleMouseMove(QMouseEvent* event) {
    MouseEventData data = mouseData(event->position(), event->modifiers());
    // Kept without the drag offset: raw motion reports the place where the pointer really is.
    lastMouse_ = QPoint(data.x, data.y);
    const std::weak_ptr<void> alive = aliveToken();
    // Qt may deliver a move without an enter before it. Handlers still get the pair in order,
    // enter first and then the move.
    if (!tracking_) {
        tracking_ = true;
        MouseEventData enter = data;
        sendEvent(EventId::mouseEnter, &enter, false);
        if (alive.expired()) return true;
    }
    // A capture whose buttons are all up, because the release went elsewhere, counts as an
    // ordinary move.
    const bool held = captured_ && event->buttons() != Qt::NoButton;
    data.x += dragOffset_.x();
    data.y += dragOffset_.y();
    // Comes after the offset was added: the present position dates from before a jump, and only
    // later ones may carry it.
    if (held) continueEndlessDrag();
    return sendEvent(held ? EventId::mouseCaptureMove : EventId::mouseMove, &data, false);
}

void WindowImplQt::continueEndlessDrag() {
    // Only a drag whose control hid the cursor goes on past the screen's edge.
    const QCursor* shown = QGuiApplication::overrideCursor();
    if (shown == nullptr || shown->shape() != Qt::BlankCursor) return;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return;
    const QRect desktop = primary->virtualGeometry();
    const QPoint at = QCursor::pos(primary);
    // The cursor turns back one pixel before the edge. On a desktop 1920 wide a jump comes at x 1
    // or less and at 1919 or more; anywhere between, if the height fits too, nothing happens.
    if (at.x() > desktop.left() + 1 && at.y() > desktop.top() + 1 && at.x() < desktop.right() &&
        at.y() < desktop.bottom())
        return;
    // Example on one 1920 by 1080 screen: the cursor at 1919, 500 jumps to 959, 539 and the offset
    // grows by 960, -39. The next position read at the centre then counts as 1919, 500 again.
    const QPoint centre = primary->geometry().center();
    QCursor::setPos(primary, centre);
    // Later positions carry the jump, so the drag goes on as if the cursor had moved on.
    dragOffset_ += at - centre;
}

bool WindowImplQt::handleWheel(QWheelEvent* event) {
    MouseEventData data = mouseData(event->position(), event->modifiers());
    const QPoint angle = event->angleDelta();
    // Qt's angle is in eighths of a degree: 120 a notch, as the events count it.
    data.buttonOrDelta = angle.y() != 0 ? angle.y() : angle.x();
    data.actionOrVertical = event->modifiers().testFlag(Qt::ShiftModifier) ? 0 : 1;
    return sendEvent(EventId::mouseWheel, &data, false);
}

// On gain the order is activation, then focus. On loss it is capture, then deactivation where the
// window reports it, then focus. Each handler may end the window, so the token is tested before
// the next event.
void WindowImplQt::handleFocus(bool gained) {
    const std::weak_ptr<void> alive = aliveToken();
    EventData none;
    if (gained) {
        sendEvent(EventId::windowActivated, &none, false);
        if (!alive.expired()) sendEvent(EventId::focusGained, &none, false);
        return;
    }
    if (captured_) {
        // Another window took the input: the grab is gone.
        captured_ = false;
        sendEvent(EventId::captureLost, &none, false);
        if (alive.expired()) return;
    }
    if (reportsDeactivation_) sendEvent(EventId::windowDeactivated, &none, false);
    if (!alive.expired()) sendEvent(EventId::focusLost, &none, false);
}

void WindowImplQt::checkModifiers(uint32_t modifiers) {
    // Called on each press and release, but only a difference is worth an event. The new value is
    // stored first and also serves handleKey when it looks for Ctrl.
    if (modifiers == lastModifiers_) return;
    lastModifiers_ = modifiers;
    ModifierEventData data;
    data.modifiers = modifiers;
    sendEvent(EventId::modifiersChanged, &data, true);
}

bool WindowImplQt::runAccelerator(uint32_t keyCode) {
    Application* application = Application::instance();
    if (application == nullptr) return false;
    const int32_t command = application->accelerators().find(keyCode);
    // Handled here without a command event. The key counts as used even when the window is not in
    // its normal state and stays as it is.
    if (command == CommandId::zoomWindow) {
        if (isNormal()) fitToPreferredSize();
        pendingKeyCode_ = 0;
        return true;
    }
    if (command <= 0) return false;
    CommandEventData data;
    data.commandId = command;
    const std::weak_ptr<void> alive = aliveToken();
    const bool taken = sendEvent(EventId::command, &data, true);
    // The code is kept when nobody takes the command, so handleKey can try it once more after the
    // typed character went unused.
    if (taken && !alive.expired()) pendingKeyCode_ = 0;
    return taken;
}

bool WindowImplQt::answerInputMethodQuery(QInputMethodQueryEvent* event) {
    // Without a surface the target counts as absent, because the mapping passed along below goes
    // through surface_.
    TextInputBase* target =
        window() != nullptr && surface_ != nullptr ? window()->textInputTarget() : nullptr;
    answerInputMethodQueries(*event, target, [this](const QPoint& screen) {
        return surface_->mapFromGlobal(toDeviceIndependentDesktop(screen));
    });
    return true;
}

bool WindowImplQt::handleInputMethod(QInputMethodEvent* event) {
    event->accept();
    TextEventData data;
    // Only committed text becomes a text event; a composition still in progress sends none, though
    // the event is accepted in both cases.
    if (committedText(*event, data)) sendEvent(EventId::text, &data, true);
    return true;
}

// The stages run in a fixed order: modifiers, dead keys, key down, the system menu, accelerators
// with function keys or Ctrl, the typed character, and at last accelerators without Ctrl. A stage
// that takes the key stops the accelerators after it.
bool WindowImplQt::handleKey(QKeyEvent* event) {
    if (window() != nullptr && window()->filterKeyMessage(event->nativeVirtualKey(), event->nativeScanCode()))
        return false;
    if (event->nativeScanCode() != 0) capsLockOn = (event->nativeModifiers() & xLockMask) != 0;
    const std::weak_ptr<void> alive = aliveToken();
    const uint32_t modifiers = modifiersOf(event->modifiers());
    checkModifiers(modifiers);
    if (alive.expired()) return true;

    const int key = event->key();
    if (key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay) {
        TextEventData data;
        // Many dead keys arrive without text. The acute accent key then sends its standing form,
        // so that a text field can show or combine it.
        data.text = event->text().isEmpty() ? deadKeyText(key) : event->text().toStdString();
        if (data.text.empty()) return false;
        return sendEvent(EventId::deadKey, &data, true);
    }

    pendingKeyCode_ = 0;
    const KeyPress press =
        keyPressCodes(event->nativeScanCode(), event->nativeVirtualKey(), static_cast<uint32_t>(key),
                      event->modifiers().testFlag(Qt::KeypadModifier));
    // Key and modifiers share one number, which is also the form in which accelerators are looked
    // up.
    const uint32_t keyCode = press.keyCode | modifiers;
    // The press after a repeat's release that Qt took for a real one repeats too.
    const bool firstPress =
        !event->isAutoRepeat() && (repeatingKey_ == 0 || event->nativeScanCode() != repeatingKey_);
    // A real first press ends the memory of the key that was repeating.
    if (firstPress) repeatingKey_ = 0;
    bool taken = false;
    // A key with neither character, position nor modifier says nothing worth an event.
    if (keyCode != 0 || press.positionCode != -1) {
        KeyEventData data;
        data.keyCode = keyCode;
        data.positionCode = press.positionCode;
        data.firstPress = firstPress;
        taken = sendEvent(EventId::keyDown, &data, true);
        if (alive.expired()) return true;
    }
    // Alt+Space that nobody takes opens the system menu, as the window system's default would.
    if (!taken && firstPress && key == Qt::Key_Space &&
        (modifiers & (Modifier::alt | Modifier::ctrl | Modifier::shift)) == Modifier::alt && showSystemMenu())
        return true;
    // Only a first press arms an accelerator; a key held down does not run its command over and
    // over.
    if (!taken && runsAccelerators() && firstPress) pendingKeyCode_ = keyCode;

    // Ctrl+S or a function key runs here, ahead of any text. A plain letter waits: it is offered
    // as text first and runs its accelerator below only if nobody typed with it.
    if (!taken && runsAccelerators() && pendingKeyCode_ != 0 &&
        ((pendingKeyCode_ & KeyCode::functionKey) != 0 || (lastModifiers_ & Modifier::ctrl) != 0)) {
        if (runAccelerator(pendingKeyCode_)) return true;
        if (alive.expired()) return true;
    }

    // The typed character: Qt gives it with the key press.
    const uint32_t pending = pendingKeyCode_;
    pendingKeyCode_ = 0;
    const QString text = event->text();
    bool textTaken = false;
    // Control characters are not text: Ctrl+A arrives as 0x01, Return as 0x0D and Delete as 0x7F.
    if (!text.isEmpty() && text.front().unicode() >= 0x20 && text.front().unicode() != 0x7F) {
        TextEventData data;
        data.text = text.toStdString();
        textTaken = sendEvent(EventId::text, &data, true);
        if (alive.expired()) return true;
    }
    // With Alt held, a character reaches the accelerators only when the window option word allows
    // it.
    const bool altCharacter = (modifiers & Modifier::alt) != 0;
    if (!textTaken && runsAccelerators() && pending != 0 && (modifiers & Modifier::ctrl) == 0 &&
        (!altCharacter || (options_ & WindowOption::altKeyAccelerators) != 0) && !text.isEmpty()) {
        if (runAccelerator(pending)) return true;
    }
    return taken || textTaken;
}

bool WindowImplQt::handleKeyRelease(QKeyEvent* event) {
    if (window() != nullptr && window()->filterKeyMessage(event->nativeVirtualKey(), event->nativeScanCode()))
        return false;
    // X repeats a held key as release and press pairs; only the last release ends the key. Qt marks a
    // repeat's release only when the press behind it has arrived already; the server's key state knows.
    if (event->isAutoRepeat()) return true;
    if (PLATFORM::keyHeldDown(event->nativeScanCode())) {
        // Remembered so that handleKey takes the press following this release for a repeat and not
        // for a new one.
        repeatingKey_ = event->nativeScanCode();
        return true;
    }
    repeatingKey_ = 0;
    if (event->nativeScanCode() != 0) capsLockOn = (event->nativeModifiers() & xLockMask) != 0;
    const std::weak_ptr<void> alive = aliveToken();
    const uint32_t modifiers = modifiersOf(event->modifiers());
    const int key = event->key();
    bool taken = false;
    // A dead key sent no key down, so it gets no key up either; only the modifiers are checked.
    if (!(key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay)) {
        const KeyPress press =
            keyPressCodes(event->nativeScanCode(), event->nativeVirtualKey(), static_cast<uint32_t>(key),
                          event->modifiers().testFlag(Qt::KeypadModifier));
        const uint32_t keyCode = press.keyCode | modifiers;
        // Releasing a modifier by itself can leave neither a character, a position nor a modifier
        // bit, so modifier keys are let through by name.
        if (keyCode != 0 || press.positionCode != -1 || isModifierKey(static_cast<uint32_t>(key))) {
            KeyEventData data;
            data.keyCode = keyCode;
            data.positionCode = press.positionCode;
            taken = sendEvent(EventId::keyUp, &data, true);
            if (alive.expired()) return true;
        }
    }
    // On a release the modifier event follows the key event, whereas on a press it comes before.
    checkModifiers(modifiers);
    return taken;
}

// Passes a drag on to the visible direct child under the pointer and answers true when a child
// dealt with it. Enter and leave events for the child are made up here, because Qt sees a single
// drag over the outer window.
bool WindowImplQt::forwardDragToChild(QEvent* event) {
    const auto sendLeave = [this] {
        if (dragChild_ == nullptr) return;
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(dragChild_, &leave);
        dragChild_ = nullptr;
    };
    if (event->type() == QEvent::DragLeave) {
        // No child had the drag, so the leave is for this window itself.
        if (dragChild_ == nullptr) return false;
        sendLeave();
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QPointF position = drop->position();
    QWindow* child = nullptr;
    if (surface_ != nullptr) {
        const QList<QWindow*> children = surface_->findChildren<QWindow*>(Qt::FindDirectChildrenOnly);
        // The topmost first: Qt keeps children in creation order, later ones above.
        for (auto at = children.crbegin(); at != children.crend() && child == nullptr; ++at)
            if ((*at)->isVisible() && QRectF((*at)->geometry()).contains(position)) child = *at;
    }
    // The pointer has moved to another child or off all of them; the one it left is told before
    // the new one hears anything.
    if (child != dragChild_) sendLeave();
    if (child == nullptr) return false;
    // A child at 0, 30 gets the position 50, 80 as 50, 50.
    const QPointF local = position - QPointF(child->position());
    const Qt::DropActions actions = drop->possibleActions();
    if (event->type() == QEvent::Drop) {
        QDropEvent handed(local, actions, drop->mimeData(), drop->buttons(), drop->modifiers());
        QCoreApplication::sendEvent(child, &handed);
        // Qt reads the outcome from its own event, so the child's answer is copied back to it.
        drop->setDropAction(handed.dropAction());
        drop->setAccepted(handed.isAccepted());
        dragChild_ = nullptr;
        return true;
    }
    // The child hears an enter once, even if the pointer reached it in the middle of a drag. Its
    // reply to the enter is not used; the reply to the move that follows decides.
    if (dragChild_ == nullptr) {
        QDragEnterEvent enter(local.toPoint(), actions, drop->mimeData(), drop->buttons(), drop->modifiers());
        QCoreApplication::sendEvent(child, &enter);
        dragChild_ = child;
    }
    QDragMoveEvent move(local.toPoint(), actions, drop->mimeData(), drop->buttons(), drop->modifiers());
    QCoreApplication::sendEvent(child, &move);
    drop->setDropAction(move.dropAction());
    drop->setAccepted(move.isAccepted());
    // Enter is always accepted, so that Qt keeps sending moves.
    if (event->type() == QEvent::DragEnter) drop->accept();
    return true;
}

bool WindowImplQt::handleDragEvent(QEvent* event) {
    // Qt hands a drag to the outermost window that takes drops; it belongs to the window under the pointer
    // (the editor's view inside the main window), as drop targets are per window.
    if (forwardDragToChild(event)) return true;
    if (event->type() == QEvent::DragLeave) {
        DragEventData payload;
        if (DETAIL::dispatchDragLeave(&payload)) event->accept();
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    // Qt's units are the window's logical units: a window that scales itself is sized in them, one that
    // does not has a scale of 1.
    const QPointF position = drop->position();
    Window* target = window();
    // Lives on the stack, and the payloads only point to it: the data is there for the length of
    // the dispatch and no longer.
    TransferData transfer(drop->mimeData());
    if (event->type() == QEvent::Drop) {
        DragEventData payload;
        payload.x = static_cast<int32_t>(std::lround(position.x()));
        payload.y = static_cast<int32_t>(std::lround(position.y()));
        payload.modifiers = modifiersFromQt(drop->modifiers());
        payload.data = &transfer;
        const bool taken = DETAIL::dispatchDrop(&payload);
        drop->setDropAction(DETAIL::firstDropAction(payload.effect));
        drop->setAccepted(taken);
        return true;
    }
    DragOverEventData payload;
    payload.x = static_cast<int32_t>(std::lround(position.x()));
    payload.y = static_cast<int32_t>(std::lround(position.y()));
    payload.modifiers = modifiersFromQt(drop->modifiers());
    payload.data = &transfer;
    // Keeps the three lowest bits of Qt's actions: copy 1, move 2 and link 4.
    payload.allowedEffects = static_cast<uint32_t>(drop->possibleActions().toInt()) & 7;
    const bool accepted = DETAIL::dispatchDragOver(target, &payload, target);
    if (accepted) {
        drop->setDropAction(DETAIL::firstDropAction(payload.effect));
        drop->accept();
    } else {
        drop->ignore();
    }
    // Enter is always accepted, so that Qt keeps sending moves.
    if (event->type() == QEvent::DragEnter) drop->accept();
    return true;
}

// Paints the given area into the backing store and flushes it to the screen. A layered window
// shows its stored picture; any other one is offered a paint event and filled with the background
// when nobody takes it.
void WindowImplQt::paint(const QRegion& region) {
    if (surface_ == nullptr || backingStore_ == nullptr || !surface_->isExposed()) return;
    const QSize size = surface_->size();
    // The store follows the surface only here, just before it is painted, so a series of resizes
    // costs one new buffer per paint.
    if (backingStore_->size() != size) backingStore_->resize(size);
    const QRegion area = region.intersected(QRect(QPoint(), size));
    if (area.isEmpty()) return;
    // A paint handler may destroy the window: the backing store and device context stay alive until the
    // paint is finished, and nothing of the implementation is touched once it is gone.
    const std::weak_ptr<void> alive = aliveToken();
    const std::shared_ptr<QBackingStore> store = backingStore_;
    const std::shared_ptr<DeviceContextImpl> context = deviceContext_;
    store->beginPaint(area);
    QPaintDevice* device = store->paintDevice();
    {
        // The block ends the painter's life before the store is finished below; a painter must not
        // be active on a device whose painting has ended.
        QPainter painter;
        QImage view;
        // A window that scales itself paints in its pixels: the picture lands one to one on the device.
        const bool devicePixels = hiDpiScaled_ && device->devType() == QInternal::Image;
        const qreal dpr = devicePixels ? device->devicePixelRatioF() : 1.0;
        if (devicePixels) {
            auto* image = static_cast<QImage*>(device);
            // A second image over the same pixels but without the device's ratio, so that one
            // painter unit is one pixel. It owns no memory and is used only inside this block.
            view = QImage(image->bits(), image->width(), image->height(), image->bytesPerLine(),
                          image->format());
            painter.begin(&view);
        } else {
            painter.begin(device);
        }
        const QRect bounds = area.boundingRect();
        // Rounded outwards so that no touched pixel is missed: at 1.5, one unit starting at 1
        // covers 1.5 to 3 and becomes 1 to 3.
        const GP::Rect rc{static_cast<int32_t>(std::floor(bounds.left() * dpr)),
                          static_cast<int32_t>(std::floor(bounds.top() * dpr)),
                          static_cast<int32_t>(std::ceil((bounds.left() + bounds.width()) * dpr)),
                          static_cast<int32_t>(std::ceil((bounds.top() + bounds.height()) * dpr))};
        const QRect target(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        painter.setClipRect(target);
        bool handled = false;
        if (layered_) {
            // Source mode writes the alpha values themselves; with ordinary blending the
            // transparent fill would change nothing and the previous picture would remain.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(target, Qt::transparent);
            if (!layeredImage_.isNull())
                painter.drawImage(QRect(QPoint(), layeredImage_.size() / (devicePixels ? 1.0 : pixelRatio())),
                                  layeredImage_);
            handled = true;
        } else if (context != nullptr) {
            PaintStructure paintStructure{rc};
            context->beginPaint(&painter, &paintStructure, wholeScaleFactor(),
                                devicePixels ? scaleFactor() : 1.0f);
            PaintEventData data;
            data.deviceContext = context.get();
            handled = sendEvent(EventId::paint, &data, false);
            // The window ended inside its own paint handler. Only the local copies are used to
            // finish, and there is no surface left to flush to.
            if (alive.expired()) {
                painter.end();
                store->endPaint();
                return;
            }
            context->endPaint();
        }
        if (!handled) {
            const QColor fill =
                background_.isValid() ? background_ : QGuiApplication::palette().color(QPalette::Window);
            painter.fillRect(target, fill);
        }
        painter.end();
    }
    store->endPaint();
    // The implementation may still live while its surface is gone; then the finished picture has
    // nowhere to go.
    if (surface_ != nullptr) store->flush(area);
}

} // namespace OV::UIA::DETAIL
