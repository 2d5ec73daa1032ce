// Test helpers for the settings, registry-key and path tests: a private folder per test with the two
// registry hives inside it, raw access to the hives, the sqlite3 tool, and a way to run a check in a child
// process that may not write the machine hive.
#pragma once

#include "platform/registry/RegistryStore.h"
#include "testing/TempFolder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace RegistryTestTools {

inline std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

using OV::TESTING::TempFolder;

// Points both hives into a temporary folder for the life of the object.
class TestHives {
public:
    TestHives() : folder_("gp-hives") {
        // Child processes that run without root rights must reach the hives inside.
        folder_.openToOthers();
        user_ = folder_.path() / "user" / "registry.db";
        machine_ = folder_.path() / "machine" / "registry.db";
        setenv("OV_REGISTRY_USER", user_.c_str(), 1);
        setenv("OV_REGISTRY_MACHINE", machine_.c_str(), 1);
    }
    ~TestHives() {
        unsetenv("OV_REGISTRY_USER");
        unsetenv("OV_REGISTRY_MACHINE");
    }
    const std::filesystem::path& folder() const { return folder_.path(); }
    const std::filesystem::path& userFile() const { return user_; }
    const std::filesystem::path& machineFile() const { return machine_; }

    // Stores a raw value, creating its key.
    static void put(OV::PLATFORM::RegistryHive hive, const std::string& key, const std::string& name,
                    uint32_t type, const std::vector<uint8_t>& data) {
        auto store = OV::PLATFORM::RegistryStore::forHive(hive);
        store->createKey(key);
        store->setValue(key, name, type, data);
    }
    // The raw value, or type REG_NONE with no data when it is missing.
    static OV::PLATFORM::RegistryValue get(OV::PLATFORM::RegistryHive hive, const std::string& key,
                                           const std::string& name) {
        OV::PLATFORM::RegistryValue value;
        if (OV::PLATFORM::RegistryStore::forHive(hive)->queryValue(key, name, value) !=
            OV::PLATFORM::RegistryStatus::Ok)
            return {};
        return value;
    }
    static bool has(OV::PLATFORM::RegistryHive hive, const std::string& key, const std::string& name) {
        OV::PLATFORM::RegistryValue value;
        return OV::PLATFORM::RegistryStore::forHive(hive)->queryValue(key, name, value) ==
               OV::PLATFORM::RegistryStatus::Ok;
    }

    // Leaves the machine hive to root: readable by everyone, writable by its owner only.
    void protectMachineHive() const {
        OV::PLATFORM::RegistryStore::forHive(OV::PLATFORM::RegistryHive::Machine);
        chmod(machine_.c_str(), 0644);
        chmod(machine_.parent_path().c_str(), 0755);
    }

private:
    TempFolder folder_;
    std::filesystem::path user_;
    std::filesystem::path machine_;
};

// UTF-16LE bytes of the units given, as the registry stores text.
inline std::vector<uint8_t> utf16(std::u16string_view units) {
    std::vector<uint8_t> out;
    for (char16_t unit : units) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return out;
}

// The same with a terminating NUL unit, as REG_SZ data ends.
inline std::vector<uint8_t> utf16z(std::u16string_view units) {
    std::vector<uint8_t> out = utf16(units);
    out.push_back(0);
    out.push_back(0);
    return out;
}

// What a command prints on stdout.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> chunk{};
        size_t n = 0;
        while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
            out.append(chunk.data(), n);
        pclose(pipe);
    }
    return out;
}

// The sqlite3 command-line tool's answer to a query on a hive file, opened read-only.
inline std::string sqliteTool(const std::filesystem::path& file, const std::string& sql) {
    return commandOutput("sqlite3 -readonly '" + file.string() + "' \"" + sql + "\" 2>&1");
}

// Runs `check` in a child process without root rights ("nobody" when the tests run as root) and returns its
// exit code: the number of failed expectations, each printed to stderr.
inline int runUnprivileged(const std::function<int()>& check) {
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

// Counts failed expectations inside runUnprivileged.
class ChildExpectations {
public:
    void operator()(bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "failed in child: %s\n", what);
            ++failed_;
        }
    }
    int failed() const { return failed_; }

private:
    int failed_ = 0;
};

} // namespace RegistryTestTools
