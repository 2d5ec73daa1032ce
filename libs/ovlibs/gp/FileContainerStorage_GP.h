// A container file opened as one storage: the file and its numbered part files (Sounds.dat,
// Sounds.part1, Sounds.part2, ...) joined into one byte sequence, the header records at its start,
// the selection of an item by subpath and the extraction of the selected item into a file.
//
// Nothing here throws for a malformed file: failures are false results and state 3, with the text
// of the last one kept in lastDiagnostic(). A container storage is used by one thread at a time.
#pragma once

#include "gp/FileContainerParser_GP.h"
#include "gp/FileStorage_GP.h"
#include "gp/MultiPartStorage_GP.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace OV::GP {

// Told of the value set with setProgressValue whenever the extraction state changes.
class FileContainerProgressListener {
public:
    virtual ~FileContainerProgressListener() = default;
    virtual void progressChanged(int32_t value) = 0;
};

class FileContainerStorage : public MultiPartStorage<FileStorage>, public FileContainerParser {
public:
    enum HeaderFlag : uint32_t { InfoRecordSeen = 1, PartSetRecordSeen = 2, OtherRecordSeen = 4 };
    enum ExtractState : int32_t {
        ExtractRunning = 1,
        ExtractDone = 2,
        // Nothing selected, the item unreadable, or the target not opened (or not allowed).
        ExtractFailed = 4,
        ExtractWriteFailed = 5,
    };
    // More part files than any container needs: a part count beyond it is a damaged record.
    static constexpr uint32_t maxParts = 4096;
    // Header records a container may start with before it is taken for something else.
    static constexpr size_t maxHeaderRecords = 4096;

    FileContainerStorage();
    ~FileContainerStorage() override;

    bool isOpen() const override { return !stem.empty(); }
    bool openPart(int32_t index) override;
    void close() override;
    int32_t flush() override;
    bool partForOffset(int64_t offset, uint64_t& index, int64_t& start) override;
    // The part's size as its file holds it; 0 for a part whose file is missing.
    int64_t partSize(int32_t index) override;

    // Mode 1 reads, 2 writes a new file (removing an existing one), 3 reads and writes. An empty
    // subpath opens the whole container as a byte sequence; otherwise the item it names is
    // selected. maxPartSize counts only when writing. An existing container is checked before
    // anything is written to it; mode 3 refuses a file whose first bytes the part-set record would
    // overwrite (an ordinary file, or a container without one).
    virtual bool open(const std::filesystem::path& path, const std::string& subpath, int32_t mode,
                      int32_t ignored = 0, int64_t maxPartSize = std::numeric_limits<int64_t>::max());
    // read and write in pieces of at most 4,294,967,295 bytes.
    virtual uint64_t read64(void* buffer, uint64_t size);
    virtual uint64_t write64(const void* buffer, uint64_t size);
    virtual std::string partFileName(int32_t index) const;
    virtual bool locate(const ItemDescription& item, Location& location);

    // Writes the selected item's bytes to folder/name (the container's folder when folder is
    // empty, the item's own name when name is empty). A name that would leave the folder (an
    // absolute path, a ".." step) is refused. outPath, when given, receives the written path.
    bool extractTo(const std::filesystem::path& folder, std::filesystem::path* outPath,
                   const std::string& name);

    // Header records. An info record can only replace one of the same payload size, or be put where
    // nothing but a part-set record follows; the part-set record only replaces the existing one or
    // goes where the header records end and nothing follows.
    bool writeInfoRecord(const std::vector<uint8_t>& payload, bool atFileStart);
    bool readInfoPayload(std::vector<uint8_t>& out, bool atFileStart);
    std::string infoVersion();
    // value -1 keeps the stored part-set value; a non-empty version text replaces the info record's.
    bool writePartSetRecord(int32_t value, const std::string& versionText);
    void readHeaderRecords();
    // The file opens and starts with header records or with a TOC header; the header records found
    // are appended to records.
    static bool isContainerFile(const std::filesystem::path& path, std::vector<HeaderRecord>& records);
    // Every TOC block lies within the parts.
    bool verifyTables();
    void setPath(const std::filesystem::path& path);

    // The root of the item lookup: the container's own tables.
    bool readTables() override;
    bool findItemById(uint32_t id, uint32_t version, ItemDescription& out) override;
    bool findItemByName(const std::string& name, uint32_t version, ItemDescription& out) override;

    // The innermost selected item; null without a selection.
    const ItemDescription* selectedItem() const;

    std::filesystem::path partPath(int32_t index) const;
    const std::string& getFolder() const { return folder; }
    const std::string& getStem() const { return stem; }
    const std::string& getExtension() const { return extension; }
    const std::string& getCurrentSubpath() const { return currentSubpath; }
    uint32_t getPartSetValue() const { return partSetValue; }
    int64_t getTotalSize() const { return totalSize; }
    uint32_t getHeaderFlags() const { return headerFlags; }
    int32_t getLockMode() const { return lockMode; }
    void setLockMode(int32_t value) { lockMode = value; }

    void setProgressListener(std::unique_ptr<FileContainerProgressListener> listener) {
        progressListener = std::move(listener);
    }
    void setProgressValue(int32_t value) { progressValue = value; }
    int32_t getProgressPercent() const { return progressPercent; }
    int32_t getProgressState() const { return progressState; }

private:
    friend class FileContainerParser;

    enum class Lookup { ById, ByName };
    bool findItem(Lookup lookup, uint32_t id, const std::string& name, uint32_t version,
                  ItemDescription& out);
    bool openFailed(std::string text);
    void setProgressState(int32_t value);
    // Grows the part list to count slots; false beyond maxParts.
    bool growParts(uint32_t count);
    // The size on disk of part index's file, 0 when it cannot be taken.
    int64_t partFileSize(int32_t index) const;
    // Rewinds to a remembered position, keeping a failure that happened before.
    void restorePosition(int64_t position);

    std::string folder;
    std::string stem;
    std::string extension;
    std::string currentSubpath;
    uint32_t partSetValue = 0;
    std::string infoVersionText;
    int64_t totalSize = 0;
    uint32_t headerFlags = 0;
    // Parts that belonged to the container when it was opened; a part beyond them that is made
    // while writing starts empty, whatever a stale file of that name held.
    size_t partsAtOpen = 0;
    bool writingPartSet = false;

    int32_t progressPercent = 0;
    int32_t progressState = 0;
    int32_t progressValue = 0;
    std::unique_ptr<FileContainerProgressListener> progressListener;

    int32_t lockMode = 0;
};

} // namespace OV::GP
