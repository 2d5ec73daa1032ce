/*
 * Checks how wavetables are loaded from folders inside an archive, from the text of the settings
 * file up to the finished table. The first tests hand settings text straight to the parser. The
 * others fill an archive through a writer, open it once everything has been added, and pass its
 * folders to the counter, the wave reader or the whole loader. Refusals are judged by the message
 * box they show, which the fixture's capture records. Loaded tables are judged by their header and
 * by the strength of single harmonics, as each test frame carries a sine of known number.
 */
#include "synth/modules/MonolythArchiveWriter_DSP.h"
#include "synth/modules/MonolythArchive_DSP.h"
#include "synth/modules/RealFft_DSP.h"
#include "synth/modules/WavetableFolder_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace OV::HALVION;
using TableTest::MessageCapture;
using TableTest::TempFolder;
using TableTest::waveBytes;

struct InfoCase {
    std::string text;
    std::string message; // empty: accepted
};

TEST(WavetableInfo, MessagesWordForWord) {
    // Accepted because a line is cut after 99 characters: the x is the hundredth and falls away,
    // leaving 1024 behind the zeros. Read in full, the value would be bad, as with 6a4 below.
    const std::string longLine = "Max=" + std::string(91, '0') + "1024" + "x"; // 100 characters
    // Keys match in any case and are echoed as typed. The unknown-key message adds no space after
    // the key, so "foo" gives "foois", while "Max " brings its own space. An empty line in the
    // middle is an error, a newline at the end is not. A missing value counts as 0. Oversampling
    // is limited by itself, as 32 is refused even at 64 points, and by its product with Max: 65536
    // * 2 passes and 65536 * 4 does not, whichever key comes second.
    const InfoCase cases[] = {
        {"Max=1024\nMin=2\n", "Min too small in wtinfo.txt"},
        {"Max = 1024\n", "Max is unknown in wtinfo.txt"},
        {"Max=1024 # note\n", ""},
        {"Max=1024\n\nMin=8\n", "= not found in  of wtinfo.txt"},
        {"Max=1024\nthis line\n", "= not found in this line of wtinfo.txt"},
        {longLine, ""},
        {"Max=1000", "Max not power of 2 in wtinfo.txt"},
        {"Max=", "Max not power of 2 in wtinfo.txt"},
        {"Min=16\n", "Max not specified wtinfo.txt"},
        {"", "Max not specified wtinfo.txt"},
        {"# only a comment\n", "Max not specified wtinfo.txt"},
        {"Max=64\nFormants=0\n", "Formants is too small in wtinfo.txt"},
        {"Max=64\nfoo=1\n", "foois unknown in wtinfo.txt"},
        {"Max=6a4\n", "Bad value in Max of wtinfo.txt"},
        {"Max=-64\n", "Bad value in Max of wtinfo.txt"},
        {"Max=99999999999\n", "Bad value in Max of wtinfo.txt"},
        {"max=64\nSINGLEwav=256\n", ""},
        {"# comment\r\nMax=64\r\nOversample=3\r\n", "Oversample not power of 2 in wtinfo.txt"},
        {"Max=64\nSingleWAV=0\n", "SingleWAV not power of 2 in wtinfo.txt"},
        {"Max=64\nMin=3\n", "Min too small in wtinfo.txt"},
        {"Max=64\nMin=12\n", "Min not power of 2 in wtinfo.txt"},
        {"Max=64\x1AMin=8", ""},
        {"Max=64\tjunk", ""},
        // Sizes beyond what a table can hold are refused by the key that asks for them.
        {"Max=131072\n", "Max is too big in wtinfo.txt"},
        {"Max=65536\nOversample=2\n", ""},
        {"Max=64\noversample=32\n", "oversample is too big in wtinfo.txt"},
        {"Oversample=4\nMax=65536\n", "Oversample is too big in wtinfo.txt"},
        {"Max=2048\nOversample=16\n", ""},
    };
    for (const InfoCase& c : cases) {
        WavetableInfo info;
        // No message means the text was accepted; value_or turns that into the empty string used
        // in the table.
        const auto message = DETAIL::applyWavetableInfo(c.text, info);
        EXPECT_EQ(message.value_or(""), c.message) << "text: " << c.text;
    }
}

