// Edits of the graph that reorganise containers (slots inserted, moved and emptied, wires removed,
// controller destinations added and removed, pages placed). A step may move or delete objects and
// run subscribers that edit further, so no edit keeps a raw pointer across one: it names each
// object it needs afterwards by its path from the engine's main module, performs the step and
// looks the object up again; an object gone by then ends that part of the edit. Owner thread.
#pragma once

#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace OV::V2IMPORT::DESC {

class ControllerPage;
class ControllerPageContainer;
class ControllerPageOwner;
class MixerStructure;

// The root every edit's paths start from: the main module of the object's engine.
TreePathSection* editRoot(TreePathSection* object, Engine* engine);

// An object named by its path across a step. An object no path can name (a graph built on its own
// outside the running importer, without a registry; an object whose owners are not all in the path
// tree yet, such as a page's assignments) is kept as it is.
template <class T> class StablePath {
public:
    StablePath(T* object, Engine* engine) : object_(object) {
        if (object && registryRoot.load(std::memory_order_acquire)) {
            if (TreePathSection* root = editRoot(object, engine)) {
                path_.assign(object, root);
                named_ = path_.node != nullptr;
            }
        }
    }
    // Null when the object is gone.
    T* get() const { return named_ ? path_.get() : object_; }

private:
    T* object_;
    AbsolutePath<T> path_;
    bool named_ = false;
};

// The new module (type 0: none) in a new ordinary slot at the position; the slot's index and
// whether it was made.
std::pair<std::size_t, bool> insertModuleSlot(Structure& structure, std::size_t position,
                                              std::int32_t typeId);
// The destinations into the slot's module removed (for a group's master); the slot of the same row
// in the next channel emptied first when it shows the same module; a linked slot that still carries
// one of the module's extra pin pairs gives that pair up instead; else the module taken out.
void emptySlot(SlotBase& slot);
// The slot of the same row in the next channel; a missing channel (never the master) or row is made
// when create is set, else null.
SlotBase* findOrCreateChannelSlot(SlotBase& slot, bool create);
// The slot's module when it has the type, else the slot emptied and a new module of the type in
// it; null when the factory cannot make the type.
Module* replaceSlotModule(SlotBase& slot, std::int32_t typeId);
// The target emptied and made a member of the source's link group at the pin offset.
bool moveSlotContent(SlotBase& target, SlotBase& source, std::uint64_t pinOffset);
// The destinations into the slot's module removed, the slot emptied and removed.
bool removeStructureSlot(Structure& structure, std::size_t index);
// The listed ordinary slots moved to the target in one step; false (nothing changed) when an index
// or the target lies outside the ordinary slots.
bool moveSlots(Structure& structure, const std::vector<std::size_t>& indices, std::size_t target);
// A channel (with the channels linked to it) moved to the target position; the master channel and
// those after it stay, targets past the master are limited to it.
bool moveChannels(MixerStructure& mixer, std::size_t channel, std::size_t target);

// One more pin of the type (5 audio input, 6 audio output) on a module in a channel, when the
// module takes it, its channel is not the master and the channels after it can carry it; an
// added output gets a new channel after the module's last linked slot whose slot in the module's
// row is linked to the module at the new output.
bool addExtraPin(Module& module, std::uint32_t pinType);

// One extra pin of the type removed when the module agrees; removing an audio output empties the
// module's linked slot in the channel farthest after its own.
bool removeExtraPin(Module& module, std::uint32_t pinType);
// Extra pins removed keeping audio inputs and outputs balanced; false when the first is refused.
bool removeExtraPinPair(Module& module);

// Every wire of the input, last first.
void disconnectInputPin(InputPin& pin);
// Every wire of the output.
void disconnectOutputPin(OutputPin& pin);
bool connectPins(InputPin& input, OutputPin& output);
// Every wire of the owner dropped at once; the owner is marked changed.
void clearWires(WireOwner& owner);
// The wires whose source lies in the layer around the owner's layer, last first; true.
bool disconnectEnclosingWires(WireOwner& owner);
// For every input of the view, the wires from the other layer.
void disconnectFromLayer(ThroughputLayerView& view, const ThroughputLayer& other);
// The source's 'var ' header read by the target, which keeps its own id.
bool restreamParameterHeader(ParameterBase& source, ParameterBase& target);

// The destination's index in the assignment; a new destination (window 0..1, holding the target's
// normalised value unless the target is triggered) when the target is none yet; with flag 0 the
// assignment is cleared first.
std::size_t addDestinationToAssignment(ControllerAssignment& assignment, VariableBase& target,
                                       std::int32_t flag);
// The destination removed with the assignment applied before and after; an assignment left
// without destinations whose flag 2 is clear loses its two names.
void removeAssignmentDestination(ControllerAssignment& assignment, std::size_t index);
// A destination named across a step: its position and its target's path.
struct DestinationRecord {
    std::uint64_t position = 0;
    StablePath<ParameterBase> target{nullptr, nullptr};
};
// The recorded destination made again in the assignment (both found again first); false when one
// of them is gone.
bool moveDestination(StablePath<ControllerAssignment>& assignment, const DestinationRecord& record);
// A destination into the target at the end of the assignment, made between two applications of the
// assignment's value; its position.
std::size_t addDestination(ControllerAssignment& assignment, ParameterBase& target);
// On every page of the layer tree: an assignment driving the old target drives the new one in its
// place (window and position kept), or only loses the old one when it drives the new one already.
void replaceDestinationTarget(ThroughputLayer& layer, VariableBase& oldTarget, VariableBase& newTarget);

// On every page of the layer tree that is not in the set, each destination into the set removed;
// without ownLayer, targets inside the walking layer stay.
void removeDestinationsInto(ThroughputLayer& layer, const std::set<const void*>& objects, bool ownLayer,
                            bool announce);
// The module's variables and pages, then every destination into them removed, walking from the
// engine's mixer (or the module's engine's main module).
void detachModuleDestinations(Module& module, bool ownLayer, bool announce);

// A new page at the end of the owner's container (0..2), placed at its first free place; the
// page's position, -1 when the container does not exist.
std::int32_t insertControllerPage(ControllerPageOwner& owner, std::int32_t container);
// The page at the place (-1: the first free); false when every place is taken or the page is not
// the container's.
bool placeControllerPage(ControllerPageContainer& container, ControllerPage& page, std::int32_t place);
void clearControllerPagePlace(std::int32_t place, ControllerPageContainer& container);
// A page added to the module's container 0 and selected (property 1001205); false for a module
// without pages.
bool addAndSelectPage(Module& module);
// With place set, every page of every page owner in the layer tree placed at its first free place.
void walkControllerPages(ThroughputLayer& layer, bool place);

} // namespace OV::V2IMPORT::DESC
