// Fuzz entry: arbitrary bytes as a wavetable folder: the text up to the first NUL is its
// "wtinfo.txt", the rest its WAVE file (and, split at its middle, the WAVE files of two numbered
// formant folders). The folder is packed by our archive writer and loaded the way the table loader
// does. Seeds are folders of the kinds the factory archive holds.
#include "gp/MessageBox_GP.h"
#include "synth/modules/MonolythArchiveWriter_DSP.h"
#include "synth/modules/MonolythArchive_DSP.h"
#include "synth/modules/WavetableFolder_DSP.h"
#include "synth/modules/Wavetable_DSP.h"
#include "synth/modules/fuzz/ArchiveScratch.h"
#include "synth/modules/tests/TableTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::WavetableFolderFuzz {

using namespace OV::HALVION;

namespace {

int32_t quietBox(const OV::GP::MessageBoxRequest&) {
    return 1;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    static const ArchiveScratch scratch("wavetables");
    OV::GP::setMessageBoxHook(quietBox);
    const uint8_t* nul = std::find(data, data + size, uint8_t(0));
    const std::string info(data, nul);
    const std::vector<uint8_t> wave(nul == data + size ? nul : nul + 1, data + size);
    const size_t half = wave.size() / 2;

    MonolythArchiveWriter writer;
    writer.addFile("wt/0/wtinfo.txt", info);
    writer.addFile("wt/0/table.wav", wave);
    writer.addFile("wt/0/0/a.wav", std::vector<uint8_t>(wave.begin(), wave.begin() + half));
    writer.addFile("wt/0/1/b.wav", std::vector<uint8_t>(wave.begin() + half, wave.end()));
    std::vector<uint8_t> bytes;
    if (!writer.encode(bytes)) return 0;

    MonolythArchive archive;
    if (!archive.open(scratch.write(bytes.data(), bytes.size()))) return 0;
    MonolythDirectory root, wt, folder;
    if (!archive.rootDirectory(root) || !archive.findDirectory(root, "wt", wt) ||
        !archive.findDirectory(wt, "0", folder))
        return 0;
    Wavetable wavetable;
    loadWavetableFolder(archive, folder, wavetable);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    const auto folder = [](const std::string& info, const std::vector<float>& samples) {
        std::vector<uint8_t> out(info.begin(), info.end());
        out.push_back(0);
        const std::vector<uint8_t> wave = TableTest::waveBytes(samples, 1, true);
        out.insert(out.end(), wave.begin(), wave.end());
        return out;
    };
    std::vector<float> frames;
    for (int f = 0; f < 4; ++f)
        for (int t = 0; t < 16; ++t)
            frames.push_back(static_cast<float>(std::sin(2.0 * 3.141592653589793 * (f + 1) * t / 16.0)));
    return {
        folder("Max=16\nMin=4\nSingleWAV=16\n", frames),
        folder("Max=16\nMin=4\nOversample=2\nReverseIndex=1\nAttenuationCurve=1\nPitch1024=60000\n", frames),
        folder("Max=8\nFormants=2\n", std::vector<float>(frames.begin(), frames.begin() + 32)),
    };
}

} // namespace OV::FUZZ::WavetableFolderFuzz
