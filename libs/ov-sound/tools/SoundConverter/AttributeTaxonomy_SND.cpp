// The attribute vocabulary, built from the generated source lists. The order of the build steps fixes
// the order of every list and which category keeps a value in the reverse index.
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"

#include "gp/FatalError_GP.h"
#include "ov-sound/tools/SoundConverter/TaxonomySource_SND.h"

#include <cstring>

namespace OV::SND {

// Version, then side, then category, to the list of values in source order. The getters hand out
// pointers into these maps, so a list must not be removed while a caller still uses it.
std::map<int, SidePair<CategoryTable>> taxonomyTables;
// The reverse direction, from value to category. A value has one entry per version and side, even
// if several categories list it.
std::map<int, SidePair<std::map<std::string, std::string>>> valueCategoryIndex;
// Derived from taxonomyTables at the end of buildAttributeTaxonomy; a category added to the tables
// later does not appear here by itself.
std::map<int, SidePair<std::set<std::string>>> categoryNameSets;
// Filled for kDatabaseTaxonomy only.
std::map<int, SidePair<std::set<std::string>>> propertyValueSets;

// These nine sets are filled by buildAttributeValueSets from the version 1 lists and take no part
// in the versioned lookups.
std::set<std::string> instrumentValueSet;
std::set<std::string> sourceValueSet;
std::set<std::string> timbreValueSet;
std::set<std::string> articulationValueSet;
std::set<std::string> genreValueSet;
std::set<std::string> effectTypeValueSet;
std::set<std::string> effectModeValueSet;
std::set<std::string> characteristicValueSet;
std::set<std::string> applicationValueSet;

namespace {

// Group names must match the group field of the generated lists exactly, as sourceList compares
// them with strcmp.
const char* const kInstrumentV1 = "v1.instrument";
const char* const kEffectV1 = "v1.effect";
const char* const kInstrumentV2 = "v2.instrument";
const char* const kEffectV2 = "v2.effect";

// The effect types that have sub-types, in the order their lists are appended and registered.
const char* const kEffectTypesWithSubTypes[] = {
    "Delay", "Chorus",      "Phaser/Flanger", "Reverb",  "Filter/EQ",   "Dynamics",   "Distortion",
    "Lo-Fi", "Pitch Shift", "Gate/NR",        "Panning", "Restoration", "Combination"};

// Returns a copy of the first list whose group and category both match. A missing list is a fatal
// error, not an empty result, so callers do not check for one.
std::vector<std::string> sourceList(const char* group, const char* category) {
    for (const DETAIL::TaxonomySourceList& list : DETAIL::taxonomySourceLists()) {
        if (std::strcmp(list.group, group) == 0 && std::strcmp(list.category, category) == 0)
            return std::vector<std::string>(list.values, list.values + list.count);
    }
    // The generated vocabulary lacks a list the program is built around.
    OV::GP::reportFatalError("libs/ov-sound/tools/SoundConverter/src/AttributeTaxonomy", 51, category);
}

// The two vectors must be different objects, since inserting a vector's own range into itself is
// undefined.
void append(std::vector<std::string>& to, const std::vector<std::string>& values) {
    to.insert(to.end(), values.begin(), values.end());
}

// A category that is not in the table is skipped; looking it up with operator[] would create an
// empty one and so a new category name.
void registerCategory(int version, int side, const CategoryTable& table, const std::string& category) {
    const auto found = table.find(category);
    if (found != table.end()) registerValueCategories(version, side, category, found->second);
}

} // namespace

// Independent of buildAttributeTaxonomy. Values are only inserted into sets, so duplicates vanish
// and a repeated call changes nothing.
void buildAttributeValueSets() {
    const auto fill = [](std::set<std::string>& set, const char* group, const char* category) {
        const std::vector<std::string> values = sourceList(group, category);
        set.insert(values.begin(), values.end());
    };
    fill(instrumentValueSet, kInstrumentV1, "Instrument");
    fill(sourceValueSet, kInstrumentV1, "Source");
    fill(timbreValueSet, kInstrumentV1, "Timbre");
    fill(articulationValueSet, kInstrumentV1, "Articulation");
    fill(genreValueSet, kInstrumentV1, "Genre");
    fill(effectTypeValueSet, kEffectV1, "Type");
    fill(effectModeValueSet, kEffectV1, "Mode");
    fill(characteristicValueSet, kEffectV1, "Characteristic");
    fill(applicationValueSet, kEffectV1, "Application");
}

// The first registration wins, which makes the order of calls part of the result: a value
// registered under "Type" and later under "Mode" is still found as "Type".
void registerValueCategories(int version, int side, const std::string& category,
                             const std::vector<std::string>& values) {
    auto& index = valueCategoryIndex[version][side];
    for (const std::string& value : values)
        index.emplace(value, category); // an existing entry is kept
}

// Builds versions 1 and 2 from the source lists, derives version 3 from the finished version 2,
// and collects the category names last. Lists are appended to, so the tables must be empty at the
// start; a second run would repeat the values. The return value is true whenever it returns, as a
// missing source list goes to reportFatalError.
bool buildAttributeTaxonomy() {
    const std::vector<std::string> genres = sourceList(kInstrumentV1, "Genre");

    // Version 1.
    auto& v1 = taxonomyTables[kDocumentAttributeSets];
    CategoryTable& instrument1 = v1[kInstrumentSide];
    CategoryTable& effect1 = v1[kEffectSide];
    append(instrument1["Instrument"], sourceList(kInstrumentV1, "Instrument"));
    append(effect1["Type"], sourceList(kEffectV1, "Type"));
    append(instrument1["Source"], sourceList(kInstrumentV1, "Source"));
    append(effect1["Mode"], sourceList(kEffectV1, "Mode"));
    append(instrument1["Timbre"], sourceList(kInstrumentV1, "Timbre"));
    append(effect1["Characteristic"], sourceList(kEffectV1, "Characteristic"));
    append(instrument1["Articulation"], sourceList(kInstrumentV1, "Articulation"));
    append(effect1["Application"], sourceList(kEffectV1, "Application"));
    append(instrument1["Genre"], genres);
    // The effect side has no genre list of its own in version 1 and shares the values of the
    // instrument side, so this must follow the append above.
    effect1["Genre"] = instrument1["Genre"];
    // The order of the names decides ties in the index: a value listed under both "Timbre" and
    // "Genre" is found as "Timbre".
    for (const char* category : {"Instrument", "Source", "Timbre", "Articulation", "Genre"})
        registerCategory(kDocumentAttributeSets, kInstrumentSide, instrument1, category);
    for (const char* category : {"Type", "Mode", "Characteristic", "Application", "Genre"})
        registerCategory(kDocumentAttributeSets, kEffectSide, effect1, category);

    // Version 2, instrument side: the types, one list per type, the derived sub-type list.
    auto& v2 = taxonomyTables[kTypeTaxonomy];
    CategoryTable& instrument2 = v2[kInstrumentSide];
    append(instrument2["Type"], sourceList(kInstrumentV2, "Type"));
    // A copy, because the loops below add entries to the same table while walking the types.
    const std::vector<std::string> instrumentTypes = instrument2["Type"];
    // Each type name becomes a category beside the fixed ones. A type called "Mode", for example,
    // would have its sub-types mixed into the "Mode" list. "Multitrack" takes the genres as its
    // sub-types instead of a source list.
    for (const std::string& type : instrumentTypes)
        append(instrument2[type], type == "Multitrack" ? genres : sourceList(kInstrumentV2, type.c_str()));
    // "SubType" joins the lists in the order of the types, and a sub-type shared by two types
    // appears twice. It is not registered in the index, so a lookup of a sub-type names its type
    // and not "SubType".
    for (const std::string& type : instrumentTypes) {
        const std::vector<std::string> subTypes = instrument2[type];
        append(instrument2["SubType"], subTypes);
    }
    append(instrument2["Mode"], sourceList(kInstrumentV2, "Mode"));
    append(instrument2["Timbre"], sourceList(kInstrumentV2, "Timbre"));
    append(instrument2["Genre"], genres);

    // Version 2, effect side: six of the types have no sub-types; their empty lists come into
    // being while the sub-type list is derived.
    CategoryTable& effect2 = v2[kEffectSide];
    append(effect2["Type"], sourceList(kEffectV2, "Type"));
    const std::vector<std::string> effectTypes = effect2["Type"];
    for (const char* type : kEffectTypesWithSubTypes)
        append(effect2[type], sourceList(kEffectV2, type));
    // The lookup with operator[] is needed here. It gives types without sub-types an empty list,
    // so getCategoryValues returns an empty list for them rather than null, and their names reach
    // categoryNameSets.
    for (const std::string& type : effectTypes) {
        const std::vector<std::string> subTypes = effect2[type];
        append(effect2["SubType"], subTypes);
    }
    append(effect2["Mode"], sourceList(kEffectV2, "Mode"));
    append(effect2["Characteristic"], sourceList(kEffectV2, "Characteristic"));
    append(effect2["Application"], sourceList(kEffectV2, "Application"));

    // Registered first, the 18 genres stay with "Multitrack" and "Wooden" with "Percussion".
    registerCategory(kTypeTaxonomy, kInstrumentSide, instrument2, "Type");
    for (const std::string& type : instrumentTypes)
        registerCategory(kTypeTaxonomy, kInstrumentSide, instrument2, type);
    for (const char* category : {"Mode", "Timbre", "Genre"})
        registerCategory(kTypeTaxonomy, kInstrumentSide, instrument2, category);
    registerCategory(kTypeTaxonomy, kEffectSide, effect2, "Type");
    // Types without sub-types have no values to register, so the shorter list of names is enough.
    for (const char* type : kEffectTypesWithSubTypes)
        registerCategory(kTypeTaxonomy, kEffectSide, effect2, type);
    for (const char* category : {"Mode", "Characteristic", "Application"})
        registerCategory(kTypeTaxonomy, kEffectSide, effect2, category);

    // Version 3 property values: what the database taxonomy has no place for.
    auto& properties = propertyValueSets[kDatabaseTaxonomy];
    for (const std::string& value : sourceList("v3.property", "instrument"))
        properties[kInstrumentSide].insert(value);
    // These values come from the version 1 effect lists, not from the version 2 lists of the same
    // names.
    for (const char* category : {"Characteristic", "Mode"})
        for (const std::string& value : sourceList(kEffectV1, category))
            properties[kEffectSide].insert(value);
    properties[kEffectSide].insert(genres.begin(), genres.end());

    // Version 3, derived from version 2.
    auto& v3 = taxonomyTables[kDatabaseTaxonomy];
    // Full copies, taken once version 2 is complete, so the erasures below leave version 2 as it
    // is.
    v3[kInstrumentSide] = instrument2;
    v3[kInstrumentSide].erase("Timbre");
    v3[kInstrumentSide].erase("Genre");
    v3[kEffectSide] = effect2;
    for (const char* category : {"Characteristic", "Application", "Mode"})
        v3[kEffectSide].erase(category);
    // The same key means different lists in the two versions: "Mode" in version 3 holds what
    // version 2 calls "Application". A value found as "Application" in version 2 is therefore
    // found as "Mode" in version 3.
    v3[kEffectSide]["Mode"] = effect2["Application"];
    registerCategory(kDatabaseTaxonomy, kInstrumentSide, v3[kInstrumentSide], "Type");
    // Only the separate "Genre" list was erased. The genres remain as sub-types of "Multitrack"
    // and are still found under it in version 3.
    for (const std::string& type : instrumentTypes)
        registerCategory(kDatabaseTaxonomy, kInstrumentSide, v3[kInstrumentSide], type);
    registerCategory(kDatabaseTaxonomy, kInstrumentSide, v3[kInstrumentSide], "Mode");
    registerCategory(kDatabaseTaxonomy, kEffectSide, v3[kEffectSide], "Type");
    for (const char* type : kEffectTypesWithSubTypes)
        registerCategory(kDatabaseTaxonomy, kEffectSide, v3[kEffectSide], type);
    registerCategory(kDatabaseTaxonomy, kEffectSide, v3[kEffectSide], "Mode");

    // Must come after the erasures and the new "Mode", because names are only inserted here and
    // one collected too early would stay.
    for (const auto& [version, tables] : taxonomyTables)
        for (int side = kInstrumentSide; side <= kEffectSide; ++side)
            for (const auto& entry : tables[side])
                categoryNameSets[version][side].insert(entry.first);
    return true;
}

// Null means an unknown side, version or category, while a known type without sub-types gives a
// pointer to an empty list. The side is checked first because it is used as an index, and find
// keeps a lookup from creating entries.
const std::vector<std::string>* getCategoryValues(int version, int side, const std::string& category) {
    if (side != kInstrumentSide && side != kEffectSide) return nullptr;
    const auto tables = taxonomyTables.find(version);
    if (tables == taxonomyTables.end()) return nullptr;
    const CategoryTable& table = tables->second[side];
    const auto found = table.find(category);
    return found == table.end() ? nullptr : &found->second;
}

// The names include the individual types and "SubType" where the version has them, not just the
// fixed categories.
const std::set<std::string>* getCategoryNames(int version, int side) {
    if (side != kInstrumentSide && side != kEffectSide) return nullptr;
    const auto found = categoryNameSets.find(version);
    return found == categoryNameSets.end() ? nullptr : &found->second[side];
}

// Gives the category that registered the value first, even where others list it too. A genre on
// the instrument side of version 2 gives "Multitrack", although "Genre" also contains it.
const std::string* findValueCategory(int version, int side, const std::string& value) {
    if (side != kInstrumentSide && side != kEffectSide) return nullptr;
    const auto index = valueCategoryIndex.find(version);
    if (index == valueCategoryIndex.end()) return nullptr;
    const auto found = index->second[side].find(value);
    return found == index->second[side].end() ? nullptr : &found->second;
}

// Null for versions 1 and 2 on either side, since property values are stored for version 3 alone.
const std::set<std::string>* getPropertyValues(int version, int side) {
    if (side != kInstrumentSide && side != kEffectSide) return nullptr;
    const auto found = propertyValueSets.find(version);
    return found == propertyValueSets.end() ? nullptr : &found->second[side];
}

} // namespace OV::SND
