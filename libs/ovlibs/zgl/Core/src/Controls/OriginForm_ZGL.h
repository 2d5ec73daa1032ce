// The form a list control embeds for its cell editors: it follows the list's scroll offset and neither
// paints nor takes events outside the list's visible area. Every point, rectangle, region and event is
// translated between the list's coordinates and the form's own. Main thread.
#pragma once

#include "zgl/Core/src/Forms/Form_ZGL.h"

namespace OV::ZGL::DETAIL {

class OriginForm : public Form {
public:
    // All three belong to the owning list, which outlives the form. The view is in the list's owner-form
    // coordinates, the offsets are 0 or negative, the control rectangle is the list's place in its owner.
    OriginForm(const GP::Rect& view, const int32_t& scrollX, const int32_t& scrollY,
               const GP::Rect& controlRect)
        : view_(view), scrollX_(scrollX), scrollY_(scrollY), controlRect_(controlRect) {}

    bool onEvent(uint32_t id, UIA::EventData* data) override;
    Size getSize() const override;
    void setSize(int32_t width, int32_t height) override;
    void requestSize(int32_t width, int32_t height) override;
    void setDefaultSize(int32_t width, int32_t height) override;
    bool getOpaqueRegion(GP::Region& out) override;
    bool getDirtyRegion(GP::Region& out) override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;
    void pointToScreen(Point& p) override;
    void pointToWindow(Point& p) override;
    void pointToFrame(Point& p) override;
    void rectToScreen(GP::Rect& r) override;
    void rectToWindow(GP::Rect& r) override;
    void rectToFrame(GP::Rect& r) override;
    Control* findFocusTargetAt(const Point& p, int32_t& part) override;

    // The visible part in the form's unscrolled coordinates (relative to the list's top-left corner).
    GP::Rect visiblePart() const;

private:
    bool insideVisible(int32_t x, int32_t y) const;

    const GP::Rect& view_;
    const int32_t& scrollX_;
    const int32_t& scrollY_;
    const GP::Rect& controlRect_;
};

} // namespace OV::ZGL::DETAIL
