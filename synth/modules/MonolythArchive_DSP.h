// Read access to the table archive "tables.dat": the header, the directory tree held in memory,
// cursors over a directory and file entries opened as range storages over the archive file.
// One thread uses an archive and its handles (the start-up table loader). Handles keep the archive's
// state alive, so a handle that outlives its archive object stays safe to use and to destroy.
#pragma once

#include "gp/FileStorage_GP.h"
#include "gp/RangeLimitingStorage_GP.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::HALVION {

namespace DETAIL {
// What the archive and every handle share: the open file, the directory blob and the counts that
// stop the archive from closing under a live cursor, handle or open file.
struct MonolythState {
    OV::GP::FileStorage file;
    std::vector<uint8_t> directory;
    std::filesystem::path path;
    uint64_t fileSize = 0;
    bool open = false;
    int32_t liveHandles = 0;
    int32_t openFiles = 0;
};
} // namespace DETAIL

class MonolythSearchFilter {
public:
    virtual ~MonolythSearchFilter() = default;
    virtual bool accept(std::string_view name) const;

    class ExtFilter;
};

// Accepts a name whose text after its last "." equals the extension, ignoring case; a name without
// "." only when there is no extension (the null extension).
class MonolythSearchFilter::ExtFilter : public MonolythSearchFilter {
public:
    explicit ExtFilter(const char* extension);
    bool accept(std::string_view name) const override;

private:
    std::optional<std::string> extension;
};

// Common part of the handles: a counted reference to the archive state.
class MonolythHandle {
public:
    MonolythHandle() = default;
    MonolythHandle(const MonolythHandle& other);
    MonolythHandle& operator=(const MonolythHandle& other);
    ~MonolythHandle();

    bool isBound() const { return state != nullptr; }

protected:
    void bind(const std::shared_ptr<DETAIL::MonolythState>& to);
    void unbind();

    std::shared_ptr<DETAIL::MonolythState> state;

    friend class MonolythArchive;
    friend class MonolythCursor;
};

// A directory of the archive: its byte range in the directory blob and its path (the archive path
// and the names walked), which messages show.
class MonolythDirectory : public MonolythHandle {
public:
    const std::filesystem::path& path() const { return path_; }
    std::string pathText() const { return path_.string(); }

private:
    size_t begin = 0;
    size_t end = 0;
    std::filesystem::path path_;

    friend class MonolythArchive;
    friend class MonolythCursor;
};

// A file entry: its name, path, data offset and size, and while open the storage that reads it.
class MonolythFile : public MonolythHandle {
public:
    MonolythFile() = default;
    MonolythFile(const MonolythFile& other);
    MonolythFile& operator=(const MonolythFile& other);
    ~MonolythFile();

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }
    std::string pathText() const { return path_.string(); }
    uint32_t offset() const { return offset_; }
    uint32_t size() const { return size_; }
    bool isOpen() const { return open_; }

private:
    void closeStorage();

    std::string name_;
    std::filesystem::path path_;
    uint32_t offset_ = 0;
    uint32_t size_ = 0;
    bool open_ = false;
    OV::GP::RangeLimitingStorage storage;

    friend class MonolythArchive;
    friend class MonolythCursor;
};

// Steps through the entries of one directory, files and sub-directories separately, skipping the
// names the filter refuses.
class MonolythCursor : public MonolythHandle {
public:
    // The filter, when given, must outlive the cursor.
    explicit MonolythCursor(const MonolythDirectory& directory, const MonolythSearchFilter* filter = nullptr);

    bool nextFile(MonolythFile& out);
    bool nextDirectory(MonolythDirectory& out);

private:
    bool next(uint8_t wantedType, std::string& name, size_t& bodyEnd);

    size_t position = 0;
    size_t end = 0;
    uint32_t entriesLeft = 0;
    std::filesystem::path directoryPath;
    const MonolythSearchFilter* filter = nullptr;
};

class MonolythArchive {
public:
    MonolythArchive();
    ~MonolythArchive();
    MonolythArchive(const MonolythArchive&) = delete;
    MonolythArchive& operator=(const MonolythArchive&) = delete;

    // Fails while a handle, cursor or file of the archive is live; closes a previous file. Checks the
    // magic and the zero word and reads the directory; any mismatch or short read closes and fails.
    bool open(const std::filesystem::path& path);
    // False (and nothing closed) while a handle, cursor or file is live.
    bool close();
    bool isOpen() const { return state->open; }
    const std::filesystem::path& path() const { return state->path; }

    bool rootDirectory(MonolythDirectory& out) const;
    bool findFile(const MonolythDirectory& directory, std::string_view name, MonolythFile& out) const;
    bool findDirectory(const MonolythDirectory& directory, std::string_view name,
                       MonolythDirectory& out) const;
    int32_t countFiles(const MonolythDirectory& directory, const MonolythSearchFilter* filter) const;

    // The entry's data as a storage, or null: archive closed, entry already open, another entry of the
    // archive open (one at a time: they share the file position), size 0, or a range that does not
    // lie inside the archive file. The storage lives in the handle until closeFile.
    OV::GP::IStorage* openFile(MonolythFile& file);
    void closeFile(MonolythFile& file);

private:
    std::shared_ptr<DETAIL::MonolythState> state;
};

} // namespace OV::HALVION
