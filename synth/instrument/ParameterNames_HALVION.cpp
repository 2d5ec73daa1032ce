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

// Turns a parameter id into the text a host shows for it, in a wording chosen by the room the host
// offers. Macros, oscillators, motion slots and envelopes get names put together from a prefix, a
// number and a suffix; the remaining ids are looked up in a table made from the rows below.
// parameterName tries the composed names first and the table last. registerParameterNameTable has
// to run before the table answers: it builds the map once and publishes it through an atomic
// pointer, which readers follow without a lock.
struct NameRow {
    ParameterId id;
    ParameterNameRecord names;
};

using P = ParameterId;

// The ids with names of their own (not the macros, oscillators, motion slots and envelopes) in
// ascending order. The short names are not fitted to
// any length: a few are longer than seven characters ("VOICEMODE", "TRIGGERMODE", "INS1-POS").
constexpr NameRow nameRows[] = {
    {P::noiseColor, {"NOISE-COLOR", "NOISE-COLOR", "NSE-COL"}},
    {P::noiseAmp, {"NOISE-AMP", "NOISE-AMP", "NSE-AMP"}},
    {P::noiseFilterRouting, {"NOISE-FLTR. ROUTING", "NSE-F.RT", "N-F.RT"}},
    {P::feedbackAmp, {"FEEDBACK-AMP", "F.BACK-AMP", "FB-AMP"}},
    {P::feedbackFilterRouting, {"FEEDBACK-FLT.ROUTING", "FB-FLT.ROUTING", "FB-F.RT"}},
    {P::modOscPitch, {"MOD.OSC-PITCH", "MOD.OSC-PITCH", "M.OSC-P"}},
    {P::modOscRingMod, {"MOD.OSC-RNGMOD", "MOD.OSC-RM", "M.O-RM"}},
    {P::modOscPhase, {"MOD.OSC-PHASE", "MOD.OSC-PHASE", "M.O-PHS"}},
    {P::modOscPosition, {"MOD.OSC-POSITION", "MOD.OSC-POSITION", "M.O-POS"}},
    {P::modOscFilterFm, {"MOD.OSC-FLTR.FM", "MOD.OSC-FLTR.FM", "M.O-FFM"}},
    {P::filter1Cutoff, {"FILTER1-CUT/PRM.1", "FILTER1-CUT", "FLT1CUT"}},
    {P::filter1Bandwidth, {"FILTER1-BW/PRM.2", "FILTER1-BW", "FLT1 BW"}},
    {P::filter1Resonance, {"FILTER1-RES/PRM.3", "FILTER1-RES", "FLT1RES"}},
    {P::filter2Cutoff, {"FILTER2-CUT/PRM.1", "FILTER2-CUT", "FLT2CUT"}},
    {P::filter2Bandwidth, {"FILTER2-BW/PRM.2", "FILTER2-BW", "FLT2 BW"}},
    {P::filter2Resonance, {"FILTER2-RES/PRM.3", "FILTER2-RES", "FLT2RES"}},
    {P::serialParallel, {"SERIELL-PARALLEL", "SERIELL-PARALLEL", "SER-PAR"}},
    {P::insert1DryWet, {"INSERT1-DW/PRM.1", "INSERT1-DW/PRM1", "INS1-DW"}},
    {P::insert1Param2, {"INSERT1-PRM.2", "INSERT1-PRM2", "INS1PR2"}},
    {P::insert2DryWet, {"INSERT2-DW/PRM.1", "INSERT2-DW/PRM1", "INS2 DW"}},
    {P::insert2Param2, {"INSERT2-PRM.2", "INSERT2-PRM2", "INS2PR2"}},
    {P::masterFx1DryWet, {"MASTER FX1-DRY WET", "MASTER FX1-DW", "FX1 DW"}},
    {P::masterFx1Param2, {"MASTER FX1-PRM.2", "MASTER FX1-PRM.2", "FX1PRM2"}},
    {P::masterFx1Param3, {"MASTER FX1-PRM.3", "MASTER FX1-PRM.3", "FX1PRM3"}},
    {P::masterFx1Param4, {"MASTER FX1-PRM.4", "MASTER FX1-PRM.4", "FX1PRM4"}},
    {P::masterFx2DryWet, {"MASTER FX2-DRY WET", "MASTER FX2-DW", "FX2 DW"}},
    {P::masterFx2Param2, {"MASTER FX2-PRM.2", "MASTER FX2-PRM.2", "FX2PRM2"}},
    {P::masterFx2Param3, {"MASTER FX2-PRM.3", "MASTER FX2-PRM.3", "FX2PRM3"}},
    {P::masterFx2Param4, {"MASTER FX2-PRM.4", "MASTER FX2-PRM.4", "FX2PRM4"}},
    {P::filter1OutGain, {"FILTER1-OUT GAIN", "FILTER1-OUT GAIN", "FLT1 GN"}},
    {P::filter2OutGain, {"FILTER2-OUT GAIN", "FILTER2-OUT GAIN", "FLT2 GN"}},
    {P::filterCrossfade, {"FILTER-1/2-CROSSFADE", "FLT.1/2-C.FADE", "FLT12CF"}},
    {P::bypassGain, {"BYPASS-GAIN", "BYPASS-GAIN", "BP GAIN"}},
    {P::pan, {"PAN (Fltr-Path)", "PAN (Fltr-Path)", "PAN"}},
    {P::masterVolume, {"MASTER-VOLUME", "MASTER-VOLUME", "MST VOL"}},
    {P::glideTime, {"GLIDE-TIME", "GLIDE-TIME", "GLIDE"}},
    {P::vibratoRate, {"VIBRATO-RATE", "VIBRATO-RATE", "VIB RTE"}},
    {P::vibratoDepth, {"VIBRATO-DEPTH", "VIBRATO-DEPTH", "VIBDPTH"}},
    {P::unisonPitchCrossfade, {"UNI PITCH-CROSSFADE", "UNI PITCH-C.FADE", "UNIP CF"}},
    {P::unisonPositionCrossfade, {"UNI WT.POS-CROSSFADE", "UNI WTPOS-C.FADE", "U.PS CF"}},
    {P::unisonPanCrossfade, {"UNI PAN-CROSSFADE", "UNI PAN-C.FADE", "UNI PAN"}},
    {P::eqLowShelfBoost, {"EQ-LoShelf.BOOST", "EQ-LoShelf.BOOST", "LoS B"}},
    {P::eqPeakBoost, {"EQ-Peak.BOOST", "EQ-Peak.BOOST", "PEAK B"}},
    {P::eqPeakFrequency, {"EQ-Peak.FREQ", "EQ-Peak.FREQ", "PEAK F"}},
    {P::eqHighShelfBoost, {"EQ-HiShelf.BOOST", "EQ-HiShelf.BOOST", "HiS B"}},
    {P::envelopeHoldReset, {"Env.Hold Reset", "Env.Hold Reset", "HldRst"}},
    {P::ampOn, {"AMP-ON OFF", "AMP-ON OFF", "AMP-ON"}},
    {P::eqOn, {"EQ-ON OFF", "EQ-ON OFF", "EQ-ON"}},
    {P::bypassOn, {"BYPASS-ON OFF", "BYPASS-ON OFF", "BYP-ON"}},
    {P::bypassSource, {"BYPASS-SOURCE", "BYPASS-SOURCE", "BYP-SOU"}},
    {P::bypassTarget, {"BYPASS-TARGET", "BYPASS-TARGET", "BYP-TAR"}},
    {P::masterFx1On, {"MASTER FX1-ON OFF", "MASTER FX1-ON OFF", "FX1-ON"}},
    {P::masterFx1Type, {"MASTER FX1-TYPE", "MASTER FX1-TYPE", "FX1-TYP"}},
    {P::masterFx2On, {"MASTER FX2-ON OFF", "MASTER FX2-ON OFF", "FX2-ON"}},
    {P::masterFx2Type, {"MASTER FX2-TYPE", "MASTER FX2-TYPE", "FX2-TYP"}},
    {P::osc1On, {"OSC1-ON OFF", "OSC1-ON OFF", "OSC1-ON"}},
    {P::osc1Wavetable, {"OSC1-WAVETABLE", "OSC1-WAVETABLE", "OS1-WAV"}},
    {P::osc1Mode, {"OSC1-MODE", "OSC1-MODE", "OS1-MOD"}},
    {P::osc2On, {"OSC2-ON OFF", "OSC2-ON OFF", "OSC2-ON"}},
    {P::osc2Wavetable, {"OSC2-WAVETABLE", "OSC2-WAVETABLE", "OS2-WAV"}},
    {P::osc2Mode, {"OSC2-MODE", "OSC2-MODE", "OS2-MOD"}},
    {P::osc3On, {"OSC3-ON OFF", "OSC3-ON OFF", "OSC3-ON"}},
    {P::osc3Wavetable, {"OSC3-WAVETABLE", "OSC3-WAVETABLE", "OS3-WAV"}},
    {P::osc3Mode, {"OSC3-MODE", "OSC3-MODE", "OS3-MOD"}},
    {P::modOscOn, {"MOD.OSC-ON OFF", "MOD.OSC-ON OFF", "M.O-ON"}},
    {P::modOscRingModOsc, {"MOD.OSC-RM-OSC", "MOD.OSC-RM-OSC", "M.O-RM"}},
    {P::modOscPhaseOsc, {"MOD.OSC-PHASE-OSC", "MOD.OSC-PHSE-OSC", "M.O-PH"}},
    {P::modOscPositionOsc, {"MOD.OSC-POSITION-OSC", "MOD.OSC-POS-OSC", "M.O-PO"}},
    {P::modOscFilterFmOsc, {"MOD.OSC-FILTER-FM-OSC", "MOD.OSC-FILT-OSC", "M.O-FM"}},
    {P::noiseOn, {"NOISE-ON OFF", "NOISE-ON OFF", "NOIS-ON"}},
    {P::noiseType, {"NOISE-TYPE", "NOISE-TYPE", "NOIS-TP"}},
    {P::feedbackOn, {"FEEDBACK-ON OFF", "FEEDBACK-ON OFF", "FBK-ON"}},
    {P::feedbackPosition, {"FEEDBACK-POSITION", "FEEDBACK-POSITION", "FBK-POS"}},
    {P::filter1On, {"FILTER1-ON OFF", "FILTER1-ON OFF", "FLT1-ON"}},
    {P::filter1Type, {"FILTER1-TYPE", "FILTER1-TYPE", "FLT1-TP"}},
    {P::filter2On, {"FILTER2-ON OFF", "FILTER2-ON OFF", "FLT2-ON"}},
    {P::filter2Type, {"FILTER2-TYPE", "FILTER2-TYPE", "FLT2-TP"}},
    {P::insert1On, {"INSERT1-ON OFF", "INSERT1-ON OFF", "INS1-ON"}},
    {P::insert1Type, {"INSERT1-TYPE", "INSERT1-TYPE", "INS1-TP"}},
    {P::insert1Position, {"INSERT1-POSITION", "INSERT1-POSITION", "INS1-POS"}},
    {P::insert2On, {"INSERT2-ON OFF", "INSERT2-ON OFF", "INS2-ON"}},
    {P::insert2Type, {"INSERT2-TYPE", "INSERT2-TYPE", "INS2-TP"}},
    {P::insert2Position, {"INSERT2-POSITION", "INSERT2-POSITION", "INS2-POS"}},
    {P::maxVoices, {"MAX-VOICES", "MAX-VOICES", "MAX-VOI"}},
    {P::unisono, {"UNISONO", "UNISONO", "UNISONO"}},
    {P::unisonoSpreadPitchOn, {"UNISONO SPREAD PITCH-ON OFF", "UNI SPR PIT-ON", "UPI-ON"}},
    {P::unisonoSpreadPositionOn, {"UNISONO SPREAD WT POS-ON OFF", "UNI SPR WTPOS-ON", "UPS-ON"}},
    {P::unisonoSpreadPanOn, {"UNISONO SPREAD PAN-ON OFF", "UNI SPR PAN-ON", "UPN-ON"}},
    {P::voiceMode, {"VOICEMODE", "VOICEMODE", "VOICEMODE"}},
    {P::triggerMode, {"TRIGGERMODE", "TRIGGERMODE", "TRIGGERMODE"}},
    {P::vibratoMonoOn, {"VIBRATO MONO-ON OFF", "VIBR MONO-ON OFF", "VMON-ON"}},
    {P::masterFx1SyncLeftNumerator, {"MASTER FX1-SD.LN", "MASTER FX1-SD.LN", "FX1SDLN"}},
    {P::masterFx1SyncLeftDenominator, {"MASTER FX1-SD.LD", "MASTER FX1-SD.LD", "FX1SDLD"}},
    {P::masterFx1SyncRightNumerator, {"MASTER FX1-SD.RN", "MASTER FX1-SD.RN", "FX1SDRN"}},
    {P::masterFx1SyncRightDenominator, {"MASTER FX1-SD.RD", "MASTER FX1-SD.RD", "FX1SDRD"}},
    {P::masterFx2SyncLeftNumerator, {"MASTER FX2-SD.LN", "MASTER FX2-SD.LN", "FX2SDLN"}},
    {P::masterFx2SyncLeftDenominator, {"MASTER FX2-SD.LD", "MASTER FX2-SD.LD", "FX2SDLD"}},
    {P::masterFx2SyncRightNumerator, {"MASTER FX2-SD.RN", "MASTER FX2-SD.RN", "FX2SDRN"}},
    {P::masterFx2SyncRightDenominator, {"MASTER FX2-SD.RD", "MASTER FX2-SD.RD", "FX2SDRD"}},
};

