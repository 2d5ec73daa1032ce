// Structures and structure modules: slot order by kind, insertion, removal, reordering and moves.
#include "importer/model/Structure_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/model/SlotBase_V2IMPORT.h"

#include <algorithm>

namespace OV::V2IMPORT::DESC {

// Keeps an ordered list of slots in three runs, leading, ordinary and trailing, and wraps
// insertion, removal and reordering in a before and an after message and the two change hooks. A
// move is turned into a full order and goes through reorderSlots. The grid operations find the
// channel structures through the modules in the ordinary slots and edit them with the same three
// calls. Positions are worked out from counts by kind, so they hold only while the runs stay
// contiguous.
void Structure::deinit() {
    while (!children_.empty())
        removeSlot(0);
    ThroughputLayer::deinit();
}

void Structure::setChildCount(std::size_t count) {
    // Old slots go through removeSlot so that their wires are cut and they are released. The new
    // entries are null until setChild fills them.
    while (!children_.empty())
        removeSlot(0);
    children_.assign(count, nullptr);
}

void Structure::setChild(std::size_t index, ThroughputLayer* child) {
    // A child that is not a SlotBase is stored as null.
    if (index < children_.size()) children_[index] = dynamic_cast<SlotBase*>(child);
}

ThroughputLayer* Structure::child(std::size_t index) const {
    return slotAt(index);
}

void Structure::attach(ThroughputLayer* parentModule) {
    attachViews(parentModule, parentModule ? parentModule->engine() : nullptr);
    DefaultPublisher::init();
}

std::size_t Structure::leadingChildrenOfKind1() const {
    std::size_t i = 0;
    // A null entry ends the run as another kind does, so nothing behind a gap is counted.
    while (i < children_.size() && children_[i] && children_[i]->kind() == eSlotLeading)
        ++i;
    return i;
}

std::size_t Structure::countChildrenOfKind2() const {
    return static_cast<std::size_t>(
        std::count_if(children_.begin(), children_.end(),
                      [](const SlotBase* slot) { return slot && slot->kind() == eSlotOrdinary; }));
}

// With 1 leading, 3 ordinary and 1 trailing slot, an ordinary request for 0 lands at 1 and one for
// 9 at 4; a trailing request for 2 is raised to 4 and one for 9 lowered to 5. A leading request is
// only capped at the count, so the caller keeps it inside the leading run.
std::size_t Structure::insertPosition(std::size_t requested, std::int32_t kind) const {
    const std::size_t leading = leadingChildrenOfKind1();
    const std::size_t ordinary = countChildrenOfKind2();
    const std::size_t count = children_.size();
    if (kind == eSlotLeading) return std::min(requested, count);
    if (kind == eSlotOrdinary) return std::clamp(requested, leading, leading + ordinary);
    return std::min(std::max(requested, leading + ordinary), count);
}

std::size_t Structure::insertSlot(std::size_t requested, SlotBase* slot, std::int32_t kind, Module* module) {
    if (!slot) slot = new DefaultSlot;
    notify(eMessageBeforeInsert);
    beforeChange();
    const std::size_t index = insertPosition(requested, kind);
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), slot);
    // The slot is already in the list, so anything attach or build calls finds it at its index.
    // The module comes last, into a slot that is built.
    slot->attach(this, kind);
    slot->build();
    if (module) slot->setModule(module);
    afterChange();
    notify(eMessageAfterInsert);
    return index;
}

bool Structure::removeSlot(std::size_t index) {
    if (index >= children_.size()) return false;
    SlotBase* slot = children_[index];
    notify(eMessageBeforeRemove);
    beforeChange();
    if (slot) {
        for (std::size_t i = 0; i < slot->audioInputs().count(); ++i)
            slot->audioInputs().inputAt(i)->disconnectAll();
        for (std::size_t i = 0; i < slot->midiInputs().count(); ++i)
            slot->midiInputs().inputAt(i)->disconnectAll();
        // Wires from the slot into this structure's inside or into a sibling go with the slot.
        auto dropLocalWires = [this](OutputPin* pin) {
            // A copy, because disconnecting may change the pin's own list while the loop walks it.
            std::vector<Wire*> wires = pin->wires();
            for (Wire* wire : wires) {
                InputPin* destination = wire->destination();
                ThroughputLayer* layer = destination ? destination->layer() : nullptr;
                if (layer == this || (layer && layer->parent() == this)) destination->disconnect(wire);
            }
        };
        for (std::size_t i = 0; i < slot->audioOutputs().count(); ++i)
            dropLocalWires(slot->audioOutputs().outputAt(i));
        for (std::size_t i = 0; i < slot->midiOutputs().count(); ++i)
            dropLocalWires(slot->midiOutputs().outputAt(i));
    }
    // The entry leaves the list before the slot is released, so nothing that walks the children
    // during the release meets a dying slot.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    if (slot) {
        slot->removeModule();
        releaseGraphObject(slot);
    }
    afterChange();
    notify(eMessageAfterRemove);
    return true;
}

