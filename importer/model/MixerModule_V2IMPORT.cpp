// The mixer module, its structure and slot, channel insertion and removal, edits and the master
// volume.
#include "importer/model/MixerModule_V2IMPORT.h"

#include "importer/descriptors/MasterVolumeVariableProperties_V2IMPORT.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/Connections_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

#include <algorithm>
#include <vector>

namespace OV::V2IMPORT::DESC {

namespace {

// The counts travel down the layers through this: structure from module, slot from structure,
// module from slot. A null owner leaves the layer's present pins untouched.
void takeCounts(ThroughputLayer& layer, const ThroughputLayer* owner) {
    if (!owner) return;
    layer.resizePins(owner->audioInputs().count(), owner->audioOutputs().count(), owner->midiInputs().count(),
                     owner->midiOutputs().count());
}

// The channel's inserts are all empty or linked, and one at least is linked.
bool onlyCarriesLinkedSlots(MixerChannelStructure& strip) {
    // Counting starts after the strip's head stages, since an insert's slot index is the number of
    // leading children plus its insert number.
    const std::size_t first = strip.leadingChildrenOfKind1();
    bool linked = false;
    for (std::size_t n = 0; n < strip.countChildrenOfKind2(); ++n) {
        SlotBase* slot = strip.slotAt(first + n);
        // The link test comes first, so a module sitting in a linked slot does not count against
        // the channel; only a module in an unlinked slot makes the answer false.
        if (isLinkedSlot(slot))
            linked = true;
        else if (slot->module())
            return false;
    }
    // False for a channel whose inserts are all empty, or that has none: being empty is not
    // enough, one linked slot must have been seen.
    return linked;
}

// Stricter than onlyCarriesLinkedSlots: a linked slot that holds a module counts as occupied here.
// A strip without inserts gives true.
bool insertsEmpty(MixerChannelStructure& strip) {
    const std::size_t first = strip.leadingChildrenOfKind1();
    for (std::size_t n = 0; n < strip.countChildrenOfKind2(); ++n)
        if (strip.slotAt(first + n)->module()) return false;
    return true;
}

} // namespace

// ---- MixerStructure ----

void MixerStructure::attach(ThroughputLayer* parentModule) {
    // The base attach goes first, so the counts copied from the module are the ones that remain.
    Structure::attach(parentModule);
    takeCounts(*this, parentModule);
}

void MixerStructure::build() {
    if (!parent_) return;
    // The pair of calls wires the structure's outer view and the module's inner view in both
    // directions. Without a parent there is no view to wire to, hence the early return.
    connectViews(outside(), parent_->inside());
    connectViews(parent_->inside(), outside());
}

void MixerStructure::afterChange() {
    // The table's values are slot indices, which shift when a slot is inserted or removed, so it
    // is made anew after every change. Under a parent that is not a mixer module nothing happens.
    if (auto* mixer = dynamic_cast<MixerModule*>(parent_)) mixer->rebuildChannelTable();
}

// Turns a channel number from 0 into a slot index by skipping the leading children: with 2 of
// them, channel 0 is slot 2. Null past the last channel or when the slot there is of another type.
MixerChannelSlot* MixerStructure::channelSlot(std::size_t n) const {
    if (n >= channelCount()) return nullptr;
    return dynamic_cast<MixerChannelSlot*>(slotAt(leadingChildrenOfKind1() + n));
}

// Null for a missing slot as well as for a slot without a channel module; channelStructure passes
// the same null on, so callers need one test only.
MixerChannelModule* MixerStructure::channelModule(std::size_t n) const {
    MixerChannelSlot* slot = channelSlot(n);
    return slot ? slot->channelModule() : nullptr;
}

MixerChannelStructure* MixerStructure::channelStructure(std::size_t n) const {
    MixerChannelModule* channel = channelModule(n);
    return channel ? channel->channelStructure() : nullptr;
}

// Reads the volume from the output stage of the last channel if that is the master, and remembers
// it. If any link of that chain is missing, the last remembered value is returned instead.
float MixerStructure::masterVolume() {
    const std::size_t count = channelCount();
    // Looking at the last channel is enough because insertMixerChannel keeps new channels in front
    // of the master.
    MixerChannelStructure* last = count > 0 ? channelStructure(count - 1) : nullptr;
    if (last && last->isMaster() && last->outputStageSlot() && last->outputStageSlot()->module()) {
        auto* volume =
            dynamic_cast<Parameter<float>*>(last->outputStageSlot()->module()->findParameter(stageVolumeId));
        if (volume) cachedMasterVolume_ = volume->getValue();
    }
    return cachedMasterVolume_;
}

// Writes the volume into the stages behind the inserts of a master channel; stages without a float
// parameter of that id are passed over.
void MixerStructure::setMasterVolume(float volume) {
    for (std::size_t n = 0; n < channelCount(); ++n) {
        MixerChannelStructure* strip = channelStructure(n);
        if (!strip || !strip->isMaster()) continue;
        for (std::size_t i = strip->leadingChildrenOfKind1() + strip->countChildrenOfKind2();
             i < strip->childCount(); ++i) {
            Module* stage = strip->slotAt(i)->module();
            auto* parameter =
                stage ? dynamic_cast<Parameter<float>*>(stage->findParameter(stageVolumeId)) : nullptr;
            if (parameter) parameter->setValue(volume, AB::eThreadCurrent);
        }
    }
    // Stored even when no channel is the master, so that applyMasterVolume can give the value to a
    // channel that becomes master later.
    cachedMasterVolume_ = volume;
}

// ---- MixerSlot ----

void MixerSlot::attach(Structure* parent, std::int32_t kind) {
    SlotBase::attach(parent, kind);
    takeCounts(*this, parent);
}

// ---- MixerModule ----

void MixerModule::attach(ThroughputLayer* parentSlot) {
    // The selected-channel descriptor is initialised before the base attach; rebuildChannelTable
    // does nothing until its state is StateInitialised.
    attachModule(this);
    selectedChannel().init();
    Module::attach(parentSlot);
    takeCounts(*this, parentSlot);
}

void MixerModule::build() {
    StructureModule::build();
    // One constant descriptor serves every mixer module; what belongs to a single mixer lives in
    // the parameter and its two callbacks.
    static const MIXER_MODULE_DETAIL::MasterVolumeVariableProperties descriptor;
    auto* volume = new InOutParameterFinal<float>(
        descriptor,
        [this] {
            // The structure is looked up at each call rather than captured, so a replaced or
            // missing structure is handled; without one the volume reads as 1.0.
            MixerStructure* mixer = mixerStructure();
            return mixer ? mixer->masterVolume() : 1.0f;
        },
        [this](float value) {
            if (MixerStructure* mixer = mixerStructure()) mixer->setMasterVolume(value);
        });
    // Flags and id are set before the parameter is handed to the owner, and it is initialised only
    // once it is registered there.
    volume->setFlag(eVariableFlag1);
    volume->setFlag(eVariableRegistered);
    volume->setId(masterVolumeId);
    ParameterOwner::addVariable(volume);
    volume->initialise();
}

void MixerModule::deinit() {
    // The structure goes down while the channel descriptor is still initialised, so table rebuilds
    // set off by that still find it usable. Once the descriptor is down, rebuildChannelTable
    // returns at its state check.
    StructureModule::deinit();
    SoundModule::deinit();
    selectedChannel().deinit();
    watched_.clear();
}

void MixerModule::setName(const std::string& text) {
    // Copied before the base call, so that code run from the base already finds the new text in
    // the copy.
    nameCopy_ = text;
    StructureModule::setName(text);
}

// Two sources: with the user-pages property on, the mixer's own current page; otherwise the page
// shown by the selected channel. On failure the result is false, and the page stays null when the
// channel route fails.
bool MixerModule::currentPage(ControllerPage*& page) {
    page = nullptr;
    auto* userPages = dynamic_cast<Property<bool>*>(PropertyOwner::findProperty(showUserPagesId));
    if (userPages && userPages->getValue()) return SoundModule::currentPage(page);
    auto* selected = dynamic_cast<Property<int>*>(PropertyOwner::findProperty(mixerSelectedChannelId));
    MixerStructure* mixer = mixerStructure();
    if (!selected || !mixer || selected->getValue() < 0) return false;
    // The property holds a slot index, as entered by rebuildChannelTable, not a channel number, so
    // no leading count is added here. A negative value means no selection and has already
    // returned.
    auto* slot =
        dynamic_cast<MixerChannelSlot*>(mixer->slotAt(static_cast<std::size_t>(selected->getValue())));
    MixerChannelModule* channel = slot ? slot->channelModule() : nullptr;
    if (!channel) return false;
    auto* shown = dynamic_cast<Property<int>*>(channel->PropertyOwner::findVariable(channelPagesId));
    // A missing property or a negative value falls back to page 0.
    const std::size_t p = shown && shown->getValue() > 0 ? static_cast<std::size_t>(shown->getValue()) : 0;
    const auto& fixed = channel->container(1)->pages();
    const auto& user = channel->container(0)->pages();
    // The number runs through the fixed pages and then the user pages: with 3 fixed pages, 2 is
    // the last fixed page and 4 is user page 1. The subtraction cannot wrap, as the second test is
    // reached only when p is at least the fixed count.
    if (p < fixed.size())
        page = fixed[p];
    else if (p - fixed.size() < user.size())
        page = user[p - fixed.size()];
    return page != nullptr;
}

// The mixer's flag for a variation is set when one of its own page containers or the fixed pages
// of one of its channels has it.
void MixerModule::updateVariationFlags(std::int32_t variation) {
    SoundModule::updateVariationFlags(variation);
    bool any = false;
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(containerCount); ++k)
        any = any || container(k)->variationManager().flag(variation);
    MixerStructure* mixer = mixerStructure();
    for (std::size_t n = 0; mixer && n < mixer->channelCount(); ++n) {
        MixerChannelModule* channel = mixer->channelModule(n);
        if (!channel) continue;
        // A statement of its own, so each channel is refreshed even after the result is already
        // true; its flag is read only afterwards.
        channel->updateVariationFlags(variation);
        any = any || channel->container(1)->variationManager().flag(variation);
    }
    setVariationFlag(variation, any);
}

