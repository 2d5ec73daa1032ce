// The engine's settings chunk 'intc' (the engine-wide user options and the MIDI controller map of a
// sound) and the engine-settings sections of the engine-state stream: tracking, macro names,
// oscillator options and voice settings. User-interface thread; what is read reaches the audio
// thread through the changed words and hand-overs.
//
// Every record read from a sound is checked before it is applied: a controller number outside
// 0-127, a curve with other than 2-16 points, a key tracker mode other than 0-2 or a voice setting
// outside its range (unison 1-64 voices, voice and trigger modes 0-2, bend ranges finite and within
// 24 semitones) refuses the record (false, nothing of it applied).
#include "synth/engine/HalvionAudio_HALVION.h"

#include "gp/Stream_GP.h"
#include "gp/TextConversion_GP.h"
#include "synth/modules/InstrumentServices_DSP.h"

#include <algorithm>

namespace OV::HALVION {

namespace {

// The map block carries its own version, apart from the chunk's, because readControllerMap also
// reads it from the engine-state stream, where no settings chunk surrounds it.
constexpr uint32_t controllerMapVersion = 1;

// The end state counts as good too, so a record whose last field is also the last of the stream
// does not fail for having used it up.
bool streamGood(const OV::GP::Stream& stream) {
    const int32_t state = stream.getState();
    return state == OV::GP::IStorage::StateGood || state == OV::GP::IStorage::StateEnd;
}

// A choice index as a normalised value: index / n, the inverse of floor((n + 1) v).
float indexToNormalized(int32_t index, int32_t n) {
    return n > 0 ? static_cast<float>(index) / static_cast<float>(n) : 0.0f;
}

// The newer-version case is kept apart from a refusal: both callers carry on after fallBack, while
// refused makes them return false.
enum class MapRead { applied, fallBack, refused };

// The controller map block: version, count, (controller, parameter) pairs.
MapRead readControllerMap(OV::GP::Stream& stream, ControllerBinding* bindings, int32_t& count) {
    // On a refusal the array and count may already hold the pairs read so far, so callers use them
    // only after applied.
    count = 0;
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream)) return MapRead::refused;
    if (version > controllerMapVersion) return MapRead::fallBack;
    // The count is a single byte, so at most 255 pairs follow, which is the size of the array both
    // callers pass in. A wider count would need a bound here. Repeated controllers are not
    // filtered out.
    const int32_t n = stream.readUInt8();
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t controller = stream.readUInt8();
        const uint16_t parameter = stream.readUInt16();
        if (!streamGood(stream) || controller >= InstrumentServices::controllerCount ||
            !HalvionAudio::isInstrumentParameter(parameter))
            return MapRead::refused;
        bindings[count++] = {controller, parameter};
    }
    // A sound that stores no bindings plays with none: it must not pick up the user's map instead.
    return streamGood(stream) ? MapRead::applied : MapRead::refused;
}

} // namespace

// 'intc' ---------------------------------------------------------------------------------------------

bool HalvionAudio::writeSettingsChunk(OV::GP::Stream& stream) const {
    // The fields have no tags or lengths, so their order and widths are the format. A change here
    // needs a new settingsChunkVersion and a matching version test in readSettingsChunk.
    stream.writeUInt32(settingsChunkVersion);
    stream.writeUInt32(static_cast<uint32_t>(globalQualityMode));
    stream.writeUInt32(static_cast<uint32_t>(maxVoices.load()));
    stream.writeFloat(globalTune.load());
    stream.writeUInt8(externalSync.load());
    stream.writeUInt8(envelopeHoldRelease.load());

    // The clamp on the returned count keeps the loop below inside this array. Without an
    // instrument an empty map is written, so the fields after it keep their places.
    ControllerBinding bindings[InstrumentServices::controllerCount];
    const int32_t count =
        instrument ? std::clamp(instrument->controllerBindings(bindings, InstrumentServices::controllerCount),
                                0, InstrumentServices::controllerCount)
                   : 0;
    stream.writeUInt32(controllerMapVersion);
    stream.writeUInt8(static_cast<uint8_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        stream.writeUInt8(bindings[i].controller);
        stream.writeUInt16(bindings[i].parameter);
    }
    // Without an instrument the channel is -1, stored as 0xFFFFFFFF; readSettingsChunk takes it
    // with readInt32 and gets -1 again.
    stream.writeUInt32(static_cast<uint32_t>(instrument ? instrument->midiReceiveChannel() : -1));
    return streamGood(stream);
}

