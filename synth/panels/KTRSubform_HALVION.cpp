// The key-tracking page and its target rows.
// The instrument's headers come before Qt's: they name members "slots", which Qt defines away.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "framework/PictureCombiner_UIA.h"
#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/panels/KTRSubform_HALVION.h"
#include "synth/panels/PiecewiseLinearCurveControl_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace OV::HALVION {

// ---- a target row ------------------------------------------------------------------------------------

void KTRSourceSubform::setUp() {
    // A missing switch is traced and stays null; the row goes on working with the others, since
    // every use tests the pointer.
    for (int32_t s = 0; s < 3; ++s) {
        if (findControlOfType(switches[s], switchIds[s]))
            listenTo(switches[s]);
        else
            traceMissing(switchIds[s], "Switch");
    }
}

int32_t KTRSourceSubform::shownSource() const {
    for (int32_t s = 0; s < 3; ++s)
        if (switches[s] != nullptr && switches[s]->value != 0) return s;
    return -1;
}

// A source outside 0 to 2, such as -1, matches no switch and so turns all three off.
void KTRSourceSubform::showSource(int32_t source) {
    for (int32_t s = 0; s < 3; ++s) {
        const uint32_t on = s == source ? 1 : 0;
        if (switches[s] != nullptr && switches[s]->value != on) switches[s]->setValue(on);
    }
}

bool KTRSourceSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* /*data*/) {
    if (eventId != ZGL::ControlEvent::changed) return true;
    int32_t chosen = -1;
    // Turns the control id into a source by its place in switchIds: id 125 is at place 1 and means
    // set 1.
    for (int32_t s = 0; s < 3; ++s)
        if (static_cast<int32_t>(controlId) == switchIds[s]) chosen = s;
    if (chosen < 0) return true;
    // A radio group: a click on the switch that was on leaves it on.
    if (shownSource() != chosen) showSource(chosen);
    const int32_t source = shownSource();
    // The page enters itself as owner in its own setUp. A row without a page changes its switches
    // and stops here.
    if (owner == nullptr) return true;
    const int32_t row = owner->rowIndex(this);
    // Stored before showSet is called, because the handles are placed by shownSet and not by
    // showSet's argument.
    owner->shownSet = source;
    owner->showSetSwitches(source);
    // The tracker takes the source before showSet marks the settings for refresh: that refresh
    // reads the rows' sources back from the trackers and would otherwise bring back the old one.
    if (EditorViews* shown = views())
        shown->chooseKeyTrackerMode(row, owner->mode == KTRSubform::pitchView, source);
    owner->showSet(source);
    owner->invalidateAll();
    return true;
}

// ---- the page ----------------------------------------------------------------------------------------

