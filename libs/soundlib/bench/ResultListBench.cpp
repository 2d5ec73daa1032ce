// Speed of the browser's result list over 100,000 generated rows (GeneratedLibrary.h), in a list of the
// browser form's size (486 x 298, 20 rows a screen):
// - a search keystroke to a repainted list: the text-search request of the typed text (matching names,
//   banks and attributes) built by the preset master and run sorted by name, its result attached, the
//   first screen's cells read and the list painted (goal under 40 ms); through the rows' kept search
//   texts, and for comparison by folding the searched columns of every row; and the list's own share of
//   it, without the request;
// - a filter change to a repainted list: the request of one instrument type (10,000 rows) run sorted by
//   name, its result attached, the first screen's cells read and the list painted (goal under 40 ms, so
//   it shows at the editor's next 40 ms tick); and the list's own share of it, without the request
//   (under 4 ms);
// - scrolling one page of every shown column, with the page's texts cached (under 2 ms) and read from the
//   database (under 5 ms);
// - finding the current sound's row among all 100,000 rows wherever it is, without a hint (next sound's
//   search; goal under 20 ms for the whole step);
// - a search keystroke to a repainted list while a scan writes into the same file from its own thread and
//   connection, without pauses (goal: every keystroke under 100 ms, the counters median_ms and max_ms):
//   an update scan or a full scan adding 5,000 sound files to the 100,000 rows, again and again.
// The list draws row cells only for an owner with an instrument; the benchmark reads the cells a drawn
// row reads itself, then paints.
#include "GeneratedLibrary.h"
#include "framework/Picture_UIA.h"
#include "gp/FilePath_GP.h"
#include "gp/Region_GP.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"
#include "soundlib/Browser/FixColumnListControl_SND.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/DBPresetQueryRequest_SND.h"
#include "soundlib/DBPresetQueryResult_SND.h"
#include "soundlib/DBScanPacing_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/Init_SND.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace OV;
using namespace OV::SND;
using OV::SND::BENCH::kRows;
using OV::SND::BENCH::library;

const BrowserColumn kColumns[] = {
    {"Name", "doc_name", 152, 1},     {"Modified", "ModifyDate", 135, 1}, {"Type", "VP_Type", 96, 0},
    {"SubType", "VP_SubType", 72, 0}, {"Mode", "VP_Mode", 96, 0},         {"Rating", nullptr, 56, 1},
    {"Color", "Color", 32, 1},        {"Bankname", nullptr, 155, 0},      {"Author", nullptr, 128, 1},
    {"Comment", nullptr, 128, 0},
};

struct ResultView {
    static constexpr int32_t width = 714 - 228, height = 355 - 57;
    ZGL::ResourceManager resources;
    ZGL::Form form;
    FixColumnListControl* list = new FixColumnListControl;
    UIA::Picture picture;
    GP::Region region;

    ResultView() {
        library();
        // The started library's row height (the program keeps it): the screen then holds the rows the
        // browser's list shows, not the rows of a list without a row height.
        setListRowHeight(1, 14);
        registerColumnSet(0, 10, kColumns, 0);
        resources.open(0, 0);
        form.setResourceManager(&resources);
        form.setSize(width, height);
        list->rect = {0, 0, width, height};
        form.open();
        form.addControl(list);
        list->setColumnSet(nullptr, 0);
        picture.resize(width, height, true);
        picture.setOpaque(true);
        ZGL::setRegionToRect(region, list->rect);
    }
    std::unique_ptr<DBPresetQueryRequest> request(const char* type) const {
        PresetManagerDB& db = *library().db;
        auto r = std::make_unique<DBPresetQueryRequest>(db.getConnection(), db.getTableName(), &db);
        if (type != nullptr) r->addCondition("VP_Type", {type}, 0);
        return r;
    }
    int32_t rowsPerScreen() const {
        return (list->view.bottom - list->view.top) / (list->defaultRowHeight + list->rowGap()) + 1;
    }
    // What drawing reads of rows first .. first + count - 1: every shown column's cell and the row state.
    void readRows(int32_t first, int32_t count) {
        for (int32_t row = first; row < first + count && row < list->rowCount(); ++row) {
            for (int32_t column = 0; column < list->columnCount(); ++column)
                benchmark::DoNotOptimize(list->getCell(row, list->columnAt(column)));
            list->evaluateRow(row);
        }
    }
    void paint() {
        list->paint(picture, region);
        benchmark::DoNotOptimize(picture.pixels);
    }
    // The list's own share of showing the request's rows: their result attached, the first screen's
    // cells read and the list painted; the request runs outside the timing.
    void listShare(benchmark::State& state, DBPresetQueryRequest& request) {
        for (auto _ : state) {
            state.PauseTiming();
            DBPresetQueryResult result = request.execute("doc_name");
            list->clearRows();
            state.ResumeTiming();
            list->attachQueryResult(std::move(result));
            list->selectRowAndScroll(0);
            readRows(0, rowsPerScreen());
            paint();
        }
        state.counters["rows"] = list->rowCount();
    }
};

