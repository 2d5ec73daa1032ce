// The envelope graph: layout, morph buffers, drawing and the stage drag.
#include "synth/panels/EnvelopeADSRDisplayControl_HALVION.h"

#include "framework/EventTarget_UIA.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/StaticTables_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

namespace {

// Draws an envelope as consecutive stages and turns mouse drags into change notifications. The
// setters store values and mark dirty bits; update() then derives the stage edges, curve widths
// and morph buffers, in that order, and requests one redraw for all pending changes. paint() reads
// those derived values without recomputing them, so update() has to run after the setters. A drag
// leaves the stored levels and times alone: listeners receive the movement and have to bring new
// values back through the setters.
constexpr float tolerance = 0.0001f;

bool differs(float a, float b) {
    return std::fabs(a - b) > tolerance;
}

} // namespace

EnvelopeADSRDisplayControl::EnvelopeADSRDisplayControl() {
    // The generators point at the vector objects, not at their elements, so resizing a buffer
    // later leaves these pointers valid.
    shape1Curve.buffer = &shape1;
    shape2Curve.buffer = &shape2;
    mixCurve.buffer = &mix;
}

// ---- setters ------------------------------------------------------------------------------------------

void EnvelopeADSRDisplayControl::setStageLevel(int32_t stage, float level) {
    if (stage < attack || stage > release || !differs(levels[stage], level)) return;
    levels[stage] = level;
    dirty |= 1u << stage;
    // The next stage's curve starts at this level: a new attack level also moves the start of the
    // decay.
    if (stage < release) dirty |= 1u << (stage + 1);
}

void EnvelopeADSRDisplayControl::setStageTime(int32_t stage, float time) {
    if (stage < delay || stage > release || !differs(times[stage], time)) return;
    // Stored even while the loop is off, so the time is there when the loop is switched on. Other
    // times shift the whole layout, because each width is a share of the total.
    times[stage] = time;
    // The sustain loop's time changes nothing visible while the loop is off.
    if (stage != sustainLoop || loopActive) dirty = everything;
}

void EnvelopeADSRDisplayControl::setMorphShapes(int32_t index1, int32_t index2) {
    if (index1 != morph1) {
        morph1 = index1;
        dirty |= mixBit | shape1Bit;
    }
    if (index2 != morph2) {
        morph2 = index2;
        dirty |= mixBit | shape2Bit;
    }
}

void EnvelopeADSRDisplayControl::setLoopMorph(float amount) {
    if (!differs(loopMorph, amount)) return;
    loopMorph = amount;
    dirty |= mixBit;
}

// Both decay generators receive their width in a full update, so switching between them needs just
// a redraw.
void EnvelopeADSRDisplayControl::setLinear(bool value) {
    linear = value;
    dirty |= 0x2;
}

void EnvelopeADSRDisplayControl::setLoopActive(bool value) {
    loopActive = value;
    dirty = everything;
}

// ---- update -------------------------------------------------------------------------------------------

void EnvelopeADSRDisplayControl::layoutStages() {
    // The number of stages before the release; without the loop the sustain stage is left out of
    // the total.
    const int32_t n = loopActive ? 4 : 3;
    float sums[stageCount] = {};
    float sum = 0.0f;
    for (int32_t k = 0; k < n; ++k) {
        sum += times[k];
        sums[k] = sum;
    }
    const float total = sums[n - 1] + times[release];
    const float width = static_cast<float>(rect.right - rect.left);
    for (int32_t k = 0; k < n; ++k) {
        // All times at zero leave every stage but the release without width.
        edges[k] = total > 0.0f ? static_cast<int32_t>((1.0f / total) * sums[k] * width) : 0;
        // Taking widths from the truncated edges keeps neighbouring stages joined without gaps or
        // overlaps.
        widths[k] = edges[k] - (k > 0 ? edges[k - 1] : 0);
    }
    edges[release] = rect.right - rect.left;
    widths[release] = edges[release] - edges[n - 1];
    // With h = 100 and the default rounding of halves to even, level 1 gives row 0, level 0.25
    // gives 100 - 24 = 76 and level 0 gives 100.
    const int32_t h = (rect.bottom - rect.top) - 2;
    for (int32_t k = 0; k < n; ++k)
        levelY[k] = h - static_cast<int32_t>(std::nearbyint(static_cast<float>(h) * levels[k] - 0.5f));
    levelY[release] = h;
    // The unused sustain stage collapses onto the end of the decay, overwriting its stored level,
    // so paint() can start the release from the sustain entries in both cases.
    if (!loopActive) {
        levels[sustainLoop] = levels[decay];
        levelY[sustainLoop] = levelY[decay];
        edges[sustainLoop] = edges[decay];
        widths[sustainLoop] = 0;
    }
}