void KTRSubform::setUp() {
    // Each row is held twice under one id: the panel for its switches, and the control around it,
    // through which setMode shows, hides and enables the row.
    for (int32_t i = 0; i < rowCount; ++i) {
        rows[i] = findChildPanel<KTRSourceSubform>(rowIds[i], KTRSourceSubform::className());
        if (rows[i] != nullptr) {
            rows[i]->owner = this;
            rows[i]->setInstrument(instrument);
        }
        findControlOfType(rowControls[i], rowIds[i]);
    }
    // The display needs the page to report a drag through showPointValues and endPointDrag.
    if (findControlOfType(curve, curveId))
        curve->page = this;
    else
        traceMissing(curveId, PiecewiseLinearCurveControl::typeName());
    const auto findLabel = [this](ZGL::LabelControl*& out, int32_t id) {
        if (!findControlOfType(out, id)) traceMissing(id, "Label");
    };
    findLabel(horizontalStrip, horizontalStripId);
    findLabel(verticalStrip, verticalStripId);
    findLabel(staticStrip, staticStripId);
    findLabel(readoutX, readoutXId);
    findLabel(readoutY, readoutYId);
    for (int32_t i = 0; i < rowCount; ++i)
        findLabel(rowNames[i], rowNameIds[i]);
    const auto findSwitch = [this](ZGL::SwitchControl*& out, int32_t id) {
        if (!findControlOfType(out, id)) traceMissing(id, "Switch");
    };
    for (int32_t s = 0; s < 3; ++s)
        findSwitch(setSwitches[s], setSwitchIds[s]);
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t i = 0; i < pointCount; ++i)
            findSwitch(pointHandles[c][i], pointHandleIds[c][i]);
        for (int32_t e = 0; e < 2; ++e)
            findSwitch(endHandles[c][e], endHandleIds[c][e]);
    }
    // The first handle stands for all: placeHandles uses its half width for every point handle,
    // across and down, so the handles are taken to be square and equal. A width of 9 gives 4. If
    // it is missing the half stays 0 and the handles' top left corners lie on the points.
    if (pointHandles[0][0] != nullptr)
        handleHalfWidth = (pointHandles[0][0]->rect.right - pointHandles[0][0]->rect.left) / 2;
    if (endHandles[0][0] != nullptr)
        endHandleHalfHeight = (endHandles[0][0]->rect.bottom - endHandles[0][0]->rect.top) / 2;
    // The handles and the set switches only show: the display and the rows take the input.
    for (int32_t c = 0; c < 2; ++c) {
        for (ZGL::SwitchControl* h : pointHandles[c])
            if (h != nullptr) h->setEnabled(false);
        for (ZGL::SwitchControl* h : endHandles[c])
            if (h != nullptr) h->setEnabled(false);
    }
    for (ZGL::SwitchControl* s : setSwitches)
        if (s != nullptr) s->setEnabled(false);
}

// Also called before setUp, when rows and curve are still null; setUp then passes the stored
// instrument to the rows, and showSet gives the display its views.
void KTRSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    for (KTRSourceSubform* row : rows)
        if (row != nullptr) row->setInstrument(value);
    if (curve != nullptr) curve->setViews(views());
}

// The row number alone doesn't name a tracker: row 0 is a pitch target in one view and a filter in
// the other, so the view goes along. Callers treat -1 as a reason to leave the row's switches
// alone.
int32_t KTRSubform::trackerMode(int32_t row) const {
    return views() != nullptr ? views()->keyTrackerMode(row, mode == pitchView) : -1;
}

int32_t KTRSubform::rowIndex(const KTRSourceSubform* row) const {
    for (int32_t i = 0; i < rowCount; ++i)
        if (rows[i] == row) return i;
    return -1;
}

// Exactly one switch is on for a set from 0 to 2; any other value turns all of them off.
void KTRSubform::showSetSwitches(int32_t set) {
    for (int32_t s = 0; s < 3; ++s)
        if (setSwitches[s] != nullptr) setSwitches[s]->setValue(s == set ? 1 : 0);
}

bool KTRSubform::onControlEvent(uint32_t /*controlId*/, uint32_t /*eventId*/,
                                ZGL::ControlEventData* /*data*/) {
    return false;
}

