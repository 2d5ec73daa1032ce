// The effects' parameter registrations: what every sound module registers, then the effect's
// rows (resources/importer/registrations).
#include "importer/model/InternalEffectModules_V2IMPORT.h"

#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

void Chorus1Module::registerParameters() {
    PlugInModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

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

} // namespace OV::V2IMPORT::DESC
