// The picture manager of a resource manager: decoded "PICTURE" resources with the properties of the "PM"
// tables (alpha flag, frames, insets). Main thread.
#pragma once

#include "framework/PictureProperties_UIA.h"
#include "framework/Picture_UIA.h"
#include "zgl/Resource/src/ResourceManagerBase_ZGL.h"

#include <string>

namespace OV::ZGL {

namespace DETAIL {

// An entry's properties are the table's; once a picture is loaded every setter passes on to it as well.
class PictureEntry : public ResourceEntry<UIA::Picture>, public UIA::PictureProperties {
public:
    PictureEntry() = default;

    // Stores the picture and gives it every property of the entry.
    void setResource(std::unique_ptr<UIA::Picture> loaded) override;
    // The entry's properties onto its loaded picture.
    void applyProperties();
    // The picture properties record of a "PM" table; afterwards the table's alpha flag holds.
    bool read(GP::Stream& stream) override;
    bool write(GP::Stream& stream) override;

    void setHasAlpha(bool value) override;
    void setOrientation(bool sideBySide) override;
    void setOrientationIndex(uint32_t value) override;
    void setFrameCount(uint32_t value) override;
    void setStretchVertical(bool value) override;
    void setStretchHorizontal(bool value) override;
    void setInsetTop(int32_t value) override;
    void setInsetBottom(int32_t value) override;
    void setInsetLeft(int32_t value) override;
    void setInsetRight(int32_t value) override;

    // Set for an entry no table listed: the first decode takes the alpha flag from the pixels.
    bool alphaFromImage = true;
};

} // namespace DETAIL

class PictureManager : public DETAIL::ResourceManagerBase<DETAIL::PictureEntry> {
public:
    PictureManager() = default;
    ~PictureManager() override = default;

    // The view sizes above 100 % whose pictures are drawn at their size, each as a resource of its own type
    // (pictureType) under the picture's id.
    static constexpr int32_t drawnPercents[] = {150, 200};
    // "PICTURE" for 100 %, "PICTURE150" for the pictures drawn at 150 %, and so on.
    static std::string pictureType(int32_t percent);

    std::unique_ptr<DETAIL::PictureEntry> createEntry() override;
    // The 100 % picture; at a scale above 100 % with its larger pixels (UIA::Picture::scaled) drawn at that
    // scale, where none was drawn at it the 100 % pixels resampled frame by frame, where that fails none.
    std::unique_ptr<UIA::Picture> load(DETAIL::PictureEntry& entry, uint32_t id, uint8_t option) override;
    const char* tableType() const override { return "PM"; }

    // The scale of the manager's owner in percent (1 to 1000; anything else counts as 100). The pictures
    // loaded from now on have their larger pixels of that size, and so have those already loaded, in place:
    // their users keep the pointer, and sizes, frames and insets stay the 100 % ones. At 100 % and below
    // they have none.
    void setScale(int32_t percent);
    int32_t scale() const { return scale_; }

private:
    void attachScaled(UIA::Picture& picture, const DETAIL::PictureEntry& entry, uint32_t id) const;

    int32_t scale_ = 100;
};

} // namespace OV::ZGL
