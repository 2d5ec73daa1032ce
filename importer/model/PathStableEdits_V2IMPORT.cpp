// The path-stable edits: slots, channel moves, wires, controller destinations and page places.
#include "importer/model/PathStableEdits_V2IMPORT.h"

#include "gp/MemoryStream_GP.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/model/ControllerPageOwner_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"

#include <algorithm>

namespace OV::V2IMPORT::DESC {

namespace {

// The page's "in the automation list" switch: on while the page has a place.
constexpr std::uint32_t pagePlacedId = 5;
// Page ids and assignment ids are looked up on different owners, so this 5 does not clash with the
// 5 of the page's placed switch.
constexpr std::uint32_t assignmentShortNameId = 5;
constexpr std::uint32_t assignmentLongNameId = 6;
// An assignment with this flag keeps its names when its last destination goes.
constexpr auto keepNamesFlag = static_cast<eAssignemtFlags>(2);

// A page whose property under this id is missing or is not a bool is left alone, because the cast
// then gives null.
void setPagePlaced(ControllerPage& page, bool placed) {
    if (auto* property = dynamic_cast<Property<bool>*>(page.findProperty(pagePlacedId)))
        property->setValue(placed, AB::eThreadImmediate);
}

// The set holds bare addresses. A later lookup matches only when its pointer addresses the same
// subobject, so keep the pointer types used for inserting and for looking up in step.
void collectVariables(const VariableOwner& owner, std::set<const void*>& objects) {
    for (const auto& [id, variable] : owner.variables())
        if (variable) objects.insert(variable);
}

void collectPages(ControllerPageOwner& owner, std::set<const void*>& objects) {
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(ControllerPageOwner::containerCount); ++k) {
        ControllerPageContainer* container = owner.container(k);
        if (!container) continue;
        for (ControllerPage* page : container->pages()) {
            objects.insert(page);
            collectVariables(static_cast<const ParameterOwner&>(*page), objects);
        }
    }
}

// Every variable and page of the layer and of the layers below it.
void collectLayer(ThroughputLayer& layer, std::set<const void*>& objects) {
    // The layer goes in along with its variables and pages, and the recursion below does the same
    // for its children. Null children are skipped.
    objects.insert(&layer);
    // The casts choose which of the layer's owner bases is listed. Both are needed, or
    // destinations into either the parameters or the properties would be missed later.
    collectVariables(static_cast<const ParameterOwner&>(layer), objects);
    collectVariables(static_cast<const PropertyOwner&>(layer), objects);
    if (auto* pages = dynamic_cast<ControllerPageOwner*>(&layer)) collectPages(*pages, objects);
    for (std::size_t i = 0; i < layer.childCount(); ++i)
        if (ThroughputLayer* child = layer.child(i)) collectLayer(*child, objects);
}

// Walks the layer tree and cuts destinations whose target is in objects but not in kept. The set
// may describe a subtree of the layer being walked, so the walk can meet the set's own pages.
void removeInto(ThroughputLayer& layer, const std::set<const void*>& objects,
                const std::set<const void*>& kept, bool announce) {
    if (auto* owner = dynamic_cast<ControllerPageOwner*>(&layer)) {
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(ControllerPageOwner::containerCount); ++k) {
            ControllerPageContainer* container = owner->container(k);
            if (!container) continue;
            // The list is copied so that the loop does not iterate over the container's own vector
            // while removals, which may run other code, are under way.
            const std::vector<ControllerPage*> pages = container->pages();
            for (ControllerPage* page : pages) {
                // A page that belongs to the collected objects keeps its destinations; only pages
                // outside the set lose theirs.
                if (objects.count(page)) continue;
                for (std::int32_t id = 0; id < ControllerPage::assignmentCount; ++id) {
                    ControllerAssignment* assignment = page->assignment(id);
                    if (!assignment) continue;
                    // Runs from the last index down, because a removal shifts only the entries
                    // after it. With hits at 0 and 2 of three, d is 2 (removed), 1 (kept), 0
                    // (removed). The test comes before the decrement, so an empty list gives no
                    // pass.
                    for (std::size_t d = assignment->destinations().size(); d-- > 0;) {
                        const VariableBase* target = assignment->destinations()[d]->target();
                        if (!objects.count(target) || kept.count(target)) continue;
                        // The announced way applies the assignment's value around the removal and
                        // may clear its names; the other way just drops the destination.
                        if (announce)
                            removeAssignmentDestination(*assignment, d);
                        else
                            assignment->removeDestination(d);
                    }
                }
            }
        }
    }
    for (std::size_t i = 0; i < layer.childCount(); ++i)
        if (ThroughputLayer* child = layer.child(i)) removeInto(*child, objects, kept, announce);
}

} // namespace

