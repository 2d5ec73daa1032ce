// Fuzz entry: arbitrary bytes as a container file, opened the ways callers do (whole, by name, by
// id, as an item storage, header records read and written). Any crash, leak, unbounded allocation
// or read outside the file is a finding. Seeds are containers laid out by the container tests'
// builder (nothing in the library writes a table of contents).
#include "gp/FileContainerItemStorage_GP.h"
#include "gp/FileContainerStorage_GP.h"
#include "testing/ContainerFixture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace OV::FUZZ::FileContainerFuzz {

namespace {

// A folder of this process's own, removed at exit; in memory (/dev/shm) where the machine has it,
// as thousands of inputs a second would otherwise wait on the disk's journal.
struct Folder {
    Folder() {
        const char* base = std::getenv("OV_TEST_TMP");
        path = (::access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm")
                : base                          ? std::filesystem::path(base)
                                                : std::filesystem::temp_directory_path()) /
               ("ov_gp_container_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    static const Folder scratch;
    const std::filesystem::path& folder = scratch.path;
    // Part files an earlier input's writes made would join this input's file.
    for (const auto& file : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(file.path());
    const auto path = folder / "Fuzz.dat";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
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

std::vector<std::vector<uint8_t>> seeds() {
    using namespace OvGpContainerTests;
    const Bytes plain =
        headerRecord(2, 0, 3, 0, "1.2.3") +
        tocBlock({0, true, false, {{"A", 1, 1, pattern(300, 1)}, {"Sound", 42, 2, pattern(90, 2)}}});
    const Bytes nested =
        headerRecord(2, 0, 2, 0) +
        tocBlock({0, false, true, {{"Sound", 7, 1, tocBlock({0, false, false, {{"Other", 3, 1, "xyz"}}})}}});
    std::vector<std::vector<uint8_t>> out;
    for (const Bytes& b : {plain, nested})
        out.emplace_back(b.begin(), b.end());
    return out;
}

} // namespace OV::FUZZ::FileContainerFuzz