TEST(WavetableInfo, FieldsAndDefaults) {
    WavetableInfo info;
    // The result is an optional message, so false is the success case here.
    ASSERT_FALSE(DETAIL::applyWavetableInfo("Max=2048\nMin=64\nOversample=2\nSingleWAV=256\nFormants=8\n"
                                            "Pitch1024=60000\nReverseIndex=1\nAttenuationCurve=2\n"
                                            "CoarseTuneDown=12\nLinStart=24\nLinFull=36\n",
                                            info));
    EXPECT_EQ(info.maxSize, 2048);
    EXPECT_EQ(info.minSize, 64);
    EXPECT_EQ(info.oversample, 2);
    EXPECT_EQ(info.singleWavSize, 256);
    EXPECT_EQ(info.formantFrames, 8);
    EXPECT_EQ(info.pitch, 60000);
    EXPECT_EQ(info.reverseIndex, 1);
    EXPECT_EQ(info.attenuationCurve, 2);
    // The key counts downwards, so its value is stored with the sign turned.
    EXPECT_EQ(info.coarseTune, -12);
    EXPECT_EQ(info.linStart, 24);
    EXPECT_EQ(info.linFull, 36);
    EXPECT_EQ(info.layoutHint, -1);

    WavetableInfo defaults;
    ASSERT_FALSE(DETAIL::applyWavetableInfo("Max=8", defaults));
    // The smallest size allowed is also the default, which is why a Min of 2 or 3 is called too
    // small above.
    EXPECT_EQ(defaults.minSize, 4);
    EXPECT_EQ(defaults.oversample, 1);
    EXPECT_EQ(defaults.singleWavSize, -1);
    EXPECT_EQ(defaults.formantFrames, -1);
    // An unset pitch has a mark of its own, INT_MIN, where the other optional values use -1.
    EXPECT_EQ(defaults.pitch, INT_MIN);
}

// Frame j holds j + 1 full cycles, so a frame can be recognised after loading by its strongest
// harmonic, whatever order or size it ends up in.
std::vector<float> sines(int frames, size_t frameLength) {
    std::vector<float> wave;
    for (int j = 0; j < frames; ++j)
        for (size_t t = 0; t < frameLength; ++t)
            wave.push_back(static_cast<float>(std::sin(2 * std::numbers::pi * (j + 1) * t / frameLength)));
    return wave;
}

// Transforms a copy, as the transform works in place, and takes the length of the real and
// imaginary pair at 2h. A full-scale sine gives 1. The size n must be a power of two and h below n
// / 2.
double harmonic(const float* level, int32_t n, int h) {
    std::vector<float> copy(level, level + n);
    EXPECT_TRUE(realFftInPlace(copy.data(), static_cast<int32_t>(std::log2(n)), true));
    return std::hypot(copy[static_cast<size_t>(2 * h)], copy[static_cast<size_t>(2 * h + 1)]);
}

// An archive with the tables under "wt", opened, and the folder handles a test asks for.
class Folders : public ::testing::Test {
protected:
    // Call this after the last add, since the archive is written here in one go. A failed
    // assertion leaves only this function, so the test itself would go on.
    void open() {
        ASSERT_TRUE(writer.writeFile(folder / "tables.dat"));
        ASSERT_TRUE(archive.open(folder / "tables.dat"));
        ASSERT_TRUE(archive.rootDirectory(root));
        ASSERT_TRUE(archive.findDirectory(root, "wt", wt));
    }
    // A missing name is reported as a failure, but the empty handle is still returned and the test
    // carries on with it.
    MonolythDirectory table(const std::string& name) {
        MonolythDirectory d;
        EXPECT_TRUE(archive.findDirectory(wt, name, d)) << name;
        return d;
    }
    // Messages name a place in the archive as if the archive file were a folder, so expected texts
    // are built the same way.
    std::string path(const std::string& inside) const { return (folder / "tables.dat" / inside).string(); }

    // Declared first and so destroyed last: the archive, which has a file in this folder open, is
    // gone before the folder is removed.
    TempFolder folder;
    MonolythArchiveWriter writer;
    MonolythArchive archive;
    MonolythDirectory root, wt;
    MessageCapture capture;
};

