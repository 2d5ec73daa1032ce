// Picture loading: PNG, JPEG and TGA fixtures made by ImageMagick (or by our own libjpeg writer where a
// layout is needed that convert cannot make) decode to the pixels independent tools give; the TGA
// value rules; damaged, truncated and oversized data fail cleanly.
#include "framework/PictureLoad_UIA.h"
#include "framework/Picture_UIA.h"
#include "gp/MemoryStream_GP.h"
#include "testing/ShellWord.h"

#include <gtest/gtest.h>

#include <lcms2.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace OV::UIA;
using Bytes = std::vector<uint8_t>;
using OV::TESTING::shellWord;
namespace fs = std::filesystem;

// A fresh folder per test program run, under the build tree's test folder when CTest gives one.
const fs::path& workFolder() {
    static const fs::path folder = [] {
        const char* base = std::getenv("OV_TEST_TMP");
        fs::path f = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                     ("uia-load-" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

std::string at(const std::string& name) {
    return (workFolder() / name).string();
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs a shell command; its standard output as bytes.
Bytes run(const std::string& command) {
    Bytes out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

const char* convert = "/usr/bin/convert";

bool load(Picture& p, const Bytes& bytes, bool detectAlpha = true) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return p.loadFromStream(stream, detectAlpha);
}

// The picture's pixels as R, G, B, A bytes, the layout of convert's rgba:-.
Bytes rgba(const Picture& p) {
    Bytes out;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = *p.pixelAt(x, y);
            out.insert(out.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)});
        }
    return out;
}

int largestDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// A smooth source picture with every channel varying, written by convert.
std::string sourcePicture() {
    static const std::string path = [] {
        const std::string p = at("source.png");
        run(std::string(convert) +
            " -size 40x24 gradient:'#ff2050'-'#1040c0' \\( -size 40x24 gradient:'#00ff00'-'#000000' -rotate "
            "90 -resize 40x24! \\) -compose blend -define compose:args=50 -composite PNG24:" +
            shellWord(p));
        return p;
    }();
    return path;
}

// ---- PNG ----

struct PngCase {
    const char* name;
    const char* makeArguments; // convert arguments before the output name
    bool hasAlpha;             // with detectAlpha
    bool sixteenBits;
};

TEST(PictureLoad, PngFixturesMatchConvert) {
    const PngCase cases[] = {
        {"rgb", "-size 37x19 gradient:red-blue PNG24:", false, false},
        {"rgba", "-size 20x10 gradient:'rgba(255,0,0,0.2)'-'rgba(0,0,255,1)' PNG32:", true, false},
        {"palette-trns",
         "-size 16x8 xc:red -fill blue -draw 'rectangle 0,0 3,3' -transparent blue PNG8:", true, false},
        // Colour type 0: alpha comes from tRNS, but grey pictures are not examined.
        {"grey-trns",
         "-size 16x8 gradient:black-white -transparent black -define png:color-type=0 -define "
         "png:bit-depth=8 ",
         false, false},
        {"grey-2bit",
         "-size 16x8 gradient:black-white -depth 2 -define png:color-type=0 -define png:bit-depth=2 ", false,
         false},
        {"grey-alpha",
         "-size 16x8 gradient:black-white -alpha set -channel A -fx 0.5 +channel -depth 8 -define "
         "png:color-type=4 ",
         true, false},
        {"rgb16", "-size 20x10 gradient:'#123456'-'#fedcba' -depth 16 PNG48:", false, true},
        {"interlaced", "-size 33x17 gradient:red-green -interlace PNG PNG24:", false, false},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = at(std::string(c.name) + ".png");
        run(std::string(convert) + " " + c.makeArguments + shellWord(path));
        Picture p;
        ASSERT_TRUE(load(p, readFile(path)));
        EXPECT_EQ(p.hasAlpha, c.hasAlpha);
        Bytes expected;
        if (c.sixteenBits) {
            // 16-bit samples lose their low byte: the high byte of convert's 16-bit output.
            const Bytes wide =
                run(std::string(convert) + " " + shellWord(path) + " -depth 16 -endian MSB rgba:-");
            for (size_t i = 0; i < wide.size(); i += 2)
                expected.push_back(wide[i]);
        } else {
            expected = run(std::string(convert) + " " + shellWord(path) + " -depth 8 rgba:-");
        }
        EXPECT_EQ(rgba(p), expected);
        // Without detectAlpha the flag is cleared whatever the pixels.
        ASSERT_TRUE(load(p, readFile(path), false));
        EXPECT_FALSE(p.hasAlpha);
    }
}

// ---- JPEG ----

struct JpegLayout {
    J_COLOR_SPACE input;     // samples handed to the compressor
    J_COLOR_SPACE stored;    // colour space in the file
    std::vector<Bytes> app2; // marker payloads written after the header
};

// Our own writer: convert cannot store RGB or choose APP2 chunks.
Bytes writeJpeg(const Bytes& samples, int w, int h, const JpegLayout& layout) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = layout.input == JCS_CMYK ? 4 : layout.input == JCS_GRAYSCALE ? 1 : 3;
    info.in_color_space = layout.input;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, layout.stored);
    jpeg_set_quality(&info, 95, TRUE);
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    for (const Bytes& m : layout.app2)
        jpeg_write_marker(&info, JPEG_APP0 + 2, m.data(), unsigned(m.size()));
    const size_t rowBytes = size_t(w) * size_t(info.input_components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + info.next_scanline * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(memory, memory + size);
    jpeg_destroy_compress(&info);
    std::free(memory);
    return out;
}

