// The audio host's stored settings: device, rate, block size, channel routing, MIDI ports and delay
// compensation as values of the current user's registry key, the user's channel-map file and the text
// form of a channel map.
// Main thread; loadChannelMap and saveDeviceChannelMap also run on a driver's thread when the current
// device goes or comes back. Registry errors show only as missing values.
#include "abFramework/host/InterfaceZSA_AB.h"

#include "gp/FileStream_GP.h"
#include "gp/Registry_GP.h"

#include <algorithm>

#include <utility>

namespace OV::AB {

namespace {

constexpr int32_t userScope = 0;
constexpr const char* audioDeviceValue = "AB2 AudioDevice";
constexpr const char* olderSampleRateValue = "AB2 SampleRate";
constexpr const char* sampleRateValue = "AB2 AudioSampleRate";
constexpr const char* blockSizeValue = "AB2 AudioBlockSize";
constexpr const char* userConfigFileValue = "AB2 AudioIO UserConfigFile";
constexpr const char* delayCompensationValue = "AB2 MasterDelayComp";
// The display names of the MIDI inputs the user has been offered, each ended by a line feed. The port list
// holds only the running ports; this tells an input the user left off from one never seen.
constexpr const char* seenMidiInputsValue = "AB2 MidiInputsSeen";
constexpr int32_t defaultSampleRate = 44100;
constexpr int32_t defaultBlockSize = 512;
// Stored delay compensations above this are not trusted at all.
constexpr uint32_t delayCompensationLimit = 300;
// The values that end a stored MIDI port list.
constexpr int32_t portIdListEnd = -4711;
constexpr int32_t typeListEnd = 10997;

std::string channelValue(bool isOutput, std::size_t channel) {
    return std::string(isOutput ? "AB2 OutputChannel " : "AB2 InputChannel ") + std::to_string(channel);
}

std::string deviceChannelValue(bool isOutput, const std::string& key, std::size_t channel) {
    return std::string(isOutput ? "AB2 OutputChannel " : "AB2 InputChannel ") + key + ' ' +
           std::to_string(channel);
}

std::string midiPortValue(int32_t n, const char* field) {
    return "AB2 MidiDevice" + std::to_string(n) + ' ' + field;
}

// The number at text[at...], its digits consumed; false when no digit is there.
bool parseNumber(const std::string& text, std::size_t& at, int& value) {
    const std::size_t begin = at;
    long long number = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Longer numbers name no channel; they stay out of int's range instead of wrapping.
        if (number < 1000000000) number = number * 10 + (text[at] - '0');
        ++at;
    }
    value = int(std::min<long long>(number, 1000000000));
    return at > begin;
}

} // namespace

bool InterfaceZSA::parseChannelMap(const std::string& text) {
    unbindAllChannels();
    if (text.empty()) return false;
    if (text == "none") return true;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        if (item[0] != 'I' && item[0] != 'O') continue;
        std::size_t at = 1;
        int host = 0, device = 0;
        if (!parseNumber(item, at, host) || at >= item.size() || item[at] != ' ') return false;
        ++at;
        // Digits after the second number are ignored; a missing second number binds nothing.
        if (!parseNumber(item, at, device)) device = -1;
        setChannelMapping(host, device, item[0] == 'O');
    }
    return true;
}

bool InterfaceZSA::readChannelMapFile(GP::Stream& stream, const std::string& driverName,
                                      const std::string& deviceName, std::string& text) {
    // Each count is bounded by the bytes the stream still holds: a count beyond them fails the stream
    // without memory taken for it, and a short file is not used.
    const std::string driver = stream.readWideString();
    if (stream.hasFailed() || driver.empty()) return false;
    const std::string device = stream.readWideString();
    if (stream.hasFailed() || driver != driverName || device != deviceName) return false;
    text = stream.readWideString();
    return !stream.hasFailed();
}

bool InterfaceZSA::loadChannelMapFromFile(const std::filesystem::path& path) {
    if (!currentDevice->getDevice()) return false;
    GP::Registry::writeString(userConfigFileValue, "", userScope);
    GP::Registry::flush();

    bool loaded = false;
    try {
        GP::FileStream stream;
        std::string text;
        loaded = stream.fileStorage.open(path, 1) &&
                 readChannelMapFile(stream, currentDevice->driverName, currentDevice->deviceName, text) &&
                 parseChannelMap(text);
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded) return false;
    GP::Registry::writeString(userConfigFileValue, path.string(), userScope);
    GP::Registry::flush();
    return true;
}

