// One control bound to one parameter, the one way from a panel's control to the instrument. A knob or
// fader: its tab index names the parameter (for hints and the controls menu), its press, moves and
// release become the parameter's edit gesture and values, and a refresh with the parameter bit shows
// the stored value. An on/off switch: each change becomes one edit (begin, value, end) with the table's
// switch conversion (position 0 is on, 1.0; any other off, 0.0); it keeps the resource's tab index, and
// shows the engine's off flag, which its panel reads, so a refresh leaves it alone. A lit switch is an
// on/off switch the other way round (lit is on); a choice switch writes the value of its place in a radio
// group; a toggle, which does not move itself, writes the other state of the stored value. A menu: each
// choice is one edit of its entry's value, converted by the conversion it is bound with. A number field: its
// typing or drag is the edit gesture and each new number, converted, its value; a count field writes its
// number once, when the editing ends. A step button: its press and release are the gesture, each press the
// stored value moved by its step; a press button's press writes what its panel answers then, and a
// chooser button's choice comes from the chooser it opens. These keep the resource's tab index; their panels
// show the engine's state (what a loaded sound or the engine's own limits made of the value), so a refresh
// leaves them alone. Main thread.
#pragma once

#include "synth/params/ParameterId_HALVION.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace OV::ZGL {
class ButtonMenuControl;
class SelectorControl;
class SwitchControl;
class ValueEditControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class ParameterEditing;

// A menu entry's value or a field's number as the parameter's normalised value (the parameter
// conversions' ...ToValue).
using ChoiceConversion = float (*)(int32_t number);
// A field's number as it shows it (a pitch in semitones) as the parameter's normalised value.
using NumberConversion = float (*)(float number);

class ParameterAttachment : public ZGL::ControlListener {
public:
    ParameterAttachment() = default;
    ParameterAttachment(const ParameterAttachment&) = delete;
    ParameterAttachment& operator=(const ParameterAttachment&) = delete;
    // Stops listening to the control (controls may outlive their panel's attachments).
    ~ParameterAttachment() override;

    // Binds a knob or fader: its value is the normalised parameter value. A null control unbinds.
    void attach(ZGL::SelectorControl* control, ParameterId id);
    // Binds an on/off switch; false (and unbound) when the table does not name `id` an on/off switch
    // (isOnOffSwitch: the switch rows and the equalizer's, which goes through the equalizer's setter).
    bool attach(ZGL::SwitchControl* control, ParameterId id);
    // Binds a lit switch, whose lit position (any but 0) is on, 1.0, and its dark one off, 0.0: the
    // vibrato's mono and the motion slots' sync switches. Each change is one edit, as an on/off switch's.
    void attachLit(ZGL::SwitchControl* control, ParameterId id);
    // Binds one switch of a radio group: each change is one edit that writes `value`, the group's choice
    // this switch stands for (the voice and trigger modes). The panel lights the group from the engine.
    void attachChoice(ZGL::SwitchControl* control, ParameterId id, float value);
    // Binds a switch that does not move itself (no toggling on a press): each press is one edit that
    // writes the other state of the stored value (1.0 when it is off, below 0.5, else 0.0); the
    // panel's refresh shows what the engine took. The unison spreads' switches.
    void attachToggle(ZGL::SwitchControl* control, ParameterId id);
    // Binds a switch that lights and darkens itself: each change is one edit that writes `lit` when it
    // is lit (position 1) and `dark` when not (the routing page's feedback taps and insert places).
    void attachPosition(ZGL::SwitchControl* control, ParameterId id, float lit, float dark);
    // Binds a type menu: a chosen entry's value, converted, is one edit.
    void attachMenu(ZGL::ButtonMenuControl* control, ParameterId id, ChoiceConversion conversion);
    // Binds a number field: its gesture (press or typing, numbers, release) is the parameter's edit,
    // each number converted.
    void attachField(ZGL::ValueEditControl* control, ParameterId id, ChoiceConversion conversion);
    // Binds a number field whose number keeps its fraction (a pitch read-out's cents), as attachField.
    void attachField(ZGL::ValueEditControl* control, ParameterId id, NumberConversion conversion);
    // Binds a step button: its press and release are the parameter's edit gesture, and each press
    // writes the stored value moved by `step` (negative down), held within 0 and 1.
    void attachStep(ZGL::SwitchControl* control, ParameterId id, float step);
    // Binds a number field whose number is written once, when its editing ends, as one edit, and only
    // when it changes the stored value (a click ends an edit too): the voice counts, which rebuild the
    // voices, so a drag's steps are not each written.
    void attachCountField(ZGL::ValueEditControl* control, ParameterId id, ChoiceConversion conversion);
    // Binds a button whose press writes, as one edit, what `next` answers at the press (from the stored
    // state), and nothing when it answers none: the wavetable arrows, which step through the catalogue's
    // order.
    void attachPress(ZGL::SwitchControl* control, ParameterId id, std::function<std::optional<float>()> next);
    // Binds a button that opens a chooser of its own (the wavetable menu): its own events write nothing
    // and stay the panel's; the chooser's choice is handed to choose.
    void attachChooser(ZGL::SwitchControl* control, ParameterId id);
    // A chooser's choice as one edit of `value`; nothing while unbound or without editing.
    void choose(float value);
    // A rule of the panel over what a change may write (two inserts never share a place): a value it
    // refuses is not written. Kept over rebinding.
    void onlyWhen(std::function<bool(float value)> rule) { allowed = std::move(rule); }
    // Told after each edit of the bound control, for what a panel does beyond the parameter (a type that
    // changes the panel's captions or page). Kept over rebinding.
    void onEdited(std::function<void()> notify) { edited = std::move(notify); }
    // Stops listening and unbinds, while the control still exists (before its form deletes it).
    void detach() { bind(nullptr, Kind::none, id); }
    // Not owned; null until the panel has its instrument. Without it the control's events are taken
    // and dropped.
    void setEditing(ParameterEditing* value) { editing = value; }

    // With the parameter bit: a knob or fader shows the stored value; a full refresh also redraws it.
    void refresh(uint32_t flags);
    // The host's text for the stored value; empty while unbound or without editing.
    std::string valueText() const;

    ParameterId parameter() const { return id; }
    ZGL::Control* control() const { return bound; }

    // The bound control's press (100004), value (100001) and release (100005) (a switch's and a menu's
    // value only; a count field's release writes);
    // anything else, or another control, is not handled.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

private:
    enum class Kind {
        none,
        selector,
        onOffSwitch,
        litSwitch,
        choiceSwitch,
        toggleSwitch,
        positionSwitch,
        pressButton,
        chooserButton,
        stepButton,
        menu,
        field,
        countField
    };

    void bind(ZGL::Control* control, Kind kind, ParameterId parameter);
    // A count field's end of editing: one edit of a new number.
    void commitCount();
    // The value a change of the bound control writes; false when it names none (no entry chosen).
    bool controlValue(const ZGL::ControlEventData* data, float& value) const;

    ZGL::Control* bound = nullptr;
    Kind kind = Kind::none;
    ParameterId id = ParameterId::macro1;
    ParameterEditing* editing = nullptr;
    float choice = 0.0f;
    ChoiceConversion conversion = nullptr;
    NumberConversion numberConversion = nullptr;
    float step = 0.0f;
    float dark = 0.0f;
    std::function<std::optional<float>()> pressed;
    std::function<void()> edited;
    std::function<bool(float)> allowed;
};

} // namespace OV::HALVION
