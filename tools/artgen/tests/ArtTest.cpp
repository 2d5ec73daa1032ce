// The generated GUI art: every picture of the manifest exists once, decodes with the framework's
// loader to its declared size, frames and alpha flag; knob strips sweep; pngcheck accepts every file;
// two runs give the same bytes; the palette's text contrast is readable; every word on a picture is
// readable on it and nothing is drawn outside a frame; text-less switches show a mark; the browser's
// strips have a frame per value; a broken panel recipe stops the generator.
#include "framework/Picture_UIA.h"
#include "gp/MemoryStream_GP.h"
#include "testing/ShellWord.h"
#include "tools/artgen/Manifest_ARTGEN.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using OV::ARTGEN::PictureEntry;
using OV::TESTING::shellWord;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

std::vector<PictureEntry> manifest() {
    std::vector<PictureEntry> entries;
    std::string error;
    EXPECT_TRUE(OV::ARTGEN::readManifest(std::string(OV_ART_SOURCES) + "/manifest.txt", entries, error))
        << error;
    return entries;
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool load(OV::UIA::Picture& p, const Bytes& bytes) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return p.loadFromStream(stream, true);
}

TEST(Art, EveryPictureOfTheSetsOnce) {
    const auto entries = manifest();
    // The six sets hold 384 pictures; the 40 glyph strips are made with the fonts.
    EXPECT_EQ(entries.size(), 344u);
    std::set<uint32_t> ids;
    std::set<std::string> names, files;
    for (const PictureEntry& e : entries) {
        EXPECT_TRUE(ids.insert(e.id).second) << e.id;
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        EXPECT_EQ(e.name.find("FNT"), std::string::npos) << e.name;
        files.insert(e.fileName());
    }
    std::set<std::string> present;
    for (const auto& f : fs::directory_iterator(OV_GUI_ART_DIR))
        if (f.path().extension() == ".png") present.insert(f.path().filename().string());
    files.insert("halvion-icon-256.png");
    EXPECT_EQ(present, files);
}

TEST(Art, ProgramIcon) {
    OV::UIA::Picture p;
    ASSERT_TRUE(load(p, readFile(fs::path(OV_GUI_ART_DIR) / "halvion-icon-256.png")));
    EXPECT_EQ(p.width, 256);
    EXPECT_EQ(p.height, 256);
    EXPECT_TRUE(p.hasAlpha);
    EXPECT_EQ(*p.pixelAt(0, 0) >> 24, 0u);
    EXPECT_EQ(*p.pixelAt(128, 128) >> 24, 255u);
}

// The view sizes with pictures of their own: 100 % in the art folder, each larger one in a folder of its
// percent.
std::vector<int> drawnPercents() {
    std::vector<int> percents{100};
    percents.insert(percents.end(), std::begin(OV::ARTGEN::drawnPercents),
                    std::end(OV::ARTGEN::drawnPercents));
    return percents;
}

fs::path artFolder(int percent) {
    return percent == 100 ? fs::path(OV_GUI_ART_DIR) : fs::path(OV_GUI_ART_DIR) / std::to_string(percent);
}

TEST(Art, PicturesDecodeWithTheirSizeFramesInsetsAndAlpha) {
    for (const int percent : drawnPercents())
        for (const PictureEntry& e : manifest()) {
            SCOPED_TRACE(e.name + " at " + std::to_string(percent) + " %");
            const int w = OV::ARTGEN::scaledSide(e.width, percent),
                      h = OV::ARTGEN::scaledSide(e.height, percent);
            OV::UIA::Picture p;
            ASSERT_TRUE(load(p, readFile(artFolder(percent) / e.fileName())));
            EXPECT_EQ(p.width, w);
            EXPECT_EQ(p.height, h * e.frames);
            // The alpha flag detected from the pixels is the one the manifest declares.
            EXPECT_EQ(p.hasAlpha, e.alpha);
            EXPECT_LT(e.insets[0] + e.insets[2], e.width);
            EXPECT_LT(e.insets[1] + e.insets[3], e.height);
            if (e.frames > 1) {
                // Every frame differs from the one before it.
                const size_t frameBytes = size_t(w) * h * 4;
                for (int f = 1; f < e.frames; ++f)
                    EXPECT_NE(
                        std::memcmp(p.pixels + (f - 1) * frameBytes, p.pixels + f * frameBytes, frameBytes),
                        0)
                        << "frame " << f;
            }
        }
}

