// Fuzz entry: arbitrary bytes as a factory recipe (resources/factory: a sound, or a modulator preset when
// the first byte is odd), read by the sound generator's reader against a vocabulary of the program's kind.
// Any crash, hang or exception is a finding; so is a refused recipe without a "file:line: message", or
// an accepted one holding a parameter, source, slot, step or value outside what the recipe format allows.
// Seeds are recipes in the factory's own style.
#include "tools/soundgen/Recipe_SOUNDGEN.h"

#include "testing/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace OV::FUZZ::FactoryRecipeFuzz {

namespace {

using OV::SOUNDGEN::RecipeKind;
using OV::SOUNDGEN::SoundRecipe;
using OV::SOUNDGEN::Vocabulary;

// Built on the first call and shared by all later runs, so the outcome for an input does not hang
// on the inputs before it.
const Vocabulary& vocabulary() {
    static const Vocabulary words = [] {
        Vocabulary v;
        // Ids run from 0 without gaps, here 0 to 9. wellFormed relies on this when it takes the
        // size of the map as the upper bound for an id.
        int id = 0;
        for (const char* name :
             {"osc1Wavetable", "osc2Wavetable", "osc3Wavetable", "osc1Position", "osc2Amp", "filter1Type",
              "filter1Cutoff", "env2AttackTime", "mod8Sync", "mod8Denominator"})
            v.parameters[name] = id++;
        // The seeds use some of these names, such as "Square-Saw I"; a name dropped here has to
        // leave the seeds too, or that seed is refused as unknown.
        v.wavetables = {{"Square-Saw I", 0}, {"Basic Shapes", 1}, {"Vox", 2}};
        // Has to stay one above the highest wavetable id, as in the generator, where the count is
        // the next free index.
        v.wavetableCount = 3;
        v.sources = OV::SOUNDGEN::modulationSourceNames();
        OV::SOUNDGEN::addTaxonomy(v);
        v.lfoShapes = {{"Standard Sine", 0}, {"Ramp Up", 4}};
        v.envelopeShapes = {{"Linear", 0}, {"Exponential", 1}};
        v.performerShapes = {{"Flat", 0}, {"Rise", 1}};
        return v;
    }();
    return words;
}

// One folder for the whole process: fuzzOne overwrites a single file in it instead of making a
// folder per input.
const OV::TESTING::TempFolder& scratch() {
    static const OV::TESTING::TempFolder folder("recipe-fuzz");
    return folder;
}

// NaN fails both comparisons and so counts as outside the range.
bool inUnit(float value) {
    return value >= 0.0f && value <= 1.0f;
}

// Slots, steps, sub-slots and macros are checked as the recipe writes them, counted from 1. The
// generator subtracts 1 before it indexes the engine, so slot 4, step 16 becomes 3 and 15, and a 0
// let through would become -1.
bool wellFormed(const SoundRecipe& recipe, const Vocabulary& words) {
    const auto known = [&](int id) { return id >= 0 && id < static_cast<int>(words.parameters.size()); };
    for (const auto& [id, value] : recipe.values)
        if (!known(id) || !inUnit(value)) return false;
    // Only the id can be checked here; whether the text names a value is settled by the instrument
    // in applyRecipe.
    for (const auto& text : recipe.textValues)
        if (!known(text.parameter)) return false;
    // The amount is tested by negated comparisons so that NaN is rejected; "amount < -1 || amount
    // > 1" would let it pass.
    for (const auto& mod : recipe.modulations)
        if (!known(mod.parameter) || mod.subSlot < 1 || mod.subSlot > 3 || !(mod.amount >= -1.0f) ||
            !(mod.amount <= 1.0f))
            return false;
    for (const auto& [macro, name] : recipe.macroNames)
        if (macro < 1 || macro > 8) return false;
    for (const auto& step : recipe.steps)
        if (step.slot < 1 || step.slot > 4 || step.step < 1 || step.step > 16 || !inUnit(step.value))
            return false;
    for (const auto& [slot, count] : recipe.stepCounts)
        if (slot < 1 || slot > 4 || count < 1 || count > 16) return false;
    for (const auto& [key, level] : recipe.stepLevels)
        if (!inUnit(level)) return false;
    return true;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    // Without a first byte there is no kind to choose, and size - 1 below would wrap around.
    if (size == 0) return 0;
    // Parity lets every byte value select a kind: 0 and 2 give a sound, 1 and 255 a modulator
    // preset.
    const RecipeKind kind = data[0] % 2 == 0 ? RecipeKind::sound : RecipeKind::modulatorPreset;
    const std::filesystem::path file = scratch() / "Recipe.txt";
    {
        // The inner scope closes the stream, which flushes the bytes before the reader opens the
        // file. Truncation keeps the tail of a longer earlier input out of this one.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    SoundRecipe recipe;
    std::string error;
    // The trap ends the process in builds without assertions too. For a refusal, rfind with
    // position 0 matches only at the start, so the message has to begin with this file's path and
    // a colon.
    if (OV::SOUNDGEN::readSoundRecipe(file, vocabulary(), recipe, error, kind)) {
        if (!wellFormed(recipe, vocabulary())) __builtin_trap();
    } else if (error.rfind(file.string() + ":", 0) != 0) {
        __builtin_trap();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    // Puts the kind byte in front of the text, the layout fuzzOne takes apart.
    const auto seed = [](uint8_t kind, const std::string& text) {
        std::vector<uint8_t> bytes{kind};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    };
    return {
        seed(0,
             "# Punchy synth brass.\nname Brass Stab\nauthor Orvalis\ntype Brass\nsubtype Synthetic Brass\n"
             "mode Synthetic\n\nwavetable 1 Square-Saw I\nset osc1Position 1.0\nset osc2Amp 0.8\n"
             "set filter1Type Lowpass 4\nset filter1Cutoff 0.25\nmod filter1Cutoff 1 env2 0.4\n"
             "macro 1 Bright\nstep 4 2 1\nsteps 4 2\n"),
        seed(1, "# Alternating low and high steps.\nset mod8Sync on\nset mod8Denominator \"16\"\nstep 4 1 0\n"
                "step 4 2 1\nsteps 4 2\ncurve A Standard Sine\nmorph B Exponential\nshape 2 A Rise\n"
                "level 2 B 0.5\n"),
    };
}

} // namespace OV::FUZZ::FactoryRecipeFuzz
