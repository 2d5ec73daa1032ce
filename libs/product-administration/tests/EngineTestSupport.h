// Shared set-up of the engine tests: one pair of registry hives for the whole test program (the engine
// keeps its Regdesk keys open for the life of the process), Regdesk's user-key values cleared before each
// test, and the known folders pointed into a private folder per test.
#pragma once

#include "libs/ovlibs/gp/tests/RegistryTestTools.h"
#include "platform/registry/RegistryStore.h"
#include "product-administration/engine/LogCipherKey_RD3.h"
#include "product-administration/engine/StandardLogger_RD3.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace EngineTestSupport {

// Gives each engine test a known registry state and private folders, and lets it read back
// enciphered log files. The fixture's SetUp creates the shared hives, clears the Regdesk values
// and points the known folders into a temporary folder through environment variables; TearDown
// ends the log and removes the variables. The put and remove helpers work on the one Regdesk key.
// For logs, decipherLog runs a Python tool and parses its output with fromHex into a header,
// records and a tail.
inline const std::string kRegdeskKey = "Software\\Orvalis\\Regdesk";
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegDword = 4;

// Built on the first call and kept until the program ends, so values written by one test are still
// there for the next.
inline RegistryTestTools::TestHives& hives() {
    static RegistryTestTools::TestHives shared;
    return shared;
}

inline void putText(OV::PLATFORM::RegistryHive hive, const std::string& name, const std::string& text) {
    std::u16string units(text.begin(), text.end()); // the tests' texts are ASCII
    RegistryTestTools::TestHives::put(hive, kRegdeskKey, name, kRegSz, RegistryTestTools::utf16z(units));
}

inline void putDword(const std::string& name, uint32_t value) {
    // The four bytes go in lowest first, as a registry DWORD is stored: 0x01020304 becomes 04 03
    // 02 01.
    RegistryTestTools::TestHives::put(OV::PLATFORM::RegistryHive::User, kRegdeskKey, name, kRegDword,
                                      {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                       static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
}

inline void removeValue(OV::PLATFORM::RegistryHive hive, const std::string& name) {
    OV::PLATFORM::RegistryStore::forHive(hive)->deleteValue(kRegdeskKey, name);
}

// Known folders inside a private folder: Documents, Local AppData and common program files.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Called for its side effect: the shared hives must exist before a store is opened.
        hives();
        using OV::PLATFORM::RegistryHive;
        OV::PLATFORM::RegistryStore::forHive(RegistryHive::User)->createKey(kRegdeskKey);
        // Cleared in both hives. A test that writes a value of another name has to remove it
        // itself.
        for (const char* name : {"LogLevel", "LogFile", "Database"}) {
            removeValue(RegistryHive::User, name);
            removeValue(RegistryHive::Machine, name);
        }
        // setenv copies its text, so the temporary path may go away after the call.
        setenv("OV_FOLDER_DOCUMENTS", documents().c_str(), 1);
        setenv("OV_FOLDER_LOCAL_APPDATA", localAppData().c_str(), 1);
        setenv("OV_FOLDER_PROGRAM_FILES_COMMON", programFilesCommon().c_str(), 1);
    }
    void TearDown() override {
        // Ended while the folder still exists, since the folder member is destroyed after
        // TearDown.
        OV::RD3::StandardLogger::defaultLogger().endLog();
        unsetenv("OV_FOLDER_DOCUMENTS");
        unsetenv("OV_FOLDER_LOCAL_APPDATA");
        unsetenv("OV_FOLDER_PROGRAM_FILES_COMMON");
    }

    std::filesystem::path documents() const { return folder / "Documents"; }
    std::filesystem::path localAppData() const { return folder / "LocalAppData"; }
    std::filesystem::path programFilesCommon() const { return folder / "share"; }
    std::filesystem::path regdeskFolder() const { return documents() / "Orvalis" / "Regdesk"; }

    OV::TESTING::TempFolder folder{"pa-engine"};
};

// What the independent Blowfish tool makes of a log file: the header bytes and every record.
struct DecipheredLog {
    std::string header;
    struct Record {
        size_t base64Length = 0;
        std::string plain;
    };
    std::vector<Record> records;
    std::string tail;
};

inline std::string fromHex(const std::string& hex) {
    std::string out;
    // Takes two digits at a time, so "4f4b" gives "OK"; a single digit left at the end is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string toHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, so that a byte of 0x80 or more doesn't become a negative index; 0xe9 gives digits
    // 14 and 9.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// The arguments reach a command line as they are, so the caller quotes its paths.
inline std::string blowfishTool(const std::string& arguments) {
    return RegistryTestTools::commandOutput("/usr/bin/python3 '" OV_TEST_DATA_DIR "/blowfish_tool.py' " +
                                            arguments);
}

inline DecipheredLog decipherLog(const std::filesystem::path& file) {
    DecipheredLog log;
    const std::string out =
        blowfishTool("log '" + file.string() + "' '" + std::string(OV::RD3::logCipherKey) + "'");
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        // Without a last newline, end is npos and substr stops at the end of the text.
        const std::string line = out.substr(at, end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const std::string first = line.substr(0, blank);
        const std::string rest = line.substr(blank + 1);
        if (first == "header")
            log.header = fromHex(rest);
        else if (first == "tail")
            log.tail = fromHex(rest);
        else
            log.records.push_back({std::stoul(first), fromHex(rest)});
    }
    return log;
}

} // namespace EngineTestSupport