// A larger view size's picture is the 100 % picture drawn again at that size: averaged back down to 100 %
// it looks like the 100 % one, yet its curved edges and its words are drawn finer than a pixel of 100 %,
// where a doubled picture repeats each pixel in a block of 2 x 2.
TEST(Art, TheTwoHundredPercentPicturesAreDrawnNotDoubled) {
    OV::ARTGEN::Looks looks;
    std::string error;
    ASSERT_TRUE(looks.read(std::string(OV_ART_SOURCES) + "/looks.txt", error)) << error;
    int checked = 0;
    for (const PictureEntry& e : manifest()) {
        const bool curved = e.family == "knob" || e.family == "ring" || e.family == "lamp";
        const bool worded = !looks.caption(e.name).empty();
        if (!curved && !worded) continue;
        SCOPED_TRACE(e.name);
        ++checked;
        OV::UIA::Picture small, large;
        ASSERT_TRUE(load(small, readFile(artFolder(100) / e.fileName())));
        ASSERT_TRUE(load(large, readFile(artFolder(200) / e.fileName())));
        ASSERT_EQ(large.width, 2 * small.width);
        ASSERT_EQ(large.height, 2 * small.height);
        int64_t difference = 0, blocks = 0, finer = 0, edges = 0;
        for (int y = 0; y < small.height; ++y)
            for (int x = 0; x < small.width; ++x) {
                if ((x + 1 < small.width && *small.pixelAt(x + 1, y) != *small.pixelAt(x, y)) ||
                    (y + 1 < small.height && *small.pixelAt(x, y + 1) != *small.pixelAt(x, y)))
                    ++edges;
                const uint32_t a = *large.pixelAt(2 * x, 2 * y), b = *large.pixelAt(2 * x + 1, 2 * y),
                               c = *large.pixelAt(2 * x, 2 * y + 1), d = *large.pixelAt(2 * x + 1, 2 * y + 1);
                const uint32_t s = *small.pixelAt(x, y);
                for (int shift = 0; shift < 32; shift += 8) {
                    const int mean = (int(a >> shift & 0xff) + int(b >> shift & 0xff) +
                                      int(c >> shift & 0xff) + int(d >> shift & 0xff) + 2) /
                                     4;
                    difference += std::abs(mean - int(s >> shift & 0xff));
                }
                ++blocks;
                if (a != b || a != c || a != d) ++finer;
            }
        // On average within a tenth of the range per channel: the same picture, not another one.
        EXPECT_LT(double(difference) / double(blocks * 4), 25.0);
        // A doubled picture has no block finer than a 100 % pixel; a drawn one has them along its curves
        // and the strokes of its words (its straight edges on whole pixels stay whole at 200 %).
        EXPECT_GT(double(finer) / double(edges), 0.2)
            << finer << " finer blocks, " << edges << " edge pixels";
    }
    EXPECT_GT(checked, 20);
}

// The knob pointer's angle in a frame: the direction of the brightest pixels from the centre,
// measured clockwise from the start of the sweep (lower left).
double pointerAngle(const OV::UIA::Picture& p, const PictureEntry& e, int frame) {
    double sx = 0, sy = 0;
    const double c = e.width / 2.0;
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) {
            const uint32_t v = *p.pixelAt(x, frame * e.height + y);
            const int bright = std::min({int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)});
            if ((v >> 24) > 200 && bright > 180) {
                sx += x + 0.5 - c;
                sy += y + 0.5 - c;
            }
        }
    double a = std::atan2(sy, sx) - 0.75 * M_PI;
    while (a < -0.1)
        a += 2 * M_PI;
    return a;
}

TEST(Art, KnobStripsSweepInOrder) {
    int knobs = 0;
    for (const PictureEntry& e : manifest()) {
        if (e.family != "knob" || e.name.find("UNASSIGNED") != std::string::npos) continue;
        SCOPED_TRACE(e.name);
        ++knobs;
        OV::UIA::Picture p;
        ASSERT_TRUE(load(p, readFile(fs::path(OV_GUI_ART_DIR) / e.fileName())));
        double previous = -1;
        for (int f = 0; f < e.frames; f += 8) {
            const double a = pointerAngle(p, e, f);
            EXPECT_GT(a, previous) << "frame " << f;
            previous = a;
        }
        EXPECT_NEAR(pointerAngle(p, e, 0), 0.0, 0.3);
        EXPECT_NEAR(pointerAngle(p, e, e.frames - 1), 1.5 * M_PI, 0.3);
    }
    EXPECT_GT(knobs, 0);
}

