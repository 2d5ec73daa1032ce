// Page containers and their owner: name index, selection table, page chunk reading.
#include "importer/model/ControllerPageOwner_V2IMPORT.h"

#include "gp/IStorage_GP.h"
#include "gp/Stream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/EALFacade_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/Module_V2IMPORT.h"
#include "importer/vesk1/ImportPageContainer_V2IMPORT.h"
#include "importer/vesk1/PresetContentStorage_V2IMPORT.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace OV::V2IMPORT::DESC {

namespace {

using Destination = ControllerAssignment::Destination;

// Which sets and managers a snapshot operation walks: variations or performance presets.
struct VariationSide {
    // Each set() and manager() overload picks the matching member by argument type, so the walks
    // below are written once and bound to one side at compile time. Both structs must offer the
    // same overloads, because refreshFlags calls manager() on an assignment, a page and a
    // container alike.
    static auto& set(Destination& d) { return d.variation(); }
    static auto& set(ControllerAssignment& a) { return a.variation(); }
    static auto& manager(ControllerAssignment& a) { return a.variationManager(); }
    static auto& manager(ControllerPage& p) { return p.variationManager(); }
    static auto& manager(ControllerPageContainer& c) { return c.variationManager(); }
};
struct PresetSide {
    static auto& set(Destination& d) { return d.performancePreset(); }
    static auto& set(ControllerAssignment& a) { return a.performancePreset(); }
    static auto& manager(ControllerAssignment& a) { return a.presetManager(); }
    static auto& manager(ControllerPage& p) { return p.presetManager(); }
    static auto& manager(ControllerPageContainer& c) { return c.presetManager(); }
};

// Flag n of every assignment, page and container; true when any container has it.
template <class Side> bool refreshFlags(ControllerPageOwner& owner, std::int32_t n) {
    // The flags are worked out from the bottom up: a slot used by a destination marks its
    // assignment, then the page, then the container. Each level also needs its own manager
    // enabled. With a used destination on a disabled page, the assignment's flag is true while the
    // page's is false, so that page adds nothing to its container.
    bool anyContainer = false;
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(ControllerPageOwner::containerCount); ++k) {
        ControllerPageContainer* c = owner.container(k);
        if (!c) continue;
        bool anyPage = false;
        for (ControllerPage* page : c->pages()) {
            bool anyAssignment = false;
            for (std::int32_t id = 0; id < ControllerPage::assignmentCount; ++id) {
                ControllerAssignment* a = page->assignment(id);
                if (!a) continue;
                // Starts false for each assignment, and setFlag runs either way, so a flag left
                // from a slot that has since been emptied is taken back. Only the destinations'
                // sets count here, not the assignment's own.
                bool used = false;
                for (Destination* d : a->destinations())
                    used = used || Side::set(*d).used(n);
                auto& manager = Side::manager(*a);
                manager.setFlag(n, manager.enabled() && used);
                anyAssignment = anyAssignment || manager.flag(n);
            }
            auto& pageManager = Side::manager(*page);
            pageManager.setFlag(n, pageManager.enabled() && anyAssignment);
            anyPage = anyPage || pageManager.flag(n);
        }
        auto& containerManager = Side::manager(*c);
        containerManager.setFlag(n, containerManager.enabled() && anyPage);
        anyContainer = anyContainer || containerManager.flag(n);
    }
    return anyContainer;
}

// Calls f for every assignment of every enabled page of every enabled container, ids first..last.
template <class Side, class F> void forEachAssignment(ControllerPageOwner& owner, std::int32_t last, F&& f) {
    // A disabled container or page cuts off everything under it. The assignment's own manager is
    // not checked here, so the callbacks do that themselves. Ids with no assignment are passed
    // over.
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(ControllerPageOwner::containerCount); ++k) {
        ControllerPageContainer* c = owner.container(k);
        if (!c || !Side::manager(*c).enabled()) continue;
        // A target's reaction may change the page list: walk a copy.
        const std::vector<ControllerPage*> pages = c->pages();
        for (ControllerPage* page : pages) {
            if (!Side::manager(*page).enabled()) continue;
            // The bound is inclusive: 7 visits ids 0 to 7, and assignmentCount - 1 visits them
            // all.
            for (std::int32_t id = 0; id <= last; ++id)
                if (ControllerAssignment* a = page->assignment(id)) f(*a);
        }
    }
}

