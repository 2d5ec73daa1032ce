// Mixer channels: the channel slot, the channel strip with its wiring, the channel module with its
// "Mixer" page, and the aux sends.
#include "importer/model/MixerChannel_V2IMPORT.h"

#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/RecursiveWalk_V2IMPORT.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/Connections_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace OV::V2IMPORT::DESC {

namespace {

// MIDI filter and modifier with their variables as properties.
constexpr std::int32_t midiFilterTypeId = 6;
constexpr std::int32_t midiModifierTypeId = 8;
// propagate() hands assignments 3 to 6 of the "Mixer" page to the first four aux sends; further
// sends get none.
constexpr std::size_t auxAssignmentCount = 4;

// The assignments of the "Mixer" page and the channel parameters they drive.
struct PageRow {
    // Position of the assignment on the page, as passed to ControllerPage::assignment().
    std::int32_t assignment;
    std::uint32_t parameter;
};
// Positions 3 to 6 are left out on purpose of this table: propagate() fills them from the aux
// sends.
constexpr PageRow mixerPageRows[] = {
    {0, stageVolumeId}, {1, stagePanId},  {2, stageInputVolumeId},
    {8, channelOnId},   {9, stageMuteId}, {10, channelSoloId},
};

// Null when there is no engine or no factory, so callers must cope with a missing module.
Module* makeModule(Engine* engine, std::int32_t typeId) {
    ObjectFactory* factory = engine ? engine->factory() : nullptr;
    return factory ? factory->create(typeId) : nullptr;
}

// Each of the four lists of `layer` made at least as long as `counts` says, new pairs at the end.
void growPins(ThroughputLayer& layer, const std::array<std::size_t, 4>& counts) {
    // The order of the lists must match pinCounts(), since counts are paired with lists by index
    // alone.
    PinListBase* lists[] = {&layer.audioInputs(), &layer.audioOutputs(), &layer.midiInputs(),
                            &layer.midiOutputs()};
    // Lists that are already longer are left alone, so existing pins and their wires are never cut
    // off here.
    for (std::size_t k = 0; k < 4; ++k)
        if (lists[k]->count() < counts[k]) lists[k]->resize(counts[k], &layer);
}

std::array<std::size_t, 4> pinCounts(const ThroughputLayer& layer) {
    return {layer.audioInputs().count(), layer.audioOutputs().count(), layer.midiInputs().count(),
            layer.midiOutputs().count()};
}

// Makes the source the input's only one. A null source leaves the input disconnected, and a null
// input is ignored, so callers can pass pins that may not exist.
void feed(InputPin* input, OutputPin* source) {
    if (!input) return;
    input->disconnectAll();
    if (source) input->connect(source);
}

} // namespace

// A slot that is its own link master leads the link and does not count as linked.
bool isLinkedSlot(const SlotBase* slot) {
    return slot && slot->linkMaster() && slot->linkMaster() != slot;
}

// ---- MixerChannelSlot ----

void MixerChannelSlot::attach(Structure* parent, std::int32_t kind) {
    SlotBase::attach(parent, kind);
    // One audio input, one audio output, one MIDI input and no MIDI output; synchronisePins() and
    // propagate() add pins later when the channel needs more.
    resizePins(1, 1, 1, 0);
}

void MixerChannelSlot::build() {
    SlotBase::build();
    if (Module* channel = makeModule(engine_, channelModuleTypeId)) setModule(channel);
}

MixerChannelModule* MixerChannelSlot::channelModule() const {
    return dynamic_cast<MixerChannelModule*>(module());
}

// The master flag wins over the channel type. A slot without a channel module is named as an
// input.
void MixerChannelSlot::getDefaultName(std::string& text) const {
    MixerChannelModule* channel = channelModule();
    MixerChannelStructure* strip = channel ? channel->channelStructure() : nullptr;
    if (strip && strip->isMaster()) {
        text = "Master";
        return;
    }
    switch (channel ? channel->channelType() : eChannelInput) {
    case eChannelSource:
        text = "Source";
        break;
    case eChannelGroup:
        text = "Group";
        break;
    default:
        text = "Input";
        break;
    }
}