// Fields are applied one by one as they are read, so a false result does not mean that the engine
// is unchanged: whatever came before the failure stays set.
bool HalvionAudio::readSettingsChunk(OV::GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    // A newer chunk may lay its fields out differently: none of them is taken.
    if (!streamGood(stream) || version > settingsChunkVersion) return false;
    bool result = true;

    if (version >= 6) {
        // For example, a 1 from version 6 becomes 2 and a 2 becomes 3. The limit is applied while
        // the value is unsigned, so a stored 0xFFFFFFFF ends as 3 and not as a negative mode.
        uint32_t mode = stream.readUInt32();
        // Version 6 counted the modes from 1: 1 was the high quality, 2 "follow the sound".
        if (version == 6 && (mode == 1 || mode == 2)) ++mode;
        if (streamGood(stream)) setGlobalQualityMode(static_cast<int32_t>(std::min<uint32_t>(mode, 3)));
    }

    const uint32_t voices = stream.readUInt32();
    if (streamGood(stream) && instrument) {
        // Clamping before the cast keeps huge values from turning negative: 0 gives 1 voice and
        // 0xFFFFFFFF gives voiceLanes.
        const int32_t n = static_cast<int32_t>(std::clamp<uint32_t>(voices, 1, voiceLanes));
        // The limit is set as a parameter, in normalised form: 32 voices give 31 / 63, about
        // 0.492, and floor(64 * 0.492) is 31 again, the index of 32 voices.
        instrument->setParameter(ParameterId::maxVoices, indexToNormalized(n - 1, 63), originUserInterface);
        instrument->notifyHostParameterChanged(idNumber(ParameterId::maxVoices));
    }

    // A tune that is not a number or beyond two octaves is not taken, and the chunk counts as failed.
    const float tune = stream.readFloat();
    if (streamGood(stream)) {
        // Both comparisons are false for a NaN, so it lands in the else branch without a test of
        // its own. Reading goes on afterwards, and the later fields are still applied although the
        // result is already false.
        if (tune >= -globalTuneLimit && tune <= globalTuneLimit)
            setGlobalTune(tune);
        else
            result = false;
    }

    const uint8_t sync = stream.readUInt8();
    if (streamGood(stream)) setExternalSync(sync != 0);

    // Chunks before version 8 have no such byte, and for them the option is switched on.
    const uint8_t hold = version >= 8 ? stream.readUInt8() : 1;
    if (streamGood(stream)) setEnvelopeHoldRelease(hold != 0);

    // These versions hold 128 words (512 bytes) here that are no longer used. They must still be
    // read past, or the controller map of versions 3 and 4 would be read from the wrong place.
    if (version >= 2 && version <= 4)
        for (int32_t i = 0; i < 128 && streamGood(stream); ++i)
            stream.readInt32();

    if (version >= 3) {
        ControllerBinding bindings[255];
        int32_t count = 0;
        switch (readControllerMap(stream, bindings, count)) {
        case MapRead::applied:
            // A stored map with no pairs arrives here as a valid pointer with count 0, whereas the
            // fallBack case passes a null pointer; that difference must be kept.
            if (instrument) instrument->replaceControllerBindings(bindings, count);
            break;
        case MapRead::fallBack:
            if (instrument) instrument->replaceControllerBindings(nullptr, 0);
            break;
        case MapRead::refused:
            return false;
        }
    }

    if (version >= 4) {
        const int32_t channel = stream.readInt32();
        if (streamGood(stream) && instrument) instrument->setMidiReceiveChannel(channel);
    }
    return result && streamGood(stream);
}

