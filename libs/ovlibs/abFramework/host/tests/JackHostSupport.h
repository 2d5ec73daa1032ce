// Test support for the audio host over JACK: a jackd of the test's own made the default server before the
// host starts, so the host's Jack driver lists its devices; the devices found by name; jack_transport kept
// running with commands fed to its standard input.
#pragma once

#include "HostTestSupport.h"

#include "drivers/jack/JackDriver_ZSA.h"
#include "testing/JackTestServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace OV::AB::TEST {

// Waits (up to 5 s) until `done` holds.
inline bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// jack_transport against `server`, reading its commands from a pipe; quits when destroyed. `ready` once it
// asks for commands: its client is open then.
class TransportTool {
public:
    explicit TransportTool(const TESTING::JackTestServer& server)
        : outputFile(std::string(std::getenv("OV_TEST_TMP") ? std::getenv("OV_TEST_TMP") : "/tmp") + "/" +
                     server.name + "-transport.txt") {
        // It opens in its turn, which ends at its prompt; one that ends first (refused) is started again.
        const std::string command =
            "JACK_DEFAULT_SERVER='" + server.name + "' jack_transport >'" + outputFile + "' 2>&1";
        for (int attempt = 0; attempt < 3 && !ready; ++attempt) {
            quit();
            TESTING::JackOpenTurn turn;
            pipe = popen(command.c_str(), "w");
            ready = pipe && waitFor([&] { return output().find("jack_transport>") != std::string::npos; });
        }
    }
    ~TransportTool() {
        quit();
        std::remove(outputFile.c_str());
    }
    TransportTool(const TransportTool&) = delete;
    TransportTool& operator=(const TransportTool&) = delete;
    void send(const std::string& line) {
        if (!pipe) return;
        std::fputs((line + "\n").c_str(), pipe);
        std::fflush(pipe);
    }
    // What it printed so far.
    std::string output() const {
        std::ifstream in(outputFile);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    FILE* pipe = nullptr;
    bool ready = false;

private:
    void quit() {
        if (!pipe) return;
        send("quit");
        pclose(pipe);
        pipe = nullptr;
    }
    std::string outputFile;
};

class JackHostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        drainDeviceEvents();
        ASSERT_TRUE(server.ready) << "jackd " << server.name << " did not start";
        server.makeDefault();
        prepareHost();
        {
            // The host opens its client as it starts.
            TESTING::JackOpenTurn turn;
            ASSERT_TRUE(host.init());
        }
        drainDeviceEvents();
        for (ZSA::AudioDevice* device : host.audioDevices)
            if (device->getDriver() && device->getDriver()->getName() == "Jack")
                jackDevices.push_back(static_cast<ZSA::JackAudioDevice*>(device));
        ASSERT_EQ(jackDevices.size(), 3u);
    }
    void TearDown() override {
        if (HasFailure())
            std::fprintf(stderr, "jackd %s printed:\n%s\n", server.name.c_str(), server.log().c_str());
        host.exit();
        drainDeviceEvents();
        setenv("JACK_DEFAULT_SERVER", ("halvion-no-server-" + std::to_string(getpid())).c_str(), 1);
    }
    // Before the host starts: its instrument, and whatever else a test's host needs.
    virtual void prepareHost() {
        recorder = new RecordingInstrument(&host, 0);
        host.instrument = recorder;
    }
    ZSA::JackAudioDevice* device(const std::string& name) const {
        for (ZSA::JackAudioDevice* d : jackDevices)
            if (d->getName() == name) return d;
        return nullptr;
    }
    void closeDevice() {
        host.currentDevice->stop();
        host.currentDevice->close();
    }
    ZSA::JackLibrary& library() const { return *jackDevices.front()->library; }

    static constexpr const char* plainName = "Audio only (no timeline sync)";
    static constexpr const char* slaveName = "Slave timeline synchronization";
    static constexpr const char* masterName = "Timebase master (try, fallback: slave)";

    TESTING::JackTestServer server{"host"};
    InterfaceZSA host{0, 2};
    RecordingInstrument* recorder = nullptr;
    std::vector<ZSA::JackAudioDevice*> jackDevices;
};

} // namespace OV::AB::TEST
