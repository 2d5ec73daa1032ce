// The test window's frame: a host window, the frame over it and stepped repaint ticks.
#include "testing/GuiFormWindow.h"

#include "framework/EventTarget_UIA.h"
#include "framework/WindowCreationInfo_UIA.h"
#include "framework/WindowImpl_UIA.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace OV::TESTING {

namespace {

bool processUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The timers tick only when the test says so.
class SteppedBridge : public UIA::AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override {}
    void stop() override {}
    void* captureThreadDpiContext() override { return nullptr; }
};

} // namespace

FormWindow::FormWindow()
    : ZGL::Window<UIA::ChildWindow>(nullptr, nullptr, false),
      timers(std::make_unique<SteppedBridge>(), [] { return int64_t{0}; }) {
    // The manager is a member: it exists only now.
    setFormManager(&forms, false);
}

FormWindow::~FormWindow() {
    if (UIA::DETAIL::WindowImpl* impl = implementation()) impl->destroyWindow();
    forms.clear();
    setFormManager(nullptr, false);
}

bool FormWindow::open(int32_t x, int32_t y, int32_t width, int32_t height) {
    UIA::WindowCreationInfo info;
    info.contentFlags = UIA::ContentFlag::size | UIA::ContentFlag::position | UIA::ContentFlag::clientSize;
    info.rect = {x, y, x + width, y + height};
    if (!host.createImpl(info)) return false;
    UIA::WindowCreationInfo child;
    child.owner = &host;
    // Drops reach the forms, so drags between controls of the window can be tried.
    child.styleFlags |= UIA::StyleFlag::acceptsDrops;
    if (!createImpl(child)) return false;
    show(true);
    host.show(true);
    QWindow* surface = implementation()->nativeHandle();
    if (!processUntil([&] { return surface->isExposed() && paints > 0; })) return false;
    // A window manager frames and activates the window a little after it shows: input sent before then
    // lands elsewhere. Without one no frame comes, and the wait ends at its limit.
    QWindow* top = host.implementation()->nativeHandle();
    processUntil([&] { return !top->frameMargins().isNull() && top->isActive(); }, 500);
    return true;
}

unsigned long FormWindow::windowId() const {
    return implementation() != nullptr ? implementation()->nativeHandle()->winId() : 0;
}

bool FormWindow::onEvent(uint32_t id, UIA::EventData* data) {
    if (id == UIA::EventId::paint) ++paints;
    return ZGL::Window<UIA::ChildWindow>::onEvent(id, data);
}

bool FormWindow::tick() {
    const int before = paints;
    timers.tickAll();
    updateNow();
    if (paints == before) return false;
    // Let the server take what the window flushed.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return true;
}

void makeColourStrip(UIA::Picture& picture, int32_t frameWidth, int32_t frameHeight,
                     const std::vector<uint32_t>& colours) {
    const int32_t frames = static_cast<int32_t>(colours.size());
    picture.resize(frameWidth, frameHeight * frames, false);
    picture.setHasAlpha(false);
    picture.setOpaque(true);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t y = 0; y < frameHeight; ++y)
            for (int32_t x = 0; x < frameWidth; ++x)
                *picture.pixelAt(x, f * frameHeight + y) = colours[static_cast<size_t>(f)] | 0xFF000000u;
    picture.frameCount = static_cast<uint32_t>(frames);
}

} // namespace OV::TESTING
