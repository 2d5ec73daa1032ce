// One sound document in memory: it holds the root item (and through it the whole tree) and reads
// and writes the document from and to streams, files and entries of container files. One thread at
// a time.
#pragma once

#include "ov-sound/ItemAccessor_SOUND.h"
#include "ov-sound/ItemHandle_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace OV::GP {
class IStorage;
class Stream;
} // namespace OV::GP

namespace OV::SOUND {

class ControllerAssignmentData;
class PresetChunkItem;
class ReadContext;
class RepositoryRoot;
struct SoundMetadata;
struct WriteContext;

class Repository : public ItemAccessor {
public:
    // Files up to this size are read into memory whole and parsed from there.
    static constexpr uint64_t kMaxBufferedSize = 268435456;

    // Takes a new root from the installed factory and holds one reference on it.
    Repository();
    ~Repository() override;
    Repository(const Repository&) = delete;
    Repository& operator=(const Repository&) = delete;

    virtual uint32_t write(GP::Stream& stream, WriteContext& context);
    // Replaces the file only once the whole document is written: the document goes to a new file
    // beside it, which is flushed, synced, closed and renamed over the target. On any failure the
    // old file is left as it was. A link is followed: the file it points to is replaced. A read-only
    // file is not replaced (ResultReadOnly). Temporaries of earlier saves of this file that were cut
    // short (older than this process, this user's) are removed first.
    virtual uint32_t writeToFile(std::filesystem::path path, WriteContext& context);
    virtual uint32_t writeToStream(GP::Stream& stream);
    virtual uint32_t writeToFile(const std::filesystem::path& path);
    // Not offered: answer 8 and write nothing.
    virtual uint32_t writeToStorage(GP::IStorage& storage, WriteContext& context);
    virtual uint32_t writeToStorage(GP::IStorage& storage);
    // Empties the context's deferred table, then reads the root.
    virtual uint32_t read(GP::Stream& stream, ReadContext& context);
    // An empty entry path reads the container file itself.
    virtual uint32_t readFromFileContainer(const std::filesystem::path& containerPath,
                                           const std::string& entryPath, ReadContext& context);
    virtual uint32_t readFromFile(const std::filesystem::path& path, ReadContext& context);
    virtual uint32_t readFromStream(GP::Stream& stream);
    virtual uint32_t readFromFile(const std::filesystem::path& path);

    // Reads a file stream whole into memory when it is at most kMaxBufferedSize bytes, else directly.
    uint32_t readBuffered(GP::Stream& fileStream, ReadContext& context);
    // Deferred loads of the frames a filtered read skipped (see loadDeferred), with the read's own
    // context or with a copy of a table saved from it; true when the load answers 0 or 1.
    virtual bool loadDeferredItems(const ItemHandle& handle, GP::Stream& stream, ReadContext& context,
                                   uint32_t depth);
    virtual bool loadDeferredItems(const ItemHandle& handle, GP::Stream& stream, const DeferredTable& saved,
                                   uint32_t depth);
    virtual bool loadDeferredItems(const ItemHandle& handle, const std::filesystem::path& path,
                                   ReadContext& context, uint32_t depth);
    virtual bool loadDeferredItems(const ItemHandle& handle, const std::filesystem::path& path,
                                   const DeferredTable& saved, uint32_t depth);
    // Whether the item, or with `recursive` anything below it, was skipped by a filtered read.
    static bool hasUnloadedItems(const ItemHandle& handle, bool recursive);

    RepositoryRoot* getRoot() const { return root; }

    // The preset services: where a preset keeps its parts (the sound information under child key 0,
    // the state subtree under key 1 with the preset chunk as its first visible or hidden child, the
    // controller assignments under key 2). Each answers false, null or an empty handle for an empty
    // or not-loaded preset and for a preset without the part it needs, and never creates a part.
    using ChunkReader = std::function<bool(GP::Stream& stream, uint64_t byteCount)>;
    using ChunkWriter = std::function<bool(GP::Stream& stream)>;

    static HItem getRoot(const Repository& repository);
    // A new preset, with its parts, from the installed factory, offered to the parent's addChild (a
    // bank hands it to its preset container); empty when the parent is not loaded or refuses it.
    static HPreset addNewPreset(Repository& repository, HItem parent);
    static PresetChunkItem* findPresetChunkItem(Item* preset);
    // Hands the chunk's own stream, at its start, and the count of its stored bytes to the reader.
    static bool readPresetChunk(Repository& repository, HPreset preset, const ChunkReader& reader);
    // Deferred: drops the stored bytes and lets the chunk call the writer when the document is next
    // written. At once: the writer fills a fresh payload, whose size is recorded when it succeeds.
    static bool writePresetChunk(Repository& repository, HPreset preset, ChunkWriter writer, bool deferred);
    static SoundMetadata* getPresetSoundInfo(Repository& repository, HPreset preset);
    static void setPresetSoundInfo(Repository& repository, HPreset preset, const SoundMetadata& metadata);
    // The state subtree's setPacked: true moves the preset chunk into the subtree's holder.
    static bool setPresetSubtreePacked(Repository& repository, HPreset preset, bool packed);
    static ControllerAssignmentData* getPresetAttachment(Repository& repository, HPreset preset);

private:
    RepositoryRoot* root = nullptr;
};

} // namespace OV::SOUND
