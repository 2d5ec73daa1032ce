// Bindings of the registration rows of the performance presets manager and its preset slots: the
// recall parameter's forwarding to the visible preset, and the slots' row refresh.
#pragma once

#include "importer/model/PerformancePresetSlot_V2IMPORT.h"
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"
#include "importer/parameters/RegistrationBindings_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

template <> struct RegistrationBindings<PerformancePresetsManager> {
    static auto recallPreset(PerformancePresetsManager& self) {
        return [&self](unsigned int preset, AB::eThread) { self.recallPreset(preset); };
    }
};

template <> struct RegistrationBindings<PerformancePresetSlot> {
    static auto presetChanged(PerformancePresetSlot& self) {
        return [&self](const auto&) { self.presetChanged(); };
    }
};

} // namespace OV::V2IMPORT::DESC
