// The class ids of the item classes and the one magic they all share. Class identity is always the
// pair (class id, magic); 105, 107 and 119 belong to no class.
#pragma once

#include <cstdint>

namespace OV::SOUND {

// The four bytes "DSVO" as a little-endian stream stores them ("OVSD" read big-endian).
constexpr uint32_t kItemMagic = 0x4F565344u;

enum ClassId : uint32_t {
    ClassItem = 1,
    ClassBank = 100,
    ClassPreset = 101,
    ClassBankContainer = 102,
    ClassPresetContainer = 103,
    ClassBinaryChunkItem = 104,
    ClassAuthorization = 106,
    ClassSoundInfoItem = 108,
    ClassPresetChunkItem = 109,
    ClassExternalFileReference = 110,
    ClassResources = 111,
    ClassAudioSampleItem = 112,
    ClassInternalResourceReferenceItem = 113,
    ClassPictureItem = 114,
    ClassSubtreeItem = 115,
    ClassEncryptionItem = 116,
    ClassAppSpecific = 117,
    ClassRepositoryRoot = 118,
    ClassAutomationParameters = 120,
    ClassControllerAssignments = 121,
    ClassModule = 122,
    ClassModuleBank = 123,
};

} // namespace OV::SOUND
