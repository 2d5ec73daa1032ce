// Event delivery and the engine's control rates: timed MIDI and parameter events at their sample
// offsets, the control tick every block-size samples, the slow tick every 128 samples (where the
// settings other threads changed take effect) and the ramp step every two samples.
// Audio thread only, except countUiTick; no step locks or allocates.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"

#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace OV::HALVION {

using OV::AB::MidiEvent;
using OV::DSP::Float4;

// Carries settings and events into the render in stages. A changed setting waits as bits in a
// ChangedWord until slowUpdate takes the word and applies it; controlUpdate then turns the results
// into smoother targets and steps, and stepRamps walks the values along them. Events come in
// separately, through the list bound here and processEvents, which passes each one to
// deliverEvent. The order inside a control tick matters: clocks move first, then slow settings,
// global controls and modulators, and the smoothers read their targets last.
void HalvionAudio::bindEvents(const MidiEventList* list, MidiEventList::Node** cursor) {
    events = list;
    eventCursor = cursor;
}

void HalvionAudio::processEvents(uint32_t offset, uint32_t& cursor, uint32_t count) {
    applyPostedPedals();
    // The list reported its end before: its node cursor is none again and would start over.
    if (cursor == noEventTime) return;
    const uint32_t end = offset + count;
    uint32_t position = offset;
    if (!events || !eventCursor) {
        // Without a list the cursor is marked as ended, so later calls with it return at the check
        // above.
        cursor = noEventTime;
        return;
    }
    // The window is half open, from offset up to but not including end. For 64 to 96, a reported
    // next time of 80 repeats the loop at 80, while 200 ends it and is left in cursor for the
    // caller.
    while (position < end) {
        MidiEvent event;
        uint32_t next = noEventTime;
        while (events->getEventAt(*eventCursor, position, event, &next))
            deliverEvent(event);
        // The list reports its next time, earlier ones included: an event stamped before this
        // window is delivered in list order.
        position = next;
    }
    cursor = position;
}

void HalvionAudio::deliverEvent(const MidiEvent& event) {
    if (event.kind == MidiEvent::kindMidi) {
        // Statuses below 0xF0 are channel messages and go to the voices. Of the system messages
        // only Start (0xFA) and Reset (0xFF) act, and only under external sync; the rest are
        // dropped.
        const uint8_t status = event.status();
        if (status < 0xF0)
            voiceManager->onMidiEvent(event);
        else if ((status == 0xFA || status == 0xFF) && externalSync.load())
            clockTransport.restartAtHost();
    } else if (event.kind == MidiEvent::kindParameter) {
        if (instrument) instrument->setParameter(event.port, event.parameterValue(), originAudio);
    }
}

