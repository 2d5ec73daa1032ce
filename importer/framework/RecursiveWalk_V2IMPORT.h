// The depth-first walk of the signal graph against the signal flow: from an output pin to its
// layer, from a layer to the input pins of its outside (and, deep, its inside), from an input pin
// along its wires to their source output pins. Each object is entered once per walk; an object met
// again while still on the path is a cycle. Subclasses act through the hooks. FeedbackFinder looks
// for one input pin upstream of an output pin. Owner thread; two walks must not overlap.
#pragma once

#include "importer/framework/RecursableObject_V2IMPORT.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace OV::V2IMPORT::DESC {

class ThroughputLayer;
class PinBase;
class InputPin;
class OutputPin;
class Wire;

enum eWalkOption : std::size_t {
    // Whole layers: also the wires that feed the layer from inside.
    eWalkDeep = 0,
    // Stop as soon as found answers true.
    eWalkStopEarly = 1,
    // A layer whose pass-through flag is clear is not passed.
    eWalkSkipClosed = 2,
    // The successors layers recorded for themselves are not walked.
    eWalkNoSuccessors = 3,
    // Wires flagged as followed on request are followed too.
    eWalkFollowFlagged = 4,
};

using WalkOptions = std::array<std::uint8_t, 5>;

class RecursiveWalk {
public:
    RecursiveWalk() = default;
    RecursiveWalk(const RecursiveWalk&) = delete;
    RecursiveWalk& operator=(const RecursiveWalk&) = delete;
    virtual ~RecursiveWalk() = default;

    // One walk; afterwards no object carries a walk bit, also when a hook threw.
    virtual void walkFromPin(OutputPin* pin, const WalkOptions& options, int mode);
    virtual void walkFromLayer(ThroughputLayer* layer, const WalkOptions& options);
    virtual bool found() const { return recursionFound_ != 0; }

    // Link registration: layer leads on to successor for the rest of this walk.
    void recordSuccessor(ThroughputLayer* layer, ThroughputLayer* successor);
    bool cycleFound() const { return recursionFound_ != 0; }

protected:
    virtual void enterLayer(ThroughputLayer* layer, RecursableObject* visited) { (void)layer, (void)visited; }
    virtual void leaveLayer(ThroughputLayer* layer) { (void)layer; }
    virtual void onCycleAtLayer(ThroughputLayer* layer) { (void)layer; }
    virtual void onCycleAtPin(PinBase* pin, ThroughputLayer* owner) { (void)pin, (void)owner; }
    virtual void enterMidiPin(PinBase* pin) { enteringMidi(pin), enteringPin(pin); }
    virtual void enterAudioPin(PinBase* pin) { enteringAudio(pin), enteringPin(pin); }
    virtual void enterMidiWires(InputPin* pin);
    virtual void enterAudioWires(InputPin* pin);
    virtual void enteringMidi(PinBase* pin) { (void)pin; }
    virtual void enteringAudio(PinBase* pin) { (void)pin; }
    virtual void enteringPin(PinBase* pin) { (void)pin; }
    virtual void enteringWires(InputPin* pin) { (void)pin; }
    virtual void leaveMidiPin(PinBase* pin) { leavingMidi(pin), leavingPin(pin); }
    virtual void leaveAudioPin(PinBase* pin) { leavingAudio(pin), leavingPin(pin); }
    virtual void leaveMidiWires(InputPin* pin);
    virtual void leaveAudioWires(InputPin* pin);
    virtual void leavingMidi(PinBase* pin) { (void)pin; }
    virtual void leavingAudio(PinBase* pin) { (void)pin; }
    virtual void leavingPin(PinBase* pin) { (void)pin; }
    virtual void leavingWires(InputPin* pin) { (void)pin; }
    virtual void beforeMidiWire(Wire* wire) { (void)wire; }
    virtual void beforeAudioWire(Wire* wire) { (void)wire; }
    virtual void afterMidiWire(Wire* wire) { (void)wire; }
    virtual void afterAudioWire(Wire* wire) { (void)wire; }
    virtual void complete() {}

    bool option(eWalkOption which) const { return options_ && (*options_)[which] != 0; }
    bool stopping() const { return option(eWalkStopEarly) && found(); }

private:
    class WalkScope;
    // Both answer false when the object was not entered (done, or a cycle).
    bool enter(RecursableObject& object);
    void visitOutputPin(OutputPin* pin);
    void visitLayer(ThroughputLayer* layer);
    void visitInputPin(InputPin* pin);
    void visitWires(InputPin* pin);
    void clearVisited();

    const WalkOptions* options_ = nullptr;
    std::int32_t recursionFound_ = 0;
    std::map<ThroughputLayer*, std::vector<ThroughputLayer*>> successors_;
    RecursableObject* visited_ = nullptr;
};

// Searches for target upstream of the start pin; the text names the layers on the way, the one
// nearest the target first, joined by " -> ".
class FeedbackFinder : public RecursiveWalk {
public:
    explicit FeedbackFinder(InputPin* target) : target_(target) {}
    bool found() const override { return found_; }
    bool midiInvolved() const { return midiInvolved_; }
    const std::string& path() const { return path_; }

protected:
    void enteringWires(InputPin* pin) override;
    void leavingMidi(PinBase* pin) override;
    void leavingPin(PinBase* pin) override;

private:
    InputPin* target_;
    bool midiInvolved_ = false;
    bool found_ = false;
    std::string path_;
};

} // namespace OV::V2IMPORT::DESC
