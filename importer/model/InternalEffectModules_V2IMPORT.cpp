// The effects' parameter registrations: what every sound module registers, then the effect's
// rows (resources/importer/registrations).
#include "importer/model/InternalEffectModules_V2IMPORT.h"

#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Fills each effect module with its parameters in two steps: the registration common to plug-in
// modules, then the effect's own rows. The module goes into the second step twice, once as its
// concrete class, which gives access to descriptors held as members, and once as the
// ParameterOwner that receives the parameters. Delay1, the filterbank and the graphic equaliser
// also look up some of the new parameters and keep plain pointers to them, which are valid only
// from registration to deinit.
void Chorus1Module::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

// The table fixes "phsl" and "sync" for this effect but leaves both out of its public order.
// applyFixedValues looks them up by id, so renaming either one means changing the registration and
// the table together.
void Chorus2Module::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void EasyCompressorModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void MultiCompressorModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void LimiterModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void EnsembleModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void FreqShifterModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void LoFiModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void DistortionModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void HarmonicShaperModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

// The rate descriptor is a member, so each phaser has its own. FlangerModule builds its descriptor
// from the same three numbers, 0.04, 25 and 1, but shares no object with this one.
void PhaserModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void FlangerModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void RotorModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void AMModulatorModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void GrainShifterModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void GateModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void ExpanderModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void AutoFilterModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

namespace {

// The module's own parameter of that kind under the id, null when there is none.
template <class T> SimpleParameter<T>* ownParameter(ParameterOwner& owner, const char* code) {
    // The map is keyed by the packed id, first character in the top byte: "numr" becomes
    // 0x6e756d72.
    const auto entry = owner.variables().find(fourCharacterId(code));
    // The end test must come before the entry is read. A parameter of another value type also
    // gives null, because the cast fails, so callers cannot tell a missing id from a wrong type.
    return entry == owner.variables().end() ? nullptr : dynamic_cast<SimpleParameter<T>*>(entry->second);
}

} // namespace

// Only the right-hand descriptors get the module as owner, since they alone report back what a
// document stored. Both already exist when this body runs, because members are built first.
Delay1Module::Delay1Module() {
    numeratorRight.setOwner(this);
    denominatorRight.setOwner(this);
}

void Delay1Module::deinit() {
    PlugInModule::deinit();
    // Cleared after the base deinit has released the variables, so that no pointer to a destroyed
    // parameter is left behind.
    numeratorRightParameter = nullptr;
    denominatorRightParameter = nullptr;
}

// The two pointers are null while the rows are being registered and are looked up only afterwards,
// when the owner has the entries. The write order set at the end puts each numerator next to its
// denominator, whereas the table's public order is numl, numr, dnml, dnmr; changing one does not
// change the other.
void Delay1Module::registerParameters() {
    PlugInModule::registerParameters();
    numeratorRightParameter = nullptr;
    denominatorRightParameter = nullptr;
    auto& owner = static_cast<ParameterOwner&>(*this);
    REGISTRATIONS::registerParameters(*this, owner);
    numeratorRightParameter = ownParameter<std::int32_t>(owner, "numr");
    denominatorRightParameter = ownParameter<std::int32_t>(owner, "dnmr");
    // Written first: the link, then the left fraction, then the right one, so that a reader
    // knows whether the sides are linked before it meets their times.
    for (const char* code : {"link", "numl", "dnml", "numr", "dnmr"})
        owner.addWriteOrderId(fourCharacterId(code));
}

void FilterbankModule::deinit() {
    PlugInModule::deinit();
    triggerUpdateParameter = nullptr;
}

void FilterbankModule::registerParameters() {
    PlugInModule::registerParameters();
    auto& owner = static_cast<ParameterOwner&>(*this);
    REGISTRATIONS::registerParameters(*this, owner);
    // "tuvp" is not in the filterbank's public order, so parameterAtPublicIndex does not reach it;
    // this pointer gives direct access. It stays null if the id is not registered as a bool.
    triggerUpdateParameter = ownParameter<bool>(owner, "tuvp");
}

void GraphicEQModule::deinit() {
    PlugInModule::deinit();
    triggerUpdateParameter = nullptr;
}

void GraphicEQModule::registerParameters() {
    PlugInModule::registerParameters();
    auto& owner = static_cast<ParameterOwner&>(*this);
    REGISTRATIONS::registerParameters(*this, owner);
    // Must follow the registration, as the lookup searches what the owner holds at this moment.
    triggerUpdateParameter = ownParameter<bool>(owner, "tuvp");
}

void Delay2Module::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void EarlyReflectionsModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void Reverb1Module::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void Reverb2Module::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void ParamEQModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void MultimodeFilterModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void StereoMixModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

// The table row has an empty public order, as do those of the later types up to 49 and of 1000.
// Parameters registered here therefore have no public index and are reached by id.
void VitaVerbModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void CabinetSatModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void PatternDelayModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void MicConditionerModule::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

} // namespace OV::V2IMPORT::DESC
