// The factory archive that the build generates into the share folder, loaded as the application
// loads it.
#include "gp/FilePath_GP.h"
#include "synth/modules/MonolythArchiveWriter_DSP.h"
#include "synth/modules/MonolythArchive_DSP.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/NoiseTable_DSP.h"
#include "synth/modules/RealFft_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace OV::HALVION;
using TableTest::MessageCapture;
using TableTest::TempFolder;

// Loads the built archive through the loader the application uses and checks the counts, names and
// signals that come out. The Factory tests read one set of process-wide tables, loaded before the
// first of them and released after the last. The FactoryArchive tests open the archive themselves,
// and the two that fill those tables release them before they end. One of these counts the wave
// files on its own to check the shape loaders, another loads a copy with a wavetable missing, and
// the last hands one wave file to an outside tool.
const std::filesystem::path factoryFolder = std::filesystem::path(OV_SHARE_DIR) / "Orvalis" / "Halvion";

class Factory : public ::testing::Test {
protected:
    // The messages are copied before the menu order is built, so the list holds what the load
    // itself reported. The members are static because gtest makes a new fixture object for each
    // test.
    static void SetUpTestSuite() {
        MessageCapture capture;
        loaded = loadStaticTables(factoryFolder);
        messages = capture.messages();
        buildWavetableOrder();
    }
    static void TearDownTestSuite() { releaseStaticTables(); }

    static bool loaded;
    static std::vector<std::string> messages;
};
bool Factory::loaded = false;
std::vector<std::string> Factory::messages;

TEST_F(Factory, LoadsWithEveryCountMet) {
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(messages.empty());
    EXPECT_GE(wavetableCount(), minimumWavetables);
    EXPECT_GE(noiseTableCount(), minimumNoiseTables);
    EXPECT_GE(performerShapeCount(), minimumPerformerShapes);
    EXPECT_GE(lfoShapeCount(), minimumLfoShapes);
    EXPECT_GE(envelopeShapeCount(), minimumEnvelopeShapes);
    // Every archive table the menus name is there; 85 and 87 are the built-in pulse-saw kinds.
    for (int32_t id : wavetableOrder().order)
        if (id < minimumWavetables) {
            // With a minimum of 85, ids 0 to 84 are looked up here and the built-in kinds fall
            // outside the range.
            EXPECT_NE(wavetableAt(id), nullptr) << id;
        }
}

TEST_F(Factory, TheKnownFolderFindsTheArchive) {
    const auto shared = OV::GP::getProgramFilesCommonX86MakerFolder() / "Halvion" / tableArchiveFileName;
    // This has to be an assertion, as equivalent reports an error for a missing path. It compares
    // file identity: a link to the factory archive passes, a copy with the same bytes does not.
    ASSERT_TRUE(std::filesystem::exists(shared));
    EXPECT_TRUE(std::filesystem::equivalent(shared, factoryFolder / tableArchiveFileName));
}

// Harmonic magnitudes of a level.
std::vector<double> harmonics(const float* level, int32_t n) {
    // The transform overwrites its input, and the tables are shared by all Factory tests, so it
    // works on a copy.
    std::vector<float> copy(level, level + n);
    // The transform takes the exponent, 11 for 2048 samples. The cast truncates, so n has to be a
    // power of two.
    realFftInPlace(copy.data(), static_cast<int32_t>(std::log2(n)), true);
    std::vector<double> out(static_cast<size_t>(n / 2), 0.0);
    // Harmonic h lies at 2h (real) and 2h + 1 (imaginary). Entry 0 stays 0, so the result says
    // nothing about a DC offset.
    for (int h = 1; h < n / 2; ++h)
        out[static_cast<size_t>(h)] =
            std::hypot(copy[static_cast<size_t>(2 * h)], copy[static_cast<size_t>(2 * h + 1)]);
    return out;
}

