// Fuzz entry: arbitrary bytes as one of the files the analytics client reads; the first byte picks which:
// 0 the downloaded tracking.cfg, 1 the stored configuration text (in a private registry of this process),
// 2 the data file of unsent events (restored into a tracker, which saves them again), 3 the maker's shared
// tracking.json. Seeds are files our own writers make where there is one (the stored text, the saved
// events), else files of the shape the server and the maker's tools write. Any crash, leak, hang or
// escaping exception is a finding; so is a stored text or an events file that reads, is written again and
// then reads differently.
#include "analytics/ClientSettings_URET.h"
#include "analytics/EventJson_URET.h"
#include "analytics/Event_URET.h"
#include "analytics/JsonFile_URET.h"
#include "analytics/Names_URET.h"
#include "analytics/SuperProperties_URET.h"
#include "analytics/Tracker_URET.h"
#include "analytics/TrackingConfiguration_URET.h"

#include "gp/FilePath_GP.h"
#include "gp/RegistryKey_GP.h"
#include "testing/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace OV::FUZZ::AnalyticsFilesFuzz {

namespace {

using namespace ov::uret;

enum Kind : uint8_t { TrackingCfg = 0, StoredText = 1, UnsentEvents = 2, TrackingJson = 3, KindCount = 4 };

constexpr uint64_t kKeptEvents = 50;

const OV::TESTING::TempFolder& scratch() {
    static const OV::TESTING::TempFolder folder("uret-fuzz");
    return folder;
}

// Points one variable at a file or folder of the scratch folder while it lives.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) saved = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentScope() {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool putStoredText(const std::string& text) {
    OV::GP::RegistryKey key;
    return key.open(productRegistryPath(clientSettings().productKey),
                    OV::GP::RegistryKey::kCreate | OV::GP::RegistryKey::kUserRoot) &&
           key.writeStringByName("uret-configuration", text);
}

void readStoredText(const std::string& text) {
    const EnvironmentScope registry("OV_REGISTRY_USER", (scratch() / "registry.db").string());
    if (!putStoredText(text)) return;
    TrackingConfiguration first;
    if (!loadStoredConfiguration(first)) return;
    if (!putStoredText(formatStoredConfiguration(first))) return;
    TrackingConfiguration again;
    if (!loadStoredConfiguration(again) || again.version != first.version) __builtin_trap();
    // A URL the reader took is one word, and stays that word.
    if (first.serviceUrl.find_first_of(" \t\n\r\f\v") == std::string::npos &&
        again.serviceUrl != first.serviceUrl)
        __builtin_trap();
}

Tracker& dataFileTracker(Tracker& tracker) {
    tracker.dataFile.path = scratch() / "unsent.json";
    tracker.dataFile.maxSavedEvents = kKeptEvents;
    tracker.dataFile.sessionPropertyName = kPropSessionId;
    return tracker;
}

void readUnsentEvents(const std::string& bytes) {
    writeFile(scratch() / "unsent.json", bytes);
    Tracker first;
    dataFileTracker(first).loadSavedEvents();
    const size_t restored = first.queueSize();
    if (restored > kKeptEvents) __builtin_trap();
    first.saveQueuedEvents();
    if (restored == 0) return;
    Tracker again;
    dataFileTracker(again).loadSavedEvents();
    if (again.queueSize() == 0) __builtin_trap();
}

void readTrackingJson(const std::string& bytes) {
    const EnvironmentScope documents("OV_FOLDER_PUBLIC_DOCUMENTS", (scratch() / "public").string());
    writeFile(OV::GP::getPublicDocumentsMakerFolder() / kTrackingJsonFileName, bytes);
    readNativeId();
}

std::vector<uint8_t> withKind(Kind kind, const std::string& bytes) {
    const std::string marked = static_cast<char>(kind) + bytes;
    return {marked.begin(), marked.end()};
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % KindCount) {
    case TrackingCfg: {
        std::istringstream input(bytes);
        TrackingConfiguration configuration = defaultTrackingConfiguration();
        parseTrackingConfiguration(input, configuration);
        break;
    }
    case StoredText:
        readStoredText(bytes);
        break;
    case UnsentEvents:
        readUnsentEvents(bytes);
        break;
    default:
        readTrackingJson(bytes);
        break;
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    out.push_back(withKind(TrackingCfg, "TrackingServiceURL=https://t.example/track\nVersion=5\n"));
    out.push_back(withKind(TrackingCfg, "\n# a comment line\n\t\r\n\tVersion\t=\t7\r\n  TrackingServiceURL = "
                                        "https://h/t?a=b  # comment\n"));
    out.push_back(withKind(StoredText, formatStoredConfiguration({"https://t.example/track", "", 12})));

    // Two sessions' events, saved by a tracker as it saves them at the end of a session.
    {
        Tracker tracker;
        dataFileTracker(tracker);
        for (int session = 1; session <= 2; ++session)
            for (int i = 0; i < 3; ++i) {
                Event event("Sound loaded", true);
                event.property(kPropSessionId) = std::string("session ") + std::to_string(session);
                event.property("Sound") = std::string("Gr\xc3\xbcn Pad ") + std::to_string(i);
                event.property("Count") = int64_t{i};
                tracker.enqueue(std::move(event), nullptr, nullptr);
            }
        tracker.saveQueuedEvents();
        out.push_back(withKind(UnsentEvents, readFile(scratch() / "unsent.json")));
    }
    out.push_back(
        withKind(TrackingJson, R"({"native-id": "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "other": 1})"));
    return out;
}

} // namespace OV::FUZZ::AnalyticsFilesFuzz
