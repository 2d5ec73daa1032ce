// The audio host's device management: which device is current, how it is opened, started, stopped and
// closed, its rate and block size, devices arriving and going, and the routing of host channels to
// device channels.
// Main thread, except audioDeviceAdded and audioDeviceRemoved, which run on the reporting driver's thread
// with the device list held exclusively. Everything that changes what the audio callback sees suspends
// processing first, which waits for a block in progress.
#include "abFramework/host/InterfaceZSA_AB.h"

#include "gp/Registry_GP.h"

#include <algorithm>

namespace OV::AB {

namespace {
constexpr int32_t userScope = 0;
constexpr const char* problematicDeviceValue = "AB2 ProblematicStartupDevice";
// Never probed: merely asking it to start is known to hang.
constexpr std::string_view neverProbedPrefix = "ASIO Digidesign Driver";

// Gives an empty name for a null device or one without a driver, so callers can compare names
// without checking first.
std::string driverNameOf(ZSA::AudioDevice* device) {
    return device && device->getDriver() ? device->getDriver()->getName() : std::string();
}
} // namespace

std::string InterfaceZSA::deviceKey(const std::string& driverName, const std::string& deviceName) {
    return driverName + ' ' + deviceName;
}

// Compares addresses and never touches the device, so a pointer whose device has since been
// deleted simply is not found. The caller holds the device list.
bool InterfaceZSA::isListed(ZSA::AudioDevice* device) const {
    return device && std::find(audioDevices.begin(), audioDevices.end(), device) != audioDevices.end();
}

// Turns a flat host channel number into a port and a channel within it by walking the ports'
// channel counts. With ports of 2 and 4 channels, host channel 3 is port 1, channel 1. Without a
// port list everything counts as port 0; a number past the last port gives false. The number must
// not be negative.
bool InterfaceZSA::hostPortChannel(bool isOutput, int32_t hostChannel, uint32_t& port,
                                   int32_t& channel) const {
    const PortBlockList* list = isOutput ? engineOutputs : engineInputs;
    port = 0;
    channel = hostChannel;
    if (!list) return true;
    int32_t first = 0;
    for (std::size_t p = 0; p < list->size(); ++p) {
        const int32_t count = int32_t(list->block(p).channelCount());
        if (hostChannel < first + count) {
            port = uint32_t(p);
            channel = hostChannel - first;
            return true;
        }
        first += count;
    }
    return false;
}

// Keeps the rule that a device channel serves at most one host channel per direction; -1 in the
// map means unconnected. Only a host channel out of range gives false: an unusable device channel
// is stored as -1 and counts as success.
bool InterfaceZSA::setChannelMapping(int32_t hostChannel, int32_t deviceChannel, bool isOutput) {
    setProcessingSuspended(true);
    std::vector<int>& map = isOutput ? outputChannelMap : inputChannelMap;
    const int32_t count = int32_t(map.size());
    // Stays 0 while the device is closed, so any mapping made then ends up as -1.
    unsigned devCount = 0;
    if (currentDevice->isOpen()) {
        if (isOutput)
            currentDevice->getNumOutputChannels(devCount);
        else
            currentDevice->getNumInputChannels(devCount);
    }
    if (hostChannel < 0 || hostChannel >= count) {
        // Each way out must lift the suspension set at the top, or the host would stay silent.
        setProcessingSuspended(false);
        return false;
    }
    int32_t d = deviceChannel;
    if (d < -1 || d >= int32_t(devCount)) d = -1;
    // Read before the loop below, which may reset this very entry when the channel is mapped to
    // where it already was.
    const int32_t old = map[std::size_t(hostChannel)];

    auto enableHostChannel = [&](int32_t h, bool enabled) {
        uint32_t port = 0;
        int32_t channel = 0;
        if (!hostPortChannel(isOutput, h, port, channel)) return;
        if (isOutput)
            setOutputChannelEnabled(port, channel, enabled);
        else
            setInputChannelEnabled(port, channel, enabled);
    };
    // Takes the device channel away from its present holder. If host 0 has device channel 1 and
    // host 2 asks for it, host 0 is disabled and set to -1 before host 2 gets it.
    if (d != -1)
        for (int32_t i = 0; i < count; ++i)
            if (map[std::size_t(i)] == d) {
                enableHostChannel(i, false);
                map[std::size_t(i)] = -1;
            }
    map[std::size_t(hostChannel)] = d;
    enableHostChannel(hostChannel, d >= 0);

    auto enableDeviceChannel = [&](int32_t channel, bool enabled) {
        if (isOutput)
            currentDevice->setOutputChannelEnabled(unsigned(channel), enabled);
        else
            currentDevice->setInputChannelEnabled(unsigned(channel), enabled);
    };
    // Disabling comes before enabling: when old and new are the same channel, the reverse order
    // would leave it switched off.
    if (old >= 0 && old < int32_t(devCount)) enableDeviceChannel(old, false);
    if (d >= 0) enableDeviceChannel(d, true);
    setProcessingSuspended(false);
    return true;
}

// List entry 0 stands for no connection, so entry 1 is device channel 0. The flag here says input
// where setChannelMapping expects output, hence the negations.
bool InterfaceZSA::setChannelMappingFromList(int32_t hostChannel, int32_t listIndex, bool isInput) {
    const int32_t d = listIndex - 1;
    if (d >= 0) {
        const std::vector<int>& map = isInput ? inputChannelMap : outputChannelMap;
        for (std::size_t i = 0; i < map.size(); ++i)
            if (map[i] == d) setChannelMapping(int32_t(i), -1, !isInput);
    }
    return setChannelMapping(hostChannel, d, !isInput);
}

// Rewrites the tables only. Channels already enabled on the host or device stay so;
// unbindAllChannels is the one that switches them off.
void InterfaceZSA::resetChannelMaps() {
    std::fill(inputChannelMap.begin(), inputChannelMap.end(), -1);
    std::fill(outputChannelMap.begin(), outputChannelMap.end(), -1);
}

void InterfaceZSA::unbindAllChannels() {
    for (std::size_t i = 0; i < inputChannelMap.size(); ++i)
        setChannelMapping(int32_t(i), -1, false);
    for (std::size_t i = 0; i < outputChannelMap.size(); ++i)
        setChannelMapping(int32_t(i), -1, true);
}

// Needs an open device, since setChannelMapping sees no channels on a closed one. Entries the
// device cannot serve become -1: four host outputs on a stereo device with the identity map give
// 0, 1, -1, -1. The caller sets ok to true beforehand, as it is only ever and-ed here.
void InterfaceZSA::bindChannelMap(const std::vector<int>& inputs, const std::vector<int>& outputs, bool& ok) {
    unsigned deviceInputs = 0, deviceOutputs = 0;
    currentDevice->getNumInputChannels(deviceInputs);
    currentDevice->getNumOutputChannels(deviceOutputs);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const int d = outputs[i] >= 0 && outputs[i] < int(deviceOutputs) ? outputs[i] : -1;
        // The call stands before the && so that the remaining channels are still mapped after one
        // has failed.
        ok = setChannelMapping(int32_t(i), d, true) && ok;
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const int d = inputs[i] >= 0 && inputs[i] < int(deviceInputs) ? inputs[i] : -1;
        ok = setChannelMapping(int32_t(i), d, false) && ok;
    }
}

