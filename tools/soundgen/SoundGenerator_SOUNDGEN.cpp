// ov_soundgen: the factory content from the recipes in resources/factory, written by the program's own
// instrument and sound document, and a render of a sound file for listening and measuring.
//
//   ov_soundgen <recipe folder> <parameter header> <shape manifest> <factory folder>
//       sounds/<folder>/<name>.txt -> <factory folder>/Sounds/<folder>/<name>.ohsv
//       default/<name>.txt         -> <factory folder>/<name>.ohsv (the sound a first start opens)
//       motions/<kind>/<name>.txt  -> <factory folder>/motions/<name>.env, .lfo, .stp or .prf
//       mca/<name>.txt             -> <factory folder>/mca/<name>.mca
//   The parameter names come from the ParameterId header, the motion shapes' names from the table
//   archive's shape manifest.
//   ov_soundgen --render <sound file> <wave file> [held|phrase]
//       a held C3 (MIDI note 60, velocity 100, 2 s, then 3 s of release) or a short phrase, 44.1 kHz
//       stereo 32-bit float.
//
// The run is reproducible: the items of a sound get ids drawn from its name, and nothing else in a
// sound file depends on the time or the machine. Any fault in a recipe stops the run with its file and
// line and a non-zero exit.
#include "tools/soundgen/Recipe_SOUNDGEN.h"
#include "tools/soundgen/Render_SOUNDGEN.h"

#include "ov-sound/Item_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/SubtreeItem_SOUND.h"
#include "platform/folders/ReplaceFile.h"
#include "synth/instrument/MidiControllerMap_HALVION.h"
#include "synth/instrument/WavetableNames_HALVION.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/ModulatorPresets_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using namespace OV::SOUNDGEN;
namespace fs = std::filesystem;

// FNV-1a over the text, then a 64-bit mixer: sixteen id bytes per item, the same on every run.
class SeededIds {
public:
    explicit SeededIds(const std::string& seedText) {
        state = 1469598103934665603ull;
        for (unsigned char c : seedText)
            state = (state ^ c) * 1099511628211ull;
    }
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void assign(OV::SOUND::Item& item) {
        OV::GP::Uuid bytes{};
        const uint64_t a = next();
        const uint64_t b = next();
        for (size_t i = 0; i < 8; ++i) {
            bytes[i] = static_cast<uint8_t>(a >> (8 * i));
            bytes[8 + i] = static_cast<uint8_t>(b >> (8 * i));
        }
        item.setId(OV::SOUND::ItemId::fromBytes(bytes));
        for (auto& entry : item.getChildren())
            if (entry.item) assign(*entry.item);
        // A subtree keeps its hidden children under its holder.
        if (auto* subtree = dynamic_cast<OV::SOUND::SubtreeItem*>(&item)) assign(subtree->getHolder());
    }

private:
    uint64_t state = 0;
};

std::vector<fs::path> recipeFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".txt") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

Vocabulary vocabulary(const std::map<std::string, int>& parameters) {
    Vocabulary v;
    v.parameters = parameters;
    int index = 0;
    for (const std::string_view shortName : OV::HALVION::wavetableShortNames)
        v.wavetables[std::string(shortName)] = index++;
    v.wavetableCount = index;
    // The long names, in the same order as the short ones (category by category, slot by slot).
    index = 0;
    for (const auto& category : OV::HALVION::wavetableNames)
        for (const auto& slot : category)
            if (!slot.longName.empty()) v.wavetables.emplace(std::string(slot.longName), index++);
    v.sources = modulationSourceNames();
    addTaxonomy(v);
    return v;
}

constexpr int textSteps = 4096;

