// Snapshot sets of controller values and the has-values flags kept above them: every assignment
// and destination holds one value per variation (8) and per performance preset (128), each with a
// flag saying whether the slot holds a value; the flag managers of assignments, pages, containers
// and sound modules say which snapshots hold any value below them. Owner thread.
#pragma once

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/framework/StreamableObject_V2IMPORT.h"
#include "importer/framework/TreePathSection_V2IMPORT.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace OV::V2IMPORT::DESC {

enum eVariationSlot : std::int32_t {
    eVariation1 = 0,
    eVariation2,
    eVariation3,
    eVariation4,
    eVariation5,
    eVariation6,
    eVariation7,
    eVariation8,
};
// A performance preset's number, 0..127.
using SlotIdentifier = std::int32_t;

// Up to four (snapshot, weight) pairs to blend.
struct MorphWeights {
    std::array<std::pair<std::int32_t, float>, 4> entries{};
    std::int32_t count = 0;
};

template <class Owner, std::size_t N, class Index, std::int32_t Kind>
class PresetBase : public TreePathSection, public virtual TOOLS::StreamableObject {
public:
    static constexpr std::size_t slotCount = N;
    struct Slot {
        std::uint8_t used = 0;
        float value = 0.0f;
    };

    // ownerSection is the owner's own path section, the set's parent.
    PresetBase(Owner* owner, TreePathSection* ownerSection) : owner_(owner), ownerSection_(ownerSection) {}

    static bool inRange(std::int32_t n) { return n >= 0 && static_cast<std::size_t>(n) < N; }
    bool used(std::int32_t n) const { return inRange(n) && slots_[static_cast<std::size_t>(n)].used != 0; }
    float value(std::int32_t n) const {
        return inRange(n) ? slots_[static_cast<std::size_t>(n)].value : 0.0f;
    }
    void store(std::int32_t n, float value) {
        if (!inRange(n)) return;
        slots_[static_cast<std::size_t>(n)] = Slot{1, value};
    }
    void setUsed(std::int32_t n, bool used) {
        if (inRange(n)) slots_[static_cast<std::size_t>(n)].used = used ? 1 : 0;
    }
    Owner* owner() const { return owner_; }

    std::int32_t sectionKind() const override { return Kind; }
    TreePathSection* parentSection() const override { return ownerSection_; }
    std::uint64_t indexOfChild(const TreePathSection*) const override { return 0; }
    TreePathSection* childSection(std::int32_t, std::uint64_t) const override { return nullptr; }
    void clearSlots() { slots_ = {}; }
    bool anyUsed() const {
        for (const Slot& slot : slots_)
            if (slot.used) return true;
        return false;
    }

    // 'vari' version 1: per slot the used byte and the value.
    void write(GP::Stream& stream, std::uint32_t flags) override {
        (void)flags;
        stream.writeUInt32(GP::fourCC("vari"));
        stream.writeUInt32(1);
        for (const Slot& slot : slots_) {
            stream.writeUInt8(slot.used);
            stream.writeFloat(slot.value);
        }
    }
    bool read(GP::Stream& stream, std::uint32_t flags) override {
        (void)flags;
        const std::uint32_t tag = stream.readUInt32();
        const std::uint32_t version = stream.readUInt32();
        if (stream.hasFailed() || tag != GP::fourCC("vari") || version != 1) return false;
        for (Slot& slot : slots_) {
            slot.used = stream.readUInt8() != 0 ? 1 : 0;
            slot.value = stream.readFloat();
        }
        return !stream.hasFailed();
    }

private:
    std::array<Slot, N> slots_{};
    Owner* owner_;
    TreePathSection* ownerSection_;
};

template <class Owner> class Variation : public PresetBase<Owner, 8, eVariationSlot, eSectionVariationSet> {
public:
    using PresetBase<Owner, 8, eVariationSlot, eSectionVariationSet>::PresetBase;
};

template <class Owner>
class PerformancePreset : public PresetBase<Owner, 128, SlotIdentifier, eSectionPerformancePresetSet> {
public:
    using PresetBase<Owner, 128, SlotIdentifier, eSectionPerformancePresetSet>::PresetBase;
};

// Has-values flags of an owner for N snapshots of its children, and whether the owner takes part.
template <class Owner, class Child, std::size_t N, class Index> class PresetManager {
public:
    explicit PresetManager(Owner* owner) : owner_(owner) {}

    bool flag(std::int32_t n) const {
        return n >= 0 && static_cast<std::size_t>(n) < N && flags_[static_cast<std::size_t>(n)] != 0;
    }
    void setFlag(std::int32_t n, bool set) {
        if (n >= 0 && static_cast<std::size_t>(n) < N) flags_[static_cast<std::size_t>(n)] = set ? 1 : 0;
    }
    bool enabled() const { return enabled_ != 0; }
    void setEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }
    Owner* owner() const { return owner_; }

private:
    std::array<std::uint8_t, N> flags_{};
    std::uint8_t enabled_ = 1;
    Owner* owner_;
};

} // namespace OV::V2IMPORT::DESC