Module* Structure::moduleOfSlot(std::size_t n) const {
    // n counts from the first ordinary slot: with 2 leading slots, n = 1 reads index 3.
    if (children_.empty() || n >= countChildrenOfKind2()) return nullptr;
    SlotBase* slot = slotAt(leadingChildrenOfKind1() + n);
    return slot ? slot->module() : nullptr;
}

bool Structure::reorderSlots(const std::vector<std::size_t>& order) {
    notify(eMessageBeforeReorder);
    beforeChange();
    // Size and range are checked, not that each index occurs once; a true permutation is the
    // caller's duty. A refused order leaves the list as it was, yet the messages and hooks still
    // run in pairs.
    const bool valid =
        order.size() == children_.size() &&
        std::all_of(order.begin(), order.end(), [this](std::size_t i) { return i < children_.size(); });
    if (valid) {
        std::vector<SlotBase*> reordered;
        reordered.reserve(order.size());
        for (std::size_t from : order)
            reordered.push_back(children_[from]);
        children_ = std::move(reordered);
    }
    afterChange();
    notify(eMessageAfterReorder);
    return valid;
}

// The destination is an index in the list before the move, and the moved slots land there in the
// order of indices. With one leading slot and ordinary slots 1 to 4, moving {1} to 3 gives the
// order 0, 2, 1, 3, 4. One past the last ordinary slot is accepted and means the end of the run.
bool Structure::moveSlots(const std::vector<std::size_t>& indices, std::size_t destination) {
    const std::size_t ordinary = countChildrenOfKind2();
    const std::size_t first = leadingChildrenOfKind1();
    if (ordinary == 0 || destination < first || destination > first + ordinary) return false;
    for (std::size_t index : indices)
        if (index < first || index >= first + ordinary) return false;
    std::vector<std::size_t> order;
    bool placed = false;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (std::find(indices.begin(), indices.end(), i) != indices.end()) continue;
        if (!placed && i >= destination) {
            order.insert(order.end(), indices.begin(), indices.end());
            placed = true;
        }
        order.push_back(i);
    }
    // Reached when no remaining slot stands at or past the destination, as in a move to the end
    // without trailing slots.
    if (!placed) order.insert(order.end(), indices.begin(), indices.end());
    return reorderSlots(order);
}

void StructureModule::deinit() {
    if (structure_) {
        Structure* structure = structure_;
        // Cleared before the release, so a call back into this module meanwhile finds no
        // structure.
        structure_ = nullptr;
        releaseGraphObject(structure);
    }
    ThroughputLayer::deinit();
}

void StructureModule::setChild(std::size_t index, ThroughputLayer* child) {
    if (index != 0) return;
    if (structure_) releaseGraphObject(structure_);
    structure_ = dynamic_cast<Structure*>(child);
}

ThroughputLayer* StructureModule::child(std::size_t index) const {
    return index == 0 ? structure_ : nullptr;
}

void StructureModule::build() {
    Structure* structure = createStructure();
    // Owned before it is attached and built, so child(0) already answers it during both. The
    // attach takes its engine from this module, which must therefore be attached first.
    setChild(0, structure);
    if (!structure) return;
    structure->attach(this);
    structure->build();
}

} // namespace OV::V2IMPORT::DESC

