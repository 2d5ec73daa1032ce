// The scroll pane's layout (view and bars from the insets, margins and content size), clamped scrolling,
// the thumbs' placement and the drawing of bars and corner.
#include "zgl/Core/src/Controls/ScrollablePane_ZGL.h"

#include "framework/PictureCombiner_UIA.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace OV::ZGL::DETAIL {

namespace {
int32_t width(const GP::Rect& r) {
    return r.right - r.left;
}
int32_t height(const GP::Rect& r) {
    return r.bottom - r.top;
}
// A panel item fills the clip rectangle it is given: it must be the part cut to the drawing limit.
void drawPart(UIA::Picture& picture, ScrollBarPart& part) {
    const GP::Rect limit = picture.drawLimit();
    const GP::Rect c{std::max(part.rect.left, limit.left), std::max(part.rect.top, limit.top),
                     std::min(part.rect.right, limit.right), std::min(part.rect.bottom, limit.bottom)};
    if (!c.isEmpty()) part.item.draw(picture, part.rect, 0, c);
}
} // namespace

ScrollablePane::ScrollablePane(GP::Rect& owner) : ownerRect(owner) {
    for (uint32_t i = 0; i < partCount; ++i) {
        parts[i].item.kind =
            (i == HorizontalTrack || i == VerticalTrack) ? PanelItem::NoPanel : PanelItem::SolidPanel;
        if (i != Corner && i != HorizontalTrack && i != VerticalTrack) parts[i].item.colour = 0xff516861;
    }
    setBarThickness(12);
}

ScrollablePane& defaultScrollablePane() {
    static GP::Rect empty{0, 0, 0, 0};
    static StaticScrollablePaneInitializer pane(empty);
    return pane;
}

namespace {
// Made during static initialisation, before main, as the style every list copies.
[[maybe_unused]] const ScrollablePane& defaultPaneAtStart = defaultScrollablePane();
} // namespace

void ScrollablePane::applyDefaultStyle() {
    const ScrollablePane& d = defaultScrollablePane();
    if (&d == this) return;
    buttonSpacing = d.buttonSpacing;
    buttonMode = d.buttonMode;
    verticalBarMode = d.verticalBarMode;
    horizontalBarMode = d.horizontalBarMode;
    cornerMode = d.cornerMode;
    wheelMode = d.wheelMode;
    fineDragFactorX = d.fineDragFactorX;
    fineDragFactorY = d.fineDragFactorY;
    for (uint32_t i = 0; i < partCount; ++i) {
        parts[i].item.picture.id = d.parts[i].item.picture.id;
        parts[i].item.kind = d.parts[i].item.kind;
        parts[i].item.colour = d.parts[i].item.colour;
    }
    marginHorizontalLeft = d.marginHorizontalLeft;
    marginVerticalTop = d.marginVerticalTop;
    marginHorizontalRight = d.marginHorizontalRight;
    marginVerticalBottom = d.marginVerticalBottom;
    setBarThickness(d.barThickness());
    setPartsColour(d.parts[VerticalThumb].item.colour);
    if (thumbInsetAlong != d.thumbInsetAlong || thumbInsetAcross != d.thumbInsetAcross) {
        thumbInsetAlong = d.thumbInsetAlong;
        thumbInsetAcross = d.thumbInsetAcross;
        updateThumbs();
        redraw();
    }
    frameInsets = d.frameInsets;
    contentInsets = d.contentInsets;
}

void ScrollablePane::setBarThickness(int32_t value) {
    auto& p = parts;
    for (uint32_t i : {HorizontalThumb, HorizontalTrack})
        p[i].rect.bottom = p[i].rect.top + value;
    for (uint32_t i : {VerticalThumb, VerticalTrack})
        p[i].rect.right = p[i].rect.left + value;
    for (uint32_t i : {LeftButton, RightButton, UpButton, DownButton, Corner, SecondLeftButton,
                       SecondRightButton, SecondUpButton, SecondDownButton}) {
        p[i].rect.right = p[i].rect.left + value;
        p[i].rect.bottom = p[i].rect.top + value;
    }
}

void ScrollablePane::setPartsColour(uint32_t argb) {
    for (uint32_t i = 0; i < partCount; ++i)
        if (i != Corner && i != HorizontalTrack && i != VerticalTrack) parts[i].item.colour = argb;
}

