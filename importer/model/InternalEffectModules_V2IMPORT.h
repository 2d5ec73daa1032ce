// The built-in effects, one class per effect type of the effect table. Effects whose descriptors
// depend on the object (a modulation rate, the shift amount, Delay1's times, the bands) hold them
// as members, built with the module; all others use descriptors shared by every module of their
// class. Effects that register
// parameters of their own override registerParameters. Owner thread.
#pragma once

#include "importer/descriptors/BandVariableProperties_V2IMPORT.h"
#include "importer/descriptors/Chorus1RateSyncVariableProperties_V2IMPORT.h"
#include "importer/descriptors/Delay1NumVariableProperties_V2IMPORT.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/descriptors/FsAmountVariableProperties_V2IMPORT.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/model/InternalFXModule_V2IMPORT.h"

#include <array>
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

template <class T> class SimpleParameter;

// Each Delay1 has its own four times (built in this order: numerator left, denominator left,
// numerator right, denominator right). The right-hand ones report to the module what a document
// stored for them, so the link can be settled after reading.
class Delay1Module : public InternalEffect<20> {
public:
    Delay1Module();
    // The module's variables are released here: it forgets the two it kept.
    void deinit() override;

    DETAIL::Delay1NumVariableProperties numeratorLeft{1};
    DETAIL::Delay1NumVariableProperties denominatorLeft{3};
    DETAIL::Delay1NumVariableProperties numeratorRight{2};
    DETAIL::Delay1NumVariableProperties denominatorRight{4};

    // The right-hand time variables, from the registration until the deinit (null outside).
    SimpleParameter<std::int32_t>* numeratorRightParameter = nullptr;
    SimpleParameter<std::int32_t>* denominatorRightParameter = nullptr;
    // What was read for the right-hand times, and whether anything was.
    bool numeratorRightRead = false;
    bool denominatorRightRead = false;
    std::int32_t numeratorRightValue = 0;
    std::int32_t denominatorRightValue = 0;

protected:
    void registerParameters() override;
};

class Delay2Module : public InternalEffect<21> {
public:
    DETAIL::LFORateSyncVariableProperties<FloatVariablePropertiesMinMaxDef> rate{0.0f, 10.0f, 0.0f};

protected:
    void registerParameters() override;
};

class EarlyReflectionsModule : public InternalEffect<22> {
protected:
    void registerParameters() override;
};

class Reverb1Module : public InternalEffect<23> {
protected:
    void registerParameters() override;
};

class Reverb2Module : public InternalEffect<24> {
protected:
    void registerParameters() override;
};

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

// Each graphic equaliser has its own eight bands and trigger-update switch.
class GraphicEQModule : public InternalEffect<28> {
public:
    std::array<DETAIL::GEQBandRangeVariableProperties, 8> bandRanges =
        DETAIL::eightBands<DETAIL::GEQBandRangeVariableProperties>();
    std::array<DETAIL::GEQBandValueVariableProperties, 8> bandValues =
        DETAIL::eightBands<DETAIL::GEQBandValueVariableProperties>();
    DETAIL::TriggerUpdateVariablePropertiesVariableProperties triggerUpdate;
    // The 'tuvp' variable, from the registration until the module's deinit (null outside).
    SimpleParameter<bool>* triggerUpdateParameter = nullptr;

    void deinit() override;

protected:
    void registerParameters() override;
};

class ParamEQModule : public InternalEffect<29> {
protected:
    void registerParameters() override;
};

class MultimodeFilterModule : public InternalEffect<30> {
protected:
    void registerParameters() override;
};

// Each filterbank has its own eight bands and trigger-update switch.
class FilterbankModule : public InternalEffect<31> {
public:
    std::array<DETAIL::FBKBandRangeVariableProperties, 8> bandRanges =
        DETAIL::eightBands<DETAIL::FBKBandRangeVariableProperties>();
    std::array<DETAIL::FBKBandValueVariableProperties, 8> bandValues =
        DETAIL::eightBands<DETAIL::FBKBandValueVariableProperties>();
    DETAIL::FBKTriggerUpdateVariablePropertiesVariableProperties triggerUpdate;
    // The 'tuvp' variable, from the registration until the module's deinit (null outside).
    SimpleParameter<bool>* triggerUpdateParameter = nullptr;

    void deinit() override;

protected:
    void registerParameters() override;
};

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

class StereoMixModule : public InternalEffect<34> {
protected:
    void registerParameters() override;
};

class LoFiModule : public InternalEffect<35> {
protected:
    void registerParameters() override;
};

class VitaVerbModule : public InternalEffect<36> {
protected:
    void registerParameters() override;
};

class CabinetSatModule : public InternalEffect<37> {
protected:
    void registerParameters() override;
};

class DistortionModule : public InternalEffect<38> {
protected:
    void registerParameters() override;
};

class HarmonicShaperModule : public InternalEffect<39> {
protected:
    void registerParameters() override;
};

class PatternDelayModule : public InternalEffect<40> {
protected:
    void registerParameters() override;
};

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

class MicConditionerModule : public InternalEffect<49> {
protected:
    void registerParameters() override;
};
class InverterModule : public InternalEffect<1000> {};

} // namespace OV::V2IMPORT::DESC