// Evaluated at compile time. The comparison is strict, so it also refuses an id listed twice; the
// map would otherwise keep the first row and drop the second without a word.
constexpr bool ascending() {
    for (size_t i = 1; i < std::size(nameRows); ++i)
        if (idNumber(nameRows[i - 1].id) >= idNumber(nameRows[i].id)) return false;
    return true;
}
// Adding or removing a row means changing this count as well, and a row out of order stops the
// build.
static_assert(std::size(nameRows) == 99 && ascending());

using NameTable = std::map<uint32_t, ParameterNameRecord>;

// Filled once under the flag, then published: readers on other threads see either no table or the
// whole of it.
std::once_flag nameTableOnce;
// Null until registerParameterNameTable has run; parameterNameRow then answers null for every id.
std::atomic<const NameTable*> publishedNameTable{nullptr};

// Two wordings of one setting. Oscillators and envelopes share the type, but each has its own
// length from which the long form is used.
struct SuffixPair {
    const char* longSuffix;
    const char* shortSuffix;
};

// Indexed by the kind that lookupOscillatorParameter gives, so the order must follow its
// numbering.
constexpr SuffixPair oscillatorSuffixes[] = {
    {"-PITCH", "-P"}, {"-POSITION", "-POS"},     {"-PARAM2", "-PRM2"},
    {"-AMP", "-AMP"}, {"-FLT.ROUTING", "-F.RT"},
};