// A device that is not listed is refused before the current one is touched. After that the old
// device is closed for good: if the new one fails to open, no device is current, and the caller
// must select another, as probeDevices does. Choosing the current device again closes and reopens
// it.
bool InterfaceZSA::selectDevice(ZSA::AudioDevice* device, bool start) {
    ZSA::SharedHold list(deviceListMutex);
    if (!isListed(device)) return false;

    if (ZSA::AudioDevice* previous = currentDevice->getDevice()) {
        // Saved while the old device is still current and its map intact; the steps below replace
        // both.
        saveDeviceChannelMap();
        if (previous->isRunning()) previous->stop();
        if (previous->isOpen()) previous->close();
    }
    currentDevice->setDeviceRemembering(device);
    if (!device->open()) {
        unbindAllChannels();
        currentDevice->setDevice(nullptr);
        return false;
    }
    // With no stored map, host channel n goes to device channel n, and bindChannelMap drops those
    // the device lacks.
    if (!loadChannelMap()) {
        std::vector<int> inputs(inputChannelMap.size()), outputs(outputChannelMap.size());
        for (std::size_t i = 0; i < inputs.size(); ++i)
            inputs[i] = int(i);
        for (std::size_t i = 0; i < outputs.size(); ++i)
            outputs[i] = int(i);
        bool ok = true;
        bindChannelMap(inputs, outputs, ok);
    }
    unsigned rate = 0;
    // The device's own rate is taken over, so the host side adapts to it. The device is not
    // running yet, so nothing is stopped or restarted on the way.
    if (device->getSampleRate(rate)) setSampleRate(rate);
    if (instrument) instrument->setAggregatedDevice(currentDevice->asAggregatedDevice());
    // Started last, once channels, rate and instrument are in place, so the first block already
    // finds them.
    if (start) device->start();
    postDeviceEvent(eventDeviceChanged);
    return true;
}