// Numbers are 1-based and padded to two digits: the third slot holding "Bass" reads "03. Bass".
// The number is 00 when the slot is not found in a parent structure.
std::string MixerChannelSlot::pinLabel() const {
    std::size_t position = 0;
    if (auto* mixer = dynamic_cast<Structure*>(parent_)) {
        for (std::size_t i = 0; i < mixer->childCount(); ++i)
            if (mixer->slotAt(i) == this) position = i + 1;
    }
    std::string name;
    if (Module* held = module()) held->getDisplayName(name);
    return fmt::format("{:02d}. {}", position, name);
}

void MixerChannelSlot::outputPinName(const OutputPin&, std::string& text) const {
    text = pinLabel();
}

void MixerChannelSlot::inputPinName(const InputPin&, std::string& text) const {
    text = pinLabel();
}

// ---- MixerChannelStructure ----

void MixerChannelStructure::attach(ThroughputLayer* parentModule) {
    Structure::attach(parentModule);
    if (!parentModule) return;
    // At least one MIDI output is kept even if the channel has none, because updateStageOrder()
    // ends the MIDI chain on it.
    resizePins(parentModule->audioInputs().count(), parentModule->audioOutputs().count(),
               parentModule->midiInputs().count(),
               std::max<std::size_t>(parentModule->midiOutputs().count(), 1));
}

// The change bracket holds back updateStageOrder() until all four stages are in place, so the
// chain is wired once instead of after each insertion.
void MixerChannelStructure::build() {
    beginChange();
    Engine* owner = engine();
    // The input stage has to come first: MixerChannelModule::build() looks it up at slot 0.
    insertSlot(childCount(), nullptr, eSlotLeading, makeModule(owner, ChannelInputStage::factoryTypeId));
    midiFilterIndex_ = insertSlot(childCount(), nullptr, eSlotLeading, makeModule(owner, midiFilterTypeId));
    midiModifierIndex_ =
        insertSlot(childCount(), nullptr, eSlotLeading, makeModule(owner, midiModifierTypeId));
    insertSlot(childCount(), nullptr, eSlotTrailing, makeModule(owner, ChannelOutputStage::factoryTypeId));
    // Must be set before endChange(), because updateStageOrder() returns at once on a strip that
    // is not built.
    built_ = true;
    if (parent_) {
        connectViews(outside(), parent_->inside());
        connectViews(parent_->inside(), outside());
    }
    endChange();
}

// Clearing built_ and raising the nesting stop the removals below from rewiring a half-empty strip
// or looking up the mixer. The slot pointers are dropped first, since the slots they name are
// about to go.
void MixerChannelStructure::deinit() {
    built_ = false;
    auxSends_.clear();
    outputStage_ = nullptr;
    selectedSlot_ = nullptr;
    ++changeNesting_;
    while (childCount() > 0)
        removeSlot(0);
    Structure::deinit();
}

// Asks upwards, so strip, module and slot share one default name; the slot decides it from the
// master flag and the channel type.
void MixerChannelStructure::getDefaultName(std::string& text) const {
    if (parent_) parent_->getDefaultName(text);
}

MixerChannelModule* MixerChannelStructure::channelModule() const {
    return dynamic_cast<MixerChannelModule*>(parent_);
}

// Climbs from the channel module to its slot, the mixer's structure and the mixer module. A
// missing step or a parent of another type gives null, so callers must test the result.
MixerModule* MixerChannelStructure::mixer() const {
    ThroughputLayer* slot = parent_ ? parent_->parent() : nullptr;
    ThroughputLayer* mixerStructure = slot ? slot->parent() : nullptr;
    return mixerStructure ? dynamic_cast<MixerModule*>(mixerStructure->parent()) : nullptr;
}

// Only the outermost end rewires: from a nesting of 2 the inner call goes to 1 and does nothing,
// the outer one goes to 0 and updates. The count never drops below zero.
void MixerChannelStructure::endChange() {
    if (changeNesting_ > 0) --changeNesting_;
    if (changeNesting_ < 1) updateStageOrder();
}

