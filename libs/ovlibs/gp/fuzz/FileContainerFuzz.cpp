// libFuzzer entry: arbitrary bytes as a container file, opened the ways callers do (whole, by
// name, by id, as an item storage, header records read and written). Any crash, leak, unbounded
// allocation or read outside the file is a finding.
#include "gp/FileContainerItemStorage_GP.h"
#include "gp/FileContainerStorage_GP.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("ov_gp_container_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    const auto path = folder / "Fuzz.dat";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    using OV::GP::FileContainerStorage;
    using OV::GP::IStorage;
    for (const char* subpath : {"", "<A", "<<1>", "<<42>", "<Sound<Other"}) {
        FileContainerStorage container;
        if (!container.open(path, subpath, IStorage::ModeRead)) continue;
        std::vector<uint8_t> payload;
        container.readInfoPayload(payload, true);
        container.infoVersion();
        uint8_t bytes[512];
        container.seek64(0, IStorage::FromStart);
        container.read(bytes, sizeof bytes);
        if (const auto* item = container.selectedItem()) {
            if (item->offset + item->size > size) __builtin_trap();
        }
    }
    OV::GP::FileContainerItemStorage item;
    if (item.open(path, "<A", IStorage::ModeRead, 0)) {
        uint8_t bytes[256];
        while (item.read(bytes, sizeof bytes) == sizeof bytes) {
        }
    }
    FileContainerStorage writer;
    if (writer.open(path, "", IStorage::ModeReadWrite)) {
        writer.writePartSetRecord(-1, "9.9.9");
        writer.writeInfoRecord(std::vector<uint8_t>(16, 1), true);
    }
    return 0;
}