// The typed texts of the search benchmarks.
const char* const kSearchTexts[] = {"Velvet", "Bank 7", "nothing like it", ""};

void BM_FilterChangeToPaintedList(benchmark::State& state) {
    ResultView view;
    for (auto _ : state) {
        view.list->clearRows();
        view.list->setQueryRequest(view.request("Bass"));
        view.list->setSortIndicator(0, 1);
        view.readRows(0, view.rowsPerScreen());
        view.paint();
    }
    state.counters["rows"] = view.list->rowCount();
}
BENCHMARK(BM_FilterChangeToPaintedList)->Unit(benchmark::kMillisecond);

// range(0): which text is typed. 0 "Velvet" (one name word in twelve, about 16,000 rows), 1 "Bank 7" (two
// words that a row must both hold in some text column: every row holds "Bank", far fewer a 7), 2 "nothing
// like it" (three words, no row), 3 "" (the emptied field: every row). range(1): 1 through the kept search
// texts, 0 without them.
void BM_SearchKeystrokeToPaintedList(benchmark::State& state) {
    const std::string text = kSearchTexts[state.range(0)];
    DBPresetMaster& master =
        state.range(1) != 0 ? library().master : OV::SND::BENCH::libraryWithoutSearchTexts().master;
    ResultView view;
    for (auto _ : state) {
        view.list->clearRows();
        std::unique_ptr<DBPresetQueryRequest> request = master.createSearchRequest(text);
        if (request == nullptr) {
            state.SkipWithError("no search request");
            break;
        }
        view.list->setQueryRequest(std::move(request));
        view.list->setSortIndicator(0, 1);
        view.readRows(0, view.rowsPerScreen());
        view.paint();
    }
    state.counters["rows"] = view.list->rowCount();
}
BENCHMARK(BM_SearchKeystrokeToPaintedList)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

// The list's own share of a search keystroke (range(0) as above, through the kept search texts): the
// request run outside the timing.
void BM_SearchKeystrokeListShare(benchmark::State& state) {
    ResultView view;
    view.listShare(state, *library().master.createSearchRequest(kSearchTexts[state.range(0)]));
}
// A fixed count of rounds: every round also runs the request outside the timing.
BENCHMARK(BM_SearchKeystrokeListShare)->DenseRange(0, 3)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_FilterChangeListShare(benchmark::State& state) {
    ResultView view;
    view.listShare(state, *view.request("Bass"));
}
BENCHMARK(BM_FilterChangeListShare)->Unit(benchmark::kMillisecond);

