// The WAVE decoder.
#include "media/WaveDecoderStream_MEDIA.h"

#include <algorithm>
#include <cstring>

#include "abFramework/AudioBlock_AB.h"
#include "gp/Stream_GP.h"

using OV::GP::IStorage;

namespace OV::MEDIA {
namespace {

// Frames are converted through a buffer of about this size whatever the
// block's length, so a long block never costs a second copy of itself.
constexpr uint64_t kBufferBytes = 1u << 20;

} // namespace

WaveDecoderStream::WaveDecoderStream() = default;

WaveDecoderStream::~WaveDecoderStream() {
    if (storage) detachStorage();
}

bool WaveDecoderStream::attachStorage(GP::IStorage* newStorage, uint8_t newMode, bool owns) {
    AudioStream::attachStorage(newStorage, newMode, owns);
    stream = std::make_unique<GP::Stream>(newStorage);
    return true;
}

void WaveDecoderStream::detachStorage() {
    AudioStream::detachStorage();
    // The chunks refer to the stream that goes away with the storage.
    chunkList.clear();
    dataChunk = nullptr;
    formatChunk = nullptr;
    converter = nullptr;
    stream.reset();
}

bool WaveDecoderStream::open() {
    if (!stream || !storage) return false;
    char mark[4];
    if (storage->read(mark, 4) != 4 || std::memcmp(mark, "RIFF", 4) != 0) return false;
    if (storage->read(mark, 4) != 4) return false;
    if (storage->read(mark, 4) != 4 || std::memcmp(mark, "WAVE", 4) != 0) return false;
    storage->seek64(0, IStorage::FromStart);
    storage->seek64(0, IStorage::FromEnd);
    const int64_t fileSize = storage->tell64();
    storage->seek64(0, IStorage::FromStart);

    // Parsing again starts from a clean list: the first "data" and "fmt "
    // pair of this file is the one that counts.
    chunkList.clear();
    dataChunk = nullptr;
    formatChunk = nullptr;
    chunkList.read(*stream, false);
    dataChunk = chunkList.find(kDataId);
    formatChunk = static_cast<WaveFormatChunk*>(chunkList.find(kFormatId));
    if (!dataChunk || !formatChunk) return false;
    const WaveFormatChunk& f = *formatChunk;
    if (formatChunk->size() < 16) return false;
    if (f.formatTag != 1 && f.formatTag != 3) return false;
    if (f.sampleRate == 0) return false;
    const DETAIL::SampleConverter selected = converterFor(f.bitsPerSample, f.formatTag);
    if (!selected) return false;
    // Frame and block sizes divide below; a header with zero channels or a
    // zero block align describes no audio.
    if (f.channels == 0 || f.blockAlign == 0) return false;
    // A file cut short (a copy that stopped, a download that broke off) still plays what it holds:
    // the frames present are the stream's length and reading ends after them. Counting only those
    // also keeps a size field that lies from making callers allocate for audio that is not there.
    const uint64_t payloadStart = static_cast<StreamedChunk*>(dataChunk)->payloadStart();
    if (fileSize < 0) return false;
    const uint64_t present = payloadStart < uint64_t(fileSize) ? uint64_t(fileSize) - payloadStart : 0;
    const uint64_t dataBytes = std::min<uint64_t>(dataChunk->size(), present);

    const uint32_t bytesPerSample = (f.bitsPerSample + 7u) / 8u;
    frameBytes = uint32_t(f.channels) * bytesPerSample;
    AudioFormat fmt;
    fmt.valid = true;
    fmt.formatTag = f.formatTag;
    fmt.sampleRate = f.sampleRate;
    fmt.frameCount = uint32_t(dataBytes / frameBytes);
    fmt.channels = f.channels;
    fmt.bitsPerSample = f.bitsPerSample;
    fmt.bitRate = f.byteRate * 8u;
    fmt.flagA = false;
    fmt.blockSize = uint32_t(f.blockAlign) * f.channels;
    fmt.blockCount = fmt.frameCount / fmt.blockSize;
    fmt.flagB = true;
    setFormat(fmt);
    converter = selected;
    return true;
}

uint32_t WaveDecoderStream::readFrames(AB::AudioBlock& block) {
    if (!converter || !dataChunk || !stream || frameBytes == 0) return 0;
    const uint32_t frames = block.frameCount();
    const uint32_t piece = uint32_t(std::max<uint64_t>(1, kBufferBytes / frameBytes));
    const uint64_t pieceBytes = uint64_t(std::min(piece, std::max(frames, 1u))) * frameBytes;
    if (buffer.size() < pieceBytes) buffer.resize(pieceBytes);
    uint64_t offset = uint64_t(position) * frameBytes;
    uint64_t bytesRead = 0;
    bool dataLeft = true;
    for (uint32_t first = 0; first < frames;) {
        const uint32_t n = std::min(piece, frames - first);
        const uint64_t want = uint64_t(n) * frameBytes;
        std::memset(buffer.data(), 0, want);
        if (dataLeft) {
            const uint64_t got = dataChunk->readAt(buffer.data(), offset, want);
            bytesRead += got;
            offset += got;
            dataLeft = got == want;
        }
        converter(buffer.data(), formatChunk->channels, block, first, n);
        first += n;
    }
    const uint32_t whole = uint32_t(bytesRead / frameBytes);
    position += whole;
    return whole;
}

bool WaveDecoderStream::setPosition(uint32_t frame) {
    position = frame;
    return true;
}

AudioDecoderStream* createWaveDecoderStream() {
    return new WaveDecoderStream;
}

} // namespace OV::MEDIA