TEST_F(Folders, InfoFileMissingOrUnreadable) {
    writer.addDirectory("wt/0");
    writer.addFile("wt/1/wtinfo.txt", std::string_view("Max=16\nMin=2"));
    // The name is found in capitals too. An empty file counts as found, so the complaint is about
    // the absent Max and not about the file.
    writer.addFile("wt/2/WTINFO.TXT", std::vector<uint8_t>{});
    open();
    WavetableInfo info;
    EXPECT_FALSE(parseWavetableInfo(archive, table("0"), info));
    EXPECT_EQ(capture.last(), "File not found wtinfo.txt");
    EXPECT_EQ(MessageCapture::lastIcon(), 1);
    EXPECT_EQ(MessageCapture::lastButtonCount(), 1);
    EXPECT_FALSE(parseWavetableInfo(archive, table("1"), info));
    EXPECT_EQ(capture.last(), "Min too small in wtinfo.txt");
    EXPECT_FALSE(parseWavetableInfo(archive, table("2"), info));
    EXPECT_EQ(capture.last(), "Max not specified wtinfo.txt");
    // Each refusal shows exactly one box; a second, more general one from the same call would
    // raise this count.
    EXPECT_EQ(capture.messages().size(), 3u);
}

TEST_F(Folders, NumberedFolderCounts) {
    writer.addDirectory("wt/a/0");
    writer.addDirectory("wt/a/1");
    writer.addDirectory("wt/a/2");
    // A name that is not a number is passed over and does not disturb the count.
    writer.addDirectory("wt/a/notes");
    writer.addDirectory("wt/b/x");
    writer.addDirectory("wt/c/0");
    writer.addDirectory("wt/c/2");
    // This does count as a numbered folder, or the message would be that there are none. It
    // doesn't stand in for 0, though, as names must match without leading zeros.
    writer.addDirectory("wt/d/007");
    writer.addDirectory("wt/e/0");
    // Too large for 32 bits, but still a numbered name: with two such folders, 1 is the one found
    // missing.
    writer.addDirectory("wt/e/99999999999");
    // Only directories count, so a file called 0 leaves the folder without any numbered ones.
    writer.addFile("wt/f/0", std::string_view("a file, not a folder"));
    open();
    EXPECT_EQ(countNumberedFolders(archive, table("a")), 3);
    EXPECT_TRUE(capture.messages().empty());
    const struct {
        const char* name;
        std::string message;
    } failing[] = {
        {"b", "No folders in " + path("wt/b")}, {"c", "Missing 1 in " + path("wt/c")},
        {"d", "Missing 0 in " + path("wt/d")},  {"e", "Missing 1 in " + path("wt/e")},
        {"f", "No folders in " + path("wt/f")},
    };
    for (const auto& c : failing) {
        EXPECT_EQ(countNumberedFolders(archive, table(c.name)), -1) << c.name;
        EXPECT_EQ(capture.last(), c.message);
    }
}

TEST_F(Folders, WaveFileMessages) {
    writer.addDirectory("wt/none");
    writer.addFile("wt/none/readme.txt", std::string_view("x"));
    writer.addFile("wt/two/a.wav", waveBytes(std::vector<float>(8, 0.5f)));
    // The extension is matched in either case; otherwise this folder would hold one wave file and
    // be accepted.
    writer.addFile("wt/two/b.WAV", waveBytes(std::vector<float>(8, 0.5f)));
    writer.addFile("wt/text/a.wav", std::string_view("this is not a wave file"));
    // The samples are ordinary floats and only the tag in the header is foreign, so the refusal
    // comes from the tag alone.
    writer.addFile("wt/tag/a.wav", waveBytes(std::vector<float>(8, 0.5f), 1, false, 0xFFFE));
    writer.addFile("wt/odd/a.wav", waveBytes(std::vector<float>(1000, 0.5f)));
    writer.addFile("wt/empty/a.wav", std::vector<uint8_t>{});
    writer.addFile("wt/good/a.wav", waveBytes({0.5f, -0.5f, 0.25f, 1.0f, -1.0f, 0.0f}, 2, true));
    open();
    std::vector<float> samples;
    const struct {
        const char* name;
        std::string message;
    } failing[] = {
        {"none", "No wave files in " + path("wt/none")},
        {"two", "More than one wave file in " + path("wt/two")},
        {"text", "Failed to open " + path("wt/text/a.wav")},
        {"empty", "Failed to open " + path("wt/empty/a.wav")},
        {"tag", path("wt/tag/a.wav") + " bad format"},
        {"odd", path("wt/odd/a.wav") + " size not power of 2"},
    };
    for (const auto& c : failing) {
        EXPECT_FALSE(readWaveFile(archive, table(c.name), samples, true)) << c.name;
        EXPECT_EQ(capture.last(), c.message);
    }
    // The last argument asks for a power of two. Without it the same 1000 samples are accepted.
    EXPECT_TRUE(readWaveFile(archive, table("odd"), samples, false));
    EXPECT_EQ(samples.size(), 1000u);
    // A stereo file gives its left channel.
    ASSERT_TRUE(readWaveFile(archive, table("good"), samples, false));
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_NEAR(samples[0], 0.5f, 1e-4f);
    EXPECT_NEAR(samples[1], 0.25f, 1e-4f);
    // -1 was stored as -32767, so it may come back slightly short of full scale; the tolerance
    // covers that.
    EXPECT_NEAR(samples[2], -1.0f, 1e-4f);
}