void KTRSubform::setMode(int32_t view) {
    // A second call with the same view has to stop here, or the swap below would exchange the two
    // views' sets.
    if (view == mode) return;
    // Set before anything else, as rowsShown, trackerMode and showSet all go by the new view.
    mode = view;
    // shownSet belongs to the view on show and otherSet to the hidden one. Going from pitch to
    // filter with 2 shown and 1 put by leaves 1 shown and 2 put by.
    std::swap(shownSet, otherSet);
    const bool pitch = view == pitchView;
    if (pitch) shownSet = 2;
    // The filter view uses rows 0 and 1 only. The other three are disabled as well as hidden, and
    // the loop over rowsShown() brings them back when the pitch view returns.
    if (!pitch) {
        for (int32_t i = 2; i < rowCount; ++i) {
            if (rowControls[i] != nullptr) {
                rowControls[i]->setEnabled(false);
                rowControls[i]->setVisible(false);
            }
            if (rowNames[i] != nullptr) rowNames[i]->setVisible(false);
        }
    }
    showSetSwitches(shownSet);
    const auto& captions =
        pitch ? EditorLabels::keyTrackerPitchCurveLabels : EditorLabels::keyTrackerFilterCurveLabels;
    // The captions cover sets 1 and 2 only, so switch s takes entry s - 1 and the off switch keeps
    // its text.
    for (int32_t s = 1; s < 3; ++s)
        if (setSwitches[s] != nullptr) setSwitches[s]->setText(captions[static_cast<size_t>(s - 1)]);
    for (int32_t i = 0; i < rowsShown(); ++i) {
        if (rowControls[i] != nullptr) {
            rowControls[i]->setEnabled(true);
            rowControls[i]->setVisible(true);
        }
        if (rowNames[i] != nullptr) {
            rowNames[i]->setVisible(true);
            rowNames[i]->setText(pitch ? EditorLabels::keyTrackerPitchRowLabels[static_cast<size_t>(i)]
                                       : EditorLabels::keyTrackerFilterRowLabels[static_cast<size_t>(i)]);
        }
        // The same row number now means another target, so its switches are brought to that
        // target's source.
        const int32_t shownMode = trackerMode(i);
        if (rows[i] != nullptr && shownMode >= 0 && rows[i]->shownSource() != shownMode)
            rows[i]->showSource(shownMode);
    }
    // Comes last because it reads both the mode and shownSet when it picks the curves and places
    // the handles.
    showSet(shownSet);
}

// Set 2 has an editable first curve in both views. Set 1 has one only in the filter view, since
// the pitch view shows it in the linear mode.
bool KTRSubform::firstCurveHandlesShown(int32_t set) const {
    return set == 2 || (set == 1 && mode != pitchView);
}

// The pitch view edits a single curve; in the filter view both sets have two.
bool KTRSubform::secondCurveHandlesShown(int32_t set) const {
    return mode != pitchView && set != 0;
}

// The caller stores the set in shownSet first: visibility follows the argument, but
// placeShownHandles reads the member.
void KTRSubform::showSet(int32_t set) {
    if (instrument != nullptr) instrument->markForRefresh(refreshSettings, originAnyThread);
    if (curve != nullptr) {
        const bool pitch = mode == pitchView;
        if (set == 0) {
            curve->setDisplayMode(pitch ? PiecewiseLinearCurveControl::offPitchMode
                                        : PiecewiseLinearCurveControl::offFilterMode);
        } else if (pitch && set == 1) {
            // This mode gets no curves, and firstCurveHandlesShown answers false for the same
            // case, so no handles lie over it.
            curve->setDisplayMode(PiecewiseLinearCurveControl::linearMode);
        } else {
            curve->setDisplayMode(PiecewiseLinearCurveControl::curvesMode);
            curve->setViews(views());
            if (pitch) {
                curve->setCurveA(KeyCurveKey::pitchCurve());
                // The second curve is taken away explicitly; a filter curve shown before would
                // otherwise stay in the display.
                curve->setCurveB(std::nullopt);
            } else {
                // The filter curves are numbered in pairs: set 1 takes 0 and 1, set 2 takes 2 and
                // 3.
                curve->setCurveA(KeyCurveKey::filterCurve(2 * set - 2));
                curve->setCurveB(KeyCurveKey::filterCurve(2 * set - 1));
            }
        }
    }
    const bool first = firstCurveHandlesShown(set), second = secondCurveHandlesShown(set);
    // All sixteen handles of a shown curve become visible here, however few points it has;
    // placeHandles then hides the surplus.
    for (int32_t c = 0; c < 2; ++c) {
        const bool shown = c == 0 ? first : second;
        for (ZGL::SwitchControl* h : pointHandles[c])
            if (h != nullptr) h->setVisible(shown);
        for (ZGL::SwitchControl* h : endHandles[c])
            if (h != nullptr) h->setVisible(shown);
    }
    // The handles go onto the points now rather than at the next refresh, so no frame shows them all.
    if (curve != nullptr) curve->updatePointPixels();
    // Needs the pixel positions brought up to date just before, from which the handles take their
    // places.
    placeShownHandles();
    if (curve != nullptr) curve->invalidate(0);
}

