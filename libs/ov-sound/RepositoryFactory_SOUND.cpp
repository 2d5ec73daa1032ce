// The factory of the known item classes. Each class joins both tables below when it is built; a
// class id of the table that has no class yet answers null from `create` and is passed over by
// `createFromFrames`, whose frames then travel in a generic item of a base class.
#include "ov-sound/RepositoryFactory_SOUND.h"

#include "ov-sound/ClassId_SOUND.h"
#include "ov-sound/GenericItem_SOUND.h"
#include "ov-sound/Item_SOUND.h"

#include <array>

namespace OV::SOUND {

namespace {

// The order in which a frame list is searched for a known class. A base class that comes before
// its derived class (106 before 118 and 122, 104 before 114, 115 before 116 and 117) wins, and the
// derived class's frame is then carried as a kept frame.
constexpr std::array<uint32_t, 21> kGenericOrder = {
    ClassPreset,
    ClassBank,
    ClassBankContainer,
    ClassPresetContainer,
    ClassPresetChunkItem,
    ClassBinaryChunkItem,
    ClassAuthorization,
    ClassSoundInfoItem,
    ClassExternalFileReference,
    ClassResources,
    ClassInternalResourceReferenceItem,
    ClassAudioSampleItem,
    ClassPictureItem,
    ClassSubtreeItem,
    ClassEncryptionItem,
    ClassAppSpecific,
    ClassRepositoryRoot,
    ClassAutomationParameters,
    ClassControllerAssignments,
    ClassModule,
    ClassModuleBank,
};

std::unique_ptr<Item> createKnown(uint32_t classId) {
    switch (classId) {
    case ClassItem:
        return std::make_unique<Item>();
    default:
        return nullptr;
    }
}

// The generic form of a known class, or null while that class is not built.
std::unique_ptr<Item> createGeneric(uint32_t classId, const std::vector<ClassFrameInfo>& frames) {
    switch (classId) {
    case ClassItem:
        return std::make_unique<GenericItem<Item>>(frames);
    default:
        return nullptr;
    }
}

bool holdsClass(const std::vector<ClassFrameInfo>& frames, uint32_t classId) {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (it->magic == kItemMagic && it->classId == classId) return true;
    }
    return false;
}

} // namespace

std::unique_ptr<Item> RepositoryFactory::create(uint32_t classId, uint32_t magic) const {
    if (magic != kItemMagic) return nullptr;
    return createKnown(classId);
}

std::unique_ptr<Item> RepositoryFactory::createFromFrames(const std::vector<ClassFrameInfo>& frames) const {
    for (uint32_t classId : kGenericOrder) {
        if (!holdsClass(frames, classId)) continue;
        if (auto item = createGeneric(classId, frames)) return item;
    }
    return createGeneric(ClassItem, frames);
}

RepositoryFactory& getItemFactory() {
    static RepositoryFactory factory;
    return factory;
}

} // namespace OV::SOUND
