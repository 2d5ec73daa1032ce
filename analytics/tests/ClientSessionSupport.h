// Test fixture for whole client sessions: registry hives and a data file in a temporary folder, short
// waits, a recording server as the tracking service and a second one as the configuration server that
// names it, the posted batches decoded by Python's base64 and json modules, and a clean client afterwards.
#pragma once

#include "analytics/ClientSettings_URET.h"
#include "analytics/ClientTiming_URET.h"
#include "analytics/Client_URET.h"
#include "analytics/TrackingConfiguration_URET.h"

#include "RecordingServer.h"
#include "libs/ovlibs/gp/tests/RegistryTestTools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace AnalyticsTest {

// A batch as Python decodes the body "ip=1&data=<base64 of a JSON array>"; null when it does not decode.
inline web::json::value decodeBatch(const OV::TESTING::TempFolder& folder, const std::string& body) {
    static int counter = 0;
    const auto file = folder.write("body-" + std::to_string(++counter) + ".txt", body);
    const std::string decoded = RegistryTestTools::commandOutput(
        "python3 -c \"import base64, json, sys; b = open(sys.argv[1]).read(); "
        "assert b.startswith('ip=1&data='); "
        "print(json.dumps(json.loads(base64.b64decode(b[len('ip=1&data='):], validate=True))))\" '" +
        file.string() + "' 2>/dev/null");
    if (decoded.empty()) return web::json::value::null();
    return web::json::value::parse(decoded);
}

inline std::vector<std::string> eventNames(const web::json::value& batch) {
    std::vector<std::string> names;
    if (batch.is_array())
        for (const auto& event : batch.as_array())
            names.push_back(event.at("event").as_string());
    return names;
}

// Polls until ready() or the bound passes (a hang, not a speed check); answers ready().
inline bool eventually(const std::function<bool()>& ready,
                       std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline std::vector<uint8_t> dword(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

class ClientSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = std::make_unique<ov::uret::ClientTiming>(ov::uret::clientTiming());
        ov::uret::ClientTiming& timing = ov::uret::clientTiming();
        timing.uploadWait = std::chrono::milliseconds(5000);
        timing.failurePause = std::chrono::seconds(60);
        timing.drainTime = std::chrono::seconds(2);
        // Nothing reaches a real server, also when a test starts a download before its servers run.
        setenv("OV_URET_CONFIG_URL", "http://127.0.0.1:1", 1);
        // The user of these sessions has agreed to the transfer; tests of other choices change it.
        putSetting("Shared", "uret-allow-transfer", 1);
    }
    void TearDown() override {
        ov::uret::Client::shutdown();
        ov::uret::clientTiming() = *saved_;
        ov::uret::projectTokenOverride.reset();
        unsetenv("OV_URET_CONFIG_URL");
    }

    // The tracking service answering `uploads` in turn (the last repeats), and the configuration server
    // answering `configurations` in turn; an empty body is a configuration naming the service.
    void startServers(std::vector<Answer> uploads = {Answer()},
                      std::vector<Answer> configurations = {Answer()}) {
        service = std::make_unique<RecordingServer>(std::move(uploads));
        for (Answer& answer : configurations)
            if (answer.body_.empty() && answer.status_ == 200)
                answer.body("TrackingServiceURL=" + service->url() + "/track\nVersion=1\n");
        configuration = std::make_unique<RecordingServer>(std::move(configurations));
        setenv("OV_URET_CONFIG_URL", configuration->url().c_str(), 1);
    }

    // The batches posted so far, decoded.
    std::vector<web::json::value> batches() const {
        std::vector<web::json::value> out;
        if (!service) return out;
        for (const RecordedRequest& request : service->requests())
            if (request.method == "POST") out.push_back(decodeBatch(folder, request.body));
        return out;
    }
    size_t postCount() const { return service ? service->requests().size() : 0; }
    size_t downloadCount() const { return configuration ? configuration->requests().size() : 0; }

    static void putSetting(const std::string& productKey, const std::string& name, uint32_t value) {
        RegistryTestTools::TestHives::put(OV::PLATFORM::RegistryHive::User,
                                          "Software\\Orvalis\\" + productKey, name, OV::PLATFORM::REG_DWORD,
                                          dword(value));
    }
    static void removeSetting(const std::string& productKey, const std::string& name) {
        OV::PLATFORM::RegistryStore::forHive(OV::PLATFORM::RegistryHive::User)
            ->deleteValue("Software\\Orvalis\\" + productKey, name);
    }
    // The DWORD value, or -1 when it is missing or no DWORD.
    static int64_t setting(const std::string& productKey, const std::string& name) {
        const auto value = RegistryTestTools::TestHives::get(OV::PLATFORM::RegistryHive::User,
                                                             "Software\\Orvalis\\" + productKey, name);
        if (value.type != OV::PLATFORM::REG_DWORD || value.data.size() != 4) return -1;
        return value.data[0] | value.data[1] << 8 | value.data[2] << 16 | int64_t{value.data[3]} << 24;
    }

    RegistryTestTools::TestHives hives;
    OV::TESTING::TempFolder folder{"uret-session"};
    std::unique_ptr<RecordingServer> service;
    std::unique_ptr<RecordingServer> configuration;

private:
    std::unique_ptr<ov::uret::ClientTiming> saved_;
};

} // namespace AnalyticsTest
