// The engine's performance presets: set-up, the list rows of presets and pages, the page entries'
// subscriptions, the layers' monitor and the tear-down.
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"

#include "gp/CompressedStorage_GP.h"
#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPageOwner_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/Module_V2IMPORT.h"
#include "importer/model/PerformancePresetSlot_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"
#include "importer/model/ThroughputLayer_V2IMPORT.h"
#include "importer/model/ThroughputPin_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Keeps preset slots, page entries and layer modules in stored order, and mirrors slots and pages
// into published lists whose rows are placed through the two index maps. A changed slot or page
// reports to the manager, which rebuilds just the row concerned. Slots are owned here; pages and
// sound modules are plain pointers kept under a subscription and cleared when a deinitializing
// message arrives. setUp has to run before a read can fill the slots, and deinit undoes it while
// the lists can still announce. write and readContent go through the same fields in the same
// order, with the older layouts handled on the reading side.
void PerformancePresetsControllerPageContainer::deinit() {
    entries_.fill(nullptr);
    InitDeInitObject::deinit();
}

PerformancePresetsManager::PerformancePresetsManager() = default;

// Frees the slots when deinit has not done so. deinit nulls each pointer it deletes, so nothing is
// deleted twice.
PerformancePresetsManager::~PerformancePresetsManager() {
    for (PerformancePresetSlot*& slot : slots_) {
        delete slot;
        slot = nullptr;
    }
}

void PerformancePresetsManager::setUp(Engine* engine) {
    engine_ = engine;
    DefaultPublisher::init();
    layers_.init();
    pages_.init();
    for (PerformancePresetSlot*& slot : slots_) {
        slot = new PerformancePresetSlot(this);
        // engine() of the slot returns null until this call, so it comes before init.
        slot->setEngine(engine);
        slot->init();
    }
    for (std::size_t i = 0; i < layerCount; ++i) {
        // The rows have to exist before any layer is set or read, because layers_.size() is the
        // bound used there. Inserting at 0 each time is enough, as all the rows are null and their
        // order makes no difference.
        layers_.insertRow(0);
        layers_.setEntry(0, nullptr);
    }
    presetList_.init();
    for (std::size_t row = 0; row < presetCount; ++row) {
        // Rows follow the shown order and slots the stored order. If the map puts slot 5 at row 0,
        // row 0 gets the name of slot 5 here, and a later change of slot 5 goes back to row 0
        // through outsideOf.
        const auto slot = static_cast<std::size_t>(presetMap_.insideOf(static_cast<SlotIdentifier>(row)));
        presetList_.insertRow(PresetRow{slots_[slot]->presetName(), slots_[slot]->presetStored()}, row);
    }
    pageList_.init();
    // refreshPageRow sets rows but adds none, and returns at once while the list is not
    // initialised, so both steps come before the loop.
    pageList_.resize(PerformancePresetsControllerPageContainer::entryCount);
    for (std::size_t row = 0; row < PerformancePresetsControllerPageContainer::entryCount; ++row)
        refreshPageRow(static_cast<std::size_t>(pageMap_.insideOf(row)));
}

void PerformancePresetsManager::registerParameters() {
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void PerformancePresetsManager::registerProperties() {
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

// Without an int property under visiblePresetId the recall has no effect.
void PerformancePresetsManager::recallPreset(unsigned int preset) {
    // Recalling a preset makes it the visible one.
    if (auto* visible = dynamic_cast<Property<int>*>(findProperty(visiblePresetId)))
        visible->setValue(static_cast<int>(preset), AB::eThreadCurrent);
}

PerformancePresetSlot* PerformancePresetsManager::presetSlot(std::size_t index) const {
    return index < slots_.size() ? slots_[index] : nullptr;
}

// Counts the slots that exist: 0 before setUp and after deinit, 128 in between.
std::size_t PerformancePresetsManager::presetSlotCount() const {
    std::size_t count = 0;
    for (const PerformancePresetSlot* slot : slots_)
        count += slot ? 1 : 0;
    return count;
}

// A slot does not know its own index, so it is found by address. The index found is the stored
// one, which refreshPresetRow turns into a row.
void PerformancePresetsManager::presetSlotChanged(const PerformancePresetSlot* slot) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] == slot) {
            refreshPresetRow(i);
            return;
        }
}

