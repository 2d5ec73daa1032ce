// The MIDI port providers: the ALSA sequencer against a sequencer client of the test's own (skipped on
// machines without /dev/snd/seq), the sequencer's absence, the scripted provider's FIFO input, two
// providers joined as one, and the JACK MIDI input.
#include "platform/midi/MidiPorts.h"
#include "platform/midi/AlsaSequencerPorts.h"
#include "platform/midi/JackMidiPorts.h"
#include "platform/midi/ScriptedMidiPorts.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace OV::PLATFORM {
namespace {

// Both permissions matter because TestClient opens the sequencer for input and output. A device
// node that exists but may not be opened by this user counts as no sequencer, and the ALSA tests
// then skip instead of failing.
bool haveSequencer() {
    return ::access("/dev/snd/seq", R_OK | W_OK) == 0;
}

// A macro and not a function, because GTEST_SKIP returns from the function it is expanded in:
// inside a helper it would end the helper and the test body would run on.
#define SKIP_WITHOUT_SEQUENCER()                                                                             \
    if (!haveSequencer())                                                                                    \
    GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing; load snd-seq to run this)"

// Collects what a provider delivers on its own thread. The mutex guards the fields while data may
// still arrive; the tests read them without it only after waitFor has seen what they sent.
class RecordingSink : public MidiInputSink {
public:
    void shortMessage(uint32_t word) override {
        std::lock_guard<std::mutex> hold(mutex);
        words.push_back(word);
        signal.notify_all();
    }
    void longData(const uint8_t* bytes, std::size_t count) override {
        std::lock_guard<std::mutex> hold(mutex);
        // Chunks are joined end to end, so a test can compare the whole byte stream no matter how
        // it was split; largestChunk is the one trace of the splitting.
        data.insert(data.end(), bytes, bytes + count);
        largestChunk = std::max(largestChunk, count);
        signal.notify_all();
    }
    // The predicate runs with the mutex held, so it may read the fields directly but must not lock
    // the mutex itself. The answer is the predicate's last value after at most five seconds, so a
    // lost message fails the test and does not hang it.
    template <class Pred> bool waitFor(Pred pred) {
        std::unique_lock<std::mutex> hold(mutex);
        return signal.wait_for(hold, std::chrono::seconds(5), pred);
    }

    std::mutex mutex;
    std::condition_variable signal;
    std::vector<uint32_t> words;
    std::vector<uint8_t> data;
    std::size_t largestChunk = 0;
};

// Counts returned buffers in a plain int without a lock; the stream test reads it on its own
// thread straight after queue().
class NoStreamSink : public MidiStreamSink {
public:
    void bufferDone(MidiStreamBuffer*) override { ++done; }
    int done = 0;
};

// The reverse of the other sequencer tests: this one runs only where the device is missing.
// Listing must answer zero and opening must answer null, without an exception or a crash.
TEST(MidiPorts, WithoutASequencerThereAreNoPortsAndNoError) {
    if (haveSequencer()) GTEST_SKIP() << "this machine has an ALSA sequencer";
    AlsaSequencerPorts alsa;
    EXPECT_FALSE(alsa.available());
    EXPECT_EQ(alsa.portCount(MidiDirection::input), 0u);
    EXPECT_EQ(alsa.portCount(MidiDirection::output), 0u);
    std::string name;
    EXPECT_FALSE(alsa.portName(MidiDirection::input, 0, name));
    RecordingSink sink;
    NoStreamSink streamSink;
    EXPECT_EQ(alsa.openInput(0, &sink), nullptr);
    EXPECT_EQ(alsa.openStream(0, &streamSink), nullptr);
    EXPECT_EQ(alsa.openPort(0), nullptr);
    // Nothing is checked after this call; the test asks only that a handler can be set, and the
    // provider destroyed with it, when there is no sequencer.
    alsa.setPortsChangedHandler([] {});
}