void HalvionAudio::controlUpdate() {
    // A block size of zero or less counts as one sample, so the tick still moves on.
    const int32_t b = std::max(blockSize, 1);
    applyPostedPedals();
    // Moves the clocks by what is left of the block: with b at 32 and samplesSinceTick at 20 they
    // get 12. The test also keeps a negative difference from wrapping to a huge unsigned count.
    if (samplesSinceTick < b) clockTransport.advance(static_cast<uint32_t>(b - samplesSinceTick));
    samplesSinceTick = 0;

    // A sound applied here asks for the slow round at once, before countSlow below, so that the
    // settings it posted take effect in this same tick.
    if (instrument && instrument->applyPendingSoundLoad()) ticks.slowNow();
    // The relaxed load spares most ticks the costlier exchange. The exchange then takes the
    // request, so one request leads to one reset.
    if (ticks.inLastSlowRound() && resetRequest.load(std::memory_order_relaxed) != 0 &&
        resetRequest.exchange(0, std::memory_order_acq_rel) != 0) {
        reset();
        ticks.scheduleControl(b);
    }

    if (ticks.countSlow()) slowUpdate();

    // Stepped and handed out before the modulators tick, so that everything below works with this
    // tick's values.
    globalControls.addIncrements();
    distributeGlobalControls();

    // With no voices the modulators are not ticked and keep their last output; the effects and
    // smoothers below still run.
    if (voiceCount.load() > 0) {
        for (int32_t e = 0; e < envelopeCount; ++e)
            envelope(e).process();
        for (int32_t slot = 0; slot < motionSlots; ++slot)
            motionSlot(slot).tick();
        internalEnvelope(internalEnvelopeCount - 1).tick();
        vibrato.tick();
        if (voiceSetup.applied.voiceMode == 1 || voiceSetup.applied.voiceMode == 2) {
            dummyGlide.tick();
            for (int32_t n = 0; n < keyTrackingSourceCount; ++n) {
                // In voice modes 1 and 2 each source follows its own glide, which must tick first
                // because tickGlided is given the pitch it has just reached.
                KTRSaturnModulator& ktr = keyTrackingSource(n);
                ktr.glide.tick();
                ktr.tickGlided(unisonPitch.output, ktr.glide.currentPitch);
            }
        } else {
            // Asked once before the loop, so that every key tracking source is given the same
            // answer.
            const bool offsetsStill = unisonPitchTaken.take(unisonPitch.output);
            for (int32_t n = 0; n < keyTrackingSourceCount; ++n)
                keyTrackingSource(n).tick(unisonPitch.output, offsetsStill);
        }
    }

    for (SingleMasterEffect& effect : masterEffects)
        effect.controlUpdate();
    masterEQ.controlUpdate(false);
    // In each section the targets come first and the steps that lead to them second; swapped, the
    // ramps would head for the previous tick's targets.
    oscSmoother.updateTargets();
    oscSmoother.computeSteps();
    ampSmoother.updateTargets();
    ampSmoother.computeSteps();
    noiseXFadesSmoother.updateTargets();
    noiseXFadesSmoother.computeSteps();
    copyNoiseColours(~0u);
    modSmoother.updateTargets();
    modSmoother.computeSteps();
    // The filter types are set on the main thread while this runs on the audio thread.
    filterSmoother.updateTargets(voiceFilters.filters[0].menuType.load(),
                                 voiceFilters.filters[1].menuType.load());
    filterSmoother.computeSteps();
    insertSmoother.updateTargets();
    insertSmoother.computeSteps();
    masterSmoother.updateTargets();
    masterSmoother.computeSteps();

    ticks.rampNow();
    snapshot.publishVoiceCount(voiceCount.load());
}

void HalvionAudio::distributeGlobalControls() {
    const GlobalControlVector& g = globalControls;
    for (int32_t k = 0; k < globalHandOverCount; ++k) {
        const GlobalHandOver& h = globalHandOver[k];
        const float v = g.value(h.scalar);
        // Entries marked as floored never pass on a negative value: -0.2 becomes 0.
        h.slot->setBaseValue(h.floored ? std::max(v, 0.0f) : v);
    }
    // A macro has one value for all voices, so it fills every lane of the output. Sources that are
    // null are skipped.
    for (int32_t m = 0; m < macroCount; ++m)
        if (SaturnModulator* macro = sources[Source::firstMacro + m])
            std::fill(std::begin(macro->output), std::end(macro->output), g.value(macroSlot(m)));
    if (SaturnModulator* pressure = sources[Source::pressure])
        std::fill(std::begin(pressure->output), std::end(pressure->output),
                  g.value(GlobalSlot::channelPressure));
    const Float4 offset(g.value(GlobalSlot::pitchOffset));
    // Compares bit patterns, not float values, so that even the smallest change makes all
    // coefficient groups due, and an unchanged NaN does not count as a change on every tick.
    if (!(OV::DSP::bitsAsInt(offset) == OV::DSP::bitsAsInt(pitchOffset)).allSet()) coefficientGroupsDue = ~0u;
    pitchOffset = offset;
}

void HalvionAudio::updatePeakMeter() {
    if (meterFlag.load() != 0) {
        meterFlag.store(0);
        for (int32_t channel = 0; channel < 2; ++channel) {
            PeakMeterChannel& c = peakMeter[channel];
            if (c.runningPeak >= 0.95f) c.overCounter = 24;
            if (c.holdCounter <= 0) {
                if (c.overCounter > 0) {
                    --c.overCounter;
                } else {
                    snapshot.publishPeak(channel, c.runningPeak);
                    c.holdCounter = meterHoldTime;
                }
            }
            // Starts again from a tiny positive value instead of zero, so a silent channel's peak
            // still has a finite logarithm.
            c.runningPeak = 1e-8f;
        }
    }
    // The hold runs down on every slow tick, whether or not the meter flag was set. As this also
    // happens in the call that sets it, a hold of N lets the next peak out N slow ticks later at
    // the earliest.
    for (PeakMeterChannel& c : peakMeter)
        --c.holdCounter;
}

