// Pins, their pairs and lists, and the wires between them. A throughput pin pairs an input half
// and an output half on the two sides of a layer's boundary; every input pin owns the wires that
// end at it, every output pin lists the wires that start at it. Owner thread only.
#pragma once

#include "importer/framework/FactoryObject_V2IMPORT.h"
#include "importer/framework/InitDeInitObject_V2IMPORT.h"
#include "importer/framework/Publisher_V2IMPORT.h"
#include "importer/framework/RecursableObject_V2IMPORT.h"
#include "importer/framework/TreePathSection_V2IMPORT.h"
#include "importer/framework/VariableOwner_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::V2IMPORT::DESC {

class Engine;
class ThroughputLayer;
class InputPin;
class OutputPin;

enum ePinType : std::uint32_t {
    ePinInput = 1,
    ePinOutput = 2,
    ePinAudio = 4,
    ePinMidi = 8,
    ePinExternal = 32,
};

enum eWireFlags : std::uint32_t {
    // Walks follow such a wire only when told to.
    eWireFollowOnRequest = 1,
};

class Wire : public TOOLS::FlagOwner<eWireFlags> {
public:
    // Joins the source pin's list of starting wires.
    Wire(InputPin* destination, OutputPin* source);
    ~Wire() override;
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    OutputPin* source() const { return source_; }
    InputPin* destination() const { return destination_; }
    // Leaves the source pin's list; the owner does this before deleting the wire.
    void unlinkFromSource();

private:
    OutputPin* source_;
    InputPin* destination_;
};

class AudioWire : public Wire {
public:
    using Wire::Wire;
};
class MidiWire : public Wire {
public:
    using Wire::Wire;
};

// The wires that end at one input pin, in the order they were connected.
class WireOwner : public TOOLS::InitDeInitObject<WireOwner> {
public:
    explicit WireOwner(InputPin& pin) : pin_(pin) {}
    ~WireOwner() override;

    void deinit() override;
    Engine* engine() const;
    InputPin* ownerPin() const { return &pin_; }

    // False when a wire from this source already ends here.
    bool connect(InputPin* destination, OutputPin* source);
    bool disconnect(OutputPin* source);
    bool disconnect(Wire* wire);
    // Removes every wire, last first.
    void clearWires();

    const std::vector<Wire*>& wires() const { return wires_; }
    Wire* findWire(const OutputPin* source) const;
    bool changed() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

protected:
    virtual Wire* createWire(InputPin* destination, OutputPin* source) = 0;
    virtual void beforeConnect(Wire&) {}
    virtual void beforeDisconnect(Wire&) {}
    virtual void afterConnect(Wire&) {}
    virtual void afterDisconnect(Wire&) {}

private:
    InputPin& pin_;
    std::vector<Wire*> wires_;
    bool changed_ = true;
};

// Tells the destination pin's subscribers, then the source pin's, about every change.
template <class W> class WireOwnerImpl : public WireOwner {
public:
    using WireOwner::WireOwner;

protected:
    Wire* createWire(InputPin* destination, OutputPin* source) override { return new W(destination, source); }
    void beforeConnect(Wire& wire) override { notify(wire, eMessageBeforeInsert); }
    void afterConnect(Wire& wire) override { notify(wire, eMessageAfterInsert); }
    void beforeDisconnect(Wire& wire) override { notify(wire, eMessageBeforeRemove); }
    void afterDisconnect(Wire& wire) override { notify(wire, eMessageAfterRemove); }

private:
    static void notify(Wire& wire, int message);
};

void notifyWireChange(Wire& wire, int message);
template <class W> void WireOwnerImpl<W>::notify(Wire& wire, int message) {
    notifyWireChange(wire, message);
}

// The parts both pin halves share: walk state, publisher (the default name comes from the layer),
// properties and the path step.
class PinBase : public RecursableObject,
                public Publisher,
                public PropertyOwner,
                public FactoryObject,
                public TreePathSection {
public:
    virtual std::uint32_t typeBits() const = 0;
    ThroughputLayer* layer() const { return layer_; }
    bool isExternal() const { return external_; }
    void setExternal(bool external) { external_ = external; }

    Engine* engine() override;
    TreePathSection* pathSection() override { return this; }
    TreePathSection* parentSection() const override;
    std::uint64_t indexOfChild(const TreePathSection* child) const override;
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override;
    bool read(GP::Stream& stream, std::uint32_t flags) override { return PropertyOwner::read(stream, flags); }
    void write(GP::Stream& stream, std::uint32_t flags) override { PropertyOwner::write(stream, flags); }

    // Publisher and property owner up, with the layer as the pin's owner.
    void attachTo(ThroughputLayer* layer);
    // Publisher and property owner down.
    void deinit() override;

protected:
    ThroughputLayer* layer_ = nullptr;
    bool external_ = false;
};

