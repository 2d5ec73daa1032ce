// A storage that deflates what is written to it into one zlib stream (RFC 1950) on a target
// storage, and inflates such a stream from the target on reading. A compressed stream cannot be
// positioned, so seeking is emulated: forward by inflating and discarding, backward by starting
// again at the stream's first byte.
#pragma once

#include "gp/IStorage_GP.h"

#include <memory>

namespace OV::GP {

// The role of storages that seek by reading forward from a restartable beginning.
class EmulatedSeekingStorage {
protected:
    // Reads and discards `count` bytes in pieces of at most 100 KiB; false when a piece comes short.
    static bool skipForward(IStorage& storage, uint64_t count);
};

class ZLibStorage : public EmulatedSeekingStorage, public IStorage {
public:
    // Input and output pass through buffers of this size, one per direction.
    static constexpr uint32_t bufferSize = 32 * 1024;

    ZLibStorage();
    // Ends a stream being written (its last bytes and trailer reach the target) and frees zlib.
    ~ZLibStorage() override;

    // Takes the target's mode: reading sets up an inflater, writing a deflater at `level` (clamped to
    // 0..9). `uncompressedSize`, when not 0, is the content's size: a read of all of it at once lets
    // zlib inflate straight into the caller's buffer. The stream starts at the target's position.
    bool open(IStorage* target, int32_t level, uint64_t uncompressedSize);

    // A null buffer with size 0 settles the inflater before a seek.
    uint64_t read(void* buffer, uint64_t size) override;
    // A null buffer with size 0 ends the zlib stream.
    uint64_t write(const void* buffer, uint64_t size) override;
    int64_t tell64() override;
    // From the start or the current position only; a seek ends a stream being written.
    void seek64(int64_t offset, int32_t origin) override;
    // Back to the first byte of the stream.
    virtual void rewind();

private:
    struct Inflater;
    struct Deflater;
    uint64_t deflateFrom(const uint8_t* bytes, uint64_t size, bool finish);

    std::unique_ptr<Inflater> inflater;
    std::unique_ptr<Deflater> deflater;
    IStorage* target = nullptr;
    uint64_t uncompressedSize = 0;
    uint64_t position = 0;
    int64_t targetStart = 0;
    bool inflating = false;
    bool outputPending = false;
    int32_t level = 9;
};

} // namespace OV::GP
