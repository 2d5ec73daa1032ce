// Forms in a real window: XTEST input reaching a control inside a sub-form, and what the X server shows
// after a stepped tick compared with the back buffer, pixel for pixel.
#include "../FormTestSupport.h"
#include "framework/Init_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace OV::ZGL {
namespace {

using TESTS::TestControl;

// Runs the event loop for at least ms milliseconds, in slices of at most 10 ms, so that window
// events are still handled during the wait. With ms at 0 or below it returns without handling any.
void processFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Shows frame n of a colour strip and steps to the next frame on every tick.
class FrameControl : public Control {
public:
    // Each timer event moves one frame on and wraps at the strip's end: with three frames, 0, 1,
    // 2, then 0 again. The strip must be set and hold at least one frame before the first tick,
    // because the modulo divides by its frame count.
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        if (eventId != UIA::EventId::timer) return Control::handleEvent(eventId, data);
        frame = (frame + 1) % strip->frames();
        invalidate(0);
        return true;
    }
    // The base takes the form first and the timer subscription follows, so the test only has to
    // add the control to get it ticking.
    void setOwner(Form* form) override {
        Control::setOwner(form);
        subscribeTimer(1, 0);
    }
    void draw(UIA::Picture& picture) override { UIA::drawFrame(picture, rect.left, rect.top, *strip, frame); }

    // Borrowed from the test, which keeps the picture on its stack for as long as ticks can draw
    // it.
    const UIA::Picture* strip = nullptr;
    uint32_t frame = 0;
};

// Text on an opaque panel.
class TextControl : public Control {
public:
    void draw(UIA::Picture& picture) override {
        picture.fillRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0xFF2B2F36);
        font->drawText(picture, rect.left + 2, rect.top, rect.right - rect.left - 4, rect.bottom - rect.top,
                       "Halvion 0.5 dB");
    }
    Font* font = nullptr;
};

// Pixels of the server's window against the back buffer, as RGB.
int countDifferences(const QImage& grabbed, const UIA::Picture& back) {
    // The loops run over the back buffer's size, so the caller must first make sure that the
    // grabbed image is at least as large. Alpha is masked off on both sides.
    int differences = 0;
    for (int32_t y = 0; y < back.height; ++y)
        for (int32_t x = 0; x < back.width; ++x)
            if ((grabbed.pixel(x, y) & 0xFFFFFFu) != (*back.pixelAt(x, y) & 0xFFFFFFu)) ++differences;
    return differences;
}

TEST(SubFormWindowXcb, InputReachesTheEmbeddedControlAndTheScreenShowsTheBackBuffer) {
    if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
    ASSERT_TRUE(UIA::Init_UIA());
    ResourceManager resources;
    ASSERT_TRUE(resources.open(0, 0));
    TESTING::FormWindow window;
    ASSERT_TRUE(window.open(40, 40, 200, 150));

    Form form;
    form.setResourceManager(&resources);
    form.setSize(200, 150);
    form.setBackgroundColour(0xFF203040);
    auto* sub = new SubFormControl;
    // The sub-form starts at (10, 10), so the target's corner at (20, 30) inside it lies at (30,
    // 40) in the outer form.
    sub->rect = {10, 10, 110, 90};
    form.addControl(sub);
    window.forms.addForm(&form, {0, 0, 200, 150}, true);
    form.open();
    Form& inner = *sub->embeddedForm();
    inner.setBackgroundColour(0xFF806040);
    auto* target = new TestControl(5, {20, 30, 40, 50});
    std::vector<Point> presses;
    // Only presses are recorded; a release is swallowed without being counted, which is why one
    // click must leave exactly one entry. Other events go straight to Control's handler.
    target->hook = [&](uint32_t id, UIA::EventData* data) {
        if (id != UIA::EventId::mouseButton) return target->Control::handleEvent(id, data);
        const auto* m = static_cast<UIA::MouseEventData*>(data);
        if (m->actionOrVertical == 1) presses.push_back({m->x, m->y});
        return true;
    };
    inner.addControl(target);
    UIA::Picture strip;
    TESTING::makeColourStrip(strip, 30, 20, {0xFF0000, 0x00FF00, 0x0000FF});
    auto* frames = new FrameControl;
    frames->strip = &strip;
    frames->rect = {150, 100, 180, 120};
    form.addControl(frames);

    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFFE8EAEE));
    Font* font = resources.fontManager()->acquire(fontId, 0);
    ASSERT_NE(font, nullptr);
    auto* text = new TextControl;
    text->font = font;
    text->rect = {10, 100, 140, 120};
    form.addControl(text);

    // This tick already steps the strip from frame 0 to 1, so the two ticks in the loop below show
    // frames 2 and 0.
    window.tick();
    QWindow* surface = window.implementation()->nativeHandle();
    TESTING::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    // Window point (30, 40) is the target's top-left pixel, so the click also checks that the left
    // and top edges belong to the control.
    const QPoint at = surface->mapToGlobal(QPoint(30, 40));
    input.moveTo(at.x(), at.y());
    input.click(1);
    input.sync();
    QElapsedTimer clock;
    clock.start();
    while (presses.empty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], (Point{20, 30})) << "in the embedded form's coordinates";

    // Each tick shows the next frame of the strip; the server's pixels are the back buffer's.
    for (uint32_t expected : {2u, 0u}) {
        window.tick();
        // Gives the window's output time to reach the server before its pixels are read back.
        processFor(100);
        EXPECT_EQ(frames->frame, expected);
        const QImage grabbed = TESTING::grabWindow(window.windowId());
        ASSERT_FALSE(grabbed.isNull());
        // Kept for a look: $OV_TEST_TMP/zgl-xcb/subform-<frame>.png.
        const QByteArray base = qgetenv("OV_TEST_TMP");
        const QString folder =
            (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/zgl-xcb";
        QDir().mkpath(folder);
        grabbed.save(folder + QString("/subform-%1.png").arg(expected));
        // Both checks guard the pixel reads below, which do no range checks of their own.
        ASSERT_GE(grabbed.width(), 200);
        ASSERT_GE(grabbed.height(), 150);
        EXPECT_EQ(countDifferences(grabbed, window.backBuffer), 0) << "frame " << expected;
        const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
        EXPECT_EQ(grabbed.pixel(160, 110) & 0xFFFFFFu, colours[expected]) << "the frame shown";
        // Window point (35, 45) is (25, 35) in the embedded form, inside the target.
        EXPECT_EQ(grabbed.pixel(35, 45) & 0xFFFFFFu, 0x336699u) << "the embedded control";
    }
    // Counts the pixels in the text's rectangle that differ from its panel colour. The low
    // threshold proves that glyphs were drawn without depending on their exact shapes.
    int inked = 0;
    for (int32_t y = 100; y < 120; ++y)
        for (int32_t x = 10; x < 140; ++x)
            inked += (*window.backBuffer.pixelAt(x, y) & 0xFFFFFFu) != 0x2B2F36u;
    EXPECT_GT(inked, 50) << "the text was drawn, and the screen showed it with the rest";
    // The form is destroyed before the window because it was declared after it, so the window has
    // to let go of its pointer first.
    window.forms.clear();
    resources.fontManager()->release(fontId);
}

} // namespace
} // namespace OV::ZGL
