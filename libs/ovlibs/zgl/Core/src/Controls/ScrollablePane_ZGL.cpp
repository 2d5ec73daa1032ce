// The scroll pane's layout (view, bars and buttons from the insets, margins and content size), clamped
// scrolling, the thumbs' placement, input (thumb drags, auto-repeated steps, action buttons, the wheel),
// the drawing of bars, buttons and corner, and the control that hosts a pane. Main thread.
#include "zgl/Core/src/Controls/ScrollablePane_ZGL.h"

#include "framework/PictureCombiner_UIA.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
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
    // The limit only narrows the clip passed on. The item still gets its full rectangle, so a part
    // that is half visible is drawn at its real size and place, not squeezed into the visible
    // piece.
    const GP::Rect limit = picture.drawLimit();
    const GP::Rect c{std::max(part.rect.left, limit.left), std::max(part.rect.top, limit.top),
                     std::min(part.rect.right, limit.right), std::min(part.rect.bottom, limit.bottom)};
    if (!c.isEmpty()) part.item.draw(picture, part.rect, 0, c);
}
void drawPartFrame(UIA::Picture& picture, ScrollBarPart& part, uint32_t frame) {
    const GP::Rect limit = picture.drawLimit();
    const GP::Rect c{std::max(part.rect.left, limit.left), std::max(part.rect.top, limit.top),
                     std::min(part.rect.right, limit.right), std::min(part.rect.bottom, limit.bottom)};
    if (!c.isEmpty()) part.item.draw(picture, part.rect, frame, c);
}
// Edges are half-open, so rectangles that merely touch do not meet: one ending at x = 12 and one
// starting at x = 12 give false.
bool meets(const GP::Rect& a, const GP::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// A one-pixel frame just inside r whose corners stay open.
void drawInnerBorder(UIA::Picture& picture, const GP::Rect& r, uint32_t colour) {
    // Each line leaves out both of its end pixels. In a 10 by 6 rectangle the horizontal lines are
    // 8 pixels long and the vertical ones 4. Below 2 pixels either way the lengths would turn
    // negative, hence the early return.
    const int32_t w = width(r), h = height(r);
    if (w < 2 || h < 2) return;
    picture.drawHorizontalLine(r.left + 1, r.top, w - 2, colour);
    picture.drawHorizontalLine(r.left + 1, r.bottom - 1, w - 2, colour);
    picture.drawVerticalLine(r.left, r.top + 1, h - 2, colour);
    picture.drawVerticalLine(r.right - 1, r.top + 1, h - 2, colour);
}
} // namespace

// Every part starts as a solid panel except the two tracks, which start with no panel. The shared
// colour goes to the thumbs and buttons; the corner and the tracks keep their items' own default.
// setBarThickness comes last and gives the part rectangles their first size, which updateScroll
// later reads back.
ScrollablePane::ScrollablePane(GP::Rect& owner) : ownerRect(owner) {
    for (uint32_t i = 0; i < partCount; ++i) {
        parts[i].item.kind =
            (i == HorizontalTrack || i == VerticalTrack) ? PanelItem::NoPanel : PanelItem::SolidPanel;
        if (i != Corner && i != HorizontalTrack && i != VerticalTrack) parts[i].item.colour = 0xff516861;
    }
    setBarThickness(12);
}

ScrollablePane& defaultScrollablePane() {
    // The rectangle is declared before the pane because the pane's constructor takes it by
    // reference: it must exist first and outlive the pane. Both are made on the first call, so a
    // call from another static initialiser also finds a finished pane.
    static GP::Rect empty{0, 0, 0, 0};
    static StaticScrollablePaneInitializer pane(empty);
    return pane;
}

namespace {
// Made during static initialisation, before main, as the style every list copies.
[[maybe_unused]] const ScrollablePane& defaultPaneAtStart = defaultScrollablePane();
} // namespace

// Copies the look and the modes, not the scroll position or the loaded pictures. Layout is not
// redone here: new modes, margins and insets take effect at the next updateScroll, and copied
// picture ids need loadPictures.
void ScrollablePane::applyDefaultStyle() {
    const ScrollablePane& d = defaultScrollablePane();
    // The shared default pane has nothing to copy from itself.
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
        // Only the id is copied, so each pane acquires and releases its own reference to the
        // picture.
        parts[i].item.picture.id = d.parts[i].item.picture.id;
        parts[i].item.kind = d.parts[i].item.kind;
        parts[i].item.colour = d.parts[i].item.colour;
    }
    marginHorizontalLeft = d.marginHorizontalLeft;
    marginVerticalTop = d.marginVerticalTop;
    marginHorizontalRight = d.marginHorizontalRight;
    marginVerticalBottom = d.marginVerticalBottom;
    setBarThickness(d.barThickness());
    // This gives the thumbs and buttons the vertical thumb's colour, replacing what the loop above
    // copied. The loop's colours last only for the corner and the tracks.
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

