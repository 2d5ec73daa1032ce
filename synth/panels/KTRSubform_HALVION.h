// The key-tracking page of the centre stack and its target rows. The page has two views: pitch
// tracking (five targets: the three oscillators, the modulation oscillator, the insert effects) and
// filter tracking (the two filters). Each row picks off or one of two sets for its key tracker; the
// curve display shows the set picked last and edits its curves, while the page shows the dragged
// point's read-outs, its markers beside the display and a handle on every point. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class LabelControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class KTRSubform;
class PiecewiseLinearCurveControl;

// One target row: a radio group of three switches (off, set 1, set 2).
class KTRSourceSubform : public FormBase {
public:
    static constexpr int32_t formId = 8;
    static const char* className() { return "KTRSourceSubform"; }
    static ZGL::Form* create() { return new KTRSourceSubform; }

    // The switches in source order: off, set 1, set 2.
    static constexpr int32_t switchIds[3] = {127, 125, 126};

    // A switch of the row chose a source: the row shows it, the tracker takes it and the page shows
    // that set. Every event is answered as handled.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // The rows are brought up to date by the page.
    void refresh(uint32_t /*flags*/) override {}

    // The source the switches show: the first one on in source order, -1 when none is.
    int32_t shownSource() const;
    // Exactly the switch of that source on, changing only switches that differ.
    void showSource(int32_t source);

    ZGL::SwitchControl* switches[3] = {};
    KTRSubform* owner = nullptr;

protected:
    void setUp() override;
};

class KTRSubform : public FormBase {
public:
    static constexpr int32_t formId = 25;
    static const char* className() { return "KTRSubform"; }
    static ZGL::Form* create() { return new KTRSubform; }

    static constexpr int32_t noView = 0;
    static constexpr int32_t pitchView = 1;
    static constexpr int32_t filterView = 2;
    static constexpr int32_t rowCount = 5;
    static constexpr int32_t pointCount = 16;

    // Control ids of the form.
    static constexpr int32_t curveId = 2;
    static constexpr int32_t horizontalStripId = 12;
    static constexpr int32_t verticalStripId = 15;
    static constexpr int32_t staticStripId = 16;
    static constexpr int32_t readoutYId = 14;
    static constexpr int32_t readoutXId = 13;
    // The switches that show the shown set, by set: off, set 1, set 2.
    static constexpr int32_t setSwitchIds[3] = {24, 3, 19};
    static constexpr int32_t rowIds[rowCount] = {35, 36, 37, 38, 39};
    static constexpr int32_t rowNameIds[rowCount] = {6, 7, 8, 21, 22};
    static constexpr int32_t pointHandleIds[2][pointCount] = {
        {20, 25, 26, 27, 28, 42, 43, 44, 46, 47, 48, 49, 50, 51, 52, 53},
        {29, 30, 31, 32, 33, 54, 55, 56, 57, 58, 60, 61, 62, 63, 64, 65}};
    // Left and right end handles of the first and the second curve.
    static constexpr int32_t endHandleIds[2][2] = {{5, 9}, {40, 41}};
    static constexpr uint32_t markerColour = 0xFFE9FFFF;

    // Stores the instrument and gives it to the rows.
    void setInstrument(HalvionInstrument* value) override;
    // The page shows a view (1 pitch, 2 filter); each view keeps the set it showed last.
    void setMode(int32_t view);
    // Shows a set (0 off, 1, 2) of the current view in the curve display with its handles.
    void showSet(int32_t set);
    // Every call: the play-position line. 0x10000: the display repainted. 0x8: the rows' sources, the
    // curves' points and the handles.
    void refresh(uint32_t flags) override;
    // The page's own switches only show; all input comes through the rows and the curve display.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

    // From the curve display while a point is dragged: the read-outs (x, y below 0: left as they are)
    // and markers, the dragged point (the second curve's counted after the first's).
    void showPointValues(int32_t index, float x, float y);
    // The drag ended: no markers, empty read-outs, no dragged point.
    void endPointDrag();
    // The curves changed: the audio thread takes them at its next slow tick; the handles follow.
    void curvesChanged();

    // The mode of row `row`'s key tracker in the current view; -1 for none.
    int32_t trackerMode(int32_t row) const;
    // The row's index in the page, -1 when it is none of the page's rows.
    int32_t rowIndex(const KTRSourceSubform* row) const;
    int32_t rowsShown() const { return mode == pitchView ? rowCount : 2; }
    // The set switches show `set`.
    void showSetSwitches(int32_t set);

    int32_t mode = noView;
    int32_t shownSet = 1;
    int32_t otherSet = 1;
    int32_t verticalMarker = -1;
    int32_t horizontalMarker = -1;
    PiecewiseLinearCurveControl* curve = nullptr;
    KTRSourceSubform* rows[rowCount] = {};
    ZGL::SubFormControl* rowControls[rowCount] = {};
    ZGL::LabelControl* horizontalStrip = nullptr;
    ZGL::LabelControl* verticalStrip = nullptr;
    ZGL::LabelControl* staticStrip = nullptr;
    ZGL::LabelControl* readoutX = nullptr;
    ZGL::LabelControl* readoutY = nullptr;
    ZGL::LabelControl* rowNames[rowCount] = {};
    ZGL::SwitchControl* setSwitches[3] = {};
    ZGL::SwitchControl* pointHandles[2][pointCount] = {};
    ZGL::SwitchControl* endHandles[2][2] = {};
    int32_t draggedPoint = -1;
    int32_t handleHalfWidth = 0;
    int32_t endHandleHalfHeight = 0;

protected:
    void setUp() override;

private:
    void setVerticalMarker(float x);
    void setHorizontalMarker(float y);
    // Places the handles of curve c (0 the first, 1 the second) on its points.
    void placeHandles(int32_t c);
    void placeShownHandles();
    bool firstCurveHandlesShown(int32_t set) const;
    bool secondCurveHandlesShown(int32_t set) const;
};

} // namespace OV::HALVION
