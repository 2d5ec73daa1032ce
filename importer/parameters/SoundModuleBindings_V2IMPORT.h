// Bindings of the registration rows of the sound-module part: the morph and variation setters of
// the part, the bypass of the slot that holds the module, and the selected-page properties whose
// descriptors are the page containers themselves.
#pragma once

#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"
#include "importer/parameters/RegistrationBindings_V2IMPORT.h"

#include <cstdint>

namespace OV::V2IMPORT::DESC {

template <> struct RegistrationBindings<SoundModule> {
    static SlotBase* slotOf(SoundModule& self) {
        Module* module = self.module();
        return module ? dynamic_cast<SlotBase*>(module->parent()) : nullptr;
    }
    static auto morphX(SoundModule& self) {
        return [&self](float* value, AB::eThread mode) { self.storeMorph(false, *value, mode); };
    }
    static auto morphY(SoundModule& self) {
        return [&self](float* value, AB::eThread mode) { self.storeMorph(true, *value, mode); };
    }
    static auto selectVariation(SoundModule& self) {
        return [&self](int slot, AB::eThread mode) { self.selectVariation(slot, mode); };
    }
    static auto slotBypass(SoundModule& self) {
        return [&self] {
            SlotBase* slot = slotOf(self);
            return slot && slot->isBypassed();
        };
    }
    static auto setSlotBypass(SoundModule& self) {
        return [&self](bool on) {
            if (SlotBase* slot = slotOf(self)) slot->setBypass(on);
        };
    }
    static auto gridSize(SoundModule& self) {
        return
            [&self](auto size) { self.storeGridSize(static_cast<std::int32_t>(size), AB::eThreadImmediate); };
    }
    static auto morphEnabled(SoundModule& self) {
        return [&self](bool on) { self.storeMorphEnabled(on); };
    }
    static const VariablePropertiesBase<int>& userPages(SoundModule& self) { return *self.container(0); }
    static const VariablePropertiesBase<int>& fixedPages(SoundModule& self) { return *self.container(2); }
};

} // namespace OV::V2IMPORT::DESC
