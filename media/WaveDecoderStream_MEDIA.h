// The WAVE decoder: RIFF/WAVE files with integer PCM of 8, 16, 20, 24 or 32
// bits or 32-bit float samples, read into float audio blocks. Used by one
// thread at a time (the thread that loads a sound).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/AudioStream_MEDIA.h"
#include "media/RiffChunk_MEDIA.h"
#include "media/WaveStreamTools_MEDIA.h"

namespace OV::GP {
class Stream;
}

namespace OV::MEDIA {

class WaveDecoderStream : public AudioDecoderStream, public DETAIL::WaveStreamTools {
public:
    WaveDecoderStream();
    ~WaveDecoderStream() override;

    bool attachStorage(GP::IStorage* newStorage, uint8_t newMode, bool owns) override;
    void detachStorage() override;

    // Parses the file, selects the converter and sets the stream format.
    // False for anything it cannot read: no storage, no RIFF/WAVE marks, a
    // missing "data" or "fmt " chunk, a format other than integer PCM or
    // float, a zero rate, channel count or block align, or an unsupported
    // width. A "data" chunk that claims more bytes than the file holds is
    // read as far as the file goes: the frame count is that of the whole
    // frames present.
    bool open() override;
    bool hasExtendedInfo() override { return false; }
    // Whole frames read into the block from the current position; frames of
    // the block beyond the end of the data read as zero bytes.
    uint32_t readFrames(AB::AudioBlock& block) override;
    bool setPosition(uint32_t frame) override;

    uint32_t framePosition() const { return position; }

private:
    ChunkList chunkList;
    ChunkBase* dataChunk = nullptr;
    WaveFormatChunk* formatChunk = nullptr;
    std::unique_ptr<GP::Stream> stream;
    uint32_t position = 0;
    uint32_t frameBytes = 0;
    std::vector<uint8_t> buffer;
};

AudioDecoderStream* createWaveDecoderStream();

} // namespace OV::MEDIA
