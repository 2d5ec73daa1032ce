// Fuzz entry: arbitrary bytes as the table archive, opened and walked the way the table loader
// does: every directory and file, counts through filters, each file opened and read to its end and
// read as a shape. Seeds are archives our archive writer makes, holding WAVE entries.
#include "gp/IStorage_GP.h"
#include "gp/MessageBox_GP.h"
#include "synth/modules/MonolythArchiveWriter_DSP.h"
#include "synth/modules/MonolythArchive_DSP.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/WaveEntry_DSP.h"
#include "synth/modules/fuzz/ArchiveScratch.h"
#include "synth/modules/tests/TableTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::FUZZ::TableArchiveFuzz {

using namespace OV::HALVION;

namespace {

int32_t quietBox(const OV::GP::MessageBoxRequest&) {
    return 1;
}

void walk(MonolythArchive& archive, const MonolythDirectory& directory, int depth, int& budget) {
    if (depth > 8) return;
    const MonolythSearchFilter::ExtFilter wav("wav");
    archive.countFiles(directory, &wav);
    archive.countFiles(directory, nullptr);
    MonolythCursor files(directory);
    MonolythFile file;
    while (--budget > 0 && files.nextFile(file)) {
        if (OV::GP::IStorage* storage = archive.openFile(file)) {
            uint8_t bytes[512];
            while (storage->read(bytes, sizeof bytes) == sizeof bytes) {
            }
            archive.closeFile(file);
        }
        readShape(archive, file);
        MonolythFile again;
        archive.findFile(directory, file.name(), again);
    }
    MonolythCursor folders(directory);
    MonolythDirectory sub;
    while (--budget > 0 && folders.nextDirectory(sub))
        walk(archive, sub, depth + 1, budget);
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    static const ArchiveScratch scratch("tables");
    OV::GP::setMessageBoxHook(quietBox);
    MonolythArchive archive;
    if (!archive.open(scratch.write(data, size))) return 0;
    MonolythDirectory root;
    if (!archive.rootDirectory(root)) return 0;
    int budget = 2000;
    walk(archive, root, 0, budget);
    MonolythDirectory found;
    archive.findDirectory(root, "pt", found);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<float> shape(512);
    for (size_t i = 0; i < shape.size(); ++i)
        shape[i] = static_cast<float>(i) / 512.0f;
    MonolythArchiveWriter writer;
    writer.addFile("pt/Ramp.wav", TableTest::waveBytes(shape, 1, true));
    writer.addFile("lfot/Short.wav", TableTest::waveBytes(std::vector<float>(12, 0.25f)));
    writer.addFile("wt/0/wtinfo.txt", std::string_view("Max=16\nMin=4\n"));
    writer.addDirectory("nt");
    std::vector<std::vector<uint8_t>> out(1);
    if (!writer.encode(out[0])) out.clear();
    return out;
}

} // namespace OV::FUZZ::TableArchiveFuzz
