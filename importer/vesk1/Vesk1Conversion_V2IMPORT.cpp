// The first-version conversion of mixers and channels.
#include "importer/vesk1/Vesk1Conversion_V2IMPORT.h"

#include "importer/framework/SlotUpdateGuard_V2IMPORT.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/MIDI_FilterModules_V2IMPORT.h"
#include "importer/model/MIDI_PlayerModule_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"
#include "importer/vesk1/ImportChannel_V2IMPORT.h"
#include "importer/vesk1/ImportMixer_V2IMPORT.h"

#include <algorithm>
#include <utility>

namespace OV::V2IMPORT::VESK1 {

namespace {

constexpr AB::eThread notifying = AB::eThreadImmediate;

// The slot that holds the channel module; its outside pins are the channel's connections to the
// mixer. Null for an empty channel or a parent that is not a slot.
DESC::SlotBase* slotOf(const EAL::Channel& channel) {
    return channel ? dynamic_cast<DESC::SlotBase*>(channel.object()->parent()) : nullptr;
}

EAL::AudioInputBus firstAudioInput(const EAL::Channel& channel) {
    DESC::SlotBase* slot = slotOf(channel);
    return EAL::AudioInputBus(slot ? slot->outside().audioInput(0) : nullptr);
}

// Index 0 is the channel's main output, and aux send k leaves at index k + 1. Without a slot the
// bus is made from a null pin.
EAL::AudioOutputBus audioOutput(const EAL::Channel& channel, std::size_t index) {
    DESC::SlotBase* slot = slotOf(channel);
    return EAL::AudioOutputBus(slot ? slot->outside().audioOutput(index) : nullptr);
}

// Does nothing when the stage is null or has no float parameter of that id, so callers can pass
// the result of auxStage unchecked.
void setStageParameter(DESC::Module* stage, std::uint32_t id, float value) {
    auto* parameter = stage ? dynamic_cast<DESC::Parameter<float>*>(stage->findParameter(id)) : nullptr;
    if (parameter) parameter->setValue(value, notifying);
}

DESC::Module* auxStage(const DESC::MixerChannelModule* channel, std::size_t k) {
    DESC::MixerChannelStructure* strip = channel ? channel->channelStructure() : nullptr;
    if (!strip || k >= strip->auxSends().size()) return nullptr;
    return strip->auxSends()[k]->module();
}

// FX and master channels become groups as well; kinds not listed, slave channels among them,
// become input channels.
std::int32_t channelTypeOfKind(std::uint32_t kind) {
    switch (kind) {
    case eInstrumentChannel:
        return DESC::eChannelSource;
    case eGroupChannel:
    case eFXChannel:
    case eMasterChannel:
        return DESC::eChannelGroup;
    default:
        return DESC::eChannelInput;
    }
}

// The main slot: a new body slot after the MIDI modules; a nested sound becomes a mixer in it.
bool convertMainSlot(const EAL::Module& strip, ImportChannelBase& source, EAL::ChannelRecord* record,
                     Vesk1ConversionContext& context) {
    EAL::Slot slot;
    // The slot is added even when there is nothing to put in it, so the inserts that follow come
    // after a main slot. A failed append counts only when a nested sound needs the slot.
    const bool appended = strip.appendSlot(0, slot);
    switch (source.mainSlot.kind) {
    case ImportMainSlot::eNone:
        return true;
    case ImportMainSlot::eNestedSound: {
        if (!appended || !source.mainSlot.nestedSound) return false;
        auto* nested = dynamic_cast<DESC::MixerModule*>(slot.createModule(DESC::MixerModule::factoryTypeId));
        if (!nested) return false;
        // Entry 0 of the record is the main slot's module; importVesk1Sound later adds extra
        // outputs to it for slave channels.
        if (record) record->modules[0].setObject(nested);
        // Recurses with a context of its own for the nested mixer; only the performance source is
        // handed down.
        return importVesk1Performance(EAL::Mixer(nested), *source.mainSlot.nestedSound,
                                      context.performanceSource);
    }
    default:
        // Plug-in states of the first version cannot be carried over.
        return false;
    }
}

// One slot is added per stored insert, used or not, so that the effects keep their places. A
// failure is noted and the remaining inserts are still converted.
bool convertInserts(const EAL::Module& strip, ImportChannelBase& source, EAL::ChannelRecord* record) {
    bool result = true;
    for (std::size_t i = 0; i < ImportChannelBase::insertCount; ++i) {
        EAL::Slot slot;
        if (!strip.appendSlot(0, slot)) {
            result = false;
            continue;
        }
        const ImportInsertSlot& insert = source.inserts[i];
        // The slot stays empty and the answer becomes false, because plug-in states are not
        // converted.
        if (insert.kind == ImportInsertSlot::ePlugIn) {
            result = false;
        } else if (insert.kind == ImportInsertSlot::eInternal && insert.effect) {
            const std::int32_t type = effectTypeOfVesk1Effect(insert.effect->effectId);
            // An effect id without a counterpart leaves an empty slot but does not count as a
            // failure.
            if (type == 0) continue;
            auto* effect = dynamic_cast<DESC::InternalFXModule*>(slot.createModule(type));
            if (!effect) continue;
            EAL::InternalPlugIn(effect).importEffectValues(insert.effect->name, insert.effect->values,
                                                           notifying);
            // Shifted by one because entry 0 belongs to the main slot: insert 0 is stored at 1.
            if (record) record->modules[i + 1].setObject(effect);
        }
    }
    return result;
}

// The strip's own MIDI filter: its properties (found through the channel where it merges them).
DESC::VariableBase* stripFilterProperty(DESC::MixerChannelModule& channel, std::uint32_t id) {
    // A property found on the channel itself wins; only otherwise is the module in the strip's
    // MIDI filter slot asked.
    if (DESC::PropertyBase* own = channel.findProperty(id)) return own;
    DESC::MixerChannelStructure* strip = channel.channelStructure();
    DESC::SlotBase* slot = strip ? strip->slotAt(strip->midiFilterIndex()) : nullptr;
    DESC::Module* filter = slot ? slot->module() : nullptr;
    return filter ? filter->findProperty(id) : nullptr;
}

// A new module of the type in the channel's next free body slot; null when none could be made.
DESC::Module* moduleInNextFreeSlot(const EAL::Channel& channel, std::int32_t typeId) {
    EAL::Slot slot;
    if (!EAL::Module(channel.object()).nextFreeSlot(slot)) return nullptr;
    return slot.createModule(typeId);
}

constexpr std::uint32_t defaultHighKey = 127;
constexpr std::int32_t linearCurve = MEDIA::MidiModifier::eCurveLinear;

} // namespace

// Offers the number as int32, uint32, bool and float in turn until the variable accepts one, so
// callers need not know its type. The order matters, since the bool form keeps only whether the
// value is non-zero. A null variable answers false, which lets callers pass a failed lookup
// straight in.
bool setWholeValue(DESC::VariableBase* variable, std::int64_t value) {
    if (!variable) return false;
    DESC::VariableValueSlot slot;
    slot.assigned = true;
    slot.value = static_cast<std::int32_t>(value);
    if (variable->restoreValue(slot)) return true;
    slot.value = static_cast<std::uint32_t>(value);
    if (variable->restoreValue(slot)) return true;
    slot.value = value != 0;
    if (variable->restoreValue(slot)) return true;
    slot.value = static_cast<float>(value);
    return variable->restoreValue(slot);
}

// Turns a 16-channel mask into one setting: -1 for an empty mask, the lowest clear bit otherwise,
// -2 when all sixteen bits are set. 0xFFFB gives 2; with several clear bits only the first counts,
// so 0xFFF0 gives 0.
std::int32_t channelThruOfMask(std::uint32_t mask) {
    if (mask == 0) return -1;
    for (std::int32_t bit = 0; bit < 16; ++bit)
        if ((mask & (1u << bit)) == 0) return bit;
    return -2;
}

// Player, filter and modifier each take the next free slot in that order, and each is made only
// when the source holds something for it. The answer is true even when a module could not be made;
// what was made is reported through `made`, which may be null.
bool convertVesk1MidiPart(const EAL::Channel& channel, ImportChannelBase& source,
                          Vesk1ConversionContext& context, Vesk1MidiModules* made) {
    (void)context;
    Vesk1MidiModules modules;
    DESC::MixerChannelModule* strip = channel.object();
    ImportChannelBaseMidi& midi = source.midi;
    if (strip && midi.trackContainer.trackCount() > 0) {
        auto* player = dynamic_cast<DESC::MIDI_PlayerModule*>(
            moduleInNextFreeSlot(channel, DESC::MIDI_PlayerStructureModule::factoryTypeId));
        if (player) {
            EAL::MIDI_Player(player).importVesk1Player(midi);
            modules.player = true;
        }
    }

    const MEDIA::MidiFilter& filter = midi.filter;
    const std::int32_t thru = channelThruOfMask(filter.channelMask);
    // Negative keys are raised to 0 before the unsigned cast, which would otherwise turn -1 into
    // 4294967295.
    const auto low = static_cast<std::uint32_t>(std::max(filter.keyLow, 0));
    const auto high = static_cast<std::uint32_t>(std::max(filter.keyHigh, 0));
    // Keys 0 to 127 with an empty channel mask filter nothing, so in that case the strip's own
    // filter is left as it is.
    if (strip && (high != defaultHighKey || thru != -1 || low != 0)) {
        setWholeValue(stripFilterProperty(*strip, DESC::MIDI_FilterModuleBase::channelThruId), thru);
        setWholeValue(stripFilterProperty(*strip, 1000107), low);
        setWholeValue(stripFilterProperty(*strip, 1000108), high);
    }

    // Stored switch bit of each filter parameter 1000101..1000106.
    static constexpr std::uint32_t switchBits[] = {0x02, 0x08, 0x20, 0x04, 0x40, 0x10};
    // 0x7E is the union of the six switch bits, so other bits in the mask do not create a module.
    if (strip && (filter.statusMask & 0x7Eu) != 0) {
        if (DESC::Module* module =
                moduleInNextFreeSlot(channel, DESC::MIDI_FilterSoundModule::factoryTypeId)) {
            // Entry i of the table drives parameter 1000101 + i: a mask of 0x08 turns on 1000102
            // and turns the other five off.
            for (std::uint32_t i = 0; i < std::size(switchBits); ++i)
                setWholeValue(module->findParameter(1000101 + i), (filter.statusMask & switchBits[i]) != 0);
            // The module gets the same channel and key limits as the strip's filter above.
            setWholeValue(module->findParameter(DESC::MIDI_FilterModuleBase::channelThruId), thru);
            setWholeValue(module->findParameter(1000107), low);
            setWholeValue(module->findParameter(1000108), high);
            modules.filter = true;
        }
    }

    const MEDIA::MidiModifier& modifier = midi.modifier;
    // A modifier that changes nothing gets no module. An output low of 0 or 1 both count as
    // unchanged, while the other fields must match their neutral value exactly.
    if (strip &&
        (modifier.outputLow >= 2 || modifier.offset != 0 || modifier.inputLow != 1 ||
         modifier.outputHigh != 127 || modifier.inputHigh != 127 || modifier.curveType != linearCurve)) {
        if (DESC::Module* module =
                moduleInNextFreeSlot(channel, DESC::MIDI_ModifierSoundModule::factoryTypeId)) {
            setWholeValue(module->findParameter(DESC::MIDI_ModifierModuleBase::curveId), modifier.curveType);
            setWholeValue(module->findParameter(1000202), modifier.inputLow);
            setWholeValue(module->findParameter(1000203), modifier.inputHigh);
            setWholeValue(module->findParameter(1000204), modifier.outputLow);
            setWholeValue(module->findParameter(1000205), modifier.outputHigh);
            setWholeValue(module->findParameter(DESC::MIDI_ModifierModuleBase::transposeId), modifier.offset);
            modules.modifier = true;
        }
    }
    if (made) *made = modules;
    return true;
}

// Gives the first match, because channelAtPosition can place one channel at several positions. The
// index is valid for both order and handles.
std::int32_t Vesk1ConversionContext::positionOf(const ImportChannelBase* channel) const {
    const auto found = std::find(order.begin(), order.end(), channel);
    return found == order.end() ? -1 : static_cast<std::int32_t>(found - order.begin());
}

const EAL::ChannelRecord* Vesk1ConversionContext::recordOf(const EAL::Channel& channel) const {
    // Compares the channel modules, so an empty channel matches nothing, not even the empty record
    // of a channel that could not be inserted.
    for (const EAL::ChannelRecord& record : handles)
        if (channel && record.channel.object() == channel.object()) return &record;
    return nullptr;
}

EAL::ChannelRecord* Vesk1ConversionContext::recordOf(const EAL::Channel& channel) {
    // Casting const away is sound here because this overload runs only on a non-const context.
    return const_cast<EAL::ChannelRecord*>(std::as_const(*this).recordOf(channel));
}

// An exact stored position wins. The final place otherwise goes to the channel marked
// lastPosition, and other places to the channel at that list index unless it is so marked. With
// stored positions 1, last and 0, places 0, 1 and 2 get the third, first and second channel. The
// first channel is the fallback, so one channel can fill two places; null comes only from an empty
// list.
ImportChannelBase* channelAtPosition(const std::vector<ImportChannelBase*>& channels, std::size_t j) {
    if (channels.empty()) return nullptr;
    for (ImportChannelBase* channel : channels)
        if (channel->position >= 0 && static_cast<std::size_t>(channel->position) == j) return channel;
    if (j + 1 == channels.size()) {
        for (ImportChannelBase* channel : channels)
            if (channel->position == ImportChannelBase::lastPosition) return channel;
        return channels.front();
    }
    if (j < channels.size() && channels[j]->position != ImportChannelBase::lastPosition) return channels[j];
    return channels.front();
}

std::int32_t effectTypeOfVesk1Effect(std::uint32_t effectId) {
    // Ids 5001 to 5018 in order.
    static constexpr std::int32_t types[] = {29, 30, 28, 34, 18, 19, 32, 20, 21,
                                             23, 24, 22, 25, 27, 26, 31, 35, 33};
    constexpr std::uint32_t first = 5001;
    // The lower limit is tested first so that the unsigned subtraction cannot wrap. The answer 0
    // tells convertInserts that there is no such effect; 5001 gives 29 and 5018 gives 33.
    if (effectId < first || effectId - first >= std::size(types)) return 0;
    return types[effectId - first];
}

// Replaces the mixer's channels with the source's in two passes: all channels are made and
// converted first, then importVesk1Sound connects them, because a bus can name a channel that
// comes later. Failures along the way turn the answer false but do not stop the import.
bool importVesk1Performance(const EAL::Mixer& mixer, ImportSoundMixer& source,
                            const ImportMixer* performanceSource) {
    DESC::MixerModule* module = mixer.object();
    if (!module) return false;
    module->beginEdit("Import Vesk 1 Performance");
    EAL::Mixer edited(module);
    DESC::SlotUpdateGuard<EAL::Mixer> guard(&edited);

    Vesk1ConversionContext context;
    context.mixer = &source;
    context.performanceSource = performanceSource;
    static_cast<DESC::SoundModule&>(*module).setSoundInfo(source.soundInfo());

    // The first channel is removed until none is left; the break keeps a refused deletion from
    // looping forever.
    while (mixer.channelCount() > 0)
        if (!mixer.deleteChannel(0)) break;

    bool result = true;
    const std::vector<ImportChannelBase*>& channels = source.channels();
    const std::size_t n = channels.size();
    for (std::size_t j = 0; j < n; ++j)
        context.order.push_back(channelAtPosition(channels, j));
    // Sized once before the loop, so the record pointers taken during conversion stay valid and
    // handles[j] always belongs to order[j].
    context.handles.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        ImportChannelBase* channel = context.order[j];
        EAL::ChannelRecord& record = context.handles[j];
        // Every channel starts as a MIDI input channel; convertVesk1Channel then sets the type its
        // kind calls for.
        if (!mixer.insertChannel(j, record, DESC::eChannelMidiIn)) {
            // The record's channel stays empty, and importVesk1Sound passes over such positions
            // when it connects.
            result = false;
            continue;
        }
        context.channelMap[channel->channelKey] = record.channel;
        EAL::Channel handle = record.channel;
        // The call stands before `&& result` so that it still runs after an earlier failure;
        // swapping the two would skip the remaining channels.
        result = convertVesk1Channel(handle, *channel, context) && result;
    }

