// Parameter names (see header).
#include "synth/instrument/ParameterNames_HALVION.h"

#include "gp/Registry_GP.h"
#include "soundlib/SoundContent_SND.h"
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/ModulatorPresets_DSP.h"
#include "synth/modules/StaticTables_DSP.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <mutex>

namespace OV::HALVION {

namespace {

struct NameRow {
    uint32_t id;
    ParameterNameRecord names;
};

// The named ids 23-57, 126-136 and 149-201 in ascending order. The short names are not fitted to
// any length: a few are longer than seven characters ("VOICEMODE", "TRIGGERMODE", "INS1-POS").
constexpr NameRow nameRows[] = {
    {23, {"NOISE-COLOR", "NOISE-COLOR", "NSE-COL"}},
    {24, {"NOISE-AMP", "NOISE-AMP", "NSE-AMP"}},
    {25, {"NOISE-FLTR. ROUTING", "NSE-F.RT", "N-F.RT"}},
    {26, {"FEEDBACK-AMP", "F.BACK-AMP", "FB-AMP"}},
    {27, {"FEEDBACK-FLT.ROUTING", "FB-FLT.ROUTING", "FB-F.RT"}},
    {28, {"MOD.OSC-PITCH", "MOD.OSC-PITCH", "M.OSC-P"}},
    {29, {"MOD.OSC-RNGMOD", "MOD.OSC-RM", "M.O-RM"}},
    {30, {"MOD.OSC-PHASE", "MOD.OSC-PHASE", "M.O-PHS"}},
    {31, {"MOD.OSC-POSITION", "MOD.OSC-POSITION", "M.O-POS"}},
    {32, {"MOD.OSC-FLTR.FM", "MOD.OSC-FLTR.FM", "M.O-FFM"}},
    {33, {"FILTER1-CUT/PRM.1", "FILTER1-CUT", "FLT1CUT"}},
    {34, {"FILTER1-BW/PRM.2", "FILTER1-BW", "FLT1 BW"}},
    {35, {"FILTER1-RES/PRM.3", "FILTER1-RES", "FLT1RES"}},
    {36, {"FILTER2-CUT/PRM.1", "FILTER2-CUT", "FLT2CUT"}},
    {37, {"FILTER2-BW/PRM.2", "FILTER2-BW", "FLT2 BW"}},
    {38, {"FILTER2-RES/PRM.3", "FILTER2-RES", "FLT2RES"}},
    {39, {"SERIELL-PARALLEL", "SERIELL-PARALLEL", "SER-PAR"}},
    {40, {"INSERT1-DW/PRM.1", "INSERT1-DW/PRM1", "INS1-DW"}},
    {41, {"INSERT1-PRM.2", "INSERT1-PRM2", "INS1PR2"}},
    {42, {"INSERT2-DW/PRM.1", "INSERT2-DW/PRM1", "INS2 DW"}},
    {43, {"INSERT2-PRM.2", "INSERT2-PRM2", "INS2PR2"}},
    {44, {"MASTER FX1-DRY WET", "MASTER FX1-DW", "FX1 DW"}},
    {45, {"MASTER FX1-PRM.2", "MASTER FX1-PRM.2", "FX1PRM2"}},
    {46, {"MASTER FX1-PRM.3", "MASTER FX1-PRM.3", "FX1PRM3"}},
    {47, {"MASTER FX1-PRM.4", "MASTER FX1-PRM.4", "FX1PRM4"}},
    {48, {"MASTER FX2-DRY WET", "MASTER FX2-DW", "FX2 DW"}},
    {49, {"MASTER FX2-PRM.2", "MASTER FX2-PRM.2", "FX2PRM2"}},
    {50, {"MASTER FX2-PRM.3", "MASTER FX2-PRM.3", "FX2PRM3"}},
    {51, {"MASTER FX2-PRM.4", "MASTER FX2-PRM.4", "FX2PRM4"}},
    {52, {"FILTER1-OUT GAIN", "FILTER1-OUT GAIN", "FLT1 GN"}},
    {53, {"FILTER2-OUT GAIN", "FILTER2-OUT GAIN", "FLT2 GN"}},
    {54, {"FILTER-1/2-CROSSFADE", "FLT.1/2-C.FADE", "FLT12CF"}},
    {55, {"BYPASS-GAIN", "BYPASS-GAIN", "BP GAIN"}},
    {56, {"PAN (Fltr-Path)", "PAN (Fltr-Path)", "PAN"}},
    {57, {"MASTER-VOLUME", "MASTER-VOLUME", "MST VOL"}},
    {126, {"GLIDE-TIME", "GLIDE-TIME", "GLIDE"}},
    {127, {"VIBRATO-RATE", "VIBRATO-RATE", "VIB RTE"}},
    {128, {"VIBRATO-DEPTH", "VIBRATO-DEPTH", "VIBDPTH"}},
    {129, {"UNI PITCH-CROSSFADE", "UNI PITCH-C.FADE", "UNIP CF"}},
    {130, {"UNI WT.POS-CROSSFADE", "UNI WTPOS-C.FADE", "U.PS CF"}},
    {131, {"UNI PAN-CROSSFADE", "UNI PAN-C.FADE", "UNI PAN"}},
    {132, {"EQ-LoShelf.BOOST", "EQ-LoShelf.BOOST", "LoS B"}},
    {133, {"EQ-Peak.BOOST", "EQ-Peak.BOOST", "PEAK B"}},
    {134, {"EQ-Peak.FREQ", "EQ-Peak.FREQ", "PEAK F"}},
    {135, {"EQ-HiShelf.BOOST", "EQ-HiShelf.BOOST", "HiS B"}},
    {136, {"Env.Hold Reset", "Env.Hold Reset", "HldRst"}},
    {149, {"AMP-ON OFF", "AMP-ON OFF", "AMP-ON"}},
    {150, {"EQ-ON OFF", "EQ-ON OFF", "EQ-ON"}},
    {151, {"BYPASS-ON OFF", "BYPASS-ON OFF", "BYP-ON"}},
    {152, {"BYPASS-SOURCE", "BYPASS-SOURCE", "BYP-SOU"}},
    {153, {"BYPASS-TARGET", "BYPASS-TARGET", "BYP-TAR"}},
    {154, {"MASTER FX1-ON OFF", "MASTER FX1-ON OFF", "FX1-ON"}},
    {155, {"MASTER FX1-TYPE", "MASTER FX1-TYPE", "FX1-TYP"}},
    {156, {"MASTER FX2-ON OFF", "MASTER FX2-ON OFF", "FX2-ON"}},
    {157, {"MASTER FX2-TYPE", "MASTER FX2-TYPE", "FX2-TYP"}},
    {158, {"OSC1-ON OFF", "OSC1-ON OFF", "OSC1-ON"}},
    {159, {"OSC1-WAVETABLE", "OSC1-WAVETABLE", "OS1-WAV"}},
    {160, {"OSC1-MODE", "OSC1-MODE", "OS1-MOD"}},
    {161, {"OSC2-ON OFF", "OSC2-ON OFF", "OSC2-ON"}},
    {162, {"OSC2-WAVETABLE", "OSC2-WAVETABLE", "OS2-WAV"}},
    {163, {"OSC2-MODE", "OSC2-MODE", "OS2-MOD"}},
    {164, {"OSC3-ON OFF", "OSC3-ON OFF", "OSC3-ON"}},
    {165, {"OSC3-WAVETABLE", "OSC3-WAVETABLE", "OS3-WAV"}},
    {166, {"OSC3-MODE", "OSC3-MODE", "OS3-MOD"}},
    {167, {"MOD.OSC-ON OFF", "MOD.OSC-ON OFF", "M.O-ON"}},
    {168, {"MOD.OSC-RM-OSC", "MOD.OSC-RM-OSC", "M.O-RM"}},
    {169, {"MOD.OSC-PHASE-OSC", "MOD.OSC-PHSE-OSC", "M.O-PH"}},
    {170, {"MOD.OSC-POSITION-OSC", "MOD.OSC-POS-OSC", "M.O-PO"}},
    {171, {"MOD.OSC-FILTER-FM-OSC", "MOD.OSC-FILT-OSC", "M.O-FM"}},
    {172, {"NOISE-ON OFF", "NOISE-ON OFF", "NOIS-ON"}},
    {173, {"NOISE-TYPE", "NOISE-TYPE", "NOIS-TP"}},
    {174, {"FEEDBACK-ON OFF", "FEEDBACK-ON OFF", "FBK-ON"}},
    {175, {"FEEDBACK-POSITION", "FEEDBACK-POSITION", "FBK-POS"}},
    {176, {"FILTER1-ON OFF", "FILTER1-ON OFF", "FLT1-ON"}},
    {177, {"FILTER1-TYPE", "FILTER1-TYPE", "FLT1-TP"}},
    {178, {"FILTER2-ON OFF", "FILTER2-ON OFF", "FLT2-ON"}},
    {179, {"FILTER2-TYPE", "FILTER2-TYPE", "FLT2-TP"}},
    {180, {"INSERT1-ON OFF", "INSERT1-ON OFF", "INS1-ON"}},
    {181, {"INSERT1-TYPE", "INSERT1-TYPE", "INS1-TP"}},
    {182, {"INSERT1-POSITION", "INSERT1-POSITION", "INS1-POS"}},
    {183, {"INSERT2-ON OFF", "INSERT2-ON OFF", "INS2-ON"}},
    {184, {"INSERT2-TYPE", "INSERT2-TYPE", "INS2-TP"}},
    {185, {"INSERT2-POSITION", "INSERT2-POSITION", "INS2-POS"}},
    {186, {"MAX-VOICES", "MAX-VOICES", "MAX-VOI"}},
    {187, {"UNISONO", "UNISONO", "UNISONO"}},
    {188, {"UNISONO SPREAD PITCH-ON OFF", "UNI SPR PIT-ON", "UPI-ON"}},
    {189, {"UNISONO SPREAD WT POS-ON OFF", "UNI SPR WTPOS-ON", "UPS-ON"}},
    {190, {"UNISONO SPREAD PAN-ON OFF", "UNI SPR PAN-ON", "UPN-ON"}},
    {191, {"VOICEMODE", "VOICEMODE", "VOICEMODE"}},
    {192, {"TRIGGERMODE", "TRIGGERMODE", "TRIGGERMODE"}},
    {193, {"VIBRATO MONO-ON OFF", "VIBR MONO-ON OFF", "VMON-ON"}},
    {194, {"MASTER FX1-SD.LN", "MASTER FX1-SD.LN", "FX1SDLN"}},
    {195, {"MASTER FX1-SD.LD", "MASTER FX1-SD.LD", "FX1SDLD"}},
    {196, {"MASTER FX1-SD.RN", "MASTER FX1-SD.RN", "FX1SDRN"}},
    {197, {"MASTER FX1-SD.RD", "MASTER FX1-SD.RD", "FX1SDRD"}},
    {198, {"MASTER FX2-SD.LN", "MASTER FX2-SD.LN", "FX2SDLN"}},
    {199, {"MASTER FX2-SD.LD", "MASTER FX2-SD.LD", "FX2SDLD"}},
    {200, {"MASTER FX2-SD.RN", "MASTER FX2-SD.RN", "FX2SDRN"}},
    {201, {"MASTER FX2-SD.RD", "MASTER FX2-SD.RD", "FX2SDRD"}},
};

constexpr bool ascending() {
    for (size_t i = 1; i < std::size(nameRows); ++i)
        if (nameRows[i - 1].id >= nameRows[i].id) return false;
    return true;
}
static_assert(std::size(nameRows) == 99 && ascending());

using NameTable = std::map<uint32_t, ParameterNameRecord>;

// Filled once under the flag, then published: readers on other threads see either no table or the
// whole of it.
std::once_flag nameTableOnce;
std::atomic<const NameTable*> publishedNameTable{nullptr};

constexpr uint32_t lastParameterId = 201;

struct SuffixPair {
    const char* longSuffix;
    const char* shortSuffix;
};

constexpr SuffixPair oscillatorSuffixes[] = {
    {"-PITCH", "-P"}, {"-POSITION", "-POS"},     {"-PARAM2", "-PRM2"},
    {"-AMP", "-AMP"}, {"-FLT.ROUTING", "-F.RT"},
};

struct MotionRange {
    uint32_t first;
    const char* longSuffix;
    const char* midSuffix;
    const char* shortSuffix;
};

// Four ids each, slots 5-8 in order.
constexpr MotionRange motionRanges[] = {
    {58, "-RATE", "-RTE", "-RTE"},     {62, "-AMP", "-AMP", "-AMP"},  {66, "-CROSSF./GLIDE", "-CF/G", "-CfG"},
    {70, "-IND.LEV", "-I.LV", "-ILv"}, {74, "-SYNC", "-SNC", "-SC"},  {78, "-RESTART", "-RST", "-RST"},
    {137, "-NUM", "-NUM", "-NUM"},     {141, "-DEN", "-DEN", "-DEN"}, {145, "-POS-SYNC", "-SCP", "-SCP"},
};

// By (id - 82) / 4. From the attack on the short suffixes carry no hyphen, and the long release
// suffix holds a blank: the names hosts have always shown.
constexpr SuffixPair envelopeSuffixes[] = {
    {"-VELOCITY", "-VEL"},  {"-KEYTRACKING", "-KTR"}, {"-DELAY", "-DLY"},     {"-ATT.TME", "ATT.T"},
    {"-ATT.LEV", "ATT.L"},  {"-DEC.TME", "DEC.T"},    {"-DEC.LEV", "DEC.L"},  {"-SUST.TME", "SST.T"},
    {"-SUST.LEV", "SST.L"}, {"-LOOP.MORPH", "MORPH"}, {"-REL. TME", "REL.T"},
};

} // namespace

bool macroParameterName(const HalvionAudio* engine, uint32_t id, std::string& text) {
    if (id > 7) return false;
    std::string name = engine ? engine->macroName(static_cast<int32_t>(id)) : std::string();
    text = name.empty() ? fmt::format("MACRO {}", id + 1) : std::move(name);
    return true;
}

bool oscillatorParameterName(uint32_t id, int32_t maxLength, std::string& text) {
    if (id > lastParameterId) return false;
    int32_t oscillator = 0;
    int32_t kind = 0;
    if (!lookupOscillatorParameter(static_cast<int32_t>(id), oscillator, kind)) return false;
    if (oscillator < 0 || oscillator > 2 || kind < 0 ||
        kind >= static_cast<int32_t>(std::size(oscillatorSuffixes)))
        return false;
    const bool wide = maxLength >= 16;
    const SuffixPair& suffix = oscillatorSuffixes[kind];
    text = fmt::format("{}{}{}", wide ? "OSC" : "O", oscillator + 1,
                       wide ? suffix.longSuffix : suffix.shortSuffix);
    return true;
}

bool motionParameterName(uint32_t id, int32_t maxLength, std::string& text) {
    for (const MotionRange& range : motionRanges) {
        if (id < range.first || id >= range.first + 4) continue;
        const char* suffix = maxLength >= 25  ? range.longSuffix
                             : maxLength >= 9 ? range.midSuffix
                                              : range.shortSuffix;
        text = fmt::format("{}{}{}", maxLength >= 8 ? "MOD" : "MD", id - range.first + 5, suffix);
        return true;
    }
    return false;
}

bool envelopeParameterName(uint32_t id, int32_t maxLength, std::string& text) {
    if (id < 82 || id > 125) return false;
    const SuffixPair& suffix = envelopeSuffixes[(id - 82) / 4];
    const char* prefix = maxLength >= 22 ? "ENVELOPE" : maxLength >= 9 ? "ENV" : "E";
    text = fmt::format("{}{}{}", prefix, (id - 82) % 4 + 1,
                       maxLength >= 22 ? suffix.longSuffix : suffix.shortSuffix);
    return true;
}

const ParameterNameRecord* parameterNameRow(uint32_t id) {
    const NameTable* table = publishedNameTable.load(std::memory_order_acquire);
    if (!table) return nullptr;
    const auto row = table->find(id);
    return row == table->end() ? nullptr : &row->second;
}

void parameterName(const HalvionAudio* engine, uint32_t id, int32_t maxLength, std::string& text) {
    if (macroParameterName(engine, id, text) || oscillatorParameterName(id, maxLength, text) ||
        motionParameterName(id, maxLength, text) || envelopeParameterName(id, maxLength, text))
        return;
    const ParameterNameRecord* row = parameterNameRow(id);
    if (!row) return;
    text = maxLength >= 20 ? row->longName : maxLength < 16 ? row->shortName : row->midName;
}

void registerParameterNameTable() {
    // The motion folders lie inside the user product folder, which must exist before they can be
    // created.
    initProductFolders();
    prepareMotionFolders();
    uint32_t mode = 0;
    OV::GP::Registry::readUInt("HitCountMode", 0, mode, 0);
    OV::SND::setDisplayQueryNumKind(mode > 2 ? 0 : mode);
    std::call_once(nameTableOnce, [] {
        // The wavetable names label the slots of the engine's wavetable order; without the order no
        // wavetable parameter selects anything.
        buildWavetableOrder();
        // Lives to the end of the process: hosts may ask for names until the last moment.
        static const NameTable table = [] {
            NameTable t;
            for (const NameRow& row : nameRows)
                t.emplace(row.id, row.names);
            return t;
        }();
        publishedNameTable.store(&table, std::memory_order_release);
    });
}

void initProductFolders() {
    // The instrument computes both folders on first ask and keeps them.
    (void)HalvionInstrument::factoryProductFolder();
}

void HalvionInstrument::getParameterName(uint32_t id, int32_t maxLength, std::string& text) {
    parameterName(engine.get(), id, maxLength, text);
}

} // namespace OV::HALVION