// Each change word is taken with one exchange to zero, so a bit raised while its change is being
// applied stays for the next slow tick. The acquire side makes values stored before a releasing
// write of the bits visible here. Words must therefore be taken before the values they announce
// are read, never after.
void HalvionAudio::slowUpdate() {
    uiTickCounter.store(0, std::memory_order_relaxed);
    updatePeakMeter();

    if (effectiveQualityMode != appliedQualityMode) {
        applyQualityMode(effectiveQualityMode);
    }

    if (changes(ChangedWord::noise).exchange(0, std::memory_order_acq_rel) & 8)
        noiseOsc.setType(noiseTableIndex.load());

    if (changes(ChangedWord::bypassRouting).exchange(0, std::memory_order_acq_rel) != 0) {
        const int32_t target = std::clamp(bypassTarget.load(), 0, 2);
        const bool off = bypassOff.load() != 0;
        // Entry 0 is the resting place while the bypass is off; targets 0 to 2 use entries 1 to 3.
        // Target 2 thus selects entry 3 with the gate at 0, and the gate opens only for target 0
        // with the bypass on.
        Float4* const selected = off ? &bypassTargets[0] : &bypassTargets[1 + target];
        // The render writes only the selected send: one left behind would hold its last sample.
        if (selectedBypassTarget && selectedBypassTarget != selected) *selectedBypassTarget = Float4::zero();
        selectedBypassTarget = selected;
        bypassGate = Float4(!off && target == 0 ? 1.0f : 0.0f);
    }
    if (changes(ChangedWord::feedbackTap).exchange(0, std::memory_order_acq_rel) != 0) {
        const int32_t position = feedbackPosition.load();
        // A position outside 0 to 3 selects no tap, so whoever reads the pointer has to allow for
        // null.
        selectedFeedbackTap = position >= 0 && position < 4 ? feedbackTaps[position] : nullptr;
    }
    if (const uint32_t bits = changes(ChangedWord::insertChain).exchange(0, std::memory_order_acq_rel)) {
        for (int32_t i = 0; i < insertChainLength; ++i) {
            if (!(bits & (1u << i))) continue;
            const int32_t entry = insertChain[i].load();
            // Bit i stands for chain position i. An entry of 0 or 1 names an insert; anything else
            // becomes -1, an empty position.
            insertSlots[i] = entry == 0 || entry == 1 ? entry : -1;
        }
    }
    if (const uint32_t bits = changes(ChangedWord::motionTypes).exchange(0, std::memory_order_acq_rel)) {
        for (int32_t slot = 0; slot < motionSlots; ++slot)
            if (bits & (1u << slot))
                motionSlot(slot).setListener(motionListener(slot, motionSlotTypes[slot].load()));
        markForRefresh(0x3008, originAnyThread);
    }
    {
        // A curve edit that did not reach markCurvesChanged still arrives: each curve's own
        // pending word is checked too (a plain load when nothing is pending).
        bool applied = changes(ChangedWord::curves).exchange(0, std::memory_order_acq_rel) != 0;
        // The |= always evaluates its right side, so every curve gets its applyPending call even
        // when an earlier one has already reported a change. A short-circuiting || would leave the
        // later curves waiting.
        if (pitchKeyCurve) applied |= pitchKeyCurve->applyPending();
        for (auto& curve : filterKeyCurves)
            if (curve) applied |= curve->applyPending();
        if (applied) markForRefresh(refreshSettings, originAnyThread);
    }
    if (const uint32_t bits = changes(ChangedWord::keyTrackers).exchange(0, std::memory_order_acq_rel)) {
        // The pitch key trackers use the lowest bits and the filter key trackers follow: with four
        // pitch trackers, filter tracker 1 would be bit 5. Code that raises these bits must use
        // the same layout.
        for (int32_t n = 0; n < pitchKeyTrackerCount; ++n)
            if (bits & (1u << n)) pitchKeyTrackers[n].applyPending();
        for (int32_t n = 0; n < filterKeyTrackerCount; ++n)
            if (bits & (1u << (pitchKeyTrackerCount + n))) filterKeyTrackers[n].applyPending();
    }
    if (const uint32_t bits = changes(ChangedWord::tune).exchange(0, std::memory_order_acq_rel)) {
        // Semitones become octaves here: a tune of 3 gives 0.25. The bend-down range is set as a
        // positive number and stored negated, so 12 semitones down give -1.
        if (bits & 1) tuneOffset = globalTune.load() / 12.0f;
        if (bits & 2) pitchBendDownOctaves = -pitchBendDownSemitones.load() / 12.0f;
        if (bits & 4) pitchBendUpOctaves = pitchBendUpSemitones.load() / 12.0f;
        markForRefresh(refreshSettings, originAnyThread);
        globalControls.setTarget(GlobalSlot::pitchOffset, pitchBendOffset + tuneOffset);
    }
    if (changes(ChangedWord::retrigger).exchange(0, std::memory_order_acq_rel) != 0) {
        voiceSetup.applied.oscillatorRetrigger = voiceSetup.set.oscillatorRetrigger.load();
        markForRefresh(refreshSettings, originAnyThread);
    }
    if (const uint32_t bits = changes(ChangedWord::tempo).exchange(0, std::memory_order_acq_rel)) {
        applyTempoChange(bits);
        markForRefresh(refreshSettings, originAnyThread);
    }
    if (const uint32_t bits = changes(ChangedWord::voiceSettings).exchange(0, std::memory_order_acq_rel)) {
        // The inner max keeps the upper bound at 1 or more, as std::clamp is undefined when its
        // bounds are crossed.
        if (bits & 1)
            unisonCount = std::clamp(voiceSetup.set.unisonCount.load(), 1, std::max(maxVoices.load(), 1));
        if (bits & 7) markForRefresh(refreshSettings, originAnyThread);
        if (bits & 8) {
            voiceSetup.applied.triggerMode = voiceSetup.set.triggerMode.load();
            const int32_t mode = voiceSetup.set.voiceMode.load();
            if (mode != voiceSetup.applied.voiceMode) {
                // Leaving mode 0 cuts the voices down to the newest while the applied mode is
                // still the old one. A change between the other modes, or back to 0, leaves them
                // alone.
                if (voiceSetup.applied.voiceMode == 0) voiceManager->keepNewestVoice();
                voiceSetup.applied.voiceMode = mode;
            }
            markForRefresh(refreshVoices, originAnyThread);
        }
    }
    if (changes(ChangedWord::sourceOff).exchange(0, std::memory_order_acq_rel) != 0) {
        for (int32_t n = 0; n < 4; ++n)
            sourceOff[n] = pendingSourceOff[n].load();
    }
    if (changes(ChangedWord::phaseReset).exchange(0, std::memory_order_acq_rel) != 0) applyPhaseReset();
    if (changes(ChangedWord::glideTraversal).exchange(0, std::memory_order_acq_rel) != 0)
        voiceSetup.applied.glideEqual.store(voiceSetup.set.glideEqual.load());

    // Comes after the change words, so that a target set above, such as the pitch offset, is
    // already in place for this slow step.
    gainSmoother.slowStep();
    globalControls.slowStep();

    unisonPitch.tick();
    unisonPosition.tick();
    unisonPan.tick();

    // Module hand-overs: a section whose data changed starts again from its new targets.
    if (wavetableOsc.controlUpdate()) {
        oscSmoother.updateTargets();
        oscSmoother.snap();
    }
    if (modOsc.controlUpdate()) {
        modSmoother.updateTargets();
        modSmoother.snap();
    }
    // Collected with |= so that each insert's controlUpdate runs, whatever the one before it
    // returned.
    bool insertsChanged = false;
    for (SingleInsert& insert : inserts)
        insertsChanged |= insert.controlUpdate();
    // The type-2 gains: how much of the vibrato each insert's second parameter follows.
    insertSmoother.vibratoFollow = Float4(inserts[0].vibratoFollow(), inserts[1].vibratoFollow(), 0.0f, 0.0f);
    if (insertsChanged) {
        insertSmoother.updateTargets();
        insertSmoother.snap();
    }
    if (voiceFilters.controlUpdate()) {
        // The filter types are set on the main thread while this runs on the audio thread.
        filterSmoother.updateTargets(voiceFilters.filters[0].menuType.load(),
                                     voiceFilters.filters[1].menuType.load());
        filterSmoother.snap();
    }

    // The bits are themselves the refresh mask and are passed on unchanged.
    if (const uint32_t bits = changes(ChangedWord::editorRefresh).exchange(0, std::memory_order_acq_rel))
        markForRefresh(bits, originAnyThread);
}

