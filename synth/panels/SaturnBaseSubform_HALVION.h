// The base of the panels that show one Saturn modulation slot: the base parameter's control, and per
// sub-slot a source label, an amount knob and a mode switch. The panel is attached to a slot by its
// container, by the slot's key; it draws the copy the editor views give and edits through their
// commands. Main thread.
#pragma once

#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/panels/FormBase_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace OV::ZGL {
class LabelControl;
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class FaderSaturnIndicator;

// The control ids of one Saturn panel's form; 0 where the form has no such control.
struct SaturnLayout {
    int32_t mainControl = 0;
    bool mainIsPopupAnchor = true;
    int32_t sourceLabels[3] = {};
    int32_t amountKnobs[3] = {};
    // First, second and last sub-slot's mode switch.
    int32_t modeSwitches[3] = {};
    int32_t lowPeaks[3] = {};
    int32_t highPeaks[3] = {};
    int32_t arcA[3] = {};
    int32_t arcB[3] = {};
    int32_t arcC[3] = {};
    int32_t indicators[3] = {};
    bool horizontalIndicators = false;
    // Per sub-slot the bar along the foot of its source cell that draws the amount in the source's colour.
    int32_t amountBars[3] = {};
    // Per sub-slot the quiet track under its amount bar, shown while a source is assigned.
    int32_t amountTracks[3] = {};
    // The veil over the knob and its rings, shown while the knob has nothing to edit.
    int32_t veil = 0;
};

class SaturnBaseSubform : public FormBase {
public:
    static constexpr int32_t maxSubSlots = 3;
    // Modifier bits of a mouse event.
    static constexpr uint32_t altModifier = 0x40000000;
    static constexpr uint32_t shiftModifier = 0x10000000;
    // Refresh bits: the parameter values, the modulation assignments, the picked source; all of them.
    // The fonts of the source labels: a muted source.
    static constexpr uint32_t mutedFont = 16;
    static constexpr uint32_t envelopeFont = 5;

    // The kinds a source's colours, fonts and pictures follow (the index into the picture tables).
    enum SourceKind : int32_t {
        envelopeKind = 0,
        motionKind = 1,
        macroKind = 2,
        keyGroupKind = 3,
        mutedKind = 4
    };

    explicit SaturnBaseSubform(const SaturnLayout& controls = SaturnLayout{}) : layout(controls) {}

    // Stores the slot's key (none detaches) and the index of its last sub-slot.
    virtual void attachSaturn(std::optional<ModulationSlotKey> key);
    // The value "Total reset to default" gives the base parameter.
    virtual float defaultValue() const;

    const std::optional<ModulationSlotKey>& attachedSlot() const { return slotKey; }
    // The attached slot as the views show it now; none while detached, without views or for a key that
    // names no slot.
    std::optional<ModulationSlotState> readSlot() const;
    // An edit of the attached slot through the views; nothing while detached or without views.
    void editSlot(const ModulationEdit& edit);

    // Changes of the amount knobs and the mode switches edit the slot; everything else goes to the
    // default listener.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // The slot's menu and the modulator menu on a right press or double-click, a picked source taken
    // by a left click on a source label, the pick highlight while the pointer moves; then the form's own.
    bool handleMouseEvent(uint32_t id, UIA::MouseEventData* data) override;
    // Source labels, amount knobs and mode switches on the assignment bit; nothing before attachment.
    void refresh(uint32_t flags) override;

    // The kind of a source for this panel; -1 for none, an internal attack/decay envelope that the
    // panel does not accept and any source above the aftertouch.
    int32_t kindOf(int32_t source) const;
    // The sub-slot whose source label holds the point; -1 over none.
    int32_t subSlotAtSourceLabel(ZGL::Point point) const;
    // The sub-slots the panel shows of the attached slot: its count, at most the panel's labels.
    int32_t shownSubSlots() const;

    // Sources 8-12 (the internal attack/decay envelopes) are accepted.
    bool allowInternalAD = false;
    // A knob whose parameter does nothing in its section's current type (its caption reads "n.a.") is
    // drawn veiled, rings and peak marks with it; it still takes edits, as the parameter still exists.
    void showWithoutFunction(bool value);
    bool showsWithoutFunction() const;

protected:
    void setUp() override;

    // The menus of the editor's form manager. True when one opened.
    virtual bool openModulatorMenu(int32_t subSlot, ZGL::Point point);
    virtual bool openSaturnMenu(ZGL::Point point);
    // The form manager's view mode; the normal view while not hosted by the editor.
    virtual int32_t viewMode() const;

    // The mouse event that made a control report a change; null when it was no mouse event.
    static const UIA::MouseEventData* causingMouseEvent(const ZGL::ControlEventData* data);
    // A change of sub-slot p's amount knob caused by the event the knob reports.
    void applyAmountEvent(int32_t p, float value, const ZGL::ControlEventData* data);
    // A change of a mode switch: the first (0), second (1) or last (2) one.
    void applyModeSwitch(int32_t which);
    // The highlighted source label back to frame 0.
    void clearHighlight();
    // Sub-slot p's amount bar: the amount from the cell's middle in the source's colour, none without one.
    void showAmount(int32_t p);
    // Reads the attached slot into `slot` for a refresh with these flags; false when there is none. On
    // the assignment bit a source the panel does not accept is drawn as none and noted in
    // `refusedSources`, to be taken off the slot once the panel is drawn.
    bool readSlotFor(uint32_t flags);
    // The noted sources taken off the slot: one source edit each.
    void dropRefusedSources();

    const SaturnLayout layout;
    // The control whose right click opens the slot's menu; null for none.
    ZGL::Control* popupAnchor = nullptr;
    ZGL::SwitchControl* sourceSwitches[maxSubSlots] = {};
    ZGL::SelectorControl* amountSelectors[maxSubSlots] = {};
    // First, second and last sub-slot's mode switch, where the form has them.
    ZGL::SwitchControl* modeSwitches[maxSubSlots] = {};
    FaderSaturnIndicator* amountBars[maxSubSlots] = {};
    ZGL::LabelControl* amountTracks[maxSubSlots] = {};
    ZGL::LabelControl* veil = nullptr;
    // The slot shown; none until attached.
    std::optional<ModulationSlotKey> slotKey;
    // The slot as the current refresh draws it.
    ModulationSlotState slot;
    // Bit k: sub-slot k holds a source the panel does not accept.
    uint32_t refusedSources = 0;
    int32_t lastModeSwitchId = 0;
    int32_t firstModeSwitchId = 0;
    int32_t secondModeSwitchId = 0;
    int32_t lastIndex = 0;
    // The last sub-slot's amount while its mode is switched on.
    float savedLastAmount = 0.0f;
    // The sub-slot whose source label shows the pick highlight; -1 for none.
    int32_t hoveredSubSlot = -1;
};

// The key of the slot the engine binds to the parameter of that owner, unit and setting; a key that
// names no slot for an owner without such a row.
constexpr ModulationSlotKey saturnKey(SaturnOwner owner, int32_t index = 0, int32_t slot = 0) {
    return ModulationSlotKey::of(parameterId(saturnIdOf(owner, index, slot)));
}

// The caption as `showKnobCaption` shows it, with the knob (when there is one) veiled while it reads "n.a.".
void showKnobCaption(ZGL::LabelControl& label, std::string_view text, uint32_t captionFont,
                     SaturnBaseSubform* knob);

} // namespace OV::HALVION
