// Fuzz entry: arbitrary bytes as a WAVE file, opened and read the way the loaders do (the format,
// then every frame in blocks of one and of several channels, a seek back and a read past the
// end). Seeds are files laid out by the media library's own chunk classes, in each sample width.
#include "abFramework/AudioBlock_AB.h"
#include "gp/MemoryStorage_GP.h"
#include "gp/MemoryStream_GP.h"
#include "media/RiffChunk_MEDIA.h"
#include "media/WaveDecoderStream_MEDIA.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::FUZZ::WaveFileFuzz {

using OV::GP::IStorage;

int fuzzOne(const uint8_t* data, size_t size) {
    OV::GP::MemoryStorage storage;
    storage.openBuffer(IStorage::ModeRead, data, size);
    OV::MEDIA::WaveDecoderStream decoder;
    decoder.attachStorage(&storage, 1, false);
    if (decoder.open()) {
        const auto& format = decoder.audioFormat();
        for (const uint32_t channels : {1u, 3u}) {
            OV::AB::AudioBlock block;
            if (!block.allocateChannels(channels, 61)) continue;
            decoder.setPosition(0);
            // No more reads than the frames the format announces allow, so a stream that never
            // ends is a finding too.
            const uint32_t reads = format.frameCount / 61u + 2u;
            uint32_t total = 0;
            for (uint32_t r = 0; r < reads; ++r) {
                const uint32_t n = decoder.readFrames(block);
                total += n;
                if (n == 0) break;
            }
            if (total > format.frameCount) __builtin_trap();
            decoder.setPosition(format.frameCount + 5u);
            decoder.readFrames(block);
        }
    }
    decoder.detachStorage();
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    struct Layout {
        uint16_t tag, channels, bits;
    };
    std::vector<std::vector<uint8_t>> out;
    for (const Layout l :
         {Layout{1, 1, 8}, Layout{1, 2, 16}, Layout{1, 1, 24}, Layout{1, 2, 32}, Layout{3, 1, 32}}) {
        OV::MEDIA::WaveFormatChunk fmt;
        fmt.formatTag = l.tag;
        fmt.channels = l.channels;
        fmt.sampleRate = 44100;
        fmt.bitsPerSample = l.bits;
        fmt.blockAlign = static_cast<uint16_t>(l.channels * l.bits / 8);
        fmt.prepareWrite();
        std::vector<uint8_t> payload(size_t(fmt.blockAlign) * 9);
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<uint8_t>(i * 29 + 3);
        OV::MEDIA::UnknownChunk samples(OV::MEDIA::kDataId);
        samples.writeAt(payload.data(), 0, payload.size());
        OV::MEDIA::UnknownChunk list(OV::GP::fourCC("LIST"));
        list.writeAt("odd", 0, 3);

        OV::GP::MemoryStream stream;
        stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 1024);
        const uint32_t riffSize = 4 + (8 + fmt.size()) + (8 + 4) + (8 + samples.size());
        stream.write("RIFF", 4);
        stream.writeUInt32(riffSize);
        stream.write("WAVE", 4);
        stream.write("fmt ", 4);
        fmt.write(stream);
        stream.write("LIST", 4);
        list.write(stream);
        stream.writeUInt8(0);
        stream.write("data", 4);
        samples.write(stream);
        const uint8_t* bytes = stream.memoryStorage.data();
        out.emplace_back(bytes, bytes + stream.memoryStorage.getPosition());
    }
    return out;
}

} // namespace OV::FUZZ::WaveFileFuzz
