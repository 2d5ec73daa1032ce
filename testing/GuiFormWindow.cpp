// The test window's forms: mouse input routed to them, dirty areas painted on each stepped tick.
#include "testing/GuiFormWindow.h"

#include "framework/DeviceContext_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "framework/WindowCreationInfo_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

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

} // namespace

void WindowFormManager::onControlEnabledChanged(ZGL::Control* control) {
    if (control == focusControl && !control->enabled) focusControl = nullptr;
}

void WindowFormManager::onControlVisibilityChanged(ZGL::Control* control) {
    if (control == focusControl && !control->visible) focusControl = nullptr;
}

void WindowFormManager::setFocusControl(ZGL::Control* control, ZGL::Form* form, bool focused) {
    (void)form;
    if (focused)
        focusControl = control;
    else if (control == focusControl)
        focusControl = nullptr;
}

bool WindowFormManager::rectToFrame(ZGL::Form* form, GP::Rect& r) {
    rectToContainer(form, r);
    return true;
}

bool WindowFormManager::pointToFrame(ZGL::Form* form, ZGL::Point& p) {
    pointToContainer(form, p);
    return true;
}

FormWindow::~FormWindow() {
    forms.clear();
}

bool FormWindow::open(int32_t x, int32_t y, int32_t width, int32_t height) {
    UIA::WindowCreationInfo info;
    info.contentFlags = UIA::ContentFlag::size | UIA::ContentFlag::position | UIA::ContentFlag::clientSize;
    info.styleFlags = 0;
    info.rect = {x, y, x + width, y + height};
    backBuffer.resize(width, height, false);
    backBuffer.setHasAlpha(false);
    backBuffer.fill(0xFF000000);
    if (!createImpl(info)) return false;
    show(true);
    QWindow* surface = implementation()->nativeHandle();
    return processUntil([&] { return surface->isExposed() && paints > 0; });
}

unsigned long FormWindow::windowId() const {
    return implementation() != nullptr ? implementation()->nativeHandle()->winId() : 0;
}

bool FormWindow::onEvent(uint32_t id, UIA::EventData* data) {
    if (id == UIA::EventId::paint) {
        ++paints;
        static_cast<UIA::PaintEventData*>(data)->deviceContext->drawPicture(backBuffer);
        return true;
    }
    if (id >= 1000 && id <= 1099 && data != nullptr)
        if (forms.handleMouseEvent(id, static_cast<UIA::MouseEventData*>(data))) return true;
    return Window::onEvent(id, data);
}

void FormWindow::tick() {
    UIA::EventData tickData;
    forms.onTimerTick(&tickData);
    GP::Region all;
    for (uint32_t i = 0; i < forms.count; ++i) {
        const ZGL::FormContainer::Entry& e = forms.entries[i];
        if (!e.form->shown) continue;
        GP::Region dirty;
        if (!e.form->getDirtyRegion(dirty)) continue;
        {
            UIA::ScopedPictureClip keep(backBuffer, e.rect);
            backBuffer.setOrigin({backBuffer.origin.x + e.rect.left, backBuffer.origin.y + e.rect.top});
            e.form->paint(backBuffer, dirty);
        }
        dirty.translate(e.rect.left, e.rect.top);
        all.unite(all, dirty);
    }
    if (all.isEmpty()) return;
    const int before = paints;
    invalidateRegion(all);
    update();
    processUntil([&] { return paints > before; });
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