bool InterfaceZSA::loadChannelMap() {
    if (!currentDevice->getDevice()) return false;
    std::string file;
    GP::Registry::readString(userConfigFileValue, "", file, userScope);
    if (!file.empty() && loadChannelMapFromFile(std::filesystem::path(file))) return true;

    std::vector<int> inputs(inputChannelMap.size(), -1), outputs(outputChannelMap.size(), -1);
    // Values of older versions, one per host channel and for every device: applied once, then gone.
    bool older = false;
    auto readOlder = [&](std::vector<int>& map, bool isOutput) {
        for (std::size_t n = 0; n < map.size(); ++n) {
            const std::string name = channelValue(isOutput, n);
            uint32_t channel = 0;
            if (GP::Registry::readUInt(name.c_str(), uint32_t(-1), channel, userScope)) {
                map[n] = int(int32_t(channel));
                GP::Registry::deleteValue(name.c_str(), userScope);
                older = true;
            }
        }
    };
    readOlder(outputs, true);
    readOlder(inputs, false);
    if (!older) {
        const std::string key = deviceKey(currentDevice->driverName, currentDevice->deviceName);
        bool stored = false;
        auto readDevice = [&](std::vector<int>& map, bool isOutput) {
            for (std::size_t n = 0; n < map.size(); ++n) {
                uint32_t channel = 0;
                if (GP::Registry::readUInt(deviceChannelValue(isOutput, key, n).c_str(), uint32_t(-1),
                                           channel, userScope)) {
                    map[n] = int(int32_t(channel));
                    stored = true;
                }
            }
        };
        readDevice(outputs, true);
        readDevice(inputs, false);
        if (!stored) {
            for (std::size_t n = 0; n < outputs.size(); ++n)
                outputs[n] = int(n);
            for (std::size_t n = 0; n < inputs.size(); ++n)
                inputs[n] = int(n);
        }
    }
    bool ok = true;
    bindChannelMap(inputs, outputs, ok);
    return ok;
}

void InterfaceZSA::saveDeviceChannelMap() {
    const std::string key = deviceKey(currentDevice->driverName, currentDevice->deviceName);
    auto save = [&](const std::vector<int>& map, bool isOutput) {
        for (std::size_t n = 0; n < map.size(); ++n) {
            const std::string name = deviceChannelValue(isOutput, key, n);
            if (map[n] >= 0)
                GP::Registry::writeUInt(name.c_str(), uint32_t(map[n]), userScope);
            else
                GP::Registry::deleteValue(name.c_str(), userScope);
        }
    };
    save(outputChannelMap, true);
    save(inputChannelMap, false);
}

bool InterfaceZSA::loadAudioSettings() {
    setProcessingSuspended(true);
    if (currentDevice->isRunning()) currentDevice->stop();
    if (currentDevice->isOpen()) currentDevice->close();
    currentDevice->setDevice(nullptr);
    resetChannelMaps();

    // Emptied before the attempt and written back after it: a driver that never returns from opening
    // leaves it empty, and the next start opens no device.
    std::string key;
    // No device value at all: nothing was ever stored for this user, and the MIDI inputs present now
    // start on (a new user's keyboard plays at once); after that the stored list holds.
    newUserMidiInputsOn = !GP::Registry::readString(audioDeviceValue, "", key, userScope);
    GP::Registry::writeString(audioDeviceValue, "", userScope);
    GP::Registry::flush();

    if (!key.empty()) {
        ZSA::SharedHold list(deviceListMutex);
        for (ZSA::AudioDevice* device : audioDevices) {
            const std::string driver = device->getDriver() ? device->getDriver()->getName() : std::string();
            if (deviceKey(driver, device->getName()) == key) {
                currentDevice->setDeviceRemembering(device);
                break;
            }
        }
    }

    bool opened = false;
    if (currentDevice->getDevice() && currentDevice->open()) {
        opened = true;
        loadChannelMap();

        int32_t rate = defaultSampleRate;
        if (GP::Registry::readInt(olderSampleRateValue, defaultSampleRate, rate, userScope))
            GP::Registry::deleteValue(olderSampleRateValue, userScope);
        else
            GP::Registry::readInt(sampleRateValue, defaultSampleRate, rate, userScope);
        if (rate == 0) rate = defaultSampleRate;

        unsigned previous = 0;
        if (!currentDevice->getSampleRate(previous)) previous = ZSA::LockedAudioDevice::defaultSampleRate;
        if (setSampleRate(unsigned(rate))) {
            unsigned reported = 0;
            if (currentDevice->getSampleRate(reported) && reported != 0 && reported != unsigned(rate))
                setSampleRate(reported);
        } else {
            setSampleRate(previous);
        }

        int32_t size = defaultBlockSize;
        GP::Registry::readInt(blockSizeValue, defaultBlockSize, size, userScope);
        if (currentDevice->isBlockSizeAdjustable()) {
            unsigned frames = unsigned(size);
            currentDevice->setBlockSize(frames);
        }
        outputLatency = getOutputLatencyMicroseconds();
        if (instrument) instrument->setAggregatedDevice(currentDevice->asAggregatedDevice());
        GP::Registry::writeString(audioDeviceValue, key, userScope);
    } else {
        currentDevice->setDevice(nullptr);
    }

    loadMidiSettings();
    loadMasterDelayCompensation();

    const bool result = opened && currentDevice->start();
    if (!key.empty()) {
        GP::Registry::writeString(audioDeviceValue, key, userScope);
        GP::Registry::flush();
    }
    setProcessingSuspended(false);
    return result;
}