bool MixerChannelStructure::hasLinkedSlot() const {
    const std::size_t first = leadingChildrenOfKind1();
    for (std::size_t n = 0; n < countChildrenOfKind2(); ++n)
        if (isLinkedSlot(slotAt(first + n))) return true;
    return false;
}

// A strip with a linked slot cannot be master. Asking for it then counts as false, so a strip that
// was master loses the flag and the mixer's master volume is applied again.
void MixerChannelStructure::setUseAsMaster(bool flag, AB::eThread mode) {
    if (flag && hasLinkedSlot()) flag = false;
    if (flag == master_) return;
    master_ = flag;
    if (MixerModule* owner = mixer()) owner->applyMasterVolume(mode);
}

// Remembers the selected slot itself rather than its row, because rows shift when slots are
// inserted, moved or removed. updateStageOrder() turns the slot back into a row afterwards.
void MixerChannelStructure::beforeChange() {
    selectedSlot_ = nullptr;
    // Neither while the strip is set up nor while it is taken down: the mixer may be going too.
    MixerModule* owner = built_ ? mixer() : nullptr;
    if (!owner || !parent_) return;
    auto* selected = dynamic_cast<Property<int>*>(owner->findProperty(mixerSelectedChannelId));
    auto* selectedSlot = dynamic_cast<Property<int>*>(owner->findProperty(mixerSelectedSlotId));
    auto* mixerStructure =
        dynamic_cast<Structure*>(parent_->parent() ? parent_->parent()->parent() : nullptr);
    if (!selected || !selectedSlot || !mixerStructure) return;
    const std::int32_t channelIndex = selected->getValue();
    // parent_->parent() is this channel's slot, so the selection is kept only when the mixer's
    // selected channel is this one.
    if (channelIndex < 0 ||
        mixerStructure->slotAt(static_cast<std::size_t>(channelIndex)) != parent_->parent())
        return;
    const std::int32_t row = selectedSlot->getValue();
    // Rows count from the first ordinary slot: with three leading slots, row 1 is slot 4.
    if (row >= 0) selectedSlot_ = slotAt(leadingChildrenOfKind1() + static_cast<std::size_t>(row));
}

void MixerChannelStructure::afterChange() {
    // A single change outside a bracket is wired at once; inside one, endChange() does it.
    if (changeNesting_ < 1) updateStageOrder();
}

