// Voice manager construction and reset.
#include "synth/engine/VoiceManager_HALVION.h"

#include <cstring>

namespace OV::HALVION {

VoiceManager::VoiceManager(HalvionAudio* owner) : engine(owner), voices(new VoiceRecord[voiceCount]) {
    heldKeys.reserve(heldKeyCapacity);
}

void VoiceManager::allVoicesOff() {
    for (int32_t v = 0; v < voiceCount; ++v) {
        VoiceRecord& r = voices[v];
        r.channel = 0xFF;
        r.key = 0xFF;
        r.unisonIndex = -1;
        r.age = 0;
        r.active = 0;
        r.sustained = 0;
        r.sostenutoHeld = 0;
    }
    std::memset(velocities, 0, sizeof velocities);
    std::memset(heldOrder, 0, sizeof heldOrder);
    heldKeys.clear();
    sustainPedal = 0;
}

} // namespace OV::HALVION