// Thumbs and tracks change only across the bar and keep their length; buttons and the corner
// become squares of the given size. The left and top edges stay put, so the parts are not in their
// final places until updateScroll runs.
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

// Mode 0 never shows the bar, 1 shows it when the content does not fit, and 2 always shows it. The
// view's size depends on which bars are shown, so a change needs the whole layout, not just the
// thumbs.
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

// The margins shorten or shift the tracks and leave the view's size alone; contentInsets does that
// for the view.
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

// Offsets are zero or negative: they say where the content's top left corner lies relative to the
// view's. Unclamped offsets are stored as given, but the next updateScroll pulls them back into
// range.
void ScrollablePane::scrollTo(int32_t x, int32_t y, bool unclamped) {
    if (!unclamped) {
        int32_t cw = 0, ch = 0;
        getContentSize(cw, ch);
        // With a view 100 wide and content 250 wide, x may run from -150 to 0. Content narrower
        // than the view gives a lower bound of 0, so it stays at the start and the bounds given to
        // clamp are never reversed.
        x = std::clamp(x, std::min(0, width(view) - cw), 0);
        y = std::clamp(y, std::min(0, height(view) - ch), 0);
    }
    if (x == scrollX && y == scrollY) return;
    scrollX = x;
    scrollY = y;
    updateThumbs();
    redraw();
}

// Works out everything from the owner's rectangle each time: first which bars are shown, then the
// view, tracks, buttons and corner, then the offsets and thumbs. It does not ask for a redraw, so
// callers do that themselves; ScrollablePaneControl::draw can therefore call it on every draw.
void ScrollablePane::updateScroll() {
    const GP::Rect& R = ownerRect;
    const int32_t T = topInset(), B = bottomInset(), L = leftInset(), Rt = rightInset();
    verticalShown = verticalBarMode == 2;
    horizontalShown = horizontalBarMode == 2;
    // The bar thickness lives in the track rectangles. The code below rewrites them with the same
    // thickness, so it survives from one layout to the next.
    const int32_t barWidth = width(parts[VerticalTrack].rect);
    const int32_t barHeight = height(parts[HorizontalTrack].rect);
    int32_t vLength = height(R) - marginVerticalTop - marginVerticalBottom - T - B;
    int32_t hLength = width(R) - marginHorizontalLeft - marginHorizontalRight - L - Rt;
    int32_t viewW = width(R) - contentInsets.left - contentInsets.right - L - Rt;
    int32_t viewH = height(R) - contentInsets.top - contentInsets.bottom - T - B;
    int32_t cw = 0, ch = 0;
    getContentSize(cw, ch);
    // One bar takes room from the other direction, so the tests run vertical, horizontal, vertical
    // again. With a 100 by 100 view, 12-pixel bars in automatic mode and content of 95 by 120, the
    // vertical bar appears, the view narrows to 88, and 95 no longer fits, so the horizontal bar
    // appears too.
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
    // The second look at the vertical bar. Content of 120 by 95 in a 100 by 100 view first needs
    // only the horizontal bar; that cuts the height to 88, and now 95 does not fit either. The
    // widths must shrink here because the first test did not do it.
    if (verticalBarMode != 0 && horizontalShown && !verticalShown && ch > viewH) {
        verticalShown = true;
        hLength -= barWidth;
        viewW -= barWidth;
    }
    // Corner mode 2 keeps the corner square even beside a single bar, so that bar's track gives up
    // the corner's length. With both bars shown the lengths were already cut above.
    if (cornerMode == 2 && verticalShown != horizontalShown) {
        if (verticalShown) vLength -= barHeight;
        if (horizontalShown) hLength -= barWidth;
    }
    view.left = R.left + L + contentInsets.left;
    view.top = R.top + T + contentInsets.top;
    // Insets and bars can exceed a small owner rectangle. The view then becomes empty rather than
    // reversed, which the thumb placement and the offset limits rely on.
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
    if ((verticalShown || horizontalShown) && buttonMode != 0) {
        // Only the length along the bar is taken from the picture; the size across stays at the
        // bar's thickness. The fitting works on a copy for that reason. It must come before
        // layoutButtons, which places the buttons by their current lengths.
        if (sizeButtonsToPictures) {
            for (uint32_t i : {LeftButton, RightButton, UpButton, DownButton, SecondLeftButton,
                               SecondRightButton, SecondUpButton, SecondDownButton}) {
                PanelItem& item = parts[i].item;
                if ((item.kind != 2 && item.kind != 3) || item.picture.get() == nullptr) continue;
                GP::Rect fitted = parts[i].rect;
                item.fitRectToPicture(fitted);
                const bool vertical =
                    i == UpButton || i == DownButton || i == SecondUpButton || i == SecondDownButton;
                if (vertical)
                    parts[i].rect.bottom = parts[i].rect.top + height(fitted);
                else
                    parts[i].rect.right = parts[i].rect.left + width(fitted);
            }
        }
        // layoutButtons cuts the track down, so it must start from the full-length track set just
        // above; running it twice on the same track would shrink it twice.
        if (verticalShown) layoutButtons(true);
        if (horizontalShown) layoutButtons(false);
    }
    GP::Rect& corner = parts[Corner].rect;
    corner.left = R.right - barWidth - Rt;
    corner.top = R.bottom - barHeight - B;
    corner.right = corner.left + barWidth;
    corner.bottom = corner.top + barHeight;
    // The offsets are brought into range even with no bar shown: content that shrank to fit would
    // otherwise stay scrolled with no bar to scroll it back.
    {
        // The size is asked for again now that the view is set, so content whose size follows the
        // view is measured against the new one.
        if (verticalShown || horizontalShown) getContentSize(cw, ch);
        scrollX = std::max(scrollX, std::min(0, width(view) - cw));
        scrollY = std::max(scrollY, std::min(0, height(view) - ch));
        scrollX = std::min(scrollX, 0);
        scrollY = std::min(scrollY, 0);
    }
    updateThumbs();
}

