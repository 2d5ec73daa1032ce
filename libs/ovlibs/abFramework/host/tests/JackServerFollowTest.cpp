// The host over JACK as its users meet it, on private jackd servers: the first start's outputs on the
// system playback ports and the user's routing kept from one open to the next (read with jack_lsp -c); a
// server that goes away lets the host's device go without a hang, and the device plays again when the
// server returns.
#include "JackHostSupport.h"

#include <map>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

namespace OV::AB::TEST {
namespace {

// The program's audio outputs and what each is connected to, as jack_lsp -c lists them (its MIDI input
// is the client's, there while the driver runs).
std::map<std::string, std::vector<std::string>> programConnections(const TESTING::JackTestServer& server) {
    std::string out;
    server.run("jack_lsp -c", &out);
    std::map<std::string, std::vector<std::string>> connections;
    std::istringstream lines(out);
    std::string line, port;
    while (std::getline(lines, line)) {
        if (line.rfind("   ", 0) == 0) {
            if (!port.empty()) connections[port].push_back(line.substr(3));
        } else {
            port = line.rfind("Orvalis:Out", 0) == 0 ? line : std::string();
            if (!port.empty()) connections[port];
        }
    }
    return connections;
}

class JackFollowing : public JackHostFixture {
protected:
    void prepareHost() override {
        ASSERT_TRUE(GP::Registry::init("Halvion"));
        JackHostFixture::prepareHost();
    }
    void TearDown() override {
        JackHostFixture::TearDown();
        GP::Registry::terminate();
    }
    ZSA::JackDriver* jackDriver() const {
        for (auto& driver : host.audioDrivers)
            if (auto* jack = dynamic_cast<ZSA::JackDriver*>(driver.get())) return jack;
        return nullptr;
    }
    // Runs the driver's timer, as the main loop would, until `done` holds (up to 10 s).
    bool tickUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            jackDriver()->onEvent(UIA::EventId::timer, nullptr);
            drainDeviceEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    uint32_t blocks() {
        std::lock_guard<std::mutex> hold(recorder->lock);
        return recorder->blocks;
    }

    RegistryTestTools::TestHives hives;
};

TEST_F(JackFollowing, OutputsStartOnTheSystemPortsThenKeepTheUsersRouting) {
    using Connections = std::map<std::string, std::vector<std::string>>;
    ASSERT_TRUE(host.selectAndStartDevice(device(plainName)));
    const Connections first = programConnections(server);
    ASSERT_EQ(first.size(), 2u);
    const std::string left = first.begin()->first, right = std::next(first.begin())->first;
    EXPECT_EQ(first, (Connections{{left, {"system:playback_1"}}, {right, {"system:playback_2"}}}));
    unsigned input = 0, output = 0;
    ASSERT_TRUE(host.currentDevice->getLatencies(input, output));
    EXPECT_GT(output, 0u);

    // The user routes both to the second playback port, then the device closes and opens again.
    ASSERT_EQ(server.run("jack_disconnect '" + left + "' system:playback_1"), 0);
    ASSERT_EQ(server.run("jack_connect '" + left + "' system:playback_2"), 0);
    ASSERT_EQ(server.run("jack_disconnect '" + right + "' system:playback_2"), 0);
    closeDevice();
    EXPECT_TRUE(programConnections(server).empty());
    ASSERT_TRUE(host.selectAndStartDevice(device(plainName)));
    EXPECT_EQ(programConnections(server), (Connections{{left, {"system:playback_2"}}, {right, {}}}));
    closeDevice();
}

// What the MIDI input is connected to, as jack_lsp -c lists it.
std::vector<std::string> midiInputPeers(const TESTING::JackTestServer& server) {
    std::string out;
    server.run("jack_lsp -c", &out);
    std::vector<std::string> peers;
    std::istringstream lines(out);
    bool own = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("   ", 0) != 0)
            own = line == "Orvalis:MIDI In";
        else if (own)
            peers.push_back(line.substr(3));
    }
    return peers;
}

// The MIDI input keeps the user's routing from one open to the next, an empty one included: the dummy
// backend has no physical MIDI ports for a first start to connect, so a sequencer of the test's own is
// what the user plugs in.
TEST_F(JackFollowing, TheMidiInputKeepsTheUsersRouting) {
    const char* argv[] = {"jack_midiseq", "halvion-follow-seq", "48000", "0", "60", "100", nullptr};
    pid_t sequencer = -1;
    ASSERT_EQ(posix_spawnp(&sequencer, "jack_midiseq", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stop{sequencer};
    ASSERT_TRUE(waitFor([&] {
        std::string out;
        server.run("jack_lsp", &out);
        return out.find("halvion-follow-seq:out") != std::string::npos;
    }));

    ASSERT_TRUE(host.selectAndStartDevice(device(plainName)));
    EXPECT_TRUE(midiInputPeers(server).empty());
    ASSERT_EQ(server.run("jack_connect halvion-follow-seq:out 'Orvalis:MIDI In'"), 0);
    closeDevice();
    ASSERT_TRUE(host.selectAndStartDevice(device(plainName)));
    EXPECT_EQ(midiInputPeers(server), (std::vector<std::string>{"halvion-follow-seq:out"}));
    ASSERT_EQ(server.run("jack_disconnect halvion-follow-seq:out 'Orvalis:MIDI In'"), 0);
    closeDevice();
    ASSERT_TRUE(host.selectAndStartDevice(device(plainName)));
    EXPECT_TRUE(midiInputPeers(server).empty());
    closeDevice();
}

TEST_F(JackFollowing, TheDeviceGoesWithTheServerAndPlaysAgainWhenItReturns) {
    ASSERT_TRUE(host.selectAndStartDevice(device(plainName)));
    ASSERT_TRUE(waitFor([&] { return blocks() > 10; }));
    ASSERT_TRUE(host.isDeviceRunning());

    server.stop();
    ASSERT_TRUE(tickUntil([&] { return host.currentDevice->getDevice() == nullptr; }));
    EXPECT_FALSE(host.isDeviceRunning());
    std::vector<std::string> drivers;
    host.getDriverNames(drivers);
    EXPECT_EQ(std::count(drivers.begin(), drivers.end(), "Jack"), 0);

    ASSERT_TRUE(server.restart()) << server.log();
    ASSERT_TRUE(tickUntil([&] { return host.isDeviceRunning(); }));
    EXPECT_EQ(host.currentDevice->getDevice()->getName(), plainName);
    const uint32_t before = blocks();
    EXPECT_TRUE(waitFor([&] { return blocks() > before + 20; }));
    EXPECT_EQ(programConnections(server).size(), 2u);
    closeDevice();
}

} // namespace
} // namespace OV::AB::TEST
