// Putting finished pictures on screen: the device context a window hands to its paint handler (a
// QPainter on the target its QBackingStore opened for the paint), the picture device context over a
// memory image, and the premultiplied image of a translucent (layered) surface. Main thread.
#pragma once

#include "gp/Rect_GP.h"

#include <QImage>

#include <memory>

class QPainter;

namespace OV::UIA {

class Picture;

// The picture's pixels as a QImage without a copy: ARGB32 when the picture has alpha, RGB32
// otherwise. Valid while the picture keeps its buffer; a picture without pixels gives a null image.
QImage wrapPicture(const Picture& picture);

// The picture in premultiplied alpha (each colour channel × alpha / 255, truncated), rows top to
// bottom, for a translucent surface. A picture without pixels gives a null image.
QImage premultipliedImage(const Picture& picture);

class DeviceContext {
public:
    DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    virtual ~DeviceContext();
    virtual void drawPicture(const Picture& picture) = 0;
    virtual float wholeScaleFactor() const = 0;
};

// The part of a paint the device context needs: the invalid rectangle in device pixels.
struct PaintStructure {
    GP::Rect rcPaint;
};

class DeviceContextImpl : public DeviceContext {
public:
    DeviceContextImpl();
    ~DeviceContextImpl() override;

    // Copies the picture into the invalid rectangle of the current paint: one to one when the
    // picture's device size equals its pixel size, else scaled by whole-number scale / scale factor.
    // Nothing happens outside a paint or for a picture without pixels.
    void drawPicture(const Picture& picture) override;
    float wholeScaleFactor() const override { return wholeScale; }

    // The window's paint handler fills these before the paint event and clears handle, cell and
    // paint afterwards (beginPaint / endPaint).
    void beginPaint(QPainter* painter, const PaintStructure* paintStructure, float whole, float scale);
    void endPaint();

    QPainter* handle = nullptr;
    // Holds the handle while painting, for code that keeps a pointer to it.
    std::unique_ptr<QPainter*> handleCell;
    const PaintStructure* paint = nullptr;
    float wholeScale = 1.0f;
    float scaleFactor = 1.0f;
};

// A device context over a memory image of a picture's size (the drag image).
class PictureDC : public DeviceContextImpl {
public:
    explicit PictureDC(const Picture& picture);
    ~PictureDC() override;

    // Ends drawing and hands over the image; the device context then has none.
    QImage takeBitmap();
    bool hasBitmap() const { return bitmap_ != nullptr; }

private:
    std::unique_ptr<QImage> bitmap_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace OV::UIA
