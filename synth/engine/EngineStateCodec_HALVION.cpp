// The engine-state stream of a sound: every module's record, every Saturn slot's record, the motion
// slots, the 34 modulation sources and the engine's own settings in one fixed order, with the rules
// that read each older version; and the parameters that are derived from the engine after a read
// (from the motion slots' sync numerators on).
//
// Threads: the user-interface thread (or a loading thread) with the instrument's state mutex held,
// or the audio thread itself with origin 2. A failed read goes back to the snapshot taken before it,
// so a sound is either loaded whole or not at all. Every value is checked before it is stored (phases
// finite, choices and positions within their ranges): a value outside fails the read, so that no
// sound can hand the audio thread an index outside what it reads.
#include "synth/engine/EngineStateCodec_HALVION.h"

#include "gp/Shared_GP.h"
#include "synth/engine/EngineStateHost_HALVION.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/FilterPack_DSP.h"
#include "synth/modules/ModulationOscillator_DSP.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/modules/SingleInsert_DSP.h"
#include "synth/modules/SingleMasterEQ_DSP.h"
#include "synth/modules/SingleMasterEffect_DSP.h"
#include "synth/modules/VibratoModulator_DSP.h"
#include "synth/modules/WavetableOSC_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"

#include "gp/MemoryStream_GP.h"
#include "gp/Stream_GP.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/MotionListener_DSP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/StaticTables_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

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

bool EngineStateCodec::write(OV::GP::Stream& stream) {
    EngineStateHost& e = engine;
    bool ok = true;
    const auto record = [&](bool written) { ok = written && ok; };
    const auto slot = [&](Saturn& s) { record(s.writeState(stream)); };

    stream.writeUInt32(currentVersion);
    record(e.writeTrackingSection(stream));
    record(e.writeVoiceSettingsSection(stream));
    record(e.writeOscillatorOptionsSection(stream));
    record(e.writeMacroNamesSection(stream));

    Saturn* const amplitudes[WavetableOSC::oscillatorCount] = {
        &e.oscillatorAmpSlot(0), &e.oscillatorAmpSlot(1), &e.oscillatorAmpSlot(2)};
    record(e.wavetableOscillators().writeOscillatorSection(stream, amplitudes));
    record(e.filters().writeState(stream));
    for (int32_t n = 0; n < 2; ++n)
        record(e.insert(n).writeState(stream));
    for (int32_t i = 0; i < EngineStateHost::insertChainLength; ++i)
        stream.writeInt32(e.chainEntry(i));
    slot(e.modOscPitchSlot());
    record(e.modOscillator().writeState(stream));
    for (Saturn* s :
         {&e.modOscRingModSlot(), &e.modOscPhaseSlot(), &e.modOscPositionSlot(), &e.modOscFilterFmSlot()})
        slot(*s);

    slot(e.feedbackAmpSlot());
    stream.writeInt32(e.feedbackPositionSelected());
    slot(e.noiseAmpSlot());
    slot(e.noiseColorSlot());
    stream.writeInt32(e.noiseTableSelected());
    for (int32_t k = 0; k < 3; ++k)
        stream.writeUInt8(e.oscillatorOff(k) ? 1 : 0);
    stream.writeUInt8(e.noiseOff() ? 1 : 0);
    record(e.masterEqualizer().writeState(stream));

    slot(e.serialParallelSlot());
    slot(e.filterCrossfadeSlot());
    slot(e.ampGainSlot());
    slot(e.panSlot());
    slot(e.bypassGainSlot());

    stream.writeUInt8(static_cast<uint8_t>(e.bypassTargetSelected()));
    stream.writeUInt8(e.bypassSwitchedOff() ? 1 : 0);
    stream.writeUInt32(static_cast<uint32_t>(e.bypassSourceSelected()));
    stream.writeUInt8(e.ampSwitchedOff() ? 1 : 0);
    stream.writeUInt8(e.modOscillatorOff() ? 1 : 0);

    slot(e.unisonPitchCrossfadeSlot());
    slot(e.unisonPositionCrossfadeSlot());
    slot(e.unisonPanCrossfadeSlot());
    record(e.vibratoModulator().writeState(stream));
    slot(e.glideTimeSlot());

    stream.writeUInt8(phasesLeadByte);
    for (const WavetableOSC::Oscillator& o : e.wavetableOscillators().oscillators)
        stream.writeFloat(o.startPhase.load());
    stream.writeFloat(e.modOscillator().phaseOffset.load());

    for (int32_t n = 0; n < EngineContext::motionSlots; ++n) {
        const int32_t type = e.motionSlotTypeSet(n);
        stream.writeUInt32(static_cast<uint32_t>(type));
        if (MotionListener* listener = e.motionListener(n, type)) record(listener->writeState(stream));
    }

    // A reader could not find the items below in their places behind a record that went wrong.
    if (!ok || !streamGood(stream)) return false;

    for (SaturnModulator* source : e.modulationSources())
        if (source) record(source->writeState(stream));
    for (int32_t n = 0; n < 2; ++n)
        record(e.masterEffect(n).writeState(stream));
    stream.writeInt32(e.soundQuality());
    stream.writeFloat(e.tempoSet());
    for (int32_t n = 0; n < 2; ++n)
        stream.writeUInt8(e.filterOff(n) ? 1 : 0);
    return ok && streamGood(stream);
}