// The object plays no part in the choice. Without an engine the result is null, and StablePath
// then falls back to the raw pointer it was given.
TreePathSection* editRoot(TreePathSection* object, Engine* engine) {
    (void)object;
    return engine ? engine->mainModule() : nullptr;
}

// The position counts from the first ordinary slot, while the returned index counts from the
// structure's first child. With two leading children, position 1 asks insertSlot for index 3. The
// index means something only when the second value is true.
std::pair<std::size_t, bool> insertModuleSlot(Structure& structure, std::size_t position,
                                              std::int32_t typeId) {
    Engine* engine = structure.engine();
    Module* module = nullptr;
    // The module is made before the structure is touched, so a type the factory cannot make leaves
    // no empty slot behind. Type 0 skips this and inserts a slot without a module.
    if (typeId != 0) {
        ObjectFactory* factory = engine ? engine->factory() : nullptr;
        module = factory ? factory->create(typeId) : nullptr;
        if (!module) return {0, false};
    }
    StablePath<Structure> path(&structure, engine);
    Structure* target = path.get();
    if (!target) {
        // No slot has taken the module over yet, so this exit has to release it.
        releaseGraphObject(module);
        return {0, false};
    }
    const std::size_t index =
        target->insertSlot(target->leadingChildrenOfKind1() + position, nullptr, eSlotOrdinary, module);
    return {index, true};
}

namespace {

// A null mixer means that the slot is not in a mixer's channel strip. The other fields hold
// nothing useful then, so test the mixer first.
struct ChannelPlace {
    MixerStructure* mixer = nullptr;
    MixerChannelStructure* strip = nullptr;
    std::size_t channel = 0;
    std::size_t row = 0;
};

// Where a slot of a channel strip lies: its mixer, strip, channel number and row.
ChannelPlace placeOf(const SlotBase& slot) {
    // Climbs from the slot to its strip, from there to the layer holding the strip, to the slot
    // holding that layer, and to the mixer. A link of another type anywhere on the way makes the
    // rest null.
    ChannelPlace place;
    place.strip = dynamic_cast<MixerChannelStructure*>(slot.parent());
    ThroughputLayer* channel = place.strip ? place.strip->parent() : nullptr;
    auto* channelSlot = channel ? dynamic_cast<SlotBase*>(channel->parent()) : nullptr;
    place.mixer = channelSlot ? dynamic_cast<MixerStructure*>(channelSlot->parent()) : nullptr;
    // Returns a blank place instead of one with only the strip set, so callers need a single test.
    if (!place.mixer) return {};
    place.channel = place.mixer->channelNumberOf(channelSlot);
    place.row = place.strip->rowOf(&slot);
    return place;
}

} // namespace

SlotBase* findOrCreateChannelSlot(SlotBase& slot, bool create) {
    ChannelPlace place = placeOf(slot);
    // The row counts ordinary slots only. A slot outside those rows has no counterpart in the next
    // channel.
    if (!place.mixer || place.row >= place.strip->countChildrenOfKind2()) return nullptr;
    const std::size_t next = place.channel + 1;
    MixerChannelStructure* strip =
        next < place.mixer->channelCount() ? place.mixer->channelStructure(next) : nullptr;
    // The master counts as no channel here. With channels 0 and 1 and the master at 2, a slot in
    // channel 1 finds nothing without create; with create, a new channel is requested at 2.
    if (strip && strip->isMaster()) strip = nullptr;
    if (!strip) {
        if (!create) return nullptr;
        // Inserting a channel may reorganise the mixer, so the mixer is looked up again, and the
        // strip is fetched by the number the insertion returned rather than by the one requested.
        StablePath<MixerStructure> path(place.mixer, slot.engine());
        const std::size_t made = insertMixerChannel(*place.mixer, next, eChannelAudioOut);
        MixerStructure* mixer = path.get();
        strip = mixer ? mixer->channelStructure(made) : nullptr;
        if (!strip) return nullptr;
    }
    if (strip->countChildrenOfKind2() <= place.row && !create) return nullptr;
    // Pads the strip with empty slots until the row exists. A strip with two ordinary slots and
    // row 4 gets three more, for rows 2, 3 and 4.
    while (strip->countChildrenOfKind2() <= place.row)
        if (!insertModuleSlot(*strip, strip->countChildrenOfKind2(), 0).second) return nullptr;
    return strip->slotAt(strip->leadingChildrenOfKind1() + place.row);
}