// Rebuilds the strip's wiring from the current slot order: first the serial chain, then the aux
// sends that branch off it, last the channel type and the mixer's selected row. Inputs are
// disconnected before being fed, so repeated runs do not pile up wires.
void MixerChannelStructure::updateStageOrder() {
    if (!built_ || changeNesting_ > 0) return;
    const std::size_t first = leadingChildrenOfKind1();
    const std::size_t ordinary = countChildrenOfKind2();
    bool linked = false;
    for (std::size_t n = 0; n < ordinary; ++n) {
        SlotBase* slot = slotAt(first + n);
        // Set on each pass, so ordinary slots inserted since the last one get the flag too.
        slot->setStreamed(true);
        linked = linked || isLinkedSlot(slot);
    }

    // The serial chain over every slot but the aux sends.
    std::vector<SlotBase*> chain;
    for (std::size_t i = 0; i < childCount(); ++i) {
        SlotBase* slot = slotAt(i);
        if (slot && std::find(auxSends_.begin(), auxSends_.end(), slot) == auxSends_.end())
            chain.push_back(slot);
    }
    // Seen from inside, the strip's inputs are outputs; they are the sources that start the chain.
    OutputPin* audio = inside().audioOutput(0);
    OutputPin* midi = inside().midiOutput(0);
    for (SlotBase* slot : chain) {
        feed(slot->outside().audioInput(0), audio);
        audio = slot->outside().audioOutput(0);
        // A slot without MIDI pins is bypassed: the last MIDI source is carried on to the next
        // slot that has an input.
        if (slot->outside().midiInput(0)) feed(slot->outside().midiInput(0), midi);
        if (slot->outside().midiOutput(0)) midi = slot->outside().midiOutput(0);
    }
    // The last sources end on the strip's own outputs, which are inputs when seen from inside.
    feed(inside().audioInput(0), audio);
    feed(inside().midiInput(0), midi);

    // Looked up anew each time, since slots may have moved or gone. The search starts after the
    // ordinary slots and takes the first output stage it meets.
    outputStage_ = nullptr;
    for (std::size_t i = first + ordinary; i < childCount() && !outputStage_; ++i) {
        SlotBase* slot = slotAt(i);
        if (slot && slot->module() && slot->module()->objectTypeId() == ChannelOutputStage::factoryTypeId)
            outputStage_ = slot;
    }

    // Has to follow the serial chain, because a pre-fader send taps the wire the chain has just
    // put on the output stage's input.
    for (std::size_t k = 0; k < auxSends_.size(); ++k) {
        SlotBase* send = auxSends_[k];
        InputPin* input = send->outside().audioInput(0);
        if (!input) continue;
        input->disconnectAll();
        auto* stage = dynamic_cast<AuxStage*>(send->module());
        if (outputStage_) {
            InputPin* stageInput = outputStage_->outside().audioInput(0);
            // The pre-fader source is whatever feeds the output stage, accepted only if exactly
            // one wire does.
            OutputPin* preFader = stageInput && stageInput->wires().size() == 1
                                      ? stageInput->wires().front()->source()
                                      : nullptr;
            // A send whose module is not an AuxStage is fed after the fader. With no source found,
            // its input stays disconnected.
            OutputPin* source =
                stage && stage->isPreFader() ? preFader : outputStage_->outside().audioOutput(0);
            if (source) input->connect(source);
        }
        // Output 0 carries the channel itself, so send k leaves on output k + 1: the second send
        // uses output 2.
        feed(inside().audioInput(k + 1), send->outside().audioOutput(0));
    }

    MixerChannelModule* channel = channelModule();
    // A linked slot turns the channel into a source channel; removing the link does not set the
    // type back here.
    if (linked && channel) channel->setChannelType(eChannelSource, AB::eThreadImmediate);
    if (selectedSlot_) {
        // The remembered pointer is only compared, never followed, so a slot that has been removed
        // is harmless: find() then yields chain.size() and the row stays as it is. With three
        // leading slots, chain index 4 is written as row 1.
        const std::size_t index = std::find(chain.begin(), chain.end(), selectedSlot_) - chain.begin();
        MixerModule* owner = mixer();
        auto* selectedSlot =
            owner ? dynamic_cast<Property<int>*>(owner->findProperty(mixerSelectedSlotId)) : nullptr;
        if (selectedSlot && index < chain.size() && index >= first)
            selectedSlot->setValue(static_cast<std::int32_t>(index - first), AB::eThreadImmediate);
    }
}

// Records the order of the modules in the serial chain as pairs of neighbours. Empty, bypassed and
// linked slots and aux sends are passed over without breaking it: for A, a bypassed B and C, the
// pair recorded is C with A.
void MixerChannelStructure::linkRegistration(RecursiveWalk& walk) {
    Module* previous = nullptr;
    for (std::size_t i = 0; i < childCount(); ++i) {
        SlotBase* slot = slotAt(i);
        if (!slot || !slot->module() || slot->isBypassed() || isLinkedSlot(slot)) continue;
        if (std::find(auxSends_.begin(), auxSends_.end(), slot) != auxSends_.end()) continue;
        if (previous) walk.recordSuccessor(slot->module(), previous);
        previous = slot->module();
    }
}