// Slot n is written straight to the targets as normalised values, without passing through the
// assignment's value and windows. Destinations that never stored the slot keep their present
// state.
template <class Side> void recallSlot(ControllerPageOwner& owner, std::int32_t n, AB::eThread mode) {
    forEachAssignment<Side>(owner, ControllerPage::assignmentCount - 1, [&](ControllerAssignment& a) {
        // This switch covers the destinations; the assignment's own value further down is recalled
        // whatever it says.
        if (Side::manager(a).enabled()) {
            // Walks a copy for the same reason as the page list: setting a target may lead back
            // into code that edits the destinations.
            const std::vector<Destination*> destinations = a.destinations();
            for (Destination* d : destinations) {
                if (!Side::set(*d).used(n) || d->targetIsTrigger()) continue;
                // Read once before the target is set, so the target and the remembered last value
                // get the same number even if the target's reaction touches the set.
                const float value = Side::set(*d).value(n);
                if (VariableBase* target = d->target()) target->setNormalized(value, mode);
                // Recorded even for a destination without a target, so last() follows the recalled
                // slot in either case.
                d->setLast(value);
            }
        }
        // With several destinations no single target stands for the control's position, so it has
        // a snapshot of its own. It is taken after the targets are set and is not applied to them,
        // which would replace the values just recalled.
        if (a.destinations().size() >= 2 && Side::set(a).used(n))
            a.takeSnapshotValue(Side::set(a).value(n), mode);
    });
}

// The weighted mean of the used slots of a set; false when none of the weights' slots is used.
template <class Set> bool blendOf(const Set& set, const MorphWeights& weights, float& mean) {
    // s gathers the weighted values and t the weights that took part. With weight 0.25 on a slot
    // holding 0.2 and 0.75 on one holding 0.6, s is 0.5, t is 1 and the mean is 0.5. If the second
    // slot is unused, s is 0.05, t is 0.25 and the mean is 0.2.
    float s = 0.0f;
    float t = 0.0f;
    // Bounded by both the stated count and the array's size, so a count that is too large cannot
    // index past the entries.
    for (std::int32_t j = 0; j < weights.count && j < static_cast<std::int32_t>(weights.entries.size());
         ++j) {
        const auto& [index, weight] = weights.entries[static_cast<std::size_t>(j)];
        // An unused slot drops out with its weight, so it does not pull the mean towards zero.
        if (!set.used(index)) continue;
        s += weight * set.value(index);
        t += weight;
    }
    // Written as a negation so that a NaN total is refused along with zero and negative ones. This
    // comes before the division, and mean keeps its old content on false.
    if (!(t > 0.0f)) return false;
    mean = s / t;
    return true;
}

// Same walk and same split between targets and the assignment's own value as recallSlot, with the
// weighted mean in place of one slot's value.
template <class Side>
void blendSlots(ControllerPageOwner& owner, const MorphWeights& weights, AB::eThread mode) {
    // Only the knobs blend: buttons keep their state.
    forEachAssignment<Side>(owner, 7, [&](ControllerAssignment& a) {
        // Shared by all blendOf calls of this assignment. Each use follows a call that returned
        // true, so a mean left from an earlier destination is never applied.
        float mean = 0.0f;
        if (Side::manager(a).enabled()) {
            const std::vector<Destination*> destinations = a.destinations();
            for (Destination* d : destinations) {
                if (!blendOf(Side::set(*d), weights, mean) || d->targetIsTrigger()) continue;
                if (VariableBase* target = d->target()) target->setNormalized(mean, mode);
                d->setLast(mean);
            }
        }
        if (a.destinations().size() >= 2 && blendOf(Side::set(a), weights, mean))
            a.takeSnapshotValue(mean, mode);
    });
}

} // namespace

// The owner's own flag is true when any container reports the variation; unlike the presets, no
// owner-level manager is asked here.
void ControllerPageOwner::updateVariationFlags(std::int32_t variation) {
    setVariationFlag(variation, refreshFlags<VariationSide>(*this, variation));
}

