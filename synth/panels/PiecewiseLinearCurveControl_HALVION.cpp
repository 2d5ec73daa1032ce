// The key-tracking curve display: drawing, the hit test and the mouse edits of the breakpoints.
#include "synth/panels/PiecewiseLinearCurveControl_HALVION.h"

#include "framework/PictureCombiner_UIA.h"
#include "synth/panels/CurveDrawing_HALVION.h"
#include "synth/panels/KTRSubform_HALVION.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

namespace {

// The closest two neighbours of a dragged point may come (one key step).
constexpr float keyStep = 1.0f / 128.0f;
// With Shift held a point moves a tenth as far: 50 pixels of mouse travel count as 5.
constexpr float fineFactor = 0.1f;

bool shiftIn(const UIA::MouseEventData& m) {
    return (m.modifiers & UIA::Modifier::shift) != 0;
}

bool altIn(const UIA::MouseEventData& m) {
    return (m.modifiers & UIA::Modifier::alt) != 0;
}

} // namespace

PiecewiseLinearCurveControl::PixelPoint PiecewiseLinearCurveControl::pixelOf(float x, float y) const {
    // The y axis is turned over, since level 1 is at the top and pixels count downwards. In a plot
    // 100 pixels high, level 0.75 lies 25 pixels below plotTop. The casts drop the fraction.
    return {plotLeft() + static_cast<int32_t>(static_cast<float>(plotWidth()) * x),
            plotTop() + static_cast<int32_t>((1.0f - y) * static_cast<float>(plotHeight()))};
}

// ---- state from the page ------------------------------------------------------------------------------

void PiecewiseLinearCurveControl::setKeyPosition(float x) {
    if (x == keyPosition) return;
    oldKeyPixel = keyPixel;
    keyPosition = x;
    // A negative position means no key, stored as pixel -1, which paint and repaintColumn both
    // skip.
    keyPixel = x < 0.0f ? -1 : plotLeft() + static_cast<int32_t>(static_cast<float>(plotWidth()) * x);
    // Close positions can fall on the same pixel, and then nothing needs repainting. Otherwise the
    // old column is repainted to erase the line and the new one to draw it.
    if (keyPixel == oldKeyPixel) return;
    repaintColumn(oldKeyPixel);
    repaintColumn(keyPixel);
}

void PiecewiseLinearCurveControl::repaintColumn(int32_t x) {
    if (x < 0 || owner == nullptr) return;
    owner->invalidateRect(GP::Rect{x, rect.top, x + 1, rect.bottom});
}

void PiecewiseLinearCurveControl::updatePointPixels() {
    // In the other modes the last curves and pixels stay as they were, and startDrag refuses to
    // use them.
    if (displayMode != curvesMode) return;
    const auto read = [this](const std::optional<KeyCurveKey>& key) -> std::optional<KeyCurveState> {
        if (!key || views == nullptr) return std::nullopt;
        return views->keyCurve(*key);
    };
    // Both curves are read afresh and kept as copies. Painting, the hit test and the edits work on
    // these copies, so after a change of the engine's curve this has to run before they see it.
    shownA = read(curveA);
    shownB = read(curveB);
    const auto fill = [this](const std::optional<KeyCurveState>& curve, int32_t& count, PixelPoint* pixels) {
        // The count is held to maxPoints so the loop cannot run past the pixel arrays. A missing
        // curve counts as 0 points.
        const int32_t n = curve ? std::clamp(curve->pointCount, 0, maxPoints) : 0;
        if (n != count) {
            count = n;
            invalidate(0);
        }
        for (int32_t i = 0; i < n; ++i) {
            const KeyCurveState::Point& p = curve->points[i];
            const PixelPoint at = pixelOf(p.x, p.y);
            // Only a point that lands on another pixel asks for a repaint, so a refresh that moves
            // nothing visible costs no drawing.
            if (at.x != pixels[i].x || at.y != pixels[i].y) invalidate(0);
            pixels[i] = at;
        }
    };
    fill(shownA, countA, pixelsA);
    fill(shownB, countB, pixelsB);
}

