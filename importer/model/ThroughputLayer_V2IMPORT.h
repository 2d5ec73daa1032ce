// The base of every object of the graph that carries signal (modules, structures, slots): four
// ordered lists of pin pairs seen from outside and from inside through two views, the parent and
// engine, and the 'lays' layout chunk. Owner thread only.
#pragma once

#include "importer/framework/DefaultPublisher_V2IMPORT.h"
#include "importer/framework/FactoryObject_V2IMPORT.h"
#include "importer/framework/RecursableObject_V2IMPORT.h"
#include "importer/model/ThroughputPin_V2IMPORT.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace OV::V2IMPORT::DESC {

class RecursiveWalk;
class ThroughputLayer;
class Transport;

inline constexpr std::uint32_t layoutChunkTag = 0x6C617973;      // 'lays'
inline constexpr std::uint32_t layerChunkTag = 0x6C617972;       // 'layr'
inline constexpr std::uint32_t connectionsChunkTag = 0x6C617963; // 'layc'

enum eRecursionKind : std::int32_t {
    eRecursionModule = 1,
    eRecursionStructure = 2,
    eRecursionSlot = 4,
};

// One side of a layer's pins. Every index past the end answers null (or false for a removal).
class ThroughputLayerView {
public:
    virtual ~ThroughputLayerView() = default;
    ThroughputLayer* layer() const { return layer_; }
    void setLayer(ThroughputLayer* layer) { layer_ = layer; }

    std::size_t audioInputCount() const;
    std::size_t audioOutputCount() const;
    std::size_t midiInputCount() const;
    std::size_t midiOutputCount() const;
    bool removeAudioOutput(std::size_t index);
    bool removeAudioInput(std::size_t index);
    bool removeMidiOutput(std::size_t index);
    bool removeMidiInput(std::size_t index);
    // Cursor starts at 0; null at the end.
    InputPin* nextAudioInput(std::size_t& cursor) const { return audioInput(cursor++); }
    OutputPin* nextAudioOutput(std::size_t& cursor) const { return audioOutput(cursor++); }
    InputPin* nextMidiInput(std::size_t& cursor) const { return midiInput(cursor++); }
    OutputPin* nextMidiOutput(std::size_t& cursor) const { return midiOutput(cursor++); }
    InputPin* audioInput(std::size_t index) const;
    OutputPin* audioOutput(std::size_t index) const;
    InputPin* midiInput(std::size_t index) const;
    OutputPin* midiOutput(std::size_t index) const;

protected:
    // The list whose input halves this view shows as inputs, and whose output halves as outputs.
    virtual PinListBase* audioInputList() const = 0;
    virtual PinListBase* audioOutputList() const = 0;
    virtual PinListBase* midiInputList() const = 0;
    virtual PinListBase* midiOutputList() const = 0;

private:
    bool removeFrom(PinListBase* list, std::size_t index);
    ThroughputLayer* layer_ = nullptr;
};

