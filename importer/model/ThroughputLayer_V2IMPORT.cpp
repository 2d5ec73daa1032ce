// Throughput layers: their views, pin lists, path steps and the 'lays' layout chunk.
#include "importer/model/ThroughputLayer_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

namespace {
// A document asking for more pins than this in one list is treated as damaged.
constexpr std::uint32_t maximumLayoutPins = 4096;
} // namespace

// Holds a layer's four pin lists, shows them through an outside and an inside view, and reads and
// writes the layer's pin counts and wires. attachViews ties both views to the layer; a view
// without a layer answers 0 or null. readLayerState takes the publisher's state first, then
// structure, children and connections, each of the outer two only when its flag is set. Wires are
// stored as tree paths, and the child numbers those paths rely on come from indexOfChild and are
// turned back into sections by childSection.
std::size_t ThroughputLayerView::audioInputCount() const {
    return layer_ ? audioInputList()->count() : 0;
}
std::size_t ThroughputLayerView::audioOutputCount() const {
    return layer_ ? audioOutputList()->count() : 0;
}
std::size_t ThroughputLayerView::midiInputCount() const {
    return layer_ ? midiInputList()->count() : 0;
}
std::size_t ThroughputLayerView::midiOutputCount() const {
    return layer_ ? midiOutputList()->count() : 0;
}

bool ThroughputLayerView::removeFrom(PinListBase* list, std::size_t index) {
    // Checked before the first message, so a refused removal announces nothing.
    if (!layer_ || index >= list->count()) return false;
    layer_->notify(eMessageBeforeRemove);
    list->removeAt(index);
    layer_->notify(eMessageAfterRemove);
    return true;
}

bool ThroughputLayerView::removeAudioOutput(std::size_t index) {
    // The layer is tested here as well because choosing the list already goes through it.
    return layer_ && removeFrom(audioOutputList(), index);
}
bool ThroughputLayerView::removeAudioInput(std::size_t index) {
    return layer_ && removeFrom(audioInputList(), index);
}
bool ThroughputLayerView::removeMidiOutput(std::size_t index) {
    return layer_ && removeFrom(midiOutputList(), index);
}
bool ThroughputLayerView::removeMidiInput(std::size_t index) {
    return layer_ && removeFrom(midiInputList(), index);
}

InputPin* ThroughputLayerView::audioInput(std::size_t index) const {
    return layer_ ? audioInputList()->inputAt(index) : nullptr;
}
OutputPin* ThroughputLayerView::audioOutput(std::size_t index) const {
    return layer_ ? audioOutputList()->outputAt(index) : nullptr;
}
InputPin* ThroughputLayerView::midiInput(std::size_t index) const {
    return layer_ ? midiInputList()->inputAt(index) : nullptr;
}
OutputPin* ThroughputLayerView::midiOutput(std::size_t index) const {
    return layer_ ? midiOutputList()->outputAt(index) : nullptr;
}

PinListBase* ThroughputLayer::OutsideView::audioInputList() const {
    return &layer()->audioInputs();
}
PinListBase* ThroughputLayer::OutsideView::audioOutputList() const {
    return &layer()->audioOutputs();
}
PinListBase* ThroughputLayer::OutsideView::midiInputList() const {
    return &layer()->midiInputs();
}
PinListBase* ThroughputLayer::OutsideView::midiOutputList() const {
    return &layer()->midiOutputs();
}
PinListBase* ThroughputLayer::InsideView::audioInputList() const {
    // Inside, the roles swap: what enters the layer is a source for its contents, and what leaves
    // it is a destination. audioInput(0) of this view is thus the input pin of the first audio
    // output pair.
    return &layer()->audioOutputs();
}
PinListBase* ThroughputLayer::InsideView::audioOutputList() const {
    return &layer()->audioInputs();
}
PinListBase* ThroughputLayer::InsideView::midiInputList() const {
    return &layer()->midiOutputs();
}
PinListBase* ThroughputLayer::InsideView::midiOutputList() const {
    return &layer()->midiInputs();
}

bool ThroughputLayer::OutsideView::insertAudioOutput(std::size_t index) {
    ThroughputLayer* owner = layer();
    // An index equal to the count appends: with 2 outputs, 0 to 2 are accepted and 3 is refused
    // before any message.
    if (!owner || index > owner->audioOutputs().count()) return false;
    owner->notify(eMessageBeforeInsert);
    owner->audioOutputs().createPairAt(index, owner);
    owner->notify(eMessageAfterInsert);
    return true;
}

bool ThroughputLayer::OutsideView::insertMidiOutput(std::size_t index) {
    ThroughputLayer* owner = layer();
    if (!owner || index > owner->midiOutputs().count()) return false;
    owner->notify(eMessageBeforeInsert);
    owner->midiOutputs().createPairAt(index, owner);
    owner->notify(eMessageAfterInsert);
    return true;
}

ThroughputLayer::~ThroughputLayer() = default;

void releaseGraphObject(ThroughputLayer* layer) {
    // The engine is the one attachViews stored, so a layer must have been attached before it is
    // released this way.
    if (layer) releaseGraphObject(layer->engine(), static_cast<Publisher*>(layer));
}