void ControllerPageOwner::recallVariation(std::int32_t variation, AB::eThread mode) {
    recallSlot<VariationSide>(*this, variation, mode);
}

void ControllerPageOwner::blendVariations(const MorphWeights& weights, AB::eThread mode) {
    blendSlots<VariationSide>(*this, weights, mode);
}

// The levels below are refreshed before the owner's manager is consulted, so their flags are
// current even while the owner's presets are disabled.
void ControllerPageOwner::updatePresetFlagsBelow(SlotIdentifier preset) {
    const bool any = refreshFlags<PresetSide>(*this, preset);
    presetManager_.setFlag(preset, presetManager_.enabled() && any);
}

// Disabling the owner's preset manager turns recall into a no-op for all containers, whatever
// their own managers say.
void ControllerPageOwner::recallPresetBelow(SlotIdentifier preset, AB::eThread mode) {
    if (presetManager_.enabled()) recallSlot<PresetSide>(*this, preset, mode);
}

void ControllerPageOwner::blendPresetsBelow(const MorphWeights& weights, AB::eThread mode) {
    if (presetManager_.enabled()) blendSlots<PresetSide>(*this, weights, mode);
}

// ---- ControllerPageContainer ----

ControllerPageContainer::ControllerPageContainer(ControllerPageOwner* owner, std::int32_t index)
    : IndexSelectingTypeVariableProperties(1), owner_(owner), index_(index) {}

ControllerPageContainer::~ControllerPageContainer() {
    // Pages never handed to an engine (an owner that was never attached) go with the container.
    for (ControllerPage* page : pages_) {
        // The container is a subscriber of its pages, so the link is cut before the page is
        // released; a page that lives on elsewhere must not notify a destroyed container. After
        // deinit the list is empty and this loop does nothing.
        page->unsubscribe(this);
        releaseGraphObject(nullptr, static_cast<Publisher*>(page));
    }
}

// The two bases carry separate life-cycle states. Each is started only from its new state, so
// repeated calls, or a base that was started on its own, do no harm.
void ControllerPageContainer::init() {
    if (Publisher::state() == StateNew) Publisher::init();
    if (IndexSelectingTypeVariableProperties::state() == StateNew)
        IndexSelectingTypeVariableProperties::init();
}

// Takes each page off the list before releasing it, so nothing reached during the release finds it
// there. The bases are then shut down in the reverse order of init.
void ControllerPageContainer::deinit() {
    while (!pages_.empty()) {
        ControllerPage* page = pages_.back();
        pages_.pop_back();
        page->unsubscribe(this);
        releaseGraphObject(owner_ ? owner_->engine() : nullptr, static_cast<Publisher*>(page));
    }
    // The name index and the place table hold plain pointers to the pages just released, so both
    // must be emptied with them.
    nameIndex_.clear();
    places_.fill(nullptr);
    if (IndexSelectingTypeVariableProperties::state() == StateInitialised)
        IndexSelectingTypeVariableProperties::deinit();
    if (Publisher::state() == StateInitialised) Publisher::deinit();
}

// Returns -1 for a page without a place. The null test matters because free places hold null:
// without it a null page would match the first free place.
std::int32_t ControllerPageContainer::placeOf(const ControllerPage* page) const {
    for (std::size_t place = 0; place < placeCount; ++place)
        if (page && places_[place] == page) return static_cast<std::int32_t>(place);
    return -1;
}

// Builds one entry per distinct name, so the index can be shorter than the page list. Pages named
// A, B, A give A at position 2 and B at position 1; position 0 is absent, lowest_ is 1 and
// highest_ is 2.
void ControllerPageContainer::rebuildIndex() {
    nameIndex_.clear();
    // Start at opposite extremes so that the first entry replaces both.
    lowest_ = INT32_MAX;
    highest_ = INT32_MIN;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        std::string name;
        pages_[i]->getName(name);
        // A page without a name is indexed under its default one, which can collide with another
        // page's name like any other.
        if (name.empty()) pages_[i]->getDefaultName(name);
        const auto position = static_cast<std::int32_t>(i);
        // A later page of the same name takes the name.
        nameIndex_[name] = {position, pages_[i]};
    }
    // Taken from the finished index and not from the page loop, so positions that lost their name
    // to a later page do not count.
    for (const auto& [name, entry] : nameIndex_) {
        lowest_ = std::min(lowest_, entry.first);
        highest_ = std::max(highest_, entry.first);
    }
    // Replaces the extreme starting values, which would otherwise remain as bounds when there are
    // no pages.
    if (nameIndex_.empty()) lowest_ = highest_ = -1;
}