// Motion names have a third wording between the two: the long one serves from 25 characters, the
// middle one from 9 to 24 and the short one below that.
struct MotionSuffixes {
    const char* longSuffix;
    const char* midSuffix;
    const char* shortSuffix;
};

// By setting: rate, amount, crossfade/glide, independent level (the Saturn slots), then sync,
// restart, numerator, denominator and position sync.
constexpr MotionSuffixes motionSuffixes[] = {
    {"-RATE", "-RTE", "-RTE"},     {"-AMP", "-AMP", "-AMP"}, {"-CROSSF./GLIDE", "-CF/G", "-CfG"},
    {"-IND.LEV", "-I.LV", "-ILv"}, {"-SYNC", "-SNC", "-SC"}, {"-RESTART", "-RST", "-RST"},
    {"-NUM", "-NUM", "-NUM"},      {"-DEN", "-DEN", "-DEN"}, {"-POS-SYNC", "-SCP", "-SCP"},
};

// A motion id's setting in that order.
int32_t motionSettingOf(const ParameterRow& row) {
    // The four owners named here take the first four suffixes. The rest are numbered by slot after
    // them: slot 0 gives 4, "-SYNC", and slot 4 gives 8, "-POS-SYNC", the last entry of
    // motionSuffixes. A further slot needs a further suffix there, because the result is used as
    // an index without a check.
    switch (row.owner) {
    case SaturnOwner::motionRate:
        return 0;
    case SaturnOwner::motionAmp:
        return 1;
    case SaturnOwner::motionCrossfade:
        return 2;
    case SaturnOwner::motionLevel:
        return 3;
    default:
        return 4 + row.slot;
    }
}

