// A text on a background (nothing, a colour, one frame of a picture strip, or a stretched picture); also a
// picture holder whose frame program code steps (busy indicators). Lies under the other controls of its
// form and takes no input of its own. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Detail/TextPanelItem_ZGL.h"

#include <cstdint>
#include <string_view>

namespace OV::ZGL {

class LabelControl : public Control {
public:
    static constexpr uint32_t labelRecordVersion = 2;
    static const char* typeName() { return "Label"; }
    static Control* create() { return new LabelControl; }

    LabelControl();
    ~LabelControl() override;

    bool isTransparent() const override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void draw(UIA::Picture& picture) override;
    // Versions 0 to 2 after the base record; a newer one ends the process.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;

    // Each setter that changes something sizes the label to its picture and redraws it.
    bool setText(std::string_view value);
    void setTextCString(const char* value);
    void setFontId(uint32_t fontId);
    void setPictureId(uint32_t pictureId);
    void setBackgroundKind(uint32_t kind);
    void setBackgroundColour(uint32_t colour);
    void setHorizontalAlignment(uint32_t align);
    void setVerticalAlignment(uint32_t align);
    void setLeftMargin(int32_t margin);
    // Redraws without fitting: the frame of a strip whose frames share one size.
    void setFrame(uint32_t value);
    const UIA::Picture* picture() const { return item.picture.get(); }
    // The font the text is measured and drawn with; null when none is held.
    Font* textFont() { return item.fontRef().get(); }

    DETAIL::TextPanelItem item;
    uint32_t frame = 0;

private:
    void fitAndInvalidate();
};

} // namespace OV::ZGL
