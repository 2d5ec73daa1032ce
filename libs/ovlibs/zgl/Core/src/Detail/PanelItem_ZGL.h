// The background a control or form paints before anything else: nothing, a solid colour, one frame of a
// picture at the top-left, or a picture frame stretched over the rectangle. Main thread.
#pragma once

#include "framework/Picture_UIA.h"
#include "gp/Rect_GP.h"
#include "gp/Stream_GP.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceRef_ZGL.h"

#include <cstdint>

namespace OV::ZGL::DETAIL {

class PanelItem {
public:
    enum Kind : uint32_t { NoPanel = 0, SolidPanel = 1, PicturePanel = 2, StretchedPanel = 3 };
    static constexpr uint32_t recordVersion = 1;

    PanelItem() = default;
    virtual ~PanelItem() = default;

    // Versions 0 and 1; a newer one ends the process ("Invalid Panel Item resource version!").
    virtual bool readFromResource(GP::Stream& stream);
    virtual bool writeToResource(GP::Stream& stream);

    bool setKind(uint32_t value);
    bool setColour(uint32_t value);
    // Kind, picture id (nothing acquired or released) and colour; true when kind or colour changed.
    bool copySettings(const PanelItem& other);
    bool loadPicture(PictureManager* manager, uint8_t option);
    void releasePicture(PictureManager* manager);
    // Sizes the rectangle to the picture's frame (kinds 2 and 3), so that a form fits its background.
    void fitRectToPicture(GP::Rect& rect) const;
    // Frame `frame` into r, drawn only inside the clip rectangle c.
    void draw(UIA::Picture& picture, const GP::Rect& r, uint32_t frame, const GP::Rect& c);

    ResourceRef<UIA::Picture, PictureManager> picture;
    uint32_t kind = NoPanel;
    uint32_t colour = 0xFFB0B0B0;
};

} // namespace OV::ZGL::DETAIL