TEST_F(Factory, EveryWavetableIsAnAudibleBandLimitedSweep) {
    ASSERT_TRUE(loaded);
    for (int32_t id = 0; id < wavetableCount(); ++id) {
        const Wavetable* table = wavetableAt(id);
        ASSERT_NE(table, nullptr) << id;
        const int32_t frames = table->frameCount();
        EXPECT_GE(frames, 8) << id;
        double peak = 0.0, energy = 0.0;
        for (int32_t f = 0; f < frames; ++f) {
            for (int32_t level = 0; level <= 14; ++level) {
                const float* s = table->levelData(f, level);
                const int32_t n = table->levelLength(level);
                // The range starts one sample before the level and ends four past it, so these
                // extra samples must exist and be finite too.
                for (int32_t i = -1; i < n + 4; ++i) {
                    ASSERT_TRUE(std::isfinite(s[i])) << id;
                    peak = std::max(peak, static_cast<double>(std::fabs(s[i])));
                }
            }
            const float* top = table->levelData(f, 9);
            for (int32_t i = 0; i < table->levelLength(9); ++i)
                energy += static_cast<double>(top[i]) * top[i];
        }
        EXPECT_LT(peak, 2.0) << id;
        // This is the mean square over all frames at level 9; 1e-3 corresponds to an RMS of about
        // 0.032.
        EXPECT_GT(energy / frames / table->levelLength(9), 1e-3) << id; // not silent

        // Level 0 plays at the top of the range: nothing but the fundamental.
        const auto low = harmonics(table->levelData(frames / 2, 0), table->levelLength(0));
        for (size_t h = 2; h < low.size(); ++h)
            EXPECT_LT(low[h], 1e-4) << id << " harmonic " << h;

        // Some frame differs from the first: the table sweeps.
        const float* first = table->levelData(0, 9);
        double difference = 0.0;
        for (int32_t f = 1; f < frames; ++f) {
            const float* other = table->levelData(f, 9);
            double d = 0.0;
            for (int32_t i = 0; i < table->levelLength(9); ++i)
                d += std::fabs(first[i] - other[i]);
            // The largest mean difference counts, so a single frame that departs from the first is
            // enough.
            difference = std::max(difference, d);
        }
        EXPECT_GT(difference / table->levelLength(9), 1e-3) << "table " << id;
    }
}

TEST_F(Factory, NoiseTablesAndShapes) {
    ASSERT_TRUE(loaded);
    for (int32_t i = 0; i < noiseTableCount(); ++i) {
        const NoiseTable* noise = noiseTableAt(i);
        ASSERT_NE(noise, nullptr);
        EXPECT_EQ(noise->size(), 131072) << i;
        double sum = 0.0;
        for (int32_t k = 0; k < noise->size(); ++k)
            sum += static_cast<double>(noise->samples()[k]) * noise->samples()[k];
        EXPECT_GT(std::sqrt(sum / noise->size()), 0.02) << i;
        // The samples just outside the table wrap round: index -1 repeats the last one and index
        // size() the first, so a read across the seam needs no special case.
        EXPECT_EQ(noise->samples()[-1], noise->samples()[noise->size() - 1]);
        EXPECT_EQ(noise->samples()[noise->size()], noise->samples()[0]);
    }
    EXPECT_EQ(lfoShapeAt(0)->name, "Standard Sine");
    // The two-digit prefixes make string order agree with numeric order, as "09. " sorts before
    // "10. ".
    for (int32_t i = 5; i < lfoShapeCount(); ++i)
        EXPECT_LT(lfoShapeAt(i - 1)->name, lfoShapeAt(i)->name);
    // Stored sounds name an LFO curve by its position: the curves that came first keep theirs, and the
    // shape menus' 31 positions are all filled.
    static const char* const storedLfoCurves[] = {
        "Bounce",    "Chaos A",      "Chaos B",   "Cosine",          "Double Sine",    "Exp Down",
        "Exp Up",    "Half Sine",    "Heartbeat", "Log Down",        "Log Up",         "Pulse 10",
        "Pulse 25",  "Ramp Down",    "Ramp Up",   "Random Steps 16", "Random Steps 8", "S-Curve",
        "Shark Fin", "Sine Squared", "Spike",     "Stairs 4",        "Stairs 8",       "Trapezoid",
        "Triangle",  "Triple Hump",  "Wobble",    "Zigzag"};
    // The count is exact, so an added curve fails here just as a lost one does.
    ASSERT_EQ(lfoShapeCount(), standardLfoShapeCount + 31);
    for (int32_t i = standardLfoShapeCount; i < lfoShapeCount(); ++i) {
        const std::string& name = lfoShapeAt(i)->name;
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02d. ", static_cast<int>(i - standardLfoShapeCount + 1));
        EXPECT_EQ(name.substr(0, lfoShapePrefixLength), prefix);
        const size_t k = static_cast<size_t>(i - standardLfoShapeCount);
        // The 28 stored names cover k = 0 to 27. The last three positions are held to their number
        // prefix alone, so their curves may be renamed.
        if (k < std::size(storedLfoCurves)) {
            EXPECT_EQ(name.substr(lfoShapePrefixLength), storedLfoCurves[k]);
        }
    }
    auto within = [](const MotionShape* shape, float lo, float hi) {
        // The negated comparison also rejects NaN, which a test for p < lo or p > hi would let
        // through.
        for (float p : shape->points)
            if (!(p >= lo && p <= hi)) return false;
        return true;
    };
    for (int32_t i = 0; i < lfoShapeCount(); ++i)
        EXPECT_TRUE(within(lfoShapeAt(i), -1.0f, 1.0f)) << lfoShapeAt(i)->name;
    for (int32_t i = 0; i < envelopeShapeCount(); ++i) {
        EXPECT_TRUE(within(envelopeShapeAt(i), 0.0f, 1.0f)) << envelopeShapeAt(i)->name;
        // The running number of the prefix is the shape's position, which stored sounds refer to.
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02d. ", static_cast<int>(i + 1));
        EXPECT_EQ(envelopeShapeAt(i)->name.substr(0, envelopeShapePrefixLength), prefix);
        // A bare prefix would pass the check above, so some text must follow it.
        EXPECT_GT(envelopeShapeAt(i)->name.size(), envelopeShapePrefixLength);
    }
    for (int32_t i = 0; i < performerShapeCount(); ++i)
        EXPECT_TRUE(within(performerShapeAt(i), 0.0f, 1.0f)) << performerShapeAt(i)->name;
}

