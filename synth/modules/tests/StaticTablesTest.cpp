/*
 * Checks the loader that turns a table archive into process-wide lists of wavetables, noise tables
 * and shapes, along with the motion folder helpers, the wavetable order and the oscillator
 * parameter map. Most loading tests build an archive in a temporary folder with
 * MonolythArchiveWriter, run a load step on it, then compare the list counts, the entries and the
 * captured messages. The full load goes through wavetables, noise, performer, LFO and envelope
 * shapes in that order and stops at the first list that falls short. Because the lists are shared
 * by the whole process, tests that fill them have to release them before the next one runs.
 */
#include "synth/modules/ModulatorPresets_DSP.h"
#include "synth/modules/MonolythArchiveWriter_DSP.h"
#include "synth/modules/MonolythArchive_DSP.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/NoiseTable_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/modules/WaveEntry_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace OV::HALVION;
using TableTest::MessageCapture;
using TableTest::TempFolder;
using TableTest::waveBytes;

// The default of 512 is the number of points a mono shape file must have to be loaded; other
// counts are passed to build files that must be rejected.
std::vector<float> shapePoints(float level, int count = 512) {
    return std::vector<float>(static_cast<size_t>(count), level);
}

// The smallest archive that meets the loader's counts, with each count adjustable; a negative shape
// count leaves that entry out.
struct Counts {
    int wavetables = minimumWavetables;
    int noise = minimumNoiseTables;
    int performer = minimumPerformerShapes;
    // The standard shapes count towards the LFO minimum, so the archive needs only the rest: 31 in
    // the list less 4 standard ones leaves 27 files.
    int lfo = minimumLfoShapes - standardLfoShapeCount;
    int envelope = minimumEnvelopeShapes;
};

// Writes the entries into the writer only; the caller still has to write the file. With a noise or
// wavetable count of 0 no "nt" or "wt" entry comes into being, because those directories exist
// only through their files.
void addTinyArchive(MonolythArchiveWriter& writer, const Counts& c) {
    for (int i = 0; i < c.wavetables; ++i) {
        const std::string folder = "wt/" + std::to_string(i) + "/";
        writer.addFile(folder + "wtinfo.txt", std::string_view("Max=16\nSingleWAV=16\n"));
        // One cycle is 16 samples, matching the 16 in wtinfo.txt. It holds one to four sine
        // periods depending on the index, for example three for i = 6 (6 % 4 + 1), so neighbouring
        // tables differ.
        std::vector<float> cycle(16);
        for (size_t t = 0; t < 16; ++t)
            cycle[t] = static_cast<float>(std::sin(2 * M_PI * (i % 4 + 1) * t / 16.0));
        writer.addFile(folder + "cycle.wav", waveBytes(cycle));
    }
    for (int i = 0; i < c.noise; ++i)
        writer.addFile("nt/" + std::to_string(i) + "/noise.wav", waveBytes({0.1f * i, -0.2f, 0.3f}));
    const auto shapes = [&](const char* dir, int count) {
        if (count < 0) return;
        // The directory is added explicitly so that a count of 0 gives an empty entry, which is a
        // different case from the missing entry that a negative count gives.
        writer.addDirectory(dir);
        for (int i = 0; i < count; ++i) {
            // Reverse-numbered names so that the sorted order differs from the directory order.
            const std::string name = "Shape " + std::to_string(100 - i) + ".wav";
            // The level encodes the creation index, so a test can tell which file ended up at a
            // sorted position: "Shape 99" is i = 1 and holds 0.01.
            writer.addFile(std::string(dir) + "/" + name, waveBytes(shapePoints(0.01f * i)));
        }
    };
    shapes("pt", c.performer);
    shapes("lfot", c.lfo);
    shapes("envt", c.envelope);
}

// Fixture for full loads. TearDown runs even when an ASSERT ends the test body early, so the
// global lists don't leak into the next test.
class Loader : public ::testing::Test {
protected:
    void TearDown() override { releaseStaticTables(); }

    // Writes the archive under the name the loader looks for, then hands over the folder rather
    // than the file. The write is checked with EXPECT because ASSERT can't be used in a function
    // that returns a value.
    bool load(const Counts& counts) {
        MonolythArchiveWriter writer;
        addTinyArchive(writer, counts);
        EXPECT_TRUE(writer.writeFile(folder / tableArchiveFileName));
        return loadStaticTables(folder.path());
    }

    TempFolder folder;
    MessageCapture capture;
};