// Reading -------------------------------------------------------------------------------------------

bool EngineStateCodec::read(int32_t& readVersion, OV::GP::Stream& stream, int32_t origin) {
    EngineStateHost& e = engine;
    ReadVersionScope scope(readVersion);
    readVersion = -1;
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream) || version > currentVersion) return false;

    // The way back: the engine as it is and the parameters the instrument holds. Without a whole
    // snapshot nothing is read at all.
    if (!write(snapshot.beginWrite())) return false;
    float parameters[parameterIdCount] = {};
    if (e.instrumentServices())
        for (int32_t id = 0; id < parameterIdCount; ++id)
            parameters[id] = e.instrumentServices()->parameterValue(id);
    // The older versions' range conversions change what no record holds.
    struct Range {
        OrSaturn* slot;
        float offset, scale, lower, upper;
        uint8_t stored;
    };
    Range ranges[] = {{&e.unisonPitchCrossfadeSlot(), 0, 0, 0, 0, 0},
                      {&e.unisonPanCrossfadeSlot(), 0, 0, 0, 0, 0}};
    for (Range& r : ranges) {
        r.offset = r.slot->offset.load();
        r.scale = r.slot->scale.load();
        r.lower = r.slot->lower.load();
        r.upper = r.slot->upper.load();
        r.stored = r.slot->rangeStored.load();
    }

    readVersion = static_cast<int32_t>(version);
    if (readItems(version, stream, origin)) return true;

    // Record conversions may have set parameters on the way: those go back first, then the engine
    // reads its snapshot, which holds only current records and so sets none.
    if (e.instrumentServices())
        for (int32_t id = 0; id < parameterIdCount; ++id)
            if (!(e.instrumentServices()->parameterValue(id) == parameters[id]))
                e.instrumentServices()->setParameter(id, parameters[id], origin);
    for (const Range& r : ranges) {
        r.slot->setRange(r.offset, r.scale, r.lower, r.upper);
        r.slot->setRangeStored(r.stored != 0);
    }
    OV::GP::MemoryStream before;
    before.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, snapshot.data(), snapshot.size());
    readVersion = static_cast<int32_t>(before.readUInt32());
    readItems(currentVersion, before, origin);
    return false;
}

// The sections in stream order, one reader each: every reader stops at the first record that fails,
// and so does the list, as what follows it would be read from the wrong place.
bool EngineStateCodec::readItems(uint32_t version, OV::GP::Stream& stream, int32_t origin) {
    using Reader = bool (EngineStateCodec::*)(const SectionRead&);
    static constexpr Reader sections[] = {
        &EngineStateCodec::readSettings,        &EngineStateCodec::readOscillatorsAndFilters,
        &EngineStateCodec::readModOscillator,   &EngineStateCodec::readFeedbackAndNoise,
        &EngineStateCodec::readSourceSwitches,  &EngineStateCodec::readMixSlots,
        &EngineStateCodec::readBypassSwitches,  &EngineStateCodec::readUnisonSlots,
        &EngineStateCodec::readVibratoAndGlide, &EngineStateCodec::readPhases,
        &EngineStateCodec::readMotionSlots,     &EngineStateCodec::readSourcesAndMasterEffects,
        &EngineStateCodec::readQualityAndTempo, &EngineStateCodec::readFilterSwitches,
    };
    const SectionRead in{version, stream, origin};
    for (Reader section : sections)
        if (!(this->*section)(in)) return false;
    return streamGood(stream);
}

