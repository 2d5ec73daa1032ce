// Known folders from the XDG base-directory and user-directory conventions.
#include "platform/folders/KnownFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace OV::PLATFORM {
namespace {

namespace fs = std::filesystem;

// user-dirs.dirs is a few lines long; anything far larger is not that file.
constexpr std::streamsize kMaxUserDirsBytes = 64 * 1024;

// An empty or relative value counts as unset, and `out` is then left alone so that the caller can
// go on to its default.
bool absoluteFromEnvironment(const char* name, fs::path& out) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return false;
    out = fs::path(value);
    return true;
}

// The home folder is looked up only when the variable gives nothing, so an absolute XDG variable
// works even for a user without a home.
bool xdgBase(const char* variable, const char* defaultBelowHome, fs::path& out) {
    if (absoluteFromEnvironment(variable, out)) return true;
    fs::path home;
    if (!homeFolder(home)) return false;
    out = home / defaultBelowHome;
    return true;
}

// Reads one entry of $XDG_CONFIG_HOME/user-dirs.dirs. The file holds shell assignments of the form
// XDG_DOCUMENTS_DIR="$HOME/Documents"; only "$HOME/..." and absolute values are valid there.
bool userDirFromFile(const char* key, const fs::path& home, fs::path& out) {
    fs::path config;
    if (!xdgConfigHome(config)) return false;
    std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
    if (!in) return false;
    // Reads at most 64 KiB and cuts the buffer to the bytes that arrived. In a longer file the
    // rest is ignored, and an assignment cut off before its closing quote is skipped below.
    std::string text(static_cast<size_t>(kMaxUserDirsBytes), '\0');
    in.read(text.data(), kMaxUserDirsBytes);
    text.resize(static_cast<size_t>(in.gcount()));

    // With the equals sign and opening quote in the prefix, neither a longer key that starts alike
    // nor a commented line matches.
    const std::string prefix = std::string(key) + "=\"";
    bool found = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        // Moves on before any `continue`, so a skipped line can't be read again. For a last line
        // without a newline this passes the end of the text and stops the loop.
        pos = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.substr(0, prefix.size()) != prefix) continue;
        line.remove_prefix(prefix.size());
        std::string value;
        bool closed = false;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            // A backslash takes the next character literally, so \" doesn't end the value. One at
            // the very end of the line is kept as it is.
            if (c == '\\' && i + 1 < line.size()) {
                value.push_back(line[++i]);
            } else if (c == '"') {
                closed = true;
                break;
            } else {
                value.push_back(c);
            }
        }
        if (!closed) continue;
        // The last assignment wins, as when the shell reads the file.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            // Skips the five characters of $HOME. The leading slashes must go, because joining a
            // path with an absolute one discards the left side: "$HOME//Music" leaves "Music" and
            // gives home/Music, while "$HOME/" gives the home folder itself.
            std::string rest = value.substr(5);
            while (!rest.empty() && rest.front() == '/')
                rest.erase(0, 1);
            out = rest.empty() ? home : home / rest;
            found = true;
        } else if (!value.empty() && value.front() == '/') {
            out = fs::path(value);
            found = true;
        }
    }
    return found;
}

// Needs a home folder even if the file names an absolute path; without one the answer is false.
bool userDir(const char* key, const char* defaultName, fs::path& out) {
    fs::path home;
    if (!homeFolder(home)) return false;
    if (userDirFromFile(key, home, out)) return true;
    out = home / defaultName;
    return true;
}

// Lies below the user's own data folder, so despite the name each user gets a separate one.
// PublicDocuments and ProgramData both resolve to it.
bool machineDataFolder(fs::path& out) {
    fs::path data;
    if (!xdgDataHome(data)) return false;
    out = data / "Orvalis-Shared";
    return true;
}

// For /opt/app/bin/tool this gives /opt/app/share. The ".." is removed as text only, without
// looking at the disk.
bool shareFolder(fs::path& out) {
    fs::path exe;
    if (!executablePath(exe)) return false;
    out = (exe.parent_path() / ".." / "share").lexically_normal();
    return true;
}

} // namespace

// Never returns null: a value outside the enumeration gives an empty string, which knownFolderPath
// takes as an unknown folder.
const char* knownFolderOverrideVariable(KnownFolder folder) {
    switch (folder) {
    case KnownFolder::Profile:
        return "OV_FOLDER_PROFILE";
    case KnownFolder::Documents:
        return "OV_FOLDER_DOCUMENTS";
    case KnownFolder::Music:
        return "OV_FOLDER_MUSIC";
    case KnownFolder::Pictures:
        return "OV_FOLDER_PICTURES";
    case KnownFolder::LocalAppData:
        return "OV_FOLDER_LOCAL_APPDATA";
    case KnownFolder::RoamingAppData:
        return "OV_FOLDER_ROAMING_APPDATA";
    case KnownFolder::ProgramFilesCommon:
        return "OV_FOLDER_PROGRAM_FILES_COMMON";
    case KnownFolder::ProgramFilesCommonX86:
        return "OV_FOLDER_PROGRAM_FILES_COMMON_X86";
    case KnownFolder::PublicDocuments:
        return "OV_FOLDER_PUBLIC_DOCUMENTS";
    case KnownFolder::ProgramData:
        return "OV_FOLDER_PROGRAM_DATA";
    }
    return "";
}

// The override comes before any convention. Set but empty, it makes the folder unavailable instead
// of falling back to the default. Whether the resulting folder exists is not checked.
bool knownFolderPath(KnownFolder folder, fs::path& out) {
    const char* variable = knownFolderOverrideVariable(folder);
    if (variable[0] == '\0') return false;
    if (const char* value = std::getenv(variable)) {
        if (value[0] == '\0') return false;
        // A relative override counts from the working directory: "data/../music" in /work becomes
        // /work/music.
        out = fs::absolute(fs::path(value)).lexically_normal();
        return true;
    }
    switch (folder) {
    case KnownFolder::Profile:
        return homeFolder(out);
    case KnownFolder::Documents:
        return userDir("XDG_DOCUMENTS_DIR", "Documents", out);
    case KnownFolder::Music:
        return userDir("XDG_MUSIC_DIR", "Music", out);
    case KnownFolder::Pictures:
        return userDir("XDG_PICTURES_DIR", "Pictures", out);
    case KnownFolder::LocalAppData:
        return xdgDataHome(out);
    case KnownFolder::RoamingAppData:
        return xdgConfigHome(out);
    case KnownFolder::ProgramFilesCommon:
    case KnownFolder::ProgramFilesCommonX86:
        return shareFolder(out);
    case KnownFolder::PublicDocuments:
    case KnownFolder::ProgramData:
        return machineDataFolder(out);
    }
    return false;
}

bool xdgConfigHome(fs::path& out) {
    return xdgBase("XDG_CONFIG_HOME", ".config", out);
}

bool xdgDataHome(fs::path& out) {
    return xdgBase("XDG_DATA_HOME", ".local/share", out);
}

// HOME wins over the password database, so a user can redirect it.
bool homeFolder(fs::path& out) {
    if (absoluteFromEnvironment("HOME", out)) return true;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it knows no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A user without an entry is reported as success with a null result, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
        result->pw_dir == nullptr || result->pw_dir[0] != '/')
        return false;
    // pw_dir points into the buffer, so the path has to be copied before returning.
    out = fs::path(result->pw_dir);
    return true;
}

bool executablePath(fs::path& out) {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return false;
    out = exe;
    return true;
}

} // namespace OV::PLATFORM
