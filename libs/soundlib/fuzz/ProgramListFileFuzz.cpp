// Fuzz entry: arbitrary bytes as a program-list file, so mutations reach the document header check, the
// chunk walk and the 128 entry records of the 'bank' chunk. Any crash, leak, unbounded allocation or hang is
// a finding; so is a list that loads and, written again, does not load back to the same entries.
#include "soundlib/Instrument_SND.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::FUZZ::ProgramListFileFuzz {

namespace {

class ListOnly : public OV::SND::Instrument {
public:
    ListOnly() : Instrument(nullptr, 0) { programList.resize(kProgramCount); }
    void process() override {}
    void activate() override {}
    void channelEnablesChanged() override {}
    void setSampleRate(uint32_t) override {}
    void reset() override {}
    void* makeEntryPayload(OV::GP::Stream&, uint64_t) override { return nullptr; }
};

std::filesystem::path scratch(const char* name) {
    return std::filesystem::temp_directory_path() /
           ("ov-fuzz-" + std::to_string(::getpid()) + "-" + name + ".pls");
}

bool writeBytes(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    const std::filesystem::path input = scratch("in");
    const std::filesystem::path output = scratch("out");
    if (!writeBytes(input, data, size)) return 0;
    ListOnly list;
    if (list.loadProgramList(input)) {
        if (!list.writeProgramList(output)) __builtin_trap();
        ListOnly again;
        if (!again.loadProgramList(output)) __builtin_trap();
        for (size_t i = 0; i < list.programList.size(); ++i)
            if (again.programList[i].name != list.programList[i].name ||
                again.programList[i].path != list.programList[i].path)
                __builtin_trap();
    }
    std::error_code ec;
    std::filesystem::remove(input, ec);
    std::filesystem::remove(output, ec);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    const std::filesystem::path file = scratch("seed");
    ListOnly empty;
    if (empty.writeProgramList(file)) out.push_back(readBytes(file));
    ListOnly used;
    used.programList[0] = {"Lead", "/sounds/Lead.ohsv", nullptr};
    used.programList[63] = {"Pad 2.0", "/sounds/Pad 2.0.ohsv", nullptr};
    used.programList[127] = {"Last", "/sounds/Last.ohsv", nullptr};
    if (used.writeProgramList(file)) out.push_back(readBytes(file));
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return out;
}

} // namespace OV::FUZZ::ProgramListFileFuzz