// The mixer's own pages are recalled first, then those of each channel in channel order; slots
// without a channel module are passed over. blendVariations takes the same route.
void MixerModule::recallVariation(std::int32_t variation, AB::eThread mode) {
    SoundModule::recallVariation(variation, mode);
    MixerStructure* mixer = mixerStructure();
    for (std::size_t n = 0; mixer && n < mixer->channelCount(); ++n)
        if (MixerChannelModule* channel = mixer->channelModule(n)) channel->recallVariation(variation, mode);
}

void MixerModule::blendVariations(const MorphWeights& weights, AB::eThread mode) {
    SoundModule::blendVariations(weights, mode);
    MixerStructure* mixer = mixerStructure();
    for (std::size_t n = 0; mixer && n < mixer->channelCount(); ++n)
        if (MixerChannelModule* channel = mixer->channelModule(n)) channel->blendVariations(weights, mode);
}

namespace {

// The sound parts of the modules in a channel's inserts.
template <class Visit> void forEachChannelSound(MixerChannelModule& channel, Visit visit) {
    // A channel without a strip gives no visits. Empty inserts and modules without a sound part
    // are skipped, and the head, output and aux stages are outside the range.
    MixerChannelStructure* strip = channel.channelStructure();
    const std::size_t first = strip ? strip->leadingChildrenOfKind1() : 0;
    for (std::size_t n = 0; strip && n < strip->countChildrenOfKind2(); ++n) {
        Module* module = strip->slotAt(first + n)->module();
        SoundModule* sound = module ? module->soundModule() : nullptr;
        if (sound) visit(*sound);
    }
}

} // namespace

