// An embedded picture: its bytes are the binary chunk of the base class, followed by a picture type
// and the path of the file the picture came from.
#pragma once

#include "ov-sound/BinaryChunkItem_SOUND.h"

#include <filesystem>

namespace OV::SOUND {

class PictureItem : public BinaryChunkItem {
public:
    static constexpr uint32_t kClassId = ClassPictureItem;
    static constexpr const char* kClassName = "PictureItem";

    PictureItem() = default;
    PictureItem(const PictureItem& source) = default;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    // Always own-data version 2, the path as UTF-8 bytes.
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    // Versions 0 and 2 hold the path as UTF-8 bytes, version 1 as a serialised file reference.
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;

    uint32_t pictureType = 0;
    std::filesystem::path filePath;
};

} // namespace OV::SOUND
