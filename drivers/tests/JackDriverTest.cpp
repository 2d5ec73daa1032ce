// The JACK driver against real servers (each test starts its own jackd with the dummy backend): loading
// and binding the client library, the devices a host sees, port names and connections as jack_lsp and
// jack_connect see them, and what the process callback leaves in the ports when it does not deliver.
#include "abFramework/MasterClockMidi_AB.h"
#include "abFramework/TimeMicroseconds_AB.h"
#include "drivers/AudioEngine_ZSA.h"
#include "drivers/WinMidiDriver_ZSA.h"
#include "drivers/jack/JackDriver_ZSA.h"
#include "platform/midi/JackMidiPorts.h"
#include "testing/AllocationCounter.h"
#include "testing/JackTestServer.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace OV::ZSA {
namespace {

using OV::TESTING::JackTestServer;

// Every test of this program sees no JACK server unless it makes its own the default, whatever server the
// environment names.
const bool noDefaultServer = [] {
    return setenv("JACK_DEFAULT_SERVER", ("halvion-no-server-" + std::to_string(getpid())).c_str(), 1) == 0;
}();

// The driver opens its client as it starts: in its turn, as every JACK client of the tests does.
bool initializeInTurn(JackDriver& driver) {
    TESTING::JackOpenTurn turn;
    return driver.initialize();
}

// An engine of `outputs` output channels that writes `level` into every enabled output of each block.
class LevelEngine : public AudioEngine {
public:
    ~LevelEngine() override { destroyDrivers(); }
    void processAudio(AudioDevice*, const AB::AudioBlock&, int64_t inputTimeUs, AB::AudioBlock& output,
                      int64_t) override {
        for (uint32_t m = placedCount.load(); m < midiCount.load() && m < midiOffsets.size(); ++m) {
            midiOffsets[m] = midiTimes[m] - inputTimeUs;
            placedCount.store(m + 1);
        }
        // How long after its block time (on the event clock) the block is being made.
        const uint32_t n = lagCount.load();
        if (n < lags.size()) {
            lags[n] = int64_t(getTimeMicroseconds()) - inputTimeUs;
            lagCount.store(n + 1);
        }
        lastFrames.store(output.frameCount());
        for (uint32_t c = 0; c < output.channelCount(); ++c)
            if (float* samples = output.channel(c))
                std::fill(samples, samples + output.frameCount(), level.load());
        blocks.fetch_add(1);
    }
    void sysExReceived(MidiDevice*, const AB::MidiSysExEventPtr&) override {}
    // The MIDI of a cycle arrives before its block: each event's distance from the time of the block
    // that follows it.
    void midiEventReceived(MidiDevice*, const AB::MidiEvent& event) override {
        const uint32_t n = midiCount.load();
        // What JACK's process thread allocated from the first event on: the cycles in between.
        const long allocations = AllocationCounter::threadCount();
        if (n == 0) firstEventAllocations.store(allocations);
        lastEventAllocations.store(allocations);
        if (n < midiTimes.size()) {
            midiTimes[n] = event.timeMicroseconds;
            midiCount.store(n + 1);
        }
    }
    void sampleRateChanged(AudioDevice*, unsigned) override {}
    void blockSizeChanged(AudioDevice*, unsigned) override {}
    void audioDeviceAdded(AudioDevice* d) override { added.push_back(d->getName()); }
    void audioDeviceRemoved(AudioDevice* d) override { removed.push_back(d->getName()); }
    void midiDeviceAdded(MidiDevice*) override {}
    void midiDeviceRemoved(MidiDevice*) override {}
    bool getNumOutputChannels(int& n) override { return n = outputs, true; }
    bool getNumInputChannels(int& n) override { return n = 0, true; }
    bool getOutputChannelName(unsigned index, std::string& name) override {
        if (index >= names.size() || names[index].empty()) return false;
        name = names[index];
        return true;
    }
    bool getInputChannelName(unsigned, std::string&) override { return false; }
    AB::MasterClock* getClock() override { return withClock ? &clock : nullptr; }

