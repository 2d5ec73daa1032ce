// Fuzz entry: arbitrary bytes as a MIDI controller map's name, the text the user types into the editor's
// save box and the settings remember. A name the map refuses must change nothing on disk; one it takes
// must name exactly "<name>.mca" inside the user folder (never a file elsewhere, never another map's
// file), save, list under the same name, read back its own table and delete again. Any crash, any file
// outside the user folder, a name listed under another name, or a map that does not read back is a
// finding.
#include "synth/instrument/MidiControllerMap_HALVION.h"

#include "gp/FilePath_GP.h"
#include "ovxml/v1/Init_OVXML.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OV::FUZZ::MidiMapNameFuzz {

namespace {

using OV::HALVION::MidiControllerMap;
namespace fs = std::filesystem;

// The longest name is a file name of 255 bytes with the extension; a little more reaches the refusal.
constexpr size_t kLongestInput = 300;

// In memory (/dev/shm) where the machine has it: every save syncs, and the disk would make the replay
// wait on each.
fs::path scratchFolder() {
    const fs::path base = ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("ov-fuzz-" + std::to_string(::getpid()) + "-mapname");
}

// Every entry below the scratch folder, relative to it.
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(fs::relative(it->path(), folder, ec).string());
    std::sort(out.begin(), out.end());
    return out;
}

struct SharedMap {
    SharedMap() {
        std::error_code ec;
        fs::remove_all(folder, ec);
        map = std::make_unique<MidiControllerMap>(nullptr, folder / "user", folder / "factory");
        fs::create_directories(folder / "factory", ec);
        before = listing(folder);
    }
    ~SharedMap() {
        map.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder = scratchFolder();
    std::unique_ptr<MidiControllerMap> map;
    // The folder as the map's start left it: the default map only.
    std::vector<std::string> before;
};

SharedMap& shared() {
    static SharedMap map;
    return map;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
    SharedMap& state = shared();
    MidiControllerMap& map = *state.map;
    const std::string name(reinterpret_cast<const char*>(data), std::min(size, kLongestInput));
    const int32_t cc = static_cast<int32_t>(size % MidiControllerMap::controllerCount);

    if (!MidiControllerMap::isValidMapName(name)) {
        map.assignController(5, cc);
        if (map.writeMidiControllerFile(name) || map.readMidiControllerFile(name, true) ||
            map.deleteMidiControllerFile(name))
            __builtin_trap();
        if (listing(state.folder) != state.before) __builtin_trap();
        return 0;
    }
    const fs::path path = map.mapPath(name, true);
    if (path.parent_path() != map.userFolder || OV::GP::fromPathString(path.filename()) != name + ".mca")
        __builtin_trap();
    if (name == MidiControllerMap::defaultMapName) return 0;

    map.assignController(5, cc);
    if (!map.writeMidiControllerFile(name)) {
        // Only a name too long for a file may fail, and then nothing is left behind.
        if (path.filename().native().size() <= 255 || listing(state.folder) != state.before) __builtin_trap();
        return 0;
    }
    std::vector<std::string> names;
    map.listMidiControllerFiles(names, true);
    if (std::count(names.begin(), names.end(), name) != 1) __builtin_trap();
    map.clearParameter(5);
    if (!map.readMidiControllerFile(name, true) || map.parameterFor(cc) != 5) __builtin_trap();
    if (!map.deleteMidiControllerFile(name) || fs::exists(path)) __builtin_trap();
    if (listing(state.folder) != state.before) __builtin_trap();
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    // Names with dots kept whole ("Live 2.0" was saved as "Live 2.mca"), names the map refuses, and the
    // longest one a file can carry.
    const std::vector<std::string> names = {"Live 2.0", "Set 1.1", "../Escape", ".hidden",
                                            std::string(251, 'L')};
    for (const std::string& name : names)
        out.emplace_back(name.begin(), name.end());
    return out;
}

} // namespace OV::FUZZ::MidiMapNameFuzz