namespace OV::V2IMPORT::DESC {

namespace {

std::vector<Structure*> channelStructures(const Structure& grid) {
    std::vector<Structure*> channels;
    const std::size_t first = grid.leadingChildrenOfKind1();
    for (std::size_t n = 0; n < grid.countChildrenOfKind2(); ++n) {
        SlotBase* slot = grid.slotAt(first + n);
        auto* channel = slot ? dynamic_cast<StructureModule*>(slot->module()) : nullptr;
        // Ordinary slots that are empty, or hold anything but a structure module with a structure,
        // are not channels.
        if (channel && channel->structure()) channels.push_back(channel->structure());
    }
    return channels;
}

std::size_t occupiedRows(const Structure& s) {
    std::size_t count = 0;
    const std::size_t first = s.leadingChildrenOfKind1();
    for (std::size_t n = 0; n < s.countChildrenOfKind2(); ++n)
        if (s.slotAt(first + n)->module()) ++count;
    return count;
}

} // namespace

std::size_t Structure::rowOf(const SlotBase* slot) const {
    const std::size_t first = leadingChildrenOfKind1();
    const std::size_t rows = countChildrenOfKind2();
    for (std::size_t n = 0; n < rows; ++n)
        if (slotAt(first + n) == slot) return n;
    return rows;
}

void Structure::normaliseGrid() {
    const std::vector<Structure*> channels = channelStructures(*this);
    if (channels.empty()) return;
    std::size_t fullest = 0;
    for (const Structure* s : channels)
        fullest = std::max(fullest, occupiedRows(*s));
    // With channels holding 3, 1 and 0 modules every channel gets 4 rows, so even the fullest
    // keeps an empty one.
    const std::size_t rows = fullest + 1;
    for (Structure* s : channels) {
        // The end of the list is requested, and insertPosition pulls it back in front of the
        // trailing slots.
        while (s->countChildrenOfKind2() < rows)
            s->insertSlot(s->childCount(), nullptr, eSlotOrdinary, nullptr);
        // Only empty rows are removed, the first one found each time. As rows is above every
        // channel's module count, a channel that is too long has an empty row to give.
        while (s->countChildrenOfKind2() > rows) {
            const std::size_t first = s->leadingChildrenOfKind1();
            std::size_t n = 0;
            while (n < s->countChildrenOfKind2() && s->slotAt(first + n)->module())
                ++n;
            if (n == s->countChildrenOfKind2()) break;
            s->removeSlot(first + n);
        }
        // Occupied rows first, each group in its order; the fixed slots stay where they are.
        const std::size_t first = s->leadingChildrenOfKind1();
        const std::size_t count = s->countChildrenOfKind2();
        // With one leading slot and rows holding module, nothing, module, the order becomes 0, 1,
        // 3, 2.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < first; ++i)
            order.push_back(i);
        for (std::size_t n = 0; n < count; ++n)
            if (s->slotAt(first + n)->module()) order.push_back(first + n);
        for (std::size_t n = 0; n < count; ++n)
            if (!s->slotAt(first + n)->module()) order.push_back(first + n);
        for (std::size_t i = first + count; i < s->childCount(); ++i)
            order.push_back(i);
        s->reorderSlots(order);
    }
}

void Structure::alignLinkGroups() {
    for (Structure* s : channelStructures(*this)) {
        for (std::size_t i = 0; i < s->childCount(); ++i) {
            SlotBase* master = s->slotAt(i);
            // A group is handled once, from its master; linked slots and slots without links are
            // passed by.
            if (!master || master->linkMaster() != master || master->linkedSlots().empty()) continue;
            std::vector<SlotBase*> members = master->linkedSlots();
            members.push_back(master);
            auto rowOfMember = [](SlotBase* slot) {
                auto* home = dynamic_cast<Structure*>(slot->parent());
                // A member whose parent is not a structure counts as row 0 and is skipped below.
                return home ? home->rowOf(slot) : 0;
            };
            std::size_t target = 0;
            // The lowest-standing member sets the row, since inserting can only push slots down.
            // Members in rows 1 and 3 meet in row 3 after two empty rows go in front of the first.
            for (SlotBase* member : members)
                target = std::max(target, rowOfMember(member));
            for (SlotBase* member : members) {
                auto* home = dynamic_cast<Structure*>(member->parent());
                if (!home) continue;
                // Each insertion moves the member one row down; a member beside another of its
                // group can be pushed past the target by the other's insertions, so stop there.
                while (rowOfMember(member) < target) {
                    const std::size_t index = home->leadingChildrenOfKind1() + home->rowOf(member);
                    home->insertSlot(index, nullptr, eSlotOrdinary, nullptr);
                }
            }
        }
    }
}

void Structure::collectLinkedStructures(std::set<Structure*>& structures) {
    // A structure already collected has had its links followed: the groups may point back here.
    if (!structures.insert(this).second) return;
    for (std::size_t i = 0; i < childCount(); ++i) {
        SlotBase* slot = slotAt(i);
        if (!slot || slot->kind() == eSlotTrailing) continue;
        // A linked slot leads only to its master's structure; the call there goes on to the other
        // members through the master's own list.
        if (slot->linkMaster() != slot) {
            if (auto* home = dynamic_cast<Structure*>(slot->linkMaster()->parent()))
                home->collectLinkedStructures(structures);
        } else {
            for (SlotBase* linked : slot->linkedSlots())
                if (auto* home = dynamic_cast<Structure*>(linked->parent()))
                    home->collectLinkedStructures(structures);
        }
    }
}

bool Structure::read(GP::Stream& stream, std::uint32_t flags) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    // A short stream, another tag or a version other than 1 ends the read before the slots are
    // touched.
    if (stream.hasFailed() || tag != GP::fourCC("stru") || version != 1) return false;
    return readLayerState(stream, flags);
}

} // namespace OV::V2IMPORT::DESC