void PiecewiseLinearCurveControl::setDisplayMode(int32_t mode) {
    if (mode == displayMode) return;
    displayMode = mode;
    invalidate(0);
}

void PiecewiseLinearCurveControl::setCurveA(std::optional<KeyCurveKey> key) {
    if (key == curveA) return;
    curveA = key;
    // Removing the key drops the copy at once, so the curve is neither drawn nor hit any more. A
    // new key reads nothing here; updatePointPixels fetches its curve.
    if (!key) shownA.reset();
    invalidate(0);
}

void PiecewiseLinearCurveControl::setCurveB(std::optional<KeyCurveKey> key) {
    if (key == curveB) return;
    curveB = key;
    if (!key) shownB.reset();
    invalidate(0);
}

bool PiecewiseLinearCurveControl::send(bool isB, const KeyCurveEdit& edit) {
    const std::optional<KeyCurveKey>& key = isB ? curveB : curveA;
    // False without a key, without views or when the views refuse the edit. rightClick relies on
    // this to report only edits that took effect.
    return key && views != nullptr && views->editKeyCurve(*key, edit);
}

// ---- hit test -----------------------------------------------------------------------------------------

PiecewiseLinearCurveControl::Hit PiecewiseLinearCurveControl::hitTest(int32_t px, int32_t py) const {
    struct Shown {
        bool isB;
        bool shown;
        int32_t count;
        const PixelPoint* pixels;
    };
    const Shown a{false, shownA.has_value(), countA, pixelsA}, b{true, shownB.has_value(), countB, pixelsB};
    // The curve dragged last is tested first, so where handles of both curves overlap the user
    // keeps hold of the same curve.
    const Shown order[2] = {draggedCurveIsB ? b : a, draggedCurveIsB ? a : b};
    const auto within = [&](const PixelPoint& p) { return p.y - handleHalf <= py && py < p.y + handleHalf; };
    const bool leftZone = px < rect.left + endZoneWidth;
    const bool rightZone = px >= rect.right - endZoneWidth;
    for (const Shown& s : order) {
        if (!s.shown || s.count <= 0) continue;
        // In the strips at the control's left and right edges only the height of the first or last
        // point counts, and the result is an end instead of a point index. The handles of the
        // curve's points are not tried there; a miss goes on to the other curve.
        if (leftZone || rightZone) {
            if (within(leftZone ? s.pixels[0] : s.pixels[s.count - 1]))
                return {true, s.isB, leftZone ? leftEnd : rightEnd};
            continue;
        }
        for (int32_t i = 0; i < s.count; ++i) {
            const int32_t u = s.pixels[i].x - handleHalf;
            // The points run from left to right, so a position left of this handle is left of all
            // later ones too.
            if (px < u) break;
            if (px >= u + handleSize) continue;
            if (within(s.pixels[i])) return {true, s.isB, i};
        }
    }
    return {};
}

// ---- mouse --------------------------------------------------------------------------------------------

bool PiecewiseLinearCurveControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    auto* mouse = static_cast<UIA::MouseEventData*>(data);
    if (eventId == UIA::EventId::mouseButton && mouse != nullptr) {
        if (displayMode != curvesMode) return ZGL::GenericControl::handleEvent(eventId, data);
        const int32_t button = mouse->buttonOrDelta, action = mouse->actionOrVertical;
        if (button == FormBase::rightButton) {
            // The window system sends the second press of a double-click as a press and then as a
            // double-click: one edit per click, on the press.
            if (action == FormBase::pressAction) rightClick(*mouse);
            return true;
        }
        // Other buttons are taken without effect, so they do not reach the base control.
        if (button != FormBase::leftButton) return true;
        switch (action) {
        case FormBase::doubleClickAction:
            doubleClick(*mouse);
            return true;
        case FormBase::pressAction:
            startDrag(*mouse);
            // The mouse is captured only when the press found something to drag, so the drag goes
            // on when the pointer leaves the control.
            if (dragging && !hasMouseCapture()) captureMouse();
            return true;
        case FormBase::releaseAction:
            if (page != nullptr) page->endPointDrag();
            dragging = false;
            if (hasMouseCapture()) releaseMouse();
            return true;
        default:
            return true;
        }
    }
    if (eventId == UIA::EventId::mouseMove && mouse != nullptr) {
        // Without a drag this does nothing. The base control sees the move in either case, and
        // during a drag the move counts as handled whatever the base answers.
        moveDrag(*mouse);
        return ZGL::GenericControl::handleEvent(eventId, data) || dragging;
    }
    if (eventId == ZGL::ControlEvent::changed) {
        // The capture ended without a release reaching the control.
        const bool answer = notifyListeners(eventId, static_cast<ZGL::ControlEventData*>(nullptr), false);
        if (hasMouseCapture()) releaseMouse();
        return answer;
    }
    return ZGL::GenericControl::handleEvent(eventId, data);
}

