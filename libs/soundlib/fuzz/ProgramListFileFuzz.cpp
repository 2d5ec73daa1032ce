// Fuzz entry: arbitrary bytes as a program-list file; the first byte picks how. 0: the bytes are the file,
// so mutations reach the document header check and the chunk walk. 1: the bytes are the content of the
// 'bank' chunk, which is packed with zlib into a list file the way the list is saved, so mutations reach
// the 128 entry records of every version (a mutated packed chunk no longer unpacks). Any crash, leak,
// unbounded allocation or hang is a finding; so is a list that loads and, written again, does not load
// back to the same entries.
#include "gp/CompressedStream_GP.h"
#include "gp/MemoryStream_GP.h"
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

    // A list file whose 'bank' chunk holds the bytes, packed as a save packs it.
    static std::vector<uint8_t> packed(const uint8_t* data, size_t size) {
        OV::GP::CompressedMemoryStream document;
        if (!document.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 4096, 4096) ||
            !document.compressedStorage.create(&document, programListTypeName(), kProgramListVersion,
                                               &document.memoryStorage))
            return {};
        document.setByteOrder(document.compressedStorage.getByteOrder());
        document.compressedStorage.setCompressionMethod(OV::GP::CompressedStorage::methodZlib);
        document.compressedStorage.setChunkTag(OV::SND::fourCC("bank"));
        if (size > 0) document.write(data, size);
        document.compressedStorage.endDocument();
        const auto end = static_cast<size_t>(document.memoryStorage.tell64());
        return {document.memoryStorage.data(), document.memoryStorage.data() + end};
    }
};

enum Kind : uint8_t { WholeFile = 0, BankRecords = 1 };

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
    if (size == 0) return 0;
    const std::filesystem::path input = scratch("in");
    const std::filesystem::path output = scratch("out");
    if (data[0] % 2 == BankRecords) {
        const std::vector<uint8_t> file = ListOnly::packed(data + 1, size - 1);
        if (!writeBytes(input, file.data(), file.size())) return 0;
    } else if (!writeBytes(input, data + 1, size - 1)) {
        return 0;
    }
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
    const auto marked = [](Kind kind, std::vector<uint8_t> bytes) {
        bytes.insert(bytes.begin(), kind);
        return bytes;
    };
    const std::filesystem::path file = scratch("seed");
    ListOnly empty;
    if (empty.writeProgramList(file)) out.push_back(marked(WholeFile, readBytes(file)));
    ListOnly used;
    used.programList[0] = {"Lead", "/sounds/Lead.ohsv", nullptr};
    used.programList[63] = {"Pad 2.0", "/sounds/Pad 2.0.ohsv", nullptr};
    used.programList[127] = {"Last", "/sounds/Last.ohsv", nullptr};
    if (used.writeProgramList(file)) out.push_back(marked(WholeFile, readBytes(file)));
    std::error_code ec;
    std::filesystem::remove(file, ec);

    // The records themselves: 128 of the newest version, then entries of versions 0 to 2 (a narrow
    // name, and a file reference in Windows or classic colon notation) ahead of newest-version ones.
    OV::GP::MemoryStream records;
    records.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 4096, 1.0f);
    for (size_t i = 0; i < used.programList.size(); ++i)
        used.writeProgramListEntry(used.programList[i], records);
    const uint8_t* bytes = records.memoryStorage.data();
    const auto newest = static_cast<size_t>(records.memoryStorage.tell64());
    out.push_back(marked(BankRecords, {bytes, bytes + newest}));

    OV::GP::MemoryStream older;
    older.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 4096, 1.0f);
    const auto reference = [&](uint8_t style, const char* folder, const char* name) {
        older.writeUInt32(2);
        older.writeUInt8(style);
        older.writeUInt8(1);
        older.writeString("C:");
        older.writeString(folder);
        older.writeString(name);
        older.writeString("ohsv");
    };
    older.writeUInt32(0);
    older.writeString("Gr\xfcn");
    reference(1, "\\Pads", "Gr\xfcn");
    older.writeUInt32(1);
    older.writeString("Kl\x8anger");
    reference(2, ":Caf\x8e", "Kl\x8anger");
    older.writeUInt32(2);
    older.writeWideString("Wide");
    reference(1, "\\Leads", "Wide");
    ListOnly rest;
    for (size_t i = 3; i < rest.programList.size(); ++i)
        rest.writeProgramListEntry(rest.programList[i], older);
    const uint8_t* olderBytes = older.memoryStorage.data();
    out.push_back(marked(BankRecords, {olderBytes, olderBytes + older.memoryStorage.tell64()}));
    return out;
}

} // namespace OV::FUZZ::ProgramListFileFuzz
