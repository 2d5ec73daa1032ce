// The repository's preset services: finding a preset's sound information, state chunk and
// controller assignments by their child keys, and adding new presets.
#include "ov-sound/Repository_SOUND.h"

#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/ControllerAssignments_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/SoundInfoItem_SOUND.h"
#include "ov-sound/SubtreeItem_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

namespace {

// Reaches the parts of a preset through fixed child keys, which must match the keys the `Preset`
// constructor inserts under. Sound information and controller assignments are direct children,
// while the preset chunk lies one level lower, under the state item, so both chunk functions go
// through `findPresetChunkItem`. The getters return pointers into the item tree and not copies, so
// these are good only while the items live.
constexpr uint32_t kSoundInfoKey = 0;
constexpr uint32_t kStateKey = 1;
constexpr uint32_t kControllersKey = 2;
// A fresh chunk payload starts this large and grows by a tenth.
constexpr uint64_t kChunkCapacity = 1024;
constexpr float kChunkGrowth = 0.1f;

// Validity comes first because the second test goes through the handle.
bool isLoaded(const ItemHandle& handle) {
    return handle.isValid() && !handle->isNotLoaded();
}

// Null stands for an unloaded preset as well as a missing child. Callers pass it straight to
// `dynamic_cast`, which keeps null as null, so one test afterwards also covers a child of another
// class.
Item* partOf(const HPreset& preset, uint32_t key) {
    return isLoaded(preset) ? preset->getChildren().get(key) : nullptr;
}

} // namespace

HItem Repository::getRoot(const Repository& repository) {
    return HItem(repository.getRoot());
}

HPreset Repository::addNewPreset(Repository&, HItem parent) {
    if (!isLoaded(parent)) return HPreset();
    ItemFactory* factory = getInstalledItemFactory();
    if (factory == nullptr) return HPreset();
    std::unique_ptr<Item> preset = factory->create(ClassPreset, kItemMagic);
    if (!preset) return HPreset();
    // Kept because a successful `addChild` empties `preset`, and the handle still needs the item.
    Item* made = preset.get();
    // A refused preset stays in `preset` and is deleted with it.
    if (!parent->addChild(preset)) return HPreset();
    return HPreset(made);
}

PresetChunkItem* Repository::findPresetChunkItem(Item* preset) {
    if (preset == nullptr) return nullptr;
    Item* state = preset->getChildren().get(kStateKey);
    if (state == nullptr) return nullptr;
    Item* chunk = nullptr;
    // Visible children come first, and the first of them is taken whatever its key. The subtree's
    // hidden holder is looked at only when there are none, so a visible child of another class
    // gives null even if the holder has a chunk.
    if (!state->getChildren().empty()) {
        chunk = state->getChildren().begin()->item.get();
    } else if (auto* subtree = dynamic_cast<SubtreeItem*>(state)) {
        const Container& hidden = subtree->getHolder().getChildren();
        if (!hidden.empty()) {
            Item* first = hidden.begin()->item.get();
            if (first != nullptr && first->isClass(ClassPresetChunkItem, kItemMagic)) chunk = first;
        }
    }
    // Only a preset chunk item carries a preset chunk.
    return dynamic_cast<PresetChunkItem*>(chunk);
}

bool Repository::readPresetChunk(Repository&, HPreset preset, const ChunkReader& reader) {
    if (!isLoaded(preset)) return false;
    PresetChunkItem* item = findPresetChunkItem(preset.get());
    if (item == nullptr || item->isNotLoaded()) return false;
    BinaryChunk& chunk = item->getChunk();
    GP::MemoryStream& data = chunk.getData();
    if (!data.memoryStorage.isOpen()) return false;
    // Earlier use may have left the position anywhere; the reader is to start at the first payload
    // byte.
    data.memoryStorage.seek64(0, GP::IStorage::FromStart);
    if (!reader) return false;
    return reader(data, chunk.getStoredSize());
}

bool Repository::writePresetChunk(Repository&, HPreset preset, ChunkWriter writer, bool deferred) {
    if (!preset.isValid()) return false;
    PresetChunkItem* item = findPresetChunkItem(preset.get());
    if (item == nullptr) return false;
    BinaryChunk& chunk = item->getChunk();
    GP::MemoryStream& data = chunk.getData();
    // The old payload goes before anything new is known to work. Each failure further down
    // therefore leaves the chunk with size 0 and not with its former content.
    data.memoryStorage.close();
    chunk.setSize(0);
    if (deferred) {
        // The writer is kept and not called here, so whatever it refers to must outlive this call.
        chunk.setPendingWriter(std::move(writer));
        return true;
    }
    // The bytes written now are the payload; a writer left from an earlier deferred write must
    // not replace them when the document is written.
    chunk.setPendingWriter(nullptr);
    if (!data.memoryStorage.openWithGrowthFactor(GP::IStorage::ModeReadWrite, kChunkCapacity, kChunkGrowth))
        return false;
    data.setByteOrder(GP::Stream::AsStored);
    if (!writer) return false;
    if (!writer(data)) return false;
    // The size comes from the final position, not from the bytes held. A writer that puts out 300
    // bytes and seeks back to 100 gets a size of 100, so it must finish at the end of its data. A
    // negative position counts as 0.
    const int64_t written = data.memoryStorage.tell64();
    chunk.setSize(written > 0 ? static_cast<uint64_t>(written) : 0);
    return true;
}

SoundMetadata* Repository::getPresetSoundInfo(Repository&, HPreset preset) {
    auto* item = dynamic_cast<SoundInfoItem*>(partOf(preset, kSoundInfoKey));
    if (item == nullptr || item->isNotLoaded()) return nullptr;
    return &item->getMetadata();
}

void Repository::setPresetSoundInfo(Repository&, HPreset preset, const SoundMetadata& metadata) {
    if (auto* item = dynamic_cast<SoundInfoItem*>(partOf(preset, kSoundInfoKey)))
        item->getMetadata() = metadata;
}

// False means that key 1 holds no subtree item, that the preset is not loaded, or that `setPacked`
// itself returned false.
bool Repository::setPresetSubtreePacked(Repository&, HPreset preset, bool packed) {
    auto* state = dynamic_cast<SubtreeItem*>(partOf(preset, kStateKey));
    return state != nullptr && state->setPacked(packed);
}

// Changes made through the returned pointer go straight into the preset's assignments.
ControllerAssignmentData* Repository::getPresetAttachment(Repository&, HPreset preset) {
    auto* item = dynamic_cast<ControllerAssignments*>(partOf(preset, kControllersKey));
    return item != nullptr ? &item->data : nullptr;
}

} // namespace OV::SOUND
