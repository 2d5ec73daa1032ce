// Bindings of the effects' registration rows: the descriptors each module holds itself (the
// modulation rates, the frequency shifter's shift amount, Delay1's times, the bands and the
// trigger-update switches).
#pragma once

#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/parameters/RegistrationBindings_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Each specialisation hands a registration row the descriptor that the module itself holds, as a
// const reference to the member and not as a copy. The functions are static and take the module as
// argument, so the structs keep no state, and an answered reference is valid only while that
// module lives. The filterbank and the graphic equaliser share one template for their eight bands
// and their trigger-update switch.
template <> struct RegistrationBindings<AMModulatorModule> {
    // The auto& matters: plain auto would copy the descriptor, and the row would then refer to a
    // temporary instead of the module's member.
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
template <> struct RegistrationBindings<Delay1Module> {
    // Left and right have descriptors of their own, so a row names the side as well as the part of
    // the fraction.
    static const auto& numeratorLeft(Delay1Module& self) { return self.numeratorLeft; }
    static const auto& numeratorRight(Delay1Module& self) { return self.numeratorRight; }
    static const auto& denominatorLeft(Delay1Module& self) { return self.denominatorLeft; }
    static const auto& denominatorRight(Delay1Module& self) { return self.denominatorRight; }
};
template <> struct RegistrationBindings<Delay2Module> {
    static const auto& rate(Delay2Module& self) { return self.rate; }
};

// Band n is element n - 1 of the module's band values.
template <class M> struct BandBindings {
    static const auto& band1(M& self) { return self.bandValues[0]; }
    static const auto& band2(M& self) { return self.bandValues[1]; }
    static const auto& band3(M& self) { return self.bandValues[2]; }
    static const auto& band4(M& self) { return self.bandValues[3]; }
    static const auto& band5(M& self) { return self.bandValues[4]; }
    static const auto& band6(M& self) { return self.bandValues[5]; }
    static const auto& band7(M& self) { return self.bandValues[6]; }
    // Reads element 7, so the bandValues of a module bound through this template must hold at
    // least eight elements.
    static const auto& band8(M& self) { return self.bandValues[7]; }
    static const auto& triggerUpdate(M& self) { return self.triggerUpdate; }
};
// The static functions are inherited under the same role names, so the body stays empty.
template <> struct RegistrationBindings<FilterbankModule> : BandBindings<FilterbankModule> {};
template <> struct RegistrationBindings<GraphicEQModule> : BandBindings<GraphicEQModule> {};

} // namespace OV::V2IMPORT::DESC