// Places the thumbs of the shown bars from the track, the content size and the offsets. It must
// run after each change to any of these; a hidden bar's thumb keeps its old rectangle.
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
        // The range is the track's length less the insets at both ends: the room in which the
        // thumb can move.
        const int32_t range = std::max(0, vertical ? height(thumb) : width(thumb));
        // With an empty view there is no proportion to show, so the thumb keeps the whole inset
        // track.
        if (viewSize <= 0) return;
        const double ratio = content > 0 ? static_cast<double>(viewSize) / content : 1.0;
        // The thumb takes the same share of the range as the view takes of the content, but not
        // less than the minimum. A range shorter than the minimum gives length 0, so no thumb
        // sticks out of its track.
        int32_t length =
            minimum > range ? 0 : std::min(range, std::max(static_cast<int32_t>(range * ratio), minimum));
        int32_t start = 0;
        // The offset's share of the scrollable distance is applied to the free part of the range.
        // For a range of 100, a view of 100 and content of 400, the length is 25; at offset -150
        // the start is 75 * 150 / 300 = 37. The product is formed in 64 bits because it can
        // overflow 32 with long content.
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

// Places the bar's buttons along its track, the track shrinking to make room.
void ScrollablePane::layoutButtons(bool vertical) {
    // The track's rectangle is both input and result: buttons take their position across the bar
    // from it, and it is written back only at the end, once all of them are placed.
    GP::Rect& track = parts[vertical ? VerticalTrack : HorizontalTrack].rect;
    int32_t start = vertical ? track.top : track.left;
    int32_t end = vertical ? track.bottom : track.right;
    const int32_t S = buttonSpacing;
    auto length = [&](uint32_t part) {
        return vertical ? height(parts[part].rect) : width(parts[part].rect);
    };
    auto place = [&](uint32_t part, int32_t at) {
        GP::Rect& b = parts[part].rect;
        const int32_t w = width(b), h = height(b);
        if (vertical)
            b = {track.left, at, track.left + w, at + h};
        else
            b = {at, track.top, at + w, track.top + h};
    };
    const uint32_t b1 = vertical ? UpButton : LeftButton;
    const uint32_t b2 = vertical ? DownButton : RightButton;
    const uint32_t layout = arrowLayout == 0 ? defaultArrowLayout : arrowLayout;
    // Button mode 1 has one arrow pair: layout 1 puts both at the start of the bar, layout 2 both
    // at the end, any other layout one at each end. The other modes always have the main pair at
    // the end.
    if (buttonMode == 1 && layout == 1) {
        place(b1, start);
        place(b2, start + length(b1) + S);
        start += length(b1) + S + length(b2) + S;
    } else if (buttonMode == 1 && layout != 2) {
        place(b1, start);
        start += length(b1) + S;
        place(b2, end - length(b2));
        end -= length(b2) + S;
    } else {
        place(b2, end - length(b2));
        const int32_t b1Start = end - length(b2) - S - length(b1);
        place(b1, b1Start);
        end = b1Start - S;
        // Mode 3 adds a second pair: one button at the start and one directly before the main
        // pair. For a track from 0 to 200, 12-pixel buttons and spacing 2, the main pair lies at
        // 174 and 188, the second at 0 and 162, and the track becomes 14 to 160.
        if (buttonMode == 3) {
            const uint32_t s1 = vertical ? SecondUpButton : SecondLeftButton;
            const uint32_t s2 = vertical ? SecondDownButton : SecondRightButton;
            place(s1, start);
            start += length(s1) + S;
            place(s2, b1Start - length(s2));
            end = b1Start - length(s2) - S;
        }
    }
    if (vertical) {
        track.top = start;
        // On a bar too short for its buttons the end would fall before the start; the track is
        // made empty instead of reversed.
        track.bottom = std::max(start, end);
    } else {
        track.left = start;
        track.right = std::max(start, end);
    }
}

