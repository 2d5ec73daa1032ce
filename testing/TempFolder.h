// A private folder for one test, so that tests can run in parallel: made with a unique name under
// $OV_TEST_TMP when that is set, else under /tmp, and removed with everything in it on destruction.
// Header-only, for the test programs and benchmarks; never part of the product.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace OV::TESTING {

class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "ov-test") {
        const char* base = std::getenv("OV_TEST_TMP");
        const std::filesystem::path parent = base != nullptr && *base != '\0' ? base : "/tmp";
        std::filesystem::create_directories(parent);
        std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // mkdtemp leaves the folder to its owner; a child process that drops root rights must still
    // reach the files inside.
    void openToOthers() const {
        std::filesystem::permissions(
            path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                       std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                       std::filesystem::perms::others_exec);
    }

    // Writes `bytes` to `relative` inside the folder, making the folders on the way; the file's path.
    std::filesystem::path write(std::string_view relative, std::string_view bytes) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

} // namespace OV::TESTING