TEST(Art, PngcheckAcceptsEveryFile) {
    for (const int percent : drawnPercents()) {
        std::string command = "pngcheck -q";
        for (const PictureEntry& e : manifest())
            command += " " + shellWord((artFolder(percent) / e.fileName()).string());
        EXPECT_EQ(std::system((command + " >/dev/null").c_str()), 0) << percent << " %";
    }
}

TEST(Art, TwoRunsGiveTheSameBytes) {
    const char* base = std::getenv("OV_TEST_TMP");
    const fs::path root = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                          ("art-" + std::to_string(getpid()));
    for (const char* run : {"a", "b"}) {
        const std::string command =
            shellWord(OV_ARTGEN) + " " + shellWord(OV_ART_SOURCES) + " " + shellWord((root / run).string());
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    for (const int percent : drawnPercents()) {
        const fs::path folder = percent == 100 ? fs::path() : fs::path(std::to_string(percent));
        for (const PictureEntry& e : manifest()) {
            const Bytes a = readFile(root / "a" / folder / e.fileName());
            EXPECT_FALSE(a.empty()) << e.name << " at " << percent << " %";
            EXPECT_EQ(a, readFile(root / "b" / folder / e.fileName())) << e.name << " at " << percent << " %";
            EXPECT_EQ(a, readFile(artFolder(percent) / e.fileName())) << e.name << " at " << percent << " %";
        }
    }
    EXPECT_EQ(readFile(root / "a" / "halvion-icon-256.png"), readFile(root / "b" / "halvion-icon-256.png"));
    fs::remove_all(root);
}

double luminance(const double rgb[3]) {
    double l[3];
    for (int i = 0; i < 3; ++i)
        l[i] = rgb[i] <= 0.03928 ? rgb[i] / 12.92 : std::pow((rgb[i] + 0.055) / 1.055, 2.4);
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

// A nine-part picture is stretched by repeating its middle: every edge, corner and gradient step
// across the stretch must lie inside the insets, or the stretched picture shows seams.
TEST(Art, NinePartMiddlesRepeatWithoutSeams) {
    int checked = 0;
    for (const int percent : drawnPercents())
        for (const PictureEntry& e : manifest()) {
            if ((e.family != "frame" && e.family != "faderbg") || e.insets[0] + e.insets[1] == 0) continue;
            SCOPED_TRACE(e.name + " at " + std::to_string(percent) + " %");
            ++checked;
            OV::UIA::Picture p;
            ASSERT_TRUE(load(p, readFile(artFolder(percent) / e.fileName())));
            // The insets of a larger picture are the 100 % ones at its size.
            const auto side = [&](int n) { return OV::ARTGEN::scaledSide(n, percent); };
            const int x0 = side(e.insets[0]), x1 = side(e.width) - side(e.insets[2]), y0 = side(e.insets[1]),
                      y1 = side(e.height) - side(e.insets[3]);
            // Slots stretch along their travel; frames the size of a form only across (their light
            // falls from above); the small frames both ways.
            const bool slot = e.family == "faderbg", vertical = e.height > e.width;
            const bool acrossSafe = slot ? !vertical : true;
            const bool downSafe = slot ? vertical : e.height <= 48;
            int seams = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    if (acrossSafe && *p.pixelAt(x, y) != *p.pixelAt(x0, y)) ++seams;
                    if (downSafe && *p.pixelAt(x, y) != *p.pixelAt(x, y0)) ++seams;
                }
            EXPECT_EQ(seams, 0);
        }
    EXPECT_GT(checked, 0);
}

double luminance(const double rgb[3]);

// Marks that must read on the panel: icons and arrows as text does, markers and ticks as graphics
// (3:1). Each picture's strongest pixel, laid over the panel colour, is measured.
TEST(Art, MarksStandOutFromThePanel) {
    OV::ARTGEN::Style style;
    std::string error;
    ASSERT_TRUE(style.read(std::string(OV_ART_SOURCES) + "/style.txt", error)) << error;
    double panel[3];
    style.colour("panel", panel);
    const double lp = luminance(panel);
    const struct {
        const char* family;
        double contrast;
    } wanted[] = {{"icon", 4.5},      {"arrow", 4.5},  {"logo", 4.5}, {"rating", 4.5},
                  {"treeicons", 4.5}, {"vendor", 4.5}, {"peak", 3.0}, {"scale", 3.0}};
    for (const PictureEntry& e : manifest())
        for (const auto& w : wanted) {
            if (e.family != w.family) continue;
            SCOPED_TRACE(e.name);
            OV::UIA::Picture p;
            ASSERT_TRUE(load(p, readFile(fs::path(OV_GUI_ART_DIR) / e.fileName())));
            double best = 1;
            for (int y = 0; y < e.height; ++y)
                for (int x = 0; x < e.width; ++x) {
                    const uint32_t v = *p.pixelAt(x, y);
                    const double a = (v >> 24) / 255.0;
                    double c[3];
                    for (int i = 0; i < 3; ++i)
                        c[i] = a * ((v >> (16 - 8 * i)) & 0xff) / 255.0 + (1 - a) * panel[i];
                    const double l = luminance(c);
                    best = std::max(best, (std::max(l, lp) + 0.05) / (std::min(l, lp) + 0.05));
                }
            EXPECT_GE(best, w.contrast);
        }
}

// The generator's own check draws every frame unclipped on a margin and every picture without its
// words: the shipped art passes it, and it catches a word that does not stand out from its face and a
// part that falls outside its frame (here a style sheet with the caption colour of a lit face equal to
// the face, and a shadow cast further than the knob's margin).
TEST(Art, EveryWordIsReadableAndNothingIsDrawnOutsideItsFrame) {
    const char* base = std::getenv("OV_TEST_TMP");
    const fs::path root = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                          ("art-check-" + std::to_string(getpid()));
    auto check = [&](const fs::path& art, std::string& output) {
        const fs::path report = root / "report.txt";
        const std::string command = shellWord(OV_ARTGEN) + " " + shellWord(art.string()) + " --check >" +
                                    shellWord(report.string()) + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(report);
        output.assign(std::istreambuf_iterator<char>(in), {});
        return status;
    };
    fs::create_directories(root);
    std::string output;
    EXPECT_EQ(check(OV_ART_SOURCES, output), 0) << output;
    EXPECT_TRUE(output.empty()) << output;

    const struct {
        const char* key;
        const char* value;
        const char* fault;
    } broken[] = {{"text-on", "accent", "\"BYPASS\" has a contrast of 1.00 : 1"},
                  {"shadow-depth", "14", "IDP_T4_KNB_26A frame 0: "}};
    for (const auto& b : broken) {
        SCOPED_TRACE(b.key);
        const fs::path art = root / b.key;
        fs::create_directories(art);
        for (const auto& f : fs::directory_iterator(OV_ART_SOURCES))
            fs::copy_file(f.path(), art / f.path().filename(), fs::copy_options::overwrite_existing);
        std::ofstream(art / "style.txt", std::ios::app) << b.key << " " << b.value << "\n";
        EXPECT_NE(check(art, output), 0);
        EXPECT_NE(output.find(b.fault), std::string::npos) << output;
    }
    fs::remove_all(root);
}

// A panel drawn by recipe: a line the generator cannot draw stops it with the recipe's file and line,
// rather than leaving a part of the panel out.
TEST(Art, AMalformedRecipeLineStopsTheGenerator) {
    const char* base = std::getenv("OV_TEST_TMP");
    const fs::path root = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                          ("art-recipe-" + std::to_string(getpid()));
    const fs::path art = root / "art";
    fs::create_directories(art);
    for (const auto& f : fs::directory_iterator(OV_ART_SOURCES))
        fs::copy_file(f.path(), art / f.path().filename(), fs::copy_options::overwrite_existing);
    for (const char* bad : {"well 472 5 156", "ribbon 0 0 10 10"}) {
        SCOPED_TRACE(bad);
        std::ofstream(art / "compact-header.panel") << "panel\n" << bad << "\n";
        const fs::path report = root / "report.txt";
        const std::string command = shellWord(OV_ARTGEN) + " " + shellWord(art.string()) + " " +
                                    shellWord((root / "out").string()) + " 2>" + shellWord(report.string());
        EXPECT_NE(std::system(command.c_str()), 0);
        std::ifstream in(report);
        const std::string output{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(output.find("compact-header.panel:2: malformed recipe line"), std::string::npos) << output;
    }
    fs::remove_all(root);
}

// A switch whose form gives it no text shows what it does on its picture: a caption, a glyph or a
// lamp. Its off frame's middle (inside the bevel) is not one plain colour. A switch under a caption of
// the form (a text control lying inside it, as a tab under its name) has its text there.
TEST(Art, SwitchesWithoutTextOfTheirOwnCarryAMark) {
    std::map<std::string, PictureEntry> pictures;
    for (const PictureEntry& e : manifest())
        pictures[e.name] = e;
    struct FormControl {
        bool isSwitch = false;
        bool hasText = false;
        std::string picture;
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    int checked = 0;
    for (const auto& form : fs::directory_iterator(OV_FORM_SOURCES)) {
        std::ifstream in(form.path());
        std::vector<FormControl> controls;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("control ", 0) == 0) {
                FormControl c;
                c.isSwitch = line.rfind("control Switch ", 0) == 0;
                char kind[64] = {}, className[64] = {};
                int id = 0;
                std::sscanf(line.c_str(), "control %63s %63s %d %d %d %d %d", kind, className, &id, &c.left,
                            &c.top, &c.right, &c.bottom);
                controls.push_back(c);
            } else if (!controls.empty() && line.rfind("  picture ", 0) == 0) {
                controls.back().picture = line.substr(10);
            } else if (!controls.empty() && line.rfind("  text ", 0) == 0) {
                controls.back().hasText = true;
            }
        }
        const auto captioned = [&](const FormControl& s) {
            return std::any_of(controls.begin(), controls.end(), [&](const FormControl& c) {
                return &c != &s && c.hasText && c.left >= s.left && c.right <= s.right && c.top >= s.top &&
                       c.bottom <= s.bottom;
            });
        };
        for (const FormControl& c : controls) {
            const auto it = pictures.find(c.picture);
            if (!c.isSwitch || c.hasText || it == pictures.end() || captioned(c)) continue;
            const PictureEntry& e = it->second;
            SCOPED_TRACE(form.path().filename().string() + ": " + e.name);
            ++checked;
            OV::UIA::Picture p;
            ASSERT_TRUE(load(p, readFile(fs::path(OV_GUI_ART_DIR) / e.fileName())));
            std::map<uint32_t, int> colours;
            for (int y = 2; y < e.height - 2; ++y)
                for (int x = 2; x < e.width - 2; ++x)
                    ++colours[*p.pixelAt(x, y)];
            int most = 0, all = 0;
            for (const auto& [colour, count] : colours)
                most = std::max(most, count), all += count;
            EXPECT_GE(all - most, 4) << "a plain face";
        }
    }
    EXPECT_GT(checked, 0);
}

// The browser's picture strips carry a frame per value: stars 0 to 5, the vendors, the tree's icons.
TEST(Art, BrowserStripsHaveAFramePerValue) {
    const struct {
        const char* name;
        int frames;
    } strips[] = {
        {"IDP_SND_ATTRIBUTES_RATING", 6}, {"IDP_SND_VENDORICON", 3}, {"IDP_SND_BROWSERICONS_MAC", 16}};
    const auto entries = manifest();
    for (const auto& strip : strips) {
        SCOPED_TRACE(strip.name);
        const auto e = std::find_if(entries.begin(), entries.end(),
                                    [&](const PictureEntry& p) { return p.name == strip.name; });
        ASSERT_NE(e, entries.end());
        EXPECT_EQ(e->frames, strip.frames);
    }
    // More stars light more of the rating strip's accent.
    const auto rating = *std::find_if(entries.begin(), entries.end(), [](const PictureEntry& p) {
        return p.name == "IDP_SND_ATTRIBUTES_RATING";
    });
    OV::UIA::Picture p;
    ASSERT_TRUE(load(p, readFile(fs::path(OV_GUI_ART_DIR) / rating.fileName())));
    int previous = -1;
    for (int f = 0; f < rating.frames; ++f) {
        int lit = 0;
        for (int y = 0; y < rating.height; ++y)
            for (int x = 0; x < rating.width; ++x) {
                const uint32_t v = *p.pixelAt(x, f * rating.height + y);
                if ((v >> 24) > 128 && (v >> 16 & 0xff) > 200 && (v & 0xff) < 100) ++lit;
            }
        if (f == 0) {
            EXPECT_EQ(lit, 0);
        }
        EXPECT_GT(lit, previous) << "frame " << f;
        previous = lit;
    }
}

// A sub-slot's source cell without a pick under way (frame 0) shows a free sub-slot as a quiet mark on
// the subforms' ground, never a box that reads like a control: no pixel of it stands out from that
// ground by more than a faint 1.4 : 1. The pick frames ring it in their kind's colour.
TEST(Art, AFreeSubSlotsCellIsAQuietMarkAndThePickFramesShowTheirKind) {
    const auto entries = manifest();
    const auto e = std::find_if(entries.begin(), entries.end(),
                                [](const PictureEntry& p) { return p.name == "IDP_T4_BTN_SATURN_SOURCE"; });
    ASSERT_NE(e, entries.end());
    OV::ARTGEN::Style style;
    std::string error;
    ASSERT_TRUE(style.read(std::string(OV_ART_SOURCES) + "/style.txt", error)) << error;
    OV::UIA::Picture p;
    ASSERT_TRUE(load(p, readFile(fs::path(OV_GUI_ART_DIR) / e->fileName())));
    const auto rgb = [](uint32_t v, double c[3]) {
        for (int i = 0; i < 3; ++i)
            c[i] = ((v >> (16 - 8 * i)) & 0xff) / 255.0;
    };
    double ground[3];
    style.colour("panel-dark", ground);
    const double lg = luminance(ground);
    double worst = 1;
    for (int y = 0; y < e->height; ++y)
        for (int x = 0; x < e->width; ++x) {
            double c[3];
            rgb(*p.pixelAt(x, y), c);
            const double l = luminance(c);
            worst = std::max(worst, (std::max(l, lg) + 0.05) / (std::min(l, lg) + 0.05));
        }
    EXPECT_LE(worst, 1.4);
    for (int frame = 1; frame < std::min(e->frames, 5); ++frame) {
        double kind[3];
        style.colour("source-" + std::to_string(frame), kind);
        int lit = 0;
        for (int y = 0; y < e->height; ++y)
            for (int x = 0; x < e->width; ++x) {
                double c[3];
                rgb(*p.pixelAt(x, frame * e->height + y), c);
                lit += std::abs(c[0] - kind[0]) + std::abs(c[1] - kind[1]) + std::abs(c[2] - kind[2]) < 0.05;
            }
        EXPECT_GE(lit, e->width) << "frame " << frame;
    }
}

TEST(Art, TextContrastOnEveryBackground) {
    OV::ARTGEN::Style style;
    std::string error;
    ASSERT_TRUE(style.read(std::string(OV_ART_SOURCES) + "/style.txt", error)) << error;
    for (const char* text : {"text", "text-dim"})
        for (const char* background : {"panel", "panel-light", "panel-dark", "knob", "slot"}) {
            double t[3], b[3];
            style.colour(text, t);
            style.colour(background, b);
            const double lt = luminance(t), lb = luminance(b);
            EXPECT_GE((std::max(lt, lb) + 0.05) / (std::min(lt, lb) + 0.05), 4.5)
                << text << " on " << background;
        }
    EXPECT_TRUE(style.missing().empty());
}

// The text colour of every font of the resource sets, by name: a picture font's comes from its glyph
// strip, a TrueType font's is written on its line.
std::map<std::string, uint32_t> fontTextColours() {
    std::ifstream in(OV_FONT_SOURCES "/fonts.txt");
    std::map<std::string, uint32_t> strips, fonts; // strips by "set id"
    std::vector<std::pair<std::string, std::string>> pictureFonts;
    std::string line;
    auto colour = [](const std::string& hex) { return uint32_t(std::stoul(hex.substr(1), nullptr, 16)); };
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string kind, set, id, name, a, b, c, d, e;
        row >> kind >> set >> id >> name;
        if (kind == "strip" && row >> a >> b >> c >> d) {
            strips[set + " " + id] = colour(d);
        } else if (kind == "truetype" && row >> a >> b >> c) {
            fonts[name] = colour(c);
        } else if (kind == "font" && row >> a) {
            pictureFonts.emplace_back(name, set + " " + a);
        }
    }
    for (const auto& [name, strip] : pictureFonts)
        if (strips.count(strip) != 0) fonts[name] = strips[strip];
    return fonts;
}

