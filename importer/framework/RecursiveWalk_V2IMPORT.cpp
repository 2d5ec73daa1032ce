// The recursive walk over the signal graph and the feedback finder.
#include "importer/framework/RecursiveWalk_V2IMPORT.h"

#include "importer/framework/RecursionVisitGuard_V2IMPORT.h"
#include "importer/model/ThroughputLayer_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Holds the options for one walk and, however the walk ends, clears the walk bits of every object
// it entered and forgets the recorded successors.
class RecursiveWalk::WalkScope {
public:
    // Keeps only the address of the options, so the caller's object must live until the walk ends.
    WalkScope(RecursiveWalk& walk, const WalkOptions& options) : walk_(walk) { walk_.options_ = &options; }
    ~WalkScope() {
        // Runs after complete(), which therefore still finds the walk bits and the recorded
        // successors in place. Every entered object must still exist here, because its flags and
        // link are written.
        walk_.clearVisited();
        walk_.successors_.clear();
        walk_.options_ = nullptr;
    }

private:
    RecursiveWalk& walk_;
};

void RecursiveWalk::walkFromPin(OutputPin* pin, const WalkOptions& options, int mode) {
    (void)mode;
    if (!pin) return;
    WalkScope scope(*this, options);
    visitOutputPin(pin);
    complete();
}

void RecursiveWalk::walkFromLayer(ThroughputLayer* layer, const WalkOptions& options) {
    if (!layer) return;
    WalkScope scope(*this, options);
    // A deep walk enters the layer itself. Otherwise the walk starts at the outputs: with three
    // audio outputs and no cycle, the first one walks the layer and its inputs, and the other two
    // find the layer done and run only their own pin hooks.
    if (option(eWalkDeep)) {
        visitLayer(layer);
    } else {
        // Every audio output, then every MIDI output.
        for (std::size_t i = 0; i < layer->outside().audioOutputCount() && !stopping(); ++i)
            visitOutputPin(layer->outside().audioOutput(i));
        for (std::size_t i = 0; i < layer->outside().midiOutputCount() && !stopping(); ++i)
            visitOutputPin(layer->outside().midiOutput(i));
    }
    complete();
}

void RecursiveWalk::recordSuccessor(ThroughputLayer* layer, ThroughputLayer* successor) {
    // Null successors are kept out because visitLayer uses its argument unchecked.
    if (layer && successor) successors_[layer].push_back(successor);
}

bool RecursiveWalk::enter(RecursableObject& object) {
    // Done means a second path has reached a finished object, which is no cycle. Visiting means
    // the object is still on the current path, so the path has closed on itself.
    if (object.hasFlag(eRecursionDone)) return false;
    if (object.hasFlag(eRecursionVisiting)) {
        recursionFound_ = 1;
        return false;
    }
    object.setFlag(eRecursionVisiting);
    // Listed at once, so that the end of the walk clears it even when a hook throws inside.
    object.nextVisited = visited_;
    // The two bits let an object in once per walk, so nextVisited is never overwritten while the
    // object is in the list.
    visited_ = &object;
    return true;
}

void RecursiveWalk::clearVisited() {
    while (visited_) {
        RecursableObject* object = visited_;
        visited_ = object->nextVisited;
        object->nextVisited = nullptr;
        object->clearFlag(eRecursionDone);
        object->clearFlag(eRecursionVisiting);
    }
}

void RecursiveWalk::visitOutputPin(OutputPin* pin) {
    if (!pin) return;
    if (!enter(*pin)) {
        if (pin->hasFlag(eRecursionVisiting)) onCycleAtPin(pin, pin->layer());
        return;
    }
    RecursionVisitGuard guard(*pin);
    const bool midi = (pin->typeBits() & ePinMidi) != 0;
    midi ? enterMidiPin(pin) : enterAudioPin(pin);
    if (ThroughputLayer* layer = pin->layer()) {
        // Comes before visitLayer, so that successors recorded during this call are in the map
        // when the layer looks them up.
        layer->linkRegistration(*this);
        if (!stopping()) visitLayer(layer);
    }
    midi ? leaveMidiPin(pin) : leaveAudioPin(pin);
}