// Works through the channels by recursion, then handles this slot according to its link state. It
// is also entered again from removeExtraPin, which empties the farthest linked slot, so a call can
// come back to a slot that is already being emptied.
void emptySlot(SlotBase& slot) {
    Module* module = slot.module();
    if (!module) return;
    Engine* engine = slot.engine();
    // Both paths are taken before the first step that can change the graph; the slot and the
    // module are looked up through them afterwards.
    StablePath<SlotBase> path(&slot, engine);
    StablePath<Module> modulePath(module, engine);
    // Only the group's master carries the module's destinations.
    if (!isLinkedSlot(&slot)) detachModuleDestinations(*module, true, true);
    // Goes to the end of the run before emptying this slot. For a module shown in channels 3, 4
    // and 5, starting at 3 reaches 5 first, then 4, then 3. Create is false, so emptying makes no
    // new channels.
    if (SlotBase* next = findOrCreateChannelSlot(slot, false); next && next->module() == module)
        emptySlot(*next);
    // The steps above may have removed the slot or already taken its module out; then nothing is
    // left to do.
    SlotBase* still = path.get();
    if (!still || !still->module()) return;
    Module* held = modulePath.get();
    // Giving a pin pair up empties the farthest linked slot, which may be this one again: a slot
    // already on its way out is simply emptied.
    static thread_local std::set<const SlotBase*> emptying;
    // The pin offset tells whether the module still has a pin for this slot. At offset 3 with four
    // inputs and four outputs, 3 is below 4, so a pin pair is given up. Once three of each are
    // left, the test fails and the module is simply taken out.
    if (held && isLinkedSlot(still) && !emptying.count(still) &&
        still->pinOffset() <
            std::max(held->outside().audioInputCount(), held->outside().audioOutputCount())) {
        // The mark lasts just for the nested call. If that call chooses this same slot as the
        // farthest one, it sees the mark and goes straight to removeModule instead of giving up a
        // second pair.
        emptying.insert(still);
        removeExtraPinPair(*held);
        emptying.erase(still);
        return;
    }
    still->removeModule();
}

// The module's consent comes first, and a refusal changes nothing. True means that the module
// agreed, not that a pin count dropped, because the outside pins are touched only when it reports
// them as removable.
bool removeExtraPin(Module& module, std::uint32_t pinType) {
    if (!module.canRemovePin(pinType)) return false;
    if (module.pinsRemovable(pinType) && (pinType & ePinAudio)) {
        ThroughputLayer::OutsideView& pins = module.outside();
        // The last pin goes, so the remaining pins keep their indices, and with them the link
        // offsets that refer to them.
        if ((pinType & ePinOutput) && pins.audioOutputCount() > 0)
            pins.removeAudioOutput(pins.audioOutputCount() - 1);
        if ((pinType & ePinInput) && pins.audioInputCount() > 0)
            pins.removeAudioInput(pins.audioInputCount() - 1);
    }
    if ((pinType & ePinOutput) == 0) return true;
    // The output's channel was the last one made for the module: its linked slot farthest down.
    auto* home = dynamic_cast<SlotBase*>(module.parent());
    // The module's parent slot may itself be a linked one, so the group is read from its master. A
    // module outside a slot gives an empty list and the loop does not run.
    SlotBase* master = home ? home->linkMaster() : nullptr;
    SlotBase* farthest = nullptr;
    std::size_t farthestChannel = 0;
    for (SlotBase* linked : master ? master->linkedSlots() : std::vector<SlotBase*>{}) {
        ChannelPlace place = placeOf(*linked);
        // Linked slots need not come in channel order, so the highest channel number is searched
        // for. Slots outside a mixer are passed over.
        if (place.mixer && (!farthest || place.channel > farthestChannel)) {
            farthest = linked;
            farthestChannel = place.channel;
        }
    }
    if (farthest) emptySlot(*farthest);
    return true;
}

// Starts with the larger side, and with the outputs when both are equal. Four inputs and four
// outputs become 4/3, then 3/3; three inputs and two outputs become 2/2 by losing one input.
bool removeExtraPinPair(Module& module) {
    constexpr std::uint32_t input = ePinInput | ePinAudio;
    constexpr std::uint32_t output = ePinOutput | ePinAudio;
    // Read through lambdas because the counts change with each removal; stored numbers would be
    // out of date in the loops.
    auto inputs = [&module] { return module.outside().audioInputCount(); };
    auto outputs = [&module] { return module.outside().audioOutputCount(); };
    if (outputs() < inputs()) {
        if (!removeExtraPin(module, input)) return false;
        // This second stage is optional: a refusal here ends the balancing but the result is still
        // true.
        while (outputs() > inputs() && module.canRemovePin(output))
            if (!removeExtraPin(module, output)) break;
    } else {
        if (!removeExtraPin(module, output)) return false;
        while (inputs() > outputs() && module.canRemovePin(input))
            if (!removeExtraPin(module, input)) break;
    }
    return true;
}

