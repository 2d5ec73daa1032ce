// List benchmarks: one view of a List2 of 100 or 10,000 rows painted (goal: under 2 ms whatever the row
// count, also with 1,000 stored row heights), and 10,000 text rows sorted by a column (goal: under 20 ms).
// Cells and header draw their texts in DejaVu Sans at 12 pixels.
#include "framework/Picture_UIA.h"
#include "gp/Region_GP.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/tests/ZglTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace OV;

struct ListView {
    static constexpr int32_t width = 600, height = 400;
    ZGL::ResourceManager resources;
    ZGL::Form form;
    ZGL::ListControl2* list = new ZGL::ListControl2;
    UIA::Picture picture;
    GP::Region region;

    ListView(int32_t rows, int32_t storedHeights) {
        // Static, so the font is registered once although a ListView is built for every run of the
        // benchmark.
        static const uint32_t fontId = ZGL::TESTS::registerBytes(
            "FNT", ZGL::TESTS::trueTypeFontRecord(ZGL::TESTS::dejaVuData(), 12, 0xFF101010));
        resources.open(0, 0);
        form.setResourceManager(&resources);
        form.setSize(width, height);
        list->rect = {0, 0, width, height};
        // Columns and rows are set up before the cells, which are addressed by row and column
        // index.
        list->setColumnCount(3);
        list->setRowCount(rows, false);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < 3; ++c)
                list->setCellText(r, c, "Row " + std::to_string(r) + " col " + std::to_string(c));
        // Spreads the stored heights evenly: 1000 over 10,000 rows gives rows 0, 10, 20 up to
        // 9990, with heights cycling through 14 to 18.
        for (int32_t r = 0; r < storedHeights; ++r)
            list->setRowHeightOf(r * (rows / std::max(1, storedHeights)), 14 + r % 5);
        form.open();
        form.addControl(list);
        // The list is already in the form here, whose manager supplies the fonts. A missing font
        // would change what is measured, so the run aborts.
        if (!list->setCellFont(static_cast<int32_t>(fontId)) ||
            !list->setFontId(list->headerItem.font, static_cast<int32_t>(fontId)))
            std::abort();
        list->headerItem.acquireResources(nullptr, form.fontManager(), 0);
        list->setColumn(0, "Name", 180);
        // The view in the middle of the rows.
        list->scrollTo(0, -list->rowStart(rows / 2), false);
        picture.resize(width, height, true);
        picture.setOpaque(true);
        // The region covers the whole list and is set once. The benchmark paints the list
        // directly, not through the form, so no invalidation is needed between iterations.
        ZGL::setRegionToRect(region, list->rect);
    }
};

void BM_ListPaintView(benchmark::State& state) {
    // The first argument is the row count, the second the number of stored row heights.
    ListView view(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        view.list->paint(view.picture, view.region);
        benchmark::DoNotOptimize(view.picture.pixels);
    }
}
// The first two runs differ only in the row count, and the third adds stored heights to the
// second, so each effect shows by itself.
BENCHMARK(BM_ListPaintView)
    ->Args({100, 0})
    ->Args({10000, 0})
    ->Args({10000, 1000})
    ->Unit(benchmark::kMicrosecond);

void BM_ListSortTextRows(benchmark::State& state) {
    // Sorting needs neither a form nor a font, so the list stands alone.
    ZGL::ListControl2 list;
    list.setColumnCount(2);
    const int32_t rows = 10000;
    list.setRowCount(rows, false);
    // The fixed seed gives each run the same texts and the same shuffles.
    std::mt19937 random(5);
    const char* words[] = {"apple", "Banana", "cherry", "Date", "elder", "Fig", "grape", "Hazel"};
    for (int32_t r = 0; r < rows; ++r)
        list.setCellText(r, 0, std::string(words[random() % 8]) + " " + std::to_string(random() % 100000));
    for (auto _ : state) {
        state.PauseTiming();
        // Shuffling and clearing the keys are kept out of the timing. Without them, later
        // iterations would start from rows that are already sorted.
        std::shuffle(list.rows.begin(), list.rows.end(), random);
        list.sortKeys.clear();
        state.ResumeTiming();
        list.setSortKey(0, 0);
    }
}
BENCHMARK(BM_ListSortTextRows)->Unit(benchmark::kMillisecond);

} // namespace
