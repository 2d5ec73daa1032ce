// One control bound to one parameter, the one way from a panel's control to the instrument. A knob or
// fader: its tab index names the parameter (for hints and the controls menu), its press, moves and
// release become the parameter's edit gesture and values, and a refresh with the parameter bit shows
// the stored value. An on/off switch: each change becomes one edit (begin, value, end) with the table's
// switch conversion (position 0 is on, 1.0; any other off, 0.0); it keeps the resource's tab index, and
// shows the engine's off flag, which its panel reads, so a refresh leaves it alone. Main thread.
#pragma once

#include "synth/params/ParameterId_HALVION.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::ZGL {
class SelectorControl;
class SwitchControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class ParameterEditing;

class ParameterAttachment : public ZGL::ControlListener {
public:
    ParameterAttachment() = default;
    ParameterAttachment(const ParameterAttachment&) = delete;
    ParameterAttachment& operator=(const ParameterAttachment&) = delete;
    // Stops listening to the control (controls may outlive their panel's attachments).
    ~ParameterAttachment() override;

    // Binds a knob or fader: its value is the normalised parameter value. A null control unbinds.
    void attach(ZGL::SelectorControl* control, ParameterId id);
    // Binds an on/off switch; false (and unbound) when the table's row of `id` is not an on/off switch.
    bool attach(ZGL::SwitchControl* control, ParameterId id);
    // Not owned; null until the panel has its instrument. Without it the control's events are taken
    // and dropped.
    void setEditing(ParameterEditing* value) { editing = value; }

    // With the parameter bit: a knob or fader shows the stored value; a full refresh also redraws it.
    void refresh(uint32_t flags);
    // The host's text for the stored value; empty while unbound or without editing.
    std::string valueText() const;

    ParameterId parameter() const { return id; }
    ZGL::Control* control() const { return bound; }

    // The bound control's press (100004), value (100001) and release (100005) (a switch's value only);
    // anything else, or another control, is not handled.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

private:
    enum class Kind { none, selector, onOffSwitch };

    void bind(ZGL::Control* control, Kind kind, ParameterId parameter);
    float controlValue() const;

    ZGL::Control* bound = nullptr;
    Kind kind = Kind::none;
    ParameterId id = ParameterId::macro1;
    ParameterEditing* editing = nullptr;
};

} // namespace OV::HALVION
