// The engine-state stream of a sound: every module's record, every Saturn slot's record, the motion
// slots, the 34 modulation sources and the engine's own settings in one fixed order, with the rules
// that read each older version; and the parameters 137-201 that are derived from the engine after
// a read.
//
// Threads: the user-interface thread (or a loading thread) with the instrument's state mutex held,
// or the audio thread itself with origin 2. A failed read goes back to the snapshot taken before it,
// so a sound is either loaded whole or not at all. Every value is checked before it is stored (phases
// finite, choices and positions within their ranges): a value outside fails the read, so that no
// sound can hand the audio thread an index outside what it reads.
#include "synth/engine/HalvionAudio_HALVION.h"

#include "gp/MemoryStream_GP.h"
#include "gp/Stream_GP.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/MotionListener_DSP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/Relaxed_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/StaticTables_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::relaxedLoad;

namespace {

// Versions of the engine-state stream at which its layout changed.
constexpr uint32_t macroNamesSince = 3;       // before: no macro names
constexpr uint32_t controllerTableUntil = 6;  // 3-6: the MIDI controller table follows the names
constexpr uint32_t bypassFlagsSince = 4;      // before: a signed bypass target and the source
constexpr uint32_t switchBytesSince = 5;      // amp off and modulation-oscillator off bytes
constexpr uint32_t sourceSwitchesSince = 6;   // before: the off switches lived in the amp slots
constexpr uint32_t phasesSince = 12;          // oscillator and modulation-oscillator phases
constexpr uint32_t panRangeStoredSince = 13;  // before: the unison pan slot's record held its range
constexpr uint32_t qualityModeSince = 18;     // before: the sound's quality mode reads as 2
constexpr uint32_t filterSwitchesSince = 2;   // filter 1 and 2 off
constexpr uint32_t pitchRangeScaledSince = 3; // before: the unison pitch slot's range was 12 times

// The byte in front of the phases carries nothing: written as 0, dropped when read.
constexpr uint8_t phasesLeadByte = 0;

bool streamGood(const OV::GP::Stream& stream) {
    const int32_t state = stream.getState();
    return state == OV::GP::IStorage::StateGood || state == OV::GP::IStorage::StateEnd;
}

bool within(int32_t value, int32_t first, int32_t last) {
    return value >= first && value <= last;
}

float flag(bool on) {
    return on ? 1.0f : 0.0f;
}

float unit(float x) {
    return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
}

float ratio(int32_t value, int32_t count) {
    return unit(static_cast<float>(value) / static_cast<float>(count));
}

// Clears `readVersion` on every way out of a read.
class ReadVersionScope {
public:
    explicit ReadVersionScope(int32_t& version) : readVersion(version) {}
    ReadVersionScope(const ReadVersionScope&) = delete;
    ReadVersionScope& operator=(const ReadVersionScope&) = delete;
    ~ReadVersionScope() { readVersion = -1; }

private:
    int32_t& readVersion;
};

} // namespace

// Writing -------------------------------------------------------------------------------------------

