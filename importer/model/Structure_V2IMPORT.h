// Structures: the ordered slots inside a structure module (leading fixed kind-1 slots, ordinary
// kind-2 slots, trailing fixed kind-3 slots) and the structure module that owns one. Owner thread.
#pragma once

#include "importer/model/Module_V2IMPORT.h"

#include <cstdint>
#include <set>
#include <vector>

namespace OV::V2IMPORT::DESC {

class SlotBase;

enum eSlotKind : std::int32_t {
    eSlotLeading = 1,
    eSlotOrdinary = 2,
    eSlotTrailing = 3,
};

class Structure : public ThroughputLayer {
public:
    // Every slot removed, then the layer's deinit.
    void deinit() override;
    // 'stru' version 1: the structure's 'layr' (its slots read their own).
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    std::size_t childCount() const override { return children_.size(); }
    void setChildCount(std::size_t count) override;
    // Ignored past the end.
    void setChild(std::size_t index, ThroughputLayer* child) override;
    ThroughputLayer* child(std::size_t index) const override;
    std::int32_t recursionKind() const override { return eRecursionStructure; }

    // A module's attach without pins.
    virtual void attach(ThroughputLayer* parentModule);

    std::size_t insertPosition(std::size_t requested, std::int32_t kind) const;
    // A default slot when none is given; answers the index it landed at.
    std::size_t insertSlot(std::size_t requested, SlotBase* slot, std::int32_t kind, Module* module);
    // False past the end.
    bool removeSlot(std::size_t index);
    std::size_t leadingChildrenOfKind1() const;
    std::size_t countChildrenOfKind2() const;
    // The module of the n-th kind-2 slot; null past the kind-2 run.
    Module* moduleOfSlot(std::size_t n) const;
    SlotBase* slotAt(std::size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    // False unless order is a permutation-sized list of valid indices.
    bool reorderSlots(const std::vector<std::size_t>& order);
    // Only within the kind-2 run.
    bool moveSlots(const std::vector<std::size_t>& indices, std::size_t destination);
    bool moveSlot(std::size_t from, std::size_t to) { return moveSlots({from}, to); }

    // Grid operations on a structure whose kind-2 slots hold structure modules (channels), each
    // channel's kind-2 slots being its rows.
    // Every channel ends with its modules first and one empty row more than the fullest has modules.
    void normaliseGrid();
    // Empty rows in front of the members of each link group until all stand in the same row.
    void alignLinkGroups();
    // This structure and, through link groups, every structure linked with it.
    void collectLinkedStructures(std::set<Structure*>& structures);
    // Position of a slot among the kind-2 slots; the kind-2 count when it is none of them.
    std::size_t rowOf(const SlotBase* slot) const;

protected:
    virtual void beforeChange() {}
    virtual void afterChange() {}

private:
    std::vector<SlotBase*> children_;
};

class StructureModule : public Module {
public:
    // The structure released, then the layer's deinit.
    void deinit() override;
    std::size_t childCount() const override { return 1; }
    void setChild(std::size_t index, ThroughputLayer* child) override;
    ThroughputLayer* child(std::size_t index) const override;
    Structure* structure() const { return structure_; }
    // Creates the structure, attaches and builds it.
    void build() override;

protected:
    virtual Structure* createStructure() = 0;

private:
    Structure* structure_ = nullptr;
};

} // namespace OV::V2IMPORT::DESC