TEST(MidiPorts, TheScriptFifoIsAnInputTakingRawBytes) {
    const char* base = std::getenv("OV_TEST_TMP");
    const std::string folder = base ? base : "/tmp";
    ::mkdir(folder.c_str(), 0755);
    // The process id keeps test runs going on at the same time apart. A leftover of the same name
    // is unlinked first, since mkfifo fails on a path that exists.
    const std::string fifo = folder + "/midi-script-" + std::to_string(::getpid());
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::setenv("OV_MIDI_SCRIPT", fifo.c_str(), 1);
    // The variable is set only around this call, so the provider has to take the path while it is
    // being created, and providers made by later tests do not see it.
    auto provider = createMidiPortProvider();
    ::unsetenv("OV_MIDI_SCRIPT");
    ASSERT_EQ(provider->portCount(MidiDirection::input), 1u);
    std::string name;
    ASSERT_TRUE(provider->portName(MidiDirection::input, 0, name));
    EXPECT_EQ(name, "Script");
    RecordingSink sink;
    auto input = provider->openInput(0, &sink);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->start());

    // One system exclusive message of 6000 bytes, F0 to F7 with data bytes below 0x80 between, and
    // a three-byte note-on put in front: 6003 bytes in all.
    std::vector<uint8_t> bytes(6000, 0x11);
    bytes[0] = 0xF0;
    bytes.back() = 0xF7;
    const uint8_t note[] = {0x90, 0x3C, 0x64};
    bytes.insert(bytes.begin(), note, note + 3);
    // Opening a FIFO for writing blocks until some reader has it open, so this line also waits for
    // the provider's reading thread.
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
    EXPECT_TRUE(sink.waitFor([&] { return sink.data.size() >= bytes.size(); }));
    // Equality of the whole vector shows that nothing was lost, doubled or reordered across the
    // chunks.
    EXPECT_EQ(sink.data, bytes);
    EXPECT_LE(sink.largestChunk, midiLongDataChunk);

    // Writers come and go: each one after the first is heard too, and none finds the FIFO without a
    // reader (which would end the writer with SIGPIPE; ignored here so that it shows as a failed write).
    ::signal(SIGPIPE, SIG_IGN);
    std::size_t expected = bytes.size();
    // Twenty writers, keys 0x3D to 0x50, each opening, writing three bytes and closing. The
    // expected total grows from 6003 to 6063 bytes.
    for (uint8_t key = 0x3D; key < 0x3D + 20; ++key) {
        const uint8_t off[] = {0x80, key, 0x00};
        const int again = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(again, 0);
        ASSERT_EQ(::write(again, off, sizeof off), ssize_t(sizeof off)) << "key " << int(key);
        ::close(again);
        expected += sizeof off;
    }
    EXPECT_TRUE(sink.waitFor([&] { return sink.data.size() >= expected; }));
    ASSERT_EQ(sink.data.size(), expected);
    // The stream ends with 80 50 00, so the second byte from the end is the last writer's key,
    // 0x3D + 19 = 0x50.
    EXPECT_EQ(sink.data[expected - 2], 0x3D + 19);
    // The port goes before the provider that opened it, and the provider before the path it reads
    // from is removed.
    input.reset();
    provider.reset();
    ::unlink(fifo.c_str());
}

// A sequencer client of the test's own with one readable and one writable port.
class TestClient {
public:
    TestClient() {
        // Mode 0 is blocking, which lets the stream test wait in snd_seq_event_input for its note.
        snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0);
        snd_seq_set_client_name(seq, "Halvion Test Peer");
        client = snd_seq_client_id(seq);
        // The read capabilities let others subscribe to what this port sends, so a provider can
        // list it as an input; the write capabilities make it an output. One port therefore serves
        // the tests of both directions.
        port = snd_seq_create_simple_port(seq, "Peer",
                                          SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                              SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    ~TestClient() { snd_seq_close(seq); }
    // Finds the peer by its port name and answers the port count when it is not there, so callers
    // check the result against portCount before they use it.
    uint32_t indexIn(MidiPortProvider& provider, MidiDirection direction) {
        const uint32_t count = provider.portCount(direction);
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            if (provider.portName(direction, i, name) && name == "Peer") return i;
        }
        return count;
    }

    snd_seq_t* seq = nullptr;
    int client = -1;
    int port = -1;
};

