// The decoder reads straight into the caller's vector through a borrowed one-channel block.
#include "synth/modules/WaveEntry_DSP.h"

#include "abFramework/AudioBlock_AB.h"
#include "gp/MessageBox_GP.h"
#include "media/WaveDecoderStream_MEDIA.h"
#include "synth/modules/MonolythArchive_DSP.h"
#include "synth/modules/MotionShape_DSP.h"

#include <algorithm>
#include <cstring>

namespace OV::HALVION {

// Decodes one archive entry into a float vector and reports the outcome as a result code, leaving
// the message to the caller. readWaveEntry opens the entry, checks its marks, lets the decoder
// parse the header, asks the caller about the frame count and only then allocates and reads.
// readShape builds on it and turns each failure into null.
bool showErrorMessage(const std::string& text) {
    OV::GP::showMessageBox(text, 0, 7, 1, nullptr);
    return false;
}

bool showErrorMessageWith(const std::string& text, const std::string& suffix) {
    return showErrorMessage(text + suffix);
}

int32_t readAllFrames(OV::MEDIA::WaveDecoderStream& decoder, OV::AB::AudioBlock& block) {
    const uint32_t total = block.frameCount();
    uint32_t got = 0;
    OV::AB::AudioBlock view;
    while (got < total) {
        // The view starts behind the frames already read, so each partial read continues where the
        // last one ended.
        if (!view.viewOf(block, got, total - got)) break;
        const uint32_t n = decoder.readFrames(view);
        if (n == 0) break;
        got += n;
    }
    return static_cast<int32_t>(got);
}

namespace DETAIL {

namespace {

bool hasWaveMarks(OV::GP::IStorage& storage) {
    char head[12];
    // The length is tested first, so an entry shorter than 12 bytes is rejected without comparing
    // bytes that were not read.
    const bool marked = storage.read(head, sizeof head) == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
                        std::memcmp(head + 8, "WAVE", 4) == 0;
    // The test consumed the header's first bytes; the decoder needs the storage back at the start.
    storage.seek64(0, OV::GP::IStorage::FromStart);
    return marked;
}

} // namespace

WaveEntryResult readWaveEntry(MonolythArchive& archive, MonolythFile& file, std::vector<float>& samples,
                              const std::function<bool(uint32_t frames)>& acceptFrames) {
    OV::GP::IStorage* storage = archive.openFile(file);
    if (storage == nullptr) return WaveEntryResult::notOpened;

    WaveEntryResult result = WaveEntryResult::ok;
    OV::MEDIA::WaveDecoderStream decoder;
    if (!hasWaveMarks(*storage)) {
        result = WaveEntryResult::notWave;
    } else if (!decoder.attachStorage(storage, 1, false) || !decoder.open()) {
        result = WaveEntryResult::badFormat;
    } else {
        const uint32_t frames = decoder.audioFormat().frameCount;
        // This limit comes before the caller's test, so acceptFrames is not asked about a larger
        // count. It caps the vector at 128 MiB and keeps the count well within int32_t.
        if (frames > maxWaveEntryFrames) {
            result = WaveEntryResult::tooLarge;
        } else if (acceptFrames && !acceptFrames(frames)) {
            result = WaveEntryResult::sizeRefused;
        } else {
            samples.assign(frames, 0.0f);
            float* channel = samples.data();
            OV::AB::AudioBlock block(1, frames, &channel);
            if (frames > 0 && static_cast<uint32_t>(readAllFrames(decoder, block)) < frames)
                result = WaveEntryResult::shortRead;
        }
    }
    // Every path after a successful open arrives here. The decoder lets go of the storage before
    // the archive closes the entry beneath it.
    decoder.detachStorage();
    archive.closeFile(file);
    return result;
}

} // namespace DETAIL

std::unique_ptr<MotionShape> readShape(MonolythArchive& archive, MonolythFile& file) {
    std::vector<float> points;
    const auto exactly512 = [](uint32_t frames) { return frames == MotionShape::pointCount; };
    if (DETAIL::readWaveEntry(archive, file, points, exactly512) != DETAIL::WaveEntryResult::ok)
        return nullptr;
    auto shape = std::make_unique<MotionShape>();
    // The name is the file's without its extension and dot (".wav").
    shape->name = file.name().size() > 4 ? file.name().substr(0, file.name().size() - 4) : std::string();
    std::copy(points.begin(), points.end(), shape->points);
    return shape;
}

} // namespace OV::HALVION