// The mask has one bit per lane group, so four groups give binary 1111. The shift needs laneGroups
// to stay below 32.
void HalvionAudio::stepRamps() {
    stepMasterRamps();
    stepVoiceRamps((1u << EngineContext::laneGroups) - 1u);
}

void HalvionAudio::stepVoiceRamps(uint32_t groups) {
    // The smoothers step first, so the colours copied below are those of this step and not of the
    // one before.
    forEachSmoother([groups](auto& smoother) { smoother.stepRamps(groups); });
    // The noise module keeps its lanes' smoothed colour. Between two ticks a colour changes only in a
    // group whose ramp moves (a write outside the ramp rule counts as one); the tick's own changes
    // are handed over at the tick.
    copyNoiseColours(groups & noiseXFadesSmoother.movingGroups);
}

void HalvionAudio::copyNoiseColours(uint32_t groups) {
    const uint32_t inUse = std::min<uint32_t>(noiseXFadesSmoother.groupCount, NoiseOsc::laneGroups);
    // Limits the request to groups that both the smoother and the noise module have. A shift by 32
    // is undefined for a 32-bit value, hence the separate case for a full mask.
    const uint32_t due = groups & (inUse >= 32 ? ~0u : (1u << inUse) - 1u);
    // Each round clears the lowest set bit, so only due groups are visited: binary 1010 gives
    // group 1, then group 3.
    for (uint32_t left = due; left != 0; left &= left - 1) {
        const auto g = static_cast<uint32_t>(std::countr_zero(left));
        noiseOsc.lanes[g].colour =
            std::as_const(noiseXFadesSmoother).output(static_cast<int32_t>(g), 0).currentValue();
    }
}