// A switch or label whose form writes its own text over a picture: that text reaches 4.5 : 1 on
// the middle of every frame the control shows with it (a label the frame its record names; a switch
// off, on, and a button's hover; a face's third frame is its disabled look, which carries no reading).
TEST(Art, FormTextIsReadableOnItsPicture) {
    std::map<std::string, PictureEntry> pictures;
    for (const PictureEntry& e : manifest())
        pictures[e.name] = e;
    const auto fonts = fontTextColours();
    ASSERT_FALSE(fonts.empty());
    OV::ARTGEN::Looks looks;
    std::string error;
    ASSERT_TRUE(looks.read(std::string(OV_ART_SOURCES) + "/looks.txt", error)) << error;
    int checked = 0;
    for (const auto& form : fs::directory_iterator(OV_FORM_SOURCES)) {
        std::ifstream in(form.path());
        std::string line, picture, font, text;
        int shownFrame = -1, width = 0, marginLeft = 0;
        bool isLabel = false, isSwitch = false;
        auto verify = [&] {
            const auto p = pictures.find(picture);
            const auto f = fonts.find(font);
            // A text set beside a small box (its left margin past the box) is not on the picture.
            // A switch with a font, no text of its own and no caption on its picture shows the texts
            // its panel writes at run time (a source label's kind), on any frame of its picture.
            const bool runTimeText = text.empty() && isSwitch && looks.caption(picture).empty();
            if ((text.empty() && !runTimeText) || p == pictures.end() || f == fonts.end() ||
                marginLeft >= width)
                return;
            const PictureEntry& e = p->second;
            SCOPED_TRACE(form.path().filename().string() + ": \"" + text + "\" on " + e.name + " in " + font);
            ++checked;
            OV::UIA::Picture decoded;
            ASSERT_TRUE(load(decoded, readFile(fs::path(OV_GUI_ART_DIR) / e.fileName())));
            double ink[3];
            for (int i = 0; i < 3; ++i)
                ink[i] = ((f->second >> (16 - 8 * i)) & 0xff) / 255.0;
            const double li = luminance(ink);
            const int frames = runTimeText          ? e.frames
                               : e.family == "face" ? std::min(e.frames, 2)
                                                    : std::min(e.frames, 3);
            for (int frame = 0; frame < frames; ++frame) {
                if (isLabel && frame != std::max(shownFrame, 0)) continue;
                // The band the text sits in: the picture's middle rows, inside its edges.
                double worst = 21;
                const int x0 = std::max(3, e.insets[0]), x1 = e.width - std::max(3, e.insets[2]);
                const int y0 = std::max(2, e.height / 2 - 3), y1 = std::min(e.height - 2, e.height / 2 + 3);
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        const uint32_t v = *decoded.pixelAt(x, frame * e.height + y);
                        if ((v >> 24) < 255) continue; // see-through: the form's own background shows
                        double c[3];
                        for (int i = 0; i < 3; ++i)
                            c[i] = ((v >> (16 - 8 * i)) & 0xff) / 255.0;
                        const double lb = luminance(c);
                        worst = std::min(worst, (std::max(li, lb) + 0.05) / (std::min(li, lb) + 0.05));
                    }
                EXPECT_GE(worst, 4.5) << "frame " << frame << " of the " << e.family << " picture";
            }
        };
        while (std::getline(in, line)) {
            if (line.rfind("control ", 0) == 0) {
                verify();
                picture.clear(), font.clear(), text.clear();
                shownFrame = -1, marginLeft = 0;
                isLabel = line.rfind("control Label ", 0) == 0;
                isSwitch = line.rfind("control Switch ", 0) == 0;
                std::istringstream fields(line);
                std::string word;
                int x0 = 0, y0 = 0, x1 = 0;
                fields >> word >> word >> word >> word >> x0 >> y0 >> x1;
                width = x1 - x0;
            } else if (line.rfind("  picture ", 0) == 0) {
                picture = line.substr(10);
            } else if (line.rfind("  marginLeft ", 0) == 0) {
                marginLeft = std::stoi(line.substr(13));
            } else if (line.rfind("  frame ", 0) == 0) {
                shownFrame = std::stoi(line.substr(8));
            } else if (line.rfind("  font ", 0) == 0) {
                font = line.substr(7);
            } else if (line.rfind("  text ", 0) == 0) {
                text = line.substr(7);
            }
        }
        verify();
    }
    EXPECT_GT(checked, 0);
}

} // namespace