void ScrollablePane::setVerticalScrollBarMode(uint32_t mode) {
    if (mode == verticalBarMode) return;
    verticalBarMode = mode;
    updateScroll();
    redraw();
}

void ScrollablePane::setHorizontalScrollBarMode(uint32_t mode) {
    if (mode == horizontalBarMode) return;
    horizontalBarMode = mode;
    updateScroll();
    redraw();
}

void ScrollablePane::setBarMargins(int32_t horizontalLeft, int32_t verticalTop, int32_t horizontalRight,
                                   int32_t verticalBottom) {
    if (marginHorizontalLeft == horizontalLeft && marginVerticalTop == verticalTop &&
        marginHorizontalRight == horizontalRight && marginVerticalBottom == verticalBottom)
        return;
    marginHorizontalLeft = horizontalLeft;
    marginVerticalTop = verticalTop;
    marginHorizontalRight = horizontalRight;
    marginVerticalBottom = verticalBottom;
    updateScroll();
    redraw();
}

void ScrollablePane::scrollTo(int32_t x, int32_t y, bool unclamped) {
    if (!unclamped) {
        int32_t cw = 0, ch = 0;
        getContentSize(cw, ch);
        x = std::clamp(x, std::min(0, width(view) - cw), 0);
        y = std::clamp(y, std::min(0, height(view) - ch), 0);
    }
    if (x == scrollX && y == scrollY) return;
    scrollX = x;
    scrollY = y;
    updateThumbs();
    redraw();
}

void ScrollablePane::updateScroll() {
    const GP::Rect& R = ownerRect;
    const int32_t T = topInset(), B = bottomInset(), L = leftInset(), Rt = rightInset();
    verticalShown = verticalBarMode == 2;
    horizontalShown = horizontalBarMode == 2;
    const int32_t barWidth = width(parts[VerticalTrack].rect);
    const int32_t barHeight = height(parts[HorizontalTrack].rect);
    int32_t vLength = height(R) - marginVerticalTop - marginVerticalBottom - T - B;
    int32_t hLength = width(R) - marginHorizontalLeft - marginHorizontalRight - L - Rt;
    int32_t viewW = width(R) - contentInsets.left - contentInsets.right - L - Rt;
    int32_t viewH = height(R) - contentInsets.top - contentInsets.bottom - T - B;
    int32_t cw = 0, ch = 0;
    getContentSize(cw, ch);
    if (verticalBarMode == 1 && ch > viewH) verticalShown = true;
    if (verticalShown) {
        hLength -= barWidth;
        viewW -= barWidth;
    }
    if (horizontalBarMode == 1 && cw > viewW) horizontalShown = true;
    if (horizontalShown) {
        vLength -= barHeight;
        viewH -= barHeight;
    }
    if (verticalBarMode != 0 && horizontalShown && !verticalShown && ch > viewH) {
        verticalShown = true;
        hLength -= barWidth;
        viewW -= barWidth;
    }
    if (cornerMode == 2 && verticalShown != horizontalShown) {
        if (verticalShown) vLength -= barHeight;
        if (horizontalShown) hLength -= barWidth;
    }
    view.left = R.left + L + contentInsets.left;
    view.top = R.top + T + contentInsets.top;
    view.right = view.left + std::max(0, viewW);
    view.bottom = view.top + std::max(0, viewH);
    if (verticalShown) {
        GP::Rect& t = parts[VerticalTrack].rect;
        t = {R.right - Rt - barWidth, R.top + T + marginVerticalTop, R.right - Rt,
             R.top + T + marginVerticalTop + vLength};
    }
    if (horizontalShown) {
        GP::Rect& t = parts[HorizontalTrack].rect;
        t = {R.left + L + marginHorizontalLeft, R.bottom - B - barHeight,
             R.left + L + marginHorizontalLeft + hLength, R.bottom - B};
    }
    GP::Rect& corner = parts[Corner].rect;
    corner.left = R.right - barWidth - Rt;
    corner.top = R.bottom - barHeight - B;
    corner.right = corner.left + barWidth;
    corner.bottom = corner.top + barHeight;
    if (verticalShown || horizontalShown) {
        getContentSize(cw, ch);
        scrollX = std::max(scrollX, std::min(0, width(view) - cw));
        scrollY = std::max(scrollY, std::min(0, height(view) - ch));
        scrollX = std::min(scrollX, 0);
        scrollY = std::min(scrollY, 0);
    }
    updateThumbs();
}