// A slot that already holds the type keeps its module untouched, settings included. Otherwise the
// new module is made before the slot is emptied, so a failed creation leaves the old module in
// place.
Module* replaceSlotModule(SlotBase& slot, std::int32_t typeId) {
    if (slot.module() && slot.module()->objectTypeId() == typeId) return slot.module();
    Engine* engine = slot.engine();
    ObjectFactory* factory = engine ? engine->factory() : nullptr;
    Module* module = factory ? factory->create(typeId) : nullptr;
    if (!module) return nullptr;
    StablePath<SlotBase> path(&slot, engine);
    emptySlot(slot);
    SlotBase* still = path.get();
    if (!still) {
        // The slot went away while it was emptied, so the new module has no owner and must be
        // released here.
        releaseGraphObject(module);
        return nullptr;
    }
    still->setModule(module);
    return module;
}

// Despite the name, the source is not emptied: the target joins its group and shows the same
// module. Both slots are named by path because emptying the target can run through other channels
// and pin removals, which may affect the source.
bool moveSlotContent(SlotBase& target, SlotBase& source, std::uint64_t pinOffset) {
    Engine* engine = target.engine();
    StablePath<SlotBase> targetPath(&target, engine);
    StablePath<SlotBase> sourcePath(&source, engine);
    emptySlot(target);
    SlotBase* to = targetPath.get();
    SlotBase* from = sourcePath.get();
    // On this exit the target may already have lost its former module; false does not mean that
    // nothing changed.
    if (!to || !from || !linkSlot(to, from, pinOffset)) return false;
    // A strip wires itself again after its slots change; a linked slot changes its channel's type.
    if (auto* strip = dynamic_cast<MixerChannelStructure*>(to->parent())) strip->updateStageOrder();
    return true;
}

// The index counts from the structure's first child, leading children included, unlike the
// position that insertModuleSlot takes. The slot is emptied first so that destinations and linked
// slots are dealt with while it still has its place.
bool removeStructureSlot(Structure& structure, std::size_t index) {
    SlotBase* slot = structure.slotAt(index);
    if (!slot) return false;
    StablePath<Structure> path(&structure, structure.engine());
    emptySlot(*slot);
    Structure* still = path.get();
    return still && still->removeSlot(index);
}

bool moveSlots(Structure& structure, const std::vector<std::size_t>& indices, std::size_t target) {
    const std::size_t first = structure.leadingChildrenOfKind1();
    const std::size_t ordinary = structure.countChildrenOfKind2();
    // The target may lie one past the last ordinary slot, which means the end; an index to move
    // may not. With two leading children and three ordinary slots, indices run from 2 to 4 and
    // targets from 2 to 5.
    if (target < first || target > first + ordinary) return false;
    for (std::size_t index : indices)
        if (index < first || index >= first + ordinary) return false;
    StablePath<Structure> path(&structure, structure.engine());
    Structure* still = path.get();
    return still && still->moveSlots(indices, target);
}

// Channel and target are channel numbers, which become child indices only when handed to
// moveSlots.
bool moveChannels(MixerStructure& mixer, std::size_t channel, std::size_t target) {
    const std::int32_t master = masterChannelIndex(mixer);
    if (channel >= mixer.channelCount()) return false;
    // A negative index means that there is no master. With the master at 4, channels 0 to 3 can
    // move, and a target of 9 becomes 4, directly before the master.
    if (master >= 0) {
        if (channel >= static_cast<std::size_t>(master)) return false;
        target = std::min(target, static_cast<std::size_t>(master));
    }
    target = std::min(target, mixer.channelCount());
    // The channels linked to the moved one go with it, as one group in mixer order.
    std::vector<std::size_t> group;
    if (MixerChannelStructure* strip = mixer.channelStructure(channel)) {
        // The set gives membership only, ordered by address. The walk over the channel numbers
        // afterwards puts the group into mixer order.
        std::set<Structure*> linked;
        strip->collectLinkedStructures(linked);
        for (std::size_t n = 0; n < mixer.channelCount(); ++n)
            if (linked.count(mixer.channelStructure(n))) group.push_back(mixer.leadingChildrenOfKind1() + n);
    }
    // Covers a channel for which no linked structures were found: it moves alone.
    if (group.empty()) group.push_back(mixer.leadingChildrenOfKind1() + channel);
    // Adds the leading children on both sides. With one leading child, moving channel 2 to 0 means
    // moving slot 3 to 1.
    return moveSlots(mixer, group, mixer.leadingChildrenOfKind1() + target);
}

