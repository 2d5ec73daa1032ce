// Driver creation, initialisation and destruction of the engine, and the base callbacks.
// Main thread.
#include "drivers/AudioEngine_ZSA.h"

#include "abFramework/MasterClock_AB.h"
#include "drivers/AlsaErrorTrace_ZSA.h"
#include "drivers/AudioDevice_ZSA.h"
#include "drivers/MidiDevice_ZSA.h"
#include "drivers/WinMidiDriver_ZSA.h"
#include "drivers/asio/ASIODriver_ZSA.h"
#include "drivers/jack/JackDriver_ZSA.h"
#include "drivers/wasapi/WASAPIDriver_ZSA.h"

namespace OV::ZSA {

BaseDriver::~BaseDriver() = default;

namespace DETAIL {
void announceRemoved(AudioEngine* engine, AudioDevice* device) {
    if (engine) engine->audioDeviceRemoved(device);
}
void announceRemoved(AudioEngine* engine, MidiDevice* device) {
    if (engine) engine->midiDeviceRemoved(device);
}
void announceAdded(AudioEngine* engine, AudioDevice* device) {
    if (engine) engine->audioDeviceAdded(device);
}
void announceAdded(AudioEngine* engine, MidiDevice* device) {
    if (engine) engine->midiDeviceAdded(device);
}
} // namespace DETAIL

AudioEngine::~AudioEngine() {
    // A derived client has gone by now, so its callbacks cannot run: the drivers are only freed.
    midiDrivers.clear();
    audioDrivers.clear();
}

std::shared_ptr<OV::AB::MasterClock>
AudioEngine::replaceClock(std::shared_ptr<OV::AB::MasterClock> newClock) {
    newClock.reset();
    return {};
}

void AudioEngine::createDrivers() {
    // The driver engine's order: ASIO, Jack, the two WASAPI modes.
    audioDrivers.push_back(std::make_unique<ASIODriver>(this));
    audioDrivers.push_back(std::make_unique<JackDriver>(this));
    audioDrivers.push_back(std::make_unique<WASAPIDriver>(this, false));
    audioDrivers.push_back(std::make_unique<WASAPIDriver>(this, true));
    midiDrivers.push_back(std::make_unique<WinMidiDriver>(this, OV::PLATFORM::createMidiPortProvider()));
}

bool AudioEngine::initDrivers() {
    if (driversCreated) return false;
    // Before any driver opens ALSA (its PCM and sequencer report errors on stderr otherwise).
    routeAlsaErrorsToTrace();
    createDrivers();
    driversCreated = true;
    for (auto& driver : audioDrivers)
        driver->initialize();
    for (auto& driver : midiDrivers)
        driver->initialize();
    return true;
}

void AudioEngine::rescanDrivers() {
    for (auto& driver : audioDrivers)
        driver->rescan();
}

void AudioEngine::destroyDrivers() {
    if (!driversCreated) return;
    for (auto& driver : midiDrivers) {
        driver->shutdown();
        driver.reset();
    }
    midiDrivers.clear();
    for (auto& driver : audioDrivers) {
        driver->shutdown();
        driver.reset();
    }
    audioDrivers.clear();
    driversCreated = false;
}

} // namespace OV::ZSA