void ThroughputLayer::deinit() {
    // Each base is asked for its own state, so one that was not initialised is left alone.
    if (PropertyOwner::state() == StateInitialised) PropertyOwner::deinit();
    if (ParameterOwner::state() == StateInitialised) ParameterOwner::deinit();
    if (Publisher::state() == StateInitialised) Publisher::deinit();
    audioInputs_.clear();
    audioOutputs_.clear();
    midiInputs_.clear();
    midiOutputs_.clear();
}

void ThroughputLayer::attachViews(ThroughputLayer* parent, Engine* engine) {
    inside_.setLayer(this);
    outside_.setLayer(this);
    parent_ = parent;
    engine_ = engine;
}

Transport* ThroughputLayer::transport() const {
    // Climbs through the parents until an override answers; a layer without a parent ends the
    // search with null.
    return parent_ ? parent_->transport() : nullptr;
}

std::string ThroughputLayer::className() const {
    return parent_ ? parent_->className() : std::string();
}

void ThroughputLayer::outputPinName(const OutputPin&, std::string& text) const {
    text = "None";
}
void ThroughputLayer::inputPinName(const InputPin&, std::string& text) const {
    text = "None";
}

void ThroughputLayer::propagate() {
    // Null children are passed over. An override that still wants its children reached has to call
    // this one or walk them itself.
    for (std::size_t i = 0; i < childCount(); ++i)
        if (ThroughputLayer* layer = child(i)) layer->propagate();
}

void ThroughputLayer::writeLayout(GP::Stream& stream) {
    stream.writeUInt32(layoutChunkTag);
    stream.writeUInt32(1);
    // The four counts carry no labels: their order must match the arguments readLayout hands to
    // resizePins.
    stream.writeUInt32(static_cast<std::uint32_t>(audioInputs_.count()));
    stream.writeUInt32(static_cast<std::uint32_t>(audioOutputs_.count()));
    stream.writeUInt32(static_cast<std::uint32_t>(midiInputs_.count()));
    stream.writeUInt32(static_cast<std::uint32_t>(midiOutputs_.count()));
}

bool ThroughputLayer::readLayout(GP::Stream& stream) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != layoutChunkTag || version != 1) return false;
    std::uint32_t counts[4];
    for (std::uint32_t& count : counts)
        count = stream.readUInt32();
    if (stream.hasFailed()) return false;
    // All four counts are checked before any list is resized, so a refused chunk leaves the pins
    // as they were. 4096 passes and 4097 does not.
    for (std::uint32_t count : counts)
        if (count > maximumLayoutPins) return false;
    resizePins(counts[0], counts[1], counts[2], counts[3]);
    return true;
}

bool ThroughputLayer::readLayerState(GP::Stream& stream, std::uint32_t flags) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != layerChunkTag || version != 1) return false;
    if (!DefaultPublisher::read(stream, flags)) return false;
    if ((flags & TOOLS::eStreamStructure) && !readStructure(stream)) return false;
    // The children follow whatever the flags: a state read in parts (structure, then variables, then
    // connections) reaches theirs in each part.
    for (std::size_t i = 0; i < childCount(); ++i) {
        // Children of the module recursion kind are not read here; any other child that fails ends
        // the whole read.
        ThroughputLayer* layer = child(i);
        if (layer && layer->recursionKind() != eRecursionModule && !layer->read(stream, flags)) return false;
    }
    // Connections come last, because resolving a path walks into the children, whose own read may
    // just have changed them.
    if ((flags & TOOLS::eStreamConnections) && !readConnections(stream)) return false;
    return !stream.hasFailed();
}

std::vector<InputPin*> ThroughputLayer::innerDestinationPins() const {
    std::vector<InputPin*> pins;
    // Audio comes before MIDI. When this list drives a connections chunk the order is part of the
    // format, since entries are matched to pins by position alone.
    for (const PinListBase* list :
         {static_cast<const PinListBase*>(&audioOutputs_), static_cast<const PinListBase*>(&midiOutputs_)})
        for (std::size_t i = 0; i < list->count(); ++i)
            pins.push_back(list->inputAt(i));
    return pins;
}

void ThroughputLayer::writeLayerConnections(GP::Stream& stream, const std::vector<InputPin*>& pins,
                                            const ThroughputLayer* root) {
    // Paths are relative to the root, or to this layer without one; reading has to start from the
    // same place.
    auto* from = const_cast<TreePathSection*>(static_cast<const TreePathSection*>(root ? root : this));
    stream.writeUInt32(connectionsChunkTag);
    stream.writeUInt32(1);
    for (InputPin* pin : pins) {
        std::vector<TreePathNode*> sources;
        // Wires without a source or a path are dropped before the count is written, so the count
        // matches the entries that follow. A null pin still writes a count of 0, which keeps the
        // later pins in step.
        if (pin)
            for (Wire* wire : pin->wires())
                if (TreePathNode* path = wire->source() ? makeTreePath(wire->source(), from) : nullptr)
                    sources.push_back(path);
        stream.writeUInt32(static_cast<std::uint32_t>(sources.size()));
        for (TreePathNode* path : sources) {
            writeTreePath(stream, path);
            // The flag byte is written as 0, and the reader consumes it without using it.
            stream.writeUInt8(0);
        }
    }
}

