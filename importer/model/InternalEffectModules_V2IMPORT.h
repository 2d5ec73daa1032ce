// The built-in effects, one class per effect type of the effect table. Effects whose descriptors
// depend on the object (a modulation rate, the shift amount) hold them as members, built with the
// module; all others use descriptors shared by every module of their class. Effects that register
// parameters of their own override registerParameters. Owner thread.
#pragma once

#include "importer/descriptors/Chorus1RateSyncVariableProperties_V2IMPORT.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/descriptors/FsAmountVariableProperties_V2IMPORT.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/model/InternalFXModule_V2IMPORT.h"

#include <cstdint>

namespace OV::V2IMPORT::DESC {

// An effect of the table under its type id.
template <std::int32_t TypeId> class InternalEffect : public InternalFXModule {
public:
    static constexpr std::int32_t effectTypeId = TypeId;
    static_assert(internalEffectIndex(TypeId) < internalEffectCount,
                  "every effect has a row in the effect table");

    InternalEffect() : InternalFXModule(TypeId) {}
};

class Chorus1Module : public InternalEffect<18> {
public:
    using Chorus1ModeType = TABLES::Chorus1Module::Chorus1ModeType;
    DETAIL::Chorus1RateSyncVariableProperties rate;

protected:
    void registerParameters() override;
};

class Chorus2Module : public InternalEffect<19> {
public:
    DETAIL::LFORateSyncVariableProperties<FloatVariablePropertiesMinMaxDef> rate{0.0f, 10.0f, 0.5f};

protected:
    void registerParameters() override;
};

class Delay1Module : public InternalEffect<20> {};
class Delay2Module : public InternalEffect<21> {};
class EarlyReflectionsModule : public InternalEffect<22> {};
class Reverb1Module : public InternalEffect<23> {};
class Reverb2Module : public InternalEffect<24> {};

class EasyCompressorModule : public InternalEffect<25> {
protected:
    void registerParameters() override;
};

class MultiCompressorModule : public InternalEffect<26> {
protected:
    void registerParameters() override;
};

class LimiterModule : public InternalEffect<27> {
protected:
    void registerParameters() override;
};

class GraphicEQModule : public InternalEffect<28> {};
class ParamEQModule : public InternalEffect<29> {};
class MultimodeFilterModule : public InternalEffect<30> {};
class FilterbankModule : public InternalEffect<31> {};

class EnsembleModule : public InternalEffect<32> {
protected:
    void registerParameters() override;
};

// Each frequency shifter has its own shift amount.
class FreqShifterModule : public InternalEffect<33> {
public:
    using FreqShifterRangeType = TABLES::FreqShifterModule::FreqShifterRangeType;
    DETAIL::FsAmountVariableProperties amount;

protected:
    void registerParameters() override;
};

class StereoMixModule : public InternalEffect<34> {};

class LoFiModule : public InternalEffect<35> {
protected:
    void registerParameters() override;
};

class VitaVerbModule : public InternalEffect<36> {};
class CabinetSatModule : public InternalEffect<37> {};

class DistortionModule : public InternalEffect<38> {
protected:
    void registerParameters() override;
};

class HarmonicShaperModule : public InternalEffect<39> {
protected:
    void registerParameters() override;
};

class PatternDelayModule : public InternalEffect<40> {};

class PhaserModule : public InternalEffect<41> {
public:
    DETAIL::LFORateSyncVariableProperties<HertzVariablePropertiesBase> rate{0.04f, 25.0f, 1.0f};

protected:
    void registerParameters() override;
};

class FlangerModule : public InternalEffect<42> {
public:
    DETAIL::LFORateSyncVariableProperties<HertzVariablePropertiesBase> rate{0.04f, 25.0f, 1.0f};

protected:
    void registerParameters() override;
};

class RotorModule : public InternalEffect<43> {
protected:
    void registerParameters() override;
};

class AMModulatorModule : public InternalEffect<44> {
public:
    DETAIL::LFORateSyncVariableProperties<HertzVariablePropertiesBase> rate{0.1f, 10000.0f, 0.1f};

protected:
    void registerParameters() override;
};

class GrainShifterModule : public InternalEffect<45> {
protected:
    void registerParameters() override;
};

class GateModule : public InternalEffect<46> {
protected:
    void registerParameters() override;
};

class ExpanderModule : public InternalEffect<47> {
protected:
    void registerParameters() override;
};

class AutoFilterModule : public InternalEffect<48> {
protected:
    void registerParameters() override;
};

class MicConditionerModule : public InternalEffect<49> {};
class InverterModule : public InternalEffect<1000> {};

} // namespace OV::V2IMPORT::DESC
