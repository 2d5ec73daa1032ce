// Fuzz entry: arbitrary bytes as the user's channel-map file, read the way the host reads it and, when
// it names the host's device, its map text applied to a host with two inputs and two outputs over a
// scripted device of four of each. Any crash, read past the data or unbounded allocation is a finding,
// and so is a map that leaves the bounds of the device or binds one device channel twice. Seeds are
// files our own stream writes: the swapped outputs, inputs and outputs together, "none", another
// device's file and a text with a foreign item.
#include "abFramework/host/InterfaceZSA_AB.h"
#include "gp/MemoryStream_GP.h"
#include "testing/ScriptedDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::ChannelMapFileFuzz {

namespace {

constexpr unsigned deviceChannels = 4;

// One host per process, its device open and current.
struct HostRig {
    HostRig() : host(2, 2), driver(&host), device(&driver, "Fuzz", deviceChannels, deviceChannels) {
        device.open();
        host.currentDevice->setDeviceRemembering(&device);
    }
    OV::AB::InterfaceZSA host;
    OV::ZSA::TEST::ScriptedAudioDriver driver;
    OV::ZSA::TEST::ScriptedAudioDevice device;
};

HostRig& rig() {
    static HostRig made;
    return made;
}

void checkMap(const std::vector<int>& map) {
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (map[i] < -1 || map[i] >= int(deviceChannels)) __builtin_trap();
        for (std::size_t j = i + 1; j < map.size(); ++j)
            if (map[i] >= 0 && map[i] == map[j]) __builtin_trap();
    }
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    HostRig& r = rig();
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
    std::string text;
    if (OV::AB::InterfaceZSA::readChannelMapFile(stream, "Scripted", "Fuzz", text))
        r.host.parseChannelMap(text);
    checkMap(r.host.inputChannelMap);
    checkMap(r.host.outputChannelMap);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    struct File {
        const char* driver;
        const char* device;
        const char* text;
    };
    const File files[] = {
        {"Scripted", "Fuzz", "O0 1,O1 0"},
        {"Scripted", "Fuzz", "I0 3,I1 2,O0 2,O1 3"},
        {"Scripted", "Fuzz", "none"},
        {"Scripted", "Other", "O0 1,O1 0"},
        {"Scripted", "Fuzz", "O0 1,X9 9,,O1 0"},
    };
    std::vector<std::vector<uint8_t>> out;
    for (const File& file : files) {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256);
        stream.writeWideString(file.driver);
        stream.writeWideString(file.device);
        stream.writeWideString(file.text);
        out.emplace_back(stream.memoryStorage.data(),
                         stream.memoryStorage.data() + stream.memoryStorage.getPosition());
    }
    return out;
}

} // namespace OV::FUZZ::ChannelMapFileFuzz
