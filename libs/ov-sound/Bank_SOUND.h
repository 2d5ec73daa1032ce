// The lists that group presets into banks: a bank container holds banks, a bank holds its preset
// container under key 0, and the preset container holds presets. The containers give their
// children the keys 100, 101, 102 and so on.
#pragma once

#include "ov-sound/Item_SOUND.h"

namespace OV::SOUND {

class Preset;

class Bank : public Item {
public:
    static constexpr uint32_t kClassId = ClassBank;
    static constexpr const char* kClassName = "Bank";

    // Makes its preset container through the installed factory, under key 0.
    Bank();
    Bank(const Bank& source) = default;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    // Presets only; they go to the preset container.
    bool addChild(std::unique_ptr<Item>& child) override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;
    void applyDescription(const ItemDescription& description) override;

    // Null without a preset container.
    virtual Item* createPreset();

    std::string name;
};

class BankContainer : public Item {
public:
    static constexpr uint32_t kClassId = ClassBankContainer;
    static constexpr const char* kClassName = "BankContainer";

    BankContainer() = default;
    BankContainer(const BankContainer& source) = default;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    // Banks only.
    bool addChild(std::unique_ptr<Item>& child) override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;

    // The new bank, now a child; null when it cannot be made or added.
    virtual Item* createBank();

    // Stored and copied, not otherwise used.
    uint32_t word = 0xFFFFFFFFu;
};

class PresetContainer : public Item {
public:
    static constexpr uint32_t kClassId = ClassPresetContainer;
    static constexpr const char* kClassName = "PresetContainer";

    PresetContainer() = default;
    PresetContainer(const PresetContainer& source) = default;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    // Presets only.
    bool addChild(std::unique_ptr<Item>& child) override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;

    virtual uint32_t getNumPresets() const;
    // The new preset; when it could not be added it has no parent and the caller owns it (it is
    // then handed out through `orphan`). Null when the factory cannot make one.
    virtual Item* createPreset(std::unique_ptr<Item>* orphan = nullptr);
};

} // namespace OV::SOUND
