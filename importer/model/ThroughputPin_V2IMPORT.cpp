// Pins, pin pairs and lists, and the wires between pins.
#include "importer/model/ThroughputPin_V2IMPORT.h"

#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/ThroughputLayer_V2IMPORT.h"

#include <algorithm>

namespace OV::V2IMPORT::DESC {

Wire::Wire(InputPin* destination, OutputPin* source) : source_(source), destination_(destination) {
    // The wire enters only the source's list here, so the source must not be null. The
    // destination's list is filled by WireOwner::connect.
    source_->wires_.push_back(this);
}

Wire::~Wire() {
    unlinkFromSource();
}

void Wire::unlinkFromSource() {
    // A second call does nothing, which lets disconnect unlink the wire first and the destructor
    // call this again.
    if (!source_) return;
    auto& list = source_->wires_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    source_ = nullptr;
}

void notifyWireChange(Wire& wire, int message) {
    // The destination pin's subscribers hear first. An end that is null is skipped.
    if (InputPin* destination = wire.destination())
        destination->publish(&wire, message, nullptr, AB::eThreadImmediate);
    if (OutputPin* source = wire.source()) source->publish(&wire, message, nullptr, AB::eThreadImmediate);
}

WireOwner::~WireOwner() {
    // Deinit emptied the list; a pin never attached still frees what it holds.
    for (Wire* wire : wires_)
        delete wire;
}

void WireOwner::deinit() {
    clearWires();
    InitDeInitObject<WireOwner>::deinit();
}

Engine* WireOwner::engine() const {
    return pin_.engine();
}

Wire* WireOwner::findWire(const OutputPin* source) const {
    for (Wire* wire : wires_)
        if (wire->source() == source) return wire;
    return nullptr;
}

bool WireOwner::connect(InputPin* destination, OutputPin* source) {
    if (!destination || !source || findWire(source)) return false;
    Wire* wire = createWire(destination, source);
    // The constructor has already put the wire in the source's list, while wires_ does not hold it
    // yet. For a first wire, subscribers to the before-message see one wire at the source and none
    // at the destination.
    beforeConnect(*wire);
    wires_.push_back(wire);
    afterConnect(*wire);
    changed_ = true;
    return true;
}

bool WireOwner::disconnect(OutputPin* source) {
    return disconnect(findWire(source));
}

bool WireOwner::disconnect(Wire* wire) {
    // The pointer is looked up before it is dereferenced, so null or a wire that ends at another
    // pin gives false and changes nothing.
    auto it = std::find(wires_.begin(), wires_.end(), wire);
    if (!wire || it == wires_.end()) return false;
    beforeDisconnect(*wire);
    wires_.erase(it);
    // The source still hears the after-message, so the wire leaves its list only afterwards.
    afterDisconnect(*wire);
    wire->unlinkFromSource();
    delete wire;
    changed_ = true;
    return true;
}

void WireOwner::clearWires() {
    while (!wires_.empty())
        disconnect(wires_.back());
}

Engine* PinBase::engine() {
    return layer_ ? layer_->engine() : nullptr;
}

TreePathSection* PinBase::parentSection() const {
    return layer_;
}

std::uint64_t PinBase::indexOfChild(const TreePathSection* child) const {
    if (!child || child->sectionKind() != eSectionProperty) return 0;
    const auto* property = dynamic_cast<const PropertyBase*>(child);
    // The id must lead back to the same object. A property of another pin with an equal id
    // therefore gives 0.
    return property && findProperty(property->id()) == property ? property->id() : 0;
}

TreePathSection* PinBase::childSection(std::int32_t kind, std::uint64_t index) const {
    // The range check comes before the narrowing; without it index 0x100000005 would find property
    // 5.
    if (kind != eSectionProperty || index > 0xFFFFFFFFu) return nullptr;
    return findProperty(static_cast<std::uint32_t>(index));
}

void PinBase::attachTo(ThroughputLayer* layer) {
    // Set before the two inits, because engine() and parentSection() answer from layer_.
    layer_ = layer;
    Publisher::init();
    PropertyOwner::init();
}

void PinBase::deinit() {
    if (PropertyOwner::state() == StateInitialised) PropertyOwner::deinit();
    if (Publisher::state() == StateInitialised) Publisher::deinit();
}

void InputPin::getDefaultName(std::string& text) const {
    if (layer_)
        layer_->inputPinName(*this, text);
    else
        text = "None";
}

void InputPin::deinit() {
    // Wires go while the publisher is still up, since dropping each one publishes through this
    // pin.
    wireOwner().deinit();
    PinBase::deinit();
}

void OutputPin::getDefaultName(std::string& text) const {
    if (layer_)
        layer_->outputPinName(*this, text);
    else
        text = "None";
}

void OutputPin::disconnectAll() {
    while (!wires_.empty()) {
        Wire* wire = wires_.back();
        // The destination's owner deletes the wire, which also shortens wires_. If it refuses,
        // unlinking shortens the list instead, so the loop still advances.
        if (!wire->destination() || !wire->destination()->disconnect(wire)) wire->unlinkFromSource();
    }
}

void OutputPin::deinit() {
    disconnectAll();
    PinBase::deinit();
}

PinListBase::~PinListBase() {
    for (ThroughputPinBase* pair : pairs_)
        delete pair;
}

void PinListBase::resize(std::size_t count, ThroughputLayer* layer) {
    // Trimming from the end keeps the numbers of the remaining pins: going from 4 to 2 removes
    // index 3, then 2.
    while (pairs_.size() > count)
        removeAt(pairs_.size() - 1);
    while (pairs_.size() < count)
        createPairAt(pairs_.size(), layer);
}

void PinListBase::createPairAt(std::size_t index, ThroughputLayer* layer) {
    ThroughputPinBase* pair = newPair();
    pair->init();
    // The wire owner needs its own init, as attachTo brings up only the publisher and the
    // properties.
    pair->inputPin().wireOwner().init();
    pair->inputPin().attachTo(layer);
    pair->outputPin().attachTo(layer);
    // With 3 pairs, index 9 is clamped to 3 and appends, while index 1 moves the later pairs up by
    // one.
    pairs_.insert(pairs_.begin() + static_cast<std::ptrdiff_t>(std::min(index, pairs_.size())), pair);
}

bool PinListBase::removeAt(std::size_t index) {
    if (index >= pairs_.size()) return false;
    ThroughputPinBase* pair = pairs_[index];
    pair->inputPin().disconnectAll();
    pair->outputPin().disconnectAll();
    // The pair leaves the list before its release, so the list's destructor cannot delete it
    // again.
    pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(index));
    releaseGraphObject(pair->inputPin().engine(), pair);
    return true;
}

void PinListBase::clear() {
    // Each removal moves the next pair down to index 0.
    while (!pairs_.empty())
        removeAt(0);
}

} // namespace OV::V2IMPORT::DESC
