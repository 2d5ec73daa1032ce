// The tests' one way into the engine's private state. Each accessor names what a test needs to see
// or arrange; the engine grants this class alone its friendship.
#pragma once

#include "synth/engine/HalvionAudio_HALVION.h"

namespace OV::HALVION {

// Hands tests references to the engine's private members, so a test can set state that the public
// setters would refuse or delay and read back what a render or reset left behind. The methods are
// static and hold nothing: each takes the engine, reaches one member and returns it by reference,
// so a write lands in the engine itself and lasts as long as the engine does. Most members come as
// a pair of overloads, one writable and one read-only, chosen by whether the caller's engine is
// const. Nothing is checked, converted or locked on the way, and no other engine method runs.
class HalvionAudioTestProbe {
public:
    // The engine's published snapshot, writable: a test stands in for the audio thread's stores.
    static PublishedSnapshot& snapshot(HalvionAudio& engine) { return engine.snapshot; }
    // The settings as set, written past their setters (a test's out-of-range or forced value), and
    // the meters' state.
    static auto& bypassSource(HalvionAudio& engine) { return engine.bypassSource; }
    // Picked when the engine is const, as in a helper that only inspects. The deduced type follows
    // the member's declaration, so a changed member type needs no edit here, while the reference
    // avoids a copy that would lose writes and that an atomic member would not permit.
    static const auto& bypassSource(const HalvionAudio& engine) { return engine.bypassSource; }
    static auto& feedbackPosition(HalvionAudio& engine) { return engine.feedbackPosition; }
    static const auto& feedbackPosition(const HalvionAudio& engine) { return engine.feedbackPosition; }
    // The index is handed out raw, so a value written here meets no range check in the probe; a
    // test that forces one must know what the engine does with it.
    static auto& noiseTableIndex(HalvionAudio& engine) { return engine.noiseTableIndex; }
    static const auto& noiseTableIndex(const HalvionAudio& engine) { return engine.noiseTableIndex; }
    static auto& insertChain(HalvionAudio& engine) { return engine.insertChain; }
    static const auto& insertChain(const HalvionAudio& engine) { return engine.insertChain; }
    static auto& modOscOff(HalvionAudio& engine) { return engine.modOscOff; }
    static const auto& modOscOff(const HalvionAudio& engine) { return engine.modOscOff; }
    static auto& soundQualityMode(HalvionAudio& engine) { return engine.soundQualityMode; }
    static const auto& soundQualityMode(const HalvionAudio& engine) { return engine.soundQualityMode; }
    // Reaches into the `set` part of the voice setup, not a direct member of the engine as the
    // accessors above do. Writing it changes that stored value alone; the probe makes no call that
    // would apply it to voices.
    static auto& pendingVoiceMode(HalvionAudio& engine) { return engine.voiceSetup.set.voiceMode; }
    static const auto& pendingVoiceMode(const HalvionAudio& engine) {
        return engine.voiceSetup.set.voiceMode;
    }
    // Shares the `voiceSetup.set` record with the voice mode and the unison count. A test that
    // arranges several of them edits one record, and the fields it leaves alone keep what they
    // held.
    static auto& pendingTriggerMode(HalvionAudio& engine) { return engine.voiceSetup.set.triggerMode; }
    static const auto& pendingTriggerMode(const HalvionAudio& engine) {
        return engine.voiceSetup.set.triggerMode;
    }
    static auto& internalTempo(HalvionAudio& engine) { return engine.internalTempo; }
    static const auto& internalTempo(const HalvionAudio& engine) { return engine.internalTempo; }
    // Third field taken from the same `voiceSetup.set` record. The count is stored exactly as
    // written, so a test can place a number here that a setter might have changed.
    static auto& pendingUnisonCount(HalvionAudio& engine) { return engine.voiceSetup.set.unisonCount; }
    static const auto& pendingUnisonCount(const HalvionAudio& engine) {
        return engine.voiceSetup.set.unisonCount;
    }
    // Down and up bend ranges are separate members, so setting one leaves the other as it was. A
    // test that wants a symmetric range has to write both.
    static auto& pitchBendDownSemitones(HalvionAudio& engine) { return engine.pitchBendDownSemitones; }
    static const auto& pitchBendDownSemitones(const HalvionAudio& engine) {
        return engine.pitchBendDownSemitones;
    }
    static auto& pitchBendUpSemitones(HalvionAudio& engine) { return engine.pitchBendUpSemitones; }
    static const auto& pitchBendUpSemitones(const HalvionAudio& engine) {
        return engine.pitchBendUpSemitones;
    }
    // Being writable, the meter can be put in a known state before a render, so that what is read
    // afterwards comes from that render and not from an earlier one.
    static auto& peakMeter(HalvionAudio& engine) { return engine.peakMeter; }
    static const auto& peakMeter(const HalvionAudio& engine) { return engine.peakMeter; }
    static auto& meterFlag(HalvionAudio& engine) { return engine.meterFlag; }
    static const auto& meterFlag(const HalvionAudio& engine) { return engine.meterFlag; }
    // The voice manager, the key curves and trackers, the feedback tap, and the modulators.
    static auto& dummyGlide(HalvionAudio& engine) { return engine.dummyGlide; }
    static const auto& dummyGlide(const HalvionAudio& engine) { return engine.dummyGlide; }
    static auto& filterKeyCurves(HalvionAudio& engine) { return engine.filterKeyCurves; }
    static const auto& filterKeyCurves(const HalvionAudio& engine) { return engine.filterKeyCurves; }
    static auto& filterKeyTrackers(HalvionAudio& engine) { return engine.filterKeyTrackers; }
    static const auto& filterKeyTrackers(const HalvionAudio& engine) { return engine.filterKeyTrackers; }
    // The motion accessors return the engine's whole collection, indexed by motion slot. Its
    // elements are reached through `->`, as in `lfoMotions(engine)[slot]->setPhase(1, 0.25f)`, so
    // the call acts on the engine's own modulator for that slot.
    static auto& lfoMotions(HalvionAudio& engine) { return engine.lfoMotions; }
    static const auto& lfoMotions(const HalvionAudio& engine) { return engine.lfoMotions; }
    // Performer, stepper and LFO modulators sit in separate collections that share the slot index.
    // Index 2 in each therefore names a different object for the same slot, and changing one
    // leaves the other two alone.
    static auto& performerMotions(HalvionAudio& engine) { return engine.performerMotions; }
    static const auto& performerMotions(const HalvionAudio& engine) { return engine.performerMotions; }
    static auto& pitchKeyCurve(HalvionAudio& engine) { return engine.pitchKeyCurve; }
    static const auto& pitchKeyCurve(const HalvionAudio& engine) { return engine.pitchKeyCurve; }
    static auto& pitchKeyTrackers(HalvionAudio& engine) { return engine.pitchKeyTrackers; }
    static const auto& pitchKeyTrackers(const HalvionAudio& engine) { return engine.pitchKeyTrackers; }
    static auto& selectedFeedbackTap(HalvionAudio& engine) { return engine.selectedFeedbackTap; }
    static const auto& selectedFeedbackTap(const HalvionAudio& engine) { return engine.selectedFeedbackTap; }
    static auto& stepperMotions(HalvionAudio& engine) { return engine.stepperMotions; }
    static const auto& stepperMotions(const HalvionAudio& engine) { return engine.stepperMotions; }
    // Pan, pitch and position of the unison spread are three separate members; a test that
    // arranges a full spread sets each one.
    static auto& unisonPan(HalvionAudio& engine) { return engine.unisonPan; }
    static const auto& unisonPan(const HalvionAudio& engine) { return engine.unisonPan; }
    static auto& unisonPitch(HalvionAudio& engine) { return engine.unisonPitch; }
    static const auto& unisonPitch(const HalvionAudio& engine) { return engine.unisonPitch; }
    static auto& unisonPosition(HalvionAudio& engine) { return engine.unisonPosition; }
    static const auto& unisonPosition(const HalvionAudio& engine) { return engine.unisonPosition; }
    static auto& voiceManager(HalvionAudio& engine) { return engine.voiceManager; }
    static const auto& voiceManager(const HalvionAudio& engine) { return engine.voiceManager; }
    // The smoothed global controls and gains, written past the parameter path.
    static auto& globalControls(HalvionAudio& engine) { return engine.globalControls; }
    static const auto& globalControls(const HalvionAudio& engine) { return engine.globalControls; }
    static auto& gainSmoother(HalvionAudio& engine) { return engine.gainSmoother; }
    // Offered only for a writable engine, so a helper that takes a const engine cannot call it. It
    // stands between the two `gainSmoother` overloads, which still form a pair.
    static auto& coefficientGroupsDue(HalvionAudio& engine) { return engine.coefficientGroupsDue; }
    static const auto& gainSmoother(const HalvionAudio& engine) { return engine.gainSmoother; }
    // The section smoothers (a test sets their outputs or stops their ticks), the voice chain, the
    // insert at each chain position and the feedback taps, as the render reads them.
    static auto& ampSmoother(HalvionAudio& engine) { return engine.ampSmoother; }
    static const auto& ampSmoother(const HalvionAudio& engine) { return engine.ampSmoother; }
    static auto& noiseXFadesSmoother(HalvionAudio& engine) { return engine.noiseXFadesSmoother; }
    static const auto& noiseXFadesSmoother(const HalvionAudio& engine) { return engine.noiseXFadesSmoother; }
    static auto& oscSmoother(HalvionAudio& engine) { return engine.oscSmoother; }
    static const auto& oscSmoother(const HalvionAudio& engine) { return engine.oscSmoother; }
    static auto& modSmoother(HalvionAudio& engine) { return engine.modSmoother; }
    static const auto& modSmoother(const HalvionAudio& engine) { return engine.modSmoother; }
    static auto& filterSmoother(HalvionAudio& engine) { return engine.filterSmoother; }
    static const auto& filterSmoother(const HalvionAudio& engine) { return engine.filterSmoother; }
    static auto& insertSmoother(HalvionAudio& engine) { return engine.insertSmoother; }
    static const auto& insertSmoother(const HalvionAudio& engine) { return engine.insertSmoother; }
    static auto& masterSmoother(HalvionAudio& engine) { return engine.masterSmoother; }
    static const auto& masterSmoother(const HalvionAudio& engine) { return engine.masterSmoother; }
    // Shows what the voices are set up to play, as opposed to what a setter was told: the initial
    // sound test reads `chain(engine).oscillators[0].mode` after rendering to confirm that the
    // wavetable shape arrived.
    static auto& chain(HalvionAudio& engine) { return engine.chain; }
    static const auto& chain(const HalvionAudio& engine) { return engine.chain; }
    // Returns the collection by chain position, which the insert order can make different from an
    // insert's own number; `insertChain` above gives access to the order setting.
    static auto& insertSlots(HalvionAudio& engine) { return engine.insertSlots; }
    static const auto& insertSlots(const HalvionAudio& engine) { return engine.insertSlots; }
    static auto& feedbackTaps(HalvionAudio& engine) { return engine.feedbackTaps; }
    static const auto& feedbackTaps(const HalvionAudio& engine) { return engine.feedbackTaps; }
};

} // namespace OV::HALVION
