// The large envelope graph: delay, attack, decay, the sustain loop morphing between two shapes, and the
// release, each stage as wide as its share of the total time. A drag on a stage reports how far the
// pointer moved in whole units; the envelope panel turns that into the stage's time and level. Built by
// its class name for a "Generic" control of the envelope form. Main thread.
#pragma once

#include "synth/panels/CurveDrawing_HALVION.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"

#include <array>
#include <cstdint>
#include <vector>

namespace OV::HALVION {

// The record of a display drag, reported with event 100001 (the event data's `data`).
struct EnvelopeDragData {
    int32_t stage = -1;
    // Whole units: horizontal to the right, vertical upwards.
    float dx = 0.0f;
    float dy = 0.0f;
};

class EnvelopeADSRDisplayControl : public ZGL::GenericControl {
public:
    static const char* typeName() { return "EnvelopeADSRDisplayControl"; }
    static ZGL::Control* create() { return new EnvelopeADSRDisplayControl; }

    static constexpr int32_t stageCount = 5;
    enum Stage : int32_t { delay = 0, attack = 1, decay = 2, sustainLoop = 3, release = 4 };
    // What update recomputes: bits 0x1-0x8 the layout, 0x10 the mix of the morph buffers, 0x20 and 0x40
    // the morph buffers; all of them also the generators' widths.
    static constexpr uint32_t layoutBits = 0xF;
    static constexpr uint32_t mixBit = 0x10;
    static constexpr uint32_t shape1Bit = 0x20;
    static constexpr uint32_t shape2Bit = 0x40;
    static constexpr uint32_t everything = 0xFFFF;
    // Pixels per whole unit of a drag.
    static constexpr float horizontalScale = 200.0f;
    static constexpr float verticalScale = 100.0f;

    EnvelopeADSRDisplayControl();

    // Setters mark only what a change needs (floats within 0.0001 are no change).
    void setStageLevel(int32_t stage, float level);
    void setStageTime(int32_t stage, float time);
    void setMorphShapes(int32_t index1, int32_t index2);
    void setLoopMorph(float amount);
    void setLinear(bool value);
    void setLoopActive(bool value);
    // Recomputes what the dirty bits ask for and repaints when any was set.
    void update();

    void onHostChanged() override { dirty = everything; }
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

    // The layout as last computed, relative to the control's left and top.
    const std::array<int32_t, stageCount>& stageEdges() const { return edges; }
    const std::array<int32_t, stageCount>& stageWidths() const { return widths; }
    const std::array<int32_t, stageCount>& levelOffsets() const { return levelY; }
    const std::vector<float>& mixSamples() const { return mix; }
    uint32_t dirtyBits() const { return dirty; }
    bool linearDecay() const { return linear; }
    bool loopIsActive() const { return loopActive; }
    int32_t draggedStage() const { return dragStage; }

private:
    void layoutStages();
    void fillMorphBuffer(std::vector<float>& buffer, int32_t index);
    void mixBuffers();
    LevelMapping stageMapping(float from, float to) const;

    std::vector<float> shape1;
    std::vector<float> shape2;
    std::vector<float> mix;
    int32_t morph1 = -1;
    int32_t morph2 = -1;
    std::array<int32_t, stageCount> widths{};
    std::array<int32_t, stageCount> edges{};
    std::array<int32_t, stageCount> levelY{};
    std::array<float, stageCount> times{};
    std::array<float, stageCount> levels{};
    float loopMorph = 0.0f;
    bool linear = false;
    bool loopActive = true;
    uint32_t dirty = everything;

    ExponentialCurveGenerator decayCurve;
    AffineCurveGenerator linearDecayCurve{1.0f};
    BufferedCurveGenerator shape1Curve;
    BufferedCurveGenerator shape2Curve;
    BufferedCurveGenerator mixCurve;
    ExponentialCurveGenerator releaseCurve;

    int32_t lastX = 0;
    int32_t lastY = 0;
    int32_t dragStage = -1;
};

} // namespace OV::HALVION
