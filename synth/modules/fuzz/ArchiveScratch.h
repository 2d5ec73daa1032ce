// The scratch file the archive fuzz entries open: the archive reader takes a path, so each input is
// written to a file of this process's own first, in memory (/dev/shm) where the machine has it, as
// thousands of inputs a second would otherwise wait on the disk's journal. The folder goes at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace OV::FUZZ {

inline std::filesystem::path scratchBase() {
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char* base = std::getenv("OV_TEST_TMP");
    return base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
}

class ArchiveScratch {
public:
    explicit ArchiveScratch(const char* tag) {
        folder = scratchBase() / (std::string("ov_fuzz_") + tag + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        file = folder / "tables.dat";
    }
    ~ArchiveScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    const std::filesystem::path& path() const { return folder; }
    const std::filesystem::path& write(const uint8_t* data, size_t size) const {
        if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
            if (size > 0) std::fwrite(data, 1, size, out);
            std::fclose(out);
        }
        return file;
    }

private:
    std::filesystem::path folder;
    std::filesystem::path file;
};

} // namespace OV::FUZZ