// Copies every entry of an archive directory into the writer, except the directories `skip` refuses.
void copyTree(MonolythArchive& archive, const MonolythDirectory& directory, const std::string& prefix,
              MonolythArchiveWriter& writer, const std::function<bool(const std::string&)>& skip) {
    // Files of this level come first, then each subdirectory by recursion. Each level has its own
    // cursors, so the recursion doesn't disturb the caller's position.
    MonolythCursor files(directory);
    MonolythFile file;
    while (files.nextFile(file)) {
        std::vector<uint8_t> bytes(file.size());
        if (OV::GP::IStorage* storage = archive.openFile(file)) {
            storage->read(bytes.data(), bytes.size());
            archive.closeFile(file);
        }
        writer.addFile(prefix + file.name(), std::move(bytes));
    }
    MonolythCursor directories(directory);
    MonolythDirectory sub;
    while (directories.nextDirectory(sub)) {
        // The prefix already holds the parents, so just the last component is added: "wt/" and a
        // directory 12 give "wt/12". The filter sees this full path, and a refusal drops the whole
        // subtree.
        const std::string path = prefix + sub.path().filename().string();
        if (skip(path)) continue;
        // Added before its contents, which also keeps a directory that has none.
        writer.addDirectory(path);
        copyTree(archive, sub, path + "/", writer, skip);
    }
}

// The wave files of an archive entry, counted by walking it.
int32_t waveFilesIn(MonolythArchive& archive, const MonolythDirectory& root, const char* name) {
    MonolythDirectory directory;
    // A missing entry gives -1, distinct from an entry without wave files; the caller's check for
    // more than 0 stops on both.
    if (!archive.findDirectory(root, name, directory)) return -1;
    const MonolythSearchFilter::ExtFilter wav("wav");
    return archive.countFiles(directory, &wav);
}

