// Frame by frame resampling of picture strips through Qt's smooth scaler (premultiplied, so transparent
// pixels lend no colour to their neighbours).
#include "framework/PictureScale_UIA.h"

#include <QImage>

#include <cstring>

namespace OV::UIA {

namespace {

// No buffer at all, as a picture that was never sized.
void clear(Picture& p) {
    p.buffer.reset();
    p.pixels = nullptr;
    p.width = p.height = 0;
    p.capacity = 0;
    p.resetClip();
    p.setOrigin({0, 0});
}

} // namespace

bool scalePictureFrames(const Picture& source, uint32_t frameCount, uint32_t orientation, int32_t percent,
                        Picture& out) {
    clear(out);
    if (source.pixels == nullptr || source.width <= 0 || source.height <= 0 || percent < 1 || percent > 1000)
        return false;
    const int32_t frames = frameCount > 1 ? static_cast<int32_t>(frameCount) : 1;
    const bool stacked = orientation == 1;
    const int32_t frameW = stacked ? source.width : source.width / frames;
    const int32_t frameH = stacked ? source.height / frames : source.height;
    const int32_t w = scaledSide(frameW, percent), h = scaledSide(frameH, percent);
    if (frameW <= 0 || frameH <= 0 || w <= 0 || h <= 0) return false;
    const int64_t outW = stacked ? w : int64_t{w} * frames, outH = stacked ? int64_t{h} * frames : h;
    if (outW > Picture::maxLoadSide || outH > Picture::maxLoadSide ||
        uint64_t(outW) * uint64_t(outH) * 4 + Picture::headerSize > Picture::maxAllocation)
        return false;
    if (!out.resize(static_cast<int32_t>(outW), static_cast<int32_t>(outH), true)) return false;
    // Read with its alpha whatever the flag says: a freshly decoded picture has the flag of its table yet.
    const QImage whole = QImage(static_cast<const uchar*>(source.pixels), source.width, source.height,
                                qsizetype(source.width) * 4, QImage::Format_ARGB32)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int32_t f = 0; f < frames; ++f) {
        const QRect from(stacked ? 0 : f * frameW, stacked ? f * frameH : 0, frameW, frameH);
        const QImage frame = whole.copy(from)
                                 .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        if (frame.width() != w || frame.height() != h) {
            clear(out);
            return false;
        }
        const int32_t x0 = stacked ? 0 : f * w, y0 = stacked ? f * h : 0;
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(out.pixelAt(x0, y0 + y), frame.constScanLine(y), size_t(w) * 4);
    }
    return true;
}

} // namespace OV::UIA
