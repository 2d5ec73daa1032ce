// Slots: the places of a structure that hold at most one module and wire it, pin by pin, to the
// structure around it; link groups share one module between slots at different audio pin offsets;
// mute and bypass rewire the slot. Owner thread only.
#pragma once

#include "importer/model/Module_V2IMPORT.h"

#include <cstdint>
#include <vector>

namespace OV::V2IMPORT::DESC {

class Structure;

inline constexpr std::uint32_t bypassParameterId = 0x62597073;     // 'bYps'
inline constexpr std::uint32_t slotStructureChunkTag = 0x736C6F73; // 'slos'

class SlotBase : public ThroughputLayer {
public:
    // The layer's deinit, then the module removed.
    void deinit() override;
    std::size_t childCount() const override { return module_ ? 1 : 0; }
    void setChild(std::size_t index, ThroughputLayer* child) override;
    ThroughputLayer* child(std::size_t index) const override;
    std::int32_t recursionKind() const override { return eRecursionSlot; }
    void build() override { wirePassThrough(); }
    bool isStreamable() const override { return streamed_; }
    void setStreamed(bool streamed) { streamed_ = streamed; }

    virtual void attach(Structure* parent, std::int32_t kind);

    // The slot's state: its 'layr', whose structure part is 'slos'.
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    // 'slos': versions 0 to 3 (another tag is read as the newest). The pins, the module's type
    // (a module of another type is replaced), from version 2 the link to a master named by a
    // path below the slot's fourth ancestor.
    bool readStructure(GP::Stream& stream) override;
    // 'slos' version 2, as readStructure reads it.
    void writeStructure(GP::Stream& stream) override;
    // The 'slot' document: the slot's structure, the module's own document, the slot's variables
    // and connections, closed by the 'SLOT' chunk. False at the first part that fails, also when
    // it claims a module the slot does not hold or the module's document fails.
    bool readFromDocument(SoundFile& context) override;
    // The two slot flags of a 'slpr' header of version 2 and 3.
    std::uint8_t firstStoredFlag() const { return firstStoredFlag_; }
    std::uint8_t secondStoredFlag() const { return secondStoredFlag_; }
    // The other members of the slot's link group: signal entering any of them reaches the shared
    // module and so every member's outputs.
    void linkRegistration(RecursiveWalk& walk) override;
    // Kind 4 with 'bYps' is the bypass parameter of the held module.
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override;

    std::int32_t kind() const { return kind_; }
    Module* module() const { return module_; }
    SlotBase* linkMaster() const { return linkMaster_; }
    const std::vector<SlotBase*>& linkedSlots() const { return linkedSlots_; }
    std::uint64_t pinOffset() const { return pinOffset_; }
    bool isMuted() const { return muted_; }
    bool isBypassed() const { return bypass_; }

    void setModule(Module* module);
    // A module of the type from the engine's factory in place of the held one; the held module
    // stays (messages 9, 10, 5, 6) when it already is of that type. False, and nothing changed,
    // when the factory cannot make the type.
    bool replaceModule(std::int32_t typeId);
    void removeModule();
    void addLinkedSlot(SlotBase* slot);
    void removeLinkedSlot(SlotBase* slot);
    void setMuted(bool muted);
    void setBypass(bool bypass);

    void rewire();
    void wireModule();
    void wirePassThrough();
    void disconnectInside();

protected:
    void registerParameters() override;
    void registerProperties() override;

private:
    friend bool linkSlot(SlotBase* slot, SlotBase* master, std::uint64_t offset);
    template <class Apply> void applyToLinkGroup(Apply apply);

    std::int32_t kind_ = 0;
    Module* module_ = nullptr;
    SlotBase* linkMaster_ = this;
    std::vector<SlotBase*> linkedSlots_;
    std::uint64_t pinOffset_ = 0;
    bool muted_ = false;
    bool bypass_ = false;
    bool streamed_ = false;
    std::uint8_t firstStoredFlag_ = 0;
    std::uint8_t secondStoredFlag_ = 0;
};

// The slot made when none is given: one pin of each kind.
class DefaultSlot : public SlotBase {
public:
    void attach(Structure* parent, std::int32_t kind) override;
};

// Makes slot a member of master's link group, using the master's module from audio pin offset on.
// False when master is slot, or is linked (through its masters) to slot: links never form a ring.
bool linkSlot(SlotBase* slot, SlotBase* master, std::uint64_t offset);

} // namespace OV::V2IMPORT::DESC