    int outputs = 2;
    std::vector<std::string> names;
    bool withClock = false;
    AB::MasterClockMidi clock{nullptr, 120.0f};
    std::atomic<float> level{0.25f};
    std::atomic<int> blocks{0};
    std::atomic<uint32_t> lastFrames{0};
    std::array<int64_t, 256> lags{};
    std::atomic<uint32_t> lagCount{0};
    std::array<int64_t, 64> midiTimes{};
    std::atomic<uint32_t> midiCount{0};
    std::array<int64_t, 64> midiOffsets{};
    std::atomic<uint32_t> placedCount{0};
    std::atomic<long> firstEventAllocations{0};
    std::atomic<long> lastEventAllocations{0};
    std::vector<std::string> added;
    std::vector<std::string> removed;
};

std::vector<std::string> driverNames(const std::vector<std::unique_ptr<BaseDriver>>& drivers) {
    std::vector<std::string> names;
    for (const auto& driver : drivers)
        names.push_back(driver->getName());
    return names;
}

// The library list the driver tries, put back after each test.
class JackLibraryNames : public ::testing::Test {
protected:
    void TearDown() override { jackLibraryNames() = saved; }
    std::vector<std::string> saved = jackLibraryNames();
};

bool isLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

// A shared library with every function the driver binds but the named one, built by the C compiler.
std::string buildLibraryWithout(const std::filesystem::path& folder, const std::string& missing) {
    const auto source = folder / "jack-stub.c";
    {
        std::ofstream out(source);
        for (const char* name : JackApi::functionNames)
            if (missing != name) out << "void " << name << "(void) {}\n";
    }
    const auto library = folder / "libjack-stub.so";
    const std::string command =
        "cc -shared -fPIC -o '" + library.string() + "' '" + source.string() + "' 2>&1";
    return std::system(command.c_str()) == 0 ? library.string() : std::string();
}

TEST_F(JackLibraryNames, TheSecondNameLoadsWhenTheFirstIsMissing) {
    jackLibraryNames() = {"libjack-not-here-halvion.so.0", "libjack.so.0"};
    JackModule module = loadJackLibrary();
    ASSERT_NE(module, nullptr);
    JackApi api;
    ASSERT_TRUE(bindApi(module, api));
    EXPECT_NE(api.clientOpen, nullptr);
    EXPECT_NE(api.releaseTimebase, nullptr);
    jackLibraryNames() = {"libjack-not-here-halvion.so.0"};
    EXPECT_EQ(loadJackLibrary(), nullptr);
}

TEST_F(JackLibraryNames, ALibraryWithoutTheLastFunctionIsRefusedAndFreed) {
    OV::TESTING::TempFolder folder;
    const std::string stub = buildLibraryWithout(folder.path(), "jack_release_timebase");
    ASSERT_FALSE(stub.empty()) << "the C compiler could not build the test library";
    jackLibraryNames() = {stub};

    JackModule module = loadJackLibrary();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(isLoaded(stub));
    JackApi api;
    EXPECT_FALSE(bindApi(module, api));
    EXPECT_EQ(module, nullptr);
    EXPECT_FALSE(isLoaded(stub));

    LevelEngine engine;
    JackDriver driver(&engine);
    EXPECT_FALSE(driver.initialize());
    EXPECT_EQ(driver.module, nullptr);
    EXPECT_EQ(driver.deviceCount(), 0u);
    EXPECT_FALSE(isLoaded(stub));
}

TEST(JackDriver, WithoutAServerNoDeviceIsListedAndNoServerStarts) {
    LevelEngine engine;
    engine.withClock = true;
    engine.createDrivers();
    // Jack keeps its place in the driver list whether or not it finds a server.
    EXPECT_EQ(driverNames(engine.audioDrivers),
              (std::vector<std::string>{"ASIO", "Jack", "WASAPI (Shared Mode)", "WASAPI (Exclusive Mode)"}));
    EXPECT_EQ(driverNames(engine.midiDrivers), (std::vector<std::string>{"WinMidi"}));
    auto* driver = dynamic_cast<JackDriver*>(engine.audioDrivers[1].get());
    ASSERT_NE(driver, nullptr);
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(driver->initialize());
    EXPECT_EQ(driver->deviceCount(), 0u);
    EXPECT_TRUE(engine.added.empty());
    // A server of that name would have left its files in /dev/shm.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
        EXPECT_EQ(entry.path().filename().string().find(name), std::string::npos) << entry.path();
    driver->shutdown();
}

TEST(JackDriver, TheDefaultServerOfTheTestServicesIsFound) {
    const char* services = std::getenv("OV_TEST_JACK_SERVER");
    if (!services || !*services)
        GTEST_SKIP() << "OV_TEST_JACK_SERVER is not set (scripts/services not running)";
    setenv("JACK_DEFAULT_SERVER", services, 1);
    LevelEngine engine;
    JackDriver driver(&engine);
    EXPECT_TRUE(initializeInTurn(driver));
    EXPECT_EQ(engine.added, (std::vector<std::string>{"Audio only (no timeline sync)"}));
    driver.shutdown();
    setenv("JACK_DEFAULT_SERVER", ("halvion-no-server-" + std::to_string(getpid())).c_str(), 1);
}

// The tests' JACK clients take turns to open (clients of one name opening at once on two servers take over
// each other's call-back socket): the same tool run on two servers side by side is let in every time.
TEST(JackTestServers, OneToolRunOnTwoServersSideBySideIsLetInEveryTime) {
    const JackTestServer first("turn-a"), second("turn-b");
    ASSERT_TRUE(first.ready) << first.log();
    ASSERT_TRUE(second.ready) << second.log();
    std::atomic<int> refused{0};
    const auto listPorts = [&](const JackTestServer& server) {
        for (int run = 0; run < 60; ++run)
            if (server.run("jack_lsp") != 0) ++refused;
    };
    std::thread beside(listPorts, std::cref(second));
    listPorts(first);
    beside.join();
    EXPECT_EQ(refused.load(), 0);
}

class JackServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ready) << "jackd " << server.name << " did not start";
        server.makeDefault();
    }
    void TearDown() override {
        driver.shutdown();
        setenv("JACK_DEFAULT_SERVER", ("halvion-no-server-" + std::to_string(getpid())).c_str(), 1);
    }
    std::string ports() const {
        std::string text;
        server.run("jack_lsp", &text);
        return text;
    }
    // Waits (up to 5 s) until `done` holds.
    template <class Condition> static bool waitFor(Condition done) {
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
    // `port` recorded by jack_rec for whole `seconds`, as floats (sox converts the file).
    std::vector<float> record(const std::string& port, int seconds = 1) const {
        const std::string wav = (folder / "rec.wav").string(), raw = (folder / "rec.f32").string();
        server.run("jack_rec -f '" + wav + "' -d " + std::to_string(seconds) + " -b 32 '" + port + "'");
        std::system(("sox '" + wav + "' -t f32 '" + raw + "' 2>/dev/null").c_str());
        std::ifstream in(raw, std::ios::binary);
        std::vector<float> samples;
        float value;
        while (in.read(reinterpret_cast<char*>(&value), sizeof value))
            samples.push_back(value);
        return samples;
    }

    JackTestServer server{"drivers"};
    OV::TESTING::TempFolder folder;
    LevelEngine engine;
    JackDriver driver{&engine};
};