void PiecewiseLinearCurveControl::startDrag(const UIA::MouseEventData& mouse) {
    // A second press during a drag is ignored, so the anchor and the dragged point stay as they
    // are.
    if (displayMode != curvesMode || dragging) return;
    const Hit hit = hitTest(mouse.x, mouse.y);
    if (!hit.found) return;
    // The keys held at the press are recorded, because moveDrag compares against them to notice a
    // change.
    fineStart = shiftIn(mouse);
    altHeld = altIn(mouse);
    dragging = true;
    draggedIndex = hit.index;
    draggedCurveIsB = hit.curveIsB;
    anchorX = mouse.x;
    anchorY = mouse.y;
    // A hit lies on a shown curve with points (hitTest).
    const KeyCurveState& curve = *shownCurve(draggedCurveIsB);
    const int32_t n = curve.pointCount;
    if (hit.index < 0) {
        const KeyCurveState::Point end = curve.points[hit.index == leftEnd ? 0 : n - 1];
        startX = end.x;
        startY = end.y;
        // An end drag changes only a level, so -1 is passed for both the point and its x.
        if (page != nullptr) page->showPointValues(-1, -1.0f, startY);
        return;
    }
    const int32_t k = hit.index;
    const KeyCurveState::Point p = curve.points[k];
    startX = p.x;
    startY = p.y;
    // The first and last points stay at x 0 and 1, so the curve spans the whole key range; only
    // their level can be dragged.
    if (k == 0) {
        minX = maxX = 0.0f;
    } else if (k == n - 1) {
        minX = maxX = 1.0f;
    } else {
        // An inner point stays one key step away from its neighbours, which keeps the points in
        // order. Between neighbours at 0.25 and 0.5 it can move from about 0.258 to 0.492.
        minX = curve.points[k - 1].x + keyStep;
        maxX = curve.points[k + 1].x - keyStep;
        // Neighbours closer than two key steps leave no room: the point keeps its x between them.
        if (minX > maxX) minX = maxX = startX;
    }
    if (page != nullptr) page->showPointValues(pageIndex(k), startX, startY);
}

