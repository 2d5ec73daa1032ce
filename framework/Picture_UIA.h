// The drawing surface of the user interface: 32-bit pixels 0xAARRGGBB (straight alpha, rows top to
// bottom, stride width × 4) behind 40 bytes of header space, with a local origin, an optional clip
// rectangle and the drawing primitives the controls use. Main thread.
#pragma once

#include "framework/PictureProperties_UIA.h"
#include "gp/Rect_GP.h"
#include "gp/Stream_GP.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::UIA {

struct PicturePoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

class Picture : public PictureProperties {
public:
    static constexpr uint32_t headerSize = 40;
    // Largest allocation a picture makes (header included).
    static constexpr uint64_t maxAllocation = uint64_t{1} << 28;

    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() override;

    // Makes room for w × h pixels (contents undefined); keeps a large enough buffer unless shrink.
    // A refused (negative, over the cap) or failed allocation answers false and leaves no buffer.
    virtual bool allocate(int32_t w, int32_t h, bool shrink);

    // allocate, then size w × h, origin (0, 0), clipping off.
    bool resize(int32_t w, int32_t h, bool shrink);
    void setClipRect(const GP::Rect& r);
    void resetClip();
    void setOrigin(PicturePoint p);
    bool isOpaque() const { return opaque; }
    void setOpaque(bool value) { opaque = value; }
    int32_t frameWidth() const;
    int32_t frameHeight() const;
    // Top-left of frame `index` (clamped to the last frame) in pixel coordinates.
    PicturePoint frameOffset(uint32_t index) const;
    uint32_t partMask(uint32_t frame) const { return frame < partMasks.size() ? partMasks[frame] : 0; }

    // Every pixel of the buffer, ignoring origin and clip.
    void fill(uint32_t colour);
    void blendPixel(int32_t x, int32_t y, uint32_t colour);
    // From (x0, y0) towards (x1, y1), the end point excluded. On the larger pixels the line is drawn at
    // that size: one pixel's width there, from the middle of the first pixel's block towards the middle of
    // the last one's.
    void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
    // The span [x, x + length) (or [x + length, x) for a negative length) of row y.
    void drawHorizontalLine(int32_t x, int32_t y, int32_t length, uint32_t colour);
    void drawVerticalLine(int32_t x, int32_t y, int32_t length, uint32_t colour);
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void invertRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void flipVertical();
    // Blends a square of side 2 about (cx, cy) (local, between pixels), each pixel by the part of it that
    // the square covers, inside clip and the drawing limit: the pen of anti-aliased lines. On the larger
    // pixels the square is as large there, about the same point.
    void blendSquare(float cx, float cy, const GP::Rect& clip, uint32_t colour);

    // The unclipped forms check nothing: every pixel they touch must lie inside the picture.
    void drawLineUnclipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
    void drawHorizontalLineUnclipped(int32_t x, int32_t y, int32_t length, uint32_t colour);
    void drawVerticalLineUnclipped(int32_t x, int32_t y, int32_t length, uint32_t colour);
    void drawRectUnclipped(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    void fillRectUnclipped(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);

    // Decodes PNG, JPEG or TGA data from the stream's position, trying the decoders in that order
    // (TGA has no signature, so it comes last). With detectAlpha the alpha flag is set from the
    // pixels; otherwise it is cleared. False when no decoder accepts the data.
    bool loadFromStream(GP::Stream& stream, bool detectAlpha);
    bool loadPng(GP::Stream& stream, bool detectAlpha);
    bool loadJpeg(GP::Stream& stream, bool detectAlpha);
    bool loadTga(GP::Stream& stream, bool detectAlpha);
    // Largest side a decoded picture may have.
    static constexpr uint32_t maxLoadSide = 32767;

    // Copies (or blends, for a source with alpha) w × h source pixels from (sx, sy) to (x, y),
    // limited to both pictures' pixels; the clip rectangle is not applied (see PictureCombiner).
    void copyRect(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx, int32_t sy);

    // Local rectangle that holds the picture's pixels.
    GP::Rect localBounds() const { return {-origin.x, -origin.y, width - origin.x, height - origin.y}; }
    // The rectangle drawing is limited to: the clip when on, else the local bounds.
    GP::Rect drawLimit() const { return clipEnabled ? clip : localBounds(); }
    uint32_t* pixelAt(int32_t x, int32_t y) const {
        return reinterpret_cast<uint32_t*>(pixels) + (int64_t{origin.y} + y) * width + origin.x + x;
    }

    // The picture's pixels at a larger view size, beside its own: geometry (size, frames, insets, origin,
    // clip) stays in the picture's pixels, and the larger pixels of each of them lie at the percent
    // (scaledSide), frame by frame. A picture with them is drawn at both sizes: every primitive and every
    // copy lands on the larger pixels too, taken from a source's larger pixels of the same percent where it
    // has them, else from its own pixels repeated.
    bool setScaled(int32_t percent);
    void dropScaled();
    // The larger pixels' coordinate of one of the picture's pixel coordinates (0 to its side).
    int32_t scaledX(int32_t x) const;
    int32_t scaledY(int32_t y) const;
    // A pixel written directly (through pixelAt) reaches the larger pixels: its block takes its value.
    void refreshScaled(int32_t x, int32_t y);
    // The larger pixels of a local rectangle (its blocks, inside the larger picture); empty without them.
    GP::Rect scaledRect(const GP::Rect& local) const;
    // A local position between pixels on the larger pixels (continuous; blocks' edges on their edges).
    float scaledAtX(float x) const;
    float scaledAtY(float y) const;
    std::unique_ptr<Picture> scaled;
    int32_t scaledPercent = 100;

    std::unique_ptr<uint8_t[]> buffer;
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t capacity = 0;
    uint32_t pixelOffset = headerSize;
    bool opaque = false;
    bool clipEnabled = false;
    GP::Rect clip;
    PicturePoint origin;
    std::vector<uint32_t> partMasks;

private:
    // The larger pixels of the rectangle (local coordinates, inside the picture) blended with the colour.
    void fillScaled(const GP::Rect& local, uint32_t colour);
    void invertScaled(const GP::Rect& local);
    void copyScaled(const GP::Rect& local, const Picture& source, int32_t sx, int32_t sy);
    void blendPixelUnclipped(int32_t x, int32_t y, uint32_t colour);
    // The picture's own pixel only, not its larger pixels.
    void blendOwnPixel(int32_t x, int32_t y, uint32_t colour);
    // The larger pixels of a line that the picture's own walk draws inside the local limit.
    void lineScaled(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const GP::Rect& limit, uint32_t colour);
    void blendSpan(uint32_t* p, int32_t n, uint32_t colour);
    template <bool Checked> void walkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
};

// Normalises a rectangle given by position and a signed size.
GP::Rect normalisedRect(int32_t x, int32_t y, int32_t w, int32_t h);
GP::Rect intersection(const GP::Rect& a, const GP::Rect& b);

} // namespace OV::UIA
