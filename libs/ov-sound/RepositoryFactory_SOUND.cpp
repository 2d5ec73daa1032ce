// The factory of the known item classes: every class id of the table has its class in both tables
// below. An id the factory does not know answers null from `create` and is passed over by
// `createFromFrames`, whose frames then travel in a generic item of a base class.
#include "ov-sound/RepositoryFactory_SOUND.h"

#include "ov-sound/AudioSampleItem_SOUND.h"
#include "ov-sound/Authorization_SOUND.h"
#include "ov-sound/AutomationParameters_SOUND.h"
#include "ov-sound/Bank_SOUND.h"
#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/ClassId_SOUND.h"
#include "ov-sound/ControllerAssignments_SOUND.h"
#include "ov-sound/ExternalFileReference_SOUND.h"
#include "ov-sound/GenericItem_SOUND.h"
#include "ov-sound/Item_SOUND.h"
#include "ov-sound/Module_SOUND.h"
#include "ov-sound/PictureItem_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Resources_SOUND.h"
#include "ov-sound/SoundInfoItem_SOUND.h"
#include "ov-sound/SubtreeItem_SOUND.h"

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

// Makes an item by its class's default constructor. The ids here, those in `createGeneric` and
// those in `kGenericOrder` have to be kept in step: a class added only here can be created by id,
// but frames that hold it would not be matched to it by `createFromFrames`. `ClassItem` is the one
// id that both switches have and the search order leaves out, as it is the fallback.
std::unique_ptr<Item> createKnown(uint32_t classId) {
    switch (classId) {
    case ClassItem:
        return std::make_unique<Item>();
    case ClassBank:
        return std::make_unique<Bank>();
    case ClassPreset:
        // The constructor of a preset asks the installed factory for its children, so when this
        // factory is the installed one, making a preset calls back into this function for the
        // sound information, controller, state and chunk classes. None of those calls asks for
        // another preset.
        return std::make_unique<Preset>();
    case ClassBankContainer:
        return std::make_unique<BankContainer>();
    case ClassPresetContainer:
        return std::make_unique<PresetContainer>();
    case ClassBinaryChunkItem:
        return std::make_unique<BinaryChunkItem>();
    case ClassAuthorization:
        return std::make_unique<Authorization>();
    case ClassSoundInfoItem:
        return std::make_unique<SoundInfoItem>();
    case ClassPresetChunkItem:
        return std::make_unique<PresetChunkItem>();
    case ClassExternalFileReference:
        return std::make_unique<ExternalFileReference>();
    case ClassResources:
        return std::make_unique<Resources>();
    case ClassAudioSampleItem:
        return std::make_unique<AudioSampleItem>();
    case ClassInternalResourceReferenceItem:
        return std::make_unique<InternalResourceReferenceItem>();
    case ClassPictureItem:
        return std::make_unique<PictureItem>();
    case ClassRepositoryRoot:
        return std::make_unique<RepositoryRoot>();
    case ClassSubtreeItem:
        return std::make_unique<SubtreeItem>();
    case ClassEncryptionItem:
        return std::make_unique<EncryptionItem>();
    case ClassAppSpecific:
        return std::make_unique<AppSpecific>();
    case ClassAutomationParameters:
        return std::make_unique<AutomationParameters>();
    case ClassControllerAssignments:
        return std::make_unique<ControllerAssignments>();
    case ClassModuleBank:
        return std::make_unique<ModuleBank>();
    case ClassModule:
        return std::make_unique<Module>();
    default:
        // The null travels out through `RepositoryFactory::create`, so callers have to test the
        // result before they use it.
        return nullptr;
    }
}