void ScrollablePane::drawBar(UIA::Picture& picture, bool vertical) {
    ScrollBarPart& track = parts[vertical ? VerticalTrack : HorizontalTrack];
    ScrollBarPart& thumb = parts[vertical ? VerticalThumb : HorizontalThumb];
    drawPart(picture, track);
    // A solid thumb is filled directly and also lends its colour to a frame around the whole
    // track. Any other kind draws itself as a panel item, with no frame.
    if (thumb.item.kind == PanelItem::SolidPanel) {
        const GP::Rect& t = thumb.rect;
        if (!t.isEmpty()) picture.fillRect(t.left, t.top, width(t), height(t), thumb.item.colour);
        drawInnerBorder(picture, track.rect, thumb.item.colour);
    } else {
        drawPart(picture, thumb);
    }
}

void ScrollablePane::drawArrowBox(UIA::Picture& picture, uint32_t part, uint32_t trackPart, bool pressed) {
    const GP::Rect& r = parts[part].rect;
    const PanelItem& track = parts[trackPart].item;
    // A colour of 0 means nothing is drawn. With a track that is not a solid panel, a released
    // button is therefore only an outline, and a pressed one, after the swap, only a filled box.
    uint32_t fill = track.kind == PanelItem::SolidPanel ? track.colour : 0;
    uint32_t line = parts[part].item.colour;
    if (pressed) std::swap(fill, line);
    if (fill != 0 && !r.isEmpty()) picture.fillRect(r.left, r.top, width(r), height(r), fill);
    if (line != 0) drawInnerBorder(picture, r, line);
}

void ScrollablePane::drawSignButton(UIA::Picture& picture, uint32_t part, bool plus, bool pressed) {
    const GP::Rect& r = parts[part].rect;
    const PanelItem& track = parts[HorizontalTrack].item;
    uint32_t fill = track.kind == PanelItem::SolidPanel ? track.colour : 0;
    uint32_t glyph = parts[part].item.colour;
    if (pressed) std::swap(fill, glyph);
    const int32_t w = width(r), h = height(r);
    if (fill != 0 && !r.isEmpty()) picture.fillRect(r.left, r.top, w, h, fill);
    if (glyph == 0) return;
    drawInnerBorder(picture, r, glyph);
    // The strokes are 2 pixels thick and keep 3 pixels clear at each end. In a 12 by 12 button the
    // horizontal one starts at x = 3, is 6 long and covers rows 5 and 6. At 6 pixels or less no
    // length would be left.
    if (w > 6) picture.fillRect(r.left + 3, r.top + h / 2 - 1, w - 6, 2, glyph);
    if (plus && h > 6) picture.fillRect(r.left + w / 2 - 1, r.top + 3, 2, h - 6, glyph);
}