namespace {

// The slot of the module's row in each channel after its own, as long as they show the module;
// then whether the first that does not lies in a channel the module's channel does not reach.
bool followingChannelsAccept(MixerStructure& mixer, MixerChannelStructure& strip, const SlotBase& slot) {
    const std::size_t row = strip.rowOf(&slot);
    // Collects the strips linked with the module's own strip, through any module they share, not
    // just this one.
    std::set<Structure*> reached;
    strip.collectLinkedStructures(reached);
    auto* channelSlot = dynamic_cast<SlotBase*>(strip.parent() ? strip.parent()->parent() : nullptr);
    // Skips the unbroken run of channels showing the module and judges the first one after it. For
    // a module in channel 2 that also shows in 3, channel 4 decides: true if its strip is not
    // linked with channel 2's.
    for (std::size_t n = mixer.channelNumberOf(channelSlot) + 1; n < mixer.channelCount(); ++n) {
        MixerChannelStructure* next = mixer.channelStructure(n);
        SlotBase* same = next && row < next->countChildrenOfKind2()
                             ? next->slotAt(next->leadingChildrenOfKind1() + row)
                             : nullptr;
        if (same && same->module() == slot.module()) continue;
        return next && !reached.count(next);
    }
    // Reached when there are no later channels or when they all show the module, so nothing stands
    // in the way.
    return true;
}

} // namespace

// Checks come first, then the pin is added, and for an output a channel is made and linked. A
// failure in the last stage returns false with the pin already added.
bool addExtraPin(Module& module, std::uint32_t pinType) {
    auto* slot = dynamic_cast<SlotBase*>(module.parent());
    auto* strip = slot ? dynamic_cast<MixerChannelStructure*>(slot->parent()) : nullptr;
    auto* channelSlot =
        strip && strip->parent() ? dynamic_cast<SlotBase*>(strip->parent()->parent()) : nullptr;
    auto* mixer = channelSlot ? dynamic_cast<MixerStructure*>(channelSlot->parent()) : nullptr;
    // A mixer that was found implies that the strip was found too, so the strip can be used here
    // without its own test.
    if (!mixer || !module.canAddPin(pinType) || strip->isMaster()) return false;
    if (!followingChannelsAccept(*mixer, *strip, *slot)) return false;
    if (!module.addPin(pinType)) return false;
    // An input needs no channel of its own, so the work ends with the pin.
    if ((pinType & ePinOutput) == 0) return true;

    // After the channel of the module's last linked slot (its own when it has none).
    std::size_t after = mixer->channelNumberOf(channelSlot);
    // Takes the highest channel number, since the links need not be in channel order. A module in
    // channel 2 with links in 5 and 4 gives 5, so the new channel is requested at 6.
    for (SlotBase* linked : slot->linkedSlots()) {
        auto* home = dynamic_cast<Structure*>(linked->parent());
        auto* homeSlot = home && home->parent() ? dynamic_cast<SlotBase*>(home->parent()->parent()) : nullptr;
        if (homeSlot) after = std::max(after, mixer->channelNumberOf(homeSlot));
    }
    Engine* engine = module.engine();
    StablePath<SlotBase> master(slot, engine);
    StablePath<MixerStructure> mixerPath(mixer, engine);
    // The row is read before the insertion, while the slot and strip pointers still hold.
    const std::size_t row = strip->rowOf(slot);
    const std::size_t channel = insertMixerChannel(*mixer, after + 1, eChannelAudioOut);
    MixerStructure* structure = mixerPath.get();
    MixerChannelStructure* added = structure ? structure->channelStructure(channel) : nullptr;
    if (!added) return false;
    // A new channel may have fewer rows than the module's row, so empty slots fill it up to that
    // row.
    while (added->countChildrenOfKind2() <= row)
        insertModuleSlot(*added, added->countChildrenOfKind2(), 0);
    SlotBase* target = added->slotAt(added->leadingChildrenOfKind1() + row);
    SlotBase* source = master.get();
    // Counted after the pin was added, so the last index is the new output: two outputs became
    // three, and the offset is 2.
    const std::size_t outputs = module.outside().audioOutputCount();
    return target && source && moveSlotContent(*target, *source, outputs > 0 ? outputs - 1 : 0);
}

void disconnectInputPin(InputPin& pin) {
    Engine* engine = pin.engine();
    // Last wire first: removing it leaves the positions of those still to visit alone.
    for (std::size_t i = pin.wires().size(); i-- > 0;) {
        // The paths are taken anew on each pass, because the previous disconnect may have moved
        // either pin.
        StablePath<InputPin> in(&pin, engine);
        // One disconnect may take more than one wire away, so the index is tested against the
        // current count.
        if (i >= pin.wires().size()) continue;
        StablePath<OutputPin> out(pin.wires()[i]->source(), engine);
        InputPin* input = in.get();
        OutputPin* output = out.get();
        if (input && output) input->disconnect(output);
    }
}