// By setting: velocity, key tracking, then the nine slots. From the attack on the short suffixes carry no
// hyphen, and the long release suffix holds a blank: the names hosts have always shown.
constexpr SuffixPair envelopeSuffixes[] = {
    {"-VELOCITY", "-VEL"},  {"-KEYTRACKING", "-KTR"}, {"-DELAY", "-DLY"},     {"-ATT.TME", "ATT.T"},
    {"-ATT.LEV", "ATT.L"},  {"-DEC.TME", "DEC.T"},    {"-DEC.LEV", "DEC.L"},  {"-SUST.TME", "SST.T"},
    {"-SUST.LEV", "SST.L"}, {"-LOOP.MORPH", "MORPH"}, {"-REL. TME", "REL.T"},
};

} // namespace

bool macroParameterName(const HalvionAudio* engine, uint32_t id, std::string& text) {
    // The id is limited while still unsigned, so a huge one becomes parameterIdCount instead of a
    // negative index after the cast. The other row lookups below do the same.
    const ParameterRow& row = parameterRow(static_cast<int32_t>(std::min<uint32_t>(id, parameterIdCount)));
    if (row.setter != ParameterSetter::macroValue) return false;
    // Counts from 0, which relies on the macro ids following one another from macro1. The fallback
    // text counts from 1, so macro1 gives "MACRO 1".
    const int32_t n = static_cast<int32_t>(id) - idNumber(P::macro1);
    std::string name = engine ? engine->macroName(n) : std::string();
    // Used without an engine as well as for a macro that has no name. A name from the engine is
    // passed on whole; this function is given no length to fit it to.
    text = name.empty() ? fmt::format("MACRO {}", n + 1) : std::move(name);
    return true;
}