void ScrollablePane::drawButtons(UIA::Picture& picture, bool vertical) {
    const uint32_t b1 = vertical ? UpButton : LeftButton;
    const uint32_t b2 = vertical ? DownButton : RightButton;
    const uint32_t s1 = vertical ? SecondUpButton : SecondLeftButton;
    const uint32_t s2 = vertical ? SecondDownButton : SecondRightButton;
    // These are the codes that press stores in pressedPart: 3 to 6 are the repeating arrows and 11
    // to 14 the action buttons, each 8 above its arrow. They must match the codes there, or the
    // wrong button shows as pressed.
    const uint32_t arrow1 = vertical ? 5 : 3, arrow2 = vertical ? 6 : 4;
    const uint32_t action1 = vertical ? 13 : 11, action2 = vertical ? 14 : 12;
    // The first button's kind decides how all the bar's buttons are drawn. Picture buttons use
    // frame 1 while pressed and frame 0 otherwise. In mode 3 the arrow codes belong to the second
    // pair, so the main pair reacts only to the action codes.
    if (parts[b1].item.kind != PanelItem::SolidPanel) {
        const bool p1 = pressedPart == action1 || (buttonMode != 3 && pressedPart == arrow1);
        const bool p2 = pressedPart == action2 || (buttonMode != 3 && pressedPart == arrow2);
        drawPartFrame(picture, parts[b1], p1 ? 1 : 0);
        drawPartFrame(picture, parts[b2], p2 ? 1 : 0);
        if (buttonMode == 3) {
            drawPartFrame(picture, parts[s1], pressedPart == arrow1 ? 1 : 0);
            drawPartFrame(picture, parts[s2], pressedPart == arrow2 ? 1 : 0);
        }
        return;
    }
    if (buttonMode == 2) {
        drawSignButton(picture, b1, true, pressedPart == action1);
        drawSignButton(picture, b2, false, pressedPart == action2);
    } else if (buttonMode == 1) {
        const uint32_t track = vertical ? VerticalTrack : HorizontalTrack;
        drawArrowBox(picture, b1, track, pressedPart == arrow1);
        drawArrowBox(picture, b2, track, pressedPart == arrow2);
    }
}

void ScrollablePane::drawCorner(UIA::Picture& picture) {
    drawPart(picture, parts[Corner]);
}

// Each rectangle of the region is drawn under its own clip, and bars and corner outside the limit
// are skipped.
void ScrollablePane::draw(UIA::Picture& picture, const GP::Region& region) {
    forEachRect(region, [&](const GP::Rect& r) {
        UIA::ScopedPictureClip clip(picture, r);
        const GP::Rect limit = picture.drawLimit();
        auto bar = [&](bool vertical) {
            if (meets(parts[vertical ? VerticalTrack : HorizontalTrack].rect, limit))
                drawBar(picture, vertical);
            if (buttonMode != 0 && (meets(parts[vertical ? UpButton : LeftButton].rect, limit) ||
                                    meets(parts[vertical ? DownButton : RightButton].rect, limit)))
                drawButtons(picture, vertical);
        };
        if (verticalShown) bar(true);
        if (horizontalShown) bar(false);
        // The condition matches the layout: the corner is drawn just when updateScroll has kept
        // room for it.
        if (meets(parts[Corner].rect, limit) &&
            ((verticalShown && horizontalShown) || (cornerMode == 2 && (verticalShown || horizontalShown))))
            drawCorner(picture);
    });
}

// Accepts record version 1 only. Fields must be read in the order writeToResource writes them. A
// false answer can leave some parts and fields already changed, so the pane should not be used
// with its old look after a failure.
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
    // The thickness is applied only once the whole record has been read, so a cut-off stream does
    // not resize the parts. The layout still has to be redone by updateScroll, which loadPictures
    // calls.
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
    // Single writes are not checked; the stream's failure state is asked once at the end.
    return !stream.hasFailed();
}

