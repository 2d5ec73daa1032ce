#include "EngineTestSupport.h"

#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/StandardLogger_RD3.h"
#include "product-administration/engine/SupportsLogging_RD3.h"

#include "platform/threads/ThreadControl.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace EngineTestSupport;
using OV::RD3::Engine;
using OV::RD3::StandardLogger;

namespace {

struct Probe : OV::RD3::SupportsLogging {};

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The bracketed time and thread id, then the indentation and the text.
std::regex linePattern(int64_t threadId, size_t blanks, const std::string& text) {
    return std::regex(
        R"(^\[\d{4}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\d{2} \d{2}:\d{2}:\d{2}\] \[)" +
        std::to_string(threadId) + R"(\])" + std::string(blanks, ' ') + text + "$");
}

class EngineLog : public EngineFixture {
protected:
    std::filesystem::path logFile() const { return regdeskFolder() / "rd3.log"; }
    void start(uint32_t level) {
        putDword("LogLevel", level);
        Engine::instance().initLog();
    }
};

} // namespace

TEST_F(EngineLog, RecordsDecipherWithAnIndependentBlowfish) {
    start(5);
    ASSERT_EQ(StandardLogger::defaultLogger().getLevel(), 5u);
    Probe probe;
    probe.log("disk full", 1);
    probe.log(std::string("slow scan"), 2);
    probe.log("step", 5);
    probe.log("result", 6); // above the configured level
    probe.log("detail", 7);
    probe.log("", 1); // empty: nothing
    probe.log("two\nlines", 3);
    StandardLogger::defaultLogger().endLog();
    EXPECT_EQ(StandardLogger::defaultLogger().getLevel(), 0u);
    probe.log("after the end", 1);

    const std::string raw = fileText(logFile());
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(raw.substr(0, 2), "\n\n");
    // The end record's exact bytes, and one line per record.
    EXPECT_EQ(raw.substr(raw.size() - 25), "myKkUGbm/RRMSI31XaCFVA==\n");
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 2 + 5);

    const DecipheredLog log = decipherLog(logFile());
    EXPECT_EQ(log.header, "\n\n");
    EXPECT_EQ(log.tail, "");
    ASSERT_EQ(log.records.size(), 5u);
    const int64_t tid = OV::PLATFORM::currentThreadHandle();
    EXPECT_TRUE(std::regex_match(log.records[0].plain, linePattern(tid, 2, "ERROR: disk full")))
        << log.records[0].plain;
    EXPECT_TRUE(std::regex_match(log.records[1].plain, linePattern(tid, 4, "WARNING: slow scan")))
        << log.records[1].plain;
    EXPECT_TRUE(std::regex_match(log.records[2].plain, linePattern(tid, 10, "step"))) << log.records[2].plain;
    const std::string& multi = log.records[3].plain;
    EXPECT_EQ(multi.substr(multi.size() - 15), "      two\nlines");
    EXPECT_EQ(log.records[4].plain, "\n\n[End of log]");

    struct stat info {};
    ASSERT_EQ(::stat(logFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(EngineLog, LevelSixIsIndentedByTwelveBlanksAndThreadsKeepTheirRecordsWhole) {
    start(6);
    constexpr int kPerThread = 40;
    auto writer = [](char tag) {
        Probe probe;
        for (int i = 0; i < kPerThread; ++i)
            probe.log(std::string(30, tag) + std::to_string(i), 6);
    };
    std::thread other(writer, 'b');
    writer('a');
    other.join();
    StandardLogger::defaultLogger().endLog();

    const DecipheredLog log = decipherLog(logFile());
    ASSERT_EQ(log.records.size(), 2u * kPerThread + 1);
    int seen[2] = {0, 0};
    for (size_t i = 0; i + 1 < log.records.size(); ++i) {
        const std::string& line = log.records[i].plain;
        const size_t close = line.find("] [");
        ASSERT_NE(close, std::string::npos) << line;
        const size_t idEnd = line.find(']', close + 3);
        ASSERT_NE(idEnd, std::string::npos) << line;
        const std::string rest = line.substr(idEnd + 1);
        ASSERT_EQ(rest.substr(0, 12), std::string(12, ' ')) << line;
        ASSERT_NE(rest[12], ' ') << line;
        const char tag = rest[12];
        ASSERT_TRUE(tag == 'a' || tag == 'b') << line;
        // Each thread's records stay in its own order.
        EXPECT_EQ(rest.substr(12), std::string(30, tag) + std::to_string(seen[tag - 'a']++)) << line;
    }
    EXPECT_EQ(seen[0], kPerThread);
    EXPECT_EQ(seen[1], kPerThread);
}

TEST_F(EngineLog, ASecondRunReplacesTheFirst) {
    start(4);
    Probe().log("first run", 4);
    StandardLogger::defaultLogger().endLog();
    start(4);
    Probe().log("second run", 4);
    StandardLogger::defaultLogger().endLog();

    const DecipheredLog log = decipherLog(logFile());
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_NE(log.records[0].plain.find("second run"), std::string::npos);
    EXPECT_EQ(log.records[1].plain, "\n\n[End of log]");
}

TEST_F(EngineLog, NoFileWithoutANonZeroLevel) {
    // No value, then 0.
    Engine::instance().initLog();
    EXPECT_EQ(StandardLogger::defaultLogger().getLevel(), 0u);
    start(0);
    Probe().log("nothing", 1);
    EXPECT_EQ(StandardLogger::defaultLogger().getLevel(), 0u);
    EXPECT_FALSE(std::filesystem::exists(logFile()));
}

TEST_F(EngineLog, LogFileValueNamesTheFolder) {
    const std::filesystem::path elsewhere = folder / "logs";
    std::filesystem::create_directories(elsewhere);
    putText(OV::PLATFORM::RegistryHive::User, "LogFile", elsewhere.string());
    start(1);
    Probe().log("here", 1);
    StandardLogger::defaultLogger().endLog();
    EXPECT_FALSE(std::filesystem::exists(logFile()));
    EXPECT_EQ(decipherLog(elsewhere / "rd3.log").records.size(), 2u);

    // A folder that is not there leaves the log closed.
    putText(OV::PLATFORM::RegistryHive::User, "LogFile", (folder / "missing").string());
    start(1);
    EXPECT_EQ(StandardLogger::defaultLogger().getLevel(), 0u);
}

TEST(EngineLogLine, TimeAndIndentation) {
    const char* oldZone = std::getenv("TZ");
    const std::string saved = oldZone != nullptr ? oldZone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(StandardLogger::messageLine(0, 42, "ERROR: x", 1), "[1970-Jan-01 00:00:00] [42]  ERROR: x");
    EXPECT_EQ(StandardLogger::messageLine(1798342609, 7, "r", 6), "[2026-Dec-27 03:36:49] [7]            r");
    // A time the calendar cannot hold still gives a line.
    const std::string far = StandardLogger::messageLine(std::numeric_limits<std::time_t>::max(), 1, "t", 1);
    EXPECT_EQ(far.substr(far.size() - 3), "  t");
    if (oldZone != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
