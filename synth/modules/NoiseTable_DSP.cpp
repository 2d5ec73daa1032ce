// Noise folders hold one WAVE file each; the first channel becomes the table.
#include "synth/modules/NoiseTable_DSP.h"

#include "gp/MessageBox_GP.h"
#include "synth/modules/MonolythArchive_DSP.h"
#include "synth/modules/WaveEntry_DSP.h"

namespace OV::HALVION {

// Takes the one wave file the folder may hold, decodes it and lays the samples out between two
// guards. The table is written only after the last check, so a failed load leaves its old contents
// in place.
bool loadNoiseFolder(MonolythArchive& archive, const MonolythDirectory& folder, NoiseTable& table) {
    const MonolythSearchFilter::ExtFilter wav("wav");
    // The cursor gets the filter's address, so the filter is declared first and outlives it.
    MonolythCursor cursor(folder, &wav);
    MonolythFile file, another;
    if (!cursor.nextFile(file)) {
        const std::string text = "No wave files in " + folder.pathText();
        OV::GP::showMessageBox(text, 0, 7, 1, nullptr);
        return false;
    }
    // This second step only probes for a surplus file; `file` still names the first.
    if (cursor.nextFile(another)) return showErrorMessage("More than one wave file in " + folder.pathText());

    std::vector<float> samples;
    // An empty table would leave the player nothing to wrap around, so it counts as unusable.
    const auto someFrames = [](uint32_t frames) { return frames > 0; };
    switch (DETAIL::readWaveEntry(archive, file, samples, someFrames)) {
    case DETAIL::WaveEntryResult::ok:
        break;
    case DETAIL::WaveEntryResult::notOpened:
    case DETAIL::WaveEntryResult::notWave:
        return showErrorMessage("Failed to open " + file.pathText());
    case DETAIL::WaveEntryResult::badFormat:
    case DETAIL::WaveEntryResult::tooLarge:
    case DETAIL::WaveEntryResult::sizeRefused:
        return showErrorMessage(file.pathText() + " bad format");
    case DETAIL::WaveEntryResult::shortRead:
        return showErrorMessage("Error reading " + file.pathText());
    }
    // Leaves room for the two guards, so n + 2 still fits an int32_t and the cast below loses
    // nothing.
    if (samples.size() > static_cast<size_t>(INT32_MAX - 2))
        return showErrorMessage(file.pathText() + " bad format");

    const int32_t n = static_cast<int32_t>(samples.size());
    table.buffer.assign(static_cast<size_t>(n) + 2, 0.0f);
    std::copy(samples.begin(), samples.end(), table.buffer.begin() + 1);
    // Samples a, b, c become c, a, b, c, a. Both back() and front() need at least one sample,
    // hence someFrames above.
    table.buffer[0] = samples.back();
    table.buffer[static_cast<size_t>(n) + 1] = samples.front();
    for (int32_t& lane : table.length)
        lane = n;
    return true;
}

} // namespace OV::HALVION