// The initial sound with the recipe's parameters, modulations, steps and macro names.
bool applyRecipe(OV::HALVION::HalvionInstrument& instrument, const SoundRecipe& recipe, std::string& error) {
    // Resetting to the initial sound leaves the parameters' modulation sub-slots as the sound before set
    // them; cleared first, every file holds its own recipe alone whatever was written before it.
    for (int32_t id = 0; id < OV::HALVION::HalvionInstrument::parameterTotal; ++id)
        if (OV::HALVION::Saturn* slot =
                instrument.engineOutsideHost().saturnSlotOf(OV::HALVION::parameterRow(id)))
            slot->clearSlots();
    instrument.resetToInitialSound();
    instrument.replaceControllerBindings(nullptr, 0);
    for (const auto& [id, value] : recipe.values)
        instrument.setParameter(id, value, OV::HALVION::originUserInterface);
    for (const SoundRecipe::TextValue& given : recipe.textValues) {
        // The middle of the run of values the program shows with this text.
        int first = -1;
        int last = -1;
        for (int k = 0; k <= textSteps; ++k) {
            std::string shown;
            const float v = static_cast<float>(k) / textSteps;
            if (!instrument.getParameterValueText(static_cast<uint32_t>(given.parameter), v, shown)) break;
            const size_t from = shown.find_first_not_of(' ');
            shown = from == std::string::npos ? std::string() : shown.substr(from);
            if (shown == given.text) {
                if (first < 0) first = k;
                last = k;
            } else if (first >= 0) {
                break;
            }
        }
        if (first < 0) {
            error = recipe.file.string() + ":" + std::to_string(given.line) + ": \"" + given.text +
                    "\" is no value of the parameter";
            return false;
        }
        instrument.setParameter(given.parameter, static_cast<float>(first + last) / 2.0f / textSteps,
                                OV::HALVION::originUserInterface);
    }
    for (const ModulationLine& mod : recipe.modulations) {
        const OV::HALVION::ParameterRow& row = OV::HALVION::parameterRow(mod.parameter);
        OV::HALVION::Saturn* slot = instrument.engineOutsideHost().saturnSlotOf(row);
        if (slot == nullptr || mod.subSlot > row.subSlots) {
            error = recipe.file.string() + ":" + std::to_string(mod.line) +
                    ": the parameter has no sub-slot " + std::to_string(mod.subSlot);
            return false;
        }
        slot->setSlotSource(mod.subSlot - 1, mod.source);
        slot->setSlotAmount(mod.subSlot - 1, mod.amount);
    }
    for (const SoundRecipe::StepLine& step : recipe.steps) {
        if (instrument.engineOutsideHost().motionSlotType(step.slot - 1) !=
            OV::HALVION::MotionType::stepper) {
            error = recipe.file.string() + ":" + std::to_string(step.line) + ": motion slot " +
                    std::to_string(step.slot) + " plays no stepper";
            return false;
        }
        instrument.engineOutsideHost()
            .stepperMotion(step.slot - 1)
            .setStepValue(step.step - 1, step.value, OV::HALVION::originUserInterface);
    }
    for (const auto& [slot, count] : recipe.stepCounts)
        instrument.engineOutsideHost().setMotionRangeEnd(slot - 1, count - 1);
    for (const auto& [macro, text] : recipe.macroNames)
        instrument.engineOutsideHost().setMacroName(macro - 1, text);
    return true;
}

bool writeSound(OV::HALVION::HalvionInstrument& instrument, const SoundRecipe& recipe, const fs::path& file,
                std::string& error) {
    instrument.clearValues();
    if (!applyRecipe(instrument, recipe, error)) return false;
    instrument.setText("doc_name", recipe.name);
    instrument.setText("DisplayName", recipe.name);
    instrument.setText("Author", recipe.author);
    instrument.setText("Vendor", "Orvalis");
    instrument.setText("Bankname", "Factory");
    instrument.setText("Comment", recipe.comment);
    instrument.setList("VP_Type", recipe.types);
    instrument.setList("VP_SubType", recipe.subTypes);
    instrument.setList("VP_Mode", recipe.modes);
    instrument.setList("DeviceType", {"Instrument"});
    if (!recipe.colour.empty()) instrument.setList("Color", {recipe.colour});

    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The first save builds the container; its items then get the ids drawn from the sound's name and the
    // second save writes them.
    const uint32_t first = instrument.saveToFile(file);
    if (first != OV::SND::DBSoundFile::FileDone && first != OV::SND::DBSoundFile::FileRowNotWritten) {
        error = file.string() + ": cannot be written (" + std::to_string(first) + ")";
        return false;
    }
    OV::SOUND::Repository* container = instrument.getContainer();
    if (container == nullptr || container->getRoot() == nullptr) {
        error = file.string() + ": no container after saving";
        return false;
    }
    SeededIds ids("Halvion factory sound " + recipe.name);
    ids.assign(*container->getRoot());
    const uint32_t second = instrument.saveToFile(file);
    if (second != OV::SND::DBSoundFile::FileDone && second != OV::SND::DBSoundFile::FileRowNotWritten) {
        error = file.string() + ": cannot be written (" + std::to_string(second) + ")";
        return false;
    }
    return true;
}