void PerformancePresetsManager::refreshPresetRow(std::size_t slot) {
    // Slots are made before the list in setUp and deleted after it in deinit. A change reported in
    // those spans has no row to go to and is dropped; setUp fills the rows afterwards from the
    // slots.
    if (presetList_.state() != StateInitialised || !slots_[slot]) return;
    const auto row = static_cast<std::size_t>(presetMap_.outsideOf(static_cast<SlotIdentifier>(slot)));
    presetList_.setRow(row, PresetRow{slots_[slot]->presetName(), slots_[slot]->presetStored()});
}

void PerformancePresetsManager::refreshPageRow(std::size_t entry) {
    if (pageList_.state() != StateInitialised) return;
    // An empty entry keeps this value, so taking a page out blanks its row instead of leaving the
    // old name there.
    PageRow row{std::string(), false};
    if (ControllerPage* page = pages_.entry(entry)) {
        std::string moduleName;
        // The owner and its module may be missing; the module part then stays empty. Module
        // "Filter" with page "Main" gives "Filter / Main", and without a module the row reads " /
        // Main".
        if (page->owner() && page->owner()->ownerModule())
            page->owner()->ownerModule()->getDisplayName(moduleName);
        std::string pageName;
        page->getDisplayName(pageName);
        row = PageRow{moduleName + " / " + pageName, true};
    }
    pageList_.setRow(static_cast<std::size_t>(pageMap_.outsideOf(entry)), row);
}

void PerformancePresetsManager::setPage(std::size_t index, ControllerPage* page) {
    if (index >= PerformancePresetsControllerPageContainer::entryCount) return;
    ControllerPage*& entry = pages_.entry(index);
    // Putting the same page in again must not subscribe a second time.
    if (entry == page) return;
    if (entry) entry->unsubscribe(this);
    entry = page;
    // The index goes along as the cookie and comes back in receive, which so knows the entry
    // without a search.
    if (page) page->subscribe(this, index);
    refreshPageRow(index);
}

int PerformancePresetsManager::receive(std::uint64_t cookie, int message, const MessageData* data) {
    (void)data;
    // The entry accessor throws for an index out of range, so a foreign cookie is turned away
    // first.
    if (cookie >= PerformancePresetsControllerPageContainer::entryCount) return 0;
    const auto index = static_cast<std::size_t>(cookie);
    if (message == eMessageDeinitializing) {
        if (ControllerPage*& entry = pages_.entry(index)) {
            entry->unsubscribe(this);
            // Nulled before the row is refreshed, so that the refresh does not ask the departing
            // page for its name.
            entry = nullptr;
        }
        refreshPageRow(index);
        return 2;
    }
    if (message == eMessageNameChanged) {
        refreshPageRow(index);
        return 2;
    }
    return 0;
}

void PerformancePresetsManager::setLayer(std::size_t index, SoundModule* module) {
    if (index >= layers_.size()) return;
    SoundModule* old = layers_.entry(index);
    if (old == module) return;
    // One module can fill several layers while the monitor is subscribed to it once. If it is in
    // layers 2 and 5 and leaves layer 2, the subscription has to stay, or its end would go
    // unnoticed and layer 5 would keep a dangling pointer.
    if (old && old->module()) {
        bool stillLayer = false;
        for (std::size_t i = 0; i < layers_.size(); ++i)
            stillLayer = stillLayer || (i != index && layers_.entry(i) == old);
        if (!stillLayer) static_cast<Publisher*>(old->module())->unsubscribe(&monitor_);
    }
    layers_.setEntry(index, module);
    if (module && module->module()) {
        auto* publisher = static_cast<Publisher*>(module->module());
        // A module already in another layer is watched already. The cookie is the module and not
        // the layer index, because this one subscription stands for every layer holding it.
        if (!publisher->isSubscribed(&monitor_))
            publisher->subscribe(&monitor_, reinterpret_cast<std::uintptr_t>(module));
    }
}

// Sets the entries directly and not through setLayer, since the monitor has dropped the
// subscription by the time it calls this.
void PerformancePresetsManager::leaveLayer(SoundModule* module) {
    // The module goes: no layer may keep pointing at it.
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_.entry(i) == module) layers_.setEntry(i, nullptr);
}

