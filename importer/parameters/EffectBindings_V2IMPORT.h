// Bindings of the effects' registration rows: the descriptors each module holds itself (the
// modulation rates and the frequency shifter's shift amount).
#pragma once

#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/parameters/RegistrationBindings_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

template <> struct RegistrationBindings<AMModulatorModule> {
    static const auto& rate(AMModulatorModule& self) { return self.rate; }
};
template <> struct RegistrationBindings<Chorus1Module> {
    static const auto& rate(Chorus1Module& self) { return self.rate; }
};
template <> struct RegistrationBindings<Chorus2Module> {
    static const auto& rate(Chorus2Module& self) { return self.rate; }
};
template <> struct RegistrationBindings<FlangerModule> {
    static const auto& rate(FlangerModule& self) { return self.rate; }
};
template <> struct RegistrationBindings<PhaserModule> {
    static const auto& rate(PhaserModule& self) { return self.rate; }
};
template <> struct RegistrationBindings<FreqShifterModule> {
    static const auto& amount(FreqShifterModule& self) { return self.amount; }
};

} // namespace OV::V2IMPORT::DESC