void MixerChannelStructure::registerProperties() {
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

// Brings slot, channel module and strip to common pin counts by growing the smaller side, then
// wires each border both ways. It runs from the slot inwards and goes back out if the strip has
// added pins.
void MixerChannelModule::synchronisePins() {
    auto withSlot = [this] {
        if (!parent_) return;
        // Taken before the module grows, so the slot is compared with the module's own counts;
        // both sides end at the larger one.
        const std::array<std::size_t, 4> mine = pinCounts(*this);
        growPins(*this, pinCounts(*parent_));
        growPins(*parent_, mine);
        connectViews(outside(), parent_->inside());
        connectViews(parent_->inside(), outside());
    };
    withSlot();
    MixerChannelStructure* strip = channelStructure();
    if (!strip) return;
    // Noted after the slot's turn, so the comparison at the end shows only what the strip added.
    const std::array<std::size_t, 4> before = pinCounts(*this);
    std::array<std::size_t, 4> stripCounts = pinCounts(*strip);
    // The strip keeps one MIDI output for its chain whatever the channel has.
    if (stripCounts[3] == 1) stripCounts[3] = 0;
    growPins(*strip, pinCounts(*this));
    growPins(*this, stripCounts);
    connectViews(strip->outside(), inside());
    connectViews(inside(), strip->outside());
    // Pins the strip gave the module reach the slot too.
    if (pinCounts(*this) != before) withSlot();
}

// Adds an aux send at the given place among the sends, or at the end if the index is too large.
// With addOutput a matching audio output is added to the slot, the module and the strip.
bool insertAuxSend(MixerChannelStructure& channel, std::size_t index, bool addOutput) {
    Engine* owner = channel.engine();
    // Tested before the change bracket opens, so a refused call leaves no nesting behind.
    if (!owner || !owner->factory()) return false;
    channel.beginChange();
    MixerChannelModule* module = channel.channelModule();
    ThroughputLayer* slot = module ? module->parent() : nullptr;
    if (addOutput) {
        // Output 0 is the channel's main output, so send 0 gets output 1. The position is limited
        // to the current count, which appends the pin when the layer has fewer outputs.
        for (ThroughputLayer* layer :
             {slot, static_cast<ThroughputLayer*>(module), static_cast<ThroughputLayer*>(&channel)})
            if (layer) layer->outside().insertAudioOutput(std::min(index + 1, layer->audioOutputs().count()));
    }
    auto* sendSlot = new DefaultSlot;
    const std::size_t position = std::min(index, channel.auxSends_.size());
    // Must be listed before endChange(), as updateStageOrder() keeps a slot out of the serial
    // chain only if it finds it here. Sends behind this position move up by one, and their outputs
    // with them.
    channel.auxSends_.insert(channel.auxSends_.begin() + static_cast<std::ptrdiff_t>(position), sendSlot);
    // The extra one steps over the output stage at the head of the trailing slots: with three
    // leading and two ordinary slots, the stage sits at 5 and the first send goes to 6.
    const std::size_t requested =
        channel.leadingChildrenOfKind1() + channel.countChildrenOfKind2() + position + 1;
    channel.insertSlot(requested, sendSlot, eSlotTrailing, owner->factory()->create(AuxStage::factoryTypeId));
    // The strip and the module, the module and its slot: wired to each other view to view both ways.
    if (module) module->synchronisePins();
    // Comes after the pins are synchronised, so the strip already has the output that the new send
    // is wired to.
    channel.endChange();
    return true;
}

// ---- MixerChannelModule ----

void MixerChannelModule::attach(ThroughputLayer* parentSlot) {
    if (!transport_) transport_ = new Transport;
    setOwnerModule(this);
    // The page containers and the merged page table are initialised before the module's own
    // attach, so they are ready for whatever that triggers.
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(containerCount); ++k)
        container(k)->init();
    ControllerPageOwner::init();
    mergedPages_.init();
    Module::attach(parentSlot);
    // The module starts with its slot's counts; without a slot its lists stay as they are.
    if (parentSlot)
        resizePins(parentSlot->audioInputs().count(), parentSlot->audioOutputs().count(),
                   parentSlot->midiInputs().count(), parentSlot->midiOutputs().count());
}