int PerformancePresetsManager::SoundModuleMonitor::receive(std::uint64_t cookie, int message,
                                                           const MessageData* data) {
    (void)data;
    if (message != eMessageDeinitializing) return 0;
    // The cookie is the layer's sound module.
    auto* module = reinterpret_cast<SoundModule*>(static_cast<std::uintptr_t>(cookie));
    // The cookie is only compared as an address until a layer is found that still holds it; the
    // module is used after that match and not before. One that is in no layer is left untouched.
    for (std::size_t i = 0; i < manager_->layers_.size(); ++i) {
        if (manager_->layers_.entry(i) != module) continue;
        if (Module* m = module->module()) static_cast<Publisher*>(m)->unsubscribe(this);
        manager_->leaveLayer(module);
        // leaveLayer has emptied every layer with this module, so the first match is enough.
        break;
    }
    return 2;
}

void PerformancePresetsManager::deinit() {
    // A manager that is not initialised has nothing to release, which also covers a second call.
    if (Publisher::state() != StateInitialised) return;
    // The pages are left while their rows can still be announced.
    for (std::size_t i = 0; i < PerformancePresetsControllerPageContainer::entryCount; ++i)
        setPage(i, nullptr);
    // Both lists close before the slots are deleted. A slot change during the tear-down then stops
    // at the state check in refreshPresetRow.
    pageList_.deinit();
    presetList_.deinit();
    for (PerformancePresetSlot*& slot : slots_) {
        if (!slot) continue;
        slot->deinit();
        delete slot;
        slot = nullptr;
    }
    pages_.deinit();
    // Going through setLayer takes the monitor off each module. Closing the array alone would
    // leave modules holding a subscriber that is a member of this manager.
    for (std::size_t i = 0; i < layers_.size(); ++i)
        setLayer(i, nullptr);
    layers_.deinit();
    // The base goes last, because its state is what the check at the top relies on.
    DefaultPublisher::deinit();
}

namespace {

constexpr std::uint32_t managerChunkTag = GP::fourCC("ppm ");
constexpr std::uint32_t writtenManagerVersion = 5;
// The highest version the reader takes, one above the version written. The reader treats 6 with
// the same layout as 5.
constexpr std::uint32_t newestManagerVersion = 6;
constexpr std::uint32_t pageBlockTag = GP::fourCC("ppmp");
constexpr std::uint32_t pageBlockEndTag = GP::fourCC("PPMP");
// The page block version that says no assignment data follows; the one written holds it.
constexpr std::uint32_t emptyPageBlockVersion = 2;
// The reader tests for a block version below 2: this value announces data, while 2 and above
// announce none.
constexpr std::uint32_t assignmentPageBlockVersion = 1;

// Null when the stream does not run on compressed storage; the callers then leave out the chunk
// tags.
GP::CompressedStorage* documentStorage(GP::Stream& stream) {
    return dynamic_cast<GP::CompressedStorage*>(stream.storage);
}

} // namespace

void PerformancePresetsManager::writePageBlock(GP::Stream& stream, ControllerPage& page) {
    stream.writeUInt32(assignmentPageBlockVersion);
    // Gathered before anything is written, because the count is stored ahead of the data and
    // covers only the assignments that exist.
    std::vector<ControllerAssignment*> assignments;
    for (std::int32_t id = 0; id < ControllerPage::assignmentCount; ++id)
        if (ControllerAssignment* assignment = page.assignment(id)) assignments.push_back(assignment);
    stream.writeUInt32(static_cast<std::uint32_t>(assignments.size()));
    for (ControllerAssignment* assignment : assignments) {
        assignment->writePresetsPart(stream);
        stream.writeUInt32(static_cast<std::uint32_t>(assignment->destinations().size()));
        for (ControllerAssignment::Destination* destination : assignment->destinations())
            destination->writePresetsPart(stream);
    }
}