// Flags are gathered from the bottom up: the sounds in the inserts, then their channel, then the
// mixer. A preset stored only in one insert therefore still shows on both the channel and the
// mixer.
void MixerModule::updatePresetFlags(SlotIdentifier preset) {
    SoundModule::updatePresetFlags(preset);
    bool any = ControllerPageOwner::presetManager().flag(preset);
    MixerStructure* mixer = mixerStructure();
    for (std::size_t n = 0; mixer && n < mixer->channelCount(); ++n) {
        MixerChannelModule* channel = mixer->channelModule(n);
        if (!channel) continue;
        // The channel's pages are refreshed before its flag is read; that flag is the starting
        // value to which the inserts are added.
        channel->updatePresetFlagsOfPages(preset);
        bool channelFlag = channel->presetManager().flag(preset);
        forEachChannelSound(*channel, [&](SoundModule& sound) {
            sound.updatePresetFlags(preset);
            channelFlag = channelFlag || sound.presetManager().flag(preset);
        });
        // The combined result overwrites the flag that came from the pages alone, so a later
        // refresh must again begin with the pages, or a preset deleted from an insert would stay
        // marked.
        channel->presetManager().setFlag(preset, channelFlag);
        any = any || channelFlag;
    }
    ControllerPageOwner::presetManager().setFlag(preset, any);
}

