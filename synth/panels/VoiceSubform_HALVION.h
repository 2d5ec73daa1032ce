// The voicing page of the centre stack: maximum and unison voices, voice and trigger mode, the three
// unison spreads with their switches, crossfade knobs and the ends of the pitch and wavetable-position
// spread ranges, and the unison pan distribution. Registered as "VoiceSubform". Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <array>
#include <cstdint>

namespace OV::ZGL {
class LabelControl;
class SwitchControl;
class ValueEditControl;
} // namespace OV::ZGL

namespace OV::HALVION {

class PitchValueControl;
class SaturnOrSubform;

class VoiceSubform : public FormBase {
public:
    static constexpr int32_t formId = 17;
    static constexpr int32_t maxVoicesId = 3;
    static constexpr int32_t unisonVoicesId = 4;
    static constexpr std::array<int32_t, 3> voiceModeIds = {19, 20, 21};
    static constexpr std::array<int32_t, 3> triggerModeIds = {24, 26, 27};
    // Pitch, wavetable position, pan.
    static constexpr std::array<int32_t, 3> spreadSwitchIds = {25, 28, 30};
    static constexpr int32_t pitchStartId = 16;
    static constexpr int32_t pitchEndId = 17;
    static constexpr int32_t positionStartId = 18;
    static constexpr int32_t positionEndId = 31;
    static constexpr int32_t centeredId = 47;
    static constexpr int32_t chordId = 48;
    // The crossfade knobs of the pitch, position and pan spreads.
    static constexpr std::array<int32_t, 3> crossfadeIds = {10, 11, 12};
    static constexpr std::array<float, 3> crossfadeDefaults = {0.0f, 0.0f, 0.5f};
    static constexpr int32_t legatoTrillerLabelId = 23;
    static constexpr int32_t legatoLabelId = 29;
    static constexpr uint32_t enabledFont = 10;
    static constexpr uint32_t disabledFont = 13;
    static const char* className() { return "VoiceSubform"; }
    static ZGL::Form* create() { return new VoiceSubform; }

    // The range fields and the pan distribution are the editor views' spread-range and pan commands
    // (handled); the voice fields and the mode and spread switches edit through their attachments.
    // Others: not handled.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // Stores the instrument; the crossfade knobs show the slots of the three spreads.
    void setInstrument(HalvionInstrument* value) override;
    // 0x2000 or 0x8: the voice counts, spread switches, ranges and pan distribution; 0x40: the voice
    // and trigger modes and the unison field's maximum; always the crossfade knobs.
    void refresh(uint32_t flags) override;

    ZGL::ValueEditControl* maxVoicesField = nullptr;
    ZGL::ValueEditControl* unisonVoicesField = nullptr;
    // Written when their editing ends, as the table converts a voice count.
    ParameterAttachment maxVoicesAttachment;
    ParameterAttachment unisonVoicesAttachment;
    std::array<ZGL::SwitchControl*, 3> voiceModeSwitches{};
    std::array<ZGL::SwitchControl*, 3> triggerModeSwitches{};
    // The mode switches write their place in the group (0, 0.5, 1).
    std::array<ParameterAttachment, 3> voiceModeAttachments;
    std::array<ParameterAttachment, 3> triggerModeAttachments;
    std::array<ZGL::SwitchControl*, 3> spreadSwitches{};
    // Each press writes the other state of its spread.
    std::array<ParameterAttachment, 3> spreadAttachments;
    PitchValueControl* pitchStart = nullptr;
    PitchValueControl* pitchEnd = nullptr;
    ZGL::ValueEditControl* positionStart = nullptr;
    ZGL::ValueEditControl* positionEnd = nullptr;
    ZGL::SwitchControl* centeredSwitch = nullptr;
    ZGL::SwitchControl* chordSwitch = nullptr;
    std::array<SaturnOrSubform*, 3> crossfadePanels{};
    ZGL::LabelControl* legatoTrillerLabel = nullptr;
    ZGL::LabelControl* legatoLabel = nullptr;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