// Uses counts exactly at the minimum, so it also fixes the limits as inclusive: one entry fewer in
// a list fails in the short list test below.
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
    // Compared exactly, not with a tolerance, so the table has to be computed with the same steps:
    // kaiserSinc in double, narrowed to float, then halved.
    EXPECT_EQ(OV::HALVION::taps2[0], static_cast<float>(kaiserSinc(24, 8, 0.5)) * 0.5f);
    EXPECT_EQ(specialKindConstants[0][3], -0.45f);
    EXPECT_EQ(specialKindConstants[3][0], -0.16666667f);
    EXPECT_EQ(specialKindConstants[4][2], 0.0f);

    // The standard LFO shapes lead; the loaded shapes follow sorted by name.
    EXPECT_EQ(lfoShapeAt(0)->name, "Standard Sine");
    EXPECT_EQ(lfoShapeAt(3)->name, "Standard Decline");
    // Pins the slope at one inner point: 3 - 256 * 4 / 511 is about 0.996. The divisor is 511
    // because 512 points span 511 steps.
    EXPECT_EQ(lfoShapeAt(3)->points[256], 3.0f - 256 * 4.0f / 511.0f);
    EXPECT_EQ(lfoShapeAt(4)->name, "Shape 100");
    // Names sort as text, not as numbers. The 27 files run from "Shape 100" down to "Shape 74",
    // and "Shape 100" comes first because '1' is below '7'. "Shape 74" follows it for the same
    // reason.
    EXPECT_EQ(lfoShapeAt(5)->name, "Shape 74");
    EXPECT_EQ(performerShapeAt(0)->name, "Shape 100");
    EXPECT_EQ(performerShapeAt(15)->name, "Shape 99");
    EXPECT_FLOAT_EQ(performerShapeAt(15)->points[0], 0.01f);

    // The last noise table, i = 11, starts with 0.1 * 11 = 1.1.
    const NoiseTable* noise = noiseTableAt(11);
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->size(), 3);
    EXPECT_EQ(noise->length[3], 3);
    EXPECT_FLOAT_EQ(noise->samples()[0], 1.1f);
    // A noise table keeps one extra sample on each side that wraps around: index -1 repeats the
    // last sample and index 3, just past the end, repeats the first. Reads one step outside the
    // range therefore continue the loop.
    EXPECT_FLOAT_EQ(noise->samples()[-1], 0.3f);
    EXPECT_FLOAT_EQ(noise->samples()[3], 1.1f);
}

// Valid indexes run from 0 to count - 1. Negative indexes, the count itself and any index after a
// release give a null pointer, so callers have to check the result.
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

// Each case makes one list a single entry short or leaves its entry out. Lists before the failing
// step stay filled, the failing list keeps what it had loaded, and later lists stay empty. A
// failed load therefore leaves partial data behind until it is released.
TEST_F(Loader, AShortOrMissingListStopsTheLoadThere) {
    struct Case {
        const char* what;
        Counts counts;
        // The counts expected after the failed load, in loading order.
        int wavetables, noise, performer, lfo, envelope;
        const char* message; // with the entry's path; null when the step shows none itself
    };
    Counts wt, nt, pt, lfo, env, noPt, noLfo, noEnv;
    wt.wavetables -= 1;
    nt.noise -= 1;
    pt.performer -= 1;
    lfo.lfo -= 1;
    env.envelope -= 1;
    // Minus one leaves the directory out altogether, where 0 would write an empty one.
    noPt.performer = -1;
    noLfo.lfo = -1;
    noEnv.envelope = -1;
    // With the "lfot" entry missing the LFO count is still 4, since the standard shapes are put in
    // before the archive is searched. With one file short it is 4 + 26 = 30.
    const Case cases[] = {
        {"wt", wt, 84, 0, 0, 0, 0, nullptr},
        {"nt", nt, 85, 11, 0, 0, 0, nullptr},
        {"pt", pt, 85, 12, 15, 0, 0, "Error loading performer shapes "},
        {"lfot", lfo, 85, 12, 16, 30, 0, "Error loading LFO shapes "},
        {"envt", env, 85, 12, 16, 31, 21, "Error loading envelope shapes "},
        {"pt", noPt, 85, 12, 0, 0, 0, "Error loading performer shapes "},
        {"lfot", noLfo, 85, 12, 16, 4, 0, "Error loading LFO shapes "},
        {"envt", noEnv, 85, 12, 16, 31, 0, "Error loading envelope shapes "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture, folder and archive for each pass, so the exact message comparison sees
        // one case alone.
        MessageCapture messages;
        TempFolder own;
        MonolythArchiveWriter writer;
        addTinyArchive(writer, c.counts);
        ASSERT_TRUE(writer.writeFile(own / tableArchiveFileName));
        EXPECT_FALSE(loadStaticTables(own.path()));
        EXPECT_EQ(wavetableCount(), c.wavetables);
        EXPECT_EQ(noiseTableCount(), c.noise);
        EXPECT_EQ(performerShapeCount(), c.performer);
        EXPECT_EQ(lfoShapeCount(), c.lfo);
        EXPECT_EQ(envelopeShapeCount(), c.envelope);
        // Stays null even in the envelope cases, where the LFO list is complete, so a non-null
        // pointer can't be expected after a load that failed at a later step.
        EXPECT_EQ(vibratoSineShape(), nullptr);
        if (c.message == nullptr)
            EXPECT_TRUE(messages.messages().empty());
        else
            EXPECT_EQ(messages.messages(),
                      std::vector<std::string>{c.message + (own / tableArchiveFileName / c.what).string()});
        // Released inside the loop, because TearDown runs only once, after the last case.
        releaseStaticTables();
    }
}

// A short wavetable list shows no message in the load step itself, as the "wt" case above checks,
// so the single message here comes from finishing the load. The result has to be collected through
// finishStaticTableLoad for the user to hear of the failure.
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

    // A folder that doesn't exist takes the same route: the future answers false instead of
    // throwing out of the finish call, and exactly one more message is added.
    std::future<bool> missing = startStaticTableLoad(folder / "nowhere");
    EXPECT_FALSE(finishStaticTableLoad(missing));
    EXPECT_EQ(capture.messages().size(), 2u);
}