void InterfaceZSA::loadMidiSettings() {
    std::vector<StoredMidiPort> entries;
    for (int32_t n = 0;; ++n) {
        StoredMidiPort entry;
        uint32_t portId = 0;
        int32_t type = 0;
        if (!GP::Registry::readString(midiPortValue(n, "Name").c_str(), "", entry.name, userScope) ||
            entry.name.empty())
            break;
        if (!GP::Registry::readString(midiPortValue(n, "UID").c_str(), "", entry.displayName, userScope) ||
            entry.displayName.empty())
            break;
        if (!GP::Registry::readUInt(midiPortValue(n, "PortID").c_str(), uint32_t(portIdListEnd), portId,
                                    userScope) ||
            int32_t(portId) == portIdListEnd)
            break;
        if (!GP::Registry::readInt(midiPortValue(n, "Type").c_str(), typeListEnd, type, userScope) ||
            type == typeListEnd)
            break;
        entry.portId = int32_t(portId);
        entry.type = type;
        entries.push_back(std::move(entry));
    }
    applyMidiPortList(entries, true, true, true, true);

    // Settings stored before the seen inputs were kept have none: the inputs present then are taken as
    // seen, so an input the user left off stays off.
    std::string seenText;
    const bool seenStored = GP::Registry::readString(seenMidiInputsValue, "", seenText, userScope);
    for (std::size_t at = 0; at < seenText.size();) {
        const std::size_t end = std::min(seenText.find('\n', at), seenText.size());
        if (end > at) seenMidiInputs.insert(seenText.substr(at, end - at));
        at = end + 1;
    }
    for (const StoredMidiPort& entry : entries)
        if (entry.type == LockedMidiDevice::typeInput) seenMidiInputs.insert(entry.displayName);
    const bool newUser = std::exchange(newUserMidiInputsOn, false) && entries.empty();
    for (LockedMidiDevice* record = firstMidiPort(); record; record = record->next.load()) {
        if (record->getType() != LockedMidiDevice::typeInput || !record->getDevice()) continue;
        const bool unseen = seenMidiInputs.insert(record->getDisplayName()).second;
        if (newUser || (unseen && seenStored)) switchMidiInputOn(record);
    }
    seenMidiInputsRead = true;
}

void InterfaceZSA::loadMasterDelayCompensation() {
    int32_t stored = 0;
    GP::Registry::readInt(delayCompensationValue, 0, stored, userScope);
    // Out of range or negative: not trusted. Anything else is held to what setDelayCompensation allows.
    if (uint32_t(stored) > delayCompensationLimit) stored = 0;
    setDelayCompensation(stored);
}

void InterfaceZSA::saveSettings() {
    {
        ZSA::SharedHold list(deviceListMutex);
        if (currentDevice->getDevice()) {
            GP::Registry::writeString(
                audioDeviceValue, deviceKey(currentDevice->driverName, currentDevice->deviceName), userScope);
            saveDeviceChannelMap();
            unsigned rate = 0, frames = 0;
            currentDevice->getSampleRate(rate);
            currentDevice->getBlockSize(frames);
            GP::Registry::writeInt(sampleRateValue, int32_t(rate), userScope);
            GP::Registry::writeInt(blockSizeValue, int32_t(frames), userScope);
        }
    }

    int32_t n = 0;
    for (LockedMidiDevice* record = firstMidiPort(); record; record = record->next.load()) {
        if (!record->isStarted() && !record->wasStarted) continue;
        GP::Registry::writeString(midiPortValue(n, "Name").c_str(), record->getName(), userScope);
        GP::Registry::writeString(midiPortValue(n, "UID").c_str(), record->getDisplayName(), userScope);
        GP::Registry::writeUInt(midiPortValue(n, "PortID").c_str(), uint32_t(record->getPortId()), userScope);
        GP::Registry::writeInt(midiPortValue(n, "Type").c_str(), record->getType(), userScope);
        ++n;
    }
    // The list ends here; values of higher ports left by an older save are never read.
    for (const char* field : {"Name", "UID", "PortID", "Type"})
        GP::Registry::deleteValue(midiPortValue(n, field).c_str(), userScope);

    if (seenMidiInputsRead) {
        std::string seenText;
        for (const std::string& name : seenMidiInputs)
            if (name.find('\n') == std::string::npos) seenText += name + '\n';
        GP::Registry::writeString(seenMidiInputsValue, seenText, userScope);
    }

    GP::Registry::writeInt(delayCompensationValue, getDelayCompensation(), userScope);
}

} // namespace OV::AB
