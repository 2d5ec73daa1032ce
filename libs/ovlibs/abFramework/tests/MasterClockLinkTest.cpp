/*
 * Drives MasterClockLink, a clock that takes its tempo and beat from a Link session. The setters
 * queue requests that the next processed block applies, so the tests set values, run a block, and
 * then look at the clock's fields and the outgoing MIDI messages. The fixture's clock stays
 * outside the network session. The last test joins two clocks over the loopback interface and
 * steps them in real time, and it is skipped where multicast doesn't work there.
 */
#include "ClockTestSupport.h"

#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/MasterClockLink_AB.h"
#include "abFramework/MasterClockMidi_AB.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using ClockTest::Seen;
using OV::AB::BeatTickTime;
using OV::AB::InterfaceBase;
using OV::AB::MasterClock;
using OV::AB::MasterClockLink;
using OV::AB::MasterClockMidi;

namespace {

// MIDI status bytes. Song position carries two 7-bit data bytes, low one first, that count
// sixteenths; the other three messages have no data.
constexpr uint8_t songPosition = 0xF2;
constexpr uint8_t startMessage = 0xFA;
constexpr uint8_t continueMessage = 0xFB;
constexpr uint8_t stopMessage = 0xFC;

struct LinkClockTest : ::testing::Test {
    // Declared before the clock, which keeps a pointer to it, so that the host is destroyed after
    // the clock.
    InterfaceBase host{0, 2};
    std::unique_ptr<MasterClockLink> clock;
    ClockTest::Lists lists;

