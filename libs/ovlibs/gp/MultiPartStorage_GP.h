// A storage that joins numbered part storages into one byte sequence. Parts are opened lazily when
// first touched and stay open until close; while writing, a part that reaches the largest part size
// makes the next part be created. How parts are found and opened is the subclass's business
// (FileContainerStorage, over files). One thread at a time.
#pragma once

#include "gp/FileStorage_GP.h"
#include "gp/IStorage_GP.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace OV::GP {

template <typename PartStorage> class MultiPartStorage : public IStorage {
public:
    MultiPartStorage() = default;
    ~MultiPartStorage() override;

    bool isOpen() const override { return !parts.empty(); }
    // Reads continue across part ends; a read that stops short leaves state 3.
    uint64_t read(void* buffer, uint64_t size) override;
    uint64_t write(const void* buffer, uint64_t size) override;
    // The current part's position plus its start; -1 (state 3) without a current part.
    int64_t tell64() override;
    // From the end, the offset counts back from the end of the last part.
    void seek64(int64_t offset, int32_t origin) override;

    virtual bool openPart(int32_t index) = 0;
    virtual void closePart(int32_t index);
    virtual void close();
    virtual int32_t flush() { return 0; }
    // Sum of the part sizes.
    virtual int64_t size();
    virtual int64_t getMaxPartSize() const { return maxPartSize; }
    // Sizes below one byte are refused: a part must be able to take bytes.
    virtual void setMaxPartSize(int64_t value) {
        if (value > 0) maxPartSize = value;
    }
    virtual bool partForOffset(int64_t offset, uint64_t& index, int64_t& start) = 0;
    // The bytes part `index` may hold: its size when reading, or when writing and a further part
    // follows it; the largest part size for the last part while writing.
    virtual int64_t partCapacity(int32_t index);
    virtual int64_t partSize(int32_t index);
    // Offset of part `count` in the joined sequence.
    virtual int64_t partStart(int32_t count);

    size_t partCount() const { return parts.size(); }
    int32_t getCurrentPart() const { return currentPart; }
    int64_t getCurrentStart() const { return currentStart; }
    int32_t getWrittenFlag() const { return writtenFlag; }

protected:
    bool writing() const { return (mode & ModeWrite) != 0; }
    bool validIndex(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < parts.size(); }
    // Makes part `index` current, positioned at its start; opens it when its slot is empty.
    bool selectPart(int32_t index);
    // The size a part storage holds: taken again from the file after pending writes when writing.
    int64_t storedPartSize(int32_t index);
    // The state after a successful positioning of the current part.
    void settleAfterSeek(const PartStorage& part);

    std::vector<std::unique_ptr<PartStorage>> parts;
    int64_t maxPartSize = std::numeric_limits<int64_t>::max();
    int64_t currentStart = 0;
    int32_t currentPart = -1;
    // Bit 0: bytes were written or flushed since the total size was last taken.
    int32_t writtenFlag = 0;
};

extern template class MultiPartStorage<FileStorage>;

} // namespace OV::GP