bool ThroughputLayer::readLayerConnections(GP::Stream& stream, const std::vector<InputPin*>& pins,
                                           const ThroughputLayer* root) {
    auto* from = const_cast<TreePathSection*>(static_cast<const TreePathSection*>(root ? root : this));
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != connectionsChunkTag || version != 1) return false;
    for (InputPin* pin : pins) {
        // The document's wires replace the present ones. When the read fails further on, pins
        // already passed keep their new wires and later pins keep their old ones.
        if (pin) pin->disconnectAll();
        const std::uint32_t count = stream.readUInt32();
        // Each entry takes at least a path depth and the flag byte.
        if (stream.hasFailed() || !countFits(stream, count, 5)) return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Outside the chunk being read the count is not bounded by its bytes, and reads past
            // the document's last chunk give zeros (a path to the layer itself) without failing:
            // an entry that took fewer bytes than it needs ends the read.
            const std::int64_t before = stream.storage->tell64();
            TreePathNode* path = readTreePath(stream);
            stream.readUInt8();
            // An entry that began at position 100 must end at 105 or later.
            if (!path || stream.hasFailed() || stream.storage->tell64() < before + 5) return false;
            // A path that leads to no output pin is passed over without failing the read. The
            // entries of a null pin are consumed too, so the next pin's count is read from the
            // right place.
            auto* source = dynamic_cast<OutputPin*>(TreePath::resolve(from, path));
            if (pin && source) pin->connect(source);
        }
    }
    return true;
}

void ThroughputLayer::resizePins(std::size_t audioInputs, std::size_t audioOutputs, std::size_t midiInputs,
                                 std::size_t midiOutputs) {
    // The pairs belong to this layer, which is why each list is handed the layer along with its
    // new size.
    audioInputs_.resize(audioInputs, this);
    audioOutputs_.resize(audioOutputs, this);
    midiInputs_.resize(midiInputs, this);
    midiOutputs_.resize(midiOutputs, this);
}

void ThroughputLayer::notify(int message) {
    // Silent unless the publisher is initialised, so pins and slots can be changed before then
    // without messages.
    if (Publisher::state() == StateInitialised) publish(this, message, nullptr, AB::eThreadImmediate);
}

ThroughputPinBase* ThroughputLayer::pinPairAt(std::uint64_t number) const {
    for (const PinListBase* list :
         {static_cast<const PinListBase*>(&audioInputs_), static_cast<const PinListBase*>(&audioOutputs_),
          static_cast<const PinListBase*>(&midiInputs_), static_cast<const PinListBase*>(&midiOutputs_)}) {
        // The lists are numbered as one run. With 2 audio inputs and 3 audio outputs, number 4
        // becomes 2 after the first list and names the third audio output.
        if (number < list->count()) return list->at(static_cast<std::size_t>(number));
        number -= list->count();
    }
    return nullptr;
}

std::uint64_t ThroughputLayer::indexOfChild(const TreePathSection* section) const {
    if (!section) return 0;
    switch (section->sectionKind()) {
    case eSectionLayer:
        for (std::size_t i = 0; i < childCount(); ++i)
            if (child(i) == section) return i;
        // 0 means the first child as well as no match, so the caller must know that the section
        // belongs to this layer.
        return 0;
    case eSectionOutputPin:
    case eSectionInputPin: {
        // Counts through the lists in the same order as pinPairAt, and the two must change
        // together. Both pins of a pair share one number, and the section kind tells them apart:
        // with 2 audio inputs, either pin of the first audio output pair is 2.
        std::uint64_t number = 0;
        for (const PinListBase* list :
             {static_cast<const PinListBase*>(&audioInputs_), static_cast<const PinListBase*>(&audioOutputs_),
              static_cast<const PinListBase*>(&midiInputs_), static_cast<const PinListBase*>(&midiOutputs_)})
            for (std::size_t i = 0; i < list->count(); ++i, ++number)
                if (list->inputAt(i) == section || list->outputAt(i) == section) return number;
        return 0;
    }
    default:
        return variableIndexOfChild(section);
    }
}

TreePathSection* ThroughputLayer::childSection(std::int32_t kind, std::uint64_t index) const {
    switch (kind) {
    case eSectionLayer:
        // Compared before it is narrowed, so an oversized index gives null and cannot wrap onto a
        // real child.
        return index < childCount() ? child(static_cast<std::size_t>(index)) : nullptr;
    case eSectionOutputPin: {
        ThroughputPinBase* pair = pinPairAt(index);
        return pair ? &pair->outputPin() : nullptr;
    }
    case eSectionInputPin: {
        ThroughputPinBase* pair = pinPairAt(index);
        return pair ? &pair->inputPin() : nullptr;
    }
    default:
        // Kinds other than layers and pins are left to the variables, as in indexOfChild.
        return variableChildSection(kind, index);
    }
}

} // namespace OV::V2IMPORT::DESC
