// The default bodies of the window implementation, its nesting guard and the override cursor.
#include "framework/WindowImpl_UIA.h"

#include "framework/Application_UIA.h"
#include "framework/Window_UIA.h"
#include "gp/Region_GP.h"

#include <QCursor>
#include <QGuiApplication>

namespace OV::UIA::DETAIL {

// Answers for a window without a native surface: most operations do nothing, while position and
// size are worked out from getRect and setRect, so overriding those two serves the rest. Events
// leave through sendEvent, to the window object first and on request to the application. If the
// native window is destroyed while a NestingGuard is held, nativeWindowDestroyed only marks it,
// and the outermost guard completes the deletion through finishDestroyed. The override cursor
// belongs to the whole application, so restoreCursor acts only when this object has set one.
WindowImpl::WindowImpl(Window* owner) : window_(owner) {}

WindowImpl::~WindowImpl() {
    // Within a destructor the call runs this class's restoreCursor, since the derived part no
    // longer exists.
    restoreCursor();
}

bool WindowImpl::drawLayered(const Picture& picture) {
    (void)picture;
    return false;
}

void WindowImpl::setTitle(const char* title) {
    (void)title;
}

void WindowImpl::setMenu(const HMenuBar& bar) {
    (void)bar;
}

void WindowImpl::setIcon(uint16_t resourceId) {
    (void)resourceId;
}

void WindowImpl::setCursor(const QCursor* cursor) {
    // The cast also yields null when there is no application object or only a console one; the
    // cursor state then stays unchanged.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    cursor_ = cursor;
    cursorSet_ = cursor != nullptr;
    if (cursor == nullptr) {
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    // Qt stacks override cursors. Changing the top entry instead of pushing another means that the
    // single restoreOverrideCursor in restoreCursor is enough.
    if (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::changeOverrideCursor(*cursor);
    else
        QGuiApplication::setOverrideCursor(*cursor);
}

void WindowImpl::restoreCursor() {
    if (!cursorSet_) return;
    cursor_ = nullptr;
    cursorSet_ = false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

void WindowImpl::show(bool visible) {
    (void)visible;
}

void WindowImpl::fitToPreferredSize() {
    if (!isNormal()) return;
    SizeEventData preferred;
    if (sendEvent(EventId::preferredSize, &preferred, false))
        setSize(Size{preferred.width, preferred.height}, true);
}

bool WindowImpl::isAtPreferredSize() {
    if (!isNormal()) return false;
    SizeEventData preferred;
    // A window that names no preferred size counts as being at it.
    if (!sendEvent(EventId::preferredSize, &preferred, false)) return true;
    return getSize(true) == Size{preferred.width, preferred.height};
}

void WindowImpl::invalidateRect(const GP::Rect& rect) {
    (void)rect;
}

void WindowImpl::invalidateRegion(const GP::Region& region) {
    const GP::Region::Node* node = region.getHead();
    // No node list means that the bounds stand for the whole region; empty bounds invalidate
    // nothing.
    if (node == nullptr) {
        if (!region.getBounds().isEmpty()) invalidateRect(region.getBounds());
        return;
    }
    for (; node != nullptr; node = node->next)
        invalidateRect(node->rect);
}

void WindowImpl::setParent(Window* parent) {
    (void)parent;
}

void WindowImpl::getRect(GP::Rect& out, bool client, bool physical) const {
    (void)client;
    (void)physical;
    out = GP::Rect{};
}

void WindowImpl::setRect(const GP::Rect& rect, bool client, bool physical) {
    (void)rect;
    (void)client;
    (void)physical;
}

Point WindowImpl::getPosition(bool client) const {
    GP::Rect r;
    getRect(r, client, false);
    return Point{r.left, r.top};
}

Point WindowImpl::getPositionPhysical(bool client) const {
    GP::Rect r;
    getRect(r, client, true);
    return Point{r.left, r.top};
}

void WindowImpl::setPosition(Point point, bool client) {
    GP::Rect r;
    getRect(r, client, false);
    // The extent is kept: (10, 20, 110, 70) moved to (0, 0) becomes (0, 0, 100, 50). Reading and
    // writing must use the same client and physical flags.
    setRect(GP::Rect{point.x, point.y, point.x + (r.right - r.left), point.y + (r.bottom - r.top)}, client,
            false);
}

void WindowImpl::setPositionPhysical(Point point, bool client) {
    GP::Rect r;
    getRect(r, client, true);
    setRect(GP::Rect{point.x, point.y, point.x + (r.right - r.left), point.y + (r.bottom - r.top)}, client,
            true);
}

Size WindowImpl::getSize(bool client) const {
    GP::Rect r;
    getRect(r, client, false);
    return Size{r.right - r.left, r.bottom - r.top};
}

Size WindowImpl::getSizePhysical(bool client) const {
    GP::Rect r;
    getRect(r, client, true);
    return Size{r.right - r.left, r.bottom - r.top};
}

void WindowImpl::setSize(Size size, bool client) {
    GP::Rect r;
    getRect(r, client, false);
    setRect(GP::Rect{r.left, r.top, r.left + size.width, r.top + size.height}, client, false);
}

void WindowImpl::setSizePhysical(Size size, bool client) {
    GP::Rect r;
    getRect(r, client, true);
    setRect(GP::Rect{r.left, r.top, r.left + size.width, r.top + size.height}, client, true);
}

void WindowImpl::setModified(bool modified) {
    (void)modified;
}

bool WindowImpl::sendEvent(uint32_t id, EventData* data, bool toApplication) {
    NestingGuard guard(this);
    if (window_ != nullptr && window_->handleEvent(id, data, 0)) return true;
    // The handler may have deleted this object, so no member is read from here on.
    if (!toApplication) return false;
    Application* application = Application::instance();
    return application != nullptr && application->handleEvent(id, data, 0);
}

void WindowImpl::nativeWindowDestroyed() {
    destroyed_ = true;
    // Cutting this link first keeps ~WindowBase from deleting the implementation a second time.
    if (window_ != nullptr) window_->detachImplementation();
    if (nesting == 0) finishDestroyed();
}

void WindowImpl::finishDestroyed() {
    if (!destroyed_) return;
    // Cleared before the window is deleted: a guard that ends during that deletion would otherwise
    // enter here again and delete twice.
    destroyed_ = false;
    Window* window = window_;
    window_ = nullptr;
    if (autoDelete && window != nullptr) delete window;
    delete this;
}

WindowImpl::NestingGuard::NestingGuard(WindowImpl* impl) : impl_(impl), alive_(impl->alive_) {
    ++impl_->nesting;
}

WindowImpl::NestingGuard::~NestingGuard() {
    // A handler may have deleted the window object and with it the implementation.
    if (alive_.expired()) return;
    // With two guards the inner one takes the count from 2 to 1 and leaves; the outer one reaches
    // 0 and may delete the implementation, so nothing may use it afterwards.
    if (--impl_->nesting == 0 && impl_->destroyed_) impl_->finishDestroyed();
}

} // namespace OV::UIA::DETAIL
