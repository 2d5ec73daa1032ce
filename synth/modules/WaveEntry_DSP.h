// Decoding a WAVE entry of the table archive into floats of its first channel: the one path the
// wavetable, noise and shape loaders share, and the message box they report through. Start-up
// worker only (it allocates).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::AB {
class AudioBlock;
}
namespace OV::MEDIA {
class WaveDecoderStream;
}

namespace OV::HALVION {

class MonolythArchive;
class MonolythFile;
struct MotionShape;

// Shows the text in the application's message box (error icon, OK) and answers false, so that a
// loader can report and fail in one step.
bool showErrorMessage(const std::string& text);
bool showErrorMessageWith(const std::string& text, const std::string& suffix);

// Reads frames into the block until its frame count is reached or a read gives nothing; the number
// of frames read.
int32_t readAllFrames(OV::MEDIA::WaveDecoderStream& decoder, OV::AB::AudioBlock& block);

namespace DETAIL {

// No table or shape needs more; a longer entry is refused before anything is allocated for it.
inline constexpr uint32_t maxWaveEntryFrames = uint32_t{1} << 25;

enum class WaveEntryResult {
    ok,
    notOpened,   // the entry's storage could not be had
    notWave,     // no RIFF/WAVE marks
    badFormat,   // the marks are there but the header does not decode
    sizeRefused, // the frame count is not one the caller takes
    tooLarge,    // more frames than any table of the synth can use
    shortRead,   // fewer frames than the header promised
};

// The first channel of the entry's frames. `acceptFrames`, when given, is asked about the frame count
// before anything is allocated. The entry is closed again in every case.
WaveEntryResult readWaveEntry(MonolythArchive& archive, MonolythFile& file, std::vector<float>& samples,
                              const std::function<bool(uint32_t frames)>& acceptFrames = {});

} // namespace DETAIL

// A 512-frame WAVE entry as a shape named after the file without its last four characters; null for
// anything else.
std::unique_ptr<MotionShape> readShape(MonolythArchive& archive, MonolythFile& file);

} // namespace OV::HALVION