// readEngineStateItems calls this for stream versions 3 to 6, where the map follows the macro
// names. A false result makes the whole engine-state read fail.
bool HalvionAudio::readControllerMapSection(OV::GP::Stream& stream) {
    ControllerBinding bindings[255];
    int32_t count = 0;
    switch (readControllerMap(stream, bindings, count)) {
    case MapRead::applied:
        if (instrument) instrument->replaceControllerBindings(bindings, count);
        return true;
    case MapRead::fallBack:
        if (instrument) instrument->replaceControllerBindings(nullptr, 0);
        return true;
    case MapRead::refused:
        break;
    }
    return false;
}

// Tracking section -----------------------------------------------------------------------------------

bool HalvionAudio::writeTrackingSection(OV::GP::Stream& stream) const {
    // Without the curve nothing is written, and writeEngineState reports failure; readEngineState
    // then has no snapshot to return to and does not start.
    if (!pitchKeyCurve) return false;
    stream.writeUInt32(sectionVersion);
    pitchKeyCurve->writeState(stream);
    for (const PitchKeyTracker& tracker : pitchKeyTrackers) {
        // A word of 1 stands before each tracker and before the group of filter curves. The reader
        // drops these words without checking them, but they must stay for the records behind them
        // to line up.
        stream.writeUInt32(1);
        tracker.writeState(stream);
    }
    stream.writeUInt32(1);
    for (const auto& curve : filterKeyCurves)
        curve->writeState(stream);
    for (const FilterKeyTracker& tracker : filterKeyTrackers) {
        stream.writeUInt32(1);
        tracker.writeState(stream);
    }
    return streamGood(stream);
}

// Records take effect as they are read, so a failure halfway leaves the earlier curves and
// trackers replaced. readEngineState makes up for this by reading its snapshot back.
bool HalvionAudio::readTrackingSection(OV::GP::Stream& stream, int32_t mode) {
    if (!pitchKeyCurve) return false;
    stream.readUInt32();
    if (!streamGood(stream) || !pitchKeyCurve->readState(stream, mode)) return false;
    for (PitchKeyTracker& tracker : pitchKeyTrackers) {
        stream.readUInt32();
        if (!tracker.readState(stream, mode)) return false;
        tracker.completeRead(mode);
    }
    stream.readUInt32();
    for (auto& curve : filterKeyCurves)
        if (!curve->readState(stream, mode)) return false;
    for (FilterKeyTracker& tracker : filterKeyTrackers) {
        stream.readUInt32();
        if (!tracker.readState(stream, mode)) return false;
        tracker.completeRead(mode);
    }
    // The mode is the origin handed down by readEngineState, and 2 is a read on the audio thread
    // itself, which skips the curve mark. The tracker bits are raised either way, with release
    // order so that a thread acquiring the word also sees the values stored before.
    if (mode != 2) markCurvesChanged();
    changes(ChangedWord::keyTrackers).fetch_or(0xFFFF, std::memory_order_release);
    return streamGood(stream);
}

// Macro names ----------------------------------------------------------------------------------------

bool HalvionAudio::writeMacroNamesSection(OV::GP::Stream& stream) const {
    stream.writeUInt32(sectionVersion);
    std::lock_guard<std::mutex> guard(macroNameLock);
    // No count is stored: the reader expects exactly macroCount names, so changing that number
    // changes the layout.
    for (const std::string& name : macroNames)
        stream.writeString(name);
    return streamGood(stream);
}

bool HalvionAudio::readMacroNamesSection(OV::GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream) || version >= 2) return false;
    for (int32_t n = 0; n < macroCount; ++n) {
        // readString refuses a length beyond the bytes the stream still holds.
        const std::string text = stream.readString();
        if (!streamGood(stream)) return false;
        {
            // The lock covers only the assignment. It is released before the notification, because
            // a listener taking this non-recursive mutex on the same thread would deadlock.
            std::lock_guard<std::mutex> guard(macroNameLock);
            macroNames[n] = OV::GP::sanitizeUtf8(text);
        }
        notifyMacroInfoChanged(n);
    }
    return true;
}

// Oscillator options ---------------------------------------------------------------------------------