// Copies the name index into the selection table, so rebuildIndex must have run first: both the
// entries and lowest_ come from it.
void ControllerPageContainer::refillTable() {
    IndexSelectingType& t = table();
    if (nameIndex_.empty()) {
        t.reset();
    } else {
        t.clearEntries();
        // The third argument is true for one entry, the one at the lowest indexed position; the
        // page itself travels along as the last argument.
        for (const auto& [name, entry] : nameIndex_)
            t.addValue(entry.first, name, entry.first == lowest_, entry.second);
    }
    tableChanged();
}

// Searches the index, not the page list, so a position whose name went to a later page gives null
// although a page stands there.
ControllerPage* ControllerPageContainer::indexedPage(std::int32_t position) const {
    for (const auto& [name, entry] : nameIndex_)
        if (entry.first == position) return entry.second;
    return nullptr;
}

// The reverse lookup, with the same limit: a page that lost its name to a later one gives -1.
std::int32_t ControllerPageContainer::indexedPosition(const ControllerPage* page) const {
    for (const auto& [name, entry] : nameIndex_)
        if (entry.second == page) return entry.first;
    return -1;
}

// A renamed page can change which entries exist and which position is lowest, so the whole index
// is rebuilt instead of one entry. Other messages are ignored with 0.
int ControllerPageContainer::receive(std::uint64_t cookie, int message, const MessageData* data) {
    (void)cookie;
    (void)data;
    if (message != eMessageNameChanged) return 0;
    if (owner_)
        owner_->rebuildPageIndex(index_);
    else {
        rebuildIndex();
        refillTable();
    }
    return 2;
}

// The pointer is converted to its path base before comparing, because that base may lie at another
// address within the page. An unknown child gives 0, the same answer as the first page.
std::uint64_t ControllerPageContainer::indexOfChild(const TreePathSection* child) const {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (static_cast<const TreePathSection*>(pages_[i]) == child) return i;
    return 0;
}

TreePathSection* ControllerPageContainer::childSection(std::int32_t kind, std::uint64_t index) const {
    if (kind != eSectionControllerPage || index >= pages_.size()) return nullptr;
    return pages_[index];
}

// ---- ControllerPageOwner ----

ControllerPageOwner::ControllerPageOwner() {
    for (std::size_t k = 0; k < containerCount; ++k)
        containers_[k] = new ControllerPageContainer(this, static_cast<std::int32_t>(k));
}

// A container's destructor releases the pages it still holds, so deleting the containers is enough
// for an owner that was never initialised.
ControllerPageOwner::~ControllerPageOwner() {
    for (ControllerPageContainer* c : containers_)
        delete c;
}

void ControllerPageOwner::init() {
    TOOLS::InitDeInitObject<ControllerPageOwner>::init();
}

void ControllerPageOwner::deinit() {
    for (ControllerPageContainer* c : containers_)
        c->deinit();
    TOOLS::InitDeInitObject<ControllerPageOwner>::deinit();
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(containerCount); ++k)
        clearContainer(k);
}

// Gives null for an index out of range, which lets callers pass an index through and test the
// result once.
ControllerPageContainer* ControllerPageOwner::container(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(containerCount)) return nullptr;
    return containers_[index];
}

Engine* ControllerPageOwner::engine() const {
    return module_ ? module_->engine() : nullptr;
}

// The caller must already have taken the page off the container's list; this only drops the
// remaining links, the place and the subscription, before the release.
void ControllerPageOwner::releasePage(ControllerPageContainer& container, ControllerPage* page) {
    // A page that leaves its container leaves its place too.
    const std::int32_t place = container.placeOf(page);
    if (place >= 0) container.setPageAtPlace(static_cast<std::size_t>(place), nullptr);
    page->unsubscribe(&container);
    releaseGraphObject(engine(), static_cast<Publisher*>(page));
}