void disconnectOutputPin(OutputPin& pin) {
    // Takes the first wire until none is left, relying on each disconnect to shorten the list. A
    // wire without a destination, or a refused disconnect, ends the loop instead of repeating
    // forever.
    while (pin.wireCount() > 0) {
        Wire* wire = pin.wires().front();
        InputPin* destination = wire->destination();
        if (!destination || !destination->disconnect(wire)) break;
    }
}

// Both paths start from the input's engine. False covers a pin that cannot be found as well as a
// connection that was refused.
bool connectPins(InputPin& input, OutputPin& output) {
    Engine* engine = input.engine();
    StablePath<InputPin> in(&input, engine);
    StablePath<OutputPin> out(&output, engine);
    InputPin* to = in.get();
    OutputPin* from = out.get();
    return to && from && to->connect(from);
}

void clearWires(WireOwner& owner) {
    owner.clearWires();
    owner.setChanged(true);
}

bool disconnectEnclosingWires(WireOwner& owner) {
    InputPin* pin = owner.ownerPin();
    ThroughputLayer* layer = pin ? pin->layer() : nullptr;
    ThroughputLayer* enclosing = layer ? layer->parent() : nullptr;
    // Without a pin, layer or parent there is no layer around the owner, so there is nothing to
    // cut.
    if (!enclosing) return true;
    for (std::size_t i = owner.wires().size(); i-- > 0;) {
        if (i >= owner.wires().size()) continue;
        OutputPin* source = owner.wires()[i]->source();
        // Compares with the enclosing layer itself. Wires from neighbouring layers inside it have
        // another source layer and stay.
        if (source && source->layer() == enclosing) owner.disconnect(source);
    }
    return true;
}

// Looks at the incoming wires of the view's audio and MIDI inputs only. The source must belong to
// exactly the other layer; wires from that layer's children stay, and so do wires leaving the
// view.
void disconnectFromLayer(ThroughputLayerView& view, const ThroughputLayer& other) {
    auto drop = [&other](InputPin* pin) {
        for (std::size_t i = pin->wires().size(); i-- > 0;) {
            OutputPin* source = pin->wires()[i]->source();
            if (source && source->layer() == &other) pin->disconnect(source);
        }
    };
    for (std::size_t i = 0; i < view.audioInputCount(); ++i)
        drop(view.audioInput(i));
    for (std::size_t i = 0; i < view.midiInputCount(); ++i)
        drop(view.midiInput(i));
}

bool restreamParameterHeader(ParameterBase& source, ParameterBase& target) {
    Engine* engine = source.engine();
    StablePath<ParameterBase> from(&source, engine);
    StablePath<ParameterBase> to(&target, engine);
    ParameterBase* s = from.get();
    ParameterBase* t = to.get();
    if (!s || !t) return false;
    GP::MemoryStream stream;
    if (!stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 8192)) return false;
    // Writes three 32-bit values, tag, version and id, in the order the header is read back;
    // changing the order would break the read.
    stream.writeUInt32(variableChunkTag);
    stream.writeUInt32(static_cast<std::uint32_t>(s->streamVersion()));
    stream.writeUInt32(s->id());
    // Writing left the position at the end, so it goes back to the start before the read.
    stream.memoryStorage.seek64(0, 0);
    // The stream carries the source's id, which the read would give to the target. The target's
    // own id is saved here and put back whether or not the read succeeds.
    const std::uint32_t kept = t->id();
    // Only the header is there to read: the target's value stays as it is.
    const bool read = t->VariableBase::read(stream, 7);
    t->setId(kept);
    return read;
}

// Gives the new destination its default window and value; the record carries only a position and a
// target.
bool moveDestination(StablePath<ControllerAssignment>& assignment, const DestinationRecord& record) {
    ControllerAssignment* owner = assignment.get();
    ParameterBase* target = record.target.get();
    if (!owner || !target) return false;
    auto* destination = new ControllerAssignment::Destination(owner, target);
    // The list may have become shorter since the record was made. Position 5 with three
    // destinations left becomes 3, the end.
    const auto position =
        static_cast<std::size_t>(std::min<std::uint64_t>(record.position, owner->destinations().size()));
    owner->insertDestination(destination, position);
    return true;
}