bool HalvionAudio::writeEngineState(OV::GP::Stream& stream) {
    bool ok = true;
    const auto record = [&](bool written) { ok = written && ok; };
    const auto slot = [&](Saturn& s) { record(s.writeState(stream)); };

    stream.writeUInt32(engineStateVersion);
    record(writeTrackingSection(stream));
    record(writeVoiceSettingsSection(stream));
    record(writeOscillatorOptionsSection(stream));
    record(writeMacroNamesSection(stream));

    Saturn* const amplitudes[WavetableOSC::oscillatorCount] = {&oscillatorAmp[0], &oscillatorAmp[1],
                                                               &oscillatorAmp[2]};
    record(wavetableOsc.writeOscillatorSection(stream, amplitudes));
    record(voiceFilters.writeState(stream));
    for (SingleInsert& insert : inserts)
        record(insert.writeState(stream));
    for (int32_t i = 0; i < insertChainLength; ++i)
        stream.writeInt32(relaxedLoad(insertChain[i]));
    slot(modOscPitch);
    record(modOsc.writeState(stream));
    for (Saturn* s : {&modOscRingMod, &modOscPhase, &modOscPosition, &modOscFilterFm})
        slot(*s);

    slot(feedbackAmp);
    stream.writeInt32(relaxedLoad(feedbackPosition));
    slot(noiseAmp);
    slot(noiseColor);
    stream.writeInt32(relaxedLoad(noiseTableIndex));
    for (int32_t k = 0; k < 4; ++k)
        stream.writeUInt8(relaxedLoad(pendingSourceOff[k]) ? 1 : 0);
    record(masterEQ.writeState(stream));

    slot(serialParallel);
    slot(filterCrossfade);
    slot(ampGain);
    slot(pan);
    slot(bypassGain);

    stream.writeUInt8(static_cast<uint8_t>(relaxedLoad(bypassTarget)));
    stream.writeUInt8(relaxedLoad(bypassOff) ? 1 : 0);
    stream.writeUInt32(static_cast<uint32_t>(relaxedLoad(bypassSource)));
    stream.writeUInt8(relaxedLoad(ampOff) ? 1 : 0);
    stream.writeUInt8(relaxedLoad(modOscOff) ? 1 : 0);

    slot(unisonPitchCrossfade);
    slot(unisonPositionCrossfade);
    slot(unisonPanCrossfade);
    record(vibrato.writeState(stream));
    slot(glideTime);

    stream.writeUInt8(phasesLeadByte);
    for (const WavetableOSC::Oscillator& o : wavetableOsc.oscillators)
        stream.writeFloat(relaxedLoad(o.startPhase));
    stream.writeFloat(relaxedLoad(modOsc.phaseOffset));

    for (int32_t n = 0; n < motionSlots; ++n) {
        const int32_t type = relaxedLoad(motionSlotTypes[n]);
        stream.writeUInt32(static_cast<uint32_t>(type));
        if (MotionListener* listener = motionListener(n, type)) record(listener->writeState(stream));
    }

    // A reader could not find the items below in their places behind a record that went wrong.
    if (!ok || !streamGood(stream)) return false;

    for (SaturnModulator* source : sources)
        if (source) record(source->writeState(stream));
    for (SingleMasterEffect& effect : masterEffects)
        record(effect.writeState(stream));
    stream.writeInt32(soundQualityMode);
    stream.writeFloat(relaxedLoad(internalTempo));
    for (uint8_t off : filterOffFlags)
        stream.writeUInt8(relaxedLoad(off) ? 1 : 0);
    return ok && streamGood(stream);
}

// Reading -------------------------------------------------------------------------------------------

bool HalvionAudio::readEngineState(int32_t& readVersion, OV::GP::Stream& stream, int32_t origin) {
    ReadVersionScope scope(readVersion);
    readVersion = -1;
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream) || version > engineStateVersion) return false;

    // The way back: the engine as it is and the parameters the instrument holds. Without a whole
    // snapshot nothing is read at all.
    if (!writeEngineState(stateSnapshot.beginWrite())) return false;
    float parameters[parameterCount] = {};
    if (instrument)
        for (int32_t id = 0; id < parameterCount; ++id)
            parameters[id] = instrument->parameterValue(id);
    // The older versions' range conversions change what no record holds.
    struct Range {
        OrSaturn* slot;
        float offset, scale, lower, upper;
        uint8_t stored;
    };
    Range ranges[] = {{&unisonPitchCrossfade, 0, 0, 0, 0, 0}, {&unisonPanCrossfade, 0, 0, 0, 0, 0}};
    for (Range& r : ranges) {
        r.offset = relaxedLoad(r.slot->offset);
        r.scale = relaxedLoad(r.slot->scale);
        r.lower = relaxedLoad(r.slot->lower);
        r.upper = relaxedLoad(r.slot->upper);
        r.stored = r.slot->rangeStored;
    }

    readVersion = static_cast<int32_t>(version);
    if (readEngineStateItems(version, stream, origin)) return true;

    // Record conversions may have set parameters on the way: those go back first, then the engine
    // reads its snapshot, which holds only current records and so sets none.
    if (instrument)
        for (int32_t id = 0; id < parameterCount; ++id)
            if (!(instrument->parameterValue(id) == parameters[id]))
                instrument->setParameter(id, parameters[id], origin);
    for (const Range& r : ranges) {
        r.slot->setRange(r.offset, r.scale, r.lower, r.upper);
        r.slot->setRangeStored(r.stored != 0);
    }
    OV::GP::MemoryStream snapshot;
    snapshot.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, stateSnapshot.data(), stateSnapshot.size());
    readVersion = static_cast<int32_t>(snapshot.readUInt32());
    readEngineStateItems(engineStateVersion, snapshot, origin);
    return false;
}

