// The facade's compound edits.
#include "importer/model/EALFacade_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "importer/framework/SlotUpdateGuard_V2IMPORT.h"
#include "importer/model/Connections_V2IMPORT.h"
#include "importer/model/InternalEffectTable_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"

#include <algorithm>

namespace OV::V2IMPORT::EAL {

namespace {

// Performs compound edits on mixers, channels, slots and modules through light handles around a
// pointer that may be null. Most methods check that pointer, find the enclosing mixer or structure
// by walking up or down the layer tree, and leave the structural change to the DESC functions.
// Several changes are bracketed by beginEdit and endEdit on the mixer, and each begin here is
// matched by an end whether or not the change succeeded. Results come back through handles passed
// by reference, so callers must look at the returned bool first.
constexpr std::uint32_t audioInputPin = DESC::ePinInput | DESC::ePinAudio;
constexpr std::uint32_t audioOutputPin = DESC::ePinOutput | DESC::ePinAudio;

// The walk starts at the parent, so a layer that is itself a mixer yields the next mixer further
// out, or null.
DESC::MixerModule* enclosingMixer(const DESC::ThroughputLayer* layer) {
    for (const DESC::ThroughputLayer* up = layer ? layer->parent() : nullptr; up; up = up->parent())
        if (auto* mixer = dynamic_cast<DESC::MixerModule*>(const_cast<DESC::ThroughputLayer*>(up)))
            return mixer;
    return nullptr;
}

// Expects exactly two steps, slot to strip to channel module; a slot nested at another depth gives
// null unless that second parent happens to be a channel.
DESC::MixerChannelModule* channelOfSlot(const DESC::SlotBase* slot) {
    DESC::ThroughputLayer* strip = slot ? slot->parent() : nullptr;
    DESC::ThroughputLayer* owner = strip ? strip->parent() : nullptr;
    return dynamic_cast<DESC::MixerChannelModule*>(owner);
}

} // namespace

// ---- Slot ----

std::int32_t Slot::channelNumber() const {
    // A slot outside any channel makes an empty handle, whose number is -1.
    Channel channel(*this);
    return channel.channelNumber();
}

DESC::Module* Slot::createModule(std::int32_t typeId) const {
    return object_ ? DESC::replaceSlotModule(*object_, typeId) : nullptr;
}

// ---- Channel ----

Channel::Channel(const Slot& slot) : InterfaceBase(channelOfSlot(slot.object())) {}

DESC::MixerModule* Channel::mixer() const {
    return enclosingMixer(object_);
}

// Works upwards: the channel module sits in a slot, and that slot's parent must be the mixer
// structure. Any break in this chain gives -1.
std::int32_t Channel::channelNumber() const {
    auto* slot = object_ ? dynamic_cast<DESC::SlotBase*>(object_->parent()) : nullptr;
    auto* mixer = slot ? dynamic_cast<DESC::MixerStructure*>(slot->parent()) : nullptr;
    if (!mixer) return -1;
    const std::size_t number = mixer->channelNumberOf(slot);
    // A number at or past the channel count means the slot is not one of the channels.
    return number < mixer->channelCount() ? static_cast<std::int32_t>(number) : -1;
}

// Setting the flag also moves the channel to the end and makes it a group; clearing it only
// changes the strip's flag. Without an enclosing mixer the move and the type change are skipped,
// but the strip is still updated.
void Channel::setUseAsMaster(bool flag) const {
    if (!object_) return;
    DESC::MixerChannelModule* channel = object_;
    if (flag) {
        Mixer edited(mixer());
        DESC::SlotUpdateGuard<Mixer> guard(&edited);
        if (DESC::MixerModule* owner = edited.object()) {
            owner->beginEdit("Set Use as Master");
            DESC::MixerStructure* structure = owner->mixerStructure();
            const std::size_t count = structure ? structure->channelCount() : 0;
            DESC::MixerChannelStructure* last = count > 0 ? structure->channelStructure(count - 1) : nullptr;
            // The previous master gives up the role before the move, while it is still last. The
            // final comparison keeps a channel that is already the master from being demoted.
            if (last && last->isMaster() && last != channel->channelStructure())
                last->setUseAsMaster(false, AB::eThreadImmediate);
            const std::int32_t number = channelNumber();
            // With 5 channels, number 2 is moved to position 5, the end, while number 4 stays
            // because 4 + 1 == 5. The sign is tested before the cast, since -1 would turn into a
            // huge unsigned value.
            if (structure && number >= 0 && static_cast<std::size_t>(number) + 1 != count)
                DESC::moveChannels(*structure, static_cast<std::size_t>(number), count);
            channel->setChannelType(DESC::eChannelGroup, AB::eThreadImmediate);
            owner->endEdit(false);
        }
        guard.dismiss();
    }
    // The strip's flag changes between these two notifications, so both must be sent, in this
    // order.
    channel->notify(DESC::eMessageBeforeReorder);
    if (DESC::MixerChannelStructure* strip = channel->channelStructure())
        strip->setUseAsMaster(flag, AB::eThreadImmediate);
    channel->notify(DESC::eMessageAfterReorder);
}

// ---- Module ----

DESC::MixerModule* Module::mixer() const {
    return enclosingMixer(object_);
}

bool Module::appendSlot(std::int32_t typeId, Slot& slot) const {
    auto* owner = dynamic_cast<DESC::StructureModule*>(object_);
    DESC::Structure* structure = owner ? owner->structure() : nullptr;
    if (!structure) return false;
    // Children are ordered head, body, tail. With 2 head slots, 3 body slots and 7 children, end
    // is 5 and two tail slots follow, so a body slot can be added.
    const std::size_t end = structure->leadingChildrenOfKind1() + structure->countChildrenOfKind2();
    // The body slots end where the tail slots begin; a structure whose head is all it has takes none.
    if (end >= structure->childCount()) return false;
    // The position passed in counts body slots only, while the returned index is used as a row of
    // the whole structure. In the example above the position is 3.
    const auto [index, made] = DESC::insertModuleSlot(*structure, structure->countChildrenOfKind2(), typeId);
    if (!made) return false;
    slot.setObject(structure->slotAt(index));
    return slot.object() != nullptr;
}

// Free means after the last occupied body slot; gaps between modules are not offered. On success
// the mixer's selection moves to the slot found, if the channel has a number in a mixer.
bool Module::nextFreeSlot(Slot& slot) const {
    auto* channel = dynamic_cast<DESC::MixerChannelModule*>(object_);
    DESC::Structure* strip = channel ? channel->structure() : nullptr;
    if (!strip) return false;
    const std::size_t first = strip->leadingChildrenOfKind1();
    const std::size_t body = strip->countChildrenOfKind2();
    std::size_t next = 0;
    // The test happens before the decrement, so the unsigned counter visits 0 and then stops, and
    // an empty body skips the loop. With modules in body slots 0 and 2 of 4, next becomes 3; with
    // one in slot 3 it becomes 4 and a slot is appended.
    for (std::size_t n = body; n-- > 0;)
        if (strip->slotAt(first + n)->module()) {
            next = n + 1;
            break;
        }
    if (next < body)
        slot.setObject(strip->slotAt(first + next));
    else if (!appendSlot(0, slot))
        return false;
    if (!slot.object()) return false;

    Channel named(channel);
    Mixer owner(mixer());
    const std::int32_t number = named.channelNumber();
    // A strip outside a mixer still returns its slot with true; only the selection is left alone.
    if (owner && number >= 0) {
        const auto row = static_cast<std::int32_t>(strip->rowOf(slot.object()));
        owner.setProperty<int>(DESC::mixerSelectedChannelId, number, AB::eThreadImmediate);
        owner.setProperty<int>(DESC::mixerSelectedSlotId, row, AB::eThreadImmediate);
        // With extend and toggle both false, the other channels are deselected.
        owner.selectChannel(static_cast<std::size_t>(number), false, false, AB::eThreadImmediate);
    }
    return true;
}

// The limit counts body slots, not modules, so empty slots use it up too. The first match wins,
// and the handle is untouched when nothing matches.
bool Module::findModuleByObjectCode(std::size_t limit, Module& module, std::uint32_t objectCode) const {
    auto* owner = dynamic_cast<DESC::StructureModule*>(object_);
    DESC::Structure* structure = owner ? owner->structure() : nullptr;
    if (!structure) return false;
    const std::size_t count = std::min(limit, structure->countChildrenOfKind2());
    for (std::size_t n = 0; n < count; ++n) {
        DESC::Module* held = structure->moduleOfSlot(n);
        if (held && held->objectCode() == objectCode) {
            module.setObject(held);
            return true;
        }
    }
    return false;
}

bool Module::addExtraOutput() const {
    if (!object_) return false;
    Mixer edited(mixer());
    DESC::SlotUpdateGuard<Mixer> guard(&edited);
    if (edited) edited.object()->beginEdit("Add Extra Output");
    DESC::Module& module = *object_;
    bool added = false;
    const std::size_t inputs = module.outside().audioInputCount();
    const std::size_t outputs = module.outside().audioOutputCount();
    // With fewer outputs than inputs, the input side grows first and the outputs then catch up: if
    // each call adds one pin, 4 inputs and 2 outputs become 5 and 5. If the input is refused, or
    // the counts did not start that way, an output is added first and the inputs follow.
    if (outputs < inputs && DESC::addExtraPin(module, audioInputPin)) {
        added = true;
        // The counts are read again on every pass because each added pin changes them. A refused
        // pin ends the loop, so the sides may stay unequal while the method still reports true.
        while (module.outside().audioOutputCount() < module.outside().audioInputCount())
            if (!DESC::addExtraPin(module, audioOutputPin)) break;
    } else if (DESC::addExtraPin(module, audioOutputPin)) {
        added = true;
        while (module.outside().audioInputCount() < module.outside().audioOutputCount())
            if (!DESC::addExtraPin(module, audioInputPin)) break;
    }
    // Reached also when no pin was added, to close the edit opened above.
    if (DESC::MixerModule* owner = edited.object()) owner->endEdit(false);
    guard.dismiss();
    return added;
}

// Turns a caller's index into a parameter id. Internal effects go through their id list: with ids
// 3, 7 and 9, index 1 gives 7 and index 3 fails. Other modules use the index itself as the id,
// without checking that such a parameter exists.
bool Module::mapParameterIndex(std::uint32_t c, std::uint32_t& id) const {
    if (!object_) return false;
    constexpr std::uint32_t plugInCode = GP::fourCC("ssnd");
    if (object_->groupCode() == DESC::internalEffectGroupCode) {
        auto* effect = dynamic_cast<DESC::InternalFXModule*>(object_);
        std::vector<std::uint32_t> ids;
        if (effect) effect->listParameterIds(ids);
        // A failed cast leaves the list empty, so it is refused here as well.
        if (c >= ids.size()) return false;
        id = ids[c];
        return true;
    }
    // Within this group only a module whose object code equals the group code gets the direct
    // mapping.
    if (object_->groupCode() == plugInCode && object_->objectCode() != plugInCode) return false;
    id = c;
    return true;
}

// ---- Mixer ----

bool Mixer::insertChannel(std::size_t position, ChannelRecord& record, std::uint32_t mode) const {
    DESC::MixerStructure* structure = object_ ? object_->mixerStructure() : nullptr;
    if (!structure) return false;
    const std::size_t number = DESC::insertMixerChannel(*structure, position, mode);
    // Fetched again so that nothing below relies on the pointer taken before the insertion.
    structure = object_->mixerStructure();
    if (!structure || number >= structure->channelCount()) return false;
    record.channel.setObject(structure->channelModule(number));
    DESC::MixerChannelStructure* strip = structure->channelStructure(number);
    // A strip without body slots receives one, provided something follows its head, the same
    // condition appendSlot sets. The outcome is not checked: the method succeeds as soon as the
    // channel module exists.
    if (strip && strip->countChildrenOfKind2() == 0 && strip->leadingChildrenOfKind1() < strip->childCount())
        DESC::insertModuleSlot(*strip, 0, 0);
    return record.channel.object() != nullptr;
}

std::size_t Mixer::channelCount() const {
    DESC::MixerStructure* structure = object_ ? object_->mixerStructure() : nullptr;
    return structure ? structure->channelCount() : 0;
}

bool Mixer::deleteChannel(std::size_t channel) const {
    if (!object_) return false;
    object_->beginEdit("Delete Channel");
    bool removed = false;
    // A missing structure or a number past the end leaves removed false and still reaches endEdit.
    if (DESC::MixerStructure* structure = object_->mixerStructure();
        structure && channel < structure->channelCount())
        removed = DESC::removeMixerChannel(*structure, channel);
    object_->endEdit(false);
    return removed;
}

// Compares the whole display name exactly. Among channels with equal names the lowest number wins,
// and the handle keeps its old object when none matches.
bool Mixer::findChannelByName(Channel& channel, const std::string& name) const {
    DESC::MixerStructure* structure = object_ ? object_->mixerStructure() : nullptr;
    for (std::size_t n = 0; structure && n < structure->channelCount(); ++n) {
        DESC::MixerChannelModule* module = structure->channelModule(n);
        std::string text;
        if (module) module->getDisplayName(text);
        if (module && text == name) {
            channel.setObject(module);
            return true;
        }
    }
    return false;
}

// With channels 0 and 1 selected, a plain call for 2 leaves only 2, while extend gives 0, 1 and 2.
// Toggle flips 2 and keeps the others, and it takes precedence over extend for the named channel.
// A plain call with a number past the end deselects every channel that has the property.
void Mixer::selectChannel(std::size_t channel, bool extend, bool toggle, AB::eThread mode) const {
    DESC::MixerStructure* structure = object_ ? object_->mixerStructure() : nullptr;
    for (std::size_t n = 0; structure && n < structure->channelCount(); ++n) {
        DESC::MixerChannelStructure* strip = structure->channelStructure(n);
        auto* selected =
            strip ? dynamic_cast<DESC::Property<bool>*>(strip->findProperty(DESC::channelSelectedId))
                  : nullptr;
        if (!selected) continue;
        if (n == channel)
            selected->setValue(toggle ? !selected->getValue() : true, mode);
        else if (!extend && !toggle)
            selected->setValue(false, mode);
    }
}

bool Mixer::connectBus(const AudioOutputBus& output, const AudioInputBus& input) const {
    if (!object_ || !output.object() || !input.object()) return false;
    std::string path;
    // Only this one result refuses the connection; any other goes on to connectPins. The path is
    // needed for the call but not used afterwards.
    if (DESC::findFeedback(object_, input.object(), output.object(), path) == DESC::eFeedbackMidiLoop)
        return false;
    // The pins go in as input first, output second, the reverse of this method's own parameters.
    return DESC::connectPins(*input.object(), *output.object());
}

bool Mixer::connectBus(const MidiOutputBus& output, const MidiInputBus& input) const {
    if (!object_ || !output.object() || !input.object()) return false;
    std::string path;
    if (DESC::findFeedback(object_, input.object(), output.object(), path) == DESC::eFeedbackMidiLoop)
        return false;
    return DESC::connectPins(*input.object(), *output.object());
}

void Mixer::setMasterVolume(float volume) const {
    // The cast makes this a no-op when the master volume is missing or not a float parameter. The
    // value is passed on without clamping here.
    auto* parameter =
        object_ ? dynamic_cast<DESC::Parameter<float>*>(object_->masterVolumeParameter()) : nullptr;
    if (parameter) parameter->setValue(volume, AB::eThreadCurrent);
}

// ---- InternalPlugIn ----

bool InternalPlugIn::importEffectValues(const std::string& name, const std::vector<float>& values,
                                        AB::eThread mode) const {
    // Values are matched to parameters by position in the effect's id list, not by id, so they
    // must come in that order.
    if (!object_) return false;
    std::vector<std::uint32_t> ids;
    object_->listParameterIds(ids);
    object_->setName(name);
    // The shorter list decides: 5 values for 3 ids set three parameters, and 2 values leave the
    // third as it was. An id without a parameter still uses up its value, so later ones do not
    // shift.
    for (std::size_t i = 0; i < std::min(values.size(), ids.size()); ++i)
        if (DESC::ParameterBase* parameter = object_->findParameter(ids[i]))
            parameter->setNormalized(values[i], mode);
    // Runs after the imported values, so it works on the parameters as the import left them, and
    // its result is what the caller gets.
    return object_->applyFixedValues(mode);
}

} // namespace OV::V2IMPORT::EAL
