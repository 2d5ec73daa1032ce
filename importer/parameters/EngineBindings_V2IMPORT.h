// Bindings of the registration rows of the engine and the slots: a slot's bypass is read from the
// slot and set over its whole link group.
#pragma once

#include "importer/framework/TouchedParameterInfo_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/parameters/RegistrationBindings_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

template <> struct RegistrationBindings<SlotBase> {
    static auto bypass(SlotBase& self) {
        return [&self] { return self.isBypassed(); };
    }
    static auto setBypass(SlotBase& self) {
        return [&self](bool on) { self.setBypass(on); };
    }
};

} // namespace OV::V2IMPORT::DESC
