// Device contexts over QPainter and the premultiplied image of layered surfaces.
#include "framework/DeviceContext_UIA.h"

#include "framework/Picture_UIA.h"

#include <QPainter>

#include <cmath>

namespace OV::UIA {

QImage wrapPicture(const Picture& picture) {
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return {};
    // The const pointer makes the image read-only: a write through QImage would detach into a copy
    // and leave the picture's buffer as it is.
    return QImage(static_cast<const uchar*>(picture.pixels), picture.width, picture.height,
                  qsizetype(picture.width) * 4,
                  picture.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage premultipliedImage(const Picture& picture) {
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return {};
    QImage out(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return {};
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint32_t* s = picture.pixelAt(-picture.origin.x, y - picture.origin.y);
        auto* d = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t p = s[x], a = p >> 24;
            // 0x80FF4000 has a = 128, so r = 128, g = 64 * 128 / 255 = 32, b = 0, giving
            // 0x80802000. No channel can exceed alpha, which the premultiplied format requires.
            const uint32_t r = ((p >> 16) & 0xff) * a / 255, g = ((p >> 8) & 0xff) * a / 255,
                           b = (p & 0xff) * a / 255;
            d[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return out;
}

namespace {

// The rectangle of an RGB32 image with the fourth byte of every pixel set to 0xFF.
QImage opaqueCopy(const QImage& image, const QRect& r) {
    // The copy owns its memory, so setting the alpha bytes does not touch the picture's buffer.
    QImage out = image.copy(r);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] |= 0xff000000u;
    }
    return out;
}

} // namespace

DeviceContext::~DeviceContext() = default;

// The cell is allocated once and only its content changes, so a pointer to it stays valid for the
// life of the context.
DeviceContextImpl::DeviceContextImpl() : handleCell(std::make_unique<QPainter*>(nullptr)) {}

DeviceContextImpl::~DeviceContextImpl() = default;

// Both pointers are borrowed and must stay valid until endPaint.
void DeviceContextImpl::beginPaint(QPainter* painter, const PaintStructure* paintStructure, float whole,
                                   float scale) {
    handle = painter;
    *handleCell = painter;
    paint = paintStructure;
    wholeScale = whole;
    scaleFactor = scale;
}

void DeviceContextImpl::endPaint() {
    handle = nullptr;
    *handleCell = nullptr;
    paint = nullptr;
}

void DeviceContextImpl::drawPicture(const Picture& picture) {
    if (!paint || !handle || !picture.buffer) return;
    const QImage image = wrapPicture(picture);
    // Written as !(x > 0) so that NaN is refused as well as zero and negative scales.
    if (image.isNull() || !(wholeScale > 0.0f) || !(scaleFactor > 0.0f)) return;
    // Rounded to logical units first, then to device pixels: 300 pixels at whole scale 2 and scale
    // factor 1.5 make 150 units and 225 device pixels, so the picture is scaled.
    const long logicalW = std::lround(picture.width / wholeScale);
    const long logicalH = std::lround(picture.height / wholeScale);
    const long deviceW = std::lround(logicalW * scaleFactor), deviceH = std::lround(logicalH * scaleFactor);
    GP::Rect dest = paint->rcPaint;
    // A zero right or bottom edge counts as no rectangle given; the far edges then come from the
    // picture's device size.
    if (dest.right == 0 || dest.bottom == 0) {
        dest.right = static_cast<int32_t>(deviceW);
        dest.bottom = static_cast<int32_t>(deviceH);
    }
    if (dest.isEmpty()) return;
    const QRect target(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top);
    handle->save();
    // The picture replaces what is there, alpha included, as a bitmap transfer does.
    handle->setCompositionMode(QPainter::CompositionMode_Source);
    // At equal sizes device and picture coordinates coincide, so target also serves as the source
    // rectangle.
    if (deviceW == picture.width && deviceH == picture.height) {
        if (picture.hasAlpha) {
            handle->drawImage(target.topLeft(), image, target);
        } else {
            // Qt takes the fourth byte of RGB32 pixels as alpha in places, and the cheap blends of opaque
            // pictures leave 0 there: the painted rectangle goes through one copy with that byte set.
            const QRect part = target.intersected(image.rect());
            if (!part.isEmpty()) handle->drawImage(part.topLeft(), opaqueCopy(image, part));
        }
    } else {
        // Turns device pixels into picture pixels: with scales 2 and 1.5, r is 1.33, and a span
        // from 30 to 90 reads 80 pixels from 40.
        const double r = double(wholeScale) / double(scaleFactor);
        const QRect source(int(std::lround(dest.left * r)), int(std::lround(dest.top * r)),
                           int(std::lround((dest.right - dest.left) * r)),
                           int(std::lround((dest.bottom - dest.top) * r)));
        // Used only to skip a rectangle wholly off the picture. The copy below takes all of
        // source, since stretching just the inside part to the target size would distort it.
        const QRect inside = source.intersected(image.rect());
        if (!inside.isEmpty()) {
            // The part that lies outside the picture stays transparent black, as in the copy it stands for.
            QImage part = picture.hasAlpha ? image.copy(source) : opaqueCopy(image, source);
            handle->drawImage(target.topLeft(),
                              part.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    handle->restore();
}

// Negative sizes become 0, which gives a null image; no painter is made then and handle stays
// null.
PictureDC::PictureDC(const Picture& picture)
    : bitmap_(std::make_unique<QImage>(std::max(picture.width, 0), std::max(picture.height, 0),
                                       QImage::Format_RGB32)) {
    if (!bitmap_->isNull()) {
        bitmap_->fill(Qt::black);
        painter_ = std::make_unique<QPainter>(bitmap_.get());
    }
    handle = painter_.get();
    *handleCell = handle;
    wholeScale = 1.0f;
    scaleFactor = 1.0f;
}

// The painter goes before the image it paints on, and handle and cell are cleared first so neither
// dangles. After takeBitmap nothing is left to do here.
PictureDC::~PictureDC() {
    if (bitmap_) {
        handle = nullptr;
        *handleCell = nullptr;
        painter_.reset();
        bitmap_.reset();
    }
}

QImage PictureDC::takeBitmap() {
    handle = nullptr;
    *handleCell = nullptr;
    // Painting must end before the image is moved out from under the painter. A second call
    // returns a null image.
    painter_.reset();
    QImage out = bitmap_ ? std::move(*bitmap_) : QImage();
    bitmap_.reset();
    return out;
}

} // namespace OV::UIA