bool PerformancePresetsManager::readPageBlock(GP::Stream& stream, ControllerPage& page,
                                              std::uint32_t version) {
    // The version here is the manager's, not the block's. At version 3 the data starts at once and
    // the page's own counts apply; at version 5 a stored count of 1 fills assignment 0 and leaves
    // the others as they are.
    const bool counted = version >= 4;
    std::uint32_t assignments = ControllerPage::assignmentCount;
    if (counted) {
        assignments = stream.readUInt32();
        // Checked before the loop, as a larger count would ask for assignments the page does not
        // have.
        if (stream.hasFailed() || assignments > static_cast<std::uint32_t>(ControllerPage::assignmentCount))
            return false;
    }
    for (std::uint32_t id = 0; id < assignments; ++id) {
        ControllerAssignment* assignment = page.assignment(static_cast<std::int32_t>(id));
        if (!assignment || !assignment->readPresetsPart(stream)) return false;
        std::size_t destinations = assignment->destinations().size();
        if (counted) {
            const std::uint32_t stored = stream.readUInt32();
            // A smaller count is accepted and the remaining destinations keep their values. A
            // larger one would index past the end of the list, so it fails the block.
            if (stream.hasFailed() || stored > destinations) return false;
            destinations = stored;
        }
        for (std::size_t d = 0; d < destinations; ++d)
            if (!assignment->destinations()[d]->readPresetsPart(stream)) return false;
    }
    return !stream.hasFailed();
}

void PerformancePresetsManager::write(GP::Stream& stream, std::uint32_t flags) {
    (void)flags;
    // Paths start from the main module. Without one, the pages and layers are all written as
    // absent.
    MainModule* main = engine_ ? engine_->mainModule() : nullptr;
    stream.writeUInt32(managerChunkTag);
    stream.writeUInt32(writtenManagerVersion);
    presetMap_.write(stream, TOOLS::eStreamVariables);
    pageMap_.write(stream, TOOLS::eStreamVariables);
    stream.writeUInt32(static_cast<std::uint32_t>(PerformancePresetsControllerPageContainer::entryCount));
    for (std::size_t i = 0; i < PerformancePresetsControllerPageContainer::entryCount; ++i) {
        // A page with no path from the main module could not be found again: it is written absent.
        TreePathNode* path = pages_.entry(i) && main ? makeTreePath(pages_.entry(i), main) : nullptr;
        // An absent entry is this single byte, which keeps the later entries at their index.
        stream.writeUInt8(path ? 1 : 0);
        if (!path) continue;
        writeTreePath(stream, path);
        GP::CompressedStorage* storage = documentStorage(stream);
        // The data lies between two chunk tags, so that a reader without a use for the page can
        // skip to the end marker.
        if (storage) storage->setChunkTag(pageBlockTag);
        // The reader takes this word and drops it.
        stream.writeUInt32(0xFFFFFFFFu);
        writePageBlock(stream, *pages_.entry(i));
        if (storage) storage->setChunkTag(pageBlockEndTag);
        stream.writeUInt32(0xFFFFFFFFu);
        // The end version; the reader accepts no other value.
        stream.writeUInt32(1);
    }
    stream.writeUInt32(static_cast<std::uint32_t>(presetCount));
    for (PerformancePresetSlot* slot : slots_) {
        if (slot) {
            slot->writeWrapped(stream, TOOLS::eStreamVariables);
        } else {
            // A slot not set up stores an empty property list.
            stream.writeUInt32(propertyOwnerChunkTag);
            // With the tag before it and the three words after it, this makes five words of 4
            // bytes. These 20 bytes are the least size per preset that readContent checks the
            // stored count against.
            stream.writeUInt32(1);
            stream.writeUInt32(variableOwnerChunkTag);
            stream.writeUInt32(1);
            stream.writeUInt32(0);
        }
    }
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        SoundModule* module = layers_.entry(i);
        // The stored path is that of the module around the sound module. The reader resolves it to
        // a Module and asks that for its sound module.
        TreePathNode* path =
            module && module->module() && main ? makeTreePath(module->module(), main) : nullptr;
        // The flag is written for empty layers too, since the reader expects one for each layer
        // and no count is stored.
        stream.writeUInt8(path ? 1 : 0);
        if (path) writeTreePath(stream, path);
    }
    // The manager's own variables close the block; the reader expects them from version 3 on.
    DefaultPublisher::write(stream,
                            TOOLS::eStreamStructure | TOOLS::eStreamVariables | TOOLS::eStreamConnections);
}