TEST(AlsaSequencer, OurClientIsSeenAndANoteArrives) {
    SKIP_WITHOUT_SEQUENCER();
    AlsaSequencerPorts alsa;
    ASSERT_TRUE(alsa.available());
    std::string listing;
    // The provider has to exist by now, since a sequencer client is listed only while it is open.
    // Error output is merged in so that a failing aconnect shows in the test's message.
    if (FILE* aconnect = ::popen("aconnect -l 2>&1", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, aconnect))
            listing += line;
        ::pclose(aconnect);
    }
    EXPECT_NE(listing.find("'Orvalis'"), std::string::npos) << listing;

    TestClient peer;
    const uint32_t index = peer.indexIn(alsa, MidiDirection::input);
    ASSERT_LT(index, alsa.portCount(MidiDirection::input));
    RecordingSink sink;
    auto input = alsa.openInput(index, &sink);
    ASSERT_NE(input, nullptr);
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    snd_seq_ev_set_noteon(&event, 0, 60, 100);
    snd_seq_ev_set_source(&event, peer.port);
    // Addressed to the port's subscribers and to no fixed destination: the note arrives only if
    // openInput has really subscribed to the peer's port.
    snd_seq_ev_set_subs(&event);
    // Direct delivery bypasses the sequencer's queues, and the output call below bypasses the
    // client's buffer, so no drain is needed.
    snd_seq_ev_set_direct(&event);
    snd_seq_event_output_direct(peer.seq, &event);
    ASSERT_TRUE(sink.waitFor([&] { return !sink.words.empty(); }));
    // The status is in the lowest byte: 0x90 is note-on for channel 0, 0x3C is note 60 and 0x64 is
    // velocity 100.
    EXPECT_EQ(sink.words[0], 0x643C90u);
}

TEST(AlsaSequencer, StreamOutputArrivesAtItsTick) {
    SKIP_WITHOUT_SEQUENCER();
    AlsaSequencerPorts alsa;
    TestClient peer;
    const uint32_t index = peer.indexIn(alsa, MidiDirection::output);
    ASSERT_LT(index, alsa.portCount(MidiDirection::output));
    NoStreamSink done;
    auto stream = alsa.openStream(index, &done);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->restart());
    // Taken right after the restart, because the buffer's ticks count from there; time lost
    // between the two lines would shift the measured result.
    const auto started = std::chrono::steady_clock::now();
    // The delta in ticks, the stream id and the packed note-on. With no tempo set, the test
    // expects 50 ticks to last 50 ms.
    const uint32_t words[3] = {50, 0, 0x643C90};
    MidiStreamBuffer buffer{reinterpret_cast<const uint8_t*>(words), 12, nullptr};
    ASSERT_TRUE(stream->queue(&buffer));
    // The buffer is expected back before queue() returns, well ahead of the note's time, so being
    // done means taken over and not yet played.
    EXPECT_EQ(done.done, 1);
    snd_seq_event_t* event = nullptr;
    ASSERT_GE(snd_seq_event_input(peer.seq, &event), 0);
    const auto arrived = std::chrono::steady_clock::now();
    EXPECT_EQ(event->type, SND_SEQ_EVENT_NOTEON);
    const double ms = std::chrono::duration<double, std::milli>(arrived - started).count();
    // Accepts 48 to 52 ms, so a note sent at once fails as surely as a late one.
    EXPECT_NEAR(ms, 50.0, 2.0);
}

} // namespace
} // namespace OV::PLATFORM

namespace OV::PLATFORM {
namespace {

// Short messages and the times they were given.
class TimedSink : public MidiInputSink {
public:
    // Records time 0 for a message that comes without one. The test uses no zero times, so a
    // provider that drops the driver's time shows up in the comparison.
    void shortMessage(uint32_t word) override { received.emplace_back(word, 0); }
    void longData(const uint8_t*, std::size_t) override {}
    void shortMessageAt(uint32_t word, uint64_t time) override { received.emplace_back(word, time); }
    std::vector<std::pair<uint32_t, uint64_t>> received;
};

// Two providers as one: the first one's ports, then the second one's, each opened at its own provider,
// with identities that tell the providers apart; a port that goes from the first moves the second's down.
TEST(JoinedMidiPorts, TheFirstProvidersPortsComeFirstAndEachOpensAtItsOwn) {
    auto first = std::make_unique<ScriptedMidiPorts>();
    auto second = std::make_unique<ScriptedMidiPorts>();
    // The joined provider takes ownership below; these plain pointers keep the script's calls
    // within reach and are valid only while it lives.
    ScriptedMidiPorts* system = first.get();
    ScriptedMidiPorts* extra = second.get();
    system->addPort(MidiDirection::input, "A");
    system->addPort(MidiDirection::input, "B");
    system->addPort(MidiDirection::output, "X");
    extra->addPort(MidiDirection::input, "C");
    JoinedMidiPorts joined(std::move(first), std::move(second));

    // Asks for one index past the count on purpose, so each expected list ends in "-" for the name
    // that must be refused.
    const auto names = [&](MidiDirection direction) {
        std::vector<std::string> all;
        const uint32_t count = joined.portCount(direction);
        for (uint32_t i = 0; i < count + 1; ++i) {
            std::string name;
            all.push_back(joined.portName(direction, i, name) ? name : "-");
        }
        return all;
    };
    EXPECT_EQ(names(MidiDirection::input), (std::vector<std::string>{"A", "B", "C", "-"}));
    EXPECT_EQ(names(MidiDirection::output), (std::vector<std::string>{"X", "-"}));
    joined.portCount(MidiDirection::input);
    // Each scripted provider starts its own numbering at 1, so identities passed on unchanged
    // could collide. Three distinct values for A, B and C show that the joined provider separates
    // them; 0 stands for no port.
    std::set<uint64_t> identities;
    for (uint32_t i = 0; i < 3; ++i)
        identities.insert(joined.portIdentity(MidiDirection::input, i));
    EXPECT_EQ(identities.size(), 3u);
    EXPECT_EQ(identities.count(0), 0u);
    EXPECT_EQ(joined.portIdentity(MidiDirection::input, 3), 0u);

    RecordingSink sink;
    // Index 2 follows the first provider's two inputs, so it has to reach index 0 of the second,
    // the index the script sends to below.
    auto c = joined.openInput(2, &sink);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->start());
    extra->sendShort(0, 0x403C90);
    extra->flush();
    ASSERT_TRUE(sink.waitFor([&] { return !sink.words.empty(); }));
    EXPECT_EQ(sink.words, (std::vector<uint32_t>{0x403C90}));
    c.reset();

