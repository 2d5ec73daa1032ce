// The JACK clocks: how the follower maps JACK's transport fields (and what it does with fields that would
// divide by zero), the timebase callback's position as jack_showtime reports it, the fall-back to the
// follower when another client is timebase master, and the follower tracking jack_transport.
#include "JackHostSupport.h"

#include "abFramework/host/JackClocks_AB.h"

#include <cmath>

namespace OV::AB::TEST {
namespace {

jack_position_t position(int32_t bar, int32_t beat, int32_t tick, double ticksPerBeat, float beatsPerBar = 4,
                         float beatType = 4, double bpm = 120, jack_nframes_t rate = 48000) {
    jack_position_t p{};
    p.bar = bar;
    p.beat = beat;
    p.tick = tick;
    p.ticks_per_beat = ticksPerBeat;
    p.beats_per_bar = beatsPerBar;
    p.beat_type = beatType;
    p.beats_per_minute = bpm;
    p.frame_rate = rate;
    return p;
}

TEST(JackSlaveClock, MapsJacksFieldsAndNeverDividesByZero) {
    InterfaceZSA host{0, 2};
    host.engineRate = 44100;
    ZSA::JackLibrary library(std::make_unique<ZSA::JackApi>());
    library.setBlockSize(256);
    JackSyncedSlaveClock clock(&host, &library);
    EXPECT_EQ(clock.getSyncMode(), MasterClock::syncFollow);
    struct Case {
        const char* what;
        jack_position_t p;
        bool rolling;
        BeatTickTime start;
        int32_t numerator, denominator;
        float tempo;
        double ticksPerSample;
    };
    const Case cases[] = {
        {"1920 ticks per beat at tick 960",
         position(1, 1, 960, 1920),
         false,
         {0, 120000},
         4,
         4,
         120.0f,
         10.0},
        {"bar 3, beat 2 in 4/4", position(3, 2, 0, 1920), false, {9, 0}, 4, 4, 120.0f, 10.0},
        {"ticks per beat 0 keeps 1920", position(1, 1, 480, 0), false, {0, 60000}, 4, 4, 120.0f, 10.0},
        {"3/8", position(2, 1, 0, 1920, 3, 8), false, {3, 0}, 3, 8, 120.0f, 10.0},
        {"beats per bar and beat type 0 keep 3/8",
         position(2, 2, 0, 1920, 0, 0),
         false,
         {4, 0},
         3,
         8,
         120.0f,
         10.0},
        {"tempo 0", position(1, 1, 0, 1920, 4, 4, 0), false, {0, 0}, 4, 4, 0.0001f, 0.0001f * 4000.0 / 48000},
        {"frame rate 0 uses the engine rate",
         position(1, 1, 0, 1920, 4, 4, 120, 0),
         false,
         {0, 0},
         4,
         4,
         120.0f,
         120.0 * 4000 / 44100},
        {"bar 0 gives a negative beat", position(0, 1, 0, 1920), false, {-4, 0}, 4, 4, 120.0f, 10.0},
        {"a tick of a whole beat carries", position(1, 1, 1920, 1920), false, {1, 0}, 4, 4, 120.0f, 10.0},
        // Fields JACK left as garbage: limited, never overflowing.
        {"a bar far beyond the range",
         position(1 << 30, 1, 0, 1920, 1e30f),
         false,
         {INT32_MAX, 0},
         INT32_MAX,
         4,
         120.0f,
         10.0},
        {"ticks per beat next to 0",
         position(1, 1, INT32_MAX, 1e-300, 4),
         false,
         {INT32_MAX, 0},
         4,
         4,
         120.0f,
         10.0},
        {"a tempo that is not a number",
         position(1, 1, 0, 1920, 4, 4, std::nan("")),
         false,
         {0, 0},
         4,
         4,
         0.0001f,
         0.0001f * 4000.0 / 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.follow(c.p, c.rolling);
        EXPECT_EQ(clock.blockStart, c.start);
        EXPECT_EQ(clock.blockEnd, c.start); // stopped
        EXPECT_EQ(clock.getTimeSignatureNumerator(), c.numerator);
        EXPECT_EQ(clock.getTimeSignatureDenominator(), c.denominator);
        EXPECT_FLOAT_EQ(clock.getTempo(), c.tempo);
        EXPECT_NEAR(clock.getTicksPerSample(), c.ticksPerSample, 1e-9 * c.ticksPerSample);
        EXPECT_TRUE(std::isfinite(clock.blockStart.beats));
    }
    // Rolling: the block spans its frames at the ticks per sample (256 x 10 ticks).
    clock.follow(position(1, 1, 0, 1920), true);
    EXPECT_TRUE(clock.isPlaying());
    EXPECT_EQ(clock.blockFrames, 256);
    EXPECT_EQ(clock.blockEnd, BeatTickTime(0, 2560));
}

TEST(JackLibraryClock, InstallsKeepTheHostsOwnClockAndRestoreGivesItBack) {
    InterfaceZSA host{0, 2};
    ZSA::JackLibrary library(std::make_unique<ZSA::JackApi>());
    const std::shared_ptr<MasterClock> own = host.currentClock;
    // Nothing held: nothing changes.
    library.restoreClock(&host);
    EXPECT_EQ(host.currentClock, own);

    library.installSlaveClock(&host);
    EXPECT_NE(dynamic_cast<JackSyncedSlaveClock*>(host.getClock()), nullptr);
    EXPECT_EQ(library.previousClock(), own);
    EXPECT_EQ(library.host(), &host);
    // A second JACK clock replaces the first, but the clock to give back stays the host's own.
    library.installMasterClock(&host);
    EXPECT_NE(dynamic_cast<JackSyncedMasterClock*>(host.getClock()), nullptr);
    EXPECT_EQ(library.previousClock(), own);
    EXPECT_NE(library.timebaseState(), nullptr);

    library.restoreClock(&host);
    EXPECT_EQ(host.currentClock, own);
    EXPECT_EQ(library.previousClock(), nullptr);
    library.restoreClock(&host);
    EXPECT_EQ(host.currentClock, own);
}

using JackClocks = JackHostFixture;

// Runs jack_showtime for 0.3 s at a time, `attempts` times at most (about 10 s for 30), until its output
// holds `needle`; the last output in `shown`.
bool showtimeShows(const TESTING::JackTestServer& server, const std::string& needle, std::string& shown,
                   int attempts = 30) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        server.run("timeout -k 1 0.3 jack_showtime", &shown);
        if (shown.find(needle) != std::string::npos) return true;
    }
    return false;
}

TEST_F(JackClocks, TheTimebaseCallbackReportsBarAndBeat) {
    host.midiClock->setPosition(BeatTickTime(9, 0));
    ASSERT_TRUE(host.selectAndStartDevice(device(masterName)));
    ASSERT_NE(dynamic_cast<JackSyncedMasterClock*>(host.getClock()), nullptr);
    EXPECT_EQ(host.getClock()->getSyncMode(), MasterClock::syncMaster);
    // The MIDI clock takes the position at its next step.
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::recursive_mutex> hold(host.mutex);
        return host.midiClock->blockStart == BeatTickTime(9, 0);
    }));
    // While the transport is stopped, JACK asks its timebase master for the position only after a
    // relocation (and once when it became master, which may have been during the device start, while the
    // host was busy and before the MIDI clock's step): a relocation makes it ask now.
    TransportTool transport(server);
    ASSERT_TRUE(transport.ready) << transport.output();
    std::string shown;
    bool reported = false;
    for (int relocation = 0; relocation < 3 && !reported; ++relocation) {
        transport.send("locate 0");
        reported = showtimeShows(server, "BBT:   3|2|0000", shown, 10);
    }
    ASSERT_TRUE(reported) << shown.substr(0, 400);
    EXPECT_NE(shown.find("state: Stopped"), std::string::npos) << shown.substr(0, 400);
    // Forwarded to the replaced clock: the host's tempo is the MIDI clock's.
    host.getClock()->setTempo(90.0f);
    ASSERT_TRUE(waitFor([&] { return host.midiClock->getTempo() == 90.0f; }));
    ASSERT_TRUE(showtimeShows(server, "BBT:   3|2|0000", shown)) << shown.substr(0, 400);
    // Playing through the master clock starts JACK's transport, and the MIDI clock with it.
    host.getClock()->start();
    ASSERT_TRUE(waitFor([&] { return host.midiClock->isPlaying(); }));
    host.getClock()->stop(false);
    ASSERT_TRUE(waitFor([&] { return !host.midiClock->isPlaying(); }));
    closeDevice();
}

