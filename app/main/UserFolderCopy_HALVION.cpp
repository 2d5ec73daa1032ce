// The first start's copy of the user folders. Main thread.
#include "app/main/UserFolderCopy_HALVION.h"

#include "gp/Registry_GP.h"
#include "soundlib/Init_SND.h"

#include <string>
#include <system_error>

namespace OV::HALVION::UserFolderCopy {

namespace {
constexpr int32_t userScope = 0;
constexpr int32_t userThenMachineScope = 2;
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
            std::error_code ignored;
            fs::copy_file(file, target, fs::copy_options::skip_existing, ignored);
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
