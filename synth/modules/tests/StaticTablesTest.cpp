#include "synth/modules/MonolythArchiveWriter_DSP.h"
#include "synth/modules/MonolythArchive_DSP.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/NoiseTable_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace OV::HALVION;
using TableTest::MessageCapture;
using TableTest::TempFolder;
using TableTest::waveBytes;

std::vector<float> shapePoints(float level, int count = 512) {
    return std::vector<float>(static_cast<size_t>(count), level);
}

// The smallest archive that meets the loader's counts, with each count adjustable.
struct Counts {
    int wavetables = minimumWavetables;
    int noise = minimumNoiseTables;
    int performer = minimumPerformerShapes;
    int lfo = minimumLfoShapes - standardLfoShapeCount;
    int envelope = minimumEnvelopeShapes;
};

void addTinyArchive(MonolythArchiveWriter& writer, const Counts& c) {
    for (int i = 0; i < c.wavetables; ++i) {
        const std::string folder = "wt/" + std::to_string(i) + "/";
        writer.addFile(folder + "wtinfo.txt", std::string_view("Max=16\nSingleWAV=16\n"));
        std::vector<float> cycle(16);
        for (size_t t = 0; t < 16; ++t)
            cycle[t] = static_cast<float>(std::sin(2 * M_PI * (i % 4 + 1) * t / 16.0));
        writer.addFile(folder + "cycle.wav", waveBytes(cycle));
    }
    for (int i = 0; i < c.noise; ++i)
        writer.addFile("nt/" + std::to_string(i) + "/noise.wav", waveBytes({0.1f * i, -0.2f, 0.3f}));
    const auto shapes = [&](const char* dir, int count) {
        writer.addDirectory(dir);
        for (int i = 0; i < count; ++i) {
            // Reverse-numbered names so that the sorted order differs from the directory order.
            const std::string name = "Shape " + std::to_string(100 - i) + ".wav";
            writer.addFile(std::string(dir) + "/" + name, waveBytes(shapePoints(0.01f * i)));
        }
    };
    shapes("pt", c.performer);
    shapes("lfot", c.lfo);
    shapes("envt", c.envelope);
}

class Loader : public ::testing::Test {
protected:
    void TearDown() override { releaseStaticTables(); }

    bool load(const Counts& counts) {
        MonolythArchiveWriter writer;
        addTinyArchive(writer, counts);
        EXPECT_TRUE(writer.writeFile(folder / tableArchiveFileName));
        return loadStaticTables(folder.path());
    }

    TempFolder folder;
    MessageCapture capture;
};

TEST_F(Loader, TheMinimumArchiveLoadsEveryList) {
    ASSERT_TRUE(load(Counts{}));
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_EQ(wavetableCount(), 85);
    EXPECT_EQ(noiseTableCount(), 12);
    EXPECT_EQ(performerShapeCount(), 16);
    EXPECT_EQ(lfoShapeCount(), 31);
    EXPECT_EQ(envelopeShapeCount(), 22);
    ASSERT_NE(vibratoSineShape(), nullptr);
    EXPECT_EQ(vibratoSineShape()->name, "Standard Sine");
    EXPECT_EQ(OV::HALVION::taps2[0], static_cast<float>(kaiserSinc(24, 8, 0.5)) * 0.5f);
    EXPECT_EQ(specialKindConstants[0][3], -0.45f);
    EXPECT_EQ(specialKindConstants[3][0], -0.16666667f);
    EXPECT_EQ(specialKindConstants[4][2], 0.0f);

    // The standard LFO shapes lead; the loaded shapes follow sorted by name.
    EXPECT_EQ(lfoShapeAt(0)->name, "Standard Sine");
    EXPECT_EQ(lfoShapeAt(3)->name, "Standard Decline");
    EXPECT_EQ(lfoShapeAt(3)->points[256], 3.0f - 256 * 4.0f / 511.0f);
    EXPECT_EQ(lfoShapeAt(4)->name, "Shape 100");
    EXPECT_EQ(lfoShapeAt(5)->name, "Shape 74");
    EXPECT_EQ(performerShapeAt(0)->name, "Shape 100");
    EXPECT_EQ(performerShapeAt(15)->name, "Shape 99");
    EXPECT_FLOAT_EQ(performerShapeAt(15)->points[0], 0.01f);

    const NoiseTable* noise = noiseTableAt(11);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->size(), 3);
    EXPECT_EQ(noise->length[3], 3);
    EXPECT_FLOAT_EQ(noise->samples()[0], 1.1f);
    EXPECT_FLOAT_EQ(noise->samples()[-1], 0.3f);
    EXPECT_FLOAT_EQ(noise->samples()[3], 1.1f);
}

