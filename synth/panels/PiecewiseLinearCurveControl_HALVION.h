// The key-tracking curve display: up to two breakpoint curves of the engine's key trackers, the
// flat line of tracking that is off, the diagonal of linear tracking, and the play-position line of the
// last played key. It draws the editor views' copies of the curves; in the editable mode the mouse
// drags, flattens, resets, inserts and removes their breakpoints as edits sent through those views,
// and the copies are read again after each. The page that holds the display shows the read-outs,
// markers and point handles. Built by its class name for a "Generic" control of the key-tracking form.
// Main thread.
#pragma once

#include "synth/instrument/EditorViews_HALVION.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"

#include <cstdint>
#include <optional>

namespace OV::HALVION {

class KTRSubform;

class PiecewiseLinearCurveControl : public ZGL::GenericControl {
public:
    static const char* typeName() { return "PiecewiseLinearCurveControl"; }
    static ZGL::Control* create() { return new PiecewiseLinearCurveControl; }

    // What the display shows: the flat off line (0 pitch view, 1 filter view), the diagonal, or the
    // editable curves.
    static constexpr int32_t offPitchMode = 0;
    static constexpr int32_t offFilterMode = 1;
    static constexpr int32_t linearMode = 2;
    static constexpr int32_t curvesMode = 3;
    // The dragged index of the left and the right end of a curve.
    static constexpr int32_t leftEnd = -1;
    static constexpr int32_t rightEnd = -2;
    static constexpr int32_t maxPoints = 16;

    struct PixelPoint {
        int32_t x = 0;
        int32_t y = 0;
    };
    // The point under the pointer: a curve (false A, true B) and an index, or the left or right end.
    struct Hit {
        bool found = false;
        bool curveIsB = false;
        int32_t index = 0;
    };

    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

    // Moves the play-position line to a key position (0-1, below 0 none); repaints only the old and
    // the new one-pixel column.
    void setKeyPosition(float x);
    // The shown curves read again from the views, then their point counts and pixels, in the editable
    // mode only; a changed count or pixel repaints the display.
    void updatePointPixels();
    void setDisplayMode(int32_t mode);
    // The views the curves are read from and edited through (null: none shown).
    void setViews(EditorViews* value) { views = value; }
    // The curves shown in the editable mode (B may be none); a change repaints the display.
    void setCurveA(std::optional<KeyCurveKey> key);
    void setCurveB(std::optional<KeyCurveKey> key);

    // The plot area inside the control rectangle.
    int32_t plotLeft() const { return rect.left + marginX; }
    int32_t plotTop() const { return rect.top + marginY; }
    int32_t plotWidth() const { return rect.right - 2 * marginX - rect.left; }
    int32_t plotHeight() const { return rect.bottom - 2 * marginY - rect.top; }
    // The pixel a curve point is drawn at.
    PixelPoint pixelOf(float x, float y) const;
    Hit hitTest(int32_t px, int32_t py) const;

    uint32_t middleColour = 0;
    uint32_t edgeColour = 0;
    int32_t handleSize = 12;
    int32_t endZoneWidth = 18;
    int32_t handleHalf = 6;
    int32_t marginX = 25;
    int32_t marginY = 6;
    std::optional<KeyCurveKey> curveA;
    std::optional<KeyCurveKey> curveB;
    // The views' copies of the shown curves as last read; none for a curve not shown or not there.
    std::optional<KeyCurveState> shownA;
    std::optional<KeyCurveState> shownB;
    float offLevel = 0.46875f;
    int32_t countA = 5;
    int32_t countB = 5;
    bool dragging = false;
    bool fineStart = false;
    bool altHeld = false;
    bool draggedCurveIsB = false;
    int32_t draggedIndex = 0;
    float minX = 0.0f;
    float maxX = 1.0f;
    float keyPosition = -1.0f;
    int32_t keyPixel = -1;
    int32_t oldKeyPixel = -1;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    float startX = 0.0f;
    float startY = 0.0f;
    PixelPoint pixelsA[maxPoints] = {};
    PixelPoint pixelsB[maxPoints] = {};
    int32_t displayMode = linearMode;
    // The page that shows the read-outs and handles (the base's `owner` is the form holding the control).
    KTRSubform* page = nullptr;
    EditorViews* views = nullptr;

private:
    const std::optional<KeyCurveState>& shownCurve(bool isB) const { return isB ? shownB : shownA; }
    // One edit of curve A or B through the views; true when the curve took it.
    bool send(bool isB, const KeyCurveEdit& edit);
    // The dragged point's index as the page counts it: the second curve's after the first's.
    int32_t pageIndex(int32_t index) const { return draggedCurveIsB ? index + countA : index; }
    void startDrag(const UIA::MouseEventData& mouse);
    void moveDrag(const UIA::MouseEventData& mouse);
    void doubleClick(const UIA::MouseEventData& mouse);
    void rightClick(const UIA::MouseEventData& mouse);
    // The curves changed: new pixels, a repaint and word to the page.
    void edited();
    void repaintColumn(int32_t x);
};

} // namespace OV::HALVION