void MixerModule::recallPerformancePreset(SlotIdentifier preset, AB::eThread mode) {
    SoundModule::recallPerformancePreset(preset, mode);
    MixerStructure* mixer = mixerStructure();
    for (std::size_t n = 0; mixer && n < mixer->channelCount(); ++n) {
        MixerChannelModule* channel = mixer->channelModule(n);
        if (!channel) continue;
        // Pages and inserts are reached separately, because the pages call covers the channel's
        // own pages while the modules in its inserts keep presets of their own.
        channel->recallPresetOfPages(preset, mode);
        forEachChannelSound(*channel,
                            [&](SoundModule& sound) { sound.recallPerformancePreset(preset, mode); });
    }
}

void MixerModule::blendPerformancePresets(const MorphWeights& weights, AB::eThread mode) {
    SoundModule::blendPerformancePresets(weights, mode);
    MixerStructure* mixer = mixerStructure();
    for (std::size_t n = 0; mixer && n < mixer->channelCount(); ++n) {
        MixerChannelModule* channel = mixer->channelModule(n);
        if (!channel) continue;
        // The same order as in recallPerformancePreset: the channel's pages, then the sounds in
        // its inserts, all with the same weights.
        channel->blendPresetsOfPages(weights, mode);
        forEachChannelSound(*channel,
                            [&](SoundModule& sound) { sound.blendPerformancePresets(weights, mode); });
    }
}

MixerStructure* MixerModule::mixerStructure() const {
    return dynamic_cast<MixerStructure*>(structure());
}

void MixerModule::applyMasterVolume(AB::eThread mode) {
    (void)mode;
    // Uses the remembered value, not masterVolume(): that would read the stage of the channel that
    // has just become master and lose the volume the mixer had.
    if (MixerStructure* mixer = mixerStructure()) mixer->setMasterVolume(mixer->cachedMasterVolume());
}

void MixerModule::rebuildChannelTable() {
    MixerSoundModuleSelectedChannelVariableProperties& descriptor = selectedChannel();
    // Changes of the structure can arrive before attach or after deinit, when the table must not
    // be touched.
    if (descriptor.state() != StateInitialised) return;
    MixerStructure* mixer = mixerStructure();
    IndexSelectingType& table = descriptor.table();
    table.clearEntries();
    bool first = true;
    const std::size_t leading = mixer ? mixer->leadingChildrenOfKind1() : 0;
    for (std::size_t n = 0; mixer && n < mixer->channelCount(); ++n) {
        Module* module = mixer->slotAt(leading + n)->module();
        if (!module) continue;
        std::string name;
        module->getDisplayName(name);
        // The value is the slot index, the form currentPage expects: with 2 leading slots, channel
        // 3 is entered as 5. Slots without a module get no entry, so values may have gaps.
        table.addValue(static_cast<int>(leading + n), name, first, module);
        first = false;
    }
    // The marker is still true only if no channel was entered; an empty table is reset before the
    // change is announced.
    if (first) table.reset();
    descriptor.tableChanged();
}

