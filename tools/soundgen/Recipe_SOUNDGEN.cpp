// Recipe lines are few and hand-written; the first mistake stops the build with its line number.
#include "tools/soundgen/Recipe_SOUNDGEN.h"

#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"
#include "ov-sound/tools/SoundConverter/Init_SOUNDCONVERTER.h"
#include "soundlib/ColumnTable_SND.h"
#include "synth/modules/StaticTables_DSP.h"
#include "tools/tablegen/Manifest_TABLEGEN.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

namespace OV::SOUNDGEN {

namespace {

// The set includes "\r" because getline leaves it at the end of each line in a file with Windows
// line ends. Text of blanks alone gives an empty string.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Takes the text only when it is one number and nothing else: "16th" reads 16, finds "th" left
// over and fails. Infinity and NaN fail too. The output is written on success alone, so a caller's
// default survives a failure.
bool parseNumber(const std::string& text, float& out) {
    std::istringstream in(text);
    double value = 0.0;
    if (!(in >> value)) return false;
    std::string rest;
    if (in >> rest) return false;
    if (!std::isfinite(value)) return false;
    out = static_cast<float>(value);
    return true;
}

// Both bounds are included. The text goes through parseNumber, so "3.0" passes as 3 while "2.5"
// fails the comparison with its floor.
bool parseIndex(const std::string& text, int low, int high, int& out) {
    float value = 0.0f;
    if (!parseNumber(text, value) || value != std::floor(value) || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

// Adds to the map without clearing it, so the check for an empty result only means something when
// the caller passes an empty map. A name that appears twice keeps the number of its last line.
bool readParameterNames(const std::filesystem::path& header, std::map<std::string, int>& out,
                        std::string& error) {
    std::ifstream in(header);
    if (!in) {
        error = header.string() + ": cannot be read";
        return false;
    }
    // Anchored at the line start and ending in a comma: "cutoff = 12," gives cutoff the id 12,
    // while a line that begins with a comment, a name with an underscore or an enumerator without
    // its number is passed over. Static, so the pattern is built once.
    static const std::regex enumerator(R"(^\s*([A-Za-z][A-Za-z0-9]*)\s*=\s*([0-9]+),)");
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_search(line, match, enumerator)) out[match[1]] = std::stoi(match[2]);
    if (out.empty()) {
        error = header.string() + ": no parameter names found";
        return false;
    }
    return true;
}

// Recipe names count from 1 and the numbers from 0, in one unbroken run from 0 to 33: each group
// starts where the one before it ended. "motion3" is 4 + 2 = 6, and "track9" is 25 + 8 = 33.
// Making a group longer moves all the groups behind it.
std::map<std::string, int> modulationSourceNames() {
    std::map<std::string, int> names;
    for (int n = 0; n < 4; ++n)
        names["env" + std::to_string(n + 1)] = n;
    for (int n = 0; n < 4; ++n)
        names["motion" + std::to_string(n + 1)] = 4 + n;
    for (int n = 0; n < 5; ++n)
        names["ad" + std::to_string(n + 1)] = 8 + n;
    for (int n = 0; n < 8; ++n)
        names["macro" + std::to_string(n + 1)] = 13 + n;
    names["key"] = 21;
    names["velocity"] = 22;
    names["random"] = 23;
    names["pressure"] = 24;
    for (int n = 0; n < 9; ++n)
        names["track" + std::to_string(n + 1)] = 25 + n;
    return names;
}

// When the manifest cannot be read, the vocabulary is left as it was and the error is the one
// readManifest gave.
bool readShapeNames(const std::filesystem::path& manifest, Vocabulary& vocabulary, std::string& error) {
    std::vector<OV::TABLEGEN::ManifestEntry> entries;
    if (!OV::TABLEGEN::readManifest(manifest, entries, error)) return false;
    std::map<std::string, std::vector<std::string>> lists;
    // The first field of an entry is the list it belongs to, the second the shape's full name with
    // any ordering prefix.
    for (const OV::TABLEGEN::ManifestEntry& entry : entries)
        lists[entry.field(0)].push_back(entry.field(1));
    // Recipes name a shape as the editor's menus show it: LFO and envelope shapes without their ordering
    // prefix.
    auto fill = [&](const std::string& list, int offset, std::map<std::string, int>& out, size_t prefix) {
        // A list that the manifest does not have comes out empty here and adds no names.
        std::vector<std::string>& names = lists[list];
        // Sorting has to come before the prefix is cut, since the prefix takes part in the order
        // and the position in that order is the number stored.
        std::stable_sort(names.begin(), names.end());
        // If two names are equal once cut, emplace keeps the first, but the second still uses up
        // its position, so the numbers behind it stay right. The min keeps substr within a name
        // shorter than the prefix.
        for (size_t i = 0; i < names.size(); ++i)
            out.emplace(names[i].substr(std::min(prefix, names[i].size())), offset + static_cast<int>(i));
    };
    // Of the positions 0 to 3 only this one gets a name here. The first sorted "lfot" entry gets
    // 4, the second 5. As this name is entered first, a manifest shape of the same name cannot
    // replace it.
    vocabulary.lfoShapes["Standard Sine"] = 0;
    fill("lfot", 4, vocabulary.lfoShapes, OV::HALVION::lfoShapePrefixLength);
    fill("envt", 0, vocabulary.envelopeShapes, OV::HALVION::envelopeShapePrefixLength);
    fill("pt", 0, vocabulary.performerShapes, 0);
    return true;
}

void addTaxonomy(Vocabulary& vocabulary) {
    for (const char* column : {"VP_Type", "VP_SubType", "VP_Mode"}) {
        // Each column's list is replaced as a whole, so a second call does not double the values.
        const auto& allowed = OV::SND::allowedColumnValues(column);
        vocabulary.attributes[column].assign(allowed.begin(), allowed.end());
    }
    using OV::SND::getCategoryValues;
    // A null result for the "Type" category is the sign that the taxonomy has not been built, so
    // an existing one is not built again.
    if (getCategoryValues(OV::SND::kDatabaseTaxonomy, OV::SND::kInstrumentSide, "Type") == nullptr)
        OV::SND::Init_SOUNDCONVERTER();
    // Asked again because the first query may have run before the taxonomy was built.
    const std::vector<std::string>* types =
        getCategoryValues(OV::SND::kDatabaseTaxonomy, OV::SND::kInstrumentSide, "Type");
    // The attribute columns are already filled at this point, but without sub-types
    // readSoundRecipe turns down any sound recipe that has a subtype line.
    if (types == nullptr) return;
    for (const std::string& type : *types) {
        // Creates the entry even when the type has no category of its own. Such a type is then
        // known with an empty set, and no sub-type belongs to it.
        std::set<std::string>& subTypes = vocabulary.subTypesOfType[type];
        if (const auto* values =
                getCategoryValues(OV::SND::kDatabaseTaxonomy, OV::SND::kInstrumentSide, type))
            subTypes.insert(values->begin(), values->end());
    }
}

// Aims at the middle of the index's share of the range 0 to 1, so small rounding errors do not tip
// it into a neighbour: index 0 of 4 gives 0.125, index 3 gives 0.875. The count must not be 0.
float wavetableValue(int index, int count) {
    return (static_cast<float>(index) + 0.5f) / static_cast<float>(count);
}

// Reads line by line, checks each statement against the vocabulary as it comes, and leaves the
// checks that need the whole recipe to the end. After a failure the output holds what was read up
// to that point and is not to be used.
bool readSoundRecipe(const std::filesystem::path& file, const Vocabulary& vocabulary, SoundRecipe& out,
                     std::string& error, RecipeKind kind) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    out = SoundRecipe{};
    out.file = file;
    std::string line;
    int number = 0;
    // Sub-types wait here with their line numbers, because the type they belong to may stand
    // further down in the file.
    std::vector<std::pair<int, std::string>> subTypeLines;
    // Returns false so that a caller can set the error and leave in one statement. The line number
    // is captured by reference, so the message carries its value at the moment of the call.
    auto fail = [&](const std::string& message) {
        error = file.string() + ":" + std::to_string(number) + ": " + message;
        return false;
    };
    auto parameterOf = [&](const std::string& name, int& id) {
        const auto found = vocabulary.parameters.find(name);
        if (found == vocabulary.parameters.end()) return false;
        id = found->second;
        return true;
    };
    while (std::getline(in, line)) {
        ++number;
        // The cut comes before any other parsing, so "#" ends the line inside quotes and names as
        // well.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        line = trimmed(line);
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        std::string rest;
        std::getline(words, rest);
        rest = trimmed(rest);
        // The statement is kept in two forms: the fields serve for numbers and single words, while
        // the uncut rest serves for names whose inner spaces must survive.
        std::vector<std::string> fields;
        {
            std::istringstream split(rest);
            for (std::string w; split >> w;)
                fields.push_back(w);
        }
        if (keyword == "name" || keyword == "author" || keyword == "comment") {
            if (rest.empty()) return fail(keyword + " without a text");
            (keyword == "name" ? out.name : keyword == "author" ? out.author : out.comment) = rest;
        } else if (keyword == "type" || keyword == "subtype" || keyword == "mode") {
            const std::string column = keyword == "type"      ? "VP_Type"
                                       : keyword == "subtype" ? "VP_SubType"
                                                              : "VP_Mode";
            // The whole rest of the line is compared, so a value of several words matches, but
            // only with its exact spelling and spacing.
            const auto allowed = vocabulary.attributes.find(column);
            if (allowed == vocabulary.attributes.end() ||
                std::find(allowed->second.begin(), allowed->second.end(), rest) == allowed->second.end())
                return fail("unknown " + keyword + " attribute \"" + rest + "\"");
            (keyword == "type" ? out.types : keyword == "subtype" ? out.subTypes : out.modes).push_back(rest);
            if (keyword == "subtype") subTypeLines.emplace_back(number, rest);
        } else if (keyword == "color") {
            // Colours are looked up in the column directly, not through the vocabulary, so this
            // check does not depend on addTaxonomy.
            if (OV::SND::allowedColumnValues("Color").count(rest) == 0)
                return fail("unknown color \"" + rest + "\"");
            out.colour = rest;
        } else if (keyword == "set") {
            if (fields.size() < 2) return fail("set needs a parameter name and a value");
            int id = 0;
            if (!parameterOf(fields[0], id)) return fail("unknown parameter \"" + fields[0] + "\"");
            float value = 0.0f;
            // A lone bare number is a stored value and must lie from 0 to 1; anything else is a
            // value text. So 0.5 goes to the values, "16" in quotes to the texts, and a bare 16 is
            // an error.
            if (fields.size() == 2 && parseNumber(fields[1], value)) {
                if (value < 0.0f || value > 1.0f)
                    return fail("value of " + fields[0] + " is not from 0 to 1");
                out.values.emplace_back(id, value);
            } else {
                // Taken from the uncut rest, behind the parameter name, so that a text such as
                // "Lowpass 4" stays in one piece.
                std::string text = trimmed(rest.substr(rest.find(fields[0]) + fields[0].size()));
                // Quotes make a number a value text ("16" for a denominator of 16).
                if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                    text = text.substr(1, text.size() - 2);
                // The line number travels along because the text is only resolved later, when a
                // mistake must still be reported at its line.
                out.textValues.push_back({number, id, text});
            }
        } else if (keyword == "wavetable") {
            int oscillator = 0;
            if (fields.size() < 2 || !parseIndex(fields[0], 1, 3, oscillator))
                return fail("wavetable needs an oscillator 1-3 and a wavetable name");
            const std::string table = trimmed(rest.substr(rest.find(fields[0]) + fields[0].size()));
            const auto found = vocabulary.wavetables.find(table);
            if (found == vocabulary.wavetables.end()) return fail("unknown wavetable \"" + table + "\"");
            int id = 0;
            parameterOf("osc" + std::to_string(oscillator) + "Wavetable", id);
            // Ends up in the same list as the set lines, so of a wavetable and a set line for the
            // same parameter the later one wins.
            out.values.emplace_back(id, wavetableValue(found->second, vocabulary.wavetableCount));
        } else if (keyword == "mod") {
            // Exactly four fields, since each part of this statement is a single word.
            if (fields.size() != 4)
                return fail("mod needs a parameter, a sub-slot 1-3, a source and an amount");
            ModulationLine mod;
            mod.line = number;
            if (!parameterOf(fields[0], mod.parameter))
                return fail("unknown parameter \"" + fields[0] + "\"");
            if (!parseIndex(fields[1], 1, 3, mod.subSlot)) return fail("sub-slot is not 1-3");
            const auto source = vocabulary.sources.find(fields[2]);
            if (source == vocabulary.sources.end())
                return fail("unknown modulation source \"" + fields[2] + "\"");
            mod.source = source->second;
            if (!parseNumber(fields[3], mod.amount) || mod.amount < -1.0f || mod.amount > 1.0f)
                return fail("amount is not a number from -1 to 1");
            out.modulations.push_back(mod);
        } else if (keyword == "macro") {
            int macro = 0;
            if (fields.size() < 2 || !parseIndex(fields[0], 1, 8, macro))
                return fail("macro needs a number 1-8 and a name");
            // Keyed by the macro number 1-8 as written; a second line for the same macro replaces
            // the first name.
            out.macroNames[macro] = trimmed(rest.substr(rest.find(fields[0]) + fields[0].size()));
        } else if (keyword == "step") {
            SoundRecipe::StepLine step;
            step.line = number;
            // The fields are parsed straight into the local step, which is added only when all of
            // them pass. Slot and step stay counted from 1 here, unlike the performer steps below.
            if (fields.size() != 3 || !parseIndex(fields[0], 1, 4, step.slot) ||
                !parseIndex(fields[1], 1, 16, step.step) || !parseNumber(fields[2], step.value) ||
                step.value < 0.0f || step.value > 1.0f)
                return fail("step needs a motion slot 1-4, a step 1-16 and a value from 0 to 1");
            out.steps.push_back(step);
        } else if (keyword == "steps") {
            int slot = 0;
            int count = 0;
            if (fields.size() != 2 || !parseIndex(fields[0], 1, 4, slot) ||
                !parseIndex(fields[1], 1, 16, count))
                return fail("steps needs a motion slot 1-4 and a count 1-16");
            out.stepCounts[slot] = count;
        } else if (keyword == "curve" || keyword == "morph") {
            const auto& shapes = keyword == "curve" ? vocabulary.lfoShapes : vocabulary.envelopeShapes;
            if (fields.size() < 2 || (fields[0] != "A" && fields[0] != "B"))
                return fail(keyword + " needs A or B and a shape name");
            // The letter is one character long, so the shape name starts right behind it.
            const std::string shape = trimmed(rest.substr(rest.find(fields[0]) + 1));
            const auto found = shapes.find(shape);
            if (found == shapes.end()) return fail("unknown shape \"" + shape + "\"");
            (keyword == "curve" ? out.curves : out.morphs)[fields[0] == "A" ? 0 : 1] = found->second;
        } else if (keyword == "shape" || keyword == "level") {
            int step = 0;
            if (fields.size() < 3 || !parseIndex(fields[0], 1, 16, step) ||
                (fields[1] != "A" && fields[1] != "B"))
                return fail(keyword + " needs a step 1-16, A or B and a " +
                            (keyword == "shape" ? "shape" : "level"));
            // The key counts from 0 on both sides: step 3 with B becomes {2, 1}.
            const std::pair<int, int> at{step - 1, fields[1] == "A" ? 0 : 1};
            if (keyword == "shape") {
                // The search for the letter starts behind the step number, and the name behind the
                // letter: in "10 A Saw" the A is at 3 and the name is cut from 4.
                const size_t from = rest.find(fields[1], rest.find(fields[0]) + fields[0].size()) + 1;
                const std::string shape = trimmed(rest.substr(from));
                const auto found = vocabulary.performerShapes.find(shape);
                if (found == vocabulary.performerShapes.end()) return fail("unknown shape \"" + shape + "\"");
                out.stepShapes[at] = found->second;
            } else {
                float level = 0.0f;
                // A level is a single number, so a fourth field is an error here, while a shape
                // name may run over several words.
                if (fields.size() != 3 || !parseNumber(fields[2], level) || level < 0.0f || level > 1.0f)
                    return fail("level is not a number from 0 to 1");
                out.stepLevels[at] = level;
            }
        } else {
            return fail("unknown statement \"" + keyword + "\"");
        }
    }
    // The file's stem replaces any name statement, and the checks for a type and its sub-types are
    // skipped.
    if (kind == RecipeKind::modulatorPreset) {
        out.name = file.stem().string();
        return true;
    }
    if (out.name.empty()) {
        number = 0;
        return fail("the recipe has no name");
    }
    if (out.types.empty()) {
        number = 0;
        return fail("the recipe has no type");
    }
    for (const auto& [at, subType] : subTypeLines) {
        std::string types;
        bool belongs = false;
        // Goes through all types even after a match, because one matching type is enough and the
        // list built alongside is meant for the message.
        for (const std::string& type : out.types) {
            const auto found = vocabulary.subTypesOfType.find(type);
            belongs =
                belongs || (found != vocabulary.subTypesOfType.end() && found->second.count(subType) != 0);
            types += (types.empty() ? "" : ", ") + type;
        }
        if (!belongs) {
            // Puts back the line of the subtype statement, since the counter stands at the end of
            // the file by now.
            number = at;
            return fail("subtype \"" + subType + "\" is no sub-type of " + types);
        }
    }
    return true;
}

} // namespace OV::SOUNDGEN