// range(0): 1 the page's texts are cached, 0 every cell is read from the database.
void BM_ScrollOnePage(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    ResultView view;
    view.list->setQueryRequest(view.request(nullptr));
    view.list->setSortIndicator(0, 1);
    const int32_t page = view.rowsPerScreen();
    const int32_t pages = 200;
    if (cached) view.readRows(0, page * pages);
    int32_t at = 0;
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            view.list->dropCachedCells();
            state.ResumeTiming();
        }
        at = (at + 1) % pages;
        view.list->scrollTo(0, -view.list->rowStart(at * page), false);
        view.readRows(at * page, page);
        view.paint();
    }
    state.counters["rows"] = view.list->rowCount();
}
BENCHMARK(BM_ScrollOnePage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// range(0): the row of the sound looked for, without a hint from an earlier search.
void BM_FindCurrentSoundRow(benchmark::State& state) {
    ResultView view;
    view.list->setQueryRequest(view.request(nullptr));
    view.list->setSortIndicator(0, 1);
    const int32_t wanted = static_cast<int32_t>(state.range(0));
    std::filesystem::path path;
    if (!view.list->getItemPath(wanted, path)) state.SkipWithError("no path");
    int32_t found = -1;
    for (auto _ : state) {
        found = view.list->findRowOfPath(path, -1);
        benchmark::DoNotOptimize(found);
    }
    if (found != wanted) state.SkipWithError("another row");
}
BENCHMARK(BM_FindCurrentSoundRow)->Arg(0)->Arg(kRows / 2)->Arg(kRows - 1)->Unit(benchmark::kMillisecond);

// 5,000 sound container files for the generated library's database to scan, and the scans' document.
struct ScannedFiles {
    static constexpr int kFiles = 5000;
    std::filesystem::path content = library().folder / "scanned";
    ZeroScanPacing pacing;
    std::unique_ptr<DBSoundFile> document;

    ScannedFiles() {
        PresetManagerDB& db = *library().db;
        OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
        const std::filesystem::path model = library().folder / "model.ohsv";
        {
            using OV::SOUND::Repository;
            Repository repository;
            const OV::SOUND::HPreset preset =
                Repository::addNewPreset(repository, Repository::getRoot(repository));
            OV::SOUND::SoundMetadata metadata;
            metadata.name = "Velvet Scan";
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
            std::ofstream(sub / ("Velvet Scan " + std::to_string(i) + ".ohsv"), std::ios::binary) << bytes;
        }
        document = std::make_unique<DBSoundFile>(&db);
        db.setScanSoundFile(document.get());
        db.setAcceptedFileTypes({"ohsv"});
        db.setScanPacing(&pacing);
        addContentFolder(db, content);
        // The generated rows lie in a library that is not there, as on an unmounted drive: an update scan
        // then says nothing about their files, where it would otherwise remove them as gone.
        db.appendContentFolder("/library");
        // Reading the scan status makes its table, which the scans write into.
        db.isFullScanRunning();
    }
    // The scanned files' rows go, so that the next scan adds them all again.
    void forget() {
        library().db->getVeskSQLite().execDML("DELETE FROM OVPresetMgrTable WHERE DocPath LIKE ?;",
                                              {OV::GP::fromPathString(content) + "/%"});
    }
};

ScannedFiles& scannedFiles() {
    static ScannedFiles instance;
    return instance;
}

// range(0): the scan that runs meanwhile, 1 update scan, 2 full scan. range(1): the typed text, as above
// (0 "Velvet", 3 the emptied field).
void BM_SearchKeystrokeDuringScan(benchmark::State& state) {
    ResultView view;
    ScannedFiles& files = scannedFiles();
    PresetManagerDB& db = *library().db;
    const int32_t type = static_cast<int32_t>(state.range(0));
    const std::string text = kSearchTexts[state.range(1)];
    std::vector<double> times;
    int scans = 0;
    files.forget();
    for (auto _ : state) {
        if (db.getScanType() == 0) {
            // Outside the timing: the next scan, over files whose rows are gone again.
            state.PauseTiming();
            db.stopScan(false);
            files.forget();
            db.startRescan(type);
            ++scans;
            // Until it writes: a keystroke before its first row would measure a search without a scan.
            for (int i = 0; i < 2000 && db.getScanType() != 0 && db.getScanProgress() < 0 && type == 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        view.list->clearRows();
        view.list->setQueryRequest(library().master.createSearchRequest(text));
        view.list->setSortIndicator(0, 1);
        view.readRows(0, view.rowsPerScreen());
        view.paint();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    db.stopScan(false);
    files.forget();
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["max_ms"] = times.back();
    }
    state.counters["rows"] = view.list->rowCount();
    state.counters["scans"] = scans;
}
BENCHMARK(BM_SearchKeystrokeDuringScan)
    ->ArgsProduct({{1, 2}, {0, 3}})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