    // B goes: C is the second input now.
    system->removePort(MidiDirection::input, 1);
    EXPECT_EQ(names(MidiDirection::input), (std::vector<std::string>{"A", "C", "-"}));
    // Index 2 was C's before the removal; now just 0 and 1 exist, so it must open nothing.
    EXPECT_EQ(joined.openInput(2, &sink), nullptr);
}

// The JACK MIDI input delivers only while attached, opened and started, with the time the driver gives
// each message; one opener at a time, and nothing reaches a sink after its port is gone.
TEST(JackMidiPorts, TheInputDeliversWhileOpenAndStartedWithTheDriversTimes) {
    // One instance is shared by the whole process, so the test has to leave it detached at the
    // end.
    JackMidiInput& input = JackMidiInput::instance();
    JackMidiPorts provider;
    int changes = 0;
    provider.setPortsChangedHandler([&] { ++changes; });
    EXPECT_EQ(provider.portCount(MidiDirection::input), 0u);
    input.attach();
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(provider.portCount(MidiDirection::input), 1u);
    EXPECT_EQ(provider.portCount(MidiDirection::output), 0u);
    std::string name;
    ASSERT_TRUE(provider.portName(MidiDirection::input, 0, name));
    EXPECT_EQ(name, "JACK MIDI In");
    const uint64_t identity = provider.portIdentity(MidiDirection::input, 0);
    EXPECT_NE(identity, 0u);

    TimedSink sink, other;
    // Each delivery has its own word and time, 10 to 60, so the final comparison tells exactly
    // which ones got through: 30 and 50.
    input.deliver(0x403C90, 10); // nobody has it open
    auto port = provider.openInput(0, &sink);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(provider.openInput(0, &other), nullptr);
    input.deliver(0x403C91, 20); // open, not started
    ASSERT_TRUE(port->start());
    input.deliver(0x403C92, 30);
    port->stop();
    // Dropped and not held back: after the second start the sink must receive 50 without this one.
    input.deliver(0x403C93, 40);
    ASSERT_TRUE(port->start());
    input.deliver(0x403C94, 50);
    port.reset();
    input.deliver(0x403C95, 60);
    EXPECT_EQ(sink.received, (std::vector<std::pair<uint32_t, uint64_t>>{{0x403C92, 30}, {0x403C94, 50}}));
    EXPECT_TRUE(other.received.empty());

    // Attached again: another port for the driver, which lets go of the old one.
    input.detach();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(provider.portCount(MidiDirection::input), 0u);
    input.attach();
    ASSERT_EQ(provider.portCount(MidiDirection::input), 1u);
    EXPECT_NE(provider.portIdentity(MidiDirection::input, 0), identity);
    input.detach();
    input.detach(); // already gone: no news
    // Attach and detach were each heard twice; the repeated detach adds nothing.
    EXPECT_EQ(changes, 4);
}

} // namespace
} // namespace OV::PLATFORM
