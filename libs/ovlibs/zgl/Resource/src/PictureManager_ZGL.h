// The picture manager of a resource manager: decoded "PICTURE" resources with the properties of the "PM"
// tables (alpha flag, frames, insets). Main thread.
#pragma once

#include "framework/PictureProperties_UIA.h"
#include "framework/Picture_UIA.h"
#include "zgl/Resource/src/ResourceManagerBase_ZGL.h"

namespace OV::ZGL {

namespace DETAIL {

// An entry's properties are the table's; once a picture is loaded every setter passes on to it as well.
class PictureEntry : public ResourceEntry<UIA::Picture>, public UIA::PictureProperties {
public:
    PictureEntry() = default;

    // Stores the picture and gives it every property of the entry.
    void setResource(std::unique_ptr<UIA::Picture> loaded) override;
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

    std::unique_ptr<DETAIL::PictureEntry> createEntry() override;
    std::unique_ptr<UIA::Picture> load(DETAIL::PictureEntry& entry, uint32_t id, uint8_t option) override;
    const char* tableType() const override { return "PM"; }
};

} // namespace OV::ZGL