bool oscillatorParameterName(uint32_t id, int32_t maxLength, std::string& text) {
    // Tested before the cast, because the lookup takes a signed id.
    if (id >= static_cast<uint32_t>(parameterIdCount)) return false;
    int32_t oscillator = 0;
    int32_t kind = 0;
    if (!lookupOscillatorParameter(static_cast<int32_t>(id), oscillator, kind)) return false;
    // Both values are checked before they are used: the kind indexes the suffix array, and the
    // oscillator becomes the number in the name.
    if (oscillator < 0 || oscillator > 2 || kind < 0 ||
        kind >= static_cast<int32_t>(std::size(oscillatorSuffixes)))
        return false;
    // The longest wide name, "OSC1-FLT.ROUTING", fills exactly 16 characters. With 15 the same
    // parameter is called "O1-F.RT".
    const bool wide = maxLength >= 16;
    const SuffixPair& suffix = oscillatorSuffixes[kind];
    text = fmt::format("{}{}{}", wide ? "OSC" : "O", oscillator + 1,
                       wide ? suffix.longSuffix : suffix.shortSuffix);
    return true;
}

bool motionParameterName(uint32_t id, int32_t maxLength, std::string& text) {
    const ParameterRow& row = parameterRow(static_cast<int32_t>(std::min<uint32_t>(id, parameterIdCount)));
    if (row.setter != ParameterSetter::motionParameter) return false;
    const MotionSuffixes& suffixes = motionSuffixes[motionSettingOf(row)];
    // The longest middle name with a one-digit number, "MOD5-CF/G", just fits into 9 characters,
    // where this wording begins.
    const char* suffix = maxLength >= 25  ? suffixes.longSuffix
                         : maxLength >= 9 ? suffixes.midSuffix
                                          : suffixes.shortSuffix;
    // The prefix changes at 8 and the suffix at 9, so a length of 8 pairs the full prefix with the
    // short suffix. Index 0 is shown as 5: its rate is "MOD5-RATE" at 25 characters, and its sync
    // is "MOD5-SNC" at 9, "MOD5-SC" at 8 and "MD5-SC" at 7.
    text = fmt::format("{}{}{}", maxLength >= 8 ? "MOD" : "MD", row.index + 5, suffix);
    return true;
}