// True if this module or a layer above it, up to and including the main module, is released.
// Without an engine there is no main module to stop at and the walk goes to the topmost layer.
bool MixerModule::releasedUpToMain() const {
    const Engine* owner = const_cast<MixerModule*>(this)->engine();
    const ThroughputLayer* main = owner ? owner->mainModule() : nullptr;
    for (const ThroughputLayer* layer = this; layer; layer = layer->parent()) {
        if (layer->isReleased()) return true;
        if (layer == main) break;
    }
    return false;
}

void MixerModule::beginEdit(const std::string& name) {
    // Only the outermost edit takes the snapshot; a nested one would otherwise replace it with a
    // half-edited state.
    if (editNesting_ == 0) {
        lastEditName_ = name;
        watched_.clear();
        if (MixerStructure* mixer = mixerStructure()) {
            for (std::size_t n = 0; n < mixer->channelCount(); ++n) {
                MixerChannelStructure* strip = mixer->channelStructure(n);
                // Remembers the channels that exist just to carry linked outputs before the edit.
                // Channels that are empty at this point are not entered, so endEdit leaves them
                // alone.
                if (strip && onlyCarriesLinkedSlots(*strip)) watched_.insert(mixer->channelSlot(n));
            }
        }
    }
    ++editNesting_;
}

void MixerModule::endEdit(bool keep) {
    // A call without a matching beginEdit is ignored, so the counter cannot go negative.
    if (editNesting_ <= 0) return;
    // Inner ends only count down, and their keep argument has no effect: after two begins, the
    // second end alone decides.
    if (--editNesting_ > 0) return;
    // In a released branch nothing is propagated and no channel is removed; the message goes out
    // only if keep is set.
    if (releasedUpToMain()) {
        if (keep) notify(eMessageAfterReorder);
        watched_.clear();
        return;
    }
    // Runs before the inserts are examined, so the test below sees the strips as the edit finally
    // left them.
    propagate();
    MixerStructure* mixer = mixerStructure();
    if (!keep && mixer) {
        // Highest channel first, so the numbers of those still to go stay valid.
        for (std::size_t n = mixer->channelCount(); n-- > 0;) {
            MixerChannelSlot* slot = mixer->channelSlot(n);
            MixerChannelStructure* strip = mixer->channelStructure(n);
            // The watched set is used for comparing addresses only. A channel goes when it carried
            // just linked slots at the start and has nothing left in its inserts now.
            if (watched_.count(slot) && strip && insertsEmpty(*strip)) removeMixerChannel(*mixer, n);
        }
    }
    watched_.clear();
    // Sent after the removals, so receivers see the final channel list.
    notify(eMessageAfterReorder);
}

void MixerModule::registerParameters() {
    Module::registerParameters();
    SoundModule::registerParameters();
}

