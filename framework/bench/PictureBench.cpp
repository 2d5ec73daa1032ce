// Speed of the picture primitives on a 1200 × 800 window-sized picture: an opaque fill, a copy with
// alpha onto an opaque picture (also onto one with pixels at 150 % and 200 %, from a source drawn at that
// size), a composition over a non-opaque one, and a 400 × 300 nine-part frame.
#include "framework/PictureCombiner_UIA.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace OV::UIA;

constexpr int W = 1200, H = 800;

// Every alpha value from 0 to 255 at random: the partial alphas take the slow path.
void randomPixels(Picture& p, int w, int h) {
    p.resize(w, h, false);
    std::mt19937 rng(1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *p.pixelAt(x, y) = static_cast<uint32_t>(rng());
}

void setPixelCounter(benchmark::State& state, int64_t perIteration) {
    state.SetItemsProcessed(state.iterations() * perIteration);
}

void BM_FillOpaque(benchmark::State& state) {
    Picture p;
    p.resize(W, H, false);
    for (auto _ : state) {
        p.fillRect(0, 0, W, H, 0xff336699u);
        benchmark::ClobberMemory();
    }
    setPixelCounter(state, int64_t{W} * H);
}
BENCHMARK(BM_FillOpaque);

void BM_CopyWithAlphaOntoOpaque(benchmark::State& state) {
    Picture src, dst;
    randomPixels(src, W, H);
    src.setHasAlpha(true);
    randomPixels(dst, W, H);
    dst.setOpaque(true);
    for (auto _ : state) {
        dst.copyRect(0, 0, W, H, src, 0, 0);
        benchmark::ClobberMemory();
    }
    setPixelCounter(state, int64_t{W} * H);
}
BENCHMARK(BM_CopyWithAlphaOntoOpaque);

// The same copy where both pictures have their pixels at the percent too (the editor at that view size):
// items are the 100 % pixels, so the time per item shows the cost of the larger pixels.
void BM_CopyWithAlphaOntoOpaqueAtAViewSize(benchmark::State& state) {
    const auto percent = static_cast<int32_t>(state.range(0));
    Picture src, dst;
    randomPixels(src, W, H);
    src.setHasAlpha(true);
    src.scaled = std::make_unique<Picture>();
    src.scaledPercent = percent;
    randomPixels(*src.scaled, src.scaledX(W), src.scaledY(H));
    randomPixels(dst, W, H);
    dst.setOpaque(true);
    if (!dst.setScaled(percent)) state.SkipWithError("no larger pixels");
    for (auto _ : state) {
        dst.copyRect(0, 0, W, H, src, 0, 0);
        benchmark::ClobberMemory();
    }
    setPixelCounter(state, int64_t{W} * H);
}
BENCHMARK(BM_CopyWithAlphaOntoOpaqueAtAViewSize)->Arg(150)->Arg(200);

void BM_ComposeOverNonOpaque(benchmark::State& state) {
    Picture src, dst;
    randomPixels(src, W, H);
    src.setHasAlpha(true);
    randomPixels(dst, W, H);
    for (auto _ : state) {
        dst.copyRect(0, 0, W, H, src, 0, 0);
        benchmark::ClobberMemory();
    }
    setPixelCounter(state, int64_t{W} * H);
}
BENCHMARK(BM_ComposeOverNonOpaque);

// A 24 × 24 frame with 8-pixel insets stretched to 400 × 300 on an opaque picture. "Button" is art as
// drawn: an opaque face inside a translucent one-pixel rim and transparent corners; "RandomAlpha" gives
// every source pixel a random alpha (the worst case: every pixel takes the blend).
void ninePart(benchmark::State& state, bool randomAlpha) {
    Picture src, dst;
    if (randomAlpha) {
        randomPixels(src, 24, 24);
    } else {
        src.resize(24, 24, false);
        src.fill(0);
        src.fillRect(1, 1, 22, 22, 0xff6a8fc8u);
        src.drawRect(0, 0, 24, 24, 0x80202830u);
        src.drawHorizontalLine(1, 1, 22, 0xffe8eef8u);
    }
    src.setHasAlpha(true);
    src.setStretchHorizontal(true);
    src.setStretchVertical(true);
    src.setInsetTop(8);
    src.setInsetBottom(8);
    src.setInsetLeft(8);
    src.setInsetRight(8);
    dst.resize(W, H, false);
    dst.setOpaque(true);
    dst.fill(0xff808080u);
    for (auto _ : state) {
        drawFrameInRect(dst, {100, 100, 500, 400}, src, 0);
        benchmark::ClobberMemory();
    }
    setPixelCounter(state, 400 * 300);
}

void BM_NinePartFrame400x300_Button(benchmark::State& state) {
    ninePart(state, false);
}
BENCHMARK(BM_NinePartFrame400x300_Button);

void BM_NinePartFrame400x300_RandomAlpha(benchmark::State& state) {
    ninePart(state, true);
}
BENCHMARK(BM_NinePartFrame400x300_RandomAlpha);

} // namespace