void ScrollablePane::updateThumbs() {
    int32_t cw = 0, ch = 0;
    getContentSize(cw, ch);
    auto place = [&](bool vertical) {
        const GP::Rect& track = parts[vertical ? VerticalTrack : HorizontalTrack].rect;
        GP::Rect& thumb = parts[vertical ? VerticalThumb : HorizontalThumb].rect;
        thumb = track;
        if (vertical) {
            thumb.left += thumbInsetAcross;
            thumb.right -= thumbInsetAcross;
            thumb.top += thumbInsetAlong;
            thumb.bottom -= thumbInsetAlong;
        } else {
            thumb.top += thumbInsetAcross;
            thumb.bottom -= thumbInsetAcross;
            thumb.left += thumbInsetAlong;
            thumb.right -= thumbInsetAlong;
        }
        const int32_t viewSize = vertical ? height(view) : width(view);
        const int32_t content = vertical ? ch : cw;
        const int32_t minimum = vertical ? minimumThumbHeight : minimumThumbWidth;
        const int32_t range = std::max(0, vertical ? height(thumb) : width(thumb));
        if (viewSize <= 0) return;
        const double ratio = content > 0 ? static_cast<double>(viewSize) / content : 1.0;
        int32_t length =
            minimum > range ? 0 : std::min(range, std::max(static_cast<int32_t>(range * ratio), minimum));
        int32_t start = 0;
        if (content > viewSize)
            start = static_cast<int32_t>((int64_t{range - length} * -(vertical ? scrollY : scrollX)) /
                                         (content - viewSize));
        if (vertical) {
            thumb.top += start;
            thumb.bottom = thumb.top + length;
        } else {
            thumb.left += start;
            thumb.right = thumb.left + length;
        }
    };
    if (verticalShown) place(true);
    if (horizontalShown) place(false);
}

void ScrollablePane::drawBar(UIA::Picture& picture, bool vertical) {
    ScrollBarPart& track = parts[vertical ? VerticalTrack : HorizontalTrack];
    ScrollBarPart& thumb = parts[vertical ? VerticalThumb : HorizontalThumb];
    drawPart(picture, track);
    drawPart(picture, thumb);
}

void ScrollablePane::drawCorner(UIA::Picture& picture) {
    drawPart(picture, parts[Corner]);
}

void ScrollablePane::draw(UIA::Picture& picture, const GP::Region& region) {
    forEachRect(region, [&](const GP::Rect& r) {
        UIA::ScopedPictureClip clip(picture, r);
        if (verticalShown) drawBar(picture, true);
        if (horizontalShown) drawBar(picture, false);
        if (verticalShown && horizontalShown) drawCorner(picture);
    });
}

bool ScrollablePane::readFromResource(GP::Stream& stream) {
    if (stream.readUInt32() != 1 || stream.hasFailed()) return false;
    for (uint32_t i = 0; i <= Corner; ++i)
        if (!parts[i].item.readFromResource(stream)) return false;
    const int32_t thickness = stream.readInt32();
    buttonSpacing = stream.readInt32();
    thumbInsetAlong = stream.readInt32();
    thumbInsetAcross = stream.readInt32();
    marginHorizontalLeft = stream.readInt32();
    marginVerticalTop = stream.readInt32();
    marginHorizontalRight = stream.readInt32();
    marginVerticalBottom = stream.readInt32();
    for (GP::Rect* r : {&frameInsets, &contentInsets}) {
        r->left = stream.readInt32();
        r->top = stream.readInt32();
        r->right = stream.readInt32();
        r->bottom = stream.readInt32();
    }
    buttonMode = stream.readUInt32();
    verticalBarMode = stream.readUInt32();
    horizontalBarMode = stream.readUInt32();
    cornerMode = stream.readUInt32();
    if (stream.hasFailed()) return false;
    setBarThickness(thickness);
    return true;
}