void ControllerPageOwner::rebuildPageIndex(std::int32_t index) {
    ControllerPageContainer* c = container(index);
    if (!c) return;
    c->rebuildIndex();
    c->refillTable();
}

void ControllerPageOwner::updateAllVariationFlags() {
    for (std::int32_t variation = 0; variation < 8; ++variation)
        updateVariationFlags(variation);
}

// Also works on an owner that is not initialised, but then announces nothing and leaves the flags
// alone.
void ControllerPageOwner::clearContainer(std::int32_t index) {
    ControllerPageContainer* c = container(index);
    if (!c) return;
    // Kept in a variable so that the announcements before and after the removal stay paired.
    const bool live = state() == StateInitialised;
    if (live) pagesWillChange(index);
    while (!c->pages().empty()) {
        ControllerPage* page = c->pages().front();
        // Erased before the release, so code reached from releasePage does not find the leaving
        // page in the list.
        c->pages().erase(c->pages().begin());
        releasePage(*c, page);
    }
    if (live) {
        pagesDidChange(index);
        // Slots that were used only by the removed pages must lose their flags.
        updateAllVariationFlags();
    }
}

// An unknown container or a position past the end returns false before anything is announced.
bool ControllerPageOwner::removePage(std::int32_t index, std::size_t position) {
    ControllerPageContainer* c = container(index);
    if (!c || position >= c->pages().size()) return false;
    pagesWillChange(index);
    ControllerPage* page = c->pages()[position];
    c->pages().erase(c->pages().begin() + static_cast<std::ptrdiff_t>(position));
    releasePage(*c, page);
    pagesDidChange(index);
    return true;
}

// The page's own container index decides where it goes. If it names no container the page is not
// taken over and stays with the caller.
void ControllerPageOwner::insertPage(ControllerPage* page, std::int32_t position) {
    if (!page) return;
    ControllerPageContainer* c = container(page->containerIndex());
    if (!c) return;
    pagesWillChange(c->index());
    auto& pages = c->pages();
    // The negative test comes first because the cast would turn -1 into a huge number. With three
    // pages, position 3 inserts at the end, while 4 or -1 appends.
    if (position < 0 || static_cast<std::size_t>(position) > pages.size())
        pages.push_back(page);
    else
        pages.insert(pages.begin() + position, page);
    page->init();
    // From here on a rename of the page reaches the container's receive, which rebuilds the index.
    page->subscribe(c, 0);
    pagesDidChange(c->index());
}

bool ControllerPageOwner::readContainerPages(GP::Stream& stream, std::int32_t index) {
    ControllerPageContainer* c = container(index);
    if (!c) return false;
    // The count comes from the stream, so it is checked against a fixed maximum and the data left
    // before any page is made: 100 pages need at least 800 bytes.
    const std::uint32_t count = stream.readUInt32();
    // Each page takes at least its chunk's tag and version.
    if (stream.hasFailed() || count > maximumStoredPages || !countFits(stream, count, 8)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* page = new ControllerPage(this, index);
        pagesWillChange(index);
        // The page joins the container before its content is read, so the container already owns
        // it if the read fails.
        c->pages().push_back(page);
        page->init();
        page->subscribe(c, 0);
        pagesDidChange(index);
        // Stops at the first page that fails; that page and the ones before it stay in the
        // container until it is cleared.
        if (!page->read(stream, 2)) return false;
    }
    return true;
}

bool ControllerPageOwner::readVesk1PageBlock(GP::Stream& stream, std::int64_t start, bool flipped) {
    // A marker that is not 0 stores the block in the other byte order, its length word included.
    const std::int32_t order = stream.getByteOrder();
    if (flipped)
        stream.setByteOrder(order == GP::Stream::Reversed ? GP::Stream::AsStored : GP::Stream::Reversed);
    // Goes back to the length word, just after the four-byte marker, because copyBlock needs the
    // block from there, now in the right byte order.
    stream.storage->seek64(start + 4, 0);
    bool read = true;
    // The first version's readers throw their texts: damage inside the block fails the read here
    // instead of leaving through the document loop.
    try {
        // A null block imports nothing and still counts as read.
        std::unique_ptr<GP::MemoryStream> block = VESK1::copyBlock(stream);
        VESK1::ImportPageContainer pages;
        if (block) pages.read(*block);
        // The pages' own answer is not the document's: a page that cannot be carried over (a
        // missing assignment) leaves the rest of the sound readable.
        if (block) EAL::Module(module_).importVesk1Pages(pages, nullptr, true);
    } catch (const char*) {
        read = false;
    } catch (const std::bad_alloc&) {
        read = false;
    }
    // Reached after a caught exception as well, so the caller always continues in the order it had
    // before.
    stream.setByteOrder(order);
    return read;
}

