// The attribute tables and their lookups. The lists are sorted once at construction so that every
// lookup is a binary search; `std::call_once` builds them, because the scan thread and the user
// interface can make the first lookup at the same time.
#include "ov-sound/AttributeTables_SOUND.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <mutex>
#include <vector>

namespace OV::SOUND {

namespace {

// One type with its subtypes, in any order, since the lists are sorted when the tables are built.
// An empty subtype list is allowed.
struct TypeRow {
    const char* type;
    std::initializer_list<const char*> subTypes;
};

// A type name with subtypes becomes a key in the same map as the three list keys below, so no type
// may be called Type, SubType or Mode.
const TypeRow kInstrumentTypes[] = {
    {"Bass",
     {"Analog Bass", "Bass Line", "Digital Bass", "Distorted Bass", "Fingered Bass", "Fretless Bass",
      "Picked Bass", "Slapped Bass", "Sub Bass", "Upright Bass"}},
    {"Bowed Strings", {"Cello", "Double Bass", "String Ensemble", "Synth Strings", "Viola", "Violin"}},
    {"Brass", {"Brass Ensemble", "French Horn", "Synthetic Brass", "Trombone", "Trumpet", "Tuba"}},
    {"Drums",
     {"Acoustic Drum Kit", "Analog Drum Kit", "Closed Hihat", "Cymbal", "Digital Drum Kit", "Drum Pattern",
      "Kick Drum", "Open Hihat", "Ride", "Sliced Drum Loop", "Snare Drum", "Tom"}},
    {"Flute", {"Airy Flute", "Concert Flute", "Didgeridoo", "Pan Pipe", "Synthetic Flute", "Whistle"}},
    {"Guitar",
     {"Acoustic Guitar", "Classical Guitar", "Clean E-Guitar", "Digital Guitar", "Distorted E-Guitar",
      "Jazz Guitar"}},
    {"Mallet Instruments",
     {"Bell", "Celesta", "Chime", "Glockenspiel", "Gong", "Marimba", "Other Mallet", "Vibraphone",
      "Xylophone"}},
    {"Multitrack",
     {"Ambient/Electronica", "Avantgarde", "Dance/Trance", "Drum&Bass/Breaks", "Ethnic/World", "Film Music",
      "Folk/Country", "Funk/Soul", "HipHop/Downbeat", "House", "Industrial", "Jazz", "Latin/Afro-Cuban",
      "Orchestral/Classical", "Pop", "Reggae/Dub", "Rock", "Techno/Electro"}},
    {"Organ", {"Accordion", "Digital Organ", "Electric Organ", "Other Organ", "Pipe Organ", "Reed Organ"}},
    {"Percussion",
     {"Acoustic Perc Kit", "Bongo", "Clap", "Conga", "Cowbell", "Other Percussion", "Percussion Loop",
      "Shaker", "Small Metal", "Synthetic Perc Kit", "Timpani", "Wooden"}},
    {"Piano/Keys",
     {"Clavinet", "Digital Piano", "Electric Piano", "Grand Piano", "Harpsichord", "Other Piano/Keys",
      "Upright Piano"}},
    {"Plucked Strings", {"Banjo", "Harp", "Koto", "Mandolin", "Other Plucked Strings", "Sitar"}},
    {"Reed Instruments",
     {"Bag Pipe", "Bassoon", "Clarinet", "Harmonica", "Melodica", "Oboe", "Saxophone", "Wind Ensemble"}},
    {"Sound Effects",
     {"Big & Bad", "Machines", "Metal", "Nature", "Noise", "Other FX", "Shots", "Vinyl", "Water"}},
    {"Soundscapes",
     {"Ambivalent", "Destructive", "Gloomy", "Heavenly", "Hypnotizing", "Insanity", "Peaceful",
      "Wind & Noise"}},
    {"Synth Lead",
     {"Classic Mono Lead", "Classic Poly Lead", "Dirty Lead", "Huge Lead", "Other Lead", "Soft Lead",
      "Sync Lead", "Vox Lead"}},
    {"Synth Misc",
     {"Classic Synth", "FX Synth", "Melodic Sequences", "Other Sequences", "Percussive Synth", "Stabs & Hits",
      "Sweeps & Swells"}},
    {"Synth Pad",
     {"Airy Pad", "Basic Pad", "Bright Pad", "Chime Pad", "Chord Pad", "Deep Pad", "Dirty Pad",
      "Evolving Pad", "Layered Pad", "Other Pad"}},
    {"Vocal", {"Female Choir", "Male Choir", "Mixed Choir", "Solo Voice", "Synth Choir", "Vocoded"}},
};

// Modes form one flat list for the device kind and are not tied to a type.
const std::initializer_list<const char*> kInstrumentModes = {
    "Additive",        "Arpeggiated",    "Chord",        "Dry",           "FM",
    "Glide/Pitch Mod", "Granular",       "Long Release", "Long/Evolving", "Monophonic",
    "Percussive",      "Physical Model", "Processed",    "Sample-based",  "Sequence/Loop",
    "Slow Attack",     "Surround",       "Synthetic",    "Tempo-synced"};

const TypeRow kEffectTypes[] = {
    {"Amp Simulator", {}},
    {"Chorus", {"Ensemble", "Multi Stage Chorus", "Rotary", "Single Stage Chorus"}},
    {"Combination", {"Channelstrip Parallel", "Channelstrip Serial"}},
    {"Delay",
     {"Modulated/FX Delay", "Mono Delay", "Multi Tap Delay", "Single Tap Delay", "Space Echo",
      "Spectral Delay"}},
    {"Distortion",
     {"Clipper", "Distorted", "Feedback", "Frequency Modulation", "Overdrive", "Tape Saturation",
      "Tube Saturation", "Waveshaper"}},
    {"Dynamics",
     {"Amplitude Modulation", "Expander", "Limiter", "Multi Band Compressor", "Single Band Compressor",
      "Transient Shaper", "Tremolo"}},
    {"Enhancer", {}},
    {"Filter/EQ",
     {"Auto Filter", "Bandpass Filter", "Comb Filter", "Filterbank", "Graphic EQ", "Highpass Filter",
      "Lowpass Filter", "Notch Filter", "Parametric EQ", "Spectral Filter", "Wah Wah"}},
    {"Gate/NR", {"Denoiser", "Gate", "Noise Gate"}},
    {"Lo-Fi", {"Bit Reduction", "Downsampling"}},
    {"Panning", {"Panning Rotator", "Stereo Enhancer", "Stereo Maker"}},
    {"Phaser/Flanger", {"Discreet Flanger", "Jet Flanger", "Multi Stage Phaser", "Single Stage Phaser"}},
    {"Pitch Shift",
     {"Autotuner", "Doubler", "Formant Shifter", "Frequency Shifter", "Granular Shifter", "Octaver",
      "Pitch Shifter", "Ring Modulator", "Vibrato"}},
    {"Re-Sampler", {}},
    {"Resonator", {}},
    {"Restoration", {"Click Remover", "Crackle Remover", "De-Esser"}},
    {"Reverb",
     {"Convolution Reverb", "Halls", "Modulated/FX Reverb", "Plates", "Post Production Reverb", "Rooms",
      "Spring Reverb"}},
    {"Speaker Simulator", {}},
    {"Vocoder", {}},
};

const std::initializer_list<const char*> kEffectModes = {
    "Adaptive",   "Chain", "Channel strip", "Envelope Follower", "Gated",      "Granular", "Impulse Response",
    "LFO",        "Mono",  "Multi-band",    "Overdriven",        "Parallel",   "Random",   "Selective",
    "Side-chain", "Step",  "Stereo",        "Tempo-synced",      "Tuned/MIDI", "Vintage"};

// These keys share the map with the type names, which is why the parent search has to step over
// them.
constexpr const char* kTypeKey = "Type";
constexpr const char* kSubTypeKey = "SubType";
constexpr const char* kModeKey = "Mode";

using List = std::vector<std::string>;
// Keys in byte order, each with a sorted list without duplicates.
using Table = std::map<std::string, List, std::less<>>;

// Sorting must come first because unique removes only neighbouring duplicates. The byte order it
// sets is the order the binary search relies on.
void sortList(List& list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Turns the rows into one map holding the list of types, the list of all subtypes, the list of
// modes and one list per type that has subtypes.
template <size_t N> Table buildTable(const TypeRow (&rows)[N], std::initializer_list<const char*> modes) {
    Table table;
    // These references stay valid while further keys are added below, because inserting into a
    // std::map does not move its elements. A container that relocates its elements would break
    // them.
    List& types = table[kTypeKey];
    List& allSubTypes = table[kSubTypeKey];
    for (const TypeRow& row : rows) {
        types.emplace_back(row.type);
        // A type without subtypes, such as Enhancer, is entered as a type but gets no list of its
        // own.
        if (row.subTypes.size() == 0) continue;
        List& subTypes = table[row.type];
        for (const char* subType : row.subTypes) {
            // A subtype is stored twice: Cello goes under Bowed Strings for the parent search and
            // into the common list, so that a plain check needs one search.
            subTypes.emplace_back(subType);
            allSubTypes.emplace_back(subType);
        }
    }
    List& modeList = table[kModeKey];
    modeList.assign(modes.begin(), modes.end());
    // Sorting waits until all lists are complete; anything appended afterwards would break the
    // binary searches.
    for (auto& entry : table)
        sortList(entry.second);
    return table;
}

struct Tables {
    Table instrument;
    Table effect;
};

// The first caller builds both tables while concurrent callers wait in call_once. After that they
// are handed out as const and only read, so lookups need no lock.
const Tables& tables() {
    static std::once_flag built;
    static Tables value;
    std::call_once(built, [] {
        value.instrument = buildTable(kInstrumentTypes, kInstrumentModes);
        value.effect = buildTable(kEffectTypes, kEffectModes);
    });
    return value;
}

// The lowest bit wins: kind 3 selects the instrument table, kind 2 the effect table, and kind 4
// none.
const Table* selectTable(uint32_t deviceKind) {
    if (deviceKind & 0x1) return &tables().instrument;
    if (deviceKind & 0x2) return &tables().effect;
    return nullptr;
}

// Comparing as string views avoids building a string for the searched text. The order equals the
// one used for sorting, and the match is exact, so "bass" does not find "Bass".
bool listHolds(const List& list, std::string_view text) {
    return std::binary_search(list.begin(), list.end(), text,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

bool lookUp(uint32_t deviceKind, const char* key, std::string_view text) {
    const Table* table = selectTable(deviceKind);
    if (table == nullptr) return false;
    // The map's transparent comparator lets the key be looked up without making a temporary
    // string.
    const auto found = table->find(key);
    return found != table->end() && listHolds(found->second, text);
}

// Goes through the types in byte order and stops at the first one whose list holds the subtype. On
// failure the output text is left untouched.
bool findParentIn(const Table& table, std::string_view subType, std::string& type) {
    for (const auto& [key, list] : table) {
        // Without this test the common subtype list would count as a parent: Solo Voice belongs to
        // Vocal, but SubType sorts before Vocal and would be returned instead.
        if (key == kTypeKey || key == kSubTypeKey || key == kModeKey || list.empty()) continue;
        if (listHolds(list, subType)) {
            type = key;
            return true;
        }
    }
    return false;
}

struct SamplerKind {
    const char* word;
    int32_t kind;
};

// The order matters, since the parser takes the first word it finds. The numbers have to agree
// with the switch in samplerItemTypeName.
constexpr std::array<SamplerKind, 5> kSamplerKinds = {
    {{"Multi", 5}, {"Bank", 6}, {"Instrument", 7}, {"Group", 8}, {"Preset", 9}}};
constexpr std::string_view kSamplerPrefix = "Brellin";

} // namespace

bool isKnownType(uint32_t deviceKind, std::string_view text) {
    return lookUp(deviceKind, kTypeKey, text);
}

// Checks the subtype against the list of all types together; whether it fits a particular type is
// a question for findParentType.
bool isKnownSubType(uint32_t deviceKind, std::string_view text) {
    return lookUp(deviceKind, kSubTypeKey, text);
}

bool isKnownMode(uint32_t deviceKind, std::string_view text) {
    return lookUp(deviceKind, kModeKey, text);
}

// Both bits are tried here, instruments first. With kind 3, Noise Gate is in no instrument list,
// so the effect table answers with Gate/NR.
bool findParentType(uint32_t deviceKind, std::string_view subType, std::string& type) {
    if ((deviceKind & 0x1) && findParentIn(tables().instrument, subType, type)) return true;
    if ((deviceKind & 0x2) && findParentIn(tables().effect, subType, type)) return true;
    return false;
}

// The prefix is copied as it is; only backslashes in the text are doubled, so a\b becomes a\\b.
// That lets readAttributeToken tell a literal backslash from a single one that ends a token.
std::string escapeAttributeText(std::string_view prefix, std::string_view text) {
    std::string out(prefix);
    for (char c : text) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}

// Reads one token from the position and undoes the doubling. The position is left on the character
// that ended the token, not after it, so the caller must step over it; calling again without doing
// so gives an empty token at the same place. For A\\B\C the token is A\B and the position, counted
// from 0, is 4.
void readAttributeToken(std::string_view text, size_t& position, std::string& token) {
    token.clear();
    while (position < text.size()) {
        const char c = text[position];
        // A zero character ends the token as well, even when the view goes on behind it.
        if (c == '\0') return;
        if (c == '\\') {
            // A backslash that is last in the text or followed by another character is a
            // separator. The length is tested first so that the next character is not read past
            // the end.
            if (position + 1 >= text.size() || text[position + 1] != '\\') return;
            token += '\\';
            // Both halves of the pair are consumed; advancing by one would make the second half
            // look like the start of a new pair or a separator.
            position += 2;
            continue;
        }
        token += c;
        ++position;
    }
}

// The text has to begin with the prefix, while the kind word may stand anywhere after it. The
// prefix followed by Instrument gives 7; the prefix alone gives false and leaves the kind
// unchanged.
bool parseSamplerItemType(std::string_view text, int32_t& kind) {
    if (text.size() < kSamplerPrefix.size() || text.substr(0, kSamplerPrefix.size()) != kSamplerPrefix)
        return false;
    const std::string_view rest = text.substr(kSamplerPrefix.size());
    for (const SamplerKind& candidate : kSamplerKinds) {
        // With several words in the rest, the table order decides, not the order in the text:
        // BankMulti gives 5 because Multi is tried first.
        if (rest.find(candidate.word) != std::string_view::npos) {
            kind = candidate.kind;
            return true;
        }
    }
    return false;
}

// The reverse of parseSamplerItemType for kinds 5 to 9. The result is a string literal that the
// caller must not free; any other kind gives null, which has to be tested before a string is built
// from it.
const char* samplerItemTypeName(int32_t kind) {
    switch (kind) {
    case 5:
        return "BrellinMulti";
    case 6:
        return "BrellinBank";
    case 7:
        return "BrellinInstrument";
    case 8:
        return "BrellinGroup";
    case 9:
        return "BrellinPreset";
    default:
        return nullptr;
    }
}

} // namespace OV::SOUND