bool EngineStateCodec::readSlot(const SectionRead& in, Saturn& slot) {
    return slot.readState(in.stream, in.origin) != 0 && streamGood(in.stream);
}

bool EngineStateCodec::readSettings(const SectionRead& in) {
    EngineStateHost& e = engine;
    if (!e.readTrackingSection(in.stream, in.origin)) return false;
    if (!e.readVoiceSettingsSection(in.stream)) return false;
    if (!e.readOscillatorOptionsSection(in.stream)) return false;
    if (in.version < macroNamesSince) {
        e.clearMacroNames();
        return true;
    }
    if (!e.readMacroNamesSection(in.stream)) return false;
    return in.version > controllerTableUntil || e.readControllerMapSection(in.stream);
}

bool EngineStateCodec::readOscillatorsAndFilters(const SectionRead& in) {
    EngineStateHost& e = engine;
    Saturn* const amplitudes[WavetableOSC::oscillatorCount] = {
        &e.oscillatorAmpSlot(0), &e.oscillatorAmpSlot(1), &e.oscillatorAmpSlot(2)};
    if (!e.wavetableOscillators().readOscillatorSection(in.stream, in.origin, amplitudes)) return false;
    if (!e.filters().readState(in.stream, in.origin)) return false;
    for (int32_t n = 0; n < 2; ++n)
        if (!e.insert(n).readState(in.stream, in.origin)) return false;
    for (int32_t i = 0; i < EngineStateHost::insertChainLength; ++i) {
        // -1 empty, 0 insert 1, 1 insert 2.
        const int32_t entry = in.stream.readInt32();
        if (!streamGood(in.stream) || !within(entry, -1, 1)) return false;
        e.setChainPosition(i, entry);
    }
    return true;
}

bool EngineStateCodec::readModOscillator(const SectionRead& in) {
    EngineStateHost& e = engine;
    if (!readSlot(in, e.modOscPitchSlot())) return false;
    if (!e.modOscillator().readState(in.stream)) return false;
    for (Saturn* s :
         {&e.modOscRingModSlot(), &e.modOscPhaseSlot(), &e.modOscPositionSlot(), &e.modOscFilterFmSlot()})
        if (!readSlot(in, *s)) return false;
    if (in.origin == originAudio) {
        // A state read between two blocks takes effect at once, without ramping from the old sound.
        e.snapVoiceSections();
    }
    return true;
}

bool EngineStateCodec::readFeedbackAndNoise(const SectionRead& in) {
    EngineStateHost& e = engine;
    if (!readSlot(in, e.feedbackAmpSlot())) return false;
    const int32_t position = in.stream.readInt32();
    if (!streamGood(in.stream) ||
        !within(position, EngineStateHost::feedbackPositionFirst, EngineStateHost::feedbackPositionLast))
        return false;
    e.setFeedbackPosition(position);
    if (!readSlot(in, e.noiseAmpSlot()) || !readSlot(in, e.noiseColorSlot())) return false;
    const int32_t noiseType = in.stream.readInt32();
    if (!streamGood(in.stream) || !within(noiseType, 0, EngineStateHost::noiseTypeLast)) return false;
    e.setNoiseType(noiseType);
    return true;
}

bool EngineStateCodec::readSourceSwitches(const SectionRead& in) {
    EngineStateHost& e = engine;
    if (in.version < sourceSwitchesSince) {
        // The off switches were the amplitude slots' own.
        for (int32_t n = 0; n < WavetableOSC::oscillatorCount; ++n) {
            e.setOscillatorOff(n, e.oscillatorAmpSlot(n).off.load() != 0);
            e.oscillatorAmpSlot(n).setOff(false);
        }
        e.setNoiseOff(e.noiseAmpSlot().off.load() != 0);
        e.noiseAmpSlot().setOff(false);
        e.masterEqualizer().setOn(false);
        return true;
    }
    uint8_t off[4];
    for (uint8_t& o : off)
        o = in.stream.readUInt8();
    if (!streamGood(in.stream)) return false;
    for (int32_t n = 0; n < WavetableOSC::oscillatorCount; ++n)
        e.setOscillatorOff(n, off[n] != 0);
    e.setNoiseOff(off[3] != 0);
    return e.masterEqualizer().readState(in.stream, in.origin);
}

