// Device contexts: pictures painted into a QPainter target one to one and scaled, the premultiplied
// image of layered surfaces, the picture device context, and a proof sheet of composed pictures.
#include "framework/DeviceContext_UIA.h"
#include "framework/PictureCombiner_UIA.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace OV::UIA;
using OV::GP::Rect;

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

TEST(DeviceContext, WrapsWithoutCopying) {
    Picture p;
    ASSERT_TRUE(p.resize(3, 2, false));
    p.fill(argb(128, 1, 2, 3));
    const QImage rgb = wrapPicture(p);
    EXPECT_EQ(rgb.format(), QImage::Format_RGB32);
    EXPECT_EQ(rgb.constBits(), p.pixels);
    p.setHasAlpha(true);
    const QImage argbImage = wrapPicture(p);
    EXPECT_EQ(argbImage.format(), QImage::Format_ARGB32);
    EXPECT_EQ(argbImage.pixel(2, 1), argb(128, 1, 2, 3));
    Picture empty;
    EXPECT_TRUE(wrapPicture(empty).isNull());
}

TEST(DeviceContext, OneToOneCopiesExactlyThePaintRectangle) {
    Picture p;
    ASSERT_TRUE(p.resize(200, 100, false));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            *p.pixelAt(x, y) = argb(255, x, y, 7);
    QImage target(200, 100, QImage::Format_ARGB32);
    target.fill(0xff808080u);
    DeviceContextImpl dc;
    dc.drawPicture(p); // outside a paint: nothing
    EXPECT_EQ(target.pixel(20, 20), 0xff808080u);
    QPainter painter(&target);
    const PaintStructure paint{{10, 10, 50, 50}};
    dc.beginPaint(&painter, &paint, 1.0f, 1.0f);
    EXPECT_EQ(*dc.handleCell, &painter);
    dc.drawPicture(p);
    dc.endPaint();
    EXPECT_EQ(*dc.handleCell, nullptr);
    painter.end();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool in = x >= 10 && x < 50 && y >= 10 && y < 50;
            ASSERT_EQ(target.pixel(x, y), in ? argb(255, x, y, 7) : 0xff808080u) << x << "," << y;
        }
}

TEST(DeviceContext, OpaquePicturesStayOpaqueOnScreen) {
    // Blends onto an opaque picture leave 0 in the alpha byte; on screen the pixel is still solid.
    Picture p;
    ASSERT_TRUE(p.resize(8, 8, false));
    p.setOpaque(true);
    p.fill(argb(255, 0, 0, 255));
    p.fillRect(0, 0, 8, 8, argb(128, 255, 0, 0));
    ASSERT_EQ(*p.pixelAt(3, 3) >> 24, 0u);
    for (float whole : {1.0f, 2.0f}) {
        QImage target(8, 8, QImage::Format_ARGB32);
        target.fill(0u);
        QPainter painter(&target);
        DeviceContextImpl dc;
        const PaintStructure paint{{0, 0, 0, 0}};
        dc.beginPaint(&painter, &paint, whole, 1.0f);
        dc.drawPicture(p);
        dc.endPaint();
        painter.end();
        EXPECT_EQ(target.pixel(1, 1), argb(255, 127, 0, 127)) << whole;
    }
}