void RecursiveWalk::visitLayer(ThroughputLayer* layer) {
    if (!enter(*layer)) {
        if (layer->hasFlag(eRecursionVisiting)) onCycleAtLayer(layer);
        return;
    }
    RecursionVisitGuard guard(*layer);
    enterLayer(layer, visited_);
    // A closed layer under eWalkSkipClosed ends the path here, yet leaveLayer still runs to match
    // enterLayer.
    if ((layer->passThrough() || !option(eWalkSkipClosed)) && !stopping()) {
        if (!option(eWalkNoSuccessors)) {
            auto it = successors_.find(layer);
            if (it != successors_.end()) {
                // A copy, since a nested visit may record another successor for this layer and
                // reallocate the stored vector.
                const std::vector<ThroughputLayer*> next = it->second;
                for (ThroughputLayer* successor : next) {
                    if (stopping()) break;
                    visitLayer(successor);
                }
            }
        }
        ThroughputLayer::OutsideView& outside = layer->outside();
        for (std::size_t i = 0; i < outside.audioInputCount() && !stopping(); ++i)
            visitInputPin(outside.audioInput(i));
        for (std::size_t i = 0; i < outside.midiInputCount() && !stopping(); ++i)
            visitInputPin(outside.midiInput(i));
        if (option(eWalkDeep)) {
            ThroughputLayer::InsideView& inside = layer->inside();
            for (std::size_t i = 0; i < inside.audioInputCount() && !stopping(); ++i)
                visitInputPin(inside.audioInput(i));
            for (std::size_t i = 0; i < inside.midiInputCount() && !stopping(); ++i)
                visitInputPin(inside.midiInput(i));
        }
    }
    leaveLayer(layer);
}

void RecursiveWalk::visitInputPin(InputPin* pin) {
    if (!pin) return;
    if (!enter(*pin)) {
        if (pin->hasFlag(eRecursionVisiting)) onCycleAtPin(pin, pin->layer());
        return;
    }
    RecursionVisitGuard guard(*pin);
    const bool midi = (pin->typeBits() & ePinMidi) != 0;
    midi ? enterMidiPin(pin) : enterAudioPin(pin);
    visitWires(pin);
    midi ? leaveMidiPin(pin) : leaveAudioPin(pin);
}

void RecursiveWalk::visitWires(InputPin* pin) {
    const bool midi = (pin->typeBits() & ePinMidi) != 0;
    midi ? enterMidiWires(pin) : enterAudioWires(pin);
    // A hook may change the wiring; walk the wires as they were.
    const std::vector<Wire*> wires = pin->wires();
    // Only the pointers were copied, so a hook may unlink a wire but must not destroy one that
    // this loop has yet to reach.
    for (Wire* wire : wires) {
        if (stopping()) break;
        midi ? beforeMidiWire(wire) : beforeAudioWire(wire);
        // A wire that is not followed still gets its before and after hooks.
        if (!wire->hasFlag(eWireFollowOnRequest) || option(eWalkFollowFlagged))
            visitOutputPin(wire->source());
        midi ? afterMidiWire(wire) : afterAudioWire(wire);
    }
    midi ? leaveMidiWires(pin) : leaveAudioWires(pin);
}

void RecursiveWalk::enterMidiWires(InputPin* pin) {
    enteringMidi(pin);
    enteringWires(pin);
}
void RecursiveWalk::enterAudioWires(InputPin* pin) {
    enteringAudio(pin);
    enteringWires(pin);
}
void RecursiveWalk::leaveMidiWires(InputPin* pin) {
    leavingMidi(pin);
    leavingWires(pin);
}
void RecursiveWalk::leaveAudioWires(InputPin* pin) {
    leavingAudio(pin);
    leavingWires(pin);
}

void FeedbackFinder::enteringWires(InputPin* pin) {
    // The walk runs against the signal flow, so reaching the target means that it feeds the
    // starting pin. A wire from that pin to the target would close a loop.
    if (pin == target_) found_ = true;
}

void FeedbackFinder::leavingMidi(PinBase*) {
    // Counts only MIDI pins left after the target was found, including the target itself.
    if (found_) midiInvolved_ = true;
}

void FeedbackFinder::leavingPin(PinBase* pin) {
    // Pins are left deepest first, so names run from the target's side towards the start: if A
    // holds the target and feeds B, which feeds the starting layer C, the path reads "A -> B ->
    // C".
    if (!found_ || pin->sectionKind() != eSectionOutputPin || !pin->layer()) return;
    std::string name;
    pin->layer()->getDisplayName(name);
    if (name.empty()) return;
    if (!path_.empty()) path_ += " -> ";
    path_ += name;
}

} // namespace OV::V2IMPORT::DESC