// Can be called again: parts without a picture id and parts already loaded are skipped. Without a
// manager nothing is loaded, but the smallest thumb sizes and the layout are still brought up to
// date.
void ScrollablePane::loadPictures(ResourceManager* manager) {
    PictureManager* pictures = manager != nullptr ? manager->pictureManager() : nullptr;
    for (uint32_t i = 0; i < partCount; ++i) {
        ScrollBarPart& part = parts[i];
        if (part.item.picture.id == 0 || part.item.picture.get() != nullptr) continue;
        if (pictures == nullptr) continue;
        part.item.loadPicture(pictures, 0);
        // The corner is as wide as the vertical track and as tall as the horizontal one, then fitted.
        if (i == Corner) {
            part.rect.right = part.rect.left + barThickness();
            part.rect.bottom = part.rect.top + horizontalBarHeight();
        }
        // Fitting can change a track's thickness, which updateScroll takes from the track
        // rectangles; the layout therefore comes after the loop.
        part.item.fitRectToPicture(part.rect);
    }
    // A thumb is never shorter than its picture's fixed ends.
    const UIA::Picture* vertical = parts[VerticalThumb].item.picture.get();
    const UIA::Picture* horizontal = parts[HorizontalThumb].item.picture.get();
    minimumThumbHeight = vertical != nullptr ? std::max(4, vertical->insetTop + vertical->insetBottom) : 4;
    minimumThumbWidth =
        horizontal != nullptr ? std::max(4, horizontal->insetLeft + horizontal->insetRight) : 4;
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
// The right and bottom edges are outside, so a point on the border of two touching parts belongs
// to one of them only.
bool inside(const GP::Rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
// A thumb shorter than 16 pixels is still grabbed within 16 pixels around its centre.
GP::Rect thumbHitRect(GP::Rect r, bool vertical) {
    // A thumb from 100 to 104 has its centre at 102 and is grabbed from 94 to 110. The rectangle
    // is a copy, so the drawn thumb does not grow.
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
// Halves round away from zero, 2.5 to 3 and -2.5 to -3, so wheel steps are the same size in both
// directions.
int32_t nearest(float v) {
    return static_cast<int32_t>(std::lround(v));
}
} // namespace

// Sets the step for a part code: 3 to 6 move by a line, 7 to 10 by a whole view. Steps towards the
// start are positive because offsets run from 0 downwards. Other codes leave the previous step in
// place.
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
        // Action 2 is the release; any other action of button 1 is treated as a press.
        if (m->actionOrVertical == 2) return endTracking();
        return press(m->x, m->y, m->modifiers);
    }
    case UIA::EventId::mouseMove: {
        auto* m = static_cast<UIA::MouseEventData*>(data);
        // Moves matter only while a thumb is held, code 1 for the horizontal and 2 for the
        // vertical one; otherwise they are left to others.
        if (m == nullptr || (pressedPart != 1 && pressedPart != 2)) return false;
        dragStep(m->x, m->y, m->modifiers);
        return true;
    }
    case UIA::EventId::mouseWheel: {
        auto* m = static_cast<UIA::MouseEventData*>(data);
        return m != nullptr && wheel(m->buttonOrDelta, m->actionOrVertical == 1, m->modifiers);
    }
    case UIA::EventId::timer:
        if (pressedPart < 3 || pressedPart > 10) return false;
        // startAutoRepeat sets the countdown to 10, so the first repeat comes on the tenth timer
        // event. From then on it is set to 1 and every event repeats the step.
        if (--autoRepeatCountdown <= 0) {
            repeatStep();
            autoRepeatCountdown = 1;
        }
        return true;
    // Ends a drag or a repeat in the same way as releasing the button.
    case 100001:
        return endTracking();
    default:
        return false;
    }
}

// Tests each shown bar's track first, then its buttons, the vertical bar before the horizontal.
// True means the press was used. What was pressed is kept in pressedPart until endTracking clears
// it.
bool ScrollablePane::press(int32_t x, int32_t y, uint32_t modifiers) {
    auto grabThumb = [&](uint32_t part, int32_t position) {
        pressedPart = part;
        // The drag is measured from this position and these offsets, not from the last move, so
        // rounding errors do not add up.
        anchorPosition = position;
        anchorScrollX = scrollX;
        anchorScrollY = scrollY;
        captureMouse();
        // With ctrl held the drag does not scroll: dragStep reports the movement to the fine-drag
        // callbacks, and the usual press notice is left out.
        fineDragActive = (modifiers & ctrlBit) != 0;
        if (!fineDragActive) onPartPressed(part);
        shiftState = (modifiers & shiftBit) != 0;
    };
    // A press on the track beside the thumb pages towards the press point until the thumb covers it.
    auto page = [&](uint32_t part) {
        trackPressX = x;
        trackPressY = y;
        startAutoRepeat(part);
    };
    // The action itself runs in endTracking, so capturing the mouse matters: the release must
    // arrive here even when the pointer has left the button.
    auto actionButton = [&](uint32_t part) {
        pressedPart = part;
        captureMouse();
        redraw();
    };
    // Button 1 or 2 of a bar: an arrow repeats, an action button waits for the release.
    auto buttons = [&](bool vertical) {
        if (buttonMode == 0) return false;
        const uint32_t b1 = vertical ? UpButton : LeftButton, b2 = vertical ? DownButton : RightButton;
        const uint32_t arrow1 = vertical ? 5 : 3, arrow2 = vertical ? 6 : 4;
        if (inside(parts[b2].rect, x, y)) {
            // In mode 1 the main pair are arrows. In modes 2 and 3 they are action buttons, whose
            // codes are the arrows' plus 8: 4 becomes 12 and 6 becomes 14. Mode 3 has its arrows
            // in the second pair.
            buttonMode == 1 ? startAutoRepeat(arrow2) : actionButton(arrow2 + 8);
            return true;
        }
        if (buttonMode == 3 && inside(parts[vertical ? SecondDownButton : SecondRightButton].rect, x, y)) {
            startAutoRepeat(arrow2);
            return true;
        }
        if (inside(parts[b1].rect, x, y)) {
            buttonMode == 1 ? startAutoRepeat(arrow1) : actionButton(arrow1 + 8);
            return true;
        }
        if (buttonMode == 3 && inside(parts[vertical ? SecondUpButton : SecondLeftButton].rect, x, y)) {
            startAutoRepeat(arrow1);
            return true;
        }
        return false;
    };
    if (verticalShown && inside(parts[VerticalTrack].rect, x, y)) {
        const GP::Rect hit = thumbHitRect(parts[VerticalThumb].rect, true);
        if (inside(hit, x, y))
            grabThumb(2, y);
        else
            page(y >= hit.bottom ? 10 : 9);
        return true;
    }
    if (verticalShown && buttons(true)) return true;
    if (horizontalShown && inside(parts[HorizontalTrack].rect, x, y)) {
        const GP::Rect hit = thumbHitRect(parts[HorizontalThumb].rect, false);
        if (inside(hit, x, y))
            grabThumb(1, x);
        else
            page(x >= hit.right ? 8 : 7);
        return true;
    }
    if (horizontalShown && buttons(false)) return true;
    // A press on the corner between two bars is used up without any effect, so it does not reach
    // what lies behind.
    return verticalShown && horizontalShown && inside(parts[Corner].rect, x, y);
}