// The 85 good wavetables already meet the minimum, yet one more folder without a wave file fails
// the load. Meeting the count doesn't excuse a broken entry.
TEST_F(Loader, MissingDirectoriesAndBrokenTablesFail) {
    MonolythArchiveWriter writer;
    Counts c;
    addTinyArchive(writer, c);
    writer.addFile("wt/85/wtinfo.txt", std::string_view("Max=16\nSingleWAV=16\n")); // no wave file
    ASSERT_TRUE(writer.writeFile(folder / tableArchiveFileName));
    EXPECT_FALSE(loadStaticTables(folder.path()));
    EXPECT_EQ(capture.last(), "No wave files in " + (folder / tableArchiveFileName / "wt" / "85").string());

    MonolythArchiveWriter noNoise;
    // Leaves "nt" out of the archive. No release happens between the two loads, so the 85 below
    // also shows that a load replaces the earlier wavetables instead of adding to them.
    c.noise = 0;
    addTinyArchive(noNoise, c);
    TempFolder other;
    ASSERT_TRUE(noNoise.writeFile(other / tableArchiveFileName));
    EXPECT_FALSE(loadStaticTables(other.path()));
    EXPECT_EQ(wavetableCount(), 85);
    EXPECT_EQ(noiseTableCount(), 0);
}

