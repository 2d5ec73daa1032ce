// The readers of sound documents that may be of the first version: the multi-sound reader of the
// 'vsnd' opening (its header version and value), and the sound reader that decides by the opening
// and the document version whether a document is a single sound, a multi sound or a first-version
// document, which it then reads into a first-version mixer of its own. Owner thread.
#pragma once

#include "importer/framework/SoundFile_V2IMPORT.h"
#include "importer/model/SingleSoundReader_V2IMPORT.h"

#include <cstdint>
#include <memory>

namespace OV::V2IMPORT {

namespace VESK1 {
class ImportSoundMixer;
}

inline constexpr std::uint32_t multiSoundChunkTag = 0x76736e64; // 'vsnd'
// The newest document version of the first product version.
inline constexpr std::uint32_t newestVersion1Document = 306;
// The newest version whose document opens with an 'info' chunk.
inline constexpr std::uint32_t newestInfoOpenedDocument = 304;

class MultiSoundReader : public ISoundFileReader {
public:
    // 'vsnd': the header version and, above version 1, the header value.
    bool beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) override;

    std::uint32_t headerVersion() const { return headerVersion_; }
    std::uint32_t headerValue() const { return headerValue_; }

protected:
    std::uint32_t headerVersion_ = 0;
    std::uint32_t headerValue_ = 0;
};

class SoundReader : public ISoundFileReader {
public:
    enum eMode : std::int32_t {
        eModeSingleSound = 0,
        eModeMultiSound = 1,
        eModeVersion1 = 2,
    };

    SoundReader();
    ~SoundReader() override;
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    // 'info' of a document of version 304 or below, and a 'vsnd' of version 306 or below, are
    // first-version documents (a new first-version mixer replaces the previous one); a newer 'vsnd'
    // is a multi sound, an 'ssnd' a single sound.
    bool beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) override;
    // A first-version document's chunks go to its mixer; other chunks are passed over.
    std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) override;

    std::int32_t mode() const { return mode_; }
    VESK1::ImportSoundMixer* version1Mixer() const { return version1_.get(); }
    const MultiSoundReader& multiSoundHeader() const { return multiHelper_; }
    const SingleSoundReader& singleSoundHeader() const { return singleHelper_; }

protected:
    // The two helpers read the opening chunk's header and hand every content chunk to the reader
    // that owns them.
    class MultiSoundReaderHelper : public MultiSoundReader {
    public:
        explicit MultiSoundReaderHelper(SoundReader& owner) : owner_(owner) {}
        std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) override {
            return owner_.readChunk(tag, stream, length);
        }

    private:
        SoundReader& owner_;
    };

    class SingleSoundReaderHelper : public SingleSoundReader {
    public:
        explicit SingleSoundReaderHelper(SoundReader& owner) : owner_(owner) {}
        std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) override {
            return owner_.readChunk(tag, stream, length);
        }

    private:
        SoundReader& owner_;
    };

    MultiSoundReaderHelper& multiHelper() { return multiHelper_; }
    void setMode(std::int32_t mode) { mode_ = mode; }

private:
    std::int32_t mode_ = eModeSingleSound;
    std::unique_ptr<VESK1::ImportSoundMixer> version1_;
    MultiSoundReaderHelper multiHelper_;
    SingleSoundReaderHelper singleHelper_;
};

} // namespace OV::V2IMPORT