void ScrollablePane::dragStep(int32_t x, int32_t y, uint32_t modifiers) {
    const bool vertical = pressedPart == 2;
    const bool shift = (modifiers & shiftBit) != 0;
    const int32_t position = vertical ? y : x;
    // Pressing or letting go of shift changes the drag factor. Without a new anchor the new factor
    // would apply to the whole distance dragged so far, and the content would jump.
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
        // The fraction is the distance moved as a share of the view. Moving 50 pixels back in a
        // 200-pixel view gives 0.25, or 0.0125 with shift. An empty view gives 0 instead of
        // dividing by zero.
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
    // A pixel of the thumb stands for content / view pixels of content. With a view of 100 and
    // content of 400, dragging 10 pixels down gives d = -10, ratio 0.25 and a move of -40.
    // scrollTo clamps the result, and the other axis stays at its anchor.
    const auto moved = static_cast<int32_t>(d / ratio * e);
    if (vertical)
        scrollTo(anchorScrollX, anchorScrollY + moved, false);
    else
        scrollTo(anchorScrollX + moved, anchorScrollY, false);
}

// The first step is taken at once, so a short click still scrolls; the timer only adds the repeats
// while the button stays down.
void ScrollablePane::startAutoRepeat(uint32_t part) {
    pressedPart = part;
    setStepPart(part);
    onPartPressed(part);
    const auto [dx, dy] = scrollStep(part);
    scrollTo(scrollX + dx, scrollY + dy, false);
    captureMouse();
    autoRepeatCountdown = 10;
    startTimer(autoRepeatTimerId, 1);
}

// Page parts stop once the thumb covers the press point; arrows always step.
void ScrollablePane::repeatStep() {
    const GP::Rect& h = parts[HorizontalThumb].rect;
    const GP::Rect& v = parts[VerticalThumb].rect;
    switch (pressedPart) {
    case 7:
        // scrollTo moves the thumb after each step, so this compares the press point with its
        // current place. The return only skips the step: the timer keeps running until the
        // release.
        if (trackPressX >= h.left) return;
        break;
    case 8:
        if (trackPressX <= h.right) return;
        break;
    case 9:
        if (trackPressY >= v.top) return;
        break;
    case 10:
        if (trackPressY <= v.bottom) return;
        break;
    default:
        break;
    }
    const auto [dx, dy] = scrollStep(pressedPart);
    scrollTo(scrollX + dx, scrollY + dy, false);
}

bool ScrollablePane::endTracking() {
    // With nothing pressed the event is left to others.
    if (pressedPart == 0) return false;
    if (hasMouseCapture()) releaseMouse();
    const uint32_t part = pressedPart;
    if (part == 1 || part == 2) {
        if (fineDragActive) {
            onFineDragEnd();
            fineDragActive = false;
        } else {
            // The callbacks run before pressedPart is cleared, so they can still see which part
            // was in use.
            onScrollEnd();
        }
        pressedPart = 0;
        return true;
    }
    switch (part) {
    case 11:
        onLeftButtonAction();
        break;
    case 12:
        onRightButtonAction();
        break;
    case 13:
        onUpButtonAction();
        break;
    case 14:
        onDownButtonAction();
        break;
    // The remaining codes, 3 to 10, are the repeating arrows and pages, the only ones with a
    // running timer.
    default:
        stopTimer(autoRepeatTimerId);
        onScrollEnd();
        break;
    }
    pressedPart = 0;
    updateThumbs();
    redraw();
    return true;
}

