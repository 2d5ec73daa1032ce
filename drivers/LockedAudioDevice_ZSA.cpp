// Guarded calls on the current audio device: acquire as each operation needs, answer the default when
// the try fails or there is no device, call the device, release.
#include "drivers/LockedAudioDevice_ZSA.h"

#include "drivers/AudioDevice_ZSA.h"

namespace OV::ZSA {

// Runs each call on the current device under a shared hold of the mutex passed in, while setDevice
// takes it exclusively, so the pointer cannot change in mid-call. Queries and setters use a try: a
// failed hold or a missing device gives the fallback, otherwise the device's own answer is
// returned. The getters write a default into their output parameters before the try, so a failed
// call never leaves the caller's old value there.
template <class Fn, class R> R LockedAudioDevice::tryRead(R fallback, Fn&& fn) {
    TrySharedHold hold(*mutex);
    if (!hold || !device) return fallback;
    return fn(*device);
}

bool LockedAudioDevice::open() {
    // A shared hold is enough, because only the pointer is guarded: it keeps setDevice out while
    // the device opens and still lets queries on other threads through.
    SharedHold hold(*mutex);
    return device && device->open();
}

void LockedAudioDevice::close() {
    SharedHold hold(*mutex);
    if (device) device->close();
}

bool LockedAudioDevice::start() {
    SharedHold hold(*mutex);
    return device && device->start();
}

void LockedAudioDevice::stop() {
    SharedHold hold(*mutex);
    if (device) device->stop();
}

bool LockedAudioDevice::isOpen() {
    // False means closed, no device or a failed try; the caller cannot tell which.
    return tryRead(false, [](AudioDevice& d) { return d.isOpen(); });
}

bool LockedAudioDevice::isRunning() {
    return tryRead(false, [](AudioDevice& d) { return d.isRunning(); });
}

bool LockedAudioDevice::getNumOutputChannels(unsigned& count) {
    count = 0;
    return tryRead(false, [&](AudioDevice& d) { return d.getNumOutputChannels(count); });
}

bool LockedAudioDevice::getNumInputChannels(unsigned& count) {
    count = 0;
    return tryRead(false, [&](AudioDevice& d) { return d.getNumInputChannels(count); });
}

bool LockedAudioDevice::setOutputChannelEnabled(unsigned channel, bool enabled) {
    // A false result may only mean that a writer was busy, so it does not prove that the device
    // refused the change.
    return tryRead(false, [&](AudioDevice& d) { return d.setOutputChannelEnabled(channel, enabled); });
}

bool LockedAudioDevice::setInputChannelEnabled(unsigned channel, bool enabled) {
    return tryRead(false, [&](AudioDevice& d) { return d.setInputChannelEnabled(channel, enabled); });
}

bool LockedAudioDevice::getOutputChannelName(unsigned channel, std::string& text) {
    text.clear();
    return tryRead(false, [&](AudioDevice& d) { return d.getOutputChannelName(channel, text); });
}

bool LockedAudioDevice::getInputChannelName(unsigned channel, std::string& text) {
    text.clear();
    return tryRead(false, [&](AudioDevice& d) { return d.getInputChannelName(channel, text); });
}

bool LockedAudioDevice::getSupportedSampleRates(std::vector<unsigned>& rates) {
    rates.clear();
    return tryRead(false, [&](AudioDevice& d) { return d.getSupportedSampleRates(rates); });
}

bool LockedAudioDevice::getSampleRate(unsigned& rate) {
    // The default stands beside a false result, so a caller that ignores the result still has a
    // usable rate.
    rate = defaultSampleRate;
    return tryRead(false, [&](AudioDevice& d) { return d.getSampleRate(rate); });
}

bool LockedAudioDevice::setSampleRate(unsigned rate) {
    return tryRead(false, [&](AudioDevice& d) { return d.setSampleRate(rate); });
}

bool LockedAudioDevice::getBlockSize(unsigned& frames) {
    frames = 0;
    return tryRead(false, [&](AudioDevice& d) { return d.getBlockSize(frames); });
}

// Here frames carries the request in, so it cannot be zeroed before the try as in getBlockSize. A
// request for 256 that meets a waiting writer comes back as false with frames 0.
bool LockedAudioDevice::setBlockSize(unsigned& frames) {
    TrySharedHold hold(*mutex);
    if (!hold || !device) {
        frames = 0;
        return false;
    }
    return device->setBlockSize(frames);
}

bool LockedAudioDevice::isBlockSizeAdjustable() {
    return tryRead(false, [](AudioDevice& d) { return d.isBlockSizeAdjustable(); });
}

bool LockedAudioDevice::getBlockSizeRange(unsigned& minimum, unsigned& maximum) {
    minimum = maximum = 0;
    return tryRead(false, [&](AudioDevice& d) { return d.getBlockSizeRange(minimum, maximum); });
}

bool LockedAudioDevice::getLatencies(unsigned& input, unsigned& output) {
    input = output = 0;
    return tryRead(false, [&](AudioDevice& d) { return d.getLatencies(input, output); });
}

bool LockedAudioDevice::getOutputLatency(unsigned& frames) {
    frames = 0;
    return tryRead(false, [&](AudioDevice& d) { return d.getOutputLatency(frames); });
}

bool LockedAudioDevice::hasControlPanel() {
    return tryRead(false, [](AudioDevice& d) { return d.hasControlPanel(); });
}

bool LockedAudioDevice::showControlPanel() {
    // The cast sets R to AudioDevice*; a bare nullptr would deduce std::nullptr_t, and the
    // lambda's pointer could not be returned as that.
    AudioDevice* current = tryRead(static_cast<AudioDevice*>(nullptr), [](AudioDevice& d) { return &d; });
    return current && current->showControlPanel();
}

AggregatedDevice* LockedAudioDevice::asAggregatedDevice() {
    // Null also when the current device is of another kind, since dynamic_cast then fails.
    return tryRead(static_cast<AggregatedDevice*>(nullptr),
                   [](AudioDevice& d) { return dynamic_cast<AggregatedDevice*>(&d); });
}

void LockedAudioDevice::setDevice(AudioDevice* newDevice) {
    // Once this hold is granted, the calls that ran under a shared hold have ended. The old device
    // is neither closed nor deleted here.
    ExclusiveHold hold(*mutex);
    device = newDevice;
}

void LockedAudioDevice::setDeviceRemembering(AudioDevice* newDevice) {
    // Null skips this block, so the names of the last real device outlive its removal.
    if (newDevice) {
        deviceName = newDevice->getName();
        driverName = newDevice->getDriver() ? newDevice->getDriver()->getName() : std::string();
    }
    setDevice(newDevice);
}

} // namespace OV::ZSA
