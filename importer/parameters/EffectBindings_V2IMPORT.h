// Bindings of the effects' registration rows: the descriptors each module holds itself (the
// modulation rates and the frequency shifter's shift amount).
#pragma once

#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/parameters/RegistrationBindings_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

template <> struct RegistrationBindings<AMModulatorModule> {
    static const HertzRateVariableProperties& rate(AMModulatorModule& self) { return self.rate; }
};
template <> struct RegistrationBindings<Chorus1Module> {
    static const DETAIL::Chorus1RateSyncVariableProperties& rate(Chorus1Module& self) { return self.rate; }
};
template <> struct RegistrationBindings<Chorus2Module> {
    static const LinearRateVariableProperties& rate(Chorus2Module& self) { return self.rate; }
};
template <> struct RegistrationBindings<FlangerModule> {
    static const HertzRateVariableProperties& rate(FlangerModule& self) { return self.rate; }
};
template <> struct RegistrationBindings<PhaserModule> {
    static const HertzRateVariableProperties& rate(PhaserModule& self) { return self.rate; }
};
template <> struct RegistrationBindings<FreqShifterModule> {
    static const DETAIL::FsAmountVariableProperties& amount(FreqShifterModule& self) { return self.amount; }
};

} // namespace OV::V2IMPORT::DESC