// A modulator preset: the recipe applied to the modulator of its kind, written by the program's preset
// writer (into the user's motions folder, from where it moves to the factory's).
bool writeModulatorPreset(OV::HALVION::HalvionInstrument& instrument, const std::string& kindName,
                          const SoundRecipe& recipe, const fs::path& folder, std::string& error) {
    using OV::HALVION::PresetKind;
    if (!applyRecipe(instrument, recipe, error)) return false;
    OV::HALVION::HalvionAudio& engine = instrument.engineOutsideHost();
    const int origin = OV::HALVION::originUserInterface;
    bool written = false;
    PresetKind kind = PresetKind::envelope;
    if (kindName == "envelope") {
        OV::HALVION::EnvelopeMotion& envelope = engine.envelope(0);
        for (const auto& [k, shape] : recipe.morphs)
            envelope.setMorphShape(k, shape);
        written = OV::HALVION::writeEnvelopePreset(recipe.name, envelope);
    } else if (kindName == "lfo") {
        kind = PresetKind::lfo;
        OV::HALVION::LFOMotion& lfo = engine.lfoMotion(0);
        for (const auto& [k, shape] : recipe.curves)
            lfo.setCurveShape(k, shape, origin);
        written = OV::HALVION::writeLfoPreset(recipe.name, lfo);
    } else if (kindName == "stepper") {
        kind = PresetKind::stepper;
        written = OV::HALVION::writeStepperPreset(recipe.name, engine.stepperMotion(3));
    } else if (kindName == "performer") {
        kind = PresetKind::performer;
        OV::HALVION::PerformerMotion& performer = engine.performerMotion(2);
        for (const auto& [at, shape] : recipe.stepShapes)
            performer.setStepShape(at.first, at.second, shape, origin);
        for (const auto& [at, level] : recipe.stepLevels)
            performer.setStepShapeLevel(at.first, at.second, level, origin);
        written = OV::HALVION::writePerformerPreset(recipe.name, performer);
    } else {
        error =
            recipe.file.string() + ": the folder names no modulator kind (envelope, lfo, stepper, performer)";
        return false;
    }
    const fs::path made = OV::HALVION::presetPath(recipe.name, kind, true);
    const fs::path target = folder / made.filename();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Copied durably into the factory folder, then the user's copy goes: a build cut short leaves the
    // factory preset whole or not there.
    std::string bytes;
    if (written && !ec) {
        std::ifstream in(made, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        written = bool(in) || in.eof();
        bytes = text.str();
    }
    if (!written || ec || !OV::PLATFORM::replaceFile(target, bytes)) {
        error = target.string() + ": cannot be written";
        return false;
    }
    fs::remove(made, ec);
    return true;
}

// A MIDI setup recipe: "cc <controller 0-127> <parameter name>" per line.
bool writeMidiSetup(OV::HALVION::HalvionInstrument& instrument, const Vocabulary& names,
                    const fs::path& recipe, const fs::path& folder, std::string& error) {
    std::ifstream in(recipe);
    if (!in) {
        error = recipe.string() + ": cannot be read";
        return false;
    }
    std::vector<OV::HALVION::ControllerBinding> bindings;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword)) continue;
        int controller = -1;
        std::string parameter;
        std::string extra;
        const auto found = [&] { return names.parameters.find(parameter); };
        if (keyword != "cc" || !(words >> controller >> parameter) || (words >> extra) || controller < 0 ||
            controller > 127) {
            error = recipe.string() + ":" + std::to_string(number) + ": expected \"cc <0-127> <parameter>\"";
            return false;
        }
        if (found() == names.parameters.end()) {
            error =
                recipe.string() + ":" + std::to_string(number) + ": unknown parameter \"" + parameter + "\"";
            return false;
        }
        bindings.push_back({static_cast<uint8_t>(controller), static_cast<uint16_t>(found()->second)});
    }
    std::sort(bindings.begin(), bindings.end(),
              [](const auto& a, const auto& b) { return a.controller < b.controller; });
    OV::HALVION::MidiControllerMap& map = *instrument.midiControllerMap();
    const fs::path kept = map.userFolder;
    map.userFolder = folder;
    map.replaceBindings(bindings.data(), static_cast<int32_t>(bindings.size()));
    std::error_code ec;
    fs::create_directories(folder, ec);
    const bool written = map.writeMidiControllerFile(recipe.stem().string());
    map.userFolder = kept;
    if (!written) error = (folder / recipe.stem()).string() + ".mca: cannot be written";
    return written;
}

