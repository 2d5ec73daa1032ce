// The automation parameter list (class 120): entries of two texts and three values.
#pragma once

#include "ov-sound/Item_SOUND.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::SOUND {

struct AutomationEntry {
    std::string firstText;
    std::string secondText;
    float first = std::bit_cast<float>(0x00800000u);  // the smallest positive normal float
    float second = std::bit_cast<float>(0x7F7FFFFFu); // the largest float
    float third = std::bit_cast<float>(0x00800000u);
};

class AutomationParameters : public Item {
public:
    static constexpr uint32_t kClassId = ClassAutomationParameters;
    static constexpr const char* kClassName = "AutomationParameters";

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    // A wrong entry version answers 8 with the entries before it kept.
    uint32_t read(GP::Stream& stream, ReadContext& context) override;

    std::vector<AutomationEntry> entries;
};

} // namespace OV::SOUND