class InputPin : public PinBase {
public:
    std::int32_t sectionKind() const override { return eSectionInputPin; }
    void getDefaultName(std::string& text) const override;
    OutputPin* partner() const { return partner_; }
    void setPartner(OutputPin* partner) { partner_ = partner; }

    virtual WireOwner& wireOwner() = 0;
    const std::vector<Wire*>& wires() { return wireOwner().wires(); }
    bool connect(OutputPin* source) { return wireOwner().connect(this, source); }
    bool disconnect(OutputPin* source) { return wireOwner().disconnect(source); }
    bool disconnect(Wire* wire) { return wireOwner().disconnect(wire); }
    void disconnectAll() { wireOwner().clearWires(); }
    // Drops every wire first.
    void deinit() override;

private:
    OutputPin* partner_ = nullptr;
};

class OutputPin : public PinBase {
public:
    std::int32_t sectionKind() const override { return eSectionOutputPin; }
    void getDefaultName(std::string& text) const override;
    InputPin* partner() const { return partner_; }
    void setPartner(InputPin* partner) { partner_ = partner; }

    // The wires that start here; kept by Wire itself.
    const std::vector<Wire*>& wires() const { return wires_; }
    std::size_t wireCount() const { return wires_.size(); }
    // Asks the owner of every starting wire to drop it.
    void disconnectAll();
    // Drops every wire first.
    void deinit() override;

private:
    friend class Wire;
    InputPin* partner_ = nullptr;
    std::vector<Wire*> wires_;
};

class AudioInputPin : public InputPin {
public:
    AudioInputPin() : owner_(*this) {}
    std::uint32_t typeBits() const override {
        return ePinInput | ePinAudio | (external_ ? ePinExternal : 0u);
    }
    WireOwner& wireOwner() override { return owner_; }

private:
    WireOwnerImpl<AudioWire> owner_;
};

class MidiInputPin : public InputPin {
public:
    MidiInputPin() : owner_(*this) {}
    std::uint32_t typeBits() const override { return ePinInput | ePinMidi | (external_ ? ePinExternal : 0u); }
    WireOwner& wireOwner() override { return owner_; }

private:
    WireOwnerImpl<MidiWire> owner_;
};

class AudioOutputPin : public OutputPin {
public:
    std::uint32_t typeBits() const override {
        return ePinOutput | ePinAudio | (external_ ? ePinExternal : 0u);
    }
};

class MidiOutputPin : public OutputPin {
public:
    std::uint32_t typeBits() const override {
        return ePinOutput | ePinMidi | (external_ ? ePinExternal : 0u);
    }
};

class ThroughputPinBase : public TOOLS::InitDeInitObject<ThroughputPinBase> {
public:
    virtual InputPin& inputPin() = 0;
    virtual OutputPin& outputPin() = 0;
    void deinit() override {
        inputPin().deinit();
        outputPin().deinit();
        TOOLS::InitDeInitObject<ThroughputPinBase>::deinit();
    }
};

template <class In, class Out> class ThroughputPin : public ThroughputPinBase {
public:
    ThroughputPin() {
        in_.setPartner(&out_);
        out_.setPartner(&in_);
    }
    In& inputPin() override { return in_; }
    Out& outputPin() override { return out_; }

private:
    In in_;
    Out out_;
};

using AudioThroughputPin = ThroughputPin<AudioInputPin, AudioOutputPin>;
using MidiThroughputPin = ThroughputPin<MidiInputPin, MidiOutputPin>;

// An ordered list of owned pin pairs; the index is the pin number within the list.
class PinListBase {
public:
    PinListBase() = default;
    PinListBase(const PinListBase&) = delete;
    PinListBase& operator=(const PinListBase&) = delete;
    virtual ~PinListBase();

    std::size_t count() const { return pairs_.size(); }
    // Null past the end.
    ThroughputPinBase* at(std::size_t index) const { return index < pairs_.size() ? pairs_[index] : nullptr; }
    InputPin* inputAt(std::size_t index) const {
        return index < pairs_.size() ? &pairs_[index]->inputPin() : nullptr;
    }
    OutputPin* outputAt(std::size_t index) const {
        return index < pairs_.size() ? &pairs_[index]->outputPin() : nullptr;
    }
    // Removes the last pair while there are more than count, appends while there are fewer.
    void resize(std::size_t count, ThroughputLayer* layer);
    // Index clamped to the count; the new pair is initialised with both halves attached.
    void createPairAt(std::size_t index, ThroughputLayer* layer);
    // False past the end. Disconnects both halves, then releases the pair.
    bool removeAt(std::size_t index);
    // Releases every pair, from the first (a layer's tear-down order).
    void clear();

protected:
    virtual ThroughputPinBase* newPair() const = 0;

private:
    std::vector<ThroughputPinBase*> pairs_;
};

template <class T> class PinList : public PinListBase {
protected:
    ThroughputPinBase* newPair() const override { return new T; }
};

} // namespace OV::V2IMPORT::DESC