int generate(const fs::path& recipes, const fs::path& header, const fs::path& shapes,
             const fs::path& factory) {
    std::string error;
    std::map<std::string, int> parameters;
    if (!readParameterNames(header, parameters, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    Vocabulary names = vocabulary(parameters);
    if (!readShapeNames(shapes, names, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    // Each sound with the folder it goes to: the browser's sounds below Sounds/, the default sound the
    // program opens first at the top of the factory folder.
    std::vector<std::pair<SoundRecipe, fs::path>> sounds;
    for (const auto& [from, to] :
         {std::pair{recipes / "sounds", factory / "Sounds"}, std::pair{recipes / "default", factory}})
        for (const fs::path& file : recipeFiles(from)) {
            SoundRecipe recipe;
            if (!readSoundRecipe(file, names, recipe, error)) {
                std::cerr << error << "\n";
                return 1;
            }
            sounds.emplace_back(std::move(recipe), to / fs::relative(file, from).parent_path());
        }
    RenderRig rig;
    if (!rig.start()) {
        std::cerr << "ov_soundgen: the instrument does not start\n";
        return 1;
    }
    for (const auto& [recipe, folder] : sounds) {
        if (!writeSound(rig.instrument(), recipe, folder / (recipe.name + ".ohsv"), error)) {
            std::cerr << error << "\n";
            return 1;
        }
    }
    std::vector<std::pair<std::string, SoundRecipe>> presets;
    for (const fs::path& file : recipeFiles(recipes / "motions")) {
        SoundRecipe recipe;
        if (!readSoundRecipe(file, names, recipe, error, RecipeKind::modulatorPreset)) {
            std::cerr << error << "\n";
            return 1;
        }
        presets.emplace_back(file.parent_path().filename().string(), std::move(recipe));
    }
    for (const auto& [kind, recipe] : presets)
        if (!writeModulatorPreset(rig.instrument(), kind, recipe, factory / OV::HALVION::motionFolderName,
                                  error)) {
            std::cerr << error << "\n";
            return 1;
        }
    for (const fs::path& file : recipeFiles(recipes / "mca"))
        if (!writeMidiSetup(rig.instrument(), names, file, factory / "mca", error)) {
            std::cerr << error << "\n";
            return 1;
        }
    std::cout << "ov_soundgen: " << sounds.size() << " sounds, " << presets.size()
              << " modulator presets into " << factory.string() << "\n";
    return 0;
}

int render(const fs::path& sound, const fs::path& wave, const std::string& what) {
    RenderRig rig;
    if (!rig.start() || !rig.load(sound)) {
        std::cerr << sound.string() << ": cannot be loaded\n";
        return 1;
    }
    const std::vector<float> samples =
        what == "phrase" ? rig.renderPhrase() : rig.renderHeldNote(60, 2.0, 3.0);
    if (!writeWaveFile(wave, samples)) {
        std::cerr << wave.string() << ": cannot be written\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--render")
        return render(argv[2], argv[3], argc >= 5 ? argv[4] : "held");
    if (argc != 5) {
        std::cerr
            << "usage: ov_soundgen <recipe folder> <parameter header> <shape manifest> <factory folder>\n"
               "       ov_soundgen --render <sound file> <wave file> [held|phrase]\n";
        return 2;
    }
    return generate(argv[1], argv[2], argv[3], argv[4]);
}
