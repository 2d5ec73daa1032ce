// The external plug-in module.
#include "importer/model/ExternalPlugInModule_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "importer/framework/PlugInParameter_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

void ExternalPlugInModule::attach(ThroughputLayer* parentSlot) {
    PlugInModule::attach(parentSlot);
    resizePins(1, 1, 1, 1);
}

void ExternalPlugInModule::deinit() {
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(containerCount); ++k)
        clearContainer(k);
    // The parameters are variables of the parameter owner, which hands each one to the engine's
    // release in the layer's deinit; the list only forgets them.
    plugInParameters_.clear();
    PlugInModule::deinit();
}

ParameterBase* ExternalPlugInModule::findParameter(std::uint32_t id) const {
    if (ParameterBase* found = PlugInModule::findParameter(id)) return found;
    // Once the owner has released its variables nothing may join it: it would never be released.
    if (static_cast<const ParameterOwner&>(*this).state() >= StateDeinitialising) return nullptr;
    auto* self = const_cast<ExternalPlugInModule*>(this);
    auto* parameter = new PlugInParameter(id);
    self->ParameterOwner::addVariable(parameter);
    parameter->initialise();
    plugInParameters_.push_back(parameter);
    return parameter;
}

bool ExternalPlugInModule::readUnknownParameter(std::uint32_t id, VariableBase* variable,
                                                GP::Stream& stream) {
    if (variable) return false;
    PlugInParameter skipped(id);
    skipped.attach(static_cast<ParameterOwner*>(this), engine());
    const bool read = skipped.read(stream, TOOLS::eStreamVariables);
    skipped.deinit();
    // A chunk that does not read stops the owner's reading as any broken entry does.
    return read;
}

void ExternalPlugInModule::getDefaultName(std::string& text) const {
    getName(text);
    if (text.empty()) text = "<untitled>";
}

bool ExternalPlugInModule::canAddPin(std::uint32_t) const {
    return true;
}

bool ExternalPlugInModule::canRemovePin(std::uint32_t pinType) const {
    if (pinType == (ePinInput | ePinAudio)) return audioInputs().count() > 1;
    if (pinType == (ePinOutput | ePinAudio)) return audioOutputs().count() > 1;
    return false;
}

bool ExternalPlugInModule::addPin(std::uint32_t) {
    return true;
}

bool ExternalPlugInModule::pinsRemovable(std::uint32_t) const {
    return true;
}

void ExternalPlugInModule::registerProperties() {
    Module::registerProperties();
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

bool ExternalPlugInModule::readPresetExtension(GP::Stream& stream) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != soundModulePresetsChunkTag || version > 2) return false;
    if (version == 2) {
        const std::uint32_t innerTag = stream.readUInt32();
        const std::uint32_t innerVersion = stream.readUInt32();
        if (stream.hasFailed() || innerTag != soundModulePresetsChunkTag || innerVersion != 1) return false;
    }
    const bool read = readPageSelections(stream);
    if (version < 2) return read;
    return read && PlugInModule::read(stream, TOOLS::eStreamVariables);
}

bool ExternalPlugInModule::readFromDocument(SoundFile& context) {
    PlugInModule::readFromDocument(context);
    return true;
}

} // namespace OV::V2IMPORT::DESC
