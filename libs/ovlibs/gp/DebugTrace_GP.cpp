// Trace channels, the trace line, the recorded command line and the category-to-logger table.
#include "gp/DebugTrace_GP.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OV::GP {

namespace {

struct TraceChannels {
    std::mutex mutex;
    std::set<std::string> enabled;
};

TraceChannels& traceChannels() {
    static TraceChannels channels;
    return channels;
}

struct CommandLine {
    std::mutex mutex;
    std::vector<std::string> arguments;
};

CommandLine& commandLine() {
    static CommandLine line;
    return line;
}

using LoggerEntry = std::pair<InternedName, std::shared_ptr<spdlog::logger>>;

// Ordered by the identity of the category, which is the address of its interned text.
bool byIdentity(const LoggerEntry& entry, InternedName category) {
    return std::less<const char*>()(entry.first.c_str(), category.c_str());
}

const std::vector<LoggerEntry>& loggerTable() {
    static const std::vector<LoggerEntry> table;
    return table;
}

} // namespace

bool traceChannelEnabled(const char* channel) {
    if (channel == nullptr || channel[0] == '\0' || channel[0] == '+') return true;
    TraceChannels& channels = traceChannels();
    std::lock_guard lock(channels.mutex);
    return channels.enabled.count(channel) != 0;
}

void debugTrace(const char* channel, std::string_view text) {
    const bool named = channel != nullptr && channel[0] != '\0';
    if (named && channel[0] != '+') return;
    // The pieces go out under the stream's lock, so lines from several threads do not interleave, and no
    // line is assembled on the heap.
    flockfile(stderr);
    if (named) {
        std::fputs(channel + 1, stderr);
        std::fputs(": ", stderr);
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    funlockfile(stderr);
}

void recordCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc && argv != nullptr; ++i)
        if (argv[i] != nullptr) arguments.emplace_back(argv[i]);
    CommandLine& line = commandLine();
    std::lock_guard lock(line.mutex);
    line.arguments.swap(arguments);
}

bool hasCommandLineOption(const char* option) {
    if (option == nullptr || option[0] == '\0' || option[0] == '+') return true;
    if (option[0] != '-') return false;
    CommandLine& line = commandLine();
    std::lock_guard lock(line.mutex);
    return std::find(line.arguments.begin(), line.arguments.end(), option) != line.arguments.end();
}

std::shared_ptr<spdlog::logger> findLogger(InternedName category) {
    const std::vector<LoggerEntry>& table = loggerTable();
    auto found = std::lower_bound(table.begin(), table.end(), category, byIdentity);
    if (found != table.end() && found->first == category) return found->second;
    return nullptr;
}

namespace DETAIL {

void clearTraceChannels() {
    TraceChannels& channels = traceChannels();
    std::set<std::string> emptied;
    std::lock_guard lock(channels.mutex);
    channels.enabled.swap(emptied);
}

} // namespace DETAIL

} // namespace OV::GP
