// Deflate and inflate through the storage interface with fixed 32 KiB buffers.
#include "gp/ZLibStorage_GP.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace OV::GP {

namespace {

// Compresses and decompresses between a caller's buffers and a target storage. open() prepares one
// zlib state for each direction the target's mode allows; read() pulls compressed bytes from the
// target and inflates them, while write() goes through deflateFrom(), which passes the deflated
// output on. Both directions share position, counted in uncompressed bytes, and a failure while
// reading or writing sets StateError. seek64() is built on read() and rewind(). The target is
// borrowed and must outlive this object, as the destructor may still write to it.
constexpr uint64_t skipPieceSize = 100 * 1024;
// zlib counts in 32-bit units; larger requests are handled in pieces of this size.
constexpr uint64_t zlibPieceSize = 1ull << 30;

} // namespace

// zlib keeps a pointer back to its z_stream, so the stream must stay at one address: it is
// initialised inside this heap object, and moving the unique_ptr does not move the object.
struct ZLibStorage::Inflater {
    z_stream stream{};
    uint8_t input[bufferSize];
};

struct ZLibStorage::Deflater {
    z_stream stream{};
    uint8_t output[bufferSize];
};

// The bytes go to a scratch buffer and are dropped. A count of 250000 takes reads of 102400,
// 102400 and 45200 bytes.
bool EmulatedSeekingStorage::skipForward(IStorage& storage, uint64_t count) {
    if (count == 0) return true;
    std::vector<uint8_t> scratch(std::min(count, skipPieceSize));
    while (count > 0) {
        const uint64_t piece = std::min<uint64_t>(count, scratch.size());
        if (storage.read(scratch.data(), piece) != piece) return false;
        count -= piece;
    }
    return true;
}

ZLibStorage::ZLibStorage() = default;

ZLibStorage::~ZLibStorage() {
    if (inflater) {
        if (inflating) read(nullptr, 0);
        inflateEnd(&inflater->stream);
        inflater.reset();
    }
    if (deflater) {
        // Must come before deflateEnd, which discards whatever zlib still holds back. If nothing
        // was written since the last end, no empty stream is added to the target.
        if (outputPending) write(nullptr, 0);
        deflateEnd(&deflater->stream);
        deflater.reset();
    }
    target = nullptr;
    mode = ModeNone;
    state = StateClosed;
}

bool ZLibStorage::open(IStorage* newTarget, int32_t newLevel, uint64_t size) {
    if (newTarget == nullptr || inflater || deflater) return false;
    const int32_t targetMode = newTarget->mode;
    const int64_t start = newTarget->tell();
    if ((targetMode & ModeReadWrite) == 0 || start < 0) return false;
    level = std::clamp(newLevel, 0, 9);
    if ((targetMode & ModeRead) != 0) {
        auto created = std::make_unique<Inflater>();
        if (inflateInit(&created->stream) != Z_OK) return false;
        inflater = std::move(created);
    }
    if ((targetMode & ModeWrite) != 0) {
        auto created = std::make_unique<Deflater>();
        if (deflateInit(&created->stream, level) != Z_OK) {
            // The inflater set up above is released too, so a failed open leaves neither direction
            // half ready.
            if (inflater) inflateEnd(&inflater->stream);
            inflater.reset();
            return false;
        }
        deflater = std::move(created);
    }
    target = newTarget;
    mode = targetMode;
    uncompressedSize = size;
    position = 0;
    targetStart = start;
    inflating = false;
    outputPending = false;
    state = StateGood;
    return true;
}

// A short but nonzero count means that the zlib stream ended inside the request. A failure returns
// 0 even if part of the buffer was filled, and position then stays unchanged.
uint64_t ZLibStorage::read(void* buffer, uint64_t size) {
    if (!isUsable() || target == nullptr || !inflater) return 0;
    if (buffer == nullptr) {
        if (size == 0) inflating = false;
        return 0;
    }
    if (size == 0) return 0;

    z_stream& zs = inflater->stream;
    // Asking for the whole content at once lets inflate skip its sliding window.
    const int flush =
        uncompressedSize != 0 && position == 0 && size == uncompressedSize && size <= zlibPieceSize
            ? Z_FINISH
            : Z_NO_FLUSH;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t remaining = size;
    bool ended = false;
    while (remaining > 0 && !ended) {
        const uInt window = static_cast<uInt>(std::min(remaining, zlibPieceSize));
        zs.next_out = out;
        zs.avail_out = window;
        while (zs.avail_out > 0) {
            if (zs.avail_in == 0) {
                zs.next_in = inflater->input;
                zs.avail_in = static_cast<uInt>(target->read(inflater->input, bufferSize));
            }
            // Noted before the call, because afterwards avail_in is 0 both when inflate used up
            // its input and when the target had none to give. Only the first case may go on to a
            // refill.
            const bool inputLeft = zs.avail_in != 0;
            const int result = inflate(&zs, flush);
            if (result == Z_OK) {
                inflating = true;
                continue;
            }
            if (result == Z_STREAM_END) {
                inflating = false;
                ended = true;
                break;
            }
            // No progress: either the output is full, or the input ran dry. Input that the target
            // cannot give any more ends the read as a failure rather than a wait.
            if (result == Z_BUF_ERROR && zs.avail_out != 0 && zs.avail_in == 0 && inputLeft) continue;
            if (result == Z_BUF_ERROR && zs.avail_out == 0) break;
            state = StateError;
            return 0;
        }
        const uint64_t produced = window - zs.avail_out;
        out += produced;
        remaining -= produced;
    }
    const uint64_t delivered = size - remaining;
    position += delivered;
    return delivered;
}

