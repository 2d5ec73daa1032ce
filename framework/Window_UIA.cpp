// The window objects' operations (each safe without implementation), the main window's event answers
// and the creation operations of the window classes.
#include "framework/Window_UIA.h"

#include "framework/Application_UIA.h"
#include "framework/StandaloneWindowImpl_UIA.h"
#include "framework/WindowImplQt_UIA.h"
#include "gp/DebugTrace_GP.h"

namespace OV::UIA {

// Passes window operations on to the attached platform implementation and, when there is none,
// does nothing or gives a neutral answer such as false or an empty size. The createImpl methods
// first call readyForCreation, which removes an implementation without a native window, and then
// make a new one. Window and implementation point at each other, so both links are cut before
// either side deletes the implementation. The main window's events end in the application object,
// which decides about closing and quitting.
WindowBase::~WindowBase() {
    if (implementation_ != nullptr) {
        DETAIL::WindowImpl* impl = implementation_;
        // Cleared before the delete, so that calls arriving at this window meanwhile find no
        // implementation; detachWindow likewise stops the implementation from sending events to a
        // window already in destruction.
        implementation_ = nullptr;
        impl->detachWindow();
        delete impl;
    }
}

void Window::setCursor(const QCursor* cursor) {
    if (implementation_ != nullptr) implementation_->setCursor(cursor);
}

void Window::restoreCursor() {
    if (implementation_ != nullptr) implementation_->restoreCursor();
}

bool DETAIL::readyForCreation(WindowBase& window) {
    DETAIL::WindowImpl* impl = window.implementation();
    if (impl == nullptr) return true;
    if (impl->nativeHandle() != nullptr) {
        GP::debugTrace("+uia", "window not created: it has a native window already");
        return false;
    }
    // Reached only for an implementation without a native window. Both pointers are cut first, so
    // the window keeps no dangling pointer and gets no events from the object being deleted.
    window.detachImplementation();
    impl->detachWindow();
    delete impl;
    return true;
}

bool Window::createImpl(const WindowCreationInfo& info) {
    if (!DETAIL::readyForCreation(*this)) return false;
    auto* impl = new DETAIL::WindowImplQt(this);
    return impl->create(info, DETAIL::WindowImplQt::Kind::normal);
}

bool ChildWindow::createImpl(const WindowCreationInfo& info) {
    WindowCreationInfo record = info;
    const uint32_t both = ContentFlag::size | ContentFlag::position;
    // Both flags are needed: if only the size or only the position is given, that value is
    // replaced too. An owner with an 800 by 600 client area gives the rectangle (0, 0, 800, 600).
    // Without an owner the rectangle stays as passed in.
    if ((record.contentFlags & both) != both && record.owner != nullptr) {
        const Size client = record.owner->getSize(true);
        record.rect = GP::Rect{0, 0, client.width, client.height};
        record.contentFlags = (record.contentFlags | both) & ~(ContentFlag::clientSize | 0x8u);
    }
    record.contentFlags |= ContentFlag::owner;
    if (!DETAIL::readyForCreation(*this)) return false;
    auto* impl = new DETAIL::WindowImplQt(this);
    const bool made = impl->create(record, DETAIL::WindowImplQt::Kind::child);
    // The owner is recorded even when the creation failed.
    setOwner(record.owner);
    return made;
}

bool StandaloneWindow::createImpl(const WindowCreationInfo& info) {
    if (!DETAIL::readyForCreation(*this)) return false;
    auto* impl = new DETAIL::StandaloneWindowImpl(this);
    if (!impl->create(info)) return false;
    // Done only after a successful creation, so a failed one leaves the application's current main
    // window in place.
    if (Application* application = Application::instance()) {
        application->setMainWindow(this);
        if (application->menuBar().handle() != nullptr) impl->setMenu(application->menuBar());
    }
    return true;
}

void StandaloneWindow::setContentWindow(Window* content) {
    // The cast gives null without an implementation and also when the window was created through
    // Window::createImpl, which is not virtual and makes a WindowImplQt; the call then has no
    // effect.
    if (auto* impl = dynamic_cast<DETAIL::StandaloneWindowImpl*>(implementation_))
        impl->setContentWindow(content);
}

void Window::show(bool visible) {
    // The event goes out even without an implementation. Its handler may create or lose one, so
    // the pointer is tested again below. A window already visible gets no event.
    if (visible && (implementation_ == nullptr || !implementation_->isVisible())) {
        EventData none;
        handleEvent(EventId::aboutToShow, &none, 0);
    }
    if (implementation_ != nullptr) implementation_->show(visible);
}

void Window::setFocus() {
    if (implementation_ != nullptr) implementation_->setFocus();
}

bool Window::focusTopLevel() {
    return implementation_ != nullptr && implementation_->focusTopLevel();
}

void Window::setPosition(Point point, bool client) {
    if (implementation_ != nullptr) implementation_->setPosition(point, client);
}

Point Window::getPosition(bool client) const {
    return implementation_ != nullptr ? implementation_->getPosition(client) : Point{-1, -1};
}

void Window::setSize(Size size, bool client) {
    if (implementation_ == nullptr || implementation_->getSize(client) == size) return;
    implementation_->setSize(size, client);
}

Size Window::getSize(bool client) const {
    return implementation_ != nullptr ? implementation_->getSize(client) : Size{};
}

void Window::setSizePhysical(Size size, bool client) {
    if (implementation_ == nullptr || implementation_->getSizePhysical(client) == size) return;
    implementation_->setSizePhysical(size, client);
}

Size Window::getSizePhysical(bool client) const {
    return implementation_ != nullptr ? implementation_->getSizePhysical(client) : Size{};
}

void Window::update() {
    if (implementation_ != nullptr) implementation_->invalidate();
}

void Window::invalidateRect(const GP::Rect& rect) {
    if (implementation_ != nullptr) implementation_->invalidateRect(rect);
}

void Window::invalidateRegion(const GP::Region& region) {
    if (implementation_ != nullptr) implementation_->invalidateRegion(region);
}

void Window::setIcon(uint16_t resourceId) {
    if (implementation_ != nullptr) implementation_->setIcon(resourceId);
}

void Window::setAutoDelete(bool autoDelete) {
    autoDelete_ = autoDelete;
    // finishDestroyed reads the implementation's copy, because by then the window may already be
    // detached from it.
    if (implementation_ != nullptr) implementation_->autoDelete = autoDelete;
}

bool Window::drawLayered(const Picture& picture) {
    return layered_ && implementation_ != nullptr && implementation_->drawLayered(picture);
}

GP::Rect Window::getRect(bool client) const {
    GP::Rect r;
    if (implementation_ != nullptr) implementation_->getRect(r, client, false);
    return r;
}

bool Window::isVisible() const {
    return implementation_ != nullptr && implementation_->isVisible();
}

Point Window::clientPointToScreen(Point point) const {
    return implementation_ != nullptr ? implementation_->clientPointToScreen(point) : point;
}

void Window::updateNow() {
    if (implementation_ != nullptr) implementation_->updateNow();
}

bool Window::isHiDpiScaled() const {
    return implementation_ != nullptr && implementation_->isHiDpiScaled();
}

bool Window::isDpiAware() const {
    return implementation_ != nullptr && implementation_->isDpiAware();
}

bool Window::isMixedHosting() const {
    return implementation_ != nullptr && implementation_->isMixedHosting();
}

void Window::setWindowOption(int32_t option) {
    windowOption_ = option;
    if (implementation_ != nullptr) implementation_->setWindowOptions(static_cast<uint32_t>(option));
}

MainWindow::~MainWindow() {
    Application* application = Application::instance();
    // Another window registered as main window in the meantime stays registered. This runs before
    // ~WindowBase deletes the implementation.
    if (application != nullptr && application->mainWindow() == this) application->setMainWindow(nullptr);
}

bool MainWindow::onEvent(uint32_t id, EventData* data) {
    Application* application = Application::instance();
    if (id == EventId::windowDestroyed) {
        // When quitting is already under way the event is left unhandled, so mainWindowDestroyed
        // is not called again from here.
        if (application == nullptr || application->quitRequested()) return false;
        // The close query asked the application already; the program ends with its main window.
        application->mainWindowDestroyed(this);
        return true;
    }
    if (application == nullptr) return defaultOnEvent(id, data);
    if (id == EventId::mayClose && data != nullptr) {
        // The implementation survives a native window destroyed while the application answers.
        std::unique_ptr<DETAIL::WindowImpl::NestingGuard> guard;
        // The guard needs an implementation to count on, hence the optional pointer. It lives
        // until the block ends, after the answer has been stored; its end may delete this window
        // when autoDelete is set, so no member may be used after it.
        if (implementation_ != nullptr)
            guard = std::make_unique<DETAIL::WindowImpl::NestingGuard>(implementation_);
        ConfirmEventData confirm;
        EventSource source{this};
        application->dispatchEvent(EventId::mayQuit, &confirm, &source);
        // The sender must pass a ConfirmEventData with this id, as the cast does not check it. If
        // the application sets allow to false, the sender reads false; the event counts as handled
        // whatever dispatchEvent returned.
        static_cast<ConfirmEventData*>(data)->allow = confirm.allow;
        return true;
    }
    // Both ends belong to the range: 1300 and 1399 go to the application, 1299 and 1400 to the
    // default. Here the application's own result is returned.
    if (id >= 1300 && id <= 1399) {
        std::unique_ptr<DETAIL::WindowImpl::NestingGuard> guard;
        if (implementation_ != nullptr)
            guard = std::make_unique<DETAIL::WindowImpl::NestingGuard>(implementation_);
        EventSource source{this};
        return application->dispatchEvent(id, data, &source);
    }
    return defaultOnEvent(id, data);
}

} // namespace OV::UIA
