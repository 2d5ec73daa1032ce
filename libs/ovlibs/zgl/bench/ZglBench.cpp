// Speed of the text paths controls hit on every repaint: a warm TrueType line drawn into an opaque
// picture (goal: 40 characters under 20 µs) and a long path shortened with the known folders (goal: 200
// characters in mode 5 under 50 µs).
#include "libs/ovlibs/zgl/tests/ZglTestSupport.h"

#include "zgl/Core/src/Detail/TextShortening_ZGL.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace OV::ZGL {
namespace {

const char* const documents = "/tmp/ov-zgl-bench/Documents";
// Runs during static initialisation, so the variable is set before main starts any benchmark; the
// 1 replaces a value inherited from the environment.
const bool documentsChosen = [] { return ::setenv("OV_FOLDER_DOCUMENTS", documents, 1) == 0; }();

struct Fixture {
    Fixture() {
        manager.open(0, 0);
        font = manager.fontManager()->acquire(
            TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 13)), 0);
    }
    ~Fixture() { manager.close(); }
    ResourceManager manager;
    Font* font = nullptr;
};

// Built on the first call and shared by both benchmarks, which call it ahead of their timed loops,
// so opening the manager and loading the font are never timed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DrawTrueTypeLine40(benchmark::State& state) {
    Font* font = fixture().font;
    const std::string line = "Cutoff 1.2 kHz, Resonance 38 %, Drive 6dB"; // 40 characters
    UIA::Picture picture;
    TESTS::makePicture(picture, 400, 20, 0xFFFFFFFF, true);
    // One untimed draw first, so the loop measures a warm line and not first-use work.
    font->drawText(picture, 0, 0, 400, 20, line);
    for (auto _ : state) {
        font->drawText(picture, 0, 0, 400, 20, line);
        // Makes the compiler treat the pixels as read, so the repeated draws can't be dropped.
        benchmark::ClobberMemory();
    }
    // Counts characters, not lines, so the reported rate is characters per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_DrawTrueTypeLine40);

void BM_ShortenPath200Mode5(benchmark::State& state) {
    if (!documentsChosen) state.SkipWithError("no Documents folder");
    DETAIL::BasicFont& source = *fixture().font->primaryFont;
    std::string path = std::string(documents) + "/Orvalis/Halvion/Sounds";
    for (int i = 0; path.size() < 190; ++i)
        path += "/Folder " + std::to_string(i);
    path += "/Sub Bass.ohsv";
    // The folders bring 50 characters to exactly 190 (ten of 9, five of 10), the file name makes
    // 204, and this cuts the last four.
    path.resize(200, 'x');
    std::string storage;
    const std::string_view once = DETAIL::shortenText(source, path, 250, "\xE2\x80\xA6", 5, storage);
    // Guards the measurement: a result without the folder label or wider than 250 ends the
    // benchmark with an error instead of a time.
    if (!once.starts_with("[Documents]/") || source.rangeWidth(once.data(), once.data() + once.size()) > 250)
        state.SkipWithError("the path was not shortened under its known folder");
    for (auto _ : state) {
        benchmark::DoNotOptimize(DETAIL::shortenText(source, path, 250, "\xE2\x80\xA6", 5, storage));
    }
}
BENCHMARK(BM_ShortenPath200Mode5);

} // namespace
} // namespace OV::ZGL
