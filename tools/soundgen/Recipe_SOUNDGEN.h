// The factory recipes in resources/factory: one text file per sound, one statement per line, "#" starts
// a comment. A sound recipe names the sound and its attributes, the parameters that differ from the
// initial sound (by their ParameterId name, value 0-1 as the parameter store holds it), wavetables by
// name, modulation sub-slots and macro names:
//
//   name <text>                      author <text>           comment <text>
//   type <VP_Type value>             subtype <VP_SubType>    mode <VP_Mode>      (repeatable)
//   color <a colour tag of the database's Color column>
//   set <parameter> <value 0-1, or the value's text, in quotes when it is a number>
//   wavetable <1-3> <wavetable name>
//   mod <parameter> <sub-slot 1-3> <source> <amount -1..1>
//   macro <1-8> <text>
//   step <motion slot 1-4> <step 1-16> <value 0-1>   steps <motion slot 1-4> <count 1-16>
//       (the steps of a slot that plays a stepper; slot 4 does in the initial sound)
//
// A modulator preset recipe (motions/<envelope|lfo|stepper|performer>/<name>.txt) sets the parameters of
// the modulator it stores (envelope 1: env1..., the LFO of motion slot 1: mod5..., the performer of slot 3:
// mod7..., the stepper of slot 4: mod8... and step/steps 4) and its shapes, by their names in
// resources/tables/shapes.txt:
//
//   curve <A|B> <LFO curve>          morph <A|B> <envelope shape>
//   shape <step 1-16> <A|B> <performer shape>   level <step 1-16> <A|B> <0-1>
//
// Every name is checked against the program's own tables; a mistake is reported as "file:line: message".
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace OV::SOUNDGEN {

struct ModulationLine {
    int line = 0;
    int parameter = 0;
    int subSlot = 0;
    int source = 0;
    float amount = 0.0f;
};

struct SoundRecipe {
    std::filesystem::path file;
    std::string name;
    std::string author;
    std::string comment;
    std::vector<std::string> types;
    std::vector<std::string> subTypes;
    std::vector<std::string> modes;
    // The sound's colour tag; empty for none.
    std::string colour;
    // Parameter id and value, in recipe order (a later line for the same id wins).
    std::vector<std::pair<int, float>> values;
    // Values given by the text the program shows for them ("Lowpass 4", "Monophon"), resolved by the
    // generator against the instrument's own value texts.
    struct TextValue {
        int line = 0;
        int parameter = 0;
        std::string text;
    };
    std::vector<TextValue> textValues;
    std::vector<ModulationLine> modulations;
    std::map<int, std::string> macroNames;
    struct StepLine {
        int line = 0;
        int slot = 0;
        int step = 0;
        float value = 0.0f;
    };
    std::vector<StepLine> steps;
    std::map<int, int> stepCounts; // motion slot (1-4) -> steps played
    // Modulator presets: the two curves (A 0, B 1) of an LFO or envelope, and per performer step its
    // two shapes and their levels.
    std::map<int, int> curves;
    std::map<int, int> morphs;
    std::map<std::pair<int, int>, int> stepShapes;
    std::map<std::pair<int, int>, float> stepLevels;
};

// A sound recipe needs a name and a type; a modulator preset is named by its file.
enum class RecipeKind { sound, modulatorPreset };

// The names the recipes may use, from the program's own tables.
struct Vocabulary {
    std::map<std::string, int> parameters;
    // Wavetable names (long and short) to their position in parameter order.
    std::map<std::string, int> wavetables;
    int wavetableCount = 0;
    std::map<std::string, int> sources;
    std::map<std::string, std::vector<std::string>> attributes; // column -> allowed values
    // The instrument types of the database taxonomy, each with its sub-types.
    std::map<std::string, std::set<std::string>> subTypesOfType;
    // The motion shapes by name, at their position in the lists the program loads.
    std::map<std::string, int> lfoShapes;
    std::map<std::string, int> envelopeShapes;
    std::map<std::string, int> performerShapes;
};

// The shape lists of the table archive's manifest (resources/tables/shapes.txt), sorted by name as the
// loader sorts them; the LFO curves behind the four built-in ones ("Standard Sine" the first).
bool readShapeNames(const std::filesystem::path& manifest, Vocabulary& vocabulary, std::string& error);

// The ParameterId enumerators "name = number," of the parameter header.
bool readParameterNames(const std::filesystem::path& header, std::map<std::string, int>& out,
                        std::string& error);
// The modulation sources by the names a recipe uses: env1-env4, motion1-motion4, ad1-ad5, macro1-macro8,
// key, velocity, random, pressure, track1-track9.
std::map<std::string, int> modulationSourceNames();

// The attribute values the database columns accept (VP_Type, VP_SubType, VP_Mode) and the sub-types of
// each type, from the sound converter's taxonomy (built here when nothing has built it yet).
void addTaxonomy(Vocabulary& vocabulary);

// A sound recipe's every sub-type must belong to one of its types; a wrong pair is reported at the
// sub-type's line.
bool readSoundRecipe(const std::filesystem::path& file, const Vocabulary& vocabulary, SoundRecipe& out,
                     std::string& error, RecipeKind kind = RecipeKind::sound);

// The parameter-store value that selects wavetable `index` of `count`.
float wavetableValue(int index, int count);

} // namespace OV::SOUNDGEN
