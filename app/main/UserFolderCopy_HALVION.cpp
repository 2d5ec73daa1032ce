// The first start's copy of the user folders. Main thread.
#include "app/main/UserFolderCopy_HALVION.h"

#include "gp/Registry_GP.h"
#include "platform/folders/ReplaceFile.h"
#include "soundlib/Init_SND.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace OV::HALVION::UserFolderCopy {

namespace {
constexpr int32_t userScope = 0;
constexpr int32_t userThenMachineScope = 2;
// Far above any preset or map file; a larger file is no user file to copy.
constexpr uintmax_t largestCopiedFile = 64u << 20;

// A copy that is the user's own file: made as every new file of the program is (0666 less the user's
// umask, whatever the factory file's bits), and whole or not at all.
void copyForUser(const std::filesystem::path& file, const std::filesystem::path& target) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > largestCopiedFile) return;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad() || bytes.size() != size) return;
    PLATFORM::replaceFile(target, bytes);
}
} // namespace

void copyFrom(const std::filesystem::path& source, const std::filesystem::path& dataFolder) {
    namespace fs = std::filesystem;
    for (const char* name : {"motions", "mca"}) {
        std::error_code error;
        const fs::path from = source / name;
        if (!fs::is_directory(from, error)) continue;
        const fs::path to = dataFolder / name;
        if (!fs::exists(to, error)) fs::create_directories(to, error);
        for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
            const fs::path& file = it->path();
            if (!file.has_extension() || !it->is_regular_file(error)) continue;
            const fs::path target = to / file.filename();
            if (fs::exists(fs::symlink_status(target, error))) continue;
            copyForUser(file, target);
        }
    }
}

void runOnce(const std::filesystem::path& factoryFolder, const std::filesystem::path& dataFolder) {
    bool copied = false;
    if (GP::Registry::readBool(copiedValue, false, copied, userScope) && copied) return;
    copyFrom(factoryFolder, dataFolder);
    std::string installDir;
    if (GP::Registry::readString(installDirValue, "", installDir, userThenMachineScope) &&
        !installDir.empty())
        copyFrom(SND::pathFromUtf8(installDir), dataFolder);
    GP::Registry::writeBool(copiedValue, true, userScope);
    GP::Registry::flush();
}

} // namespace OV::HALVION::UserFolderCopy