// Tries the driver's devices in order until one can be selected. A leftover marker names the
// device at which an earlier probe got stuck, and the search resumes behind it: with A, B, C and
// marker B, only C is tried. An empty driver name covers all drivers.
void InterfaceZSA::probeDevices(const std::string& driverName) {
    DeviceNameList candidates;
    // A snapshot: the list is released again before the attempts, because selectDevice takes it
    // itself and checks that the device is still there.
    getDeviceNames(candidates, driverName);
    if (candidates.empty()) return;

    std::string marker;
    GP::Registry::readString(problematicDeviceValue, "", marker, userScope);
    std::size_t first = 0;
    if (!marker.empty()) {
        auto marked = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const auto& candidate) { return candidate.second == marker; });
        // Unknown marker, or the last device: nothing is left to try.
        first = marked == candidates.end() ? candidates.size() : std::size_t(marked - candidates.begin()) + 1;
    }

    ZSA::AudioDevice* previous = currentDevice->getDevice();
    bool tried = false, started = false;
    for (std::size_t i = first; i < candidates.size() && !started; ++i) {
        const auto& [device, name] = candidates[i];
        if (name.starts_with(neverProbedPrefix)) continue;
        // Written before the attempt: a driver that never comes back leaves the name for the next probe.
        GP::Registry::writeString(problematicDeviceValue, name, userScope);
        // Forces the name out before the attempt; a hang right after would otherwise lose it.
        GP::Registry::flush();
        tried = true;
        started = selectDevice(device, true);
    }
    // A failed selection has closed the device that was current: it gets its place back.
    if (tried && !started && previous) selectDevice(previous, true);
    // Reached only when every attempt has returned, so the next probe starts at the first device
    // again.
    GP::Registry::deleteValue(problematicDeviceValue, userScope);
}

// Host and device change rate together or not at all. If 96000 is refused by a device at 48000,
// both are set back to 48000, a running device is restarted, and the result is false.
bool InterfaceZSA::setSampleRate(unsigned rate) {
    const bool wasRunning = currentDevice->isRunning();
    if (wasRunning) currentDevice->stop();
    unsigned previous = 0;
    if (!currentDevice->getSampleRate(previous)) {
        // The device is started again all the same: a failed query must not silence it.
        if (wasRunning) currentDevice->start();
        return false;
    }
    // The host side is renegotiated while the device stands still, so no block runs with the two
    // at different rates.
    negotiateSampleRate(rate);
    const bool ok = currentDevice->setSampleRate(rate);
    if (!ok) {
        negotiateSampleRate(previous);
        currentDevice->setSampleRate(previous);
    }
    if (wasRunning) currentDevice->start();
    return ok;
}