void MixerChannelModule::build() {
    // Has to come first: the lookups below need the strip, its stage slots and the filter and
    // modifier positions that the strip's build stores.
    StructureModule::build();
    MixerChannelStructure* strip = channelStructure();
    if (!strip) return;
    // Searched after the channel's own variables and its slot's: the strip's, the input and
    // output stages', the MIDI filter's and modifier's parameters; the strip's and the two stages'
    // properties.
    ParameterOwner::addSearchedOwner(static_cast<ParameterOwner*>(strip));
    PropertyOwner::addSearchedOwner(static_cast<PropertyOwner*>(strip));
    auto merge = [this](SlotBase* slot, bool properties) {
        Module* held = slot ? slot->module() : nullptr;
        // A stage the factory could not make is left out of the search, and its ids are then not
        // found through this module.
        if (!held) return;
        ParameterOwner::addSearchedOwner(static_cast<ParameterOwner*>(held));
        if (properties) PropertyOwner::addSearchedOwner(static_cast<PropertyOwner*>(held));
    };
    merge(strip->slotAt(0), true);
    merge(strip->outputStageSlot(), true);
    merge(strip->slotAt(strip->midiFilterIndex()), false);
    merge(strip->slotAt(strip->midiModifierIndex()), false);
}

void MixerChannelModule::deinit() {
    // The structure goes first, while the controller pages, the merged table and the transport
    // still exist.
    StructureModule::deinit();
    ControllerPageOwner::deinit();
    mergedPages_.deinit();
    delete transport_;
    transport_ = nullptr;
}

MixerChannelStructure* MixerChannelModule::channelStructure() const {
    return dynamic_cast<MixerChannelStructure*>(structure());
}

void MixerChannelModule::getDefaultName(std::string& text) const {
    if (parent_)
        parent_->getDefaultName(text);
    else
        text.clear();
}

// The name is copied to all pins on the module's four lists; pins added later do not get it from
// here.
void MixerChannelModule::setName(const std::string& text) {
    StructureModule::setName(text);
    for (std::size_t i = 0; i < audioInputs().count(); ++i)
        audioInputs().inputAt(i)->setName(text);
    for (std::size_t i = 0; i < audioOutputs().count(); ++i)
        audioOutputs().outputAt(i)->setName(text);
    for (std::size_t i = 0; i < midiInputs().count(); ++i)
        midiInputs().inputAt(i)->setName(text);
    for (std::size_t i = 0; i < midiOutputs().count(); ++i)
        midiOutputs().outputAt(i)->setName(text);
}

using ChannelTypeProperty = Property<PUBLIC::CHANNEL_PROPERTIES::eChannelTypes>;

// Falls back to the input type when the property is not registered or has another value type.
std::int32_t MixerChannelModule::channelType() const {
    auto* property = dynamic_cast<ChannelTypeProperty*>(PropertyOwner::findVariable(channelTypeId));
    return property ? static_cast<std::int32_t>(property->getValue()) : eChannelInput;
}

void MixerChannelModule::setChannelType(std::int32_t type, AB::eThread mode) {
    if (auto* property = dynamic_cast<ChannelTypeProperty*>(PropertyOwner::findVariable(channelTypeId)))
        property->setValue(static_cast<PUBLIC::CHANNEL_PROPERTIES::eChannelTypes>(type), mode);
}

void MixerChannelModule::pagesDidChange(std::int32_t changed) {
    ControllerPageOwner::pagesDidChange(changed);
    // Page changes may arrive before attach() has initialised the table or after deinit(); they
    // are ignored then.
    if (mergedPages_.state() != StateInitialised) return;
    IndexSelectingType& table = mergedPages_.table();
    table.clearEntries();
    int position = 0;
    // Container 1, which holds the "Mixer" page, is listed before container 0, and numbering runs
    // on across both: one page there and two in container 0 give positions 0, 1 and 2.
    for (std::int32_t k : {1, 0})
        for (ControllerPage* page : container(k)->pages()) {
            std::string name;
            page->getName(name);
            if (name.empty()) page->getDefaultName(name);
            table.addValue(position, name, position == 0, page);
            ++position;
        }
    // Without any pages there is no first entry to mark, so the table is reset instead.
    if (position == 0) table.reset();
    mergedPages_.tableChanged();
}

