// The description that travels with a picture resource: alpha flag, frame layout and the insets of
// the nine-part stretch layout, with its 33-byte stored record. Main thread.
#pragma once

#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::UIA {

class PictureProperties {
public:
    // Bits of stretchFlags.
    static constexpr uint32_t stretchVerticalBit = 1;   // top and bottom insets in use
    static constexpr uint32_t stretchHorizontalBit = 2; // left and right insets in use
    static constexpr uint32_t recordVersion = 1;
    static constexpr uint32_t recordSize = 33;

    PictureProperties() = default;
    PictureProperties(const PictureProperties&) = default;
    PictureProperties& operator=(const PictureProperties&) = default;
    virtual ~PictureProperties();

    virtual void setHasAlpha(bool value);
    // true stacks the frames side by side (stored as 2), false top to bottom (1).
    virtual void setOrientation(bool sideBySide);
    virtual void setOrientationIndex(uint32_t value);
    virtual void setFrameCount(uint32_t value);
    virtual void setStretchVertical(bool value);
    virtual void setStretchHorizontal(bool value);
    virtual void setInsetTop(int32_t value);
    virtual void setInsetBottom(int32_t value);
    virtual void setInsetLeft(int32_t value);
    virtual void setInsetRight(int32_t value);
    // The stored record; neither reports stream errors (the caller checks the stream's state). The
    // version field is read and not checked.
    virtual bool read(GP::Stream& stream);
    virtual bool write(GP::Stream& stream);
    virtual void propertiesChanged() {}

    bool stacked() const { return orientation == 1; }
    // 0 and 1 both mean one frame.
    uint32_t frames() const { return frameCount == 0 ? 1 : frameCount; }

    bool hasAlpha = false;
    uint32_t orientation = 1;
    uint32_t frameCount = 0;
    uint32_t stretchFlags = 0;
    int32_t insetTop = 0;
    int32_t insetBottom = 0;
    int32_t insetLeft = 0;
    int32_t insetRight = 0;
};

} // namespace OV::UIA