    LinkClockTest() {
        // The rate is set before the clock is built, which is why the clock is a pointer filled in
        // here and not a plain member.
        host.engineRate = 48000;
        clock = std::make_unique<MasterClockLink>(&host, 120.0f);
    }
    void block(int32_t frames = 256) { lists.process(*clock, frames); }
};

TEST_F(LinkClockTest, StartsOutsideTheNetworkSession) {
    EXPECT_FALSE(clock->isSessionEnabled());
    EXPECT_EQ(clock->sessionPeerCount(), 0u);
    EXPECT_EQ(clock->getTempo(), 120.0f);
    EXPECT_EQ(clock->getSyncMode(), MasterClock::syncInternal);
    block();
    EXPECT_FALSE(clock->playing);
    EXPECT_FLOAT_EQ(clock->tempo, 120.0f);
}

TEST_F(LinkClockTest, TempoComesFromTheSession) {
    clock->setTempo(133.0f);
    // A request, applied inside the next block.
    EXPECT_EQ(clock->getTempo(), 120.0f);
    block();
    EXPECT_FLOAT_EQ(clock->getTempo(), 133.0f);
    // A beat has 240,000 ticks, so bpm * 4000 is ticks per second: 133 * 4000 / 48000 is about
    // 11.08 ticks per sample.
    EXPECT_DOUBLE_EQ(clock->getTicksPerSample(), 133.0 * 4000.0 / 48000.0);
    // Link keeps tempos within its range.
    clock->setTempo(5000.0f);
    block();
    EXPECT_FLOAT_EQ(clock->getTempo(), 999.0f);
}

TEST_F(LinkClockTest, RequestsBeyondTheCommandStackAreDropped) {
    // Requests 0 to 127 fit and the last two are lost, so the tempo ends at 100 + 127 * 0.5 =
    // 163.5 and not at 164.5.
    for (int i = 0; i < 130; ++i)
        clock->setTempo(100.0f + float(i) * 0.5f);
    block();
    // The 128th request is the last one that fitted.
    EXPECT_FLOAT_EQ(clock->getTempo(), 100.0f + 127.0f * 0.5f);
    // The block has emptied the stack, so a new request is accepted again.
    clock->setTempo(90.0f);
    block();
    EXPECT_FLOAT_EQ(clock->getTempo(), 90.0f);
}

TEST_F(LinkClockTest, NeverFollowsAnExternalClock) {
    // Follow mode is refused at the call itself: the getter still says internal before a block has
    // run. Master mode is accepted.
    clock->setSyncMode(MasterClock::syncFollow);
    EXPECT_EQ(clock->getSyncMode(), MasterClock::syncInternal);
    block();
    EXPECT_EQ(clock->syncMode, MasterClock::syncInternal);
    clock->setSyncMode(MasterClock::syncMaster);
    EXPECT_EQ(clock->getSyncMode(), MasterClock::syncMaster);
    block();
    EXPECT_EQ(clock->syncMode, MasterClock::syncMaster);
}

TEST_F(LinkClockTest, LoopLatencyAndReferenceRequestsWaitForTheBlock) {
    clock->setLoopStart(BeatTickTime(4, 0));
    clock->setLoopEnd(BeatTickTime(8, 0));
    clock->setLoopEnabled(true);
    clock->setLatencyMs(20);
    clock->setReferencePosition(BeatTickTime(3, 0));
    EXPECT_FALSE(clock->loopEnabled);
    // The latency getter answers with the requested value at once, unlike the loop fields, which
    // wait for the block. At 48 kHz, 20 ms are 960 samples.
    EXPECT_EQ(clock->getLatencyMs(), 20);
    EXPECT_DOUBLE_EQ(clock->getLatencySamples(), 960.0);
    block();
    EXPECT_TRUE(clock->loopEnabled);
    EXPECT_EQ(clock->loopStart, BeatTickTime(4, 0));
    EXPECT_EQ(clock->loopEnd, BeatTickTime(8, 0));
    EXPECT_EQ(clock->getLatencyMs(), 20);
    // A reference position on its own is applied too.
    EXPECT_EQ(clock->referencePosition, BeatTickTime(3, 0));
}

TEST_F(LinkClockTest, AloneInMasterModeAStartSendsSongPositionThenContinue) {
    clock->setSyncMode(MasterClock::syncMaster);
    // Beat 2 plus 30,000 ticks is 2.125 beats, or 8.5 sixteenths of 60,000 ticks, so that the
    // start below has something to round up.
    clock->setPosition(BeatTickTime(2, 30000));
    block();
    EXPECT_EQ(clock->blockStart, BeatTickTime(2, 30000));
    EXPECT_FALSE(clock->playing);

    clock->start();
    block();
    EXPECT_TRUE(clock->playing);
    // Alone in the session the start rounds up to the next sixteenth: 2:60,000 is sixteenth 9.
    const std::vector<Seen> sent = ClockTest::seen(lists.outgoing);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].status, songPosition);
    // Nine sixteenths fit in the low seven bits, which leaves the second data byte 0. They equal
    // beat 2.25, where the block is expected to start.
    EXPECT_EQ(sent[0].data1, 9);
    EXPECT_EQ(sent[0].data2, 0);
    EXPECT_EQ(sent[1].status, continueMessage);
    EXPECT_EQ(sent[1].time, sent[0].time);
    EXPECT_LE(sent[0].time, 1u);
    EXPECT_NEAR(clock->blockStart.beats, 2.25, 1e-3);
    // The MIDI clock output restarts from the session position.
    EXPECT_NEAR(clock->midiClockPosition().beats, 2.25 + 256.0 * 120.0 / (48000.0 * 60.0), 1e-3);

    // Passing true also rewinds, so the stopped block starts at 0:0.
    clock->stop(true);
    block();
    EXPECT_FALSE(clock->playing);
    EXPECT_EQ(clock->blockStart, BeatTickTime());
    EXPECT_EQ(ClockTest::withStatus(lists.outgoing, stopMessage), (std::vector<Seen>{{0, stopMessage}}));
}

TEST_F(LinkClockTest, AloneAStartAtZeroSendsStart) {
    clock->setSyncMode(MasterClock::syncMaster);
    // This block puts master mode into force before the start is requested.
    block();
    clock->start();
    block();
    const std::vector<Seen> starts = ClockTest::withStatus(lists.outgoing, startMessage);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(ClockTest::withStatus(lists.outgoing, continueMessage).empty());
}