// Fixture for calling single load steps on an opened archive, without the full load around them.
// It has no TearDown that releases the global lists, so a test that fills them does that itself.
class Shapes : public ::testing::Test {
protected:
    // Call it after the last entry has been added, since it writes the archive and opens it at
    // once. A failing ASSERT in here leaves only this helper, not the test that called it.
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

// Of the named files only Sa, Saw, Stereo and Zed count as shapes. With 23 pads and the 4 standard
// shapes that makes 31, exactly the LFO minimum, so wrongly taking or dropping one file changes
// the count.
TEST_F(Shapes, OnlyWholeShapesLoadAndTheListSortsByName) {
    std::vector<float> ramp(512);
    for (size_t i = 0; i < 512; ++i)
        ramp[i] = static_cast<float>(i) / 511.0f;
    writer.addFile("lfot/Saw.wav", waveBytes(ramp));
    writer.addFile("lfot/long.wav", waveBytes(shapePoints(0.5f, 1024)));
    writer.addFile("lfot/Short.wav", waveBytes(shapePoints(0.5f, 511)));
    writer.addFile("lfot/text.wav", std::string_view("not a wave"));
    // 1024 values over two channels are 512 per channel, so this one is whole, while long.wav has
    // 1024 in a single channel and is refused.
    writer.addFile("lfot/Stereo.wav", waveBytes(std::vector<float>(1024, 0.25f), 2));
    writer.addFile("lfot/Sa.wav", waveBytes(shapePoints(-0.5f)));
    writer.addFile("lfot/readme.txt", std::string_view("ignored"));
    writer.addFile("lfot/Zed.wav", waveBytes(shapePoints(0.125f), 1, true));
    // Lower case sorts behind upper case in byte order.
    for (int i = 10; i < 33; ++i)
        writer.addFile("lfot/pad " + std::to_string(i) + ".wav", waveBytes(shapePoints(0.0f)));
    writer.addFile("envt/readme.txt", std::string_view("no shapes here"));
    open();
    MonolythDirectory lfot;
    ASSERT_TRUE(archive.findDirectory(root, "lfot", lfot));

    MonolythFile file;
    ASSERT_TRUE(archive.findFile(lfot, "Saw.wav", file));
    const auto saw = readShape(archive, file);
    ASSERT_NE(saw, nullptr);
    EXPECT_EQ(saw->name, "Saw");
    EXPECT_EQ(saw->points[511], 1.0f);
    // A file of the wrong length gives a null pointer and no message; the list loader skips it and
    // carries on, which is why the capture is still empty after the LFO load.
    ASSERT_TRUE(archive.findFile(lfot, "long.wav", file));
    EXPECT_EQ(readShape(archive, file), nullptr);

    ASSERT_TRUE(loadLfoShapes(archive, root));
    ASSERT_EQ(lfoShapeCount(), 31);
    std::vector<std::string> names;
    for (int32_t i = 0; i < 10; ++i)
        names.push_back(lfoShapeAt(i)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Standard Sine", "Standard Decline", "Standard Decline",
                                               "Standard Decline", "Sa", "Saw", "Stereo", "Zed", "pad 10",
                                               "pad 11"}));
    EXPECT_FLOAT_EQ(lfoShapeAt(6)->points[100], 0.25f);
    EXPECT_NEAR(lfoShapeAt(7)->points[0], 0.125f, 1e-4f);
    EXPECT_EQ(lfoShapeAt(30)->name, "pad 32");
    EXPECT_TRUE(capture.messages().empty());

    // An entry without wave files gives an empty list, which is too short.
    EXPECT_FALSE(loadEnvelopeShapes(archive, root));
    EXPECT_EQ(envelopeShapeCount(), 0);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Error loading envelope shapes " +
                                                           (folder / "tables.dat" / "envt").string()});
    releaseStaticTables();
}

// Each noise folder must hold exactly one readable, non-empty wave file. Folders 0 to 4 each break
// this in their own way, and the folder number is also the index into the expected messages.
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
    // The raw buffer is two samples longer than the sound: the last sample, then 0.25 and -0.75,
    // then the first sample again.
    EXPECT_EQ(table.buffer, (std::vector<float>{-0.75f, 0.25f, -0.75f, 0.25f}));
    // One message for each of the five failures and none for the good folder.
    EXPECT_EQ(capture.messages().size(), 5u);
}

const PresetKind allKinds[] = {PresetKind::envelope, PresetKind::lfo, PresetKind::stepper,
                               PresetKind::performer};

// None of the parent directories exist at first, so creation has to make the whole chain down to
// "motions". Calling it again on an existing folder counts as success.
TEST(MotionShapeFolders, CreatedWithTheirParentsAndFoundAfterwards) {
    for (PresetKind kind : allKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        TempFolder home;
        const std::filesystem::path root = home / "data" / "Orvalis" / "Halvion";
        const std::filesystem::path folder = root / "motions";
        EXPECT_FALSE(motionShapeFolderExists(root, kind, true));
        EXPECT_TRUE(createMotionShapeFolder(root, kind));
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_TRUE(motionShapeFolderExists(root, kind, true));
        EXPECT_TRUE(motionShapeFolderExists(root, kind, false));

        // A second create finds the folder and leaves what it holds alone.
        TableTest::writeBytes(folder / "Mine.env", {'x'});
        EXPECT_TRUE(createMotionShapeFolder(root, kind));
        EXPECT_EQ(TableTest::readBytes(folder / "Mine.env"), std::vector<uint8_t>{'x'});
        // Every kind shares the one folder.
        for (PresetKind other : allKinds)
            EXPECT_TRUE(motionShapeFolderExists(root, other, true));
    }
}