// Returns 1 for success and 0 for failure, not a byte count. A size of 2.5 GiB goes in as pieces
// of 1, 1 and 0.5 GiB, and only the last may carry Z_FINISH. The outer loop runs at least once, so
// ending the stream with size 0 still reaches deflate().
uint64_t ZLibStorage::deflateFrom(const uint8_t* bytes, uint64_t size, bool finish) {
    z_stream& zs = deflater->stream;
    uint64_t remaining = size;
    do {
        const uInt piece = static_cast<uInt>(std::min(remaining, zlibPieceSize));
        zs.next_in = bytes != nullptr ? const_cast<Bytef*>(bytes + (size - remaining)) : nullptr;
        zs.avail_in = piece;
        remaining -= piece;
        const int flush = finish && remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result;
        // A completely filled output buffer may mean that zlib has more waiting, so it is called
        // again until it leaves room, and when finishing until it reports the end of the stream.
        do {
            zs.next_out = deflater->output;
            zs.avail_out = bufferSize;
            result = deflate(&zs, flush);
            const bool progressLess = result == Z_BUF_ERROR;
            if (result != Z_OK && result != Z_STREAM_END && !progressLess) return 0;
            const uint64_t produced = bufferSize - zs.avail_out;
            if (produced != 0 && target->write(deflater->output, produced) != produced) return 0;
            if (progressLess && produced == 0) break;
        } while (zs.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        if (flush == Z_FINISH && result != Z_STREAM_END) return 0;
    } while (remaining > 0);
    return 1;
}

// Ending the stream returns 0 whether or not it worked; only the state tells the two apart. zlib
// takes no more data after that end, so a later write with bytes fails.
uint64_t ZLibStorage::write(const void* buffer, uint64_t size) {
    if (!isUsable() || target == nullptr || !deflater) return 0;
    if (buffer != nullptr && size == 0) return 0;
    if (buffer == nullptr && size != 0) return 0;
    const bool finish = size == 0;
    if (deflateFrom(static_cast<const uint8_t*>(buffer), size, finish) == 0) {
        state = StateError;
        return 0;
    }
    position += size;
    outputPending = size != 0;
    return size;
}

int64_t ZLibStorage::tell64() {
    return isOpen() ? static_cast<int64_t>(position) : -1;
}

void ZLibStorage::seek64(int64_t offset, int32_t origin) {
    if (state == StateClosed) return;
    if (inflater && inflating) read(nullptr, 0);
    if (deflater && outputPending) write(nullptr, 0);

    int64_t wanted;
    switch (origin) {
    case FromStart:
        wanted = offset;
        break;
    case FromCurrent:
        if (!isUsable()) return;
        wanted = static_cast<int64_t>(position) + offset;
        break;
    case FromEnd:
        // The end of a compressed stream is only known once it has been inflated to it.
        state = StateError;
        return;
    default:
        return;
    }
    if (wanted < 0) {
        state = StateError;
        return;
    }
    const uint64_t p = static_cast<uint64_t>(wanted);
    if (p == position) return;
    // Moving a stream that is only written would tear its output apart.
    if (!inflater) {
        state = StateError;
        return;
    }
    // From position 1000, a seek to 1500 skips 500 bytes, while one to 200 rewinds and skips 200;
    // the wrapped difference of the backward case is replaced before use. Running past the end of
    // the stream is an error.
    uint64_t skip = p - position;
    if (p < position) {
        rewind();
        skip = p;
    }
    if (!skipForward(*this, skip)) state = StateError;
}

void ZLibStorage::rewind() {
    // inflateReset keeps zlib's memory. Input still in the buffer came from a later place in the
    // target, so avail_in goes to 0 and the next read refills from targetStart.
    if (inflater) {
        inflateReset(&inflater->stream);
        inflater->stream.next_in = inflater->input;
        inflater->stream.avail_in = 0;
        inflater->stream.next_out = nullptr;
        inflater->stream.avail_out = 0;
    }
    inflating = false;
    if (target != nullptr) target->seek64(targetStart, FromStart);
    position = 0;
}

} // namespace OV::GP