TEST_F(Folders, SingleFileTableCutIntoFrames) {
    writer.addFile("wt/0/wtinfo.txt", std::string_view("Max=256\nSingleWAV=256\n"));
    // 4096 samples cut at 256 give the 16 frames expected below.
    writer.addFile("wt/0/all.wav", waveBytes(sines(16, 256)));
    writer.addFile("wt/1/wtinfo.txt",
                   std::string_view("Max=256\nSingleWAV=256\nReverseIndex=1\nCoarseTuneDown=12\n"));
    writer.addFile("wt/1/all.wav", waveBytes(sines(16, 256)));
    writer.addFile("wt/2/wtinfo.txt", std::string_view("Max=256\nSingleWAV=256\n"));
    // 300 samples are not a whole number of 256-sample frames.
    writer.addFile("wt/2/all.wav", waveBytes(sines(1, 300)));
    open();
    Wavetable forward, reversed, bad;
    ASSERT_TRUE(loadWavetableFolder(archive, table("0"), forward));
    ASSERT_TRUE(loadWavetableFolder(archive, table("1"), reversed));
    EXPECT_EQ(forward.frameCount(), 16);
    // Level sizes double from 4, so level 6 has 4 * 64 = 256 points, the full size.
    EXPECT_NEAR(harmonic(forward.levelData(0, 6), 256, 1), 1.0, 1e-4);
    // Reversed, the first frame is the last of the file, which holds 16 cycles.
    EXPECT_NEAR(harmonic(reversed.levelData(0, 6), 256, 16), 1.0, 1e-4);
    // Twelve semitones down are stored as one octave, -1.
    EXPECT_EQ(reversed.header()->coarseTune, -1.0f);
    EXPECT_EQ(forward.header()->coarseTune, 0.0f);
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_FALSE(loadWavetableFolder(archive, table("2"), bad));
    EXPECT_EQ(capture.last(), "Bad wave file size in " + path("wt/2"));
}

TEST_F(Folders, FrameFolderTable) {
    writer.addFile(
        "wt/0/wtinfo.txt",
        std::string_view("Max=64\nMin=8\nPitch1024=12000\nLinStart=12\nLinFull=24\nAttenuationCurve=1\n"));
    for (int f = 0; f < 3; ++f)
        writer.addFile("wt/0/" + std::to_string(f) + "/frame.wav", waveBytes(sines(1, 64 << (f % 2))));
    writer.addFile("wt/1/wtinfo.txt", std::string_view("Max=64\nReverseIndex=1\n"));
    writer.addFile("wt/1/0/frame.wav", waveBytes(sines(1, 64)));
    writer.addFile("wt/2/wtinfo.txt", std::string_view("Max=64\n"));
    writer.addFile("wt/2/0/frame.wav", waveBytes(sines(1, 48)));
    writer.addFile("wt/3/wtinfo.txt", std::string_view("Max=64\n"));
    writer.addFile("wt/3/0/frame.wav", waveBytes(sines(1, 64)));
    writer.addFile("wt/3/2/frame.wav", waveBytes(sines(1, 64)));
    open();
    Wavetable t;
    ASSERT_TRUE(loadWavetableFolder(archive, table("0"), t));
    EXPECT_EQ(t.frameCount(), 3);
    EXPECT_FLOAT_EQ(t.header()->referencePitch[1], 9.0f);
    // The header keeps a straight line instead of the two settings: 12 and 24 semitones become one
    // and two octaves, where the line must give 0 and 1.
    EXPECT_NEAR(t.header()->linSlope * (11.982f - 1.0f) + t.header()->linOffset, 0.0f, 1e-5f);
    EXPECT_NEAR(t.header()->linSlope * (11.982f - 2.0f) + t.header()->linOffset, 1.0f, 1e-5f);
    EXPECT_NEAR(harmonic(t.levelData(1, 4), 64, 1), 1.0, 1e-4); // a 128-sample frame, same cycle
    // By doubling from 4, level 0 would have four points, but Min=8 keeps it at eight. The
    // attenuation curve lowers it by 6 dB, to about 0.501.
    EXPECT_NEAR(harmonic(t.levelData(2, 0), 8, 1), std::pow(10.0, -6.0 / 20.0), 1e-4);
    EXPECT_TRUE(capture.messages().empty());

    Wavetable refused;
    EXPECT_FALSE(loadWavetableFolder(archive, table("1"), refused));
    EXPECT_EQ(capture.last(), "ReverseIndex is not supported for single WAVs in " + path("wt/1"));
    EXPECT_FALSE(loadWavetableFolder(archive, table("2"), refused));
    EXPECT_EQ(capture.last(), path("wt/2/0/frame.wav") + " size not power of 2");
    EXPECT_FALSE(loadWavetableFolder(archive, table("3"), refused));
    EXPECT_EQ(capture.last(), "Missing 1 in " + path("wt/3"));
    // Three refused loads into the same table have left nothing behind in it.
    EXPECT_TRUE(refused.isEmpty());
}

