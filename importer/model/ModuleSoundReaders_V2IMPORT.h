// The readers of the documents that MIDI sound modules ('vmid') and internal effects ('vifx')
// keep of their own: the opening chunk's header (version and object code, which must be the
// module's), then the pages, the sound information and the module's state. Owner thread.
#pragma once

#include "importer/framework/SoundFile_V2IMPORT.h"

#include <cstdint>

namespace OV::V2IMPORT {

namespace DESC {
class InternalFXModule;
class SoundModule;
} // namespace DESC

// The content actions both readers share: 'info' into the module's sound information, 'prst'
// as the module's whole state (flags 7). Any other tag: eChunkSkip.
std::int32_t readSoundModuleChunk(DESC::SoundModule& module, std::uint32_t tag, GP::Stream& stream);

class MidiSoundReader : public ISoundFileReader {
public:
    MidiSoundReader(DESC::SoundModule& module, std::uint32_t expectedObjectCode)
        : module_(module), expectedObjectCode_(expectedObjectCode) {}

    bool beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) override;
    std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) override;
    // A document read to its end is announced on the module with message 13, at once.
    void endDocument(bool succeeded) override;

    std::uint32_t headerVersion() const { return headerVersion_; }
    std::uint32_t headerObjectCode() const { return headerObjectCode_; }
    std::uint32_t expectedObjectCode() const { return expectedObjectCode_; }

private:
    DESC::SoundModule& module_;
    std::uint32_t headerVersion_ = 0;
    std::uint32_t headerObjectCode_ = 0;
    std::uint32_t expectedObjectCode_;
};

class InternalFXSoundReader : public ISoundFileReader {
public:
    // The first document version the effect reader takes.
    static constexpr std::uint32_t firstEffectDocumentVersion = 306;

    explicit InternalFXSoundReader(DESC::InternalFXModule& module) : module_(module) {}

    bool beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) override;
    void beginContent(std::uint32_t version) override;
    std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) override;
    void endDocument(bool succeeded) override;

    std::uint32_t headerVersion() const { return headerVersion_; }
    std::uint32_t headerObjectCode() const { return headerObjectCode_; }

private:
    DESC::InternalFXModule& module_;
    std::uint32_t headerVersion_ = 0;
    std::uint32_t headerObjectCode_ = 0;
};

} // namespace OV::V2IMPORT