    // Needs the finished handles and the FX entries that convertVesk1Channel put into
    // context.sends.
    result = importVesk1Sound(mixer, source, context) && result;

    // The sound's own pages go onto the mixer; what they cannot carry over is not the
    // conversion's answer.
    EAL::Module(module).importVesk1Pages(source.pageContainer(), &context, false);

    module->publish(module, DESC::eMessageNameChanged, nullptr, notifying);
    guard.dismiss();
    module->endEdit(false);
    return result;
}

// Settings come first, then the MIDI modules, aux sends, main slot and inserts. No connections are
// made here, since the other channels may not exist yet.
bool convertVesk1Channel(EAL::Channel& channel, ImportChannelBase& source, Vesk1ConversionContext& context) {
    DESC::MixerChannelModule* module = channel.object();
    if (!module) return false;
    module->setName(source.name);

    module->setChannelType(channelTypeOfKind(source.kind()), notifying);
    // An FX channel registers under its index as the target of that send, for importVesk1Sound to
    // connect. An index outside the send range is converted but gets no send connections.
    if (source.kind() == eFXChannel && source.index() >= 0 &&
        static_cast<std::size_t>(source.index()) < Vesk1ConversionContext::sendCount)
        context.sends[static_cast<std::size_t>(source.index())] = {module, dynamic_cast<FXChannel*>(&source)};
    if (source.kind() == eMasterChannel) channel.setUseAsMaster(true);

    channel.setParameter<float>(DESC::stageInputVolumeId, source.f1, notifying);
    channel.setParameter<float>(DESC::stageVolumeId, source.f2, notifying);
    channel.setParameter<float>(DESC::stagePanId, source.f3, notifying);

    bool result = true;
    // Runs before convertMainSlot so that the MIDI modules take their slots ahead of the main
    // slot.
    if (source.kind() != eMasterChannel) result = convertVesk1MidiPart(channel, source, context);

    if (source.kind() == eMasterChannel) {
        // Neither the master nor the FX channels get aux sends; every other kind gets one for each
        // possible send.
        channel.setUseAsMaster(true);
    } else if (source.kind() != eFXChannel) {
        DESC::MixerChannelStructure* strip = module->channelStructure();
        for (std::size_t i = 0; strip && i < Vesk1ConversionContext::sendCount; ++i) {
            // Stops at the first refusal, because a send missing at i would put the later ones at
            // the wrong index.
            if (!DESC::insertAuxSend(*strip, i, true)) break;
            DESC::Module* stage = auxStage(module, i);
            setStageParameter(stage, DESC::stageVolumeId, source.sends[i].level);
            setStageParameter(stage, DESC::stagePanId, source.sends[i].pan);
        }
    }

    // Null when the channel is not in the context's handles; both conversions below accept that
    // and then just record no modules.
    EAL::ChannelRecord* record = context.recordOf(channel);
    const EAL::Module strip(module);
    result = convertMainSlot(strip, source, record, context) && result;
    result = convertInserts(strip, source, record) && result;
    return result;
}

