// The editor views' keys of the engine's modulation slots, for tests that set a slot up on the engine
// and attach a panel to it: the key of a slot (its parameter's, or the amplifier's or the bypass's own),
// and the slot a key names. Test main thread only.
#pragma once

#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/instrument/EditorViews_HALVION.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <gtest/gtest.h>

#include <optional>

namespace OV::HALVION::TESTS {

inline ModulationSlotKey keyOfSlot(HalvionAudio& engine, const Saturn& slot) {
    if (&slot == &engine.ampGainSlot()) return ModulationSlotKey::ampGain();
    if (&slot == &engine.bypassGainSlot()) return ModulationSlotKey::bypassGain();
    for (int32_t n = 0; n < parameterIdCount; ++n)
        if (engine.saturnSlotOf(parameterRow(n)) == &slot) return ModulationSlotKey::of(parameterId(n));
    ADD_FAILURE() << "the slot has no key";
    return ModulationSlotKey::of(ParameterId::macro1);
}

inline Saturn* slotOfKey(HalvionAudio& engine, const std::optional<ModulationSlotKey>& key) {
    if (!key) return nullptr;
    switch (key->kind) {
    case ModulationSlotKey::Kind::ampGain:
        return &engine.ampGainSlot();
    case ModulationSlotKey::Kind::bypassGain:
        return &engine.bypassGainSlot();
    case ModulationSlotKey::Kind::parameter:
        break;
    }
    return engine.saturnSlotOf(parameterRow(key->parameter));
}

} // namespace OV::HALVION::TESTS
