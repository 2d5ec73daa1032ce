// Multi-sound and sound readers.
#include "importer/model/SoundReader_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/vesk1/ImportMixer_V2IMPORT.h"

namespace OV::V2IMPORT {

// Sorts a sound document by its opening chunk: tag and document version settle the mode, and a
// first-version document gets a fresh mixer. beginDocument has to succeed before readChunk,
// because the mode and mixer it sets decide whether a chunk is read or skipped. A 'vsnd' header is
// read by the multi-sound helper in both of its modes.
bool MultiSoundReader::beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) {
    (void)version;
    if (tag != multiSoundChunkTag) return false;
    headerVersion_ = stream.readUInt32();
    headerValue_ = 0;
    if (!stream.hasFailed() && headerVersion_ > 1) headerValue_ = stream.readUInt32();
    return !stream.hasFailed();
}

SoundReader::SoundReader() : multiHelper_(*this), singleHelper_(*this) {}

SoundReader::~SoundReader() = default;

bool SoundReader::beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) {
    if (tag == infoChunkTag) {
        if (version > newestInfoOpenedDocument) return false;
        mode_ = eModeVersion1;
        version1_ = std::make_unique<VESK1::ImportSoundMixer>();
        return version1_->beginDocument(tag, stream, version);
    }
    if (tag == multiSoundChunkTag) {
        if (!multiHelper_.beginDocument(tag, stream, version)) return false;
        // Version 306 still goes to the mixer and 307 is a multi sound. The header is already
        // consumed here, so the mixer is not asked to begin the document.
        if (version > newestVersion1Document) {
            mode_ = eModeMultiSound;
            return true;
        }
        mode_ = eModeVersion1;
        version1_ = std::make_unique<VESK1::ImportSoundMixer>();
        return true;
    }
    if (tag == GP::fourCC("ssnd") && singleHelper_.beginDocument(tag, stream, version)) {
        mode_ = eModeSingleSound;
        return true;
    }
    return false;
}

std::int32_t SoundReader::readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) {
    if (mode_ == eModeVersion1 && version1_) return version1_->readChunk(tag, stream, length);
    return eChunkSkip;
}

} // namespace OV::V2IMPORT