bool HalvionAudio::readEngineStateItems(uint32_t version, OV::GP::Stream& stream, int32_t origin) {
    // Every reader stops at the first record that fails: what follows it would be read from the
    // wrong place.
    const auto slot = [&](Saturn& s) { return s.readState(stream, origin) != 0 && streamGood(stream); };

    if (!readTrackingSection(stream, origin)) return false;
    if (!readVoiceSettingsSection(stream)) return false;
    if (!readOscillatorOptionsSection(stream)) return false;

    if (version >= macroNamesSince) {
        if (!readMacroNamesSection(stream)) return false;
        if (version <= controllerTableUntil && !readControllerMapSection(stream)) return false;
    } else {
        clearMacroNames();
    }

    Saturn* const amplitudes[WavetableOSC::oscillatorCount] = {&oscillatorAmp[0], &oscillatorAmp[1],
                                                               &oscillatorAmp[2]};
    if (!wavetableOsc.readOscillatorSection(stream, origin, amplitudes)) return false;
    if (!voiceFilters.readState(stream, origin)) return false;
    for (SingleInsert& insert : inserts)
        if (!insert.readState(stream, origin)) return false;
    for (int32_t i = 0; i < insertChainLength; ++i) {
        // -1 empty, 0 insert 1, 1 insert 2.
        const int32_t entry = stream.readInt32();
        if (!streamGood(stream) || !within(entry, -1, 1)) return false;
        setChainPosition(i, entry);
    }
    if (!slot(modOscPitch)) return false;
    if (!modOsc.readState(stream)) return false;
    for (Saturn* s : {&modOscRingMod, &modOscPhase, &modOscPosition, &modOscFilterFm})
        if (!slot(*s)) return false;

    if (origin == originAudio) {
        // A state read between two blocks takes effect at once, without ramping from the old sound.
        oscSmoother.updateTargets();
        oscSmoother.snap();
        modSmoother.updateTargets();
        modSmoother.snap();
        filterSmoother.updateTargets(relaxedLoad(voiceFilters.filters[0].menuType),
                                     relaxedLoad(voiceFilters.filters[1].menuType));
        filterSmoother.snap();
        insertSmoother.updateTargets();
        insertSmoother.snap();
    }

    if (!slot(feedbackAmp)) return false;
    const int32_t position = stream.readInt32();
    if (!streamGood(stream) || !within(position, feedbackPositionFirst, feedbackPositionLast)) return false;
    setFeedbackPosition(position);
    if (!slot(noiseAmp) || !slot(noiseColor)) return false;
    const int32_t noiseType = stream.readInt32();
    if (!streamGood(stream) || !within(noiseType, 0, noiseTypeLast)) return false;
    setNoiseType(noiseType);

    if (version >= sourceSwitchesSince) {
        uint8_t off[4];
        for (uint8_t& o : off)
            o = stream.readUInt8();
        if (!streamGood(stream)) return false;
        for (int32_t n = 0; n < WavetableOSC::oscillatorCount; ++n)
            setOscillatorOff(n, off[n] != 0);
        setNoiseOff(off[3] != 0);
        if (!masterEQ.readState(stream, origin)) return false;
    } else {
        // The off switches were the amplitude slots' own.
        for (int32_t n = 0; n < WavetableOSC::oscillatorCount; ++n) {
            setOscillatorOff(n, oscillatorAmp[n].off != 0);
            oscillatorAmp[n].setOff(false);
        }
        setNoiseOff(noiseAmp.off != 0);
        noiseAmp.setOff(false);
        masterEQ.setOn(false);
    }

    if (!slot(serialParallel) || !slot(filterCrossfade) || !slot(ampGain) || !slot(pan) || !slot(bypassGain))
        return false;

    if (version >= bypassFlagsSince) {
        const uint8_t target = stream.readUInt8();
        const uint8_t off = stream.readUInt8();
        const uint32_t source = stream.readUInt32();
        uint8_t amp = 0;
        uint8_t mod = 0;
        if (version >= switchBytesSince) {
            amp = stream.readUInt8();
            mod = stream.readUInt8();
        }
        if (!streamGood(stream) || target > bypassTargetLast || source > uint32_t{bypassSourceLast})
            return false;
        setBypassTarget(target);
        setBypassOff(off != 0);
        setBypassSource(static_cast<int32_t>(source));
        setAmpOff(amp != 0);
        setModOscillatorOff(mod != 0);
    } else {
        // A negative target was the bypass switched off.
        const int32_t target = stream.readInt32();
        const uint32_t source = stream.readUInt32();
        if (!streamGood(stream) || target > bypassTargetLast || source > uint32_t{bypassSourceLast})
            return false;
        setBypassTarget(target < 0 ? 0 : target);
        setBypassOff(target < 0);
        setBypassSource(static_cast<int32_t>(source));
        setAmpOff(false);
        setModOscillatorOff(false);
    }

    if (!slot(unisonPitchCrossfade)) return false;
    if (version < pitchRangeScaledSince) {
        OrSaturn& s = unisonPitchCrossfade;
        const float twelfth = 1.0f / 12.0f;
        s.setRange(relaxedLoad(s.offset) * twelfth, relaxedLoad(s.scale) * twelfth,
                   relaxedLoad(s.lower) * twelfth, relaxedLoad(s.upper) * twelfth);
    }
    if (!slot(unisonPositionCrossfade)) return false;
    if (version < panRangeStoredSince) {
        const uint8_t stored = unisonPanCrossfade.rangeStored;
        unisonPanCrossfade.setRangeStored(true);
        const bool read = slot(unisonPanCrossfade);
        unisonPanCrossfade.setRangeStored(stored != 0);
        if (!read) return false;
        unisonPanCrossfade.setRange(-1.0f, 2.0f, -1.0f, 1.0f);
        unisonPanCrossfade.setRangeStored(false);
    } else if (!slot(unisonPanCrossfade)) {
        return false;
    }

    if (!vibrato.readState(stream, origin) || !streamGood(stream)) return false;
    if (!slot(glideTime)) return false;

    if (version >= phasesSince) {
        (void)stream.readUInt8();
        float phases[4];
        for (float& p : phases)
            p = stream.readFloat();
        if (!streamGood(stream)) return false;
        // A phase becomes a table index at the next voice start: one that is not finite is refused,
        // one beyond a cycle is wrapped by the setter.
        for (float p : phases)
            if (!std::isfinite(p)) return false;
        for (int32_t n = 0; n < 4; ++n)
            setOscillatorPhase(n, phases[n]);
    }

    for (int32_t n = 0; n < motionSlots; ++n) {
        const uint32_t type = stream.readUInt32();
        if (!streamGood(stream) || type > static_cast<uint32_t>(MotionType::stepper)) return false;
        setMotionSlotType(n, static_cast<int32_t>(type), origin);
        MotionListener* listener = motionListener(n, static_cast<int32_t>(type));
        if (!listener || !listener->readState(stream, origin) || !streamGood(stream)) return false;
    }

    for (SaturnModulator* source : sources)
        if (source && (!source->readState(stream, origin) || !streamGood(stream))) return false;
    for (SingleMasterEffect& effect : masterEffects)
        if (!effect.readState(stream, origin) || !streamGood(stream)) return false;

    const int32_t quality = stream.readInt32();
    const float bpm = stream.readFloat();
    if (!streamGood(stream) || !std::isfinite(bpm)) return false;
    if (version >= qualityModeSince && !within(quality, 0, soundQualityModeLast)) return false;
    setSoundQualityMode(version >= qualityModeSince ? quality : 2);
    setTempo(bpm, true);

    if (version >= filterSwitchesSince) {
        const uint8_t first = stream.readUInt8();
        const uint8_t second = stream.readUInt8();
        if (!streamGood(stream)) return false;
        setFilterOff(0, first != 0);
        setFilterOff(1, second != 0);
    }
    return streamGood(stream);
}

