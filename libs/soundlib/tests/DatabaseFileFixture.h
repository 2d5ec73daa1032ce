// A sound database file made the way the program makes it: the Local Application Data folder points into
// a private folder, the product is "Halvion", and the preset master opens or builds the file. The sqlite3
// command-line tool looks at the file independently.
#pragma once

#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace OV::SND::TESTS {

// Records every notification in order; the scans call it from their own thread.
class RecordingListener : public NotifyDataBaseEvent {
public:
    bool onDatabaseEvent(int32_t kind) override {
        std::lock_guard lock(mutex);
        kinds.push_back(kind);
        return answer;
    }
    std::vector<int32_t> take() {
        std::lock_guard lock(mutex);
        std::vector<int32_t> out;
        out.swap(kinds);
        return out;
    }
    bool answer = true;

private:
    std::mutex mutex;
    std::vector<int32_t> kinds;
};

inline std::string runSqlite3(const std::filesystem::path& file, const std::filesystem::path& scriptFile,
                              const std::string& sql) {
    if (FILE* f = std::fopen(scriptFile.c_str(), "w")) {
        std::fputs(sql.c_str(), f);
        std::fclose(f);
    }
    const std::string command = "sqlite3 -batch '" + file.string() + "' < '" + scriptFile.string() + "' 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0)
            out.append(buffer.data(), n);
        ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Runs `work` in a child process and kills it (SIGKILL) after a random wait of up to maxMicros, `rounds`
// times; `check` (round) runs in this process after each kill. A child that ends before the kill is
// fine: the check sees what it left.
template <typename Work, typename Check>
void killAtRandomMoments(int rounds, int maxMicros, Work&& work, Check&& check) {
    std::mt19937 random(20261228);
    for (int round = 0; round < rounds; ++round) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            work();
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, maxMicros)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        check(round);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

class DatabaseFile : public ::testing::Test {
protected:
    OV::TESTING::TempFolder folder{"soundlib-file"};
    std::filesystem::path appData = folder / "appdata";
    std::filesystem::path file = appData / "Orvalis" / "Halvion" / "OVHalvionDatabase2_ul";
    DBPresetMaster master;

    void SetUp() override {
        ::setenv("OV_FOLDER_LOCAL_APPDATA", appData.c_str(), 1);
        PresetManagerDB::setProductName("Halvion");
    }
    void TearDown() override { ::unsetenv("OV_FOLDER_LOCAL_APPDATA"); }

    std::string sqlite3(const std::string& sql) const { return runSqlite3(file, folder / "script.sql", sql); }
};

} // namespace OV::SND::TESTS
