// Reading and writing whole documents.
#include "ov-sound/Repository_SOUND.h"

#include "ov-sound/DeferredLoad_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/ItemWriter_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/FileContainerItemStorage_GP.h"
#include "gp/FileStream_GP.h"
#include "gp/MemoryStream_GP.h"
#include "platform/folders/ReplaceFile.h"

#include <cerrno>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace OV::SOUND {

namespace {

// Holds a document's root and moves the whole document between memory and streams, files or
// container entries. Saving to a file first builds the document in a memory stream and only then
// touches the disk. The reads from files and container entries meet in readBuffered, which parses
// from memory or from the file, and each full read ends in read, which fills the existing root.
// Deferred loads go past read, because it would clear the table of skipped frames they work from.
std::unique_ptr<RepositoryRoot> createRoot() {
    if (std::unique_ptr<Item> item = createInstalledItem(ClassRepositoryRoot)) {
        if (auto* made = dynamic_cast<RepositoryRoot*>(item.get())) {
            // Released only after the cast has succeeded; an item of another class is still owned
            // by the pointer, which deletes it before the plain root is made.
            item.release();
            return std::unique_ptr<RepositoryRoot>(made);
        }
    }
    // Without a factory that makes roots the document still needs one.
    return std::make_unique<RepositoryRoot>();
}

// The file a save replaces: a link's target (followed to its end), so that the library's file gets the
// new sound and the link stays a link; any other path as it is.
std::filesystem::path fileToReplace(const std::filesystem::path& path) {
    std::error_code ec;
    // An error while asking counts as no link, so the path is then used as given.
    if (!std::filesystem::is_symlink(path, ec)) return path;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : resolved;
}

// A file nobody may write (no write bit at all), or one this process may not write, is not replaced,
// although its folder would allow the rename.
bool isReadOnlyFile(const std::filesystem::path& file) {
    struct stat info {};
    // A path that does not exist is not read-only, so a first save under a new name goes on.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Tested before access, which may grant a privileged user writing despite the missing bits. A
    // file of mode 0444 stops here, one of mode 0644 goes on to the access test.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    // Only a refusal by permissions or by a read-only file system counts; after any other error
    // the replacement is tried and reports its own failure.
    return ::access(file.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

} // namespace

// From here the raw pointer is governed by the reference count, which addReference takes from 0 to
// 1.
Repository::Repository() : root(createRoot().release()) {
    root->addReference();
}

Repository::~Repository() {
    // Another holder's reference keeps the root alive beyond this repository.
    if (root->releaseReference() == 0) delete root;
}

uint32_t Repository::write(GP::Stream& stream, WriteContext& context) {
    return writeItem(*root, stream, context);
}

uint32_t Repository::writeToFile(std::filesystem::path path, WriteContext& context) {
    GP::MemoryStream document;
    if (!document.memoryStorage.openWithGrowthFactor(GP::IStorage::ModeReadWrite, 65536, 1.0f)) {
        return ResultReadWriteFailed;
    }
    const uint32_t code = write(document, context);
    if (!isSuccessCode(code)) return code;
    // The write position is taken as the document's size, so write must leave the stream at the
    // end of what it wrote.
    const int64_t size = document.memoryStorage.tell64();
    if (size < 0) return ResultReadWriteFailed;
    const std::filesystem::path target = fileToReplace(path);
    if (isReadOnlyFile(target)) return ResultReadOnly;
    // The replacement also removes what earlier saves of this file left when they were cut short.
    const auto replaced =
        PLATFORM::replaceFile(target, std::span(document.memoryStorage.data(), static_cast<size_t>(size)));
    // Answers the code of the write and not plain 0, so that a caller still sees 1 for a
    // depth-limited document.
    if (replaced.ok) return code;
    return replaced.failedAt == PLATFORM::ReplaceFileResult::Step::create ? ResultCannotOpen
                                                                          : ResultReadWriteFailed;
}

uint32_t Repository::writeToStream(GP::Stream& stream) {
    WriteContext context;
    return write(stream, context);
}

uint32_t Repository::writeToFile(const std::filesystem::path& path) {
    WriteContext context;
    return writeToFile(std::filesystem::path(path), context);
}

uint32_t Repository::writeToStorage(GP::IStorage&, WriteContext&) {
    return ResultReadWriteFailed;
}

uint32_t Repository::writeToStorage(GP::IStorage&) {
    return ResultReadWriteFailed;
}

uint32_t Repository::read(GP::Stream& stream, ReadContext& context) {
    // Entries of an earlier read must not mix with the frames this read skips. A context without a
    // table is fine.
    if (DeferredTable* table = context.getDeferredTable()) table->clear();
    return readItem(*root, stream, context);
}

uint32_t Repository::readFromFileContainer(const std::filesystem::path& containerPath,
                                           const std::string& entryPath, ReadContext& context) {
    if (entryPath.empty()) return readFromFile(containerPath, context);
    auto storage = std::make_unique<GP::FileContainerItemStorage>();
    try {
        if (!storage->open(containerPath, entryPath, GP::IStorage::ModeRead, 0)) return ResultCannotOpen;
    } catch (const std::runtime_error&) {
        return ResultCannotOpen;
    }
    GP::FileStream stream;
    // The stream takes over the item storage and keeps it open until readBuffered is done.
    stream.storage = stream.setItemStorage(std::move(storage));
    return readBuffered(stream, context);
}

uint32_t Repository::readFromFile(const std::filesystem::path& path, ReadContext& context) {
    GP::FileStream stream;
    try {
        // Only a regular file: a FIFO or a device named as a sound would hold the reader forever.
        if (!stream.fileStorage.openRegularFile(path)) return ResultCannotOpen;
    } catch (const std::runtime_error&) {
        return ResultCannotOpen;
    }
    return readBuffered(stream, context);
}

bool Repository::loadDeferredItems(const ItemHandle& handle, GP::Stream& stream, ReadContext& context,
                                   uint32_t depth) {
    if (!handle) return false;
    return isSuccessCode(loadDeferred(*handle.get(), stream, context, depth));
}

bool Repository::loadDeferredItems(const ItemHandle& handle, GP::Stream& stream, const DeferredTable& saved,
                                   uint32_t depth) {
    if (!handle) return false;
    // The load gets a copy because it works through a pointer to a table it may change; the
    // caller's saved table stays as it was and can serve another load. The copy is declared before
    // the context and so outlives it.
    DeferredTable copy = saved;
    ReadContext fresh;
    fresh.useDeferredTable(&copy);
    return loadDeferredItems(handle, stream, fresh, depth);
}

bool Repository::loadDeferredItems(const ItemHandle& handle, const std::filesystem::path& path,
                                   ReadContext& context, uint32_t depth) {
    GP::FileStream stream;
    try {
        if (!stream.fileStorage.openRegularFile(path)) return false;
    } catch (const std::runtime_error&) {
        return false;
    }
    return loadDeferredItems(handle, stream, context, depth);
}

bool Repository::loadDeferredItems(const ItemHandle& handle, const std::filesystem::path& path,
                                   const DeferredTable& saved, uint32_t depth) {
    // Asked here as well, so that an empty handle costs neither a copy of the table nor an opened
    // file.
    if (!handle) return false;
    DeferredTable copy = saved;
    ReadContext fresh;
    fresh.useDeferredTable(&copy);
    return loadDeferredItems(handle, path, fresh, depth);
}

uint32_t Repository::readFromStream(GP::Stream& stream) {
    ReadContext context;
    return read(stream, context);
}

uint32_t Repository::readFromFile(const std::filesystem::path& path) {
    ReadContext context;
    return readFromFile(path, context);
}

uint32_t Repository::readBuffered(GP::Stream& fileStream, ReadContext& context) {
    if (fileStream.storage == nullptr) return ResultCannotOpen;
    GP::IStorage& storage = *fileStream.storage;
    // The size is found by seeking to the end. The seek back means that reading starts at byte 0,
    // wherever the storage stood before.
    storage.seek64(0, GP::IStorage::FromEnd);
    const int64_t size = storage.tell64();
    storage.seek64(0, GP::IStorage::FromStart);
    if (size < 0 || fileStream.hasFailed()) return ResultCannotOpen;
    // A file of exactly 268435456 bytes is still buffered; one byte more and it is parsed directly
    // from its stream.
    if (static_cast<uint64_t>(size) > kMaxBufferedSize) return read(fileStream, context);
    const auto count = static_cast<uint64_t>(size);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[count > 0 ? count : 1]);
    // A file that gives fewer bytes than its size promised is refused before anything is parsed.
    if (count > 0 && storage.read(buffer.get(), count) != count) return ResultCannotOpen;
    GP::MemoryStream memory;
    // The memory stream stands in for the file stream, so it must read words in the same byte
    // order.
    memory.setByteOrder(fileStream.getByteOrder());
    // The stream is handed a bare pointer; the buffer is declared before it and so is freed after
    // it. As the copy starts at byte 0, a position in memory is also the position in the file.
    memory.memoryStorage.openBuffer(GP::IStorage::ModeRead, buffer.get(), count);
    return read(memory, context);
}

bool Repository::hasUnloadedItems(const ItemHandle& handle, bool recursive) {
    const Item* item = handle.get();
    if (item == nullptr) return false;
    // Asked before the children: an item that was skipped itself settles the answer, with or
    // without recursion.
    if (item->isNotLoaded()) return true;
    if (!recursive) return false;
    for (const auto& entry : item->getChildren()) {
        // The walk goes depth first and ends at the first skipped item; empty entries are passed
        // over.
        if (entry.item && hasUnloadedItems(ItemHandle(entry.item.get()), true)) return true;
    }
    return false;
}

} // namespace OV::SOUND
