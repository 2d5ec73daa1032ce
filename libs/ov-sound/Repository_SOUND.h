// One sound document in memory: it holds the root item (and through it the whole tree) and reads
// and writes the document from and to streams, files and entries of container files. One thread at
// a time.
#pragma once

#include "ov-sound/ItemAccessor_SOUND.h"
#include "ov-sound/ItemHandle_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace OV::GP {
class IStorage;
class Stream;
} // namespace OV::GP

namespace OV::SOUND {

class ReadContext;
class RepositoryRoot;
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
    // old file is left as it was.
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

private:
    RepositoryRoot* root = nullptr;
};

} // namespace OV::SOUND