bool ScrollablePane::wheel(int32_t delta, bool verticalAxis, uint32_t modifiers) {
    if (wheelMode == 0) return false;
    // In mode 1 the wheel's own axis is scrolled; in the other active modes the axes change
    // places, so a vertical wheel scrolls sideways.
    const bool vertical = (wheelMode == 1) == verticalAxis;
    const bool page = (modifiers & ctrlBit) != 0;
    const bool positive = delta > 0;
    uint32_t part;
    if (vertical)
        part = page ? (positive ? 9 : 10) : (positive ? 5 : 6);
    else
        part = page ? (positive ? 7 : 8) : (positive ? 3 : 4);
    setStepPart(part);
    // A wheel notch is 120 units; finer wheels send less at a time, so the step is scaled by the
    // share of a notch.
    const float n = static_cast<float>(std::abs(delta)) / 120.0f;
    const float x = static_cast<float>(stepX) * n + wheelRemainderX;
    const float y = static_cast<float>(stepY) * n + wheelRemainderY;
    // What rounding adds or drops is carried to the next event. With a line step of 10, a delta of
    // 30 is worth 2.5: the first event moves 3 and keeps -0.5, the second then moves 2, together
    // exactly 5.
    wheelRemainderX = x - static_cast<float>(nearest(x));
    wheelRemainderY = y - static_cast<float>(nearest(y));
    scrollTo(scrollX + nearest(x), scrollY + nearest(y), false);
    // True even when the offset is already at its limit, so the wheel is not handed on at the end
    // of the content.
    return true;
}

// ---- the hosting control ---------------------------------------------------------------------------------

bool ScrollablePaneControl::handleEvent(uint32_t id, UIA::EventData* data) {
    // Timer events go on to the base class even when the pane has used them; any other event the
    // pane uses stops here.
    if (ScrollablePane::handleEvent(id, data) && id != UIA::EventId::timer) return true;
    return Control::handleEvent(id, data);
}

void ScrollablePaneControl::setRect(const GP::Rect& r) {
    if (r.left == rect.left && r.top == rect.top && r.right == rect.right && r.bottom == rect.bottom) return;
    // The base class must take the new rectangle first, since the layout is computed from it.
    Control::setRect(r);
    updateScroll();
}

void ScrollablePaneControl::setOwner(Form* form) {
    // The base call comes first; loadPictures then acquires the pictures and ends with a full
    // layout.
    Control::setOwner(form);
    loadPictures(form != nullptr ? form->resourceManager : nullptr);
}

void ScrollablePaneControl::clearOwner() {
    // The pictures must go back while the owner is still known, because its resource manager is
    // needed to release them.
    releasePictures(owner != nullptr ? owner->resourceManager : nullptr);
    Control::clearOwner();
}

void ScrollablePaneControl::draw(UIA::Picture& picture) {
    // The layout is redone on every draw, so a change in content size shows up without anyone
    // reporting it.
    updateScroll();
    UIA::ScopedPictureClip clip(picture, rect);
    GP::Region region;
    region.addRect(rect);
    ScrollablePane::draw(picture, region);
}

void ScrollablePaneControl::captureMouse() {
    if (owner != nullptr) owner->setMouseCapture(this);
}

bool ScrollablePaneControl::hasMouseCapture() const {
    return owner != nullptr && owner->captureControl == this;
}

bool ScrollablePaneControl::releaseMouse() {
    // Only this control's own capture is given up; one held by another control is left alone. The
    // check also guarantees that the owner is not null below.
    if (!hasMouseCapture()) return false;
    owner->releaseMouseCapture();
    return true;
}

void ScrollablePaneControl::startTimer(int32_t timerId, int32_t skip) {
    subscribeTimer(timerId, skip);
}

void ScrollablePaneControl::stopTimer(int32_t timerId) {
    unsubscribeTimer(timerId);
}

void ScrollablePaneControl::redraw() {
    // Only marks the control; nothing is drawn at this point.
    dirtyFlags |= defaultDirtyFlags;
}

// True only when this call acquired a picture. False also covers an unchanged picture that is
// already loaded, id 0 and a missing manager, so it is not a sign of failure by itself.
bool ScrollablePaneControl::setPartPicture(ResourceRef<UIA::Picture, PictureManager>& ref,
                                           int32_t pictureId) {
    PictureManager* pictures = owner != nullptr ? owner->pictureManager() : nullptr;
    if (static_cast<uint32_t>(pictureId) != ref.id) {
        // The old picture is released before the id changes, while the reference still names what
        // it holds. Without a manager the new id is kept, so the picture can be acquired later.
        ref.release(pictures);
        ref.id = static_cast<uint32_t>(pictureId);
    }
    if (ref.get() != nullptr || pictures == nullptr || pictureId == 0) return false;
    ref.resource = pictures->acquire(ref.id, 0);
    return ref.get() != nullptr;
}

} // namespace OV::ZGL::DETAIL