using JackDevices = JackServerFixture;

TEST_F(JackDevices, AHostWithoutAClockSeesOnlyThePlainDevice) {
    struct Case {
        bool withClock;
        std::vector<std::string> devices;
    };
    const Case cases[] = {
        {false, {"Audio only (no timeline sync)"}},
        {true,
         {"Audio only (no timeline sync)", "Slave timeline synchronization",
          "Timebase master (try, fallback: slave)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withClock);
        engine.withClock = c.withClock;
        engine.added.clear();
        ASSERT_TRUE(initializeInTurn(driver));
        EXPECT_EQ(engine.added, c.devices);
        EXPECT_EQ(driver.deviceCount(), c.devices.size());
        driver.shutdown();
        EXPECT_EQ(engine.removed, c.devices);
        engine.removed.clear();
        EXPECT_EQ(driver.deviceCount(), 0u);
    }
}

TEST_F(JackDevices, OutputPortsAreNamedAfterTheEnginesChannels) {
    struct Case {
        std::vector<std::string> names;
        const char* port;
    };
    const Case cases[] = {
        {{"", "", "Lead"}, "Orvalis:Out 3 - Lead"},
        {{}, "Orvalis:Output 3"},
    };
    engine.outputs = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        engine.names = c.names;
        ASSERT_TRUE(initializeInTurn(driver));
        JackAudioDevice* device = driver.plainDevice;
        ASSERT_TRUE(device->open());
        unsigned rate = 0, frames = 0;
        ASSERT_TRUE(device->getSampleRate(rate));
        EXPECT_EQ(rate, 48000u);
        ASSERT_TRUE(device->getBlockSize(frames));
        EXPECT_EQ(frames, 256u);
        ASSERT_TRUE(device->setOutputChannelEnabled(2, true));
        std::string listed = ports();
        EXPECT_NE(listed.find(std::string(c.port) + "\n"), std::string::npos) << listed;
        // Disabling takes the port away again.
        ASSERT_TRUE(device->setOutputChannelEnabled(2, false));
        listed = ports();
        EXPECT_EQ(listed.find(c.port), std::string::npos) << listed;
        EXPECT_FALSE(device->setOutputChannelEnabled(4, true));
        device->close();
        driver.shutdown();
    }
}

TEST_F(JackDevices, AnOutputsNameListsItsConnections) {
    ASSERT_TRUE(initializeInTurn(driver));
    JackAudioDevice* device = driver.plainDevice;
    std::string name;
    EXPECT_FALSE(device->getOutputChannelName(0, name)); // closed
    ASSERT_TRUE(device->open());
    ASSERT_TRUE(device->getOutputChannelName(0, name));
    EXPECT_EQ(name, "Output 1"); // no port
    // Never routed (nothing stored): the first output goes to the first playback port.
    ASSERT_TRUE(device->setOutputChannelEnabled(0, true));
    ASSERT_TRUE(device->getOutputChannelName(0, name));
    EXPECT_EQ(name, "Output 1 (system:playback_1)");
    ASSERT_EQ(server.run("jack_disconnect 'Orvalis:Output 1' system:playback_1"), 0);
    ASSERT_TRUE(device->getOutputChannelName(0, name));
    EXPECT_EQ(name, "Output 1");
    for (const char* peer : {"system:playback_1", "system:playback_2"})
        ASSERT_EQ(server.run(std::string("jack_connect 'Orvalis:Output 1' ") + peer), 0) << peer;
    ASSERT_TRUE(device->getOutputChannelName(0, name));
    EXPECT_EQ(name, "Output 1 (system:playback_1, system:playback_2)");
    device->close();
}

// The first start's outputs, as jack_lsp sees them: each on the system playback port of its number, and
// the output latency the server reports for that path.
TEST_F(JackDevices, NeverRoutedOutputsPlayOnTheSystemPortsAndReportTheirLatency) {
    ASSERT_TRUE(initializeInTurn(driver));
    JackAudioDevice* device = driver.plainDevice;
    ASSERT_TRUE(device->open());
    for (unsigned c = 0; c < 2; ++c)
        ASSERT_TRUE(device->setOutputChannelEnabled(c, true));
    std::string listed;
    server.run("jack_lsp -c", &listed);
    for (const char* expected :
         {"Orvalis:Output 1\n   system:playback_1\n", "Orvalis:Output 2\n   system:playback_2\n"})
        EXPECT_NE(listed.find(expected), std::string::npos) << listed;
    unsigned input = 0, output = 0;
    ASSERT_TRUE(waitFor([&] { return device->getLatencies(input, output) && output > 0; }));
    // The dummy backend reports its period for the playback path.
    std::string latency;
    server.run("jack_lsp -l system:playback_1", &latency);
    EXPECT_GE(output, 256u) << latency;
    EXPECT_EQ(input, 0u);
    device->close();
}

// The system's physical MIDI capture ports, as the wrapped jack_get_ports answers: the dummy backend has
// none, so a sequencer of the test's own stands in for them.
decltype(&::jack_get_ports) realGetPorts = nullptr;
const char** physicalMidiIsTheSequencer(jack_client_t* client, const char* pattern, const char* type,
                                        unsigned long flags) {
    if (type && std::string(type) == JACK_DEFAULT_MIDI_TYPE && (flags & JackPortIsPhysical) &&
        (flags & JackPortIsOutput)) {
        auto** list = static_cast<const char**>(std::malloc(2 * sizeof(const char*)));
        list[0] = "halvion-seq:out";
        list[1] = nullptr;
        return list;
    }
    return realGetPorts(client, pattern, type, flags);
}

// The client's MIDI input: "Orvalis:MIDI In" while the driver has a client, offered to the MIDI driver as
// the JACK MIDI input; a device that opens with it never stored connects it to the physical capture ports;
// and each note is stamped with the time of its frame, so the host places it there in the block, by
// cycles that allocate nothing. The sequencer plays a note on at frame 100 and its note off at frame 140 of
// every 256-frame cycle.
TEST_F(JackDevices, TheMidiInputIsOfferedConnectedAndItsNotesStampedByTheirFrames) {
    ASSERT_TRUE(initializeInTurn(driver));
    EXPECT_NE(ports().find("Orvalis:MIDI In\n"), std::string::npos) << ports();
    ASSERT_TRUE(PLATFORM::JackMidiInput::instance().attached());
    WinMidiDriver midi(&engine, std::make_shared<PLATFORM::JackMidiPorts>());
    ASSERT_TRUE(midi.enumerateDevices());
    ASSERT_EQ(midi.inputDevices.size(), 1u);
    WinMidiInputDevice* input = midi.inputDevices[0];
    EXPECT_EQ(input->getDisplayName(), "WinMidi Input JACK MIDI In");

    const char* argv[] = {"jack_midiseq", "halvion-seq", "256", "100", "60", "40", nullptr};
    pid_t sequencer = -1;
    ASSERT_EQ(posix_spawnp(&sequencer, "jack_midiseq", nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    const auto stopSequencer = [&] {
        kill(sequencer, SIGTERM);
        waitpid(sequencer, nullptr, 0);
    };
    ASSERT_TRUE(waitFor([&] { return ports().find("halvion-seq:out") != std::string::npos; })) << ports();

    realGetPorts = driver.library->api().getPorts;
    driver.library->api().getPorts = &physicalMidiIsTheSequencer;
    JackAudioDevice* device = driver.plainDevice;
    ASSERT_TRUE(device->open());
    driver.library->api().getPorts = realGetPorts;
    std::string listed;
    server.run("jack_lsp -c", &listed);
    EXPECT_NE(listed.find("Orvalis:MIDI In\n   halvion-seq:out\n"), std::string::npos) << listed;

    ASSERT_TRUE(input->open());
    ASSERT_TRUE(input->start());
    ASSERT_TRUE(device->setOutputChannelEnabled(0, true));
    ASSERT_TRUE(device->start());
    const bool placed = waitFor([&] { return engine.placedCount.load() >= 8; });
    device->stop();
    input->stop();
    input->close();
    stopSequencer();
    ASSERT_TRUE(placed) << engine.midiCount.load() << " events";
    EXPECT_EQ(engine.lastEventAllocations.load(), engine.firstEventAllocations.load())
        << "the process cycles that delivered the MIDI allocated";
    for (uint32_t m = 0; m < engine.placedCount.load(); ++m)
        EXPECT_TRUE(engine.midiOffsets[m] == 100 * 1000000 / 48000 ||
                    engine.midiOffsets[m] == 140 * 1000000 / 48000)
            << "event " << m << " at " << engine.midiOffsets[m] << " us into its block";
    device->close();

    // The driver lets it go with its client.
    driver.shutdown();
    EXPECT_FALSE(PLATFORM::JackMidiInput::instance().attached());
    ASSERT_TRUE(midi.enumerateDevices());
    EXPECT_TRUE(midi.inputDevices.empty());
}

using JackProcessCallback = JackServerFixture;

TEST_F(JackProcessCallback, WhenItDoesNotDeliverItsPortsAreSilentNotStale) {
    ASSERT_TRUE(initializeInTurn(driver));
    JackAudioDevice* device = driver.plainDevice;
    ASSERT_TRUE(device->open());
    ASSERT_TRUE(device->setOutputChannelEnabled(0, true));
    ASSERT_TRUE(device->start());
    ASSERT_TRUE(waitFor([&] { return engine.blocks.load() > 4; }));

    // Playing: every recorded sample is the engine's level.
    std::vector<float> played = record("Orvalis:Output 1");
    ASSERT_GT(played.size(), 4096u);
    EXPECT_EQ(std::count(played.begin(), played.end(), 0.25f), std::ptrdiff_t(played.size()));

    struct Case {
        const char* what;
        std::function<void()> begin;
        std::function<void()> end;
    };
    std::unique_lock<std::recursive_mutex> busy(device->deviceLock, std::defer_lock);
    const Case cases[] = {
        {"stopped", [&] { device->stop(); }, [&] { ASSERT_TRUE(device->start()); }},
        {"lock busy", [&] { busy.lock(); }, [&] { busy.unlock(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.begin();
        const int blocks = engine.blocks.load();
        const uint64_t silent = device->silentCycles.load();
        const std::vector<float> recorded = record("Orvalis:Output 1");
        ASSERT_GT(recorded.size(), 4096u);
        // The cycle that was running when the state changed may still have delivered.
        EXPECT_LE(engine.blocks.load(), blocks + 1);
        EXPECT_GT(device->silentCycles.load(), silent + 20);
        // Skip the first cycles, recorded before the change reached JACK.
        const auto tail = recorded.begin() + 2048;
        EXPECT_EQ(std::count(tail, recorded.end(), 0.0f), recorded.end() - tail);
        c.end();
        ASSERT_TRUE(waitFor([&] { return engine.blocks.load() > blocks + 4; }));
    }
    device->stop();
    device->close();
}

// A driver shut down while its device plays (a test that stops early, an engine that lets its drivers go
// first): the device takes its cycles off the client before it goes, and the next start plays again.
TEST_F(JackProcessCallback, ADriverShutDownWhileItsDevicePlaysRunsNoCycleIntoTheDeviceItFreed) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(initializeInTurn(driver));
        JackAudioDevice* device = driver.plainDevice;
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->open());
        ASSERT_TRUE(device->setOutputChannelEnabled(0, true));
        ASSERT_TRUE(device->start());
        const int blocks = engine.blocks.load();
        ASSERT_TRUE(waitFor([&] { return engine.blocks.load() > blocks + 4; }));
        driver.shutdown();
        EXPECT_EQ(driver.plainDevice, nullptr);
        // Cycles would have run in this time had the client kept calling the freed device.
        const int after = engine.blocks.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(engine.blocks.load(), after);
    }
}

// The server's buffer size changed while the device plays, longer and shorter: every size plays from its
// first cycle on (no cycle of the device is silent), at the new size.
TEST_F(JackProcessCallback, TheDevicePlaysOnAtEveryBufferSizeTheServerTakes) {
    ASSERT_TRUE(initializeInTurn(driver));
    JackAudioDevice* device = driver.plainDevice;
    ASSERT_TRUE(device->open());
    ASSERT_TRUE(device->setOutputChannelEnabled(0, true));
    ASSERT_TRUE(device->start());
    ASSERT_TRUE(waitFor([&] { return engine.blocks.load() > 4; }));
    EXPECT_EQ(engine.lastFrames.load(), 256u);

    for (const unsigned frames : {512u, 128u, 1024u, 64u, 256u}) {
        SCOPED_TRACE(frames);
        const uint64_t silent = device->silentCycles.load();
        ASSERT_EQ(server.run("jack_bufsize " + std::to_string(frames)), 0);
        ASSERT_TRUE(waitFor([&] { return driver.library->blockSize() == frames; }));
        // Settle: the cycles after the change use the new size.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int blocks = engine.blocks.load();
        const std::vector<float> recorded = record("Orvalis:Output 1");
        ASSERT_GT(recorded.size(), 4096u);
        const auto tail = recorded.begin() + 2048;
        EXPECT_EQ(std::count(tail, recorded.end(), 0.25f), recorded.end() - tail);
        EXPECT_GT(engine.blocks.load(), blocks + 20);
        EXPECT_EQ(engine.lastFrames.load(), frames);
        EXPECT_EQ(device->silentCycles.load(), silent);
    }
    device->stop();
    device->close();
}

// The server's clock seen as another machine's would be: JACK's own times stand `serverShift` apart
// from the event clock (Debian's jackd follows CLOCK_MONOTONIC_RAW, which stands apart by an amount that
// differs on every machine).
constexpr int64_t serverShift = -7'300'000;
decltype(&::jack_get_time) realGetTime = nullptr;
decltype(&::jack_get_cycle_times) realGetCycleTimes = nullptr;
jack_time_t shiftedGetTime() {
    return jack_time_t(int64_t(realGetTime()) + serverShift);
}
int shiftedGetCycleTimes(const jack_client_t* client, jack_nframes_t* frames, jack_time_t* current,
                         jack_time_t* next, float* period) {
    const int result = realGetCycleTimes(client, frames, current, next, period);
    *current = jack_time_t(int64_t(*current) + serverShift);
    *next = jack_time_t(int64_t(*next) + serverShift);
    return result;
}

// Cycles that run 50 ms behind the server's schedule: their cycle times lie that far before now.
int lateGetCycleTimes(const jack_client_t* client, jack_nframes_t* frames, jack_time_t* current,
                      jack_time_t* next, float* period) {
    const int result = realGetCycleTimes(client, frames, current, next, period);
    *current -= 50'000;
    *next -= 50'000;
    return result;
}

// Blocks reach the engine stamped on the clock MIDI and key events are stamped with: a block is made
// within a period of its time, however far JACK's own clock stands from that one, and however late the
// cycles run.
TEST_F(JackProcessCallback, BlockTimesReachTheEngineOnTheEventClock) {
    enum Server { asItIs, shifted, late };
    for (const Server kind : {asItIs, shifted, late}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(initializeInTurn(driver));
        JackApi& api = driver.library->api();
        realGetTime = api.getTime;
        realGetCycleTimes = api.getCycleTimes;
        if (kind == shifted) {
            api.getTime = &shiftedGetTime;
            api.getCycleTimes = &shiftedGetCycleTimes;
        } else if (kind == late) {
            api.getCycleTimes = &lateGetCycleTimes;
        }
        JackAudioDevice* device = driver.plainDevice;
        ASSERT_TRUE(device->open());
        ASSERT_TRUE(device->setOutputChannelEnabled(0, true));
        engine.lagCount.store(0);
        ASSERT_TRUE(device->start());
        ASSERT_TRUE(waitFor([&] { return engine.lagCount.load() >= engine.lags.size(); }));
        device->stop();
        device->close();
        driver.shutdown();
        // The median, so that a cycle the loaded machine ran late does not decide; one period is 5.3 ms.
        std::array<int64_t, 256> lags = engine.lags;
        std::nth_element(lags.begin(), lags.begin() + lags.size() / 2, lags.end());
        const int64_t median = lags[lags.size() / 2];
        // JACK's cycle times are its delay-locked loop's estimates: on a loaded machine a cycle's start
        // can be dated up to some tens of microseconds after the moment its callback reads the clock.
        // Late cycles are dated one period before now. The engine reads its clock after the delivery, and on
        // a loaded machine the callback's thread (not real-time in the tests) may be put aside in between.
        // A millisecond either way allows for both and still tells a correct date from a shifted (7.3 s) or
        // a late (50 ms) one.
        EXPECT_GE(median, -1000);
        EXPECT_LE(median, 256 * 1'000'000 / 48000 + 1000);
    }
}

// The server going away is followed: the devices are unlisted and the trace says so; when the server
// returns, the devices are listed again and play.
TEST_F(JackProcessCallback, TheDevicesGoWithTheServerAndComeBackWithIt) {
    ASSERT_TRUE(initializeInTurn(driver));
    ASSERT_EQ(engine.added.size(), 1u);
    JackAudioDevice* device = driver.plainDevice;
    ASSERT_TRUE(device->open());
    ASSERT_TRUE(device->setOutputChannelEnabled(0, true));
    ASSERT_TRUE(device->start());
    ASSERT_TRUE(waitFor([&] { return engine.blocks.load() > 4; }));

    // The driver's timer, as the main loop would run it.
    const auto tick = [&] { driver.onEvent(UIA::EventId::timer, nullptr); };
    ::testing::internal::CaptureStderr();
    server.stop();
    const bool gone = waitFor([&] {
        tick();
        return driver.deviceCount() == 0;
    });
    const std::string trace = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(gone);
    EXPECT_EQ(engine.removed, (std::vector<std::string>{"Audio only (no timeline sync)"}));
    EXPECT_NE(trace.find("Jack: the JACK server went away"), std::string::npos) << trace;
    EXPECT_EQ(driver.library->client(), nullptr);
    // Nothing to find while it is away.
    driver.rescan();
    EXPECT_EQ(driver.deviceCount(), 0u);

    ASSERT_TRUE(server.restart()) << server.log();
    ASSERT_TRUE(waitFor([&] {
        tick();
        return driver.deviceCount() == 1;
    }));
    EXPECT_EQ(engine.added.size(), 2u);
    device = driver.plainDevice;
    ASSERT_TRUE(device->open());
    ASSERT_TRUE(device->setOutputChannelEnabled(0, true));
    ASSERT_TRUE(device->start());
    const std::vector<float> played = record("Orvalis:Output 1");
    ASSERT_GT(played.size(), 4096u);
    EXPECT_EQ(std::count(played.begin() + 2048, played.end(), 0.25f), std::ptrdiff_t(played.size() - 2048));
    device->stop();
    device->close();
}

} // namespace
} // namespace OV::ZSA