bool PerformancePresetsManager::readPageEntry(GP::Stream& stream, std::size_t index, std::uint32_t version) {
    const bool present = stream.readUInt8() != 0;
    if (stream.hasFailed()) return false;
    ControllerPage* found = nullptr;
    if (present) {
        TreePathNode* path = readTreePath(stream);
        if (!path) return false;
        MainModule* main = engine_ ? engine_->mainModule() : nullptr;
        // No main module, or a path that leads to something other than a controller page, gives
        // null. That is no reason to stop: the block behind the path still has to be consumed so
        // that the next entry starts at the right place.
        found = main ? dynamic_cast<ControllerPage*>(TreePath::resolve(main, path)) : nullptr;
        // A version 1 entry ends after its path.
        if (version >= 2) {
            GP::CompressedStorage* storage = documentStorage(stream);
            stream.readUInt32();
            const std::uint32_t blockVersion = stream.readUInt32();
            if (stream.hasFailed()) return false;
            if (blockVersion < emptyPageBlockVersion) {
                // The page's assignments' preset blocks. A page not found, a stored count above
                // what the page has or a block that fails: the page's presets are reset, the
                // rest of the block is passed over and the entry stays empty.
                if (!found || !readPageBlock(stream, *found, version)) {
                    // The block may have failed after some assignments were filled, so all of them
                    // are cleared and no half-read set remains.
                    if (found)
                        for (std::int32_t id = 0; id < ControllerPage::assignmentCount; ++id)
                            if (ControllerAssignment* assignment = found->assignment(id))
                                assignment->clearPerformancePresets();
                    // Only the storage can find the end of a block that was not read through.
                    // Without it the position is lost and the whole read stops.
                    if (!storage) return false;
                    storage->skipChunk();
                    found = nullptr;
                }
            }
            // Whether the block was read, empty or skipped, the end marker must come next.
            // Anything else means the position is wrong and the following entries would be
            // misread.
            if (storage && storage->getChunkTag() != pageBlockEndTag) return false;
            stream.readUInt32();
            const std::uint32_t endVersion = stream.readUInt32();
            if (stream.hasFailed() || endVersion != 1) return false;
        }
    }
    // Runs for absent and unresolved pages too, with null. A found page is subscribed and its row
    // announced here.
    setPage(index, found);
    return true;
}

bool PerformancePresetsManager::read(GP::Stream& stream, std::uint32_t flags) {
    (void)flags;
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != managerChunkTag) return false;
    return readContent(stream, version);
}

bool PerformancePresetsManager::readContent(GP::Stream& stream, std::uint32_t version) {
    // Comes before the clearing, so an unknown version leaves the manager as it was. A failure
    // further down leaves it cleared and perhaps partly filled.
    if (version < 1 || version > newestManagerVersion) return false;
    // Entries and layers that the stream does not fill would otherwise keep what they held before.
    for (std::size_t i = 0; i < PerformancePresetsControllerPageContainer::entryCount; ++i)
        setPage(i, nullptr);
    for (std::size_t i = 0; i < layers_.size(); ++i)
        setLayer(i, nullptr);
    // A damaged map would leave the rest to be read from the wrong place.
    if (!presetMap_.read(stream, TOOLS::eStreamVariables) || !pageMap_.read(stream, TOOLS::eStreamVariables))
        return false;
    // Fewer than 64 entries are accepted and the rest stay empty. Each entry takes at least its
    // one flag byte, hence the size of 1 in the check.
    const std::uint32_t pageCount = stream.readUInt32();
    if (stream.hasFailed() || pageCount > PerformancePresetsControllerPageContainer::entryCount ||
        !countFits(stream, pageCount, 1))
        return false;
    for (std::uint32_t i = 0; i < pageCount; ++i)
        if (!readPageEntry(stream, i, version)) return false;
    // A full set of 128 presets needs at least 128 * 20 = 2560 bytes, so a damaged count is caught
    // before any slot is read.
    const std::uint32_t storedPresets = stream.readUInt32();
    // Each slot's 'prpo' takes at least its two headers and a count.
    if (stream.hasFailed() || storedPresets > presetCount || !countFits(stream, storedPresets, 20))
        return false;
    // A stored preset needs a slot to go into, so a read without setUp fails here unless the count
    // is 0.
    for (std::uint32_t i = 0; i < storedPresets; ++i)
        if (!slots_[i] || !slots_[i]->readWrapped(stream, TOOLS::eStreamVariables)) return false;
    // Older versions store no layers, and all of them stay null from the clearing above.
    if (version >= 5) {
        MainModule* main = engine_ ? engine_->mainModule() : nullptr;
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            const bool present = stream.readUInt8() != 0;
            if (stream.hasFailed()) return false;
            if (!present) continue;
            TreePathNode* path = readTreePath(stream);
            if (!path) return false;
            auto* module = main ? dynamic_cast<Module*>(TreePath::resolve(main, path)) : nullptr;
            // A path that leads to no module, or to one without a sound module, leaves the layer
            // empty and the read goes on. A path that cannot be read stops it.
            setLayer(i, module ? module->soundModule() : nullptr);
        }
    }
    // Versions 1 and 2 end after the presets, so the variables keep their present values.
    if (version >= 3 && !DefaultPublisher::read(stream, TOOLS::eStreamStructure | TOOLS::eStreamVariables |
                                                            TOOLS::eStreamConnections))
        return false;
    return !stream.hasFailed();
}

