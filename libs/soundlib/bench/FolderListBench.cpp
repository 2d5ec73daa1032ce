// Speed of the browser's folder mode: a folder of 5,000 sound files (and a few other files the listing
// leaves out) listed by the tree form into the browser form's result list, the first screen's cells read
// and the list painted (goal under 100 ms), and the same folder listed again with append set, as after a
// database notification, where every file is looked for among the rows already there. The browser form
// is bound to the generated library's preset master (GeneratedLibrary.h), whose database holds none of
// these files.
#include "GeneratedLibrary.h"
#include "framework/Picture_UIA.h"
#include "gp/FileType_GP.h"
#include "gp/Region_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/TreeForm_SND.h"
#include "soundlib/Init_SND.h"
#include "testing/TempFolder.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace OV;
using namespace OV::SND;
using OV::SND::BENCH::library;

constexpr int kFiles = 5000;

struct FolderView {
    OV::TESTING::TempFolder folder{"folder-list-bench"};
    std::filesystem::path sounds = folder / "Sounds";
    ZGL::ResourceManager resources;
    BrowserForm browser;
    TreeForm tree{&browser};
    UIA::Picture picture;
    GP::Region region;
    bool ready = false;

    FolderView() {
        // This product's sound files are ".ohsv"; the listing keeps the files of that type.
        OV::SOUND::getHostIdentity().productId = 7;
        if (!GP::initFileTypeNames() || !Init_SND()) return;
        std::filesystem::create_directories(sounds);
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(sounds / ("Sound " + std::to_string(i) + ".ohsv")) << "sound " << i;
        for (const char* other : {"notes.txt", "cover.png", "Take.wav"})
            std::ofstream(sounds / other) << other;
        resources.open(0, 0);
        browser.setResourceManager(&resources);
        browser.setInstrument(&library().master, nullptr);
        browser.setSize(958, 373);
        // The list made with the form takes the resources when it is added again.
        FixColumnListControl& list = browser.resultList();
        browser.removeControl(BrowserForm::resultListId);
        browser.addControl(&list);
        list.setColumnSet(&browser, 0);
        const GP::Rect& r = list.rect;
        picture.resize(r.right, r.bottom, true);
        picture.setOpaque(true);
        ZGL::setRegionToRect(region, r);
        ready = true;
    }
    ~FolderView() {
        if (ready) Exit_SND();
        GP::clearFileTypes();
    }
    FixColumnListControl& list() const { return browser.resultList(); }
    int32_t rowsPerScreen() const {
        const FixColumnListControl& l = list();
        return (l.view.bottom - l.view.top) / (l.defaultRowHeight + l.rowGap()) + 1;
    }
    // What drawing reads of the first screen: every shown column's cell and the row state.
    void readFirstScreen() {
        FixColumnListControl& l = list();
        for (int32_t row = 0; row < rowsPerScreen() && row < l.rowCount(); ++row) {
            for (int32_t column = 0; column < l.columnCount(); ++column)
                benchmark::DoNotOptimize(l.getCell(row, l.columnAt(column)));
            l.evaluateRow(row);
        }
    }
    void paint() {
        list().paint(picture, region);
        benchmark::DoNotOptimize(picture.pixels);
    }
};

void BM_FolderListedAndFirstPageDrawn(benchmark::State& state) {
    FolderView view;
    if (!view.ready) {
        state.SkipWithError("the sound library did not start");
        return;
    }
    for (auto _ : state) {
        view.list().clearRows();
        view.tree.listFolder(view.sounds, false);
        view.readFirstScreen();
        view.paint();
    }
    state.counters["rows"] = view.list().rowCount();
    if (view.list().rowCount() != kFiles) state.SkipWithError("not every sound file was listed");
}
BENCHMARK(BM_FolderListedAndFirstPageDrawn)->Unit(benchmark::kMillisecond);

void BM_FolderListedAgainWithAppend(benchmark::State& state) {
    FolderView view;
    if (!view.ready) {
        state.SkipWithError("the sound library did not start");
        return;
    }
    view.tree.listFolder(view.sounds, false);
    for (auto _ : state) {
        view.tree.listFolder(view.sounds, true);
        view.readFirstScreen();
        view.paint();
    }
    state.counters["rows"] = view.list().rowCount();
    if (view.list().rowCount() != kFiles) state.SkipWithError("rows were listed twice");
}
BENCHMARK(BM_FolderListedAgainWithAppend)->Unit(benchmark::kMillisecond);

} // namespace
