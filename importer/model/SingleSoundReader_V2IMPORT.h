// The reader of single-sound documents ('ssnd'), and the rewriter the external plug-in module keeps:
// it reads the pages, the sound information and the configuration into the module and keeps every
// other chunk it meets (tag and bytes), the later of two chunks of one tag at the earlier's place.
// Owner thread.
#pragma once

#include "importer/framework/SoundFile_V2IMPORT.h"

#include <cstdint>
#include <vector>

namespace OV::V2IMPORT {

namespace DESC {
class ExternalPlugInModule;
}

class SingleSoundReader : public ISoundFileReader {
public:
    static constexpr std::uint32_t highestHeaderVersion = 2;

    // 'ssnd' with a header of version 2 or below: two values, from version 2 the configuration flag.
    bool beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) override;
    // 'bank', 'guis' and 'intc' are passed over; every other chunk is kept.
    std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) override;

    std::uint32_t headerVersion() const { return headerVersion_; }
    std::uint32_t firstHeaderValue() const { return firstValue_; }
    std::uint32_t secondHeaderValue() const { return secondValue_; }
    bool hasConfiguration() const { return configuration_ != 0; }

protected:
    std::uint32_t headerVersion_ = 0;
    std::uint32_t firstValue_ = 0;
    std::uint32_t secondValue_ = 0;
    std::uint32_t configuration_ = 0;
};

class SingleSoundRewriter : public SingleSoundReader {
public:
    struct StoredChunk {
        std::uint32_t tag = 0;
        std::vector<std::uint8_t> bytes;
    };

    // A rewriter of its own, or the one of an external plug-in module.
    SingleSoundRewriter() = default;
    explicit SingleSoundRewriter(DESC::ExternalPlugInModule& module) : module_(&module) {}

    void beginContent(std::uint32_t version) override;
    std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) override;

    std::uint32_t documentVersion() const { return documentVersion_; }
    const std::vector<StoredChunk>& storedChunks() const { return stored_; }
    // Exactly `length` bytes of the stream kept under the tag; false (nothing kept) when fewer
    // arrive.
    bool storeChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length);

private:
    std::int32_t readModuleChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length);

    DESC::ExternalPlugInModule* module_ = nullptr;
    std::uint32_t documentVersion_ = 0;
    std::vector<StoredChunk> stored_;
};

} // namespace OV::V2IMPORT
