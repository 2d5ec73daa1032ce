// The sound-information item (class 108), the child under key 0 of every preset and module: it
// holds the sound's structured metadata and stores it as the flat record. Writing records the
// running container library as the last (and, when newer, the highest) writer.
#pragma once

#include "ov-sound/Item_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"

#include <memory>

namespace OV::SOUND {

class SoundInfoItem : public Item {
public:
    static constexpr uint32_t kClassId = ClassSoundInfoItem;
    static constexpr const char* kClassName = "SoundInfoItem";

    SoundInfoItem();
    // A deep copy of the metadata.
    SoundInfoItem(const SoundInfoItem& source);
    ~SoundInfoItem() override;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    // Updates the writer versions of the metadata, then writes it as the flat record.
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    // 2 when the record cannot be read (the metadata then stays as it was), 6 for another version.
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    // Nothing while the item is not loaded; otherwise the keys of the flat record.
    void describe(ItemDescription& description) const override;
    void applyDescription(const ItemDescription& description) override;

    SoundMetadata& getMetadata() { return *metadata; }
    const SoundMetadata& getMetadata() const { return *metadata; }

private:
    // Held apart from the item so that the const write can record its writer in it.
    std::unique_ptr<SoundMetadata> metadata;
};

} // namespace OV::SOUND
