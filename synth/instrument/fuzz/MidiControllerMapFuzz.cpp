// Fuzz entry: arbitrary bytes as a controller map file (".mca") and as the table a sound stores, so
// mutations reach the XML reader, the element walk, the attribute checks and the stored table's record
// checks. Any crash, leak, unbounded allocation or hang is a finding; so is a file or table that reads
// and, written again, does not read back to the same bindings, or a refused one that changed the table.
#include "synth/instrument/MidiControllerMap_HALVION.h"

#include "gp/MemoryStream_GP.h"
#include "ovxml/v1/Init_OVXML.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::FUZZ::MidiControllerMapFuzz {

namespace {

using OV::HALVION::ControllerBinding;
using OV::HALVION::MidiControllerMap;
using Table = std::map<int32_t, int32_t>;

std::filesystem::path scratchFolder() {
    return std::filesystem::temp_directory_path() / ("ov-fuzz-" + std::to_string(::getpid()) + "-mca");
}

Table tableOf(const MidiControllerMap& map) {
    Table out;
    for (int32_t cc = 0; cc < MidiControllerMap::controllerCount; ++cc)
        if (map.parameterFor(cc) != -1) out[cc] = map.parameterFor(cc);
    return out;
}

bool writeBytes(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

std::vector<uint8_t> stateBytes(const MidiControllerMap& map) {
    OV::GP::MemoryStream out;
    if (!out.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 512, 512)) return {};
    map.writeState(out);
    return {out.memoryStorage.data(), out.memoryStorage.data() + out.memoryStorage.tell64()};
}

bool readStateBytes(MidiControllerMap& map, const uint8_t* data, size_t size) {
    OV::GP::MemoryStream in;
    if (!in.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size)) return false;
    return map.readState(in);
}

// The stored table's version, little-endian as the stream reads it: above 1 the default map is taken.
bool newerVersion(const uint8_t* data, size_t size) {
    if (size < 4) return false;
    const uint32_t version =
        uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    return version > MidiControllerMap::stateVersion;
}

} // namespace

// One map for the whole run (made once: its start writes the default map file); every input starts from
// the same table {9: 9}, set through the stored table so that nothing is saved in between.
struct SharedMap {
    SharedMap() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        map = std::make_unique<MidiControllerMap>(nullptr, folder / "user", folder / "factory");
    }
    ~SharedMap() {
        map.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder = scratchFolder();
    std::unique_ptr<MidiControllerMap> map;
};

MidiControllerMap& sharedMap() {
    static SharedMap shared;
    return *shared.map;
}

const Table start{{9, 9}};

void resetTable(MidiControllerMap& map) {
    const uint8_t state[] = {1, 0, 0, 0, 1, 9, 9, 0};
    readStateBytes(map, state, sizeof state);
}

int fuzzOne(const uint8_t* data, size_t size) {
    if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
    MidiControllerMap& map = sharedMap();

    // As a map file.
    resetTable(map);
    if (writeBytes(map.mapPath("Input", true), data, size)) {
        if (map.readMidiControllerFile("Input", true)) {
            const Table read = tableOf(map);
            if (!map.writeMidiControllerFile("Again")) __builtin_trap();
            resetTable(map);
            if (!map.readMidiControllerFile("Again", true) || tableOf(map) != read) __builtin_trap();
        } else if (tableOf(map) != start) {
            __builtin_trap();
        }
    }

    // As a stored table (a version above the written one gives the default map instead).
    resetTable(map);
    if (readStateBytes(map, data, size)) {
        const Table read = tableOf(map);
        const std::vector<uint8_t> again = stateBytes(map);
        resetTable(map);
        if (!readStateBytes(map, again.data(), again.size()) || tableOf(map) != read) __builtin_trap();
    } else if (!newerVersion(data, size) && tableOf(map) != start) {
        __builtin_trap();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
    std::vector<std::vector<uint8_t>> out;
    const std::filesystem::path folder = scratchFolder();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    {
        MidiControllerMap map(nullptr, folder / "user", folder / "factory");
        map.assignController(33, 74);
        map.assignController(1003, 1);
        map.assignController(200, 127);
        if (map.writeMidiControllerFile("Seed")) {
            FILE* file = std::fopen(map.mapPath("Seed", true).c_str(), "rb");
            if (file != nullptr) {
                std::vector<uint8_t> bytes;
                uint8_t buffer[4096];
                size_t n = 0;
                while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                    bytes.insert(bytes.end(), buffer, buffer + n);
                std::fclose(file);
                out.push_back(bytes);
            }
        }
        out.push_back(stateBytes(map));
        const std::string empty = "<MidiCC/>";
        out.emplace_back(empty.begin(), empty.end());
    }
    std::filesystem::remove_all(folder, ec);
    return out;
}

} // namespace OV::FUZZ::MidiControllerMapFuzz