TEST_F(LinkClockTest, TakesOverTheMidiClocksStateButNotItsTempo) {
    MasterClockMidi midi(&host, 95.0f);
    midi.setTimeSignature(3, 4);
    midi.setPosition(BeatTickTime(8, 0));
    midi.setLoopStart(BeatTickTime(8, 0));
    midi.setLoopEnd(BeatTickTime(11, 0));
    midi.setLoopEnabled(true);
    midi.setSyncMode(MasterClock::syncFollow);
    ClockTest::Lists midiLists;
    midiLists.process(midi, 256);
    // The start gets a block of its own, after follow mode is in force, because entering that mode
    // stops the transport.
    midi.start();
    midiLists.process(midi, 256);
    ASSERT_TRUE(midi.isPlaying());
    ASSERT_EQ(midi.syncMode, MasterClock::syncFollow);

    clock->copyStateFrom(midi);
    block();
    EXPECT_EQ(clock->numerator, 3);
    EXPECT_TRUE(clock->loopEnabled);
    EXPECT_EQ(clock->loopEnd, BeatTickTime(11, 0));
    // Follow mode can't be taken over by a Link clock, so it becomes internal. The tempo likewise
    // stays the session's 120 and not the MIDI clock's 95, while signature, loop, play state and
    // position carry over.
    EXPECT_EQ(clock->syncMode, MasterClock::syncInternal);
    EXPECT_TRUE(clock->playing);
    EXPECT_FLOAT_EQ(clock->tempo, 120.0f);
    EXPECT_NEAR(clock->sessionBlockStart().beats, midi.blockStart.beats, 1e-3);
}

