// The abstract audio stream of the media library: its format record, the
// metadata base, the attached storage, and the decoder interface that file
// decoders implement. A stream is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OV::GP {
class IStorage;
}
namespace OV::AB {
class AudioBlock;
}

namespace OV::MEDIA {

struct AudioFormat {
    bool valid = false;
    uint32_t formatTag = 1; // 1 integer PCM, 3 IEEE float
    uint32_t sampleRate = 44100;
    uint32_t frameCount = 0;
    uint32_t channels = 2;
    uint32_t bitsPerSample = 16;
    uint32_t bitRate = 705600;
    bool flagA = false;
    uint32_t blockSize = 1024;
    uint32_t blockCount = 0;
    bool flagB = false;
};

struct MetadataEntry {
    std::string name;
    uint32_t type = 0;
    int64_t value = 0;
    // Types 4 and 5 carry their value as an owned block.
    std::vector<uint8_t> block;
};

class Metadata {
public:
    Metadata() = default;
    ~Metadata();
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;

    bool isClosing() const { return closing; }

protected:
    std::vector<std::unique_ptr<MetadataEntry>> entries;
    std::recursive_mutex entriesMutex;
    bool closing = false;
};

class AudioStream : public Metadata {
public:
    AudioStream() = default;
    virtual ~AudioStream();

    virtual bool setPosition(uint32_t frame) = 0;
    virtual void setFormat(const AudioFormat& newFormat) { format = newFormat; }
    virtual bool attachStorage(GP::IStorage* newStorage, uint8_t newMode, bool owns);
    virtual void detachStorage();

    const AudioFormat& audioFormat() const { return format; }
    GP::IStorage* attachedStorage() const { return storage; }
    uint8_t storageMode() const { return mode; }
    bool ownsAttachedStorage() const { return ownsStorage; }

protected:
    AudioFormat format;
    GP::IStorage* storage = nullptr;
    uint8_t mode = 0;
    bool ownsStorage = false;
    uint8_t spare = 0;
};

class AudioDecoderStream : public virtual AudioStream {
public:
    virtual bool open() = 0;
    // Asked of decoders that can report more than the format record; the
    // WAVE decoder cannot.
    virtual bool hasExtendedInfo() = 0;
    // Whole frames read into the block from the current position.
    virtual uint32_t readFrames(AB::AudioBlock& block) = 0;
};

} // namespace OV::MEDIA