// Makes the connections in steps: main output, each channel's input bus, the sound's external
// input, slave channels, then the FX sends. It expects context.order and context.handles to be
// filled and of equal length.
bool importVesk1Sound(const EAL::Mixer& mixer, ImportSoundMixer& source, Vesk1ConversionContext& context) {
    DESC::MixerModule* module = mixer.object();
    DESC::MixerStructure* structure = module ? module->mixerStructure() : nullptr;
    if (!structure) return false;
    module->beginEdit("Import Vesk 1 Sound");
    EAL::Mixer edited(module);
    DESC::SlotUpdateGuard<EAL::Mixer> guard(&edited);

    bool result = true;
    // Seen from inside the structure, the mixer's main output is an input pin that the channels
    // feed.
    if (DESC::InputPin* mainOutput = structure->inside().audioInput(0))
        result = mixer.routeBusChannels(*mainOutput, source.buses().mainOut.get(), context, source) && result;

    // Only "In 1" is ever made; further input buses would follow it.
    const ImportAudioBus* inputs[] = {source.buses().in1.get()};

    for (std::size_t j = 0; j < context.order.size(); ++j) {
        ImportChannelBase* channel = context.order[j];
        const EAL::Channel& handle = context.handles[j].channel;
        if (!handle) continue;
        const EAL::AudioInputBus input = firstAudioInput(handle);
        if (input)
            result = mixer.routeBusChannels(*input.object(), channel->inputBus(), context, source) && result;

        for (std::size_t k = 0; k < std::size(inputs); ++k) {
            // Matches by identity: the channel must use the very bus object of the sound, not one
            // of equal name.
            if (!channel->inputBus() || channel->inputBus() != inputs[k]) continue;
            // A mixer with fewer inputs than the sound has buses leaves the rest unconnected
            // without counting it as a failure.
            if (structure->inside().audioOutputCount() <= k) continue;
            if (mixer.connectBus(EAL::AudioOutputBus(structure->inside().audioOutput(k)), input))
                handle.object()->setChannelType(DESC::eChannelInput, notifying);
        }

        if (channel->kind() != eSlaveChannel) continue;
        // The instrument: the nearest channel before the slave without a linked slot.
        for (std::size_t back = j; back-- > 0;) {
            DESC::MixerChannelModule* before = context.handles[back].channel.object();
            DESC::MixerChannelStructure* strip = before ? before->channelStructure() : nullptr;
            // Channels with a linked slot are passed over. The first other position ends the
            // search, even if it holds no main module and so gains no output.
            if (strip && strip->hasLinkedSlot()) continue;
            if (context.handles[back].modules[0]) context.handles[back].modules[0].addExtraOutput();
            break;
        }
        const auto* slave = dynamic_cast<const SlaveChannel*>(channel);
        const std::string target = slave ? slave->targetBusName : std::string();
        EAL::Channel group;
        // The last four characters of the bus name are dropped to get the group's name, so a
        // nine-character name is looked up by its first five. Names under five characters would
        // leave nothing to search for.
        if (target.size() >= 5 && mixer.findChannelByName(group, target.substr(0, target.size() - 4)))
            mixer.connectBus(audioOutput(handle, 0), firstAudioInput(group));
    }

    for (std::size_t k = 0; k < Vesk1ConversionContext::sendCount; ++k) {
        const Vesk1ConversionContext::SendEntry& send = context.sends[k];
        if (!send.channel) continue;
        const EAL::AudioInputBus sink = firstAudioInput(EAL::Channel(send.channel));
        for (std::size_t c = 0; c < structure->channelCount(); ++c) {
            DESC::MixerChannelModule* other = structure->channelModule(c);
            // The FX channel must not feed its own input.
            if (!other || other == send.channel) continue;
            DESC::MixerChannelStructure* strip = other->channelStructure();
            const EAL::Channel named(other);
            DESC::SlotBase* slot = slotOf(named);
            // Send k needs k + 1 aux sends on the strip and an output at index k + 1, as output 0
            // is the main one. Channels without them are skipped.
            if (!strip || !slot || strip->auxSends().size() < k + 1 ||
                slot->outside().audioOutputCount() <= k + 1)
                continue;
            mixer.connectBus(audioOutput(named, k + 1), sink);
            auto* preFader = dynamic_cast<DESC::Property<bool>*>(
                auxStage(other, k) ? auxStage(other, k)->findProperty(DESC::auxPreFaderId) : nullptr);
            // Modes 0 and 1 set the pre-fader property, 2 clears it, and higher values leave it
            // alone. An entry without its source channel is treated as mode 2.
            const std::uint32_t mode = send.version1 ? send.version1->sendMode : 2;
            if (preFader && mode <= 1)
                preFader->setValue(true, notifying);
            else if (preFader && mode == 2)
                preFader->setValue(false, notifying);
        }
    }

    guard.dismiss();
    module->endEdit(false);
    return result;
}

} // namespace OV::V2IMPORT::VESK1