bool ScrollablePane::writeToResource(GP::Stream& stream) {
    stream.writeUInt32(1);
    for (uint32_t i = 0; i <= Corner; ++i)
        parts[i].item.writeToResource(stream);
    stream.writeInt32(barThickness());
    stream.writeInt32(buttonSpacing);
    stream.writeInt32(thumbInsetAlong);
    stream.writeInt32(thumbInsetAcross);
    stream.writeInt32(marginHorizontalLeft);
    stream.writeInt32(marginVerticalTop);
    stream.writeInt32(marginHorizontalRight);
    stream.writeInt32(marginVerticalBottom);
    for (const GP::Rect* r : {&frameInsets, &contentInsets}) {
        stream.writeInt32(r->left);
        stream.writeInt32(r->top);
        stream.writeInt32(r->right);
        stream.writeInt32(r->bottom);
    }
    stream.writeUInt32(buttonMode);
    stream.writeUInt32(verticalBarMode);
    stream.writeUInt32(horizontalBarMode);
    stream.writeUInt32(cornerMode);
    return !stream.hasFailed();
}

void ScrollablePane::loadPictures(ResourceManager* manager) {
    PictureManager* pictures = manager != nullptr ? manager->pictureManager() : nullptr;
    for (ScrollBarPart& part : parts) {
        if (part.item.picture.id == 0 || part.item.picture.get() != nullptr) continue;
        if (pictures == nullptr) continue;
        part.item.loadPicture(pictures, 0);
        part.item.fitRectToPicture(part.rect);
    }
    updateScroll();
}

void ScrollablePane::releasePictures(ResourceManager* manager) {
    PictureManager* pictures = manager != nullptr ? manager->pictureManager() : nullptr;
    for (ScrollBarPart& part : parts)
        part.item.releasePicture(pictures);
}

// ---- input -----------------------------------------------------------------------------------------------