TEST_F(Loader, IndexesOutsideTheListsAreRefused) {
    ASSERT_TRUE(load(Counts{}));
    EXPECT_NE(wavetableAt(84), nullptr);
    EXPECT_EQ(wavetableAt(85), nullptr);
    EXPECT_EQ(wavetableAt(-1), nullptr);
    EXPECT_EQ(noiseTableAt(12), nullptr);
    EXPECT_EQ(performerShapeAt(16), nullptr);
    EXPECT_EQ(lfoShapeAt(31), nullptr);
    EXPECT_EQ(envelopeShapeAt(-5), nullptr);
    EXPECT_EQ(envelopeShapeAt(22), nullptr);
    releaseStaticTables();
    EXPECT_EQ(wavetableAt(0), nullptr);
    EXPECT_EQ(lfoShapeAt(0), nullptr);
    EXPECT_EQ(vibratoSineShape(), nullptr);
}

TEST_F(Loader, OneShortOfAnyCountStopsTheLoadThere) {
    struct Case {
        const char* what;
        Counts counts;
        int wavetables, noise, performer;
    };
    Counts wt, nt, pt, lfo, env;
    wt.wavetables -= 1;
    nt.noise -= 1;
    pt.performer -= 1;
    lfo.lfo -= 1;
    env.envelope -= 1;
    const Case cases[] = {
        {"wt", wt, 84, 0, 0},      {"nt", nt, 85, 11, 0},     {"pt", pt, 85, 12, 15},
        {"lfot", lfo, 85, 12, 16}, {"envt", env, 85, 12, 16},
    };
    for (const Case& c : cases) {
        TempFolder own;
        MonolythArchiveWriter writer;
        addTinyArchive(writer, c.counts);
        ASSERT_TRUE(writer.writeFile(own / tableArchiveFileName));
        EXPECT_FALSE(loadStaticTables(own.path())) << c.what;
        EXPECT_EQ(wavetableCount(), c.wavetables) << c.what;
        EXPECT_EQ(noiseTableCount(), c.noise) << c.what;
        EXPECT_EQ(performerShapeCount(), c.performer) << c.what;
        EXPECT_EQ(vibratoSineShape(), nullptr) << c.what;
        releaseStaticTables();
    }
    // The counts alone say nothing to the user; the application's message does.
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(Loader, WorkerAnswersThroughItsFutureAndTheFailureMessageIsShown) {
    Counts shortOne;
    shortOne.wavetables -= 1;
    MonolythArchiveWriter writer;
    addTinyArchive(writer, shortOne);
    ASSERT_TRUE(writer.writeFile(folder / tableArchiveFileName));
    std::future<bool> loading = startStaticTableLoad(folder.path());
    EXPECT_FALSE(finishStaticTableLoad(loading));
    EXPECT_EQ(
        capture.messages(),
        std::vector<std::string>{"Halvion couldn't find resource files. Please reinstall the application."});

    std::future<bool> missing = startStaticTableLoad(folder / "nowhere");
    EXPECT_FALSE(finishStaticTableLoad(missing));
    EXPECT_EQ(capture.messages().size(), 2u);
}

TEST_F(Loader, MissingDirectoriesAndBrokenTablesFail) {
    MonolythArchiveWriter writer;
    Counts c;
    addTinyArchive(writer, c);
    writer.addFile("wt/85/wtinfo.txt", std::string_view("Max=16\nSingleWAV=16\n")); // no wave file
    ASSERT_TRUE(writer.writeFile(folder / tableArchiveFileName));
    EXPECT_FALSE(loadStaticTables(folder.path()));
    EXPECT_EQ(capture.last(), "No wave files in " + (folder / tableArchiveFileName / "wt" / "85").string());

    MonolythArchiveWriter noNoise;
    c.noise = 0;
    addTinyArchive(noNoise, c);
    TempFolder other;
    ASSERT_TRUE(noNoise.writeFile(other / tableArchiveFileName));
    EXPECT_FALSE(loadStaticTables(other.path()));
    EXPECT_EQ(wavetableCount(), 85);
    EXPECT_EQ(noiseTableCount(), 0);
}

class Shapes : public ::testing::Test {
protected:
    void open() {
        ASSERT_TRUE(writer.writeFile(folder / "tables.dat"));
        ASSERT_TRUE(archive.open(folder / "tables.dat"));
        ASSERT_TRUE(archive.rootDirectory(root));
    }
    TempFolder folder;
    MonolythArchiveWriter writer;
    MonolythArchive archive;
    MonolythDirectory root;
    MessageCapture capture;
};

TEST_F(Shapes, OnlyWholeShapesLoadAndTheListSortsByName) {
    std::vector<float> ramp(512);
    for (size_t i = 0; i < 512; ++i)
        ramp[i] = static_cast<float>(i) / 511.0f;
    writer.addFile("envt/Saw.wav", waveBytes(ramp));
    writer.addFile("envt/long.wav", waveBytes(shapePoints(0.5f, 1024)));
    writer.addFile("envt/Short.wav", waveBytes(shapePoints(0.5f, 511)));
    writer.addFile("envt/text.wav", std::string_view("not a wave"));
    writer.addFile("envt/Stereo.wav", waveBytes(std::vector<float>(1024, 0.25f), 2));
    writer.addFile("envt/Sa.wav", waveBytes(shapePoints(-0.5f)));
    writer.addFile("envt/readme.txt", std::string_view("ignored"));
    writer.addFile("envt/Zed.wav", waveBytes(shapePoints(0.125f), 1, true));
    writer.addDirectory("empty");
    open();
    MonolythDirectory envt, empty;
    ASSERT_TRUE(archive.findDirectory(root, "envt", envt));
    ASSERT_TRUE(archive.findDirectory(root, "empty", empty));

    MonolythFile file;
    ASSERT_TRUE(archive.findFile(envt, "Saw.wav", file));
    const auto saw = archive.readShape(file);
    ASSERT_NE(saw, nullptr);
    EXPECT_EQ(saw->name, "Saw");
    EXPECT_EQ(saw->points[511], 1.0f);
    ASSERT_TRUE(archive.findFile(envt, "long.wav", file));
    EXPECT_EQ(archive.readShape(file), nullptr);

    std::vector<std::unique_ptr<MotionShape>> list;
    list.push_back(makeStandardSineShape());
    ASSERT_TRUE(loadShapeList(archive, envt, list, 1));
    std::vector<std::string> names;
    for (const auto& s : list)
        names.push_back(s->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Standard Sine", "Sa", "Saw", "Stereo", "Zed"}));
    EXPECT_FLOAT_EQ(list[3]->points[100], 0.25f);
    EXPECT_NEAR(list[4]->points[0], 0.125f, 1e-4f);

    // A directory without wave files leaves the list alone.
    ASSERT_TRUE(loadShapeList(archive, empty, list, 0));
    EXPECT_EQ(list.size(), 5u);
    EXPECT_TRUE(capture.messages().empty());
}

TEST_F(Shapes, NoiseFolderMessages) {
    writer.addDirectory("nt/0");
    writer.addFile("nt/1/a.wav", waveBytes({0.5f}));
    writer.addFile("nt/1/b.wav", waveBytes({0.5f}));
    writer.addFile("nt/2/a.wav", std::string_view("RIFX...."));
    writer.addFile("nt/3/a.wav", waveBytes({0.5f}, 1, false, 2));
    writer.addFile("nt/4/a.wav", waveBytes({}));
    writer.addFile("nt/5/a.wav", waveBytes({0.25f, -0.75f}));
    open();
    MonolythDirectory nt;
    ASSERT_TRUE(archive.findDirectory(root, "nt", nt));
    const std::string base = (folder / "tables.dat" / "nt").string();
    const std::string expected[] = {
        "No wave files in " + base + "/0",     "More than one wave file in " + base + "/1",
        "Failed to open " + base + "/2/a.wav", base + "/3/a.wav bad format",
        base + "/4/a.wav bad format",
    };
    for (int i = 0; i < 5; ++i) {
        MonolythDirectory d;
        ASSERT_TRUE(archive.findDirectory(nt, std::to_string(i), d));
        NoiseTable table;
        EXPECT_FALSE(loadNoiseFolder(archive, d, table)) << i;
        EXPECT_EQ(capture.last(), expected[i]);
    }
    MonolythDirectory d;
    ASSERT_TRUE(archive.findDirectory(nt, "5", d));
    NoiseTable table;
    ASSERT_TRUE(loadNoiseFolder(archive, d, table));
    EXPECT_EQ(table.buffer, (std::vector<float>{-0.75f, 0.25f, -0.75f, 0.25f}));
    EXPECT_EQ(capture.messages().size(), 5u);
}

TEST(WavetableOrder, GroupsPlacesAndParameterValues) {
    buildWavetableOrder();
    const WavetableOrder& order = wavetableOrder();
    EXPECT_EQ(order.order.size(), 87u);
    const int sizes[] = {2, 25, 24, 30, 6};
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(order.groupSizes[g], sizes[g]) << g;
    EXPECT_EQ(order.places[86].group, -1);
    EXPECT_EQ(order.orderIndexOf(86), -1);
    EXPECT_EQ(order.places[73].group, 1);
    EXPECT_EQ(order.places[73].position, 1);
    EXPECT_EQ(order.places[79].position, 29);
    EXPECT_EQ(order.orderIndexOf(85), 0);
    EXPECT_EQ(order.orderIndexOf(0), 2);
    EXPECT_EQ(order.orderIndexOf(84), 86);
    std::vector<bool> seen(88, false);
    for (int32_t id : order.order) {
        EXPECT_FALSE(seen[static_cast<size_t>(id)]) << id;
        seen[static_cast<size_t>(id)] = true;
        EXPECT_EQ(order.order[static_cast<size_t>(order.orderIndexOf(id))], id);
    }
    EXPECT_EQ(wavetableIdForParameter(0.0f), 85);
    EXPECT_EQ(wavetableIdForParameter(1.0f), 84);
    EXPECT_EQ(wavetableIdForParameter(2.0f / 87.0f), 0);
    EXPECT_EQ(wavetableIdForParameter(-3.0f), 85);
    EXPECT_EQ(wavetableIdForParameter(std::nanf("")), 85);
}

TEST(OscillatorParameters, MapCoversIds8To22) {
    releaseStaticTables();
    TempFolder folder;
    EXPECT_FALSE(loadStaticTables(folder.path())); // no archive, but the map is built first
    int32_t oscillator = -1, kind = -1;
    EXPECT_TRUE(lookupOscillatorParameter(8, oscillator, kind));
    EXPECT_EQ(oscillator, 0);
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(lookupOscillatorParameter(19, oscillator, kind));
    EXPECT_EQ(oscillator, 2);
    EXPECT_EQ(kind, 1);
    EXPECT_TRUE(lookupOscillatorParameter(22, oscillator, kind));
    EXPECT_EQ(kind, 4);
    EXPECT_FALSE(lookupOscillatorParameter(7, oscillator, kind));
    EXPECT_FALSE(lookupOscillatorParameter(23, oscillator, kind));
}

} // namespace