// An unchanged size returns early and spares a running device the interruption. A stopped device
// is not started by the change.
void InterfaceZSA::setBlockSize(unsigned frames) {
    unsigned now = 0;
    if (!currentDevice->getBlockSize(now) || now == frames) return;
    if (currentDevice->isRunning()) {
        currentDevice->stop();
        currentDevice->setBlockSize(frames);
        currentDevice->start();
    } else {
        currentDevice->setBlockSize(frames);
    }
}

// Lists each driver once, in the order its first device appears.
void InterfaceZSA::getDriverNames(std::vector<std::string>& names) {
    names.clear();
    ZSA::SharedHold list(deviceListMutex);
    for (ZSA::AudioDevice* device : audioDevices) {
        std::string name = driverNameOf(device);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
}

// The hold ends on return, so the device pointers may go stale afterwards; selectDevice checks
// them against the list before use.
void InterfaceZSA::getDeviceNames(DeviceNameList& names, const std::string& driverFilter) {
    names.clear();
    ZSA::SharedHold list(deviceListMutex);
    for (ZSA::AudioDevice* device : audioDevices)
        if (driverFilter.empty() || driverNameOf(device) == driverFilter)
            names.emplace_back(device, device->getName());
}

void InterfaceZSA::audioDeviceAdded(ZSA::AudioDevice* device) {
    {
        ZSA::ExclusiveHold hold(deviceListMutex);
        audioDevices.push_back(device);
        // The device that went away while current comes back: it plays again without the user.
        if (!currentDevice->getDevice() && !currentDevice->deviceName.empty() &&
            device->getName() == currentDevice->deviceName &&
            driverNameOf(device) == currentDevice->driverName) {
            // Reopens the device step by step instead of through selectDevice, which takes the
            // list mutex that is already held here.
            currentDevice->setDeviceRemembering(device);
            currentDevice->open();
            // Here the device follows the rate the host already has; selectDevice does the
            // opposite.
            currentDevice->setSampleRate(deviceRate);
            if (!loadChannelMap()) {
                // The maps still hold the connections from before the removal. They are applied
                // again so that the reopened device gets its channels enabled, from copies because
                // setChannelMapping writes to the maps during the loops.
                const std::vector<int> inputs = inputChannelMap, outputs = outputChannelMap;
                bool ok = true;
                for (std::size_t i = 0; i < outputs.size(); ++i)
                    ok = setChannelMapping(int32_t(i), outputs[i], true) && ok;
                for (std::size_t i = 0; i < inputs.size(); ++i)
                    ok = setChannelMapping(int32_t(i), inputs[i], false) && ok;
            }
            if (instrument) instrument->setAggregatedDevice(currentDevice->asAggregatedDevice());
            currentDevice->start();
        }
    }
    // Posted after the inner scope has released the list.
    postDeviceEvent(eventAudioDeviceAdded);
}

void InterfaceZSA::audioDeviceRemoved(ZSA::AudioDevice* device) {
    {
        ZSA::ExclusiveHold hold(deviceListMutex);
        // The device is deleted once this returns: the host lets go of it first. The names stay
        // remembered, so its return is recognised.
        if (currentDevice->getDevice() == device) {
            // Saved before the host lets go, while the device is still the current one. The maps
            // in memory are left alone, and audioDeviceAdded falls back on them if no stored map
            // loads.
            saveDeviceChannelMap();
            currentDevice->setDevice(nullptr);
            if (device->isRunning()) device->stop();
            if (device->isOpen()) device->close();
        }
        auto at = std::find(audioDevices.begin(), audioDevices.end(), device);
        // A device that was never listed is ignored here, but the event below is posted all the
        // same.
        if (at != audioDevices.end()) audioDevices.erase(at);
    }
    postDeviceEvent(eventAudioDeviceRemoved);
}

} // namespace OV::AB
