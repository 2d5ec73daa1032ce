// Speed of opening a typical sound: loadFromFile of a sound container whose preset carries its sound
// information and a 256 KiB state chunk (packed and compressed as the document saves it), with the
// database row read first (goal under 5 ms a load).
#include "gp/Stream_GP.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "testing/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

using namespace OV::SND;

constexpr size_t kStateBytes = 256 * 1024;

// The instrument's state as a block of parameter-like bytes: mostly small values, some noise.
class BenchDocument : public DBSoundFile {
public:
    using DBSoundFile::DBSoundFile;
    bool writeStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t) override {
        if (id != fourCC("prst")) return false;
        stream.write(state.data(), state.size());
        return true;
    }
    bool readStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t, uint64_t size) override {
        if (id != fourCC("prst")) return false;
        state.resize(size);
        return stream.read(state.data(), size) == size;
    }
    std::vector<uint8_t> state;
};

struct SoundLibrary {
    OV::TESTING::TempFolder folder{"soundlib-load-bench"};
    DBPresetMaster master;
    PresetManagerDB* db = nullptr;
    std::filesystem::path file;

    SoundLibrary() {
        ::setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "appdata").c_str(), 1);
        PresetManagerDB::setProductName("Halvion");
        OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
        master.openDatabase(false);
        db = master.getDatabase();
        const auto content = folder / "content";
        std::filesystem::create_directories(content);
        db->appendContentFolder(content);
        file = content / "Typical Sound.ohsv";
        BenchDocument document(db);
        std::mt19937 random(45);
        document.state.resize(kStateBytes);
        for (size_t i = 0; i < kStateBytes; ++i)
            document.state[i] = static_cast<uint8_t>(i % 4 == 0 ? random() : i % 7);
        document.setText("Author", "Bench");
        document.setText("Comment", "A sound as the instrument saves it");
        document.setText("Bankname", "Factory");
        document.setList("VP_Type", {"Synth Lead"});
        document.setList("VP_SubType", {"Soft Lead"});
        document.setList("VP_Mode", {"Percussive"});
        if (document.saveToFile(file) != 0) std::abort();
    }
};

void BM_LoadFromFile(benchmark::State& state) {
    static SoundLibrary library;
    BenchDocument document(library.db);
    for (auto _ : state) {
        if (document.loadFromFile(library.file, true) != 0) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(document.state.data());
    }
    state.counters["goal_ms"] = 5;
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