void MixerModule::registerProperties() {
    SoundModule::registerProperties();
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

// ---- channels ----

std::int32_t masterChannelIndex(const MixerStructure& mixer) {
    // Channels without a strip are passed over; the first master found wins, and -1 means there is
    // none.
    for (std::size_t n = 0; n < mixer.channelCount(); ++n) {
        MixerChannelStructure* strip = mixer.channelStructure(n);
        if (strip && strip->isMaster()) return static_cast<std::int32_t>(n);
    }
    return -1;
}

std::size_t insertMixerChannel(MixerStructure& mixer, std::size_t position, std::uint32_t mode) {
    const std::int32_t master = masterChannelIndex(mixer);
    // Keeps the master behind the new channel: with the master at 3, a request for 5 becomes 3,
    // and the master moves on to 4.
    if (master >= 0) position = std::min(position, static_cast<std::size_t>(master));
    StablePath<MixerStructure> path(&mixer, mixer.engine());
    const std::size_t index = mixer.insertPosition(mixer.leadingChildrenOfKind1() + position, eSlotOrdinary);
    MixerStructure* structure = path.get();
    // On failure the channel count is returned, a number one past the last channel.
    if (!structure) return mixer.channelCount();
    const std::size_t at = structure->insertSlot(index, new MixerChannelSlot, eSlotOrdinary, nullptr);
    SlotBase* slot = structure->slotAt(at);
    // The index that insertSlot reports is used, not the one asked for, and is turned back into a
    // channel number for the wiring and the result.
    const std::size_t channel = at - structure->leadingChildrenOfKind1();
    ThroughputLayer::InsideView& inner = structure->inside();
    if ((mode & eChannelAudioIn) && slot->outside().audioInput(0) && inner.audioOutput(0))
        slot->outside().audioInput(0)->connect(inner.audioOutput(0));
    if ((mode & eChannelAudioOut) && slot->outside().audioOutput(0)) {
        // Searched again because the insertion has shifted the master's number.
        const std::int32_t masterNow = masterChannelIndex(*structure);
        SlotBase* masterSlot =
            masterNow >= 0 ? structure->channelSlot(static_cast<std::size_t>(masterNow)) : nullptr;
        InputPin* sink =
            masterSlot && masterSlot != slot ? masterSlot->outside().audioInput(0) : inner.audioInput(0);
        if (sink) sink->connect(slot->outside().audioOutput(0));
    }
    if ((mode & eChannelMidiIn) && slot->outside().midiInput(0) && inner.midiOutputCount() > 0)
        slot->outside().midiInput(0)->connect(inner.midiOutput(inner.midiOutputCount() - 1));
    if ((mode & eChannelMidiOut) && slot->outside().midiOutput(0) && inner.midiInputCount() > 0)
        inner.midiInput(inner.midiInputCount() - 1)->connect(slot->outside().midiOutput(0));
    return channel;
}

bool removeMixerChannel(MixerStructure& mixer, std::size_t channel) {
    MixerChannelSlot* slot = mixer.channelSlot(channel);
    if (!slot) return false;
    // Outer connections are cut while the slot and its pins still exist.
    for (std::size_t i = 0; i < slot->audioInputs().count(); ++i) {
        disconnectInputPin(*slot->outside().audioInput(i));
        disconnectOutputPin(*slot->outside().audioOutput(i));
    }
    for (std::size_t i = 0; i < slot->midiInputs().count(); ++i)
        disconnectInputPin(*slot->outside().midiInput(i));
    for (std::size_t i = 0; i < slot->midiOutputs().count(); ++i)
        disconnectOutputPin(*slot->outside().midiOutput(i));

    // Emptying inserts can change the structure around this channel, so both objects are noted as
    // paths and looked up again afterwards instead of keeping the pointers.
    StablePath<MixerStructure> path(&mixer, mixer.engine());
    StablePath<MixerChannelSlot> channelPath(slot, mixer.engine());
    if (MixerChannelModule* module = slot->channelModule()) {
        // Done while the module is still whole, before its inserts are emptied.
        detachModuleDestinations(*module, true, true);
        if (MixerChannelStructure* strip = module->channelStructure()) {
            const std::size_t first = strip->leadingChildrenOfKind1();
            // Counts down from the last insert, so emptying one does not move those still to come.
            for (std::size_t n = strip->countChildrenOfKind2(); n-- > 0;)
                if (SlotBase* insert = strip->slotAt(first + n)) emptySlot(*insert);
        }
    }
    MixerStructure* structure = path.get();
    MixerChannelSlot* still = channelPath.get();
    if (!structure || !still) return false;
    // The number passed in may no longer fit after the inserts were emptied, so it is taken again
    // from the slot itself.
    const std::size_t number = structure->channelNumberOf(still);
    return structure->removeSlot(structure->leadingChildrenOfKind1() + number);
}

} // namespace OV::V2IMPORT::DESC