// The generic form of a known class, or null for an id the factory does not know.
std::unique_ptr<Item> createGeneric(uint32_t classId, const std::vector<ClassFrameInfo>& frames) {
    // Each case hands over the whole frame list, including the frames of the chosen class itself,
    // and not just the unknown ones.
    switch (classId) {
    case ClassItem:
        // Reached from the last line of `createFromFrames`, not from its search, because
        // `kGenericOrder` has no entry for the plain item.
        return std::make_unique<GenericItem<Item>>(frames);
    case ClassBank:
        return std::make_unique<GenericItem<Bank>>(frames);
    case ClassPreset:
        return std::make_unique<GenericItem<Preset>>(frames);
    case ClassBankContainer:
        return std::make_unique<GenericItem<BankContainer>>(frames);
    case ClassPresetContainer:
        return std::make_unique<GenericItem<PresetContainer>>(frames);
    case ClassBinaryChunkItem:
        return std::make_unique<GenericItem<BinaryChunkItem>>(frames);
    case ClassAuthorization:
        return std::make_unique<GenericItem<Authorization>>(frames);
    case ClassSoundInfoItem:
        return std::make_unique<GenericItem<SoundInfoItem>>(frames);
    case ClassPresetChunkItem:
        return std::make_unique<GenericItem<PresetChunkItem>>(frames);
    case ClassExternalFileReference:
        return std::make_unique<GenericItem<ExternalFileReference>>(frames);
    case ClassResources:
        return std::make_unique<GenericItem<Resources>>(frames);
    case ClassAudioSampleItem:
        return std::make_unique<GenericItem<AudioSampleItem>>(frames);
    case ClassInternalResourceReferenceItem:
        return std::make_unique<GenericItem<InternalResourceReferenceItem>>(frames);
    case ClassPictureItem:
        return std::make_unique<GenericItem<PictureItem>>(frames);
    case ClassRepositoryRoot:
        return std::make_unique<GenericItem<RepositoryRoot>>(frames);
    case ClassSubtreeItem:
        return std::make_unique<GenericItem<SubtreeItem>>(frames);
    case ClassEncryptionItem:
        return std::make_unique<GenericItem<EncryptionItem>>(frames);
    case ClassAppSpecific:
        return std::make_unique<GenericItem<AppSpecific>>(frames);
    case ClassAutomationParameters:
        return std::make_unique<GenericItem<AutomationParameters>>(frames);
    case ClassControllerAssignments:
        return std::make_unique<GenericItem<ControllerAssignments>>(frames);
    case ClassModuleBank:
        return std::make_unique<GenericItem<ModuleBank>>(frames);
    case ClassModule:
        return std::make_unique<GenericItem<Module>>(frames);
    default:
        return nullptr;
    }
}

// A frame counts only if both its magic and its class id match; the same id under another magic is
// a different class. The walk runs from the back of the list, but since only presence is reported,
// the direction does not change the answer.
bool holdsClass(const std::vector<ClassFrameInfo>& frames, uint32_t classId) {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (it->magic == kItemMagic && it->classId == classId) return true;
    }
    return false;
}

} // namespace

// Class ids have a meaning here only together with `kItemMagic`, so a known id under another magic
// gets null and not an item of the wrong class.
std::unique_ptr<Item> RepositoryFactory::create(uint32_t classId, uint32_t magic) const {
    if (magic != kItemMagic) return nullptr;
    return createKnown(classId);
}

// The outer loop follows the fixed class order and the inner search covers all frames, so the
// position of a frame in the list does not matter. Frames of an unknown class together with 101
// and 106 give a generic preset, because 101 is tried first. Frames with 114 and 104 give a
// generic binary chunk item, because 104 comes before 114 in the order.
std::unique_ptr<Item> RepositoryFactory::createFromFrames(const std::vector<ClassFrameInfo>& frames) const {
    for (uint32_t classId : kGenericOrder) {
        if (!holdsClass(frames, classId)) continue;
        // An id that is in the order but has no case in `createGeneric` would yield null; the
        // search then goes on to the next class and does not return the null.
        if (auto item = createGeneric(classId, frames)) return item;
    }
    // Also the result for an empty frame list. `createGeneric` has a case for this id, which is
    // what keeps the return value from being null.
    return createGeneric(ClassItem, frames);
}

// The language makes a local static once, even when several threads make the first call together.
// The caller gets a reference and must not delete it. Calling this does not install the factory.
RepositoryFactory& getItemFactory() {
    static RepositoryFactory factory;
    return factory;
}

} // namespace OV::SOUND