class ThroughputLayer : public RecursableObject,
                        public FactoryObject,
                        public DefaultPublisher,
                        public TreePathSection {
public:
    class OutsideView : public ThroughputLayerView {
    public:
        // Inserts a pair into the audio (or MIDI) output list, between messages 5 and 6. False past
        // the count or without a layer.
        bool insertAudioOutput(std::size_t index);
        bool insertMidiOutput(std::size_t index);

    protected:
        PinListBase* audioInputList() const override;
        PinListBase* audioOutputList() const override;
        PinListBase* midiInputList() const override;
        PinListBase* midiOutputList() const override;
    };
    // What the inside delivers to the outputs are its inputs; what the inputs offer inside its outputs.
    class InsideView : public ThroughputLayerView {
    protected:
        PinListBase* audioInputList() const override;
        PinListBase* audioOutputList() const override;
        PinListBase* midiInputList() const override;
        PinListBase* midiOutputList() const override;
    };

    ThroughputLayer() = default;
    ~ThroughputLayer() override;

    // Owners down, publisher (message 3), then every pin pair released.
    void deinit() override;
    virtual std::size_t childCount() const = 0;
    virtual void setChildCount(std::size_t count) { (void)count; }
    virtual void setChild(std::size_t index, ThroughputLayer* child) = 0;
    // Null past the end.
    virtual ThroughputLayer* child(std::size_t index) const = 0;
    virtual std::int32_t recursionKind() const = 0;
    virtual void build() {}
    // The parent's; the main module and each mixer channel answer a transport of their own.
    virtual Transport* transport() const;
    virtual std::uint32_t objectCode() const { return 0; }
    virtual std::uint32_t groupCode() const { return 0; }
    // The parent's; the empty text at the top of the graph.
    virtual std::string className() const;
    virtual void linkRegistration(RecursiveWalk& walk) { (void)walk; }
    virtual void outputPinName(const OutputPin& pin, std::string& text) const;
    virtual void inputPinName(const InputPin& pin, std::string& text) const;
    // Each child in order.
    virtual void propagate();
    virtual void writeLayout(GP::Stream& stream);
    // Only tag 'lays' with version 1 resizes the pins; false for anything else or a bad count.
    virtual bool readLayout(GP::Stream& stream);
    // 'layr': the publisher's 'Defp', with flag 1 the structure, every child that is not a module
    // (with the same flags), with flag 4 the connections. False at the first part that fails.
    bool readLayerState(GP::Stream& stream, std::uint32_t flags);
    // The structure part of 'layr' ('lays' here; mixer structures and slots read their own).
    virtual bool readStructure(GP::Stream& stream) { return readLayout(stream); }
    // What readStructure reads.
    virtual void writeStructure(GP::Stream& stream) { writeLayout(stream); }
    // The pins whose wires come from inside the layer: its audio outputs' inner halves, then its
    // MIDI outputs' (the two groups of 'layc').
    std::vector<InputPin*> innerDestinationPins() const;
    // 'layc' version 1: per pin the wires ending there, each as its source's path from this layer
    // (a source outside the layer cannot be named and is left out) and a flag byte 0.
    // A root names the sources from that layer instead.
    void writeLayerConnections(GP::Stream& stream, const std::vector<InputPin*>& pins,
                               const ThroughputLayer* root = nullptr);
    // Reads what writeLayerConnections wrote: each pin loses its wires and is wired to the sources
    // the paths name below this layer. False for another tag or version, a count the chunk cannot
    // hold or a broken path.
    bool readLayerConnections(GP::Stream& stream, const std::vector<InputPin*>& pins,
                              const ThroughputLayer* root = nullptr);
    // The connection part of 'layr': nothing for the layers that store none.
    virtual bool readConnections(GP::Stream& stream) { return (void)stream, true; }
    virtual void writeConnections(GP::Stream& stream) { (void)stream; }

    void resizePins(std::size_t audioInputs, std::size_t audioOutputs, std::size_t midiInputs,
                    std::size_t midiOutputs);

    PinListBase& audioInputs() { return audioInputs_; }
    PinListBase& audioOutputs() { return audioOutputs_; }
    PinListBase& midiInputs() { return midiInputs_; }
    PinListBase& midiOutputs() { return midiOutputs_; }
    const PinListBase& audioInputs() const { return audioInputs_; }
    const PinListBase& audioOutputs() const { return audioOutputs_; }
    const PinListBase& midiInputs() const { return midiInputs_; }
    const PinListBase& midiOutputs() const { return midiOutputs_; }
    OutsideView& outside() { return outside_; }
    InsideView& inside() { return inside_; }

    ThroughputLayer* parent() const { return parent_; }
    Engine* engine() override { return engine_; }
    bool passThrough() const { return passThrough_; }
    void setPassThrough(bool on) { passThrough_ = on; }
    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }
    bool isReleased() const { return released_; }
    void markReleased() override { released_ = true; }
    // Publishes with mode 1 on this layer.
    void notify(int message);

    // Path: kind 0 the child, 1 and 2 the output and input pin numbered through the four lists,
    // 3 and 4 the variables.
    std::int32_t sectionKind() const override { return eSectionLayer; }
    TreePathSection* parentSection() const override { return parent_; }
    std::uint64_t indexOfChild(const TreePathSection* child) const override;
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override;
    TreePathSection* pathSection() override { return this; }
    void getDefaultName(std::string& text) const override { text.clear(); }

    // Pin pair by running number over the four lists; null past the end.
    ThroughputPinBase* pinPairAt(std::uint64_t number) const;

protected:
    // Both views to this layer, parent and engine stored.
    void attachViews(ThroughputLayer* parent, Engine* engine);

    ThroughputLayer* parent_ = nullptr;
    Engine* engine_ = nullptr;

private:
    PinList<AudioThroughputPin> audioInputs_;
    PinList<AudioThroughputPin> audioOutputs_;
    PinList<MidiThroughputPin> midiInputs_;
    PinList<MidiThroughputPin> midiOutputs_;
    InsideView inside_;
    OutsideView outside_;
    bool passThrough_ = true;
    bool spare_ = false;
    bool on_ = true;
    std::uint64_t spareValue_ = 0;
    std::list<void*> spareList_;
    bool released_ = false;
};

// Hands a layer, as its publisher part, to the release of its engine.
void releaseGraphObject(ThroughputLayer* layer);

} // namespace OV::V2IMPORT::DESC