bool EngineStateCodec::readMixSlots(const SectionRead& in) {
    EngineStateHost& e = engine;
    return readSlot(in, e.serialParallelSlot()) && readSlot(in, e.filterCrossfadeSlot()) &&
           readSlot(in, e.ampGainSlot()) && readSlot(in, e.panSlot()) && readSlot(in, e.bypassGainSlot());
}

bool EngineStateCodec::readBypassSwitches(const SectionRead& in) {
    EngineStateHost& e = engine;
    OV::GP::Stream& stream = in.stream;
    if (in.version < bypassFlagsSince) {
        // A negative target was the bypass switched off.
        const int32_t target = stream.readInt32();
        const uint32_t source = stream.readUInt32();
        if (!streamGood(stream) || target > EngineStateHost::bypassTargetLast ||
            source > uint32_t{EngineStateHost::bypassSourceLast})
            return false;
        e.setBypassTarget(target < 0 ? 0 : target);
        e.setBypassOff(target < 0);
        e.setBypassSource(static_cast<int32_t>(source));
        e.setAmpOff(false);
        e.setModOscillatorOff(false);
        return true;
    }
    const uint8_t target = stream.readUInt8();
    const uint8_t off = stream.readUInt8();
    const uint32_t source = stream.readUInt32();
    uint8_t amp = 0;
    uint8_t mod = 0;
    if (in.version >= switchBytesSince) {
        amp = stream.readUInt8();
        mod = stream.readUInt8();
    }
    if (!streamGood(stream) || target > EngineStateHost::bypassTargetLast ||
        source > uint32_t{EngineStateHost::bypassSourceLast})
        return false;
    e.setBypassTarget(target);
    e.setBypassOff(off != 0);
    e.setBypassSource(static_cast<int32_t>(source));
    e.setAmpOff(amp != 0);
    e.setModOscillatorOff(mod != 0);
    return true;
}

bool EngineStateCodec::readUnisonSlots(const SectionRead& in) {
    EngineStateHost& e = engine;
    if (!readSlot(in, e.unisonPitchCrossfadeSlot())) return false;
    if (in.version < pitchRangeScaledSince) {
        OrSaturn& s = e.unisonPitchCrossfadeSlot();
        const float twelfth = 1.0f / 12.0f;
        s.setRange(s.offset.load() * twelfth, s.scale.load() * twelfth, s.lower.load() * twelfth,
                   s.upper.load() * twelfth);
    }
    if (!readSlot(in, e.unisonPositionCrossfadeSlot())) return false;
    OrSaturn& pan = e.unisonPanCrossfadeSlot();
    if (in.version >= panRangeStoredSince) return readSlot(in, pan);
    const uint8_t stored = pan.rangeStored.load();
    pan.setRangeStored(true);
    const bool read = readSlot(in, pan);
    pan.setRangeStored(stored != 0);
    if (!read) return false;
    pan.setRange(-1.0f, 2.0f, -1.0f, 1.0f);
    pan.setRangeStored(false);
    return true;
}

bool EngineStateCodec::readVibratoAndGlide(const SectionRead& in) {
    EngineStateHost& e = engine;
    if (!e.vibratoModulator().readState(in.stream, in.origin) || !streamGood(in.stream)) return false;
    return readSlot(in, e.glideTimeSlot());
}

bool EngineStateCodec::readPhases(const SectionRead& in) {
    if (in.version < phasesSince) return true;
    (void)in.stream.readUInt8();
    float phases[4];
    for (float& p : phases)
        p = in.stream.readFloat();
    if (!streamGood(in.stream)) return false;
    // A phase becomes a table index at the next voice start: one that is not finite is refused, one
    // beyond a cycle is wrapped by the setter.
    for (float p : phases)
        if (!std::isfinite(p)) return false;
    for (int32_t n = 0; n < 4; ++n)
        engine.setOscillatorPhase(n, phases[n]);
    return true;
}