// Every case must answer false without throwing, and must leave existing files as they were.
TEST(MotionShapeFolders, WhatCannotBeAFolderAnswersFalse) {
    TempFolder home;
    const std::filesystem::path fileRoot = home / "Halvion";
    TableTest::writeBytes(fileRoot, {'f'});
    const std::filesystem::path fileMotionsRoot = home / "other";
    std::filesystem::create_directory(fileMotionsRoot);
    TableTest::writeBytes(fileMotionsRoot / "motions", {'m'});
    const std::filesystem::path fresh = home / "fresh";

    struct Case {
        const char* what;
        std::filesystem::path root;
        PresetKind kind;
    };
    // An empty root matters because joining it with "motions" would give a path relative to the
    // working directory. Under /proc the kernel refuses new directories even to root, so that case
    // holds whoever runs the test.
    const Case cases[] = {
        {"root is a file", fileRoot, PresetKind::lfo},
        {"root below a file", fileRoot / "deeper", PresetKind::envelope},
        {"motions is a file", fileMotionsRoot, PresetKind::performer},
        {"no folder can be made there", "/proc/self/ov-no-folders", PresetKind::stepper},
        {"empty root", std::filesystem::path(), PresetKind::lfo},
        {"kind outside the four", fresh, static_cast<PresetKind>(4)},
        {"negative kind", fresh, static_cast<PresetKind>(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(createMotionShapeFolder(c.root, c.kind));
        EXPECT_FALSE(motionShapeFolderExists(c.root, c.kind, true));
    }
    EXPECT_EQ(TableTest::readBytes(fileRoot), std::vector<uint8_t>{'f'});
    EXPECT_EQ(TableTest::readBytes(fileMotionsRoot / "motions"), std::vector<uint8_t>{'m'});
    // The kind has to be checked before anything is created, or a bad kind would leave an empty
    // root behind.
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST(MotionShapeFolders, AFolderWithoutWriteRightsIsNotCreated) {
    namespace fs = std::filesystem;
    TempFolder home;
    // The child below may run as another user, who has to get through this outer folder. Otherwise
    // creation would fail here and prove nothing about the locked one.
    home.openToOthers();
    const fs::path locked = home / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const fs::path root = locked / "Halvion";
    // The number of wrong answers; root writes anywhere, so it checks as "nobody" in a child.
    const auto check = [&root]() {
        int wrong = 0;
        try {
            wrong += createMotionShapeFolder(root, PresetKind::lfo) ? 1 : 0;
            wrong += motionShapeFolderExists(root, PresetKind::lfo, true) ? 1 : 0;
        } catch (...) {
            wrong += 10;
        }
        return wrong;
    };
    if (::geteuid() == 0) {
        // Empties the stdio buffers before the fork, so the child doesn't get a copy of pending
        // output that could be printed twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, because after setuid the process no longer has the right to
            // change it. Code 100 keeps a failed switch apart from the results of check. _exit
            // skips destructors and exit handlers, so the child can't remove the temporary folder
            // the parent still uses.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
            ::_exit(check());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status, so this has to hold before the status is
        // read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_EQ(check(), 0);
    }
    EXPECT_FALSE(fs::exists(root));
    fs::permissions(locked, fs::perms::owner_all);
}

// The group sizes add up to the whole order: 2 + 25 + 24 + 30 + 6 = 87. Id 86 belongs to no group
// and is marked with -1 both in its place and in its order index.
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
    // 88 slots cover ids 0 to 87. Since 87 distinct ids are found and 86 is not among them, each
    // other id appears exactly once. The loop also checks that orderIndexOf is the inverse of the
    // order list.
    std::vector<bool> seen(88, false);
    for (int32_t id : order.order) {
        EXPECT_FALSE(seen[static_cast<size_t>(id)]) << id;
        seen[static_cast<size_t>(id)] = true;
        EXPECT_EQ(order.order[static_cast<size_t>(order.orderIndexOf(id))], id);
    }
    // A parameter from 0 to 1 picks a position in the order, not an id: 0 gives the first entry,
    // id 85, and 1 the last, id 84. Values below the range and NaN fall back to the first entry.
    EXPECT_EQ(wavetableIdForParameter(0.0f), 85);
    EXPECT_EQ(wavetableIdForParameter(1.0f), 84);
    EXPECT_EQ(wavetableIdForParameter(2.0f / 87.0f), 0);
    EXPECT_EQ(wavetableIdForParameter(-3.0f), 85);
    EXPECT_EQ(wavetableIdForParameter(std::nanf("")), 85);
}

// The checked ids fit three oscillators with five kinds each, counted from 8: id 19 is 11 steps
// in, which gives oscillator 11 / 5 = 2 and kind 11 % 5 = 1. Ids 7 and 23 lie just outside and are
// refused.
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