TEST(FactoryArchive, EachShapeLoaderTakesEveryShapeOfItsEntry) {
    MonolythArchive archive;
    ASSERT_TRUE(archive.open(factoryFolder / tableArchiveFileName));
    MonolythDirectory root;
    ASSERT_TRUE(archive.rootDirectory(root));
    MessageCapture capture;
    // The member front is the number of shapes the loader puts ahead of those from the archive,
    // which is nonzero for the LFO alone.
    struct Case {
        const char* entry;
        bool (*load)(MonolythArchive&, const MonolythDirectory&);
        int32_t (*count)();
        int32_t front, minimum;
    };
    const Case cases[] = {
        {"pt", loadPerformerShapes, performerShapeCount, 0, minimumPerformerShapes},
        {"lfot", loadLfoShapes, lfoShapeCount, standardLfoShapeCount, minimumLfoShapes},
        {"envt", loadEnvelopeShapes, envelopeShapeCount, 0, minimumEnvelopeShapes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const int32_t files = waveFilesIn(archive, root, c.entry);
        ASSERT_GT(files, 0);
        EXPECT_TRUE(c.load(archive, root));
        // Equality shows that no file was passed over: a loader that dropped one bad shape could
        // still meet the minimum.
        EXPECT_EQ(c.count(), c.front + files);
        EXPECT_GE(c.count(), c.minimum);
    }
    EXPECT_TRUE(capture.messages().empty());
    releaseStaticTables();
}

TEST(FactoryArchive, OneWavetableShortIsRefusedWithTheReinstallMessage) {
    TempFolder folder;
    {
        // The inner block ends the life of the source archive and the writer before the load of
        // the copy starts.
        MonolythArchive archive;
        ASSERT_TRUE(archive.open(factoryFolder / tableArchiveFileName));
        MonolythDirectory root;
        ASSERT_TRUE(archive.rootDirectory(root));
        // Keep wavetables 0 to 83: one short of what the loader requires.
        const auto beyondTheMinimum = [](const std::string& path) {
            // Paths outside "wt/" are kept whatever their names.
            if (path.rfind("wt/", 0) != 0 || path.size() <= 3) return false;
            const std::string number = path.substr(3);
            // The digit test comes first because stoi throws on text without a number. "wt/83" is
            // kept and "wt/84" is refused.
            return number.find_first_not_of("0123456789") == std::string::npos &&
                   std::stoi(number) >= minimumWavetables - 1;
        };
        MonolythArchiveWriter writer;
        copyTree(archive, root, "", writer, beyondTheMinimum);
        ASSERT_TRUE(writer.writeFile(folder / tableArchiveFileName));
    }
    MessageCapture capture;
    // The load is started and finished through a future, as at application start. Messages and
    // counts are read after the finish call, when the result is in.
    std::future<bool> loading = startStaticTableLoad(folder.path());
    EXPECT_FALSE(finishStaticTableLoad(loading));
    EXPECT_EQ(
        capture.messages(),
        std::vector<std::string>{"Halvion couldn't find resource files. Please reinstall the application."});
    // The 84 wavetables read before the refusal stay in place and the noise tables were never
    // reached, so a failed load needs its release too.
    EXPECT_EQ(wavetableCount(), minimumWavetables - 1);
    EXPECT_EQ(noiseTableCount(), 0);
    releaseStaticTables();
}

TEST(FactoryArchive, ItsWaveFilesReadInSox) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    TempFolder folder;
    MonolythArchive archive;
    ASSERT_TRUE(archive.open(factoryFolder / tableArchiveFileName));
    MonolythDirectory root, wt, table;
    MonolythFile file;
    ASSERT_TRUE(archive.rootDirectory(root));
    ASSERT_TRUE(archive.findDirectory(root, "wt", wt));
    ASSERT_TRUE(archive.findDirectory(wt, "0", table));
    ASSERT_TRUE(archive.findFile(table, "frames.wav", file));
    std::vector<uint8_t> bytes(file.size());
    OV::GP::IStorage* storage = archive.openFile(file);
    ASSERT_NE(storage, nullptr);
    ASSERT_EQ(storage->read(bytes.data(), bytes.size()), bytes.size());
    archive.closeFile(file);
    const auto wav = folder / "frames.wav";
    TableTest::writeBytes(wav, bytes);

    // Returns what the command prints, with its newline. If the pipe can't be opened the string is
    // empty and the comparisons below fail.
    auto run = [](const std::string& command) {
        std::string out;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                out += buffer;
            ::pclose(pipe);
        }
        return out;
    };
    const std::string quoted = "'" + wav.string() + "'";
    EXPECT_EQ(run("sox --i -r " + quoted), "44100\n");
    EXPECT_EQ(run("sox --i -c " + quoted), "1\n");
    // 16 x 2048 = 32768 samples per channel, and the file has one channel.
    EXPECT_EQ(run("sox --i -s " + quoted), std::to_string(16 * 2048) + "\n");
    EXPECT_EQ(run("sox --i -b " + quoted), "16\n");
}

} // namespace
