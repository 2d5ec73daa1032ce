// A module (class 122): an authorised item that records the application that made it and holds,
// like a preset, its sound information and its state subtree; and the module list (123), which
// holds modules only.
#pragma once

#include "ov-sound/Authorization_SOUND.h"

#include "gp/Version_GP.h"

#include <string>

namespace OV::SOUND {

class Module : public Authorization {
public:
    static constexpr uint32_t kClassId = ClassModule;
    static constexpr const char* kClassName = "Module";

    // Records the running application and makes the sound information (key 0) and the state
    // subtree (key 1, holding a binary chunk) through the installed factory.
    Module();
    Module(const Module& source);

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;

    uint32_t authoringApplication = 0;
    GP::Version authoringApplicationVersion;
    // Stored and copied, not otherwise used.
    uint32_t moduleWord = 0;
};

class ModuleBank : public Item {
public:
    static constexpr uint32_t kClassId = ClassModuleBank;
    static constexpr const char* kClassName = "ModuleBank";

    ModuleBank() = default;
    // A copy starts with an empty name.
    ModuleBank(const ModuleBank& source);

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    // Modules only.
    bool addChild(std::unique_ptr<Item>& child) override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;

    std::string name;
};

} // namespace OV::SOUND