// Needs the current layout: a loop 40 pixels wide takes 41 samples, one per column including both
// ends. An index of -1 or an unknown shape empties the buffer, which its generator then reads as
// 0.
void EnvelopeADSRDisplayControl::fillMorphBuffer(std::vector<float>& buffer, int32_t index) {
    const MotionShape* shape = index == -1 ? nullptr : envelopeShapeAt(index);
    if (shape == nullptr) {
        buffer.clear();
        return;
    }
    shape->resampleTo(buffer, widths[sustainLoop] + 1);
    // The loop ends where its next round begins: at the full sustain level.
    if (!buffer.empty()) buffer.back() = 1.0f;
}

void EnvelopeADSRDisplayControl::mixBuffers() {
    // The mix keeps shape 1's length; a shorter shape 2 reads as 0 past its end.
    const auto second = [&](size_t i) { return i < shape2.size() ? shape2[i] : 0.0f; };
    mix.resize(shape1.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        // Amounts at or beyond 0 and 1 take one shape unchanged. In between, amount 0.25 with
        // values 0.8 and 0.4 gives 0.6 + 0.1 = 0.7.
        if (loopMorph <= 0.0f)
            mix[i] = shape1[i];
        else if (loopMorph >= 1.0f)
            mix[i] = second(i);
        else
            mix[i] = (1.0f - loopMorph) * shape1[i] + loopMorph * second(i);
    }
}

void EnvelopeADSRDisplayControl::update() {
    if (rect.right - rect.left > 0 && rect.bottom - rect.top > 0) {
        if ((dirty & layoutBits) != 0) layoutStages();
        if ((dirty & everything) == everything) {
            decayCurve.w = widths[decay];
            linearDecayCurve.w = widths[decay];
            decayCurve.dirty = linearDecayCurve.dirty = true;
            // The slope is derived from the width, so this has to follow the assignment above.
            linearDecayCurve.prepare();
            if (loopActive) {
                for (BufferedCurveGenerator* g : {&shape1Curve, &shape2Curve, &mixCurve}) {
                    g->w = widths[sustainLoop];
                    g->dirty = true;
                }
            }
            releaseCurve.w = widths[release];
            releaseCurve.dirty = true;
        }
        if (loopActive) {
            bool refilled = false;
            if ((dirty & shape1Bit) != 0) {
                fillMorphBuffer(shape1, morph1);
                refilled = true;
            }
            if ((dirty & shape2Bit) != 0) {
                fillMorphBuffer(shape2, morph2);
                refilled = true;
            }
            // The mix reads both shape buffers, so it is rebuilt after either refill.
            if (refilled || (dirty & mixBit) != 0) mixBuffers();
        }
    }
    if (dirty != 0) {
        invalidate(0);
        dirty = 0;
    }
}

// ---- drawing ------------------------------------------------------------------------------------------

LevelMapping EnvelopeADSRDisplayControl::stageMapping(float from, float to) const {
    // For a rect from row 0 to 102, level 0 lies on row 100 and level 0.5 on row 50, while level 1
    // is held at row 1.
    return LevelMapping::of(from, to - from, rect.bottom - 2, rect.top + 1, rect.bottom - rect.top - 2);
}