bool EngineStateCodec::readMotionSlots(const SectionRead& in) {
    EngineStateHost& e = engine;
    for (int32_t n = 0; n < EngineContext::motionSlots; ++n) {
        const uint32_t type = in.stream.readUInt32();
        if (!streamGood(in.stream) || type > static_cast<uint32_t>(MotionType::stepper)) return false;
        e.setMotionSlotType(n, static_cast<int32_t>(type), in.origin);
        MotionListener* listener = e.motionListener(n, static_cast<int32_t>(type));
        if (!listener || !listener->readState(in.stream, in.origin) || !streamGood(in.stream)) return false;
    }
    return true;
}

bool EngineStateCodec::readSourcesAndMasterEffects(const SectionRead& in) {
    EngineStateHost& e = engine;
    for (SaturnModulator* source : e.modulationSources())
        if (source && (!source->readState(in.stream, in.origin) || !streamGood(in.stream))) return false;
    for (int32_t n = 0; n < 2; ++n)
        if (!e.masterEffect(n).readState(in.stream, in.origin) || !streamGood(in.stream)) return false;
    return true;
}

bool EngineStateCodec::readQualityAndTempo(const SectionRead& in) {
    EngineStateHost& e = engine;
    const int32_t quality = in.stream.readInt32();
    const float bpm = in.stream.readFloat();
    if (!streamGood(in.stream) || !std::isfinite(bpm)) return false;
    // Before the quality mode was stored, a sound read as quality 2 whatever the field held.
    const bool stored = in.version >= qualityModeSince;
    if (stored && !within(quality, 0, EngineStateHost::soundQualityModeLast)) return false;
    e.setSoundQualityMode(stored ? quality : 2);
    e.setTempo(bpm, true);
    return true;
}

bool EngineStateCodec::readFilterSwitches(const SectionRead& in) {
    if (in.version < filterSwitchesSince) return true;
    const uint8_t first = in.stream.readUInt8();
    const uint8_t second = in.stream.readUInt8();
    if (!streamGood(in.stream)) return false;
    engine.setFilterOff(0, first != 0);
    engine.setFilterOff(1, second != 0);
    return true;
}

// Derived parameters ----------------------------------------------------------------------------------