// Completes the channel in three steps: the slot gets the inputs it lacks, the "Mixer" page is
// made if there is none, and the aux volumes are put on that page. The base call comes last so
// that it meets the finished channel.
void MixerChannelModule::propagate() {
    MixerChannelStructure* strip = channelStructure();
    // The slot carries every audio and MIDI input the module has, wired one to one.
    if (auto* slot = dynamic_cast<SlotBase*>(parent_)) {
        // Each turn adds one pair at the end and wires it to the module's input of the same index,
        // so earlier wires are not touched.
        while (slot->audioInputs().count() < audioInputs().count()) {
            const std::size_t n = slot->audioInputs().count();
            slot->audioInputs().createPairAt(n, slot);
            connectPins(*outside().audioInput(n), *slot->inside().audioOutput(n));
        }
        while (slot->midiInputs().count() < midiInputs().count()) {
            const std::size_t n = slot->midiInputs().count();
            slot->midiInputs().createPairAt(n, slot);
            connectPins(*outside().midiInput(n), *slot->inside().midiOutput(n));
        }
    }

    ControllerPageContainer* fixed = container(1);
    // The page is made only when the container is empty, so a page already there keeps its name
    // and assignments.
    if (fixed && fixed->pages().empty()) {
        auto* page = new ControllerPage(this, 1);
        page->setEngineLink(engine());
        insertPage(page, -1);
        page->setName("Mixer");
        // Called after the page has its name, so that the merged table lists it as "Mixer".
        pagesDidChange(1);
        for (const PageRow& row : mixerPageRows) {
            ControllerAssignment* assignment = page->assignment(row.assignment);
            // The stage ids are found through the owners that build() added to the search. A row
            // whose parameter or assignment is missing is skipped.
            ParameterBase* target = findParameter(row.parameter);
            if (assignment && target) addDestinationToAssignment(*assignment, *target, 1);
        }
    }
    if (strip && fixed && !fixed->pages().empty()) {
        ControllerPage* page = fixed->pages().front();
        for (std::size_t k = 0; k < std::min(auxAssignmentCount, strip->auxSends().size()); ++k) {
            Module* send = strip->auxSends()[k]->module();
            ParameterBase* volume = send ? send->findParameter(stageVolumeId) : nullptr;
            // Sends 0 to 3 take assignments 3 to 6, the gap left in mixerPageRows.
            ControllerAssignment* assignment = page->assignment(static_cast<std::int32_t>(k + 3));
            if (!volume || !assignment) continue;
            // One other assignment driving the send already: this one takes its destinations over.
            std::vector<ControllerAssignment*> others;
            for (std::int32_t c = 0; c < static_cast<std::int32_t>(containerCount); ++c)
                for (ControllerPage* other : container(c)->pages())
                    for (ControllerAssignment* driving : other->assignmentsTargeting(volume))
                        if (driving != assignment) others.push_back(driving);
            // Only a single other driver is taken over. With none or several, those stay as they
            // are and the send's volume is added to this assignment directly.
            if (others.size() == 1) {
                ControllerAssignment& previous = *others.front();
                assignment->clear();
                // Always removes the front destination, so the loop ends when the list is empty; a
                // destination without a target is dropped rather than moved.
                while (!previous.destinations().empty()) {
                    if (VariableBase* target = previous.destinations().front()->target())
                        addDestinationToAssignment(*assignment, *target, 1);
                    removeAssignmentDestination(previous, 0);
                }
                restreamParameterHeader(previous, *assignment);
            } else {
                addDestinationToAssignment(*assignment, *volume, 0);
            }
            // Names count from one: the first send reads "Aux 1" and "Aux Volume 1". They are
            // written on each pass, after a takeover as well.
            if (auto* shortName = dynamic_cast<Property<std::string>*>(assignment->findProperty(5)))
                shortName->setValue(fmt::format("Aux {}", k + 1), AB::eThreadImmediate);
            if (auto* longName = dynamic_cast<Property<std::string>*>(assignment->findProperty(6)))
                longName->setValue(fmt::format("Aux Volume {}", k + 1), AB::eThreadImmediate);
        }
    }
    ThroughputLayer::propagate();
}

void MixerChannelModule::registerParameters() {
    Module::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void MixerChannelModule::registerProperties() {
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

} // namespace OV::V2IMPORT::DESC