bool PerformancePresetsManager::collectLayerPaths(ThroughputLayer* layer, GP::Stream& stream,
                                                  std::vector<std::vector<TreePathNode*>>& lists,
                                                  std::map<std::int32_t, std::int32_t>& map, bool outputs) {
    if (!layer) return false;
    ThroughputLayer::InsideView& view = layer->inside();
    const TreePathSection* root = static_cast<const TreePathSection*>(layer);
    const std::size_t pins = outputs ? view.midiOutputCount() : view.midiInputCount();
    for (std::size_t i = 0; i < pins; ++i) {
        // Added before the pin is looked at, so that a missing pin still gets an empty list and
        // list i belongs to pin i.
        std::vector<TreePathNode*>& paths = lists.emplace_back();
        if (outputs) {
            OutputPin* pin = view.midiOutput(i);
            if (!pin) continue;
            // The paths are taken first, because the wires that name the other ends are gone after
            // the next step.
            for (const Wire* wire : pin->wires())
                paths.push_back(makeTreePath(wire->destination(), root));
            // Each disconnect is expected to take the wire out of this pin's list, so the loop
            // works on the front one until none is left. The break keeps a wire that cannot be
            // removed from looping for ever.
            while (!pin->wires().empty()) {
                Wire* wire = pin->wires().front();
                if (!wire->destination() || !wire->destination()->disconnect(wire)) break;
            }
        } else {
            InputPin* pin = view.midiInput(i);
            if (!pin) continue;
            for (const Wire* wire : pin->wires())
                paths.push_back(makeTreePath(wire->source(), root));
            pin->disconnectAll();
        }
    }
    const std::uint32_t count = stream.readUInt32();
    // Each port entry is at least its text's length word; reads past the document's last chunk
    // give zeros without failing, so an entry that took no bytes ends the list.
    if (stream.hasFailed() || !countFits(stream, count, 4)) return false;
    for (std::uint32_t i = 0; i < count && !stream.hasFailed(); ++i) {
        // The position before the text is what shows whether the entry took any bytes.
        const std::int64_t before = stream.storage ? stream.storage->tell64() : 0;
        (void)stream.readWideString();
        // An empty text still takes its 4-byte length word: starting at 100, the position must be
        // 104 or more. With no storage to ask, the first entry already fails.
        if (!stream.storage || stream.storage->tell64() < before + 4) return false;
        // Ports are known by their place in the stream, counted from 0.
        const auto key = static_cast<std::int32_t>(i);
        map[key] = -1;
        if (engine_ && engine_->midiPortManager().marksCollectedPorts()) map[key] = -2;
    }
    return !stream.hasFailed();
}

TreePathSection* PerformancePresetsManager::parentSection() const {
    MainModule* main = engine_ ? engine_->mainModule() : nullptr;
    return main ? static_cast<TreePathSection*>(main) : nullptr;
}

// Gives the stored index, the same one childSection takes, so a tree path to a preset does not
// depend on the shown order. A slot that is not held here falls through to the lookup among the
// variables.
std::uint64_t PerformancePresetsManager::indexOfChild(const TreePathSection* child) const {
    if (child && child->sectionKind() == eSectionPerformancePresetSlot)
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] == child) return i;
    return variableIndexOfChild(child);
}

// Kinds other than preset slots are left to the variables. A slot index past the end gives null.
TreePathSection* PerformancePresetsManager::childSection(std::int32_t kind, std::uint64_t index) const {
    if (kind == eSectionPerformancePresetSlot) return index < slots_.size() ? slots_[index] : nullptr;
    return variableChildSection(kind, index);
}

} // namespace OV::V2IMPORT::DESC