// The position is fixed before the first application. If the destination cannot be made, the
// current size of the list is returned, which is not the index of a destination.
std::size_t addDestination(ControllerAssignment& assignment, ParameterBase& target) {
    Engine* engine = assignment.engine();
    DestinationRecord record{assignment.destinations().size(), StablePath<ParameterBase>(&target, engine)};
    StablePath<ControllerAssignment> path(&assignment, engine);
    assignment.apply(AB::eThreadCurrent);
    if (!moveDestination(path, record)) return assignment.destinations().size();
    ControllerAssignment* owner = path.get();
    if (!owner) return static_cast<std::size_t>(record.position);
    // The assignment takes up its target after the insertion and before the second application, so
    // that application works with the new destination in the list.
    owner->followTarget();
    owner->apply(AB::eThreadCurrent);
    return static_cast<std::size_t>(record.position);
}

namespace {

// Visits a layer's own pages before its children. The page list is copied, so the callback does
// not run inside an iteration over the container's vector.
template <class Visit> void forEachAssignment(ThroughputLayer& layer, Visit visit) {
    if (auto* owner = dynamic_cast<ControllerPageOwner*>(&layer)) {
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(ControllerPageOwner::containerCount); ++k) {
            ControllerPageContainer* container = owner->container(k);
            if (!container) continue;
            const std::vector<ControllerPage*> pages = container->pages();
            for (ControllerPage* page : pages)
                for (std::int32_t id = 0; id < ControllerPage::assignmentCount; ++id)
                    if (ControllerAssignment* assignment = page->assignment(id)) visit(*assignment);
        }
    }
    for (std::size_t i = 0; i < layer.childCount(); ++i)
        if (ThroughputLayer* child = layer.child(i)) forEachAssignment(*child, visit);
}

} // namespace

void replaceDestinationTarget(ThroughputLayer& layer, VariableBase& oldTarget, VariableBase& newTarget) {
    forEachAssignment(layer, [&](ControllerAssignment& assignment) {
        const auto& destinations = assignment.destinations();
        auto find = [&destinations](const VariableBase* target) {
            for (std::size_t i = 0; i < destinations.size(); ++i)
                if (destinations[i]->target() == target) return i;
            // The list's size stands for not found, so callers compare with it before using the
            // result as an index.
            return destinations.size();
        };
        const std::size_t old = find(&oldTarget);
        if (old == destinations.size()) return;
        // A second destination to the same target would drive it twice, so the old one goes and
        // the existing one keeps its own window.
        if (find(&newTarget) != destinations.size()) {
            assignment.removeDestination(old);
            return;
        }
        // This refers to the old destination itself, so its window and last value must be copied
        // before the removal below.
        const ControllerAssignment::Destination& previous = *destinations[old];
        auto* replacement = new ControllerAssignment::Destination(&assignment, &newTarget);
        replacement->setRange(previous.minimum(), previous.range());
        replacement->setLast(previous.last());
        // Removing first and inserting at the same index keeps the order: from A, old, C the list
        // becomes A, C and then A, new, C.
        assignment.removeDestination(old);
        assignment.insertDestination(replacement, old);
    });
}

std::size_t addDestinationToAssignment(ControllerAssignment& assignment, VariableBase& target,
                                       std::int32_t flag) {
    // The search runs before the clearing, so a target that is already driven returns its index
    // and leaves the other destinations in place even with flag 0.
    const auto& destinations = assignment.destinations();
    for (std::size_t i = 0; i < destinations.size(); ++i)
        if (destinations[i]->target() == &target) return i;
    if (flag == 0) assignment.clear();
    auto* destination = new ControllerAssignment::Destination(&assignment, &target);
    destination->setRange(0.0f, 1.0f);
    if (!target.hasFlag(eVariableTriggered)) destination->setLast(target.getNormalized());
    // Read after the possible clearing, so it is 0 whenever the flag is 0.
    const std::size_t index = assignment.destinations().size();
    assignment.insertDestination(destination, index);
    assignment.followTarget();
    return index;
}

void removeAssignmentDestination(ControllerAssignment& assignment, std::size_t index) {
    if (index >= assignment.destinations().size()) return;
    // The value is applied once with the destination still present and once without it, so both
    // states of the list take effect.
    assignment.apply(AB::eThreadCurrent);
    assignment.removeDestination(index);
    assignment.apply(AB::eThreadCurrent);
    // The names go only when the list has become empty and the flag is clear. Removing one of two
    // destinations keeps them.
    if (!assignment.destinations().empty() || assignment.hasAssignmentFlag(keepNamesFlag)) return;
    for (std::uint32_t id : {assignmentShortNameId, assignmentLongNameId})
        if (auto* name = dynamic_cast<Property<std::string>*>(assignment.findProperty(id)))
            name->setValue(std::string(), AB::eThreadImmediate);
}

void removeDestinationsInto(ThroughputLayer& layer, const std::set<const void*>& objects, bool ownLayer,
                            bool announce) {
    // Stays empty when ownLayer is set, so no target in the set is spared.
    std::set<const void*> kept;
    if (!ownLayer) collectLayer(layer, kept);
    removeInto(layer, objects, kept, announce);
}