void HalvionAudio::stepMasterRamps() {
    gainSmoother.addIncrements();
    stepMasterSectionRamps();
}

// Leaves out the gain ramps, so the effect and EQ ramps can also be stepped without moving the
// gain.
void HalvionAudio::stepMasterSectionRamps() {
    for (SingleMasterEffect& effect : masterEffects)
        effect.stepRamps();
    masterEQ.stepRamp();
}

void HalvionAudio::applyPhaseReset() {
    const bool on = phaseReset.load() != 0;
    // Leaving restart mode draws random phases once, into the lanes above the sounding voices: turning
    // the switch off does not make a held note jump.
    wavetableOsc.restartPhases(on);
    modOsc.restartPhases(on);
}

// The slow tick sets the counter back to zero, so the result is the number of calls since the last
// one, this call included. A number that keeps growing means that slow ticks are not arriving.
int32_t HalvionAudio::countUiTick() {
    return uiTickCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Only looks: the bits stay set, and the slow tick still finds and applies them.
uint32_t HalvionAudio::pendingChanges(ChangedWord word) const {
    return changes(word).load(std::memory_order_acquire);
}

// Everything is requested before controlUpdate, which carries it out in the same call. Raising all
// the low tune bits makes the slow round redo the three semitone conversions. This is a full
// control tick, so the clocks also move by whatever is left of the current block.
void HalvionAudio::forceFullUpdate() {
    ticks.slowNow();
    coefficientRefresh = 1;
    changes(ChangedWord::tune).fetch_or(255, std::memory_order_release);
    controlUpdate();
}

void HalvionAudio::snapGlobalControls() {
    globalControls.snap();
    // Asks for a control tick at once, because the snapped values reach the modules only when
    // distributeGlobalControls runs there.
    ticks.controlNow();
    changes(ChangedWord::editorRefresh).store(28, std::memory_order_release);
}

// Puts the oscillator, modulation oscillator, filter and insert sections straight on their
// targets, without a ramp. Targets are read first because snap jumps to whatever they hold. The
// amplifier, noise and master smoothers are not touched.
void HalvionAudio::snapVoiceSections() {
    oscSmoother.updateTargets();
    oscSmoother.snap();
    modSmoother.updateTargets();
    modSmoother.snap();
    filterSmoother.updateTargets(voiceFilters.filters[0].menuType.load(),
                                 voiceFilters.filters[1].menuType.load());
    filterSmoother.snap();
    insertSmoother.updateTargets();
    insertSmoother.snap();
}

} // namespace OV::HALVION
