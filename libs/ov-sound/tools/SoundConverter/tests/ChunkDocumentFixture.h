// Older sound and performance documents for the tests, written chunk by chunk with the foundation's
// compressed document writer.
#pragma once

#include "InfoChunkFixture.h"

#include "gp/CompressedStream_GP.h"
#include "gp/FourCC_GP.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OV::SND::TESTS {

inline constexpr const char* kSoundType = "#OV#ToneCasing#Sound#";
inline constexpr const char* kPerformanceType = "#OV#ToneCasing#Performance#";

struct Chunk {
    uint32_t tag;
    std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> words(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

inline std::vector<uint8_t> rawXml(const std::string& xml) {
    return std::vector<uint8_t>(xml.begin(), xml.end());
}

// The writer completes a chunk only when it holds bytes: chunks without content of their own (closing
// chunks) carry one word.
inline void writeChunkDocument(const std::filesystem::path& file, const char* type, uint32_t version,
                               const std::vector<Chunk>& chunks, bool compressed = false) {
    OV::GP::CompressedFileStream out;
    ASSERT_TRUE(out.create(file, OV::GP::IStorage::ModeWrite, type, version));
    if (compressed) out.compressedStorage.setCompressionMethod(OV::GP::CompressedStorage::methodZlib);
    for (const Chunk& chunk : chunks) {
        out.compressedStorage.setChunkTag(chunk.tag);
        const std::vector<uint8_t> bytes = chunk.bytes.empty() ? words({0}) : chunk.bytes;
        out.write(bytes.data(), bytes.size());
    }
}

inline std::vector<uint8_t> fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, size_t count) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
}

} // namespace OV::SND::TESTS
