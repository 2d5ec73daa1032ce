// Trace channels, the trace line and the category-to-logger table.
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
    std::string line;
    if (channel == nullptr || channel[0] == '\0') {
        line.assign(text);
    } else if (channel[0] == '+') {
        line.append(channel + 1).append(": ").append(text);
    } else {
        return;
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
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