bool HalvionAudio::writeOscillatorOptionsSection(OV::GP::Stream& stream) const {
    stream.writeUInt32(sectionVersion);
    stream.writeUInt8(voiceSetup.set.oscillatorRetrigger.load());
    stream.writeUInt8(phaseReset.load());
    return streamGood(stream);
}

bool HalvionAudio::readOscillatorOptionsSection(OV::GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream) || version >= 2) return false;
    // Both bytes are read and the stream checked before either setter runs, so a truncated section
    // changes neither option.
    const uint8_t retrigger = stream.readUInt8();
    const uint8_t reset = stream.readUInt8();
    if (!streamGood(stream)) return false;
    setOscillatorRetrigger(retrigger != 0);
    setPhaseReset(reset != 0);
    return true;
}

// Voice settings -------------------------------------------------------------------------------------

bool HalvionAudio::writeVoiceSettingsSection(OV::GP::Stream& stream) const {
    stream.writeUInt32(sectionVersion);
    stream.writeUInt32(static_cast<uint32_t>(voiceSetup.set.unisonCount.load()));
    stream.writeUInt32(static_cast<uint32_t>(voiceSetup.set.voiceMode.load()));
    stream.writeUInt32(static_cast<uint32_t>(voiceSetup.set.triggerMode.load()));
    // The spread entries are stored in the order 0, 3, 1, then the two bend ranges, then 2. The
    // reader follows the same order, which must not be tidied into index order.
    stream.writeUInt8(unisonSpread[0].load());
    stream.writeUInt8(unisonSpread[3].load());
    stream.writeUInt8(unisonSpread[1].load());
    stream.writeFloat(pitchBendDownSemitones.load());
    stream.writeFloat(pitchBendUpSemitones.load());
    stream.writeUInt8(unisonSpread[2].load());
    return streamGood(stream);
}

bool HalvionAudio::readVoiceSettingsSection(OV::GP::Stream& stream) {
    const uint32_t version = stream.readUInt32();
    if (!streamGood(stream) || version >= 2) return false;
    const uint32_t unison = stream.readUInt32();
    const uint32_t mode = stream.readUInt32();
    const uint32_t trigger = stream.readUInt32();
    const uint8_t pitchSpread = stream.readUInt8();
    const uint8_t spreadOn = stream.readUInt8();
    const uint8_t positionSpread = stream.readUInt8();
    const float bendDown = stream.readFloat();
    const float bendUp = stream.readFloat();
    const uint8_t panSpread = stream.readUInt8();
    if (!streamGood(stream)) return false;
    // Written as a positive range test so that a NaN fails it; a test for values outside the range
    // would let one through.
    const auto bendRange = [](float semitones) {
        return semitones >= -bendRangeLimit && semitones <= bendRangeLimit;
    };
    // The choices are compared as unsigned words, so a negative number written by a cast shows up
    // as a huge one and is refused. All tests come before the first store, so a refused section
    // leaves every setting as it was.
    if (unison < 1 || unison > uint32_t{unisonCountLast} || mode > uint32_t{voiceModeLast} ||
        trigger > uint32_t{triggerModeLast} || !bendRange(bendDown) || !bendRange(bendUp))
        return false;
    voiceSetup.set.unisonCount.store(static_cast<int32_t>(unison));
    voiceSetup.set.voiceMode.store(static_cast<int32_t>(mode));
    voiceSetup.set.triggerMode.store(static_cast<int32_t>(trigger));
    unisonSpread[0].store(pitchSpread);
    unisonSpread[3].store(spreadOn);
    unisonSpread[1].store(positionSpread);
    pitchBendDownSemitones.store(bendDown);
    pitchBendUpSemitones.store(bendUp);
    unisonSpread[2].store(panSpread);
    // The bits are raised only after all the stores, with release order: a thread that acquires
    // them sees the new settings and not a mixture.
    changes(ChangedWord::tune).fetch_or(255, std::memory_order_release);
    changes(ChangedWord::voiceSettings).fetch_or(255, std::memory_order_release);
    return true;
}

} // namespace OV::HALVION
