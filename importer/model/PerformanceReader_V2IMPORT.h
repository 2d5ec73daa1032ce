// The reader every mixer keeps of its own documents (multi sounds and performances): a document of
// a version above 306 is read into the mixer's channels, pages, performance presets and sound
// information; an older one is first read into a first-version mixer, which the end of the
// document hands on for conversion. Owner thread.
#pragma once

#include "importer/model/SoundReader_V2IMPORT.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace OV::GP {
class CompressedStream;
}

namespace OV::V2IMPORT {

namespace DESC {
class MixerModule;
class MixerStructure;
class PerformancePresetsManager;
} // namespace DESC

inline constexpr std::uint32_t performancePresetsChunkTag = 0x50665073; // 'PfPs'

class PerformanceReader : public MultiSoundReader {
public:
    enum eMode : std::int32_t {
        eModeNone = 0,
        eModeReading = 1,
    };

    explicit PerformanceReader(DESC::MixerModule& mixer);
    ~PerformanceReader() override;
    PerformanceReader(const PerformanceReader&) = delete;
    PerformanceReader& operator=(const PerformanceReader&) = delete;

    // While a load holds a first-version mixer, that mixer decides; otherwise a 'vsnd' opening.
    bool beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) override;
    // The mixer's fixed pages emptied.
    void beginContent(std::uint32_t version) override;
    // A first-version document's chunks go to its mixer; a newer one's 'PfPs', 'ctpg', 'info' and
    // 'prst' into the mixer; other chunks are passed over.
    std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) override;
    // After a read: a mixer other than the engine's own keeps one pin of each kind; a newer
    // document is announced (message 13), an older one handed to the conversion.
    void endDocument(bool succeeded) override;

    // The loads with the first-version fallback: an eLoadResult.
    std::int32_t loadFromStream(GP::Stream& source);
    std::int32_t loadFromFile(const std::filesystem::path& path);

    std::int32_t readerMode() const { return mode_; }
    bool loadingFromFile() const { return loadingFromFile_; }
    // The first-version mixer of the last load of such a document; none otherwise.
    VESK1::ImportSoundMixer* version1Mixer() const { return version1_.get(); }
    // The conversion of a first-version mixer into the graph, run at the end of its document
    // (answers whether it converted).
    virtual bool convertVersion1Mixer(VESK1::ImportSoundMixer& mixer);

private:
    // An opened document: a newer one read directly, one of version 306 or below through a new
    // first-version mixer.
    std::int32_t readOpened(GP::CompressedStream& document);
    std::int32_t readPerformancePresets(GP::Stream& stream);
    bool readMixerState(GP::Stream& stream);
    // 'PfPs' version 6's two groups of member lists (inputs, then outputs) of the mixer structure:
    // each group's members are wired to the structure's inner pin of the group's number.
    static bool readMemberLists(GP::Stream& stream, DESC::PerformancePresetsManager& presets,
                                DESC::MixerStructure& structure);
    bool isMainMixer() const;

    DESC::MixerModule& mixer_;
    std::int32_t mode_ = eModeNone;
    std::unique_ptr<VESK1::ImportSoundMixer> version1_;
    bool loadingFromFile_ = false;
};

} // namespace OV::V2IMPORT