bool EnvelopeADSRDisplayControl::paint(UIA::Picture& picture, const GP::Region& region) {
    // Nothing is drawn until both morph shapes are chosen, even with the loop off.
    if (morph1 == -1 || morph2 == -1) return true;
    const GP::Rect bounds = region.getBounds();
    const int32_t left = rect.left, top = rect.top, bottom = rect.bottom;
    // A stage's columns, widened by the reach of its anti-aliased line.
    const auto meets = [&](int32_t stage) {
        const int32_t from = left + (stage > 0 ? edges[stage - 1] : 0) - 2, to = left + edges[stage] + 2;
        return from < bounds.right && to >= bounds.left;
    };
    if (meets(attack)) {
        // The delay has no drawing of its own; the attack is a straight rise from the delay's
        // edge. The fill comes first so that the line lies on top.
        fillUnderLine(picture, left + edges[delay], bottom - 1, left + edges[attack], top + levelY[attack],
                      bottom - 1, region);
        drawLine(picture, static_cast<float>(left + edges[delay]), static_cast<float>(bottom - 2),
                 static_cast<float>(left + edges[attack]), static_cast<float>(top + levelY[attack]), region,
                 false);
    }
    if (meets(decay)) {
        CurveGenerator& curve = linear ? static_cast<CurveGenerator&>(linearDecayCurve) : decayCurve;
        const LevelMapping mapping = stageMapping(levels[attack], levels[decay]);
        fillUnderCurve(picture, curve, mapping, left + edges[attack], region);
        drawCurve(picture, curve, mapping, left + edges[attack], region, false);
    }
    if (loopActive && meets(sustainLoop)) {
        const LevelMapping mapping = stageMapping(levels[decay], levels[sustainLoop]);
        fillUnderCurve(picture, mixCurve, mapping, left + edges[decay], region);
        // Both source shapes go beneath the mix, which stays visible where they cross.
        drawCurve(picture, shape1Curve, mapping, left + edges[decay], region, true);
        drawCurve(picture, shape2Curve, mapping, left + edges[decay], region, true);
        drawCurve(picture, mixCurve, mapping, left + edges[decay], region, false);
    }
    if (meets(release)) {
        const LevelMapping mapping = stageMapping(levels[sustainLoop], 0.0f);
        fillUnderCurve(picture, releaseCurve, mapping, left + edges[sustainLoop], region);
        drawCurve(picture, releaseCurve, mapping, left + edges[sustainLoop], region, false);
    }
    return true;
}

// ---- mouse --------------------------------------------------------------------------------------------

bool EnvelopeADSRDisplayControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    // The cast is unchecked, so the pointer is read only after the event id has shown that it
    // carries mouse data.
    auto* mouse = static_cast<UIA::MouseEventData*>(data);
    if (eventId == UIA::EventId::mouseButton && mouse != nullptr && mouse->buttonOrDelta == 1) {
        if (mouse->actionOrVertical == 2) {
            if (hasMouseCapture()) releaseMouse();
            dragStage = -1;
            return true;
        }
        // A press or a double-click starts a drag of the stage under the pointer.
        lastX = mouse->x;
        lastY = mouse->y;
        dragStage = -1;
        // The first edge at or right of the pointer wins: with edges 25, 50, 100, 100, 200, x = 60
        // picks the decay. A collapsed sustain shares the decay's edge and is never picked; a
        // pointer past the last edge leaves -1, so moves send nothing.
        for (int32_t k = 0; k < stageCount; ++k) {
            if (edges[k] >= mouse->x - rect.left) {
                dragStage = k;
                break;
            }
        }
        captureMouse();
        return true;
    }
    if (eventId == UIA::EventId::mouseMove && mouse != nullptr && dragStage >= 0 && hasMouseCapture()) {
        // The movement since the previous event, not since the press, with upwards counted as
        // positive.
        EnvelopeDragData drag{dragStage, static_cast<float>(mouse->x - lastX) / horizontalScale,
                              -static_cast<float>(mouse->y - lastY) / verticalScale};
        lastX = mouse->x;
        lastY = mouse->y;
        // The record points at a local, so listeners have to copy what they want to keep beyond
        // the call.
        ZGL::ControlEventData record(dragStage, &drag);
        notifyListeners(ZGL::ControlEvent::changed, &record, false);
        return true;
    }
    // The capture ended without a release reaching the control.
    if (eventId == ZGL::ControlEvent::changed) dragStage = -1;
    return ZGL::GenericControl::handleEvent(eventId, data);
}

} // namespace OV::HALVION
