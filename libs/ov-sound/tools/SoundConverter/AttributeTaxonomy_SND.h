// The attribute vocabulary: which values exist and in which category each stands, per side
// (instruments, effects), in the three taxonomy versions: 1 the document attribute sets, 2 the type
// taxonomy, 3 the database taxonomy derived from it. Built once on the main thread during start-up
// (Init_SOUNDCONVERTER) and emptied at exit; in between everything here is read-only and read
// without locks from any thread.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace OV::SND {

enum TaxonomyVersion : int { kDocumentAttributeSets = 1, kTypeTaxonomy = 2, kDatabaseTaxonomy = 3 };
enum TaxonomySide : int { kInstrumentSide = 0, kEffectSide = 1 };

// Category name -> its values in the order they were appended.
using CategoryTable = std::map<std::string, std::vector<std::string>>;
// One of each per side, indexed by TaxonomySide.
template <typename T> using SidePair = std::array<T, 2>;

extern std::map<int, SidePair<CategoryTable>> taxonomyTables;
// Value -> category; the category registered first keeps a value that stands in two.
extern std::map<int, SidePair<std::map<std::string, std::string>>> valueCategoryIndex;
extern std::map<int, SidePair<std::set<std::string>>> categoryNameSets;
// Only version 3: document attribute values that have no place in the database taxonomy.
extern std::map<int, SidePair<std::set<std::string>>> propertyValueSets;

// The nine sets that accept or refuse a document attribute value, one per version-1 category
// (genreValueSet serves both sides). Filled by buildAttributeValueSets and kept to process end.
extern std::set<std::string> instrumentValueSet;
extern std::set<std::string> sourceValueSet;
extern std::set<std::string> timbreValueSet;
extern std::set<std::string> articulationValueSet;
extern std::set<std::string> genreValueSet;
extern std::set<std::string> effectTypeValueSet;
extern std::set<std::string> effectModeValueSet;
extern std::set<std::string> characteristicValueSet;
extern std::set<std::string> applicationValueSet;

inline const std::string wordSound = "Sound";
inline const std::string wordPerformance = "Performance";
inline const std::string wordEffect = "Effect";
inline const std::string wordMidi = "MIDI";
inline const std::string wordInstrument = "Instrument";
inline const std::string wordSynth = "Synth";
inline const std::string wordLead = "Lead";
inline const std::string wordPad = "Pad";
inline const std::string wordSynthLead = "Synth Lead";
inline const std::string wordSynthPad = "Synth Pad";
inline const std::string wordSynthMisc = "Synth Misc";

void buildAttributeValueSets();
// Fills taxonomyTables, valueCategoryIndex, categoryNameSets and propertyValueSets; always true.
bool buildAttributeTaxonomy();
void registerValueCategories(int version, int side, const std::string& category,
                             const std::vector<std::string>& values);

// Null when the version is not built or the side's table has no such category; never inserts.
const std::vector<std::string>* getCategoryValues(int version, int side, const std::string& category);
const std::set<std::string>* getCategoryNames(int version, int side);
// The category a value is registered under, null when it is not registered there.
const std::string* findValueCategory(int version, int side, const std::string& value);
// Null when the version has no property values.
const std::set<std::string>* getPropertyValues(int version, int side);

} // namespace OV::SND