void EngineStateCodec::deriveParameters(float* values) const {
    using P = ParameterId;
    const EngineStateHost& e = engine;
    auto v = [values](ParameterId id) -> float& { return values[idNumber(id)]; };
    for (int32_t n = 0; n < EngineContext::motionSlots; ++n) {
        const MotionBase& motion = e.motionSlot(n);
        v(parameterId(motionSettingId(n, MotionSetting::numerator))) =
            ratio(motion.currentNumerator() - 1, 32);
        v(parameterId(motionSettingId(n, MotionSetting::denominator))) =
            ratio(motion.denominatorIndex.load(), 8);
        v(parameterId(motionSettingId(n, MotionSetting::positionSync))) =
            flag(motion.positionSync.load() != 0);
    }
    v(P::ampOn) = flag(!e.ampSwitchedOff());
    v(P::eqOn) = flag(e.masterEqualizer().on.load() != 0);
    v(P::bypassOn) = flag(!e.bypassSwitchedOff());
    v(P::bypassSource) = ratio(e.bypassSourceSelected(), 3);
    v(P::bypassTarget) = ratio(e.bypassTargetSelected(), 2);
    v(P::masterFx1On) = flag(!e.masterEffectOff(0));
    v(P::masterFx1Type) = masterEffect1TypeToValue(e.masterEffect(0).menuType.load());
    v(P::masterFx2On) = flag(!e.masterEffectOff(1));
    v(P::masterFx2Type) = masterEffect2TypeToValue(e.masterEffect(1).menuType.load());

    struct OscillatorIds {
        ParameterId on, wavetable, mode;
    };
    constexpr OscillatorIds oscillatorIds[WavetableOSC::oscillatorCount] = {
        {P::osc1On, P::osc1Wavetable, P::osc1Mode},
        {P::osc2On, P::osc2Wavetable, P::osc2Mode},
        {P::osc3On, P::osc3Wavetable, P::osc3Mode},
    };
    const WavetableOrder& order = wavetableOrder();
    for (int32_t n = 0; n < WavetableOSC::oscillatorCount; ++n) {
        const WavetableOSC::Oscillator& o = e.wavetableOscillators().oscillators[n];
        const int32_t place = order.orderIndexOf(wavetableKey(o.wavetableId.load()));
        v(oscillatorIds[n].on) = flag(!e.oscillatorOff(n));
        v(oscillatorIds[n].wavetable) = ratio(std::max(place, 0), 86);
        v(oscillatorIds[n].mode) = oscillatorModeToValue(
            std::clamp(o.mode.load(), WavetableOSC::modeFormant, WavetableOSC::modeSpectrum));
    }

    v(P::modOscOn) = flag(!e.modOscillatorOff());
    v(P::modOscRingModOsc) = ratio(e.modOscillator().selection[0].load() + 1, 3);
    v(P::modOscPhaseOsc) = ratio(e.modOscillator().selection[1].load() + 1, 3);
    v(P::modOscPositionOsc) = ratio(e.modOscillator().selection[2].load() + 1, 3);
    v(P::modOscFilterFmOsc) = ratio(e.modOscillator().selection[3].load() + 1, 2);
    v(P::noiseOn) = flag(!e.noiseOff());
    v(P::noiseType) = ratio(e.noiseTableSelected(), 11);
    v(P::feedbackOn) = flag(!e.feedbackOff());
    v(P::feedbackPosition) =
        ratio(std::clamp(e.feedbackPositionSelected(), EngineStateHost::feedbackPositionFirst,
                         EngineStateHost::feedbackPositionLast) +
                  1,
              4);
    v(P::filter1On) = flag(!e.filterOff(0));
    v(P::filter1Type) = filterTypeToValue(e.filterType(0));
    v(P::filter2On) = flag(!e.filterOff(1));
    v(P::filter2Type) = filterTypeToValue(e.filterType(1));
    v(P::insert1On) = flag(!e.insertOff(0));
    v(P::insert1Type) = ratio(e.insert(0).menuType.load(), 8);
    v(P::insert2On) = flag(!e.insertOff(1));
    v(P::insert2Type) = ratio(e.insert(1).menuType.load(), 8);
    v(P::insert1Position) = ratio(e.insert1Position(), 7);
    v(P::insert2Position) = ratio(e.insert2Position(), 7);
    // The readers and setters keep these in range; the clamps keep the arithmetic defined whatever
    // the members hold.
    const int32_t voices = std::clamp(e.maxVoiceCount(), 1, EngineContext::voiceLanes);
    v(P::maxVoices) = ratio(voices - 1, 63);
    v(P::unisono) = ratio(std::clamp(e.unisonCountSet(), 1, voices) - 1, 63);
    v(P::unisonoSpreadPitchOn) = flag(e.unisonSpreadOn(0));
    v(P::unisonoSpreadPositionOn) = flag(e.unisonSpreadOn(1));
    v(P::unisonoSpreadPanOn) = flag(e.unisonSpreadOn(2));
    v(P::voiceMode) = ratio(e.voiceModeSet(), 2);
    v(P::triggerMode) = ratio(e.triggerModeSet(), 2);
    v(P::vibratoMonoOn) = flag(e.vibratoModulator().mono.load() != 0);
    constexpr ParameterId syncIds[2][4] = {
        {P::masterFx1SyncLeftNumerator, P::masterFx1SyncLeftDenominator, P::masterFx1SyncRightNumerator,
         P::masterFx1SyncRightDenominator},
        {P::masterFx2SyncLeftNumerator, P::masterFx2SyncLeftDenominator, P::masterFx2SyncRightNumerator,
         P::masterFx2SyncRightDenominator},
    };
    for (int32_t n = 0; n < 2; ++n) {
        const SingleMasterEffect::SyncSettings& sync = e.masterEffect(n).sync;
        v(syncIds[n][0]) = syncNumeratorToValue(sync.numerator[0].load());
        v(syncIds[n][1]) = syncDenominatorToValue(sync.denominatorIndex[0].load());
        v(syncIds[n][2]) = syncNumeratorToValue(sync.numerator[1].load());
        v(syncIds[n][3]) = syncDenominatorToValue(sync.denominatorIndex[1].load());
    }
}

} // namespace OV::HALVION