TEST(DeviceContext, ScalesWhenTheDeviceSizeDiffers) {
    // Whole-number scale 2 on a 150 % screen: 400 × 200 pixels are shown at 300 × 150.
    Picture p;
    ASSERT_TRUE(p.resize(400, 200, false));
    p.fill(argb(255, 200, 40, 10));
    p.fillRect(0, 0, 200, 200, argb(255, 10, 40, 200)); // left half blue
    QImage target(400, 300, QImage::Format_ARGB32);
    target.fill(0xff000000u);
    QPainter painter(&target);
    DeviceContextImpl dc;
    const PaintStructure paint{{0, 0, 0, 0}}; // right 0: the whole device size
    dc.beginPaint(&painter, &paint, 2.0f, 1.5f);
    EXPECT_EQ(dc.wholeScaleFactor(), 2.0f);
    dc.drawPicture(p);
    dc.endPaint();
    painter.end();
    EXPECT_EQ(target.pixel(299, 149), argb(255, 200, 40, 10));
    EXPECT_EQ(target.pixel(0, 0), argb(255, 10, 40, 200));
    EXPECT_EQ(target.pixel(300, 100), 0xff000000u);
    EXPECT_EQ(target.pixel(100, 150), 0xff000000u);
    // The edge between the halves falls at 150 and is filtered, not shifted.
    EXPECT_EQ(target.pixel(140, 70), argb(255, 10, 40, 200));
    EXPECT_EQ(target.pixel(160, 70), argb(255, 200, 40, 10));

    // A partial paint maps its rectangle through the same ratio: only that rectangle changes.
    target.fill(0xff000000u);
    painter.begin(&target);
    const PaintStructure part{{130, 20, 170, 40}};
    dc.beginPaint(&painter, &part, 2.0f, 1.5f);
    dc.drawPicture(p);
    dc.endPaint();
    painter.end();
    EXPECT_EQ(target.pixel(129, 30), 0xff000000u);
    EXPECT_EQ(target.pixel(130, 20), argb(255, 10, 40, 200));
    EXPECT_EQ(target.pixel(145, 30), argb(255, 10, 40, 200));
    EXPECT_EQ(target.pixel(155, 30), argb(255, 200, 40, 10));
    EXPECT_EQ(target.pixel(169, 39), argb(255, 200, 40, 10));
    EXPECT_EQ(target.pixel(170, 39), 0xff000000u);
    EXPECT_EQ(target.pixel(150, 40), 0xff000000u);
}

TEST(DeviceContext, LayeredImageIsPremultipliedTopDown) {
    Picture p;
    ASSERT_TRUE(p.resize(2, 3, false));
    p.setHasAlpha(true);
    p.fill(argb(128, 255, 255, 255));
    *p.pixelAt(1, 0) = argb(255, 255, 0, 0);
    *p.pixelAt(0, 2) = argb(0, 255, 255, 255);
    *p.pixelAt(1, 2) = argb(51, 100, 200, 50);
    const QImage image = premultipliedImage(p);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    auto at = [&image](int x, int y) { return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x]; };
    EXPECT_EQ(at(0, 0), argb(128, 128, 128, 128));
    EXPECT_EQ(at(1, 0), argb(255, 255, 0, 0)); // the picture's first row is the top row
    EXPECT_EQ(at(0, 2), 0u);
    EXPECT_EQ(at(1, 2), argb(51, 20, 40, 10));
}

TEST(DeviceContext, PictureDCOwnsAnImageUntilTaken) {
    Picture p;
    ASSERT_TRUE(p.resize(30, 20, false));
    {
        PictureDC dc(p);
        ASSERT_NE(dc.handle, nullptr);
        EXPECT_EQ(*dc.handleCell, dc.handle);
        dc.handle->fillRect(0, 0, 5, 5, QColor(255, 0, 0));
        const QImage taken = dc.takeBitmap();
        EXPECT_FALSE(dc.hasBitmap());
        EXPECT_EQ(dc.handle, nullptr);
        EXPECT_EQ(taken.size(), QSize(30, 20));
        EXPECT_EQ(taken.pixel(2, 2), 0xffff0000u);
    }
    PictureDC kept(p); // destroyed with its image
    EXPECT_TRUE(kept.hasBitmap());
}

// A bevelled 16 × 16 button face with a translucent shadow, insets 5 on every side.
void makeButton(Picture& b, uint32_t face) {
    ASSERT_TRUE(b.resize(16, 16, false));
    b.setHasAlpha(true);
    b.fill(0);
    b.fillRect(1, 1, 14, 14, face);
    b.drawHorizontalLine(1, 1, 14, argb(255, 250, 250, 250));
    b.drawVerticalLine(1, 1, 14, argb(255, 250, 250, 250));
    b.drawHorizontalLine(1, 14, 14, argb(255, 60, 60, 70));
    b.drawVerticalLine(14, 1, 14, argb(255, 60, 60, 70));
    b.drawRect(0, 0, 16, 16, argb(110, 0, 0, 0));
    for (const auto f : {&PictureProperties::setInsetTop, &PictureProperties::setInsetBottom,
                         &PictureProperties::setInsetLeft, &PictureProperties::setInsetRight})
        (b.*f)(5);
    b.setStretchHorizontal(true);
    b.setStretchVertical(true);
}

