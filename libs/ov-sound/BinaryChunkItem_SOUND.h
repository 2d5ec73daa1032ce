// The two items that carry a chunk in their own data: any binary payload (also the base of the
// picture item) and the preset chunk under a preset's state subtree. Their own data is the chunk
// followed by a trailer word that is kept as read.
#pragma once

#include "ov-sound/BinaryChunk_SOUND.h"
#include "ov-sound/Item_SOUND.h"

namespace OV::SOUND {

struct ClassFrameBounds;

class BinaryChunkItem : public Item {
public:
    static constexpr uint32_t kClassId = ClassBinaryChunkItem;
    static constexpr const char* kClassName = "BinaryChunkItem";

    BinaryChunkItem();
    // Copies the payload bytes; no pending writer.
    BinaryChunkItem(const BinaryChunkItem& source);

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;

    BinaryChunk& getChunk() { return *chunk; }
    const BinaryChunk& getChunk() const { return *chunk; }

    uint32_t trailer = 0;

private:
    std::unique_ptr<BinaryChunk> chunk;
};

class PresetChunkItem : public Item {
public:
    static constexpr uint32_t kClassId = ClassPresetChunkItem;
    static constexpr const char* kClassName = "PresetChunkItem";

    PresetChunkItem();
    // The copy's chunk is empty and keeps only the tag: the payload is filled afresh by whoever
    // stores a preset.
    PresetChunkItem(const PresetChunkItem& source);

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;

    PresetChunk& getChunk() { return *chunk; }
    const PresetChunk& getChunk() const { return *chunk; }

    uint32_t trailer = 0;

private:
    std::unique_ptr<PresetChunk> chunk;
};

} // namespace OV::SOUND