// Looks at two words to tell the current page chunk from the first version's block. The old pages
// are gone before anything is read, so a failed read does not bring them back.
bool ControllerPageOwner::readPagesOrVesk1(GP::Stream& stream, std::uint32_t chunkLength) {
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(containerCount); ++k)
        clearContainer(k);
    if (!stream.storage) return false;
    const std::int64_t start = stream.storage->tell64();
    const std::uint32_t tag = stream.readUInt32();
    std::uint32_t length = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (tag == controllerPageOwnerChunkTag || tag == controllerPageOwnerFlippedChunkTag) {
        // readPages reads the tag itself, so the two words taken for the test are given back.
        stream.storage->seek64(start, 0);
        if (!readPages(stream)) return false;
    } else {
        // A nonzero marker means the length was read in the wrong byte order, so its bytes are
        // swapped here: 0x10000000 becomes 0x10, or 16 bytes.
        if (tag != 0)
            length =
                (length >> 24) | ((length >> 8) & 0xff00u) | ((length << 8) & 0xff0000u) | (length << 24);
        // The first test keeps the unsigned subtraction from wrapping. With a chunk length of 100,
        // a block of 92 bytes is read, while 93 ends here with true, no pages and the stream just
        // after the two words.
        if (chunkLength < 8 || chunkLength - 8 < length) return true;
        if (length != 0) {
            if (!readVesk1PageBlock(stream, start, tag != 0)) return false;
            // Continues right behind the block, after its 8 header bytes and its content, wherever
            // the import left the stream.
            stream.storage->seek64(start + 8 + static_cast<std::int64_t>(length), 0);
        }
    }
    updateAllVariationFlags();
    return true;
}

// Once the byte order may have changed, failures are carried in result instead of returning early,
// so that every such path reaches the line that restores the order.
bool ControllerPageOwner::readPages(GP::Stream& stream) {
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(containerCount); ++k)
        clearContainer(k);
    const std::uint32_t tag = stream.readUInt32();
    if (stream.hasFailed()) return false;
    const std::int32_t order = stream.getByteOrder();
    // The tag shows whether the chunk was written in the other byte order; the switch must come
    // before the next number is read.
    if (tag == controllerPageOwnerFlippedChunkTag)
        stream.setByteOrder(order == GP::Stream::AsStored ? GP::Stream::Reversed : GP::Stream::AsStored);
    else if (tag != controllerPageOwnerChunkTag)
        return false;
    bool result = false;
    const std::int32_t first = stream.readInt32();
    if (!stream.hasFailed()) {
        // A first number of 1 is followed directly by the pages of container 0. Any other value is
        // followed by a separate version number, which decides what comes after those pages.
        if (first == 1) {
            result = readContainerPages(stream, 0);
        } else {
            const std::int32_t version = stream.readInt32();
            if (!stream.hasFailed() && version <= 4) {
                result = readContainerPages(stream, 0);
                // From version 3 a byte tells whether the pages of containers 1 and 2 follow; when
                // it is 0 both stay empty.
                if (result && version >= 3) {
                    const bool more = stream.readUInt8() != 0;
                    result = !stream.hasFailed();
                    if (result && more) {
                        clearContainer(1);
                        clearContainer(2);
                        // Container 2 is read only if container 1 succeeded, since a failed read
                        // leaves the stream at no known position.
                        result = readContainerPages(stream, 1) && readContainerPages(stream, 2);
                    }
                }
                if (result && version == 4) result = readPresetExtension(stream);
            }
        }
    }
    stream.setByteOrder(order);
    // Runs after a failure too, because pages read before it remain and their used slots must show
    // in the flags.
    updateAllVariationFlags();
    return result;
}

} // namespace OV::V2IMPORT::DESC