int releases = 0;
int (*realRelease)(jack_client_t*) = nullptr;
int countingRelease(jack_client_t* client) {
    ++releases;
    return realRelease(client);
}

TEST_F(JackClocks, TheMasterDeviceFallsBackToFollowingAndAlwaysReleasesTheTimebase) {
    struct Case {
        bool otherMaster;
        int32_t syncMode;
    };
    // Without another master first: a master that has just left may still hold the timebase for a moment.
    for (const Case c : {Case{false, MasterClock::syncMaster}, Case{true, MasterClock::syncFollow}}) {
        SCOPED_TRACE(c.otherMaster);
        std::unique_ptr<TransportTool> other;
        if (c.otherMaster) {
            other = std::make_unique<TransportTool>(server);
            ASSERT_TRUE(other->ready) << other->output();
            other->send("master");
            std::string shown;
            ASSERT_TRUE(showtimeShows(server, "BBT:", shown)) << shown.substr(0, 400);
        }
        ZSA::JackAudioDevice* master = device(masterName);
        realRelease = library().api().releaseTimebase;
        library().api().releaseTimebase = &countingRelease;
        releases = 0;
        ASSERT_TRUE(host.selectAndStartDevice(master));
        MasterClock* installed = host.getClock();
        EXPECT_EQ(installed->getSyncMode(), c.syncMode);
        EXPECT_EQ(dynamic_cast<JackSyncedSlaveClock*>(installed) != nullptr, c.otherMaster);
        EXPECT_EQ(library().previousClock(), host.midiClock);
        // Closing gives the host its clock back and releases the timebase either way.
        closeDevice();
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(host.getClock(), host.midiClock.get());
        EXPECT_EQ(library().previousClock(), nullptr);
        library().api().releaseTimebase = realRelease;
    }
}

