// The instrument's options in the user's settings: the engine's options (read at its start, stored
// where they change), the author options of new and saved sounds, the browser's hit-count mode and
// the MIDI receive channel. Every read falls back to the default and brings a stored value that is out
// of range back into it. Main thread (the engine's stores come from its setters, which run there).
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "abFramework/host/InterfaceZSA_AB.h"
#include "gp/Registry_GP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

namespace {

// Passed as the last argument of each registry read and write here, so a value is looked up in the
// same scope it was stored in.
constexpr int32_t userScope = 0;

// These strings are the stored keys. Renaming one orphans what users already saved under it, and
// the next read quietly answers the default.
constexpr const char* optionAuthor = "DefaultAuthorName";
constexpr const char* optionHoldRelease = "EnvelopeHoldRelease";
constexpr const char* optionExternalSync = "ExternalSync";
constexpr const char* optionQuality = "GlobalQualityMode";
constexpr const char* optionTune = "GlobalTune";
constexpr const char* optionHitCount = "HitCountMode";
constexpr const char* optionVoices = "MaxNumVoices";
constexpr const char* optionChannel = "MidiChannel";
constexpr const char* optionAuthorForNew = "UseDefaultAuthorNameForNew";
constexpr const char* optionAuthorForSaveAs = "UseDefaultAuthorNameForSaveAs";

// Serves both as the default and as the highest mode that a read accepts.
constexpr uint32_t followSoundQuality = 3;
// The limit applies on both sides and is itself allowed: -24 and 24 pass the read, 24.5 does not.
constexpr float tuneLimit = 24.0f;

} // namespace

uint32_t HalvionInstrument::readGlobalQualityMode() {
    uint32_t mode = followSoundQuality;
    OV::GP::Registry::readUInt(optionQuality, followSoundQuality, mode, userScope);
    // The mode is unsigned, so one upper test covers every bad value: a stored 7 comes back as 3.
    return mode > followSoundQuality ? followSoundQuality : mode;
}

int32_t HalvionInstrument::readMaxNumVoices() {
    int32_t count = 16;
    OV::GP::Registry::readInt(optionVoices, 16, count, userScope);
    // Out-of-range counts go to the nearest limit, not to the default: 0 becomes 1 and 100 becomes
    // 64, while 16 is used only when nothing is stored.
    return std::clamp(count, 1, 64);
}

float HalvionInstrument::readGlobalTune() {
    float tune = 0.0f;
    OV::GP::Registry::readFloat(optionTune, 0.0f, tune, userScope);
    // Unlike the voice count, a tune outside the limits drops to 0 and is not clamped: 30 gives 0,
    // not 24. A NaN fails both comparisons and also ends as 0.
    return tune >= -tuneLimit && tune <= tuneLimit ? tune : 0.0f;
}

bool HalvionInstrument::readExternalSync() {
    bool on = false;
    OV::GP::Registry::readBool(optionExternalSync, false, on, userScope);
    return on;
}

bool HalvionInstrument::readEnvelopeHoldRelease() {
    bool on = true;
    OV::GP::Registry::readBool(optionHoldRelease, true, on, userScope);
    return on;
}

// Written as given, with no range check. The matching read is what brings a bad value back into
// range.
void HalvionInstrument::storeGlobalQualityMode(uint32_t mode) {
    OV::GP::Registry::writeUInt(optionQuality, mode, userScope);
}

void HalvionInstrument::storeMaxNumVoices(int32_t count) {
    OV::GP::Registry::writeInt(optionVoices, count, userScope);
}

void HalvionInstrument::storeGlobalTune(float tune) {
    OV::GP::Registry::writeFloat(optionTune, tune, userScope);
}

void HalvionInstrument::storeExternalSync(bool on) {
    OV::GP::Registry::writeBool(optionExternalSync, on, userScope);
}

void HalvionInstrument::storeEnvelopeHoldRelease(bool on) {
    OV::GP::Registry::writeBool(optionHoldRelease, on, userScope);
}

void HalvionInstrument::setExternalClockSync(bool on) {
    // The cast yields null both for a missing host and for one without this interface; either way
    // the request is dropped.
    if (auto* audioHost = dynamic_cast<OV::AB::InterfaceZSA*>(host)) audioHost->setExternalClockSync(on);
}

std::string HalvionInstrument::defaultAuthorName() {
    std::string name;
    OV::GP::Registry::readString(optionAuthor, "", name, userScope);
    return name;
}

void HalvionInstrument::storeDefaultAuthorName(const std::string& name) {
    OV::GP::Registry::writeString(optionAuthor, name, userScope);
}

uint32_t HalvionInstrument::readHitCountMode() {
    uint32_t mode = 0;
    OV::GP::Registry::readUInt(optionHitCount, 0, mode, userScope);
    // Valid modes are 0 to 2; anything from 3 up reads as 0.
    return mode >= 3 ? 0 : mode;
}

void HalvionInstrument::storeHitCountMode(uint32_t mode) {
    OV::GP::Registry::writeUInt(optionHitCount, mode, userScope);
}

void HalvionInstrument::setUseDefaultAuthorForNew(bool on) {
    // An unchanged setting returns early, which spares a registry write.
    if (on == useDefaultAuthorForNew) return;
    useDefaultAuthorForNew = on;
    OV::GP::Registry::writeBool(optionAuthorForNew, on, userScope);
}

void HalvionInstrument::setUseDefaultAuthorForSaveAs(bool on) {
    if (on == useDefaultAuthorForSaveAs) return;
    useDefaultAuthorForSaveAs = on;
    OV::GP::Registry::writeBool(optionAuthorForSaveAs, on, userScope);
}

void HalvionInstrument::readMidiChannelOption() {
    int32_t channel = -1;
    OV::GP::Registry::readInt(optionChannel, -1, channel, userScope);
    // With nothing stored the channel is -1, but a stored value outside -1 to 15 becomes 0, so 16
    // reads as 0 and not as -1.
    if (channel < -1 || channel > 15) channel = 0;
    // The map is touched only on a real change, so reading the option again has no effect on it.
    if (channel != controllerMap->midiChannel()) controllerMap->setMidiChannel(channel);
}

} // namespace OV::HALVION