namespace OV::V2IMPORT::EAL {

void MIDI_Player::importVesk1Player(VESK1::ImportChannelBaseMidi& source) const {
    DESC::MIDI_PlayerModule* player = object_;
    if (!player) return;
    DESC::Module& module = *player;
    VESK1::setWholeValue(module.findProperty(DESC::MIDI_PlayerModule::stopNoteId), source.playerSetting1);
    // The tracks must be in the player before the stored track id can be turned into an index.
    player->takeTracksFrom(source.trackContainer);
    const std::int32_t position = player->trackIndexOfId(source.selectedTrack);
    player->refreshTrackView();
    // The parameter takes a track index, not the stored id, hence the lookup above.
    VESK1::setWholeValue(module.findParameter(DESC::MIDI_PlayerModule::selectedTrackId), position);
    // The stored setting has the opposite sense: 0 becomes 1 and everything else becomes 0.
    VESK1::setWholeValue(module.findProperty(DESC::MIDI_PlayerModule::listEditModeId),
                         source.playerSetting5 == 0 ? 1 : 0);
    VESK1::setWholeValue(module.findProperty(1000302), source.playerSetting2);
    VESK1::setWholeValue(module.findProperty(1000303), source.playerSetting3);
    // Always switched on, whatever the source holds.
    VESK1::setWholeValue(module.findParameter(DESC::MIDI_PlayerModule::eventsThruId), 1);
}

bool Mixer::routeBusChannels(DESC::InputPin& pin, const VESK1::ImportAudioBus* bus,
                             const VESK1::Vesk1ConversionContext& context,
                             const VESK1::ImportSoundMixer& source) const {
    (void)source;
    // A missing bus is not an error: there is nothing to connect, and the pin keeps its name.
    if (!bus) return true;
    pin.setName(bus->name());
    bool result = true;
    for (const auto& channel : bus->channels()) {
        // The bus lists source channels; their position in the context's order leads to the
        // channel made for each.
        const std::int32_t position = context.positionOf(channel.get());
        if (position < 0 || static_cast<std::size_t>(position) >= context.handles.size()) {
            // A channel unknown to the context makes the answer false, but the others on the bus
            // are still connected.
            result = false;
            continue;
        }
        const Channel& handle = context.handles[static_cast<std::size_t>(position)].channel;
        DESC::SlotBase* slot = handle ? dynamic_cast<DESC::SlotBase*>(handle.object()->parent()) : nullptr;
        result = connectBus(AudioOutputBus(slot ? slot->outside().audioOutput(0) : nullptr),
                            AudioInputBus(&pin)) &&
                 result;
    }
    return result;
}

} // namespace OV::V2IMPORT::EAL
