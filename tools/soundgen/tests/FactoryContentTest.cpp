// The factory content as the build makes it: every sound loads through the instrument and plays a held C3
// cleanly at 44.1 kHz, its columns carry the recipe's attributes, the generator writes the same bytes on
// every run, and a recipe with an unknown name stops it with the recipe's file and line.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "tools/soundgen/Recipe_SOUNDGEN.h"
#include "tools/soundgen/Render_SOUNDGEN.h"

#include <gtest/gtest.h>

#include "framework/FileDialog_UIA.h"
#include "gp/MessageBox_GP.h"
#include "soundlib/ColumnTable_SND.h"
#include "soundlib/DBScanPacing_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "synth/instrument/MidiControllerMap_HALVION.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/ModulatorPresets_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"
#include "testing/ShellWord.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace OV::SOUNDGEN::TESTS {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> filesBelow(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == extension) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The offset of the first byte in which the two differ (npos when they are the same bytes).
size_t firstDifference(const std::string& a, const std::string& b) {
    const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (at == a.end() && a.size() == b.size()) return std::string::npos;
    return static_cast<size_t>(at - a.begin());
}

fs::path scratch(const std::string& name) {
    const char* base = std::getenv("OV_TEST_TMP");
    const fs::path folder = fs::path(base ? base : fs::temp_directory_path().string()) /
                            ("soundgen_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

struct GeneratorRun {
    int status = -1;
    std::string output;
};

GeneratorRun runGenerator(const fs::path& recipes, const fs::path& out) {
    using OV::TESTING::shellWord;
    const std::string command = shellWord(OV_SOUNDGEN) + " " + shellWord(recipes.string()) + " " +
                                shellWord(OV_PARAMETER_HEADER) + " " + shellWord(OV_SHAPE_MANIFEST) + " " +
                                shellWord(out.string()) + " 2>&1";
    GeneratorRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 512> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// One instrument for all the sounds: starting it loads the tables and opens a database.
class FactorySounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rig = new RenderRig();
        started = rig->start();
    }
    static void TearDownTestSuite() {
        delete rig;
        rig = nullptr;
    }
    inline static RenderRig* rig = nullptr;
    inline static bool started = false;
};

double dB(double linear) {
    return 20.0 * std::log10(std::max(linear, 1e-12));
}

// The RMS level of the loudest 100 ms (windows half overlapping) of interleaved stereo.
double loudestRmsDb(const std::vector<float>& samples) {
    const size_t window = static_cast<size_t>(0.1 * renderRate) * 2;
    double loudest = 0.0;
    for (size_t start = 0; start + window <= samples.size(); start += window / 2) {
        double squares = 0.0;
        for (size_t i = start; i < start + window; ++i)
            squares += static_cast<double>(samples[i]) * samples[i];
        loudest = std::max(loudest, squares / static_cast<double>(window));
    }
    return dB(std::sqrt(loudest));
}

// What a held C3 (note 60, velocity 100) must sound like: no sample above -1 dBFS; the loudest 100 ms of
// the two held seconds between -40 dBFS (a short percussive hit) and -14 dBFS (the factory sounds sit near
// -20); and a silent half second, below -80 dBFS, within eight seconds of the release.
constexpr double peakCeiling = -1.0;
constexpr double loudestFloor = -40.0;
constexpr double loudestCeiling = -14.0;
constexpr double silence = -80.0;
constexpr double longestTail = 8.0;
constexpr double quietPart = 0.5;

// One case per factory sound, named after its file, so that each runs (and may fail) on its own.
class HeldC3 : public FactorySounds, public ::testing::WithParamInterface<fs::path> {};

TEST_P(HeldC3, PlaysCleanlyAndEndsAfterItsRelease) {
    ASSERT_TRUE(started);
    constexpr double hold = 2.0;
    ASSERT_TRUE(rig->load(GetParam()));
    const std::vector<float> samples = rig->renderHeldNote(60, hold, 0.0);
    double peak = 0.0;
    bool finite = true;
    for (const float s : samples) {
        finite = finite && std::isfinite(s);
        peak = std::max(peak, std::fabs(static_cast<double>(s)));
    }
    // The release, half a second at a time, until a half second is silent or the longest tail is over.
    double released = 0.0;
    double partPeak = 1.0;
    while (released < longestTail && dB(partPeak) >= silence) {
        partPeak = 0.0;
        for (const float s : rig->renderSeconds(quietPart)) {
            finite = finite && std::isfinite(s);
            partPeak = std::max(partPeak, std::fabs(static_cast<double>(s)));
            peak = std::max(peak, std::fabs(static_cast<double>(s)));
        }
        released += quietPart;
    }
    EXPECT_TRUE(finite);
    EXPECT_LT(dB(peak), peakCeiling);
    const double loudestRms = loudestRmsDb(samples);
    EXPECT_GT(loudestRms, loudestFloor);
    EXPECT_LT(loudestRms, loudestCeiling);
    EXPECT_LT(dB(partPeak), silence) << "the note still sounds " << longestTail << " s after its release";
}

// The browser's sounds below Sounds/, then the default sound at the top of the factory folder.
std::vector<fs::path> factorySoundFiles() {
    std::vector<fs::path> files = filesBelow(fs::path(OV_FACTORY_CONTENT) / "Sounds", ".ohsv");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(OV_FACTORY_CONTENT, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".ohsv") files.push_back(entry.path());
    return files;
}

std::string caseName(const ::testing::TestParamInfo<fs::path>& info) {
    const fs::path sounds = fs::path(OV_FACTORY_CONTENT) / "Sounds";
    const fs::path below =
        info.param.parent_path() == fs::path(OV_FACTORY_CONTENT) ? fs::path(OV_FACTORY_CONTENT) : sounds;
    std::string name = fs::relative(info.param, below).replace_extension().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(FactorySounds, HeldC3, ::testing::ValuesIn(factorySoundFiles()), caseName);

// Each sound recipe with the file it becomes. Only the names and attributes are read: wavetable lines are
// left out, so the reader needs no more than the parameter names and the taxonomy.
std::vector<std::pair<SoundRecipe, fs::path>> soundRecipes() {
    std::map<std::string, int> parameters;
    std::string error;
    EXPECT_TRUE(readParameterNames(OV_PARAMETER_HEADER, parameters, error)) << error;
    Vocabulary names;
    names.parameters = parameters;
    names.sources = modulationSourceNames();
    addTaxonomy(names);
    const fs::path recipes = fs::path(OV_FACTORY_RECIPES) / "sounds";
    const fs::path copies = scratch("recipes");
    std::vector<std::pair<SoundRecipe, fs::path>> out;
    for (const fs::path& file : filesBelow(recipes, ".txt")) {
        std::ifstream in(file);
        std::ostringstream kept;
        for (std::string line; std::getline(in, line);)
            kept << (line.rfind("wavetable", 0) == 0 ? "" : line) << "\n";
        const fs::path copy = copies / file.filename();
        std::ofstream(copy) << kept.str();
        SoundRecipe recipe;
        EXPECT_TRUE(readSoundRecipe(copy, names, recipe, error)) << error;
        const fs::path sound = fs::path(OV_FACTORY_CONTENT) / "Sounds" /
                               fs::relative(file, recipes).parent_path() / (recipe.name + ".ohsv");
        out.emplace_back(std::move(recipe), sound);
    }
    return out;
}

// The values a column of the recipe's row must hold. The file keeps one flat set of attributes; a column
// shows each of them that is among its values, so a name two columns share ("Bass" is a type and a mode)
// shows in both.
std::vector<std::string> expectedColumn(const SoundRecipe& recipe, const char* column) {
    std::set<std::string> all(recipe.types.begin(), recipe.types.end());
    all.insert(recipe.subTypes.begin(), recipe.subTypes.end());
    all.insert(recipe.modes.begin(), recipe.modes.end());
    std::vector<std::string> want;
    for (const std::string& name : all)
        if (OV::SND::allowedColumnValues(column).count(name) != 0) want.push_back(name);
    return want;
}

// An enum-set value as stored: "{", a length byte (the name's length + 39), the name, "}" per name.
std::vector<std::string> decodedEnumSet(const std::string& value) {
    std::vector<std::string> names;
    for (size_t at = value.find('{'); at != std::string::npos && at + 1 < value.size();
         at = value.find('{', at)) {
        const size_t length = static_cast<unsigned char>(value[at + 1]) - 39u;
        names.push_back(value.substr(at + 2, length));
        at += 2 + length;
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FactorySounds, TheColumnsOfEverySoundCarryItsRecipesNameAndAttributes) {
    ASSERT_TRUE(started);
    const auto recipes = soundRecipes();
    ASSERT_FALSE(recipes.empty());
    for (const auto& [recipe, sound] : recipes) {
        SCOPED_TRACE(sound.string());
        OV::HALVION::HalvionInstrument& document = rig->instrument();
        ASSERT_EQ(document.loadFromFile(sound, true), OV::SND::DBSoundFile::FileDone);
        std::string text;
        EXPECT_TRUE(document.getText("doc_name", text));
        EXPECT_EQ(text, recipe.name);
        EXPECT_TRUE(document.getText("Author", text));
        EXPECT_EQ(text, "Orvalis");
        EXPECT_TRUE(document.getText("Vendor", text));
        EXPECT_EQ(text, "Orvalis");
        for (const char* column : {"VP_Type", "VP_SubType", "VP_Mode"}) {
            std::vector<std::string> stored;
            EXPECT_TRUE(document.getList(column, stored));
            std::sort(stored.begin(), stored.end());
            EXPECT_EQ(stored, expectedColumn(recipe, column)) << column;
        }
        // The recipe's colour, or the database's "White" of a sound without one.
        std::vector<std::string> colour;
        EXPECT_TRUE(document.getList("Color", colour));
        EXPECT_EQ(colour, std::vector<std::string>{recipe.colour.empty() ? "White" : recipe.colour});
    }
}

// A full rescan of the factory sounds, as the first start runs it, gives every sound a row with its
// recipe's name and attributes, bank "Factory" and vendor "Orvalis"; read back with the sqlite3 tool.
TEST_F(FactorySounds, AFullRescanGivesEverySoundARowWithItsRecipesAttributes) {
    ASSERT_TRUE(started);
    OV::SND::PresetManagerDB* database = rig->instrument().getDatabase();
    ASSERT_NE(database, nullptr);
    ASSERT_TRUE(OV::SND::addContentFolder(*database, fs::path(OV_FACTORY_CONTENT) / "Sounds"));
    OV::SND::ZeroScanPacing pacing;
    database->setScanPacing(&pacing);
    ASSERT_TRUE(database->startRescan(2));
    for (int i = 0; i < 60000 && database->getScanType() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    database->stopScan(false);
    database->setScanPacing(nullptr);

    const fs::path file =
        OV::SND::PresetManagerDB::getLibraryFolder() / OV::SND::PresetManagerDB::getDatabaseFileName(true);
    const fs::path dump = scratch("rows") / "rows.txt";
    // One line per row, fields separated by tabs (an enum set's length bytes are 40 and above).
    const std::string command =
        "sqlite3 -tabs '" + file.string() +
        "' 'SELECT DocPath, doc_name, Bankname, Vendor, VP_Type, VP_SubType, VP_Mode FROM "
        "OVPresetMgrTable;' > '" +
        dump.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::map<fs::path, std::vector<std::string>> rows;
    std::ifstream in(dump);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream split(line);
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        fields.resize(7);
        rows[fs::path(fields[0])] = fields;
    }
    for (const auto& [recipe, sound] : soundRecipes()) {
        SCOPED_TRACE(sound.string());
        const auto row = rows.find(sound);
        ASSERT_NE(row, rows.end());
        const std::vector<std::string>& f = row->second;
        EXPECT_EQ(f[1], recipe.name);
        EXPECT_EQ(f[2], "Factory");
        EXPECT_EQ(f[3], "Orvalis");
        EXPECT_EQ(decodedEnumSet(f[4]), expectedColumn(recipe, "VP_Type"));
        EXPECT_EQ(decodedEnumSet(f[5]), expectedColumn(recipe, "VP_SubType"));
        EXPECT_EQ(decodedEnumSet(f[6]), expectedColumn(recipe, "VP_Mode"));
    }
}

// The factory's modulator presets and MIDI setups are listed from the factory folders the program reads
// and load whole through the program's own readers.
TEST_F(FactorySounds, EveryFactoryPresetAndMidiSetupIsListedAndReadsWhole) {
    ASSERT_TRUE(started);
    using OV::HALVION::PresetKind;
    OV::HALVION::HalvionAudio& engine = OV::HALVION::HalvionInstrumentTestProbe::engine(rig->instrument());
    struct Kind {
        PresetKind kind;
        std::function<bool(const std::string&)> read;
    };
    const Kind kinds[] = {
        {PresetKind::envelope,
         [&](const std::string& name) {
             return OV::HALVION::readEnvelopePreset(name, engine.envelope(0), false);
         }},
        {PresetKind::lfo,
         [&](const std::string& name) {
             return OV::HALVION::readLfoPreset(name, engine.lfoMotion(0), false);
         }},
        {PresetKind::stepper,
         [&](const std::string& name) {
             return OV::HALVION::readStepperPreset(name, engine.stepperMotion(3), false);
         }},
        {PresetKind::performer,
         [&](const std::string& name) {
             return OV::HALVION::readPerformerPreset(name, engine.performerMotion(2), false);
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(OV::HALVION::presetExtension(k.kind));
        std::vector<std::string> names;
        OV::HALVION::listPresets(k.kind, false, names);
        EXPECT_FALSE(names.empty());
        for (const std::string& name : names)
            EXPECT_TRUE(k.read(name)) << name;
    }
    std::vector<std::string> setups;
    rig->instrument().midiControllerMap()->listMidiControllerFiles(setups, false);
    std::sort(setups.begin(), setups.end());
    EXPECT_EQ(setups, (std::vector<std::string>{"Eight Knobs", "General"}));
    for (const std::string& name : setups)
        EXPECT_TRUE(rig->instrument().midiControllerMap()->readMidiControllerFile(name, false)) << name;
    // The eight-knob layout puts the macros on controllers 21-28.
    ASSERT_TRUE(rig->instrument().midiControllerMap()->readMidiControllerFile("Eight Knobs", false));
    for (int32_t m = 0; m < 8; ++m)
        EXPECT_EQ(rig->instrument().midiControllerMap()->parameterFor(21 + m), m);
}

// A first start with no recent sound opens the default sound: the instrument finds it at the top of the
// built factory folder, opens it as the program does and a held note sounds.
TEST_F(FactorySounds, AFirstStartOpensTheDefaultSoundFromTheFactoryFolderAndItPlays) {
    ASSERT_TRUE(started);
    OV::HALVION::HalvionInstrument& instrument = rig->instrument();
    fs::path path;
    ASSERT_TRUE(instrument.defaultSoundPath(path)) << "no default sound in the factory folder";
    EXPECT_TRUE(fs::equivalent(path.parent_path(), OV_FACTORY_CONTENT)) << path;
    instrument.newSound(true);
    ASSERT_TRUE(instrument.openSoundFile(path));
    EXPECT_EQ(instrument.documentName(), "Typewriter");
    const double level = loudestRmsDb(rig->renderHeldNote(60, 1.0, 0.0));
    EXPECT_GT(level, loudestFloor);
    EXPECT_LT(level, loudestCeiling);
}

// The file dialog a user answers with `answer`, and the message boxes shown meanwhile.
struct Dialog {
    inline static std::string answer;
    inline static std::vector<std::string> titles;
    inline static std::vector<std::string> messages;
    static bool choose(OV::UIA::FileDialogRequest& request) {
        titles.push_back(request.title.toStdString());
        request.chosenPath = QString::fromStdString(answer);
        return true;
    }
    static int32_t note(const OV::GP::MessageBoxRequest& request) {
        messages.emplace_back(request.text);
        return OV::GP::kAnswerOk;
    }
};

// What a user's File > Open does: the file dialog answers with a factory sound, the instrument opens it
// (no "Couldn't open File." box) and a held note sounds at its level. One sound of every factory folder.
TEST_F(FactorySounds, AFactorySoundChosenInTheOpenDialogPlays) {
    ASSERT_TRUE(started);
    const auto keptDialog = OV::UIA::setFileDialogHook(&Dialog::choose);
    const auto keptBox = OV::GP::setMessageBoxHook(&Dialog::note);
    std::map<fs::path, fs::path> firstOfFolder;
    for (const fs::path& file : filesBelow(fs::path(OV_FACTORY_CONTENT) / "Sounds", ".ohsv"))
        firstOfFolder.emplace(file.parent_path(), file);
    EXPECT_GE(firstOfFolder.size(), 8u);
    OV::HALVION::HalvionInstrument& instrument = rig->instrument();
    for (const auto& [folder, sound] : firstOfFolder) {
        SCOPED_TRACE(sound.string());
        instrument.newSound(true);
        Dialog::answer = sound.string();
        Dialog::titles.clear();
        Dialog::messages.clear();
        instrument.openSoundFileDialog();
        EXPECT_EQ(Dialog::titles, (std::vector<std::string>{"Open SingleSound File..."}));
        EXPECT_TRUE(Dialog::messages.empty()) << Dialog::messages.front();
        EXPECT_EQ(instrument.documentName(), sound.stem().string());
        std::string docPath;
        EXPECT_TRUE(instrument.getText("DocPath", docPath));
        EXPECT_EQ(fs::path(docPath), sound);
        const double level = loudestRmsDb(rig->renderHeldNote(60, 1.0, 0.0));
        EXPECT_GT(level, loudestFloor);
        EXPECT_LT(level, loudestCeiling);
        // The release played out before the next sound's note: half a second at a time until a half
        // second is silent (a sound whose release lasts longer fails the held C3 case).
        for (double released = 0.0; released < longestTail; released += quietPart) {
            double partPeak = 0.0;
            for (const float s : rig->renderSeconds(quietPart))
                partPeak = std::max(partPeak, std::fabs(static_cast<double>(s)));
            if (dB(partPeak) < silence) break;
        }
    }
    OV::UIA::setFileDialogHook(keptDialog);
    OV::GP::setMessageBoxHook(keptBox);
}

TEST(FactoryGenerator, TwoRunsWriteTheSameBytesAsTheBuild) {
    const fs::path first = scratch("first");
    const fs::path second = scratch("second");
    ASSERT_EQ(runGenerator(OV_FACTORY_RECIPES, first).status, 0);
    ASSERT_EQ(runGenerator(OV_FACTORY_RECIPES, second).status, 0);
    std::vector<fs::path> made;
    for (const char* extension : {".ohsv", ".mca", ".env", ".lfo", ".stp", ".prf"})
        for (const fs::path& file : filesBelow(first, extension))
            made.push_back(fs::relative(file, first));
    ASSERT_FALSE(made.empty());
    for (const fs::path& relative : made) {
        SCOPED_TRACE(relative.string());
        const std::string bytes = bytesOf(first / relative);
        EXPECT_EQ(firstDifference(bytes, bytesOf(second / relative)), std::string::npos);
        EXPECT_EQ(firstDifference(bytes, bytesOf(fs::path(OV_FACTORY_CONTENT) / relative)),
                  std::string::npos);
    }
    EXPECT_EQ(filesBelow(second, ".ohsv").size(), filesBelow(first, ".ohsv").size());
}

// A sound's file holds its recipe alone: written in the opposite order, after other sounds than in the
// build, every sound (the default one among them) has the same bytes as the build's.
TEST(FactoryGenerator, EverySoundIsTheSameWhateverWasWrittenBeforeIt) {
    const fs::path recipes = scratch("reversed");
    std::vector<std::pair<fs::path, fs::path>> built; // recipe copy's folder -> the build's file
    std::vector<fs::path> files = filesBelow(fs::path(OV_FACTORY_RECIPES) / "sounds", ".txt");
    files.push_back(fs::path(OV_FACTORY_RECIPES) / "default" / "Typewriter.txt");
    ASSERT_TRUE(fs::exists(files.back()));
    for (size_t i = 0; i < files.size(); ++i) {
        const fs::path& file = files[i];
        // Folders named so that the generator's sorted walk takes the last recipe first.
        const std::string folder = std::to_string(1000 + files.size() - i);
        fs::create_directories(recipes / "sounds" / folder);
        fs::copy_file(file, recipes / "sounds" / folder / file.filename());
        const fs::path relative = fs::relative(file, OV_FACTORY_RECIPES);
        const fs::path from =
            *relative.begin() == "default"
                ? fs::path(OV_FACTORY_CONTENT)
                : fs::path(OV_FACTORY_CONTENT) / "Sounds" /
                      fs::relative(file.parent_path(), fs::path(OV_FACTORY_RECIPES) / "sounds");
        built.emplace_back(folder, from);
    }
    const fs::path out = scratch("reversed_out");
    const GeneratorRun run = runGenerator(recipes, out);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const auto& [folder, from] : built) {
        const std::vector<fs::path> made = filesBelow(out / "Sounds" / folder, ".ohsv");
        ASSERT_EQ(made.size(), 1u) << folder;
        SCOPED_TRACE(made[0].filename().string());
        const fs::path original = from / made[0].filename();
        EXPECT_EQ(firstDifference(bytesOf(made[0]), bytesOf(original)), std::string::npos) << original;
    }
}

TEST(FactoryGenerator, ARecipeWithAnUnknownNameStopsTheRunWithItsFileAndLine) {
    struct Case {
        const char* what;
        const char* folder;
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"parameter", "sounds/Bass", "set filter1Cutof 0.5", "unknown parameter \"filter1Cutof\""},
        {"attribute", "sounds/Bass", "subtype Analogue Bass", "unknown subtype attribute \"Analogue Bass\""},
        {"sub-type of another type", "sounds/Bass", "subtype Koto",
         "subtype \"Koto\" is no sub-type of Bass"},
        {"value text", "sounds/Bass", "set filter1Type Lowpass 5",
         "\"Lowpass 5\" is no value of the parameter"},
        {"wavetable", "sounds/Bass", "wavetable 1 No Such Table", "unknown wavetable \"No Such Table\""},
        {"colour", "sounds/Bass", "color Turquoise", "unknown color \"Turquoise\""},
        {"source", "sounds/Bass", "mod filter1Cutoff 1 envelope9 0.5",
         "unknown modulation source \"envelope9\""},
        {"sub-slot", "sounds/Bass", "mod masterVolume 3 env1 0.5", "the parameter has no sub-slot 3"},
        {"stepper", "sounds/Bass", "step 1 1 0.5", "motion slot 1 plays no stepper"},
        {"LFO curve", "motions/lfo", "curve A Sine Wave", "unknown shape \"Sine Wave\""},
        {"performer shape", "motions/performer", "shape 2 B Plucked", "unknown shape \"Plucked\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path recipes = scratch("bad");
        fs::create_directories(recipes / c.folder);
        const fs::path recipe = recipes / c.folder / "Broken.txt";
        std::ofstream(recipe) << "name Broken\nauthor Orvalis\ntype Bass\n" << c.line << "\n";
        const GeneratorRun run = runGenerator(recipes, scratch("bad_out"));
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.output.find(recipe.string() + ":4: " + c.message), std::string::npos) << run.output;
    }
}

} // namespace
} // namespace OV::SOUNDGEN::TESTS