void PiecewiseLinearCurveControl::moveDrag(const UIA::MouseEventData& mouse) {
    // The curve can disappear during a drag, for instance when its key is cleared.
    if (!dragging || !shownCurve(draggedCurveIsB)) return;
    const bool shift = shiftIn(mouse), alt = altIn(mouse);
    // The speed is the one recorded at the anchor. When Shift changes, this move still uses the
    // old speed and the new one applies from the next.
    const float scale = fineStart ? fineFactor : 1.0f;
    // At least 1, so a plot without any size does not divide by zero.
    const float w = static_cast<float>(std::max(plotWidth(), 1));
    const float h = static_cast<float>(std::max(plotHeight(), 1));
    // Measured from the anchor and not from the previous move, so rounding does not add up. From
    // 0.5 in a plot 200 pixels high, 20 pixels up gives 0.6, or 0.51 with Shift.
    const float y = std::clamp(startY - static_cast<float>(mouse.y - anchorY) / h * scale, 0.0f, 1.0f);
    float x = startX;
    const bool wasAlt = altHeld;
    if (draggedIndex < 0) {
        send(draggedCurveIsB, KeyCurveEdit::moveEndOf(draggedIndex == leftEnd, y));
    } else {
        // Alt holds the x. The move on which Alt goes down still follows the mouse; the restart
        // below makes that x the start, and later moves keep it while Alt stays down.
        if (!(alt && altHeld))
            x = std::clamp(startX + static_cast<float>(mouse.x - anchorX) / w * scale, minX, maxX);
        altHeld = alt;
        send(draggedCurveIsB, KeyCurveEdit::movePointOf(draggedIndex, x, y));
    }
    // The pixels first: the page places the handles on them.
    updatePointPixels();
    invalidate(0);
    if (page != nullptr) {
        if (draggedIndex < 0)
            page->showPointValues(-1, -1.0f, y);
        else
            page->showPointValues(pageIndex(draggedIndex), x, y);
    }
    // A change of Shift (or, for a point, of Alt) starts the drag afresh from here, so the point goes on
    // from where it is at the new speed rather than jumping.
    if (shift != fineStart || (draggedIndex >= 0 && alt != wasAlt)) {
        if (draggedIndex >= 0) startX = x;
        // The start is the clamped level, so mouse travel beyond the plot's edge is forgotten at
        // the restart.
        startY = y;
        fineStart = shift;
        anchorX = mouse.x;
        anchorY = mouse.y;
    }
}

void PiecewiseLinearCurveControl::doubleClick(const UIA::MouseEventData& mouse) {
    const Hit hit = hitTest(mouse.x, mouse.y);
    if (!hit.found) return;
    // On a point, its level goes to the whole curve: a double-click on one at 0.7 sets every level
    // to 0.7. On an end strip the curves differ, B going to 0 throughout and A to the linear
    // curve.
    if (hit.index >= 0)
        send(hit.curveIsB, KeyCurveEdit::allLevelsOf(shownCurve(hit.curveIsB)->points[hit.index].y));
    else if (hit.curveIsB)
        send(true, KeyCurveEdit::allLevelsOf(0.0f));
    else
        send(false, KeyCurveEdit::linear());
    edited();
}

void PiecewiseLinearCurveControl::rightClick(const UIA::MouseEventData& mouse) {
    const Hit hit = hitTest(mouse.x, mouse.y);
    if (hit.found) {
        const int32_t n = shownCurve(hit.curveIsB)->pointCount;
        // The first and last points cannot be removed, and the end codes are negative, so they
        // stop here too. Of five points, indices 1 to 3 can go; of two, none.
        if (hit.index < 1 || hit.index > n - 2) return;
        if (send(hit.curveIsB, KeyCurveEdit::removeOf(hit.index))) edited();
        return;
    }
    // A click on free space inserts a point, but only while curve A is shown.
    if (!shownA) return;
    const float w = static_cast<float>(std::max(plotWidth(), 1));
    const float h = static_cast<float>(std::max(plotHeight(), 1));
    // The inverse of pixelOf: from pixels back to the curve's 0 to 1 range.
    const float x = static_cast<float>(mouse.x - plotLeft()) / w;
    const float y = 1.0f - static_cast<float>(mouse.y - plotTop()) / h;
    bool intoB = false;
    if (shownB) {
        // The point goes into the curve nearer in height at this x. With A at 0.8 and B at 0.3, a
        // click at 0.5 is 0.3 from A and 0.2 from B, so B gets it. A tie goes to the curve dragged
        // last.
        const float toA = std::fabs(y - shownA->valueAt(x));
        const float toB = std::fabs(y - shownB->valueAt(x));
        intoB = toB < toA || (toB == toA && draggedCurveIsB);
    }
    if (send(intoB, KeyCurveEdit::insertOf(x, std::clamp(y, 0.0f, 1.0f)))) edited();
}

// For edits made by a single click. A drag does not pass here: moveDrag repaints by itself and
// reports through showPointValues.
void PiecewiseLinearCurveControl::edited() {
    updatePointPixels();
    invalidate(0);
    if (page != nullptr) page->curvesChanged();
}

