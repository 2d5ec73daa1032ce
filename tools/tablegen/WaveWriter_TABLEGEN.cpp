// "RIFF" size "WAVE", then the format chunk and the data chunk, each an id and what the chunk
// object writes (its size and payload).
#include "tools/tablegen/WaveWriter_TABLEGEN.h"

#include "gp/MemoryStream_GP.h"
#include "media/RiffChunk_MEDIA.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV::TABLEGEN {

namespace {

// Turns float samples into the bytes of a complete mono wave file in memory. The samples are first
// packed into a little-endian payload, as 16-bit integers or as raw floats; a format chunk and a
// data chunk are then filled, and the RIFF size is worked out from both before anything is
// written, because it stands ahead of them in the stream. The finished stream is copied into the
// returned vector.
void writeId(OV::GP::Stream& stream, const char* id) {
    stream.write(id, 4);
}

} // namespace

std::vector<uint8_t> waveFile(const std::vector<float>& samples, SampleFormat format) {
    std::vector<uint8_t> payload;
    if (format == SampleFormat::pcm16) {
        payload.reserve(samples.size() * 2);
        for (float v : samples) {
            // Clamping comes first, since a larger value would wrap when narrowed to 16 bits. The
            // scale is symmetric: -1 becomes -32767, and 0.95 becomes 31129.
            const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
            const uint16_t bits = static_cast<uint16_t>(static_cast<int16_t>(q));
            payload.push_back(static_cast<uint8_t>(bits));
            payload.push_back(static_cast<uint8_t>(bits >> 8));
        }
    } else {
        payload.resize(samples.size() * 4);
        for (size_t i = 0; i < samples.size(); ++i) {
            uint32_t bits;
            // memcpy reads the bit pattern of the float without breaking the aliasing rules; the
            // shifts below then fix the byte order whatever the machine uses.
            std::memcpy(&bits, &samples[i], 4);
            for (int b = 0; b < 4; ++b)
                payload[i * 4 + static_cast<size_t>(b)] = static_cast<uint8_t>(bits >> (8 * b));
        }
    }

    OV::MEDIA::WaveFormatChunk fmt;
    // In the wave format, tag 1 stands for integer PCM and 3 for IEEE float.
    fmt.formatTag = format == SampleFormat::pcm16 ? 1 : 3;
    fmt.channels = 1;
    fmt.sampleRate = 44100;
    fmt.bitsPerSample = format == SampleFormat::pcm16 ? 16 : 32;
    fmt.blockAlign = static_cast<uint16_t>(fmt.bitsPerSample / 8);
    fmt.prepareWrite();
    OV::MEDIA::UnknownChunk data(OV::MEDIA::kDataId);
    if (!payload.empty()) data.writeAt(payload.data(), 0, payload.size());

    OV::GP::MemoryStream out;
    out.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 1 << 16);
    // Counts what follows the size field: 4 bytes for "WAVE", an 8-byte header for each chunk, and
    // the pad byte of an odd payload.
    const uint32_t riffSize = 4 + (8 + fmt.size()) + (8 + data.size()) + (data.size() & 1);
    writeId(out, "RIFF");
    out.writeUInt32(riffSize);
    writeId(out, "WAVE");
    writeId(out, "fmt ");
    fmt.write(out);
    writeId(out, "data");
    data.write(out);
    if (data.size() & 1) out.writeUInt8(0);

    const uint64_t length = static_cast<uint64_t>(out.memoryStorage.tell64());
    const uint8_t* bytes = out.memoryStorage.data();
    return std::vector<uint8_t>(bytes, bytes + length);
}

} // namespace OV::TABLEGEN