void detachModuleDestinations(Module& module, bool ownLayer, bool announce) {
    std::set<const void*> objects;
    // Collected before the walk starts, so the walk can tell the module's own pages from those
    // that point into it.
    collectLayer(module, objects);
    Engine* engine = module.engine();
    MainModule* main = engine ? engine->mainModule() : nullptr;
    // Starts with the main module and narrows to the module in slot 0 of its structure when there
    // is one; pages outside that module are then not walked.
    ThroughputLayer* root = main;
    if (main && main->structure() && main->structure()->slotAt(0) && main->structure()->slotAt(0)->module())
        root = main->structure()->slotAt(0)->module();
    if (!root) {
        // A graph without an engine: the module's own top.
        root = &module;
        while (root->parent())
            root = root->parent();
    }
    removeDestinationsInto(*root, objects, ownLayer, announce);
}

std::int32_t insertControllerPage(ControllerPageOwner& owner, std::int32_t containerIndex) {
    ControllerPageContainer* container = owner.container(containerIndex);
    if (!container) return -1;
    // The page is appended, so the count before the insertion is its index: with three pages
    // present, the new one is number 3.
    const auto previous = static_cast<std::int32_t>(container->pages().size());
    auto* page = new ControllerPage(&owner, containerIndex);
    page->setEngineLink(owner.engine());
    owner.insertPage(page, -1);
    // The result is not used: when no place is free, the page stays in the container without one
    // and its position is still returned.
    placeControllerPage(*container, *page, -1);
    return previous;
}

// A page holds one place at a time. Moving a page from place 2 to place 0, held by another page,
// clears that other page's place and switch, empties 2 and fills 0. The displaced page gets no new
// place.
bool placeControllerPage(ControllerPageContainer& container, ControllerPage& page, std::int32_t place) {
    const auto& pages = container.pages();
    if (std::find(pages.begin(), pages.end(), &page) == pages.end()) return false;
    if (place == -1) {
        // Stops at the first free place, because the loop also runs only while the place is
        // negative.
        for (std::size_t p = 0; p < ControllerPageContainer::placeCount && place < 0; ++p)
            if (!container.pageAtPlace(p)) place = static_cast<std::int32_t>(p);
        if (place < 0) return false;
    }
    if (place < 0 || static_cast<std::size_t>(place) >= ControllerPageContainer::placeCount) return false;
    const std::int32_t current = container.placeOf(&page);
    // A page already at the place counts as success and its switch is not set again.
    if (current == place) return true;
    if (container.pageAtPlace(static_cast<std::size_t>(place))) clearControllerPagePlace(place, container);
    if (current >= 0) container.setPageAtPlace(static_cast<std::size_t>(current), nullptr);
    container.setPageAtPlace(static_cast<std::size_t>(place), &page);
    setPagePlaced(page, true);
    return true;
}

void clearControllerPagePlace(std::int32_t place, ControllerPageContainer& container) {
    if (place < 0) return;
    ControllerPage* page = container.pageAtPlace(static_cast<std::size_t>(place));
    if (!page) return;
    // The place is emptied before the switch goes off, so code reacting to the switch finds the
    // place free.
    container.setPageAtPlace(static_cast<std::size_t>(place), nullptr);
    setPagePlaced(*page, false);
}

bool addAndSelectPage(Module& module) {
    SoundModule* owner = module.controllerPageOwner();
    if (!owner) return false;
    const std::int32_t position = insertControllerPage(*owner, 0);
    if (position < 0) return false;
    // Index and selection agree because both refer to container 0. Without a selection property of
    // this type the page is still added and the result is true.
    if (auto* selection = dynamic_cast<Property<int>*>(
            module.PropertyOwner::findProperty(SoundModule::userPageSelectionId)))
        selection->setValue(position, AB::eThreadImmediate);
    return true;
}

// Without place set, the walk visits the layers and changes nothing.
void walkControllerPages(ThroughputLayer& layer, bool place) {
    if (auto* owner = dynamic_cast<ControllerPageOwner*>(&layer); owner && place) {
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(ControllerPageOwner::containerCount); ++k) {
            ControllerPageContainer* container = owner->container(k);
            if (!container) continue;
            // Pages that already have a place keep it. Once the places are used up, the remaining
            // pages stay unplaced.
            for (ControllerPage* page : container->pages())
                if (container->placeOf(page) < 0) placeControllerPage(*container, *page, -1);
        }
    }
    for (std::size_t i = 0; i < layer.childCount(); ++i)
        if (ThroughputLayer* child = layer.child(i)) walkControllerPages(*child, place);
}

} // namespace OV::V2IMPORT::DESC
