// The media library's codec lists. Entries are made during single-threaded
// start-up and live until exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OV::MEDIA {

class AudioDecoderStream;

using DecoderFactory = AudioDecoderStream* (*)();

struct CodecInfo {
    std::string description;
    std::string extension; // upper case
    bool enabled = true;
    DecoderFactory factory = nullptr;
    void* reserved = nullptr;
    uint32_t attributes = 0;
};

void registerCodec(const char* description, const char* extension, bool isDecoder, DecoderFactory factory,
                   uint32_t attributes);
const std::vector<CodecInfo>& decoderCodecs();
const std::vector<CodecInfo>& encoderCodecs();

} // namespace OV::MEDIA
