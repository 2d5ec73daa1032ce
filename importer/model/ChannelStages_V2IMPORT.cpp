// The channel stages: their pins and registrations.
#include "importer/model/ChannelStages_V2IMPORT.h"

#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// A dropped value is consumed by reading it into a temporary parameter, which moves the stream
// past it as a live parameter would.
bool readDroppedStageParameter(ParameterOwner& owner, Engine* engine, std::uint32_t id,
                               VariableBase* variable, GP::Stream& stream) {
    // False here means that nothing was taken from the stream; a variable that exists is left to
    // its own reader.
    if (variable) return false;
    if (id != 1000005 && id != 1000006 && id != 1000009 && id != 1000010) return false;
    static const FloatVariablePropertiesMinMaxDef dropped(0.0f, 1.0f, 0.5f);
    SimpleParameter<float> skipped(dropped);
    skipped.setId(id);
    skipped.attach(&owner, engine);
    const bool read = skipped.read(stream, TOOLS::eStreamVariables);
    // The temporary is attached to the real owner just for the read and is taken down before it
    // leaves scope.
    skipped.deinit();
    return read;
}

void ChannelInputStage::attach(ThroughputLayer* parentSlot) {
    Module::attach(parentSlot);
    resizePins(1, 1, 0, 0);
}

void ChannelInputStage::registerParameters() {
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void ChannelOutputStage::attach(ThroughputLayer* parentSlot) {
    Module::attach(parentSlot);
    resizePins(1, 1, 0, 0);
    // The slot of an output stage carries one pin of each kind.
    if (parentSlot) parentSlot->resizePins(1, 1, 1, 1);
}

void ChannelOutputStage::registerParameters() {
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void AuxStage::registerParameters() {
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void AuxStage::registerProperties() {
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

// Answers false while the property is not registered, so such a stage counts as fed after the
// fader.
bool AuxStage::isPreFader() const {
    auto* property = dynamic_cast<Property<bool>*>(findProperty(auxPreFaderId));
    return property && property->getValue();
}

void AuxStage::preFaderChanged() {
    // The channel sits two levels up, stage to slot to channel structure. With no slot, or a slot
    // held by something else, there is no order to update.
    ThroughputLayer* slot = parent();
    auto* channel = slot ? dynamic_cast<MixerChannelStructure*>(slot->parent()) : nullptr;
    if (channel) channel->updateStageOrder();
}

} // namespace OV::V2IMPORT::DESC
