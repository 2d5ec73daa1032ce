// Decoding speed of the GUI's pictures on one core. BM_LoadMainSet loads every PNG of the built
// art folder (share/Orvalis/Halvion/gui of the build tree) when it exists, else a stand-in of the same
// make-up: 33 knob strips of 128 frames (48 × 48), 20 panel backgrounds (313 × 123, no alpha) and 260 small
// pieces (24 × 24 with alpha). The goal for the whole main set is under 150 ms. BM_LoadJpeg and BM_LoadTga
// time the other decoders on a 313 × 123 picture.
#include "framework/Picture_UIA.h"
#include "gp/MemoryStream_GP.h"

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace OV::UIA;
using Bytes = std::vector<uint8_t>;

// libpng calls this for each piece of encoded output. The io pointer is the vector given to
// png_set_write_fn, so that vector has to outlive the write struct.
void appendPng(png_structp png, png_bytep bytes, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + length);
}

// Memory needs no flush, but the callback must be there: given null, libpng falls back to its own,
// which takes the io pointer for a FILE*.
void flushPng(png_structp) {}

// Smooth shaded content with hard edges, the way drawn art compresses.
uint8_t shade(int x, int y, int c, int w, int h) {
    // h is the height of one frame, so wrapping y centres a disc in every frame of a strip: with h
    // = 48, row 50 counts as row 2 and dy is -22.
    const double dx = x - w / 2.0, dy = y % (h > 0 ? h : 1) - h / 2.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    // Inside the disc the values run from 60 to 199; outside they are flat, 30 for channel 0. The
    // gradient takes the unwrapped y, so the frames of a strip differ in content.
    return uint8_t(r < w / 2.5 ? 60 + (x * 3 + y + c * 40) % 140 : 30 + c * 5);
}

// h is the height of the whole picture and frameHeight that of one frame in it; a picture with a
// single frame passes the same value for both.
Bytes makePng(int w, int h, int frameHeight, bool alpha) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendPng, flushPng);
    const int channels = alpha ? 4 : 3;
    png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(w) * channels);
    for (int y = 0; y < h; ++y) {
        // Alpha comes from channel 0 of the shade: 60 or more inside the disc gives 255, 30
        // outside gives 0, so the threshold of 40 separates the two exactly.
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                row[size_t(x) * channels + c] =
                    c == 3 ? (shade(x, y, 0, w, frameHeight) > 40 ? 255 : 0) : shade(x, y, c, w, frameHeight);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<Bytes> mainSet() {
    std::vector<Bytes> set;
    // The art the build generates, beside bin/ in the same build tree.
    std::error_code error;
    // Two parent steps lead from the executable in bin/ to the build tree. If the link can't be
    // read, the path is empty and the folder is looked up relative to the working directory.
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "share" /
        "Orvalis" / "Halvion" / "gui";
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".png") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            set.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // A folder that exists but holds no .png file also ends up with the generated set.
    if (!set.empty()) return set;
    // The strips dominate the work: 33 × 48 × 6144 is 9,732,096 of the set's 10,651,836 pixels.
    for (int i = 0; i < 33; ++i)
        set.push_back(makePng(48, 48 * 128, 48, true));
    for (int i = 0; i < 20; ++i)
        set.push_back(makePng(313, 123, 123, false));
    for (int i = 0; i < 260; ++i)
        set.push_back(makePng(24, 24, 24, true));
    return set;
}

bool load(Picture& p, const Bytes& bytes) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return p.loadFromStream(stream, true);
}

void BM_LoadMainSet(benchmark::State& state) {
    const std::vector<Bytes> set = mainSet();
    int64_t pixels = 0;
    for (auto _ : state) {
        // Reset on every pass, so the counter gives the pixels of one pass over the set, whatever
        // the number of iterations.
        pixels = 0;
        for (const Bytes& b : set) {
            Picture p;
            if (!load(p, b)) state.SkipWithError("a picture did not load");
            pixels += int64_t{p.width} * p.height;
        }
    }
    state.counters["pictures"] = double(set.size());
    state.counters["pixels"] = double(pixels);
}
BENCHMARK(BM_LoadMainSet)->Unit(benchmark::kMillisecond);

Bytes makeJpeg(int w, int h) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it is set first.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which serves as both loop counter and row
    // number.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + c] = shade(x, int(info.next_scanline), c, w, h);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // libjpeg may replace the buffer as it grows; memory and size are final only after
    // jpeg_finish_compress. The buffer belongs to the caller, hence the copy and the free.
    Bytes out(memory, memory + size);
    jpeg_destroy_compress(&info);
    std::free(memory);
    return out;
}

void BM_LoadJpeg(benchmark::State& state) {
    const Bytes jpeg = makeJpeg(313, 123);
    for (auto _ : state) {
        Picture p;
        if (!load(p, jpeg)) state.SkipWithError("did not load");
    }
}
BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMicrosecond);

void BM_LoadTga(benchmark::State& state) {
    constexpr int w = 313, h = 123;
    // An 18-byte header for uncompressed true colour at 32 bits, with sizes low byte first: 313
    // becomes 57 and 1. The high byte of the height is a fixed 0, so h must stay below 256.
    Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), 0, 32, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                tga.push_back(c == 3 ? 255 : shade(x, y, c, w, h));
    for (auto _ : state) {
        Picture p;
        if (!load(p, tga)) state.SkipWithError("did not load");
    }
}
BENCHMARK(BM_LoadTga)->Unit(benchmark::kMicrosecond);

} // namespace