bool envelopeParameterName(uint32_t id, int32_t maxLength, std::string& text) {
    const ParameterRow& row = parameterRow(static_cast<int32_t>(std::min<uint32_t>(id, parameterIdCount)));
    if (row.setter != ParameterSetter::envelopeParameter) return false;
    // Velocity and key tracking come before the nine slots.
    const int32_t setting = row.owner == SaturnOwner::envelope ? 2 + row.slot : row.slot;
    // For the envelope owner, slot 0 gives 2, "-DELAY", and slot 8 gives 10, the release and the
    // last entry. For velocity and key tracking the slot itself is the index. There is no range
    // check, so the suffixes and the slots must be extended together.
    const SuffixPair& suffix = envelopeSuffixes[setting];
    // From 22 characters on both parts are long, which holds even "ENVELOPE1-KEYTRACKING" with its
    // 21. Below that the suffix is short and only the prefix still varies: the first envelope's
    // attack time is "ENV1ATT.T" at 9 characters, filling them exactly, and "E1ATT.T" at 8.
    const char* prefix = maxLength >= 22 ? "ENVELOPE" : maxLength >= 9 ? "ENV" : "E";
    text = fmt::format("{}{}{}", prefix, row.index + 1,
                       maxLength >= 22 ? suffix.longSuffix : suffix.shortSuffix);
    return true;
}

const ParameterNameRecord* parameterNameRow(uint32_t id) {
    // The acquire load pairs with the release store at registration, so a reader that sees the
    // pointer also sees the finished map. The map is not changed after that, which is why a
    // pointer to one of its rows can be handed out.
    const NameTable* table = publishedNameTable.load(std::memory_order_acquire);
    if (!table) return nullptr;
    const auto row = table->find(id);
    return row == table->end() ? nullptr : &row->second;
}

void parameterName(const HalvionAudio* engine, uint32_t id, int32_t maxLength, std::string& text) {
    // The first function that knows the id writes the text and ends the search. Each leaves the
    // text untouched when it answers false, so the order does not disturb the result.
    if (macroParameterName(engine, id, text) || oscillatorParameterName(id, maxLength, text) ||
        motionParameterName(id, maxLength, text) || envelopeParameterName(id, maxLength, text))
        return;
    const ParameterNameRecord* row = parameterNameRow(id);
    // For an unknown id, or before registration, the text stays as the caller passed it in.
    if (!row) return;
    // Long from 20 characters, middle from 16 to 19, short below 16: the first filter's cutoff is
    // "FILTER1-CUT/PRM.1" at 20, "FILTER1-CUT" at 16 and "FLT1CUT" at 8. Nothing is cut to
    // maxLength, and some names exceed it: "UNISONO SPREAD PITCH-ON OFF" has 27 characters and is
    // given from 20 on. A caller with a fixed buffer must limit the copy itself.
    text = maxLength >= 20 ? row->longName : maxLength < 16 ? row->shortName : row->midName;
}

void registerParameterNameTable() {
    // The motion folders lie inside the user product folder, which must exist before they can be
    // created.
    initProductFolders();
    prepareMotionFolders();
    uint32_t mode = 0;
    OV::GP::Registry::readUInt("HitCountMode", 0, mode, 0);
    // Stored values above 2 are taken as 0. This and the folder steps are repeated on each call;
    // only the name table below is made once.
    OV::SND::setDisplayQueryNumKind(mode > 2 ? 0 : mode);
    std::call_once(nameTableOnce, [] {
        // Lives to the end of the process: hosts may ask for names until the last moment.
        static const NameTable table = [] {
            NameTable t;
            for (const NameRow& row : nameRows)
                t.emplace(static_cast<uint32_t>(idNumber(row.id)), row.names);
            return t;
        }();
        // Stored last, when the map is complete, so another thread finds either null or all the
        // names.
        publishedNameTable.store(&table, std::memory_order_release);
    });
}

void initProductFolders() {
    // The instrument computes both folders on first ask and keeps them.
    (void)HalvionInstrument::factoryProductFolder();
}

void HalvionInstrument::getParameterName(uint32_t id, int32_t maxLength, std::string& text) {
    // The engine is needed for macro names alone; while it is null they take their numbered form.
    parameterName(engine.get(), id, maxLength, text);
}

} // namespace OV::HALVION
