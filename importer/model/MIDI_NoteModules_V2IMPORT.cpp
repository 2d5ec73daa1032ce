// The program-change module, the arpeggiator and the step sequencer.
#include "importer/model/MIDI_NoteModules_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Registers the variables of three note modules and reads what two of them store beyond the common
// sound-module part. The arpeggiator converts an older entry while its parameters are read, and
// the step sequencer reads its steps once 'msmo' is done. In each registerParameters the inherited
// registration runs first, so the module's own parameters come last.
void MIDI_ProgramChangeSoundModule::registerParameters() {
    MIDISoundModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void MIDI_ArpeggiatorModule::registerParameters() {
    MIDISoundModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

bool MIDI_ArpeggiatorModule::readUnknownParameter(std::uint32_t id, VariableBase* variable,
                                                  GP::Stream& stream) {
    // An id that already has a variable, or any id but the older start mode, takes the inherited
    // path.
    if (variable || id != legacyStartModeId)
        return MIDISoundModule::readUnknownParameter(id, variable, stream);
    using StartMode = PUBLIC::MIDI_ARPEGGIATOR::ePlayQuantisationWithStep;
    // A temporary parameter decodes the entry without joining the module's list. It is attached
    // for the read, and its value is copied out before deinit.
    SimpleParameter<StartMode> stored(DETAIL::StartmodeVariableProperties::instance());
    stored.setId(id);
    stored.attach(static_cast<ParameterOwner*>(this), engine());
    const bool read = stored.read(stream, TOOLS::eStreamVariables);
    const auto value = static_cast<std::int32_t>(stored.getValue());
    stored.deinit();
    // A chunk that does not read stops the owner's reading as any broken entry does.
    if (!read) return false;
    // The conversion uses the value this parameter holds at this moment; a missing one counts as
    // off.
    auto* sync = dynamic_cast<Parameter<bool>*>(findParameter(syncId));
    const bool synced = sync && sync->getValue();
    // A stored 2 becomes 3; a stored 0 becomes 1 with sync on and stays 0 with it off.
    const std::int32_t converted = (value >= 1 || synced) ? value + 1 : value;
    if (auto* startMode = dynamic_cast<Parameter<StartMode>*>(findParameter(startModeId)))
        startMode->setValue(static_cast<StartMode>(converted), AB::eThreadImmediate);
    return true;
}

// Repeats the two steps of MIDISoundModule::attach so that the step list is ready before the
// module itself attaches.
void MIDI_StepSequencerModule::attach(ThroughputLayer* parentSlot) {
    attachModule(this);
    steps_.init();
    steps_.setOwner(this);
    MIDI_Module::attach(parentSlot);
}

void MIDI_StepSequencerModule::deinit() {
    MIDISoundModule::deinit();
    steps_.setOwner(nullptr);
    steps_.deinit();
}

bool MIDI_StepSequencerModule::readAfterSoundModule(GP::Stream& stream, std::uint32_t flags) {
    // Without the variables flag nothing is taken from the stream, and that counts as success.
    if ((flags & TOOLS::eStreamVariables) == 0) return true;
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != GP::fourCC("sseq") || version != 1) return false;
    return readSteps(stream);
}

bool MIDI_StepSequencerModule::readSteps(GP::Stream& stream) {
    // Two flag bytes and three int32.
    constexpr std::uint64_t storedStep = 2 + 3 * 4;
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    const std::uint32_t count = stream.readUInt32();
    // The count is checked at 14 bytes a step before the list is resized, so 10 steps need 140
    // bytes.
    if (stream.hasFailed() || tag != GP::fourCC("seqs") || version != 1 ||
        !countFits(stream, count, storedStep))
        return false;
    // The rows must exist before setRow fills them; a count of 0 leaves the list empty.
    steps_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const bool first = stream.readUInt8() != 0;
        const bool second = stream.readUInt8() != 0;
        const std::int32_t a = stream.readInt32();
        const std::int32_t b = stream.readInt32();
        const std::int32_t c = stream.readInt32();
        // A failure here leaves the list at its new size with the earlier rows already set.
        if (stream.hasFailed()) return false;
        steps_.setRow(i, {first, second, a, b, c});
    }
    return true;
}

void MIDI_StepSequencerModule::registerParameters() {
    MIDISoundModule::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

} // namespace OV::V2IMPORT::DESC