TEST_F(Folders, FormantFolders) {
    writer.addFile("wt/0/wtinfo.txt", std::string_view("Max=64\nFormants=2\n"));
    writer.addFile("wt/0/0/hi.wav", waveBytes(sines(2, 64)));
    // Each formant file holds two frames, so 64 samples make frames of 32, half the size of those
    // in folder 0.
    writer.addFile("wt/0/1/lo.wav", waveBytes(sines(2, 32)));
    writer.addFile("wt/1/wtinfo.txt", std::string_view("Max=64\nFormants=2\n"));
    writer.addFile("wt/1/0/hi.wav", waveBytes(sines(2, 64)));
    // The same frame size as folder 0, which makes the loader refuse the set; the folders must
    // differ in size.
    writer.addFile("wt/1/1/lo.wav", waveBytes(sines(2, 64)));

    open();
    Wavetable t;
    ASSERT_TRUE(loadWavetableFolder(archive, table("0"), t));
    EXPECT_EQ(t.frameCount(), 2);
    EXPECT_EQ(t.header()->singleSource, 0);
    // Level 3 has 32 points, and frame 1 carries the second harmonic.
    EXPECT_NEAR(harmonic(t.levelData(1, 3), 32, 2), 1.0, 1e-4);

    Wavetable refused;
    EXPECT_FALSE(loadWavetableFolder(archive, table("1"), refused));
    EXPECT_EQ(capture.last(), "Error loading wavetable " + path("wt/1"));
}

TEST_F(Folders, HugeSizesAreRefusedBeforeAnythingIsRead) {
    // Eighty bytes of settings once made one table allocate up to a gigabyte and transform 2^24
    // points per level. Each folder's material would load at a sane size: the settings alone
    // refuse it, before a wave is read or a block allocated.
    const char* infos[] = {"Max=65536\nOversample=1024\nSingleWAV=16\n",
                           "Max=2048\nOversample=8192\nSingleWAV=16\n",
                           "Oversample=4\nMax=65536\nSingleWAV=16\n"};
    for (int i = 0; i < 3; ++i) {
        // The product is checked whichever key comes last, and the message names Oversample even
        // where Max is the line that goes too far.
        writer.addFile("wt/" + std::to_string(i) + "/wtinfo.txt", std::string_view(infos[i]));
        // Four frames of 16 samples fit the SingleWAV setting, so the wave itself gives no ground
        // for refusal.
        writer.addFile("wt/" + std::to_string(i) + "/a.wav", waveBytes(sines(4, 16)));
    }
    open();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(infos[i]);
        Wavetable t;
        EXPECT_FALSE(loadWavetableFolder(archive, table(std::to_string(i)), t));
        EXPECT_EQ(capture.last(), "Oversample is too big in wtinfo.txt");
        EXPECT_TRUE(t.isEmpty());
        // No block may be held either, which an empty table alone would not show.
        EXPECT_EQ(t.blockBytes(), 0u);
    }
}

} // namespace
