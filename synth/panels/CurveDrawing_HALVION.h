// The editor's own curve drawing: generators that give a curve value for every pixel column of a stage,
// a vertical level mapping, and the routines that fill the area under a curve and draw its anti-aliased
// line into a picture, once per rectangle of an update region. Envelope stages, performer steps and shape
// thumbnails are drawn with them. Main thread.
#pragma once

#include "framework/Picture_UIA.h"
#include "gp/Rect_GP.h"
#include "gp/Region_GP.h"

#include <cstdint>
#include <vector>

namespace OV::HALVION {

// The colours of curve drawing: the fill under a curve, the curve, a secondary curve.
inline constexpr uint32_t curveFillColour = 0x3F2F3948;
inline constexpr uint32_t curveColour = 0xFFE9FFFF;
inline constexpr uint32_t secondaryCurveColour = 0xFF686C79;

// A curve over w + 1 pixel columns (0 at the stage's left edge).
class CurveGenerator {
public:
    virtual ~CurveGenerator() = default;
    virtual float value(int32_t x) const = 0;
    // Brings derived values up to date with the width; clears the dirty flag.
    virtual void prepare() { dirty = false; }

    int32_t w = 0;
    bool dirty = true;
};

// x · slope, the slope being span / w once prepared.
class AffineCurveGenerator : public CurveGenerator {
public:
    explicit AffineCurveGenerator(float span = 1.0f) : span(span) {}
    float value(int32_t x) const override { return static_cast<float>(x) * slope; }
    void prepare() override;

    float span = 1.0f;
    float slope = 0.0f;
};

// A rise close to 1 - 2^(-8 x / w) in steps of 1/60 octave, read from the engine's pitch table.
class ExponentialCurveGenerator : public CurveGenerator {
public:
    float value(int32_t x) const override;
};

// The values of a buffer the owning control fills; 0 past its end.
class BufferedCurveGenerator : public CurveGenerator {
public:
    explicit BufferedCurveGenerator(const std::vector<float>* buffer = nullptr) : buffer(buffer) {}
    float value(int32_t x) const override;

    const std::vector<float>* buffer = nullptr;
};

// Another generator's columns read from a phase offset, wrapping around its w + 1 columns.
class PeriodicCurveGenerator : public CurveGenerator {
public:
    explicit PeriodicCurveGenerator(const CurveGenerator& inner, float phase = 0.0f)
        : inner(inner), phase(phase) {}
    float value(int32_t x) const override;

    const CurveGenerator& inner;
    float phase = 0.0f;
};

// Where levels sit vertically: a generator value g stands for the level start + g · span, drawn at
// bottomY - level · height, never above topY. With fullBand the curve may use the whole band between
// topY and bottomY; without it, only the rows between the levels start and start + span.
struct LevelMapping {
    bool fullBand = false;
    float start = 0.0f;
    float end = 1.0f;
    float span = 1.0f;
    int32_t bottomY = 0;
    int32_t topY = 0;
    int32_t height = 0;

    static LevelMapping of(float start, float span, int32_t bottomY, int32_t topY, int32_t height,
                           bool fullBand = false) {
        return {fullBand, start, start + span, span, bottomY, topY, height};
    }
    // The fractional row the curve line passes through for a generator value.
    float lineY(float g) const;
    // The whole row a fill under the curve begins at for a generator value.
    int32_t fillY(float g) const;
};

// A point of a drawn curve, in the picture's coordinates.
struct CurvePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The ends of a drawn curve, each set only when the clip held it.
struct CurveEnds {
    bool hasStart = false;
    CurvePoint start;
    bool hasEnd = false;
    CurvePoint end;
};

// The curve line of columns left to left + w, in the curve colour or the secondary one.
void drawCurve(UIA::Picture& picture, CurveGenerator& generator, const LevelMapping& mapping, int32_t left,
               const GP::Region& region, bool secondary, CurveEnds* ends = nullptr);
// Vertical lines of the fill colour from the curve down to the mapping's bottom row.
void fillUnderCurve(UIA::Picture& picture, CurveGenerator& generator, const LevelMapping& mapping,
                    int32_t left, const GP::Region& region);
// The area under the line from (x0, y0) to (x1, y1) down to the row above `bottom`, in the fill colour.
void fillUnderLine(UIA::Picture& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t bottom,
                   const GP::Region& region);
// An anti-aliased line of half-width 1 from (x0, y0) to (x1, y1).
void drawLine(UIA::Picture& picture, float x0, float y0, float x1, float y1, const GP::Region& region,
              bool secondary);
// The rectangle from (x, y), `width` wide, down to the row above `bottom`, in the fill colour.
void fillRegionRect(UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t bottom,
                    const GP::Region& region);

// The anti-aliased segment itself, limited to `clip` and the picture's own clip: a square of half-width 1
// walks the segment in unit steps along its longer axis, the far end left to the next segment, and every
// pixel under it takes the colour with its alpha scaled by the area the square covers.
void drawAntialiasedSegment(UIA::Picture& picture, float x0, float y0, float x1, float y1,
                            const GP::Rect& clip, uint32_t colour);

} // namespace OV::HALVION