// Whether multicast packets sent out of the loopback interface come back to a member of the group.
bool loopbackMulticastWorks(std::string& why) {
    // The result is found by really sending a datagram from one socket to the other through the
    // group. The first step that fails leaves its reason in why, which the caller shows as the
    // skip message.
    const int receiver = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    bool works = false;
    if (receiver >= 0 && sender >= 0) {
        // The port stays 0, so the system picks a free one. getsockname then reads it back, since
        // the sender has to aim at it.
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        ip_mreq membership{};
        membership.imr_multiaddr.s_addr = inet_addr("224.76.78.75");
        membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
        in_addr loopback{};
        loopback.s_addr = htonl(INADDR_LOOPBACK);
        const unsigned char on = 1;
        socklen_t length = sizeof any;
        if (::bind(receiver, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
            ::getsockname(receiver, reinterpret_cast<sockaddr*>(&any), &length) != 0) {
            why = "cannot bind a UDP socket";
        } else if (::setsockopt(receiver, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) !=
                   0) {
            why = "cannot join a multicast group on the loopback interface";
        } else if (::setsockopt(sender, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback) != 0 ||
                   ::setsockopt(sender, IPPROTO_IP, IP_MULTICAST_LOOP, &on, sizeof on) != 0) {
            why = "cannot send multicast out of the loopback interface";
        } else {
            sockaddr_in group{};
            group.sin_family = AF_INET;
            // Both fields are in network byte order, so the port is copied without conversion.
            group.sin_port = any.sin_port;
            group.sin_addr = membership.imr_multiaddr;
            const char probe[] = "probe";
            if (::sendto(sender, probe, sizeof probe, 0, reinterpret_cast<sockaddr*>(&group), sizeof group) <
                0) {
                why = "no multicast route on the loopback interface";
            } else {
                pollfd wait{receiver, POLLIN, 0};
                // Waits up to two seconds. A timeout gives 0 and an error -1, and both count as
                // not working.
                works = ::poll(&wait, 1, 2000) == 1;
                if (!works) why = "multicast on the loopback interface does not come back";
            }
        }
    } else {
        why = "cannot open UDP sockets";
    }
    // Reached on each path, so a socket that did open is closed even if the other one failed.
    if (receiver >= 0) ::close(receiver);
    if (sender >= 0) ::close(sender);
    return works;
}

// Wraps the difference into plus or minus half a quantum, so that positions on either side of a
// bar line count as close. fmod keeps the sign of a - b: for 4.01 and 7.99 with quantum 4 it gives
// -3.98, which becomes 0.02.
double phaseDifference(double a, double b, double quantum) {
    const double difference = std::fmod(a - b, quantum);
    if (difference > quantum / 2) return difference - quantum;
    if (difference < -quantum / 2) return difference + quantum;
    return difference;
}

// Two Link clocks in one process find each other on the loopback interface and share tempo, beat
// phase and a quantised start.
TEST(LinkSessionTest, TwoClocksOnLoopbackAgreeOnTempoAndBeat) {
    std::string why;
    if (!loopbackMulticastWorks(why)) GTEST_SKIP() << "Link session test skipped: " << why;

    InterfaceBase host(0, 2);
    host.engineRate = 48000;
    MasterClockLink first(&host, 120.0f);
    // The clocks begin with different tempos, so that agreement can come only from the session.
    MasterClockLink second(&host, 97.0f);
    ClockTest::Lists firstLists;
    ClockTest::Lists secondLists;
    // Sleeps about as long as 256 frames last at 48 kHz, 5,333 microseconds, so that the blocks
    // keep pace with the real time the session runs on.
    auto step = [&] {
        firstLists.process(first, 256);
        secondLists.process(second, 256);
        std::this_thread::sleep_for(std::chrono::microseconds(5333));
    };
    // Steps both clocks until `done` holds or the time is up.
    auto until = [&](auto done, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before stepping, so one that already holds costs no block.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
        }
        return true;
    };

    first.setSessionEnabled(true);
    second.setSessionEnabled(true);
    // Discovery runs separately in each direction, so both clocks have to see a peer before the
    // tempo is changed.
    ASSERT_TRUE(until([&] { return first.sessionPeerCount() > 0 && second.sessionPeerCount() > 0; },
                      std::chrono::seconds(10)))
        << "the clocks did not find each other";

    first.setTempo(133.0f);
    ASSERT_TRUE(until([&] { return std::abs(second.getTempo() - 133.0f) < 0.01f; }, std::chrono::seconds(5)))
        << "tempo " << second.getTempo();
    EXPECT_NEAR(first.getTempo(), 133.0f, 0.01f);

    // Phases are compared within a bar of 4 beats, because Link aligns the phase and not the
    // absolute beat count.
    for (int i = 0; i < 20; ++i) {
        step();
        // One block is 0.0118 beats at 133 bpm; the clocks read the session a moment apart.
        EXPECT_NEAR(phaseDifference(first.sessionBlockStart().beats, second.sessionBlockStart().beats, 4.0),
                    0.0, 0.02);
    }

    // With a peer, a start from beat 5 waits for the session's next bar and begins at beat 4.
    first.setPosition(BeatTickTime(5, 0));
    // Applies the position before the start is requested.
    step();
    first.start();
    ASSERT_TRUE(until([&] { return first.playing; }, std::chrono::seconds(5)));
    // The tolerance of 0.05 beats is about four blocks at 133 bpm.
    EXPECT_NEAR(first.blockStart.beats, 4.0, 0.05);
    EXPECT_NEAR(phaseDifference(first.sessionBlockStart().beats, second.sessionBlockStart().beats, 4.0), 0.0,
                0.02);

    // Leaving the session is seen by the peer (other Link programs on this machine may stay).
    const std::size_t peers = second.sessionPeerCount();
    first.setSessionEnabled(false);
    EXPECT_FALSE(first.isSessionEnabled());
    EXPECT_TRUE(until([&] { return second.sessionPeerCount() < peers; }, std::chrono::seconds(10)));
}

} // namespace