void KTRSubform::refresh(uint32_t flags) {
    // Done whatever the flags are, so the line for the last played key follows every refresh.
    if (curve != nullptr && views() != nullptr) curve->setKeyPosition(views()->lastVoiceKey());
    if ((flags & refreshSound) != 0 && curve != nullptr) curve->invalidate(0);
    if ((flags & refreshSettings) == 0) return;
    for (int32_t i = 0; i < rowsShown(); ++i) {
        const int32_t shownMode = trackerMode(i);
        // A mode of -1 means there is nothing to show, and the row keeps its switches.
        if (rows[i] != nullptr && shownMode >= 0) rows[i]->showSource(shownMode);
    }
    // The pixels come before the handles, which are laid on them.
    if (curve != nullptr) curve->updatePointPixels();
    placeShownHandles();
}

void KTRSubform::placeShownHandles() {
    // Only the curves mode has points to lay handles on. In the other modes they are hidden and
    // stay where they were.
    if (curve == nullptr || curve->displayMode != PiecewiseLinearCurveControl::curvesMode) return;
    if (firstCurveHandlesShown(shownSet)) {
        placeHandles(0);
        // Outside the pitch view the first and second curves are shown for the same sets, 1 and 2,
        // so one test serves both.
        if (mode != pitchView) placeHandles(1);
    }
}

void KTRSubform::placeHandles(int32_t c) {
    const int32_t n = c == 0 ? curve->countA : curve->countB;
    const PiecewiseLinearCurveControl::PixelPoint* pixels = c == 0 ? curve->pixelsA : curve->pixelsB;
    // draggedPoint counts through both curves. With five points in the first, 7 is point 2 of the
    // second and matches nothing in the first; -1 gives -1 and -6, so no handle is lit.
    const int32_t h = c == 0 ? draggedPoint : draggedPoint - curve->countA;
    const auto moveTo = [](ZGL::SwitchControl* s, int32_t left, int32_t top) {
        if (s == nullptr) return;
        // The size is taken from the present rectangle, so a move never resizes a handle.
        const int32_t w = s->rect.right - s->rect.left, ht = s->rect.bottom - s->rect.top;
        s->setRect(GP::Rect{left, top, left + w, top + ht});
    };
    if (n > 0) {
        ZGL::SwitchControl* left = endHandles[c][0];
        ZGL::SwitchControl* right = endHandles[c][1];
        // End handles move only up and down: each keeps its left edge and takes the height of the
        // first or the last point.
        if (left != nullptr) moveTo(left, left->rect.left, pixels[0].y - endHandleHalfHeight);
        if (right != nullptr) moveTo(right, right->rect.left, pixels[n - 1].y - endHandleHalfHeight);
    }
    for (int32_t i = 0; i < pointCount; ++i) {
        ZGL::SwitchControl* s = pointHandles[c][i];
        if (s == nullptr) continue;
        // Points may come and go, so each handle's visibility is set anew from the count. One
        // without a point is hidden and not moved.
        if (i < n) {
            moveTo(s, pixels[i].x - handleHalfWidth, pixels[i].y - handleHalfWidth);
            const uint32_t on = i == h ? 1 : 0;
            if (s->value != on) s->setValue(on);
        }
        s->setVisible(i < n);
    }
}

// ---- the drag's read-outs and markers ----------------------------------------------------------------

void KTRSubform::showPointValues(int32_t index, float x, float y) {
    char text[16];
    if (x >= 0.0f) {
        // The fraction is cut off, not rounded: 0.5 shows 64, 0.999 shows 127 and 1.0 shows 128.
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(x * 128.0f));
        if (readoutX != nullptr) readoutX->setText(text);
        setVerticalMarker(x);
    }
    if (y >= 0.0f) {
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(y * 128.0f));
        if (readoutY != nullptr) readoutY->setText(text);
        setHorizontalMarker(y);
    }
    // Stored before curvesChanged, which places the handles and lights the one with this index.
    draggedPoint = index;
    curvesChanged();
}