// ---- drawing ------------------------------------------------------------------------------------------

bool PiecewiseLinearCurveControl::paint(UIA::Picture& picture, const GP::Region& region) {
    const int32_t x0 = plotLeft(), y0 = plotTop(), w = plotWidth(), h = plotHeight();
    const int32_t bottom = y0 + h;
    const int32_t offY = y0 + static_cast<int32_t>((1.0f - offLevel) * static_cast<float>(h));
    // In curves mode without curve A nothing is filled or drawn, not even curve B.
    const bool curves = displayMode == curvesMode && shownA.has_value();
    const auto fill = [&](const GP::Region& where) {
        if (curves) {
            // Only curve A has a filled area; B appears as a line alone.
            for (int32_t i = 0; i + 1 < countA; ++i)
                fillUnderLine(picture, pixelsA[i].x, pixelsA[i].y, pixelsA[i + 1].x, pixelsA[i + 1].y, bottom,
                              where);
        } else if (displayMode == linearMode) {
            fillUnderLine(picture, x0, bottom, x0 + w, y0, bottom, where);
        } else if (displayMode != curvesMode) {
            fillRegionRect(picture, x0, offY, w, bottom, where);
        }
    };
    fill(region);

    // The strips and the middle go over the first fill, each only when its colour is not 0.
    if (edgeColour != 0 || middleColour != 0) {
        ZGL::forEachRect(region, [&](const GP::Rect& r) {
            UIA::ScopedPictureClip clip(picture, r);
            const int32_t height = rect.bottom - rect.top;
            if (edgeColour != 0) {
                picture.fillRect(rect.left, rect.top, endZoneWidth, height, edgeColour);
                picture.fillRect(rect.right - endZoneWidth, rect.top, endZoneWidth, height, edgeColour);
            }
            if (middleColour != 0)
                picture.fillRect(rect.left + endZoneWidth, rect.top,
                                 rect.right - rect.left - 2 * endZoneWidth, height, middleColour);
        });
    }

    // The lines stay inside the plot area.
    GP::Region plot;
    region.copyTo(plot);
    // One pixel more to the right and below, because a rectangle leaves out its right and bottom
    // edges while pixelOf puts x 1 at x0 + w and level 0 at bottom.
    plot.intersectRect(GP::Rect{x0, y0, x0 + w + 1, bottom + 1});
    // The area is filled again, now over the strip and middle colours and inside the plot only.
    fill(plot);
    const auto segments = [&](const PixelPoint* pixels, int32_t count, bool secondary) {
        for (int32_t i = 0; i + 1 < count; ++i)
            drawLine(picture, static_cast<float>(pixels[i].x), static_cast<float>(pixels[i].y),
                     static_cast<float>(pixels[i + 1].x), static_cast<float>(pixels[i + 1].y), plot,
                     secondary);
    };
    if (curves) {
        // B is drawn first, so A's line lies on top where they cross.
        if (shownB) segments(pixelsB, countB, true);
        segments(pixelsA, countA, false);
    } else if (displayMode == linearMode) {
        drawLine(picture, static_cast<float>(x0), static_cast<float>(bottom), static_cast<float>(x0 + w),
                 static_cast<float>(y0), plot, false);
    } else if (displayMode != curvesMode) {
        drawLine(picture, static_cast<float>(x0), static_cast<float>(offY), static_cast<float>(x0 + w),
                 static_cast<float>(offY), plot, true);
    }

    // The key line comes last, over the curves, and runs the control's full height, matching what
    // repaintColumn invalidates.
    if (keyPixel != -1) {
        ZGL::forEachRect(region, [&](const GP::Rect& r) {
            if (keyPixel < r.left || keyPixel >= r.right) return;
            UIA::ScopedPictureClip clip(picture, r);
            picture.drawVerticalLine(keyPixel, rect.top, rect.bottom - rect.top, curveColour);
        });
    }
    return true;
}

} // namespace OV::HALVION