Bytes iccChunk(const Bytes& profile, size_t from, size_t length, int sequence, int total) {
    Bytes m = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, uint8_t(sequence), uint8_t(total)};
    m.insert(m.end(), profile.begin() + long(from), profile.begin() + long(from + length));
    return m;
}

Bytes saveProfile(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes out(size);
    cmsSaveProfileToMem(profile, out.data(), &size);
    cmsCloseProfile(profile);
    return out;
}

// A wide-gamut RGB profile (primaries far from sRGB's), so colour management visibly moves colours.
Bytes wideRgbProfile() {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1.0}, {0.1152, 0.8264, 1.0}, {0.1566, 0.0177, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    const Bytes out = saveProfile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(gamma);
    return out;
}

// Source pixels as interleaved samples of n channels (RGB from the source picture; CMYK derived).
Bytes sourceSamples(int channels) {
    const Bytes rgbBytes = run(std::string(convert) + " " + shellWord(sourcePicture()) + " -depth 8 rgb:-");
    if (channels == 3) return rgbBytes;
    Bytes out;
    for (size_t i = 0; i < rgbBytes.size(); i += 3)
        out.insert(out.end(), {uint8_t(255 - rgbBytes[i]), uint8_t(255 - rgbBytes[i + 1]),
                               uint8_t(255 - rgbBytes[i + 2]), uint8_t(i % 7 * 20)});
    return out;
}

Bytes decodedByConvert(const std::string& path) {
    return run(std::string(convert) + " " + shellWord(path) + " -depth 8 rgba:-");
}

