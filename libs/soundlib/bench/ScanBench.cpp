// Speed of the background scans with pacing off, over 10,000 sound container files in 100 folders: a full
// scan into an empty database (goal 2,000 files/s or more) and an update scan over the same files
// unchanged (goal 10,000 files/s or more; it includes the random sampling of missing rows). And the first
// scan as the program runs it after building the file, with the scans' real pauses: a full scan (goal: a
// library of 100,000 sounds in under 3 minutes, the counter s_per_100k).
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "testing/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using namespace OV::SND;

constexpr int kFiles = 10000;

struct ScanLibrary {
    OV::TESTING::TempFolder folder{"soundlib-scan-bench"};
    DBPresetMaster master;
    PresetManagerDB* db = nullptr;
    ZeroScanPacing pacing;
    std::unique_ptr<DBSoundFile> document;

    ScanLibrary() {
        ::setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "appdata").c_str(), 1);
        PresetManagerDB::setProductName("Halvion");
        OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
        master.openDatabase(false);
        db = master.getDatabase();
        document = std::make_unique<DBSoundFile>(db);
        db->setScanSoundFile(document.get());
        db->setAcceptedFileTypes({"ohsv"});
        db->setScanPacing(&pacing);
        const auto content = folder / "content";
        const auto model = folder / "model.ohsv";
        {
            // A complete preset, so that every file gives a row with its sound information.
            using OV::SOUND::Repository;
            Repository repository;
            const OV::SOUND::HPreset preset =
                Repository::addNewPreset(repository, Repository::getRoot(repository));
            OV::SOUND::SoundMetadata metadata;
            metadata.name = "Bench Sound";
            metadata.author = "Bench";
            metadata.addType("Bass");
            Repository::setPresetSoundInfo(repository, preset, metadata);
            repository.writeToFile(model);
        }
        std::ifstream in(model, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int i = 0; i < kFiles; ++i) {
            const auto sub = content / ("Folder " + std::to_string(i / 100));
            if (i % 100 == 0) std::filesystem::create_directories(sub);
            std::ofstream(sub / ("Sound " + std::to_string(i) + ".ohsv"), std::ios::binary) << bytes;
        }
        addContentFolder(*db, content);
    }

    void scan(int32_t type, DBScanPacing* scanPacing = nullptr) {
        db->setScanPacing(scanPacing != nullptr ? scanPacing : &pacing);
        db->startRescan(type);
        while (db->getScanType() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        db->stopScan(false);
    }
};

ScanLibrary& library() {
    static ScanLibrary instance;
    return instance;
}

void BM_FullScan(benchmark::State& state) {
    ScanLibrary& lib = library();
    for (auto _ : state) {
        state.PauseTiming();
        lib.db->rebuildDatabase();
        lib.db->setUpdateTimer(false);
        state.ResumeTiming();
        lib.scan(2);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_UpdateScanUnchanged(benchmark::State& state) {
    ScanLibrary& lib = library();
    lib.scan(2);
    for (auto _ : state)
        lib.scan(1);
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_UpdateScanUnchanged)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The first scan of a file the program has just built: the full scan its first timer tick starts, paced
// as the program paces it (2 ms every 8 entries counted and every 4 added, 8 ms before each folder).
void BM_FirstScanWithRealPauses(benchmark::State& state) {
    ScanLibrary& lib = library();
    for (auto _ : state) {
        state.PauseTiming();
        lib.db->rebuildDatabase();
        lib.db->setUpdateTimer(false);
        state.ResumeTiming();
        lib.scan(2, &DBScanPacing::realTime());
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
    state.counters["s_per_100k"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFiles / 100000.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FirstScanWithRealPauses)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