TEST(DeviceContext, ProofSheetOfComposedPictures) {
    Picture sheet;
    ASSERT_TRUE(sheet.resize(480, 300, false));
    sheet.setOpaque(true);
    sheet.fill(argb(255, 236, 238, 242));
    // Translucent gradient strip over a checkerboard composed on a non-opaque layer.
    Picture layer;
    ASSERT_TRUE(layer.resize(220, 120, false));
    layer.setHasAlpha(true);
    layer.fill(0);
    for (int y = 0; y < 120; y += 10)
        for (int x = (y / 10 % 2) * 10; x < 220; x += 20)
            layer.fillRect(x, y, 10, 10, argb(255, 180, 184, 192));
    for (int x = 0; x < 220; ++x)
        layer.fillRect(x, 30, 1, 60, argb(uint32_t(x * 255 / 219), 30, 90, 200));
    sheet.copyRect(10, 10, 220, 120, layer, 0, 0);
    // Nine-part buttons at several sizes, one with its centre masked out.
    Picture button;
    makeButton(button, argb(255, 120, 160, 220));
    drawFrameInRect(sheet, {250, 10, 470, 50}, button, 0);
    drawFrameInRect(sheet, {250, 60, 330, 130}, button, 0);
    button.partMasks = {1u << 4};
    drawFrameInRect(sheet, {340, 60, 470, 130}, button, 0);
    drawFrameInRect(sheet, {250, 140, 258, 160}, button, 0); // narrower than its insets
    // A fan of lines, clipped to a box with an outline.
    sheet.drawRect(10, 150, 220, 140, argb(255, 40, 40, 48));
    {
        ScopedPictureClip clip(sheet, {11, 151, 229, 289});
        for (int i = 0; i <= 24; ++i) {
            const double t = i * 3.14159265 / 24;
            sheet.drawLine(120, 285, 120 + int(std::lround(std::cos(t) * 200)),
                           285 - int(std::lround(std::sin(t) * 200)), argb(200, 200, 30, 40));
        }
    }
    // A three-frame strip drawn frame by frame, and tiles.
    Picture strip;
    ASSERT_TRUE(strip.resize(20, 60, false));
    strip.setFrameCount(3);
    strip.fill(0);
    strip.fillRect(0, 0, 20, 20, argb(255, 220, 60, 60));
    strip.fillRect(0, 20, 20, 20, argb(255, 60, 180, 80));
    strip.fillRect(0, 40, 20, 20, argb(255, 60, 90, 220));
    for (int i = 0; i < 4; ++i)
        drawFrame(sheet, 270 + i * 30, 150, strip, uint32_t(i));
    PictureCombiner<PictureCombinerFunctors::CopySource>(sheet).tile(250, 190, 220, 100, strip, 0, 15, 20,
                                                                     10);
    sheet.invertRect(400, 200, 60, 80);

    // Put it on screen at 100 % and shrunk from 200 % to 150 %.
    QImage screen(480, 300, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    DeviceContextImpl dc;
    {
        QPainter painter(&screen);
        const PaintStructure paint{{0, 0, 480, 300}};
        dc.beginPaint(&painter, &paint, 1.0f, 1.0f);
        dc.drawPicture(sheet);
        dc.endPaint();
    }
    // Under CTest the sheets go to the build tree's test folder, else to the system's temporary folder.
    const QString base = qEnvironmentVariableIsSet("OV_TEST_TMP")
                             ? qEnvironmentVariable("OV_TEST_TMP")
                             : QString::fromStdString(::testing::TempDir());
    const QString folder = base + "/uia-proof-" + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    ASSERT_TRUE(screen.save(folder + "/pictures.png"));
    EXPECT_EQ(screen.pixel(300, 30), wrapPicture(sheet).pixel(300, 30) | 0xff000000u);

    QImage scaled(360, 225, QImage::Format_ARGB32);
    scaled.fill(Qt::white);
    {
        QPainter painter(&scaled);
        const PaintStructure paint{{0, 0, 0, 0}};
        dc.beginPaint(&painter, &paint, 2.0f, 1.5f);
        dc.drawPicture(sheet);
        dc.endPaint();
    }
    ASSERT_TRUE(scaled.save(folder + "/pictures-150.png"));
    std::printf("proof sheets in %s\n", folder.toUtf8().constData());
}

} // namespace
