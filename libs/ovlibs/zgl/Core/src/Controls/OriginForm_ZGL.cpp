// The list's embedded form: translation by the scroll offset and clipping to the list's visible area.
#include "zgl/Core/src/Controls/OriginForm_ZGL.h"

#include "framework/DragDrop_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"

namespace OV::ZGL::DETAIL {

// Subtracting the list's top-left corner turns the view from owner-form coordinates into
// list-relative ones. With the view at {110, 60, 300, 200} and the list at (100, 50) the result is
// {10, 10, 200, 150}.
GP::Rect OriginForm::visiblePart() const {
    return {view_.left - controlRect_.left, view_.top - controlRect_.top, view_.right - controlRect_.left,
            view_.bottom - controlRect_.top};
}

// The right and bottom edges lie outside, so neighbouring areas never both claim a pixel.
bool OriginForm::insideVisible(int32_t x, int32_t y) const {
    const GP::Rect v = visiblePart();
    return x >= v.left && x < v.right && y >= v.top && y < v.bottom;
}

bool OriginForm::onEvent(uint32_t id, UIA::EventData* data) {
    if (id >= 1000 && id <= 1099 && data != nullptr) {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        // A control holding the capture keeps getting translated events outside the visible part,
        // so a drag that leaves the list is not cut off.
        if (insideVisible(mouse->x, mouse->y) || captureControl != nullptr) {
            // The offsets are 0 or negative, so subtracting them leads into the form: x 20 with an
            // offset of -50 becomes 70. The caller's record is changed in place and must be put
            // back after the call.
            mouse->x -= scrollX_;
            mouse->y -= scrollY_;
            const bool handled = Form::onEvent(id, data);
            mouse->x += scrollX_;
            mouse->y += scrollY_;
            return handled;
        }
        // Over the hidden part a press or move reaches the form as a leave, so no control scrolled
        // out of view reacts to it.
        if (id == UIA::EventId::mouseButton || id == UIA::EventId::mouseMove)
            return Form::onEvent(UIA::EventId::mouseLeave, data);
        return Form::onEvent(id, data);
    }
    switch (id) {
    case UIA::EventId::dragOver: {
        auto* drag = static_cast<UIA::DragEventData*>(data);
        if (drag == nullptr || !insideVisible(drag->x, drag->y)) return false;
        drag->x -= scrollX_;
        drag->y -= scrollY_;
        const bool handled = Form::onEvent(id, data);
        drag->x += scrollX_;
        drag->y += scrollY_;
        return handled;
    }
    // Drops are refused here and never reach the form's controls, although dragOver is passed on.
    case UIA::EventId::drop:
        return false;
    case ControlEvent::hintQuery: {
        auto* query = static_cast<HintQueryEventData*>(data);
        if (query == nullptr) return false;
        if (insideVisible(query->x, query->y)) {
            query->x -= scrollX_;
            query->y -= scrollY_;
            const bool handled = Form::onEvent(id, data);
            query->x += scrollX_;
            query->y += scrollY_;
            return handled;
        }
        // Outside the visible part no control is asked; the form answers with its own name, or not
        // at all when that is empty.
        if (name.empty()) return false;
        query->text = name;
        query->answered = true;
        query->formName = true;
        return true;
    }
    case ControlEvent::changed:
        if (captureControl != nullptr) releaseMouseCapture();
        return Form::onEvent(id, data);
    default:
        return Form::onEvent(id, data);
    }
}

// The size is that of the list's view, so the numbers given to setSize() do not alter this answer.
Size OriginForm::getSize() const {
    return {view_.right - view_.left, view_.bottom - view_.top};
}

void OriginForm::setSize(int32_t width, int32_t height) {
    Form::setSize(width, height);
    invalidateAll();
}

void OriginForm::requestSize(int32_t width, int32_t height) {
    Form::requestSize(width, height);
    invalidateAll();
}

void OriginForm::setDefaultSize(int32_t width, int32_t height) {
    Form::setDefaultSize(width, height);
    invalidateAll();
}

bool OriginForm::getOpaqueRegion(GP::Region& out) {
    const GP::Rect v = visiblePart();
    if (Form::getOpaqueRegion(out)) {
        out.translate(-scrollX_, -scrollY_);
        GP::Region visible;
        setRegionToRect(visible, v);
        out.intersect(out, visible);
        return !out.isEmpty();
    }
    const GP::Rect r{0, 0, v.right, v.bottom};
    setRegionToRect(out, r);
    return !r.isEmpty();
}

bool OriginForm::getDirtyRegion(GP::Region& out) {
    // Read before the base call, so the test below uses the state at entry whatever that call does
    // to the flag.
    const bool whole = allDirty;
    if (!Form::getDirtyRegion(out)) return false;
    // A wholly dirty form hands on the base's region without translation or clipping.
    if (whole) return true;
    // From form to list coordinates the offset is added: rows 80 to 100 with a vertical offset of
    // -50 become 30 to 50. Changes scrolled out of view leave an empty region and the answer
    // false.
    out.translate(scrollX_, scrollY_);
    GP::Region visible;
    setRegionToRect(visible, visiblePart());
    out.intersect(out, visible);
    return !out.isEmpty();
}

bool OriginForm::paint(UIA::Picture& picture, const GP::Region& region) {
    const GP::Rect v = visiblePart();
    // The clip is set before the origin moves because the visible part is in unscrolled
    // coordinates.
    UIA::ScopedPictureClip keep(picture, v);
    if (scrollX_ == 0 && scrollY_ == 0) return Form::paint(picture, region);
    picture.setOrigin({picture.origin.x + scrollX_, picture.origin.y + scrollY_});
    GP::Region moved;
    region.copyTo(moved);
    // The region moves against the origin so that both still mean the same pixels; it is const,
    // hence the copy.
    moved.translate(-scrollX_, -scrollY_);
    return Form::paint(picture, moved);
}

// Outward conversions add the scroll offset first, since the base knows only unscrolled places.
void OriginForm::pointToScreen(Point& p) {
    p.x += scrollX_;
    p.y += scrollY_;
    Form::pointToScreen(p);
}

void OriginForm::pointToWindow(Point& p) {
    p.x += scrollX_;
    p.y += scrollY_;
    Form::pointToWindow(p);
}

void OriginForm::pointToFrame(Point& p) {
    p.x += scrollX_;
    p.y += scrollY_;
    Form::pointToFrame(p);
}

namespace {
void shift(GP::Rect& r, int32_t dx, int32_t dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}
} // namespace

void OriginForm::rectToScreen(GP::Rect& r) {
    shift(r, scrollX_, scrollY_);
    Form::rectToScreen(r);
}

void OriginForm::rectToWindow(GP::Rect& r) {
    shift(r, scrollX_, scrollY_);
    Form::rectToWindow(r);
}

void OriginForm::rectToFrame(GP::Rect& r) {
    shift(r, scrollX_, scrollY_);
    Form::rectToFrame(r);
}

// The inverse of the outward conversions: the point comes in list coordinates and is taken into
// the form's own.
Control* OriginForm::findFocusTargetAt(const Point& p, int32_t& part) {
    return Form::findFocusTargetAt({p.x - scrollX_, p.y - scrollY_}, part);
}

} // namespace OV::ZGL::DETAIL