namespace {
constexpr uint32_t shiftBit = 1u << 28, ctrlBit = 1u << 29;
bool inside(const GP::Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
// A thumb shorter than 16 pixels is still grabbed within 16 pixels around its centre.
GP::Rect thumbHitRect(GP::Rect r, bool vertical) {
    if (vertical && r.bottom - r.top < 16) {
        const int32_t c = (r.top + r.bottom) / 2;
        r.top = c - 8;
        r.bottom = c + 8;
    } else if (!vertical && r.right - r.left < 16) {
        const int32_t c = (r.left + r.right) / 2;
        r.left = c - 8;
        r.right = c + 8;
    }
    return r;
}
int32_t nearest(float v) {
    return static_cast<int32_t>(std::lround(v));
}
} // namespace

void ScrollablePane::setStepPart(uint32_t part) {
    switch (part) {
    case 3:
        stepX = horizontalLineStep(), stepY = 0;
        break;
    case 4:
        stepX = -horizontalLineStep(), stepY = 0;
        break;
    case 5:
        stepX = 0, stepY = verticalLineStep();
        break;
    case 6:
        stepX = 0, stepY = -verticalLineStep();
        break;
    case 7:
        stepX = width(view), stepY = 0;
        break;
    case 8:
        stepX = -width(view), stepY = 0;
        break;
    case 9:
        stepX = 0, stepY = height(view);
        break;
    case 10:
        stepX = 0, stepY = -height(view);
        break;
    default:
        return;
    }
    stepPart = part;
}

bool ScrollablePane::handleEvent(uint32_t id, UIA::EventData* data) {
    switch (id) {
    case UIA::EventId::mouseButton: {
        auto* m = static_cast<UIA::MouseEventData*>(data);
        if (m == nullptr || m->buttonOrDelta != 1) return false;
        if (m->actionOrVertical == 2) return endTracking();
        return press(m->x, m->y, m->modifiers);
    }
    case UIA::EventId::mouseMove: {
        auto* m = static_cast<UIA::MouseEventData*>(data);
        if (m == nullptr || (pressedPart != 1 && pressedPart != 2)) return false;
        dragStep(m->x, m->y, m->modifiers);
        return true;
    }
    case UIA::EventId::mouseWheel: {
        auto* m = static_cast<UIA::MouseEventData*>(data);
        return m != nullptr && wheel(m->buttonOrDelta, m->actionOrVertical == 1, m->modifiers);
    }
    case 100001:
        return endTracking();
    default:
        return false;
    }
}

bool ScrollablePane::press(int32_t x, int32_t y, uint32_t modifiers) {
    auto grabThumb = [&](uint32_t part, int32_t position) {
        pressedPart = part;
        anchorPosition = position;
        anchorScrollX = scrollX;
        anchorScrollY = scrollY;
        captureMouse();
        fineDragActive = (modifiers & ctrlBit) != 0;
        if (!fineDragActive) onPartPressed(part);
        shiftState = (modifiers & shiftBit) != 0;
    };
    // A press on the track beside the thumb pages once towards the press point.
    auto page = [&](uint32_t part) {
        setStepPart(part);
        onPartPressed(part);
        scrollTo(scrollX + stepX, scrollY + stepY, false);
        onScrollEnd();
    };
    if (verticalShown && inside(parts[VerticalTrack].rect, x, y)) {
        const GP::Rect hit = thumbHitRect(parts[VerticalThumb].rect, true);
        if (inside(hit, x, y))
            grabThumb(2, y);
        else
            page(y >= hit.bottom ? 10 : 9);
        return true;
    }
    if (horizontalShown && inside(parts[HorizontalTrack].rect, x, y)) {
        const GP::Rect hit = thumbHitRect(parts[HorizontalThumb].rect, false);
        if (inside(hit, x, y))
            grabThumb(1, x);
        else
            page(x >= hit.right ? 8 : 7);
        return true;
    }
    return verticalShown && horizontalShown && inside(parts[Corner].rect, x, y);
}

void ScrollablePane::dragStep(int32_t x, int32_t y, uint32_t modifiers) {
    const bool vertical = pressedPart == 2;
    const bool shift = (modifiers & shiftBit) != 0;
    const int32_t position = vertical ? y : x;
    if (shift != shiftState && !fineDragActive) {
        anchorPosition = position;
        anchorScrollX = scrollX;
        anchorScrollY = scrollY;
    }
    shiftState = shift;
    const float e = shift ? (vertical ? fineDragFactorY : fineDragFactorX) : 1.0f;
    const int32_t d = anchorPosition - position;
    const int32_t viewSize = vertical ? height(view) : width(view);
    if (fineDragActive) {
        const float fraction =
            viewSize > 0 ? static_cast<float>(d) / viewSize * (shift ? 0.05f : 1.0f) : 0.0f;
        if (vertical ? onFineDragVertical(fraction, pressedPart)
                     : onFineDragHorizontal(fraction, pressedPart))
            redraw();
        return;
    }
    int32_t cw = 0, ch = 0;
    getContentSize(cw, ch);
    const int32_t content = vertical ? ch : cw;
    const double ratio = content <= viewSize || content <= 0 ? 1.0 : static_cast<double>(viewSize) / content;
    const auto moved = static_cast<int32_t>(d / ratio * e);
    if (vertical)
        scrollTo(anchorScrollX, anchorScrollY + moved, false);
    else
        scrollTo(anchorScrollX + moved, anchorScrollY, false);
}

bool ScrollablePane::endTracking() {
    if (pressedPart == 0) return false;
    if (hasMouseCapture()) releaseMouse();
    if (fineDragActive) {
        onFineDragEnd();
        fineDragActive = false;
    } else {
        onScrollEnd();
    }
    pressedPart = 0;
    updateThumbs();
    redraw();
    return true;
}

bool ScrollablePane::wheel(int32_t delta, bool verticalAxis, uint32_t modifiers) {
    if (wheelMode == 0) return false;
    const bool vertical = (wheelMode == 1) == verticalAxis;
    const bool page = (modifiers & ctrlBit) != 0;
    const bool positive = delta > 0;
    uint32_t part;
    if (vertical)
        part = page ? (positive ? 9 : 10) : (positive ? 5 : 6);
    else
        part = page ? (positive ? 7 : 8) : (positive ? 3 : 4);
    setStepPart(part);
    const float n = static_cast<float>(std::abs(delta)) / 120.0f;
    const float x = static_cast<float>(stepX) * n + wheelRemainderX;
    const float y = static_cast<float>(stepY) * n + wheelRemainderY;
    wheelRemainderX = x - static_cast<float>(nearest(x));
    wheelRemainderY = y - static_cast<float>(nearest(y));
    scrollTo(scrollX + nearest(x), scrollY + nearest(y), false);
    return true;
}

} // namespace OV::ZGL::DETAIL