// Derived parameters ----------------------------------------------------------------------------------

void HalvionAudio::deriveParameters(float* values) const {
    float* v = values;
    for (int32_t n = 0; n < motionSlots; ++n) {
        const MotionBase& motion = motionSlot(n);
        v[137 + n] = ratio(motion.currentNumerator() - 1, 32);
        v[141 + n] = ratio(relaxedLoad(motion.denominatorIndex), 8);
        v[145 + n] = flag(relaxedLoad(motion.positionSync) != 0);
    }
    v[149] = flag(!relaxedLoad(ampOff));
    v[150] = flag(relaxedLoad(masterEQ.on) != 0);
    v[151] = flag(!relaxedLoad(bypassOff));
    v[152] = ratio(relaxedLoad(bypassSource), 3);
    v[153] = ratio(relaxedLoad(bypassTarget), 2);
    v[154] = flag(!masterEffectOff(0));
    v[155] = masterEffect1TypeToValue(relaxedLoad(masterEffects[0].menuType));
    v[156] = flag(!masterEffectOff(1));
    v[157] = masterEffect2TypeToValue(relaxedLoad(masterEffects[1].menuType));

    const WavetableOrder& order = wavetableOrder();
    for (int32_t n = 0; n < WavetableOSC::oscillatorCount; ++n) {
        const WavetableOSC::Oscillator& o = wavetableOsc.oscillators[n];
        const int32_t place = order.orderIndexOf(wavetableKey(relaxedLoad(o.wavetableId)));
        v[158 + 3 * n] = flag(!oscillatorOff(n));
        v[159 + 3 * n] = ratio(std::max(place, 0), 86);
        v[160 + 3 * n] = oscillatorModeToValue(
            std::clamp(relaxedLoad(o.mode), WavetableOSC::modeFormant, WavetableOSC::modeSpectrum));
    }

    v[167] = flag(!relaxedLoad(modOscOff));
    for (int32_t k = 0; k < 3; ++k)
        v[168 + k] = ratio(relaxedLoad(modOsc.selection[k]) + 1, 3);
    v[171] = ratio(relaxedLoad(modOsc.selection[3]) + 1, 2);
    v[172] = flag(!noiseOff());
    v[173] = ratio(relaxedLoad(noiseTableIndex), 11);
    v[174] = flag(!feedbackOff());
    v[175] =
        ratio(std::clamp(relaxedLoad(feedbackPosition), feedbackPositionFirst, feedbackPositionLast) + 1, 4);
    for (int32_t n = 0; n < 2; ++n) {
        v[176 + 2 * n] = flag(!filterOff(n));
        v[177 + 2 * n] = filterTypeToValue(filterType(n));
        v[180 + 3 * n] = flag(!insertOff(n));
        v[181 + 3 * n] = ratio(relaxedLoad(inserts[n].menuType), 8);
    }
    v[182] = ratio(insert1Position(), 7);
    v[185] = ratio(insert2Position(), 7);
    // The readers and setters keep these in range; the clamps keep the arithmetic defined whatever
    // the members hold.
    const int32_t voices = std::clamp(maxVoices, 1, voiceLanes);
    v[186] = ratio(voices - 1, 63);
    v[187] = ratio(std::clamp(relaxedLoad(pendingUnisonCount), 1, voices) - 1, 63);
    v[188] = flag(relaxedLoad(unisonSpread[0]) != 0);
    v[189] = flag(relaxedLoad(unisonSpread[1]) != 0);
    v[190] = flag(relaxedLoad(unisonSpread[2]) != 0);
    v[191] = ratio(relaxedLoad(pendingVoiceMode), 2);
    v[192] = ratio(relaxedLoad(pendingTriggerMode), 2);
    v[193] = flag(relaxedLoad(vibrato.mono) != 0);
    for (int32_t e = 0; e < 2; ++e) {
        const SingleMasterEffect::SyncSettings& sync = masterEffects[e].sync;
        float* out = v + 194 + 4 * e;
        out[0] = syncNumeratorToValue(relaxedLoad(sync.numerator[0]));
        out[1] = syncDenominatorToValue(relaxedLoad(sync.denominatorIndex[0]));
        out[2] = syncNumeratorToValue(relaxedLoad(sync.numerator[1]));
        out[3] = syncDenominatorToValue(relaxedLoad(sync.denominatorIndex[1]));
    }
}

} // namespace OV::HALVION
