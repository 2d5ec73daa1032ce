// A preset: its author (the application and version that made it, taken from the host identity
// when it is created), a factory-content flag that is shown but never written back, and the
// children that its constructor makes: sound information (key 0), the state subtree (key 1, which
// holds the preset chunk) and the controller assignments (key 2).
#pragma once

#include "ov-sound/Authorization_SOUND.h"

#include "gp/Version_GP.h"

namespace OV::SOUND {

class Preset : public Authorization {
public:
    static constexpr uint32_t kClassId = ClassPreset;
    static constexpr const char* kClassName = "Preset";

    // Children the installed factory cannot make, or that cannot be inserted, are left out.
    Preset();
    // The copy's children are the clones of the source's children alone.
    Preset(const Preset& source) = default;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    // Children come from the constructor and the reader only.
    bool addChild(std::unique_ptr<Item>& child) override;
    // Writes the factory flag as 0.
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;
    void applyDescription(const ItemDescription& description) override;

    bool factoryFlag = false;
    uint32_t authoringApplication = 0;
    GP::Version authoringApplicationVersion;
};

} // namespace OV::SOUND
