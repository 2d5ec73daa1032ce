// The media a document embeds, in three plain list items under fixed keys: audio samples (100),
// pictures (101) and other binary chunks (102). An item added to the resources goes to the list
// of its kind.
#pragma once

#include "ov-sound/Item_SOUND.h"

namespace OV::SOUND {

class Resources : public Item {
public:
    static constexpr uint32_t kClassId = ClassResources;
    static constexpr const char* kClassName = "Resources";
    static constexpr uint32_t kSamplesKey = 100;
    static constexpr uint32_t kPicturesKey = 101;
    static constexpr uint32_t kBinariesKey = 102;

    // Makes the three lists through the installed factory.
    Resources();
    Resources(const Resources& source) = default;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    bool addChild(std::unique_ptr<Item>& child) override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;
};

} // namespace OV::SOUND