TEST(PictureLoad, JpegColourSpacesAndProfiles) {
    constexpr int w = 40, h = 24;
    const Bytes rgbSamples = sourceSamples(3);
    const Bytes profile = wideRgbProfile();
    const size_t third = profile.size() / 3;
    const std::vector<Bytes> allChunks = {iccChunk(profile, 0, third, 1, 3),
                                          iccChunk(profile, third, third, 2, 3),
                                          iccChunk(profile, 2 * third, profile.size() - 2 * third, 3, 3)};

    // Unmanaged: the pixels of convert's decode of the same file.
    struct Unmanaged {
        const char* name;
        JpegLayout layout;
    };
    const Unmanaged plain[] = {
        {"ycbcr", {JCS_RGB, JCS_YCbCr, {}}},
        {"rgb", {JCS_RGB, JCS_RGB, {}}},
        // A YCbCr file's profile is not applied.
        {"ycbcr-profile", {JCS_RGB, JCS_YCbCr, allChunks}},
        // Chunks 1 and 3 of 3: the profile is incomplete, so no colour management.
        {"rgb-chunks-1-3", {JCS_RGB, JCS_RGB, {allChunks[0], allChunks[2]}}},
    };
    for (const Unmanaged& c : plain) {
        SCOPED_TRACE(c.name);
        const std::string path = at(std::string(c.name) + ".jpg");
        writeFile(path, writeJpeg(rgbSamples, w, h, c.layout));
        Picture p;
        p.setHasAlpha(true);
        ASSERT_TRUE(load(p, readFile(path)));
        EXPECT_FALSE(p.hasAlpha);
        EXPECT_LE(largestDifference(rgba(p), decodedByConvert(path)), 1);
    }

    // Managed: an RGB file with the whole profile, against jpgicc's conversion to sRGB (written at
    // quality 100 without subsampling, so its own loss is a few levels on this smooth picture).
    const std::string managed = at("rgb-profile.jpg");
    writeFile(managed, writeJpeg(rgbSamples, w, h, {JCS_RGB, JCS_RGB, allChunks}));
    run("jpgicc -q 100 " + shellWord(managed) + " " + shellWord(at("rgb-profile-srgb.jpg")) +
        " >/dev/null 2>&1");
    Picture p;
    ASSERT_TRUE(load(p, readFile(managed)));
    EXPECT_LE(largestDifference(rgba(p), decodedByConvert(at("rgb-profile-srgb.jpg"))), 4);
    EXPECT_GE(largestDifference(rgba(p), decodedByConvert(managed)), 20) << "colours were not managed";

    // A profile whose colour space is not the file's fails the load (no other decoder accepts it).
    const Bytes lab = saveProfile(cmsCreateLab4Profile(nullptr));
    const Bytes wrongSpace =
        writeJpeg(rgbSamples, w, h, {JCS_RGB, JCS_RGB, {iccChunk(lab, 0, lab.size(), 1, 1)}});
    EXPECT_FALSE(load(p, wrongSpace));
}

TEST(PictureLoad, JpegCmykWithoutProfileConvertsFormatsOnly) {
    // The null transform moves channels without colour conversion: an Adobe (inverted) CMYK file
    // gives blue = 255 − Y, green = 255 − M, red = 255 − C of the stored values.
    const Bytes cmyk = sourceSamples(4);
    const std::string path = at("cmyk.jpg");
    writeFile(path, writeJpeg(cmyk, 40, 24, {JCS_CMYK, JCS_CMYK, {}}));
    const Bytes stored = run(std::string(convert) + " " + shellWord(path) + " -depth 8 cmyk:-");
    Picture p;
    ASSERT_TRUE(load(p, readFile(path)));
    const Bytes got = rgba(p);
    ASSERT_EQ(got.size(), stored.size());
    int worst = 0;
    for (size_t i = 0; i < got.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(got[i + c]) - int(stored[i + c])));
        EXPECT_EQ(got[i + 3], 255);
    }
    EXPECT_LE(worst, 1);
}