TEST_F(JackClocks, TheSlaveClockFollowsJackTransport) {
    TransportTool transport(server);
    ASSERT_TRUE(transport.ready) << transport.output();
    transport.send("master");
    ASSERT_TRUE(host.selectAndStartDevice(device(slaveName)));
    ASSERT_NE(dynamic_cast<JackSyncedSlaveClock*>(host.getClock()), nullptr);
    auto position = [&] {
        std::lock_guard<std::recursive_mutex> hold(host.mutex);
        return host.getClock()->blockStart;
    };
    auto playing = [&] { return host.getClock()->isPlaying(); };

    // jack_transport counts 1920 ticks per beat at 120 bpm in 4/4; frame 96,000 is beat 4.
    transport.send("locate 96000");
    ASSERT_TRUE(waitFor([&] { return position() == BeatTickTime(4, 0); })) << position().beats;
    EXPECT_FALSE(playing());
    transport.send("play");
    ASSERT_TRUE(waitFor(playing));
    ASSERT_TRUE(waitFor([&] { return position() > BeatTickTime(4, 120000); })) << position().beats;
    EXPECT_FLOAT_EQ(host.getClock()->getTempo(), 120.0f);
    transport.send("stop");
    ASSERT_TRUE(waitFor([&] { return !playing(); }));
    const BeatTickTime stopped = position();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(position(), stopped);
    transport.send("locate 0");
    ASSERT_TRUE(waitFor([&] { return position() == BeatTickTime(0, 0); })) << position().beats;
    closeDevice();
    EXPECT_EQ(host.getClock(), host.midiClock.get());
}

} // namespace
} // namespace OV::AB::TEST
