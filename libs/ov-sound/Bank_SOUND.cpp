// The frames and descriptions of classes 100, 102 and 103 and the container key search.
#include "ov-sound/Bank_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

namespace {

constexpr uint32_t kFirstContainerKey = 100;

} // namespace

Bank::Bank() {
    std::unique_ptr<Item> presets = createInstalledItem(ClassPresetContainer);
    insertChild(0, presets);
}

uint32_t Bank::getClassId() const {
    return kClassId;
}

const std::string& Bank::getClassName() const {
    static const std::string className = kClassName;
    return className;
}

bool Bank::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> Bank::clone() const {
    return std::make_unique<Bank>(*this);
}

bool Bank::addChild(std::unique_ptr<Item>& child) {
    if (!child || !child->isClass(ClassPreset, kItemMagic)) return false;
    Item* presets = getChildren().get(0);
    return presets != nullptr && presets->addChild(child);
}

Item* Bank::createPreset() {
    auto* presets = dynamic_cast<PresetContainer*>(getChildren().get(0));
    return presets != nullptr ? presets->createPreset() : nullptr;
}

uint32_t Bank::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<Bank> frame(stream);
    return writeNamedItemData(*this, stream, context, name);
}

uint32_t Bank::read(GP::Stream& stream, ReadContext& context) {
    return readNamedItemFrame(*this, stream, context, name);
}

uint32_t BankContainer::getClassId() const {
    return kClassId;
}

const std::string& BankContainer::getClassName() const {
    static const std::string className = kClassName;
    return className;
}

bool BankContainer::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> BankContainer::clone() const {
    return std::make_unique<BankContainer>(*this);
}

bool BankContainer::addChild(std::unique_ptr<Item>& child) {
    if (!child || !child->isClass(ClassBank, kItemMagic)) return false;
    return insertFromKey(kFirstContainerKey, child);
}

Item* BankContainer::createBank() {
    std::unique_ptr<Item> bank = createInstalledItem(ClassBank);
    Item* created = bank.get();
    return addChild(bank) ? created : nullptr;
}

uint32_t BankContainer::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<BankContainer> frame(stream);
    const uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    stream.writeUInt32(word);
    return ResultSuccess;
}

uint32_t BankContainer::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    const uint32_t code = readItemFrameStart(*this, stream, context, bounds);
    if (code != ResultSuccess) return code;
    const uint32_t value = stream.readUInt32();
    if (stream.hasFailed()) return ResultReadWriteFailed;
    word = value;
    return ResultSuccess;
}

uint32_t PresetContainer::getClassId() const {
    return kClassId;
}

const std::string& PresetContainer::getClassName() const {
    static const std::string className = kClassName;
    return className;
}

bool PresetContainer::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> PresetContainer::clone() const {
    return std::make_unique<PresetContainer>(*this);
}

bool PresetContainer::addChild(std::unique_ptr<Item>& child) {
    if (!child || !child->isClass(ClassPreset, kItemMagic)) return false;
    return insertFromKey(kFirstContainerKey, child);
}

uint32_t PresetContainer::getNumPresets() const {
    return getNumChildren();
}

Item* PresetContainer::createPreset(std::unique_ptr<Item>* orphan) {
    std::unique_ptr<Item> preset = createInstalledItem(ClassPreset);
    Item* created = preset.get();
    if (!preset || addChild(preset)) return created;
    if (orphan == nullptr) return nullptr;
    *orphan = std::move(preset);
    return created;
}

uint32_t PresetContainer::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<PresetContainer> frame(stream);
    const uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    return ResultSuccess;
}

uint32_t PresetContainer::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    return readItemFrameStart(*this, stream, context, bounds);
}

void Bank::describe(ItemDescription& description) const {
    if (!isNotLoaded()) description.add("bankname", name);
}

void Bank::applyDescription(const ItemDescription& description) {
    description.getString("bankname", name);
}

} // namespace OV::SOUND