TEST(PictureLoad, IccProfileChunks) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> chunks; // {sequence, total}
        bool ok;
    };
    const Case cases[] = {
        {"one of one", {{1, 1}}, true},
        {"three in reverse order", {{3, 3}, {2, 3}, {1, 3}}, true},
        {"missing middle", {{1, 3}, {3, 3}}, false},
        {"sequence zero", {{0, 1}}, false},
        {"beyond total", {{2, 1}}, false},
        {"repeated", {{1, 2}, {1, 2}}, false},
        {"totals differ", {{1, 2}, {2, 3}}, false},
        {"none", {}, false},
    };
    const Bytes profile = wideRgbProfile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> markers;
        for (const auto& s : c.chunks) {
            const size_t part = profile.size() / size_t(s[1]);
            // An impossible sequence number carries the first part, so that the chunk still counts.
            const size_t from = s[0] >= 1 && s[0] <= s[1] ? size_t(s[0] - 1) * part : 0;
            markers.push_back(
                iccChunk(profile, from, s[0] == s[1] ? profile.size() - from : part, s[0], s[1]));
        }
        const Bytes file = writeJpeg(Bytes(8 * 8 * 3, 128), 8, 8, {JCS_RGB, JCS_RGB, markers});
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
        ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
        Bytes joined = {1, 2, 3};
        EXPECT_EQ(readJpegIccProfile(&info, joined), c.ok);
        if (c.ok) {
            EXPECT_EQ(joined, profile);
        } else {
            EXPECT_TRUE(joined.empty());
        }
        jpeg_destroy_decompress(&info);
    }
}

// ---- TGA ----

Bytes tgaHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor) {
    return {0,          0,
            type,       0,
            0,          0,
            0,          0,
            0,          0,
            0,          0,
            uint8_t(w), uint8_t(w >> 8),
            uint8_t(h), uint8_t(h >> 8),
            bits,       descriptor};
}