void KTRSubform::setVerticalMarker(float x) {
    if (curve == nullptr) return;
    // Turns 0 to 1 into a pixel column of the form. With left 10, margin 4 and plot width 200, 0.5
    // gives 114. A negative x gives -1, which stands for no marker.
    const int32_t column = x < 0.0f ? -1
                                    : curve->rect.left + curve->marginX +
                                          static_cast<int32_t>(static_cast<float>(curve->plotWidth()) * x);
    const auto repaint = [this](int32_t at) {
        if (at < 0 || verticalStrip == nullptr) return;
        invalidateRect(GP::Rect{at, verticalStrip->rect.top, at + 1, verticalStrip->rect.bottom});
    };
    // Both the new and the old column are repainted, the new one to draw the line and the old one
    // to remove it. The member is overwritten last because it still names the old column.
    repaint(column);
    if (verticalMarker != column) repaint(verticalMarker);
    verticalMarker = column;
}

void KTRSubform::setHorizontalMarker(float y) {
    if (curve == nullptr) return;
    // Pixel rows count downwards while y grows upwards, hence y - 1. With top 20, margin 4 and
    // plot height 100, y = 1 gives row 24, 0.25 gives 99 and 0 gives 124.
    const int32_t row = y < 0.0f
                            ? -1
                            : curve->rect.top + curve->marginY -
                                  static_cast<int32_t>(static_cast<float>(curve->plotHeight()) * (y - 1.0f));
    const auto repaint = [this](int32_t at) {
        if (at < 0 || horizontalStrip == nullptr) return;
        invalidateRect(GP::Rect{horizontalStrip->rect.left, at, horizontalStrip->rect.right, at + 1});
    };
    repaint(row);
    if (horizontalMarker != row) repaint(horizontalMarker);
    horizontalMarker = row;
}

// The negative values clear the markers: no new line is painted, but the strips' old column and
// row are invalidated.
void KTRSubform::endPointDrag() {
    setVerticalMarker(-1.0f);
    setHorizontalMarker(-1.0f);
    if (readoutX != nullptr) readoutX->setText("");
    if (readoutY != nullptr) readoutY->setText("");
    if (draggedPoint != -1 && curve != nullptr) {
        // Undoes the common count: with five points in the first curve, 7 is handle 2 of the
        // second. The index is then checked against the sixteen handles the array holds.
        const bool second = draggedPoint >= curve->countA;
        const int32_t i = second ? draggedPoint - curve->countA : draggedPoint;
        if (i >= 0 && i < pointCount && pointHandles[second ? 1 : 0][i] != nullptr)
            pointHandles[second ? 1 : 0][i]->setValue(0);
        // Reset only after its handle has been found by it and switched off.
        draggedPoint = -1;
    }
    if (curve != nullptr) curve->invalidate(0);
}

// Runs for each reported step of a drag through showPointValues, so the handles follow without
// waiting for a refresh.
void KTRSubform::curvesChanged() {
    if (views() != nullptr) views()->keyCurvesEdited();
    placeShownHandles();
}

bool KTRSubform::paint(UIA::Picture& picture, const GP::Region& region) {
    // The form paints first, so the marker lines lie on top of the strips.
    const bool painted = FormBase::paint(picture, region);
    if (verticalMarker < 0 && horizontalMarker < 0) return painted;
    ZGL::forEachRect(region, [&](const GP::Rect& r) {
        // Drawing is held to each rectangle of the region, so a repaint of one column or row
        // touches nothing beside it.
        UIA::ScopedPictureClip clip(picture, r);
        // The line calls take a start and a length, not an end, hence the difference of the
        // strip's edges.
        if (verticalMarker >= 0 && verticalStrip != nullptr)
            picture.drawVerticalLine(verticalMarker, verticalStrip->rect.top,
                                     verticalStrip->rect.bottom - verticalStrip->rect.top, markerColour);
        if (horizontalMarker >= 0 && horizontalStrip != nullptr)
            picture.drawHorizontalLine(horizontalStrip->rect.left, horizontalMarker,
                                       horizontalStrip->rect.right - horizontalStrip->rect.left,
                                       markerColour);
    });
    return painted;
}

} // namespace OV::HALVION
