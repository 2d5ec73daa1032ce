// The common base of the root, the preset and the module. Its own data is a mode word and, with
// mode 1, an opaque block that is kept exactly as read and written back unchanged; this system
// never makes, reads into or changes such a block.
#pragma once

#include "ov-sound/Item_SOUND.h"

#include <vector>

namespace OV::SOUND {

class Authorization : public Item {
public:
    static constexpr uint32_t kClassId = ClassAuthorization;
    static constexpr const char* kClassName = "Authorization";
    static constexpr uint32_t kModeWithBlock = 1;

    Authorization() = default;
    Authorization(const Authorization& source) = default;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;

    uint32_t getMode() const { return mode; }
    const std::vector<uint8_t>& getBlock() const { return block; }

private:
    // A new item has mode 2 and no block.
    uint32_t mode = 2;
    std::vector<uint8_t> block;
};

} // namespace OV::SOUND