TEST(PictureLoad, TgaFixturesMatchConvert) {
    struct Case {
        const char* name;
        const char* arguments;
        bool hasAlpha;
    };
    const Case cases[] = {
        {"tga24", "-type TrueColor -compress None", false},
        {"tga32", "-type TrueColorAlpha -channel A -fx 'i/w' -compress None", true},
        {"tga32rle", "-type TrueColorAlpha -channel A -fx 'j>10?1:0.3' -compress RLE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = at(std::string(c.name) + ".tga");
        run(std::string(convert) + " " + shellWord(sourcePicture()) + " " + c.arguments + " " +
            shellWord(path));
        const Bytes file = readFile(path);
        ASSERT_GE(file.size(), 18u);
        Picture p;
        ASSERT_TRUE(load(p, file));
        EXPECT_EQ(p.hasAlpha, c.hasAlpha);
        // convert keeps a bottom-up file's rows as stored and only records the orientation.
        EXPECT_EQ(rgba(p),
                  run(std::string(convert) + " " + shellWord(path) + " -auto-orient -depth 8 rgba:-"));
    }
}

TEST(PictureLoad, TgaValueRules) {
    // 16 bits: 0x7FFF, 0x8000, 0 and 0x7C00 (pure red) in one row, stored top-down.
    Bytes file = tgaHeader(2, 4, 1, 16, 0x20);
    for (const uint16_t v : {0x7fff, 0x8000, 0x0000, 0x7c00})
        file.insert(file.end(), {uint8_t(v), uint8_t(v >> 8)});
    Picture p;
    ASSERT_TRUE(load(p, file));
    EXPECT_EQ(*p.pixelAt(0, 0), 0xfff8f8f8u);
    EXPECT_EQ(*p.pixelAt(1, 0), 0xff000000u);
    EXPECT_EQ(*p.pixelAt(2, 0), 0x00000000u);
    EXPECT_EQ(*p.pixelAt(3, 0), 0xfff80000u);
    EXPECT_TRUE(p.hasAlpha);

    // Descriptor 0x20 keeps the rows; descriptor 0 makes the first stored row the bottom one.
    for (const uint8_t descriptor : {uint8_t(0x20), uint8_t(0)}) {
        Bytes rows = tgaHeader(2, 1, 2, 32, descriptor);
        rows.insert(rows.end(), {1, 2, 3, 0xff, 4, 5, 6, 0xff});
        ASSERT_TRUE(load(p, rows));
        EXPECT_EQ(*p.pixelAt(0, 0), descriptor ? 0xff030201u : 0xff060504u);
        EXPECT_FALSE(p.hasAlpha);
    }

    // Type 10 at 24 bits is read as uncompressed.
    Bytes rle24 = tgaHeader(10, 2, 1, 24, 0x20);
    rle24.insert(rle24.end(), {10, 20, 30, 40, 50, 60});
    ASSERT_TRUE(load(p, rle24));
    EXPECT_EQ(*p.pixelAt(1, 0), 0xff3c3228u);

    // Run-length 32 bits: a run and literals.
    Bytes rle = tgaHeader(10, 4, 1, 32, 0x20);
    rle.insert(rle.end(), {0x81, 1, 2, 3, 0xff, 0x01, 7, 8, 9, 0x80, 4, 5, 6, 0xff});
    ASSERT_TRUE(load(p, rle));
    EXPECT_EQ(*p.pixelAt(1, 0), 0xff030201u);
    EXPECT_EQ(*p.pixelAt(2, 0), 0x80090807u);
    EXPECT_EQ(*p.pixelAt(3, 0), 0xff060504u);
    EXPECT_TRUE(p.hasAlpha);
}

// ---- failures ----

TEST(PictureLoad, DamagedAndOversizedDataFails) {
    struct Case {
        const char* name;
        Bytes data;
    };
    Bytes rleOverrun = tgaHeader(10, 2, 1, 32, 0x20);
    rleOverrun.insert(rleOverrun.end(), {0x83, 1, 2, 3, 0xff}); // four pixels into a picture of two
    Bytes shortTga = tgaHeader(2, 4, 4, 32, 0x20);
    shortTga.resize(shortTga.size() + 60);
    Bytes wideTga = tgaHeader(2, 40000, 1, 32, 0x20);
    wideTga.resize(wideTga.size() + 40000 * 4);
    Bytes hugeTga = tgaHeader(2, 32767, 32767, 16, 0x20); // within the side, beyond 2^28 bytes
    Bytes typeThree = tgaHeader(3, 1, 1, 8, 0x20);
    typeThree.push_back(0);
    Bytes bits8 = tgaHeader(2, 1, 1, 8, 0x20);
    bits8.push_back(0);

    // convert refuses such sizes itself: small files whose header is made to claim 40000 columns.
    run(std::string(convert) + " -size 3x2 xc:gray PNG24:" + shellWord(at("wide.png")));
    run(std::string(convert) + " -size 3x2 xc:gray " + shellWord(at("wide.jpg")));
    Bytes widePng = readFile(at("wide.png"));
    ASSERT_GT(widePng.size(), 33u);
    widePng[16] = 0, widePng[17] = 0, widePng[18] = 0x9c, widePng[19] = 0x40;
    const uLong crc = crc32(0, widePng.data() + 12, 17);
    widePng[29] = uint8_t(crc >> 24), widePng[30] = uint8_t(crc >> 16), widePng[31] = uint8_t(crc >> 8),
    widePng[32] = uint8_t(crc);
    Bytes wideJpeg = readFile(at("wide.jpg"));
    for (size_t i = 2; i + 9 < wideJpeg.size(); ++i)
        if (wideJpeg[i] == 0xff && (wideJpeg[i + 1] == 0xc0 || wideJpeg[i + 1] == 0xc2)) {
            wideJpeg[i + 7] = 0x9c, wideJpeg[i + 8] = 0x40;
            break;
        }
    const Case cases[] = {
        {"text", Bytes{'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', ' ', 'h', 'e', 'r', 'e', '!', '!',
                       '!', '!'}},
        {"empty", {}},
        {"rle overrun", rleOverrun},
        {"short tga", shortTga},
        {"tga wider than 32767", wideTga},
        {"tga beyond 2^28 bytes", hugeTga},
        {"tga type 3", typeThree},
        {"tga 8 bits", bits8},
        {"png wider than 32767", widePng},
        {"jpeg wider than 32767", wideJpeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        EXPECT_FALSE(load(p, c.data));
    }
}

TEST(PictureLoad, ATgaHeaderLargerThanItsFileMakesNoPicture) {
    // Each header claims more pixels than the bytes after it can hold, by one byte or by far.
    struct Case {
        const char* name;
        Bytes data;
    };
    auto withBytes = [](Bytes header, size_t n) {
        header.resize(header.size() + n, 0x7f);
        return header;
    };
    const Case cases[] = {
        {"32 bits, header only", tgaHeader(2, 8192, 8192, 32, 0x20)},
        {"24 bits, one byte short", withBytes(tgaHeader(2, 64, 64, 24, 0x20), 64 * 64 * 3 - 1)},
        {"16 bits, one byte short", withBytes(tgaHeader(2, 64, 64, 16, 0x20), 64 * 64 * 2 - 1)},
        {"run-length, fewer packets than the pixels need",
         withBytes(tgaHeader(10, 8192, 8192, 32, 0x20), 8192 * 8192 / 128 * 5 - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, c.data.data(), c.data.size());
        EXPECT_FALSE(p.loadTga(stream, true));
        EXPECT_EQ(p.pixels, nullptr) << "nothing allocated";
        EXPECT_EQ(p.width, 0);
    }
}

TEST(PictureLoad, TruncatedFilesNeverCrash) {
    // Every fixture cut short at many points: PNG and TGA must fail, JPEG ends at an inserted
    // end-of-image marker (a picture with a grey tail) or fails; nothing may read past the data.
    run(std::string(convert) + " " + shellWord(sourcePicture()) + " " + shellWord(at("cut.jpg")));
    run(std::string(convert) + " " + shellWord(sourcePicture()) + " -type TrueColorAlpha -compress RLE " +
        shellWord(at("cut.tga")));
    for (const char* name : {"source.png", "cut.jpg", "cut.tga"}) {
        SCOPED_TRACE(name);
        const Bytes whole = readFile(at(name));
        ASSERT_GT(whole.size(), 100u);
        const bool mayEnd = std::string(name) == "cut.jpg";
        for (size_t n = 0; n + 1 < whole.size(); n += 1 + n / 16) {
            Bytes cut(whole.begin(), whole.begin() + long(n));
            Picture p;
            const bool ok = load(p, cut);
            if (!mayEnd) {
                EXPECT_FALSE(ok) << n;
            }
        }
    }
}

TEST(PictureLoad, ClosedStorageFailsJpeg) {
    run(std::string(convert) + " " + shellWord(sourcePicture()) + " " + shellWord(at("closed.jpg")));
    const Bytes file = readFile(at("closed.jpg"));
    OV::GP::MemoryStream stream;
    Picture p;
    EXPECT_FALSE(p.loadJpeg(stream, true));
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, file.data(), file.size());
    EXPECT_TRUE(p.loadJpeg(stream, true));
    stream.memoryStorage.seek64(0, OV::GP::IStorage::FromStart);
    stream.memoryStorage.state = OV::GP::IStorage::StateError;
    EXPECT_FALSE(p.loadJpeg(stream, true));
}

TEST(PictureLoad, LoadsFromTheStreamPosition) {
    // A picture behind other data: every decoder starts where the stream stands.
    Bytes data = {'x', 'y', 'z'};
    const Bytes png = readFile(sourcePicture());
    data.insert(data.end(), png.begin(), png.end());
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data.data(), data.size());
    stream.memoryStorage.seek64(3, OV::GP::IStorage::FromStart);
    Picture p;
    ASSERT_TRUE(p.loadFromStream(stream, true));
    EXPECT_EQ(p.width, 40);
    EXPECT_EQ(p.height, 24);
}

} // namespace
