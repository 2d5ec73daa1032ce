// How late the built program plays a note, as a musician hears it: from the moment the note's bytes enter
// the scripted MIDI input (or a key goes down) to the first sounding frame of the program's output. Over a
// private jackd both moments are frames of JACK's clock, read by a probe client of the test's own: the
// bytes are written from the probe's cycle and dated by its first frame (the program, upstream of the
// probe, has made that cycle already), a key press by jack_frame_time as it leaves for the X server, and the
// sound by the cycle's first frame plus the index of the first loud sample at the probe's input. Over ALSA's
// file device, which runs as fast as the program renders, by the blocks the file holds. Both start as a new
// user does: the first start's dialog closed with OK, the MIDI input on. Beside them, what else a JACK user
// meets: the first start's routing, a server that goes away and comes back, and buffer-size changes.
#include "ProgramRun.h"

#include "testing/GuiTestHarness.h"
#include "testing/JackTestServer.h"

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using OV::APPTEST::ProgramRun;
using OV::APPTEST::waitFor;
using OV::APPTEST::WindowInfo;
namespace fs = std::filesystem;

// The settings dialog's OK, at its place in the dialog.
constexpr int okX = 453, okY = 323;
// Notes measured at each setting; the median decides, so one that a loaded machine delayed does not.
constexpr int notesPerRun = 7;
// The periods a note may take from its arrival to its sound. The sanitizer tree's program (unoptimised,
// instrumented) starts its notes up to four periods later than the normal tree's, as measured here.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t allowedPeriods = 3 + 4;
#else
constexpr int64_t allowedPeriods = 3;
#endif

// The first start as a new user meets it: the settings dialog (the database notice dismissed), OK, the
// main window.
std::optional<WindowInfo> passTheFirstStart(ProgramRun& run, const std::function<bool()>& deviceOpen) {
    const auto dialog =
        run.waitForWindow([](const WindowInfo& w) { return w.title.rfind("Audio", 0) == 0; }, 60s);
    EXPECT_TRUE(dialog.has_value()) << run.errorOutput();
    if (!dialog) return std::nullopt;
    EXPECT_TRUE(waitFor(deviceOpen, 10s)) << "no device opened while the dialog shows";
    // Kept for a person to look at: the dialog as the new user saw it.
    run.screenshot(*dialog, "latency-first-dialog");
    ProgramRun::click(*dialog, okX, okY);
    const auto window =
        run.waitForWindow([](const WindowInfo& w) { return w.title == "Halvion - Orvalis"; }, 30s);
    EXPECT_TRUE(window.has_value()) << run.errorOutput();
    // The sound database's notice, which waits for the dialog to close.
    const auto isBox = [](const WindowInfo& w) { return w.title == "Halvion" && w.height < 300; };
    for (auto limit = 20000ms; const auto box = run.waitForWindow(isBox, limit); limit = 1000ms) {
        ProgramRun::key("Return");
        std::this_thread::sleep_for(300ms);
    }
    return window;
}

// What the test's JACK clients share: the client library, opened at run time as the program opens it, and
// a client with one port whose cycles run `process`.
class JackTestClient {
public:
    JackTestClient(const JackTestClient&) = delete;
    JackTestClient& operator=(const JackTestClient&) = delete;
    bool ready() const { return active; }

protected:
    JackTestClient(const char* name, const char* portName, const char* portType, unsigned long flags,
                   JackProcessCallback process, void* arg) {
        library = dlopen("libjack.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        bind(clientOpen, "jack_client_open");
        bind(clientClose, "jack_client_close");
        bind(portRegister, "jack_port_register");
        bind(portBuffer, "jack_port_get_buffer");
        bind(setProcess, "jack_set_process_callback");
        bind(activate, "jack_activate");
        bind(lastFrameTime, "jack_last_frame_time");
        if (!clientOpen || !clientClose || !portRegister || !portBuffer || !setProcess || !activate ||
            !lastFrameTime)
            return;
        {
            OV::TESTING::JackOpenTurn turn;
            client = clientOpen(name, JackNoStartServer, nullptr);
        }
        if (!client) return;
        port = portRegister(client, portName, portType, flags, 0);
        if (!port || setProcess(client, process, arg) != 0) {
            clientClose(client);
            client = nullptr;
        }
    }
    ~JackTestClient() { close(); }
    // Each derived destructor calls this first: the client's cycles use the derived object's members,
    // which are gone before the base destructor runs.
    void close() {
        if (client) clientClose(client);
        client = nullptr;
        active = false;
    }
    // Called last by each derived constructor, once its own state is set: from then on cycles run.
    void start() { active = client && activate(client) == 0; }
    template <class F> void bind(F& slot, const char* name) {
        slot = reinterpret_cast<F>(dlsym(library, name));
    }

    void* library = nullptr;
    decltype(&::jack_client_open) clientOpen = nullptr;
    decltype(&::jack_client_close) clientClose = nullptr;
    decltype(&::jack_port_register) portRegister = nullptr;
    decltype(&::jack_port_get_buffer) portBuffer = nullptr;
    decltype(&::jack_set_process_callback) setProcess = nullptr;
    decltype(&::jack_activate) activate = nullptr;
    decltype(&::jack_last_frame_time) lastFrameTime = nullptr;
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    bool active = false;
};

// A JACK client of the test: one input port, whose first sounding frame after arm() it notes on JACK's
// frame clock.
class JackProbe : public JackTestClient {
public:
    JackProbe()
        : JackTestClient("halvion-probe", "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, &JackProbe::process,
                         this) {
        bind(connect, "jack_connect");
        bind(frameTime, "jack_frame_time");
        if (!connect || !frameTime) return;
        start();
    }
    ~JackProbe() { close(); }

    bool listenTo(const std::string& output) {
        return connect(client, output.c_str(), "halvion-probe:in") == 0;
    }
    // Writes the bytes into `fifo` from the probe's next cycle and arms it, noting that cycle's first
    // frame in `sent`: both moments of a measurement are then frames of cycles the server ran, however
    // late a loaded machine runs them.
    void sendFromNextCycle(int fifo, std::vector<uint8_t> bytes) {
        onset.store(-1);
        sent.store(-1);
        pendingFifo = fifo;
        pendingBytes = std::move(bytes);
        pending.store(true);
    }
    std::atomic<int64_t> sent{-1};
    void arm() {
        onset.store(-1);
        armed.store(true);
    }
    jack_nframes_t now() const { return frameTime(client); }
    // Cycles in a row without sound.
    std::atomic<int> silentCycles{0};
    std::atomic<int64_t> onset{-1};
    // The longest run of silent frames since watchGaps() (a held note's gaps).
    void watchGaps() {
        silentRun.store(0);
        longestGap.store(0);
    }
    std::atomic<int64_t> longestGap{0};

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackProbe*>(arg);
        const auto* samples = static_cast<const float*>(self->portBuffer(self->port, frames));
        if (!samples) return 0;
        jack_nframes_t loud = frames;
        int64_t run = self->silentRun.load(), longest = self->longestGap.load();
        for (jack_nframes_t i = 0; i < frames; ++i) {
            const bool sounding = std::fabs(samples[i]) > 1e-5f;
            if (sounding && loud == frames && std::fabs(samples[i]) > 1e-3f) loud = i;
            run = sounding ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        self->silentRun.store(run);
        self->longestGap.store(longest);
        if (loud == frames) {
            self->silentCycles.fetch_add(1);
            self->sendIfPending();
            return 0;
        }
        self->silentCycles.store(0);
        if (self->armed.exchange(false)) self->onset.store(int64_t(self->lastFrameTime(self->client) + loud));
        self->sendIfPending();
        return 0;
    }
    void sendIfPending() {
        if (!pending.load()) return;
        pending.store(false);
        if (::write(pendingFifo, pendingBytes.data(), pendingBytes.size()) != ssize_t(pendingBytes.size()))
            return;
        sent.store(int64_t(lastFrameTime(client)));
        armed.store(true);
    }

    decltype(&::jack_connect) connect = nullptr;
    decltype(&::jack_frame_time) frameTime = nullptr;
    std::atomic<bool> armed{false};
    std::atomic<int64_t> silentRun{0};
    std::atomic<bool> pending{false};
    int pendingFifo = -1;
    std::vector<uint8_t> pendingBytes;
};

// A JACK MIDI client of the test: one MIDI output port. It runs before the program in the server's graph
// (the program reads its port), so a message and its sound are frames of the same clock.
//
// A message written in a cycle that the program misses (a loaded machine, the sanitizer tree's slowed
// program) is gone: JACK hands each cycle's MIDI to that cycle's readers only. So the client writes the
// message at the first frame of every cycle until stop(), and notes the first such frame in `sent`; a
// note on arms the probe listening to the program at that first write. A note on repeated until its sound
// is heard, and a note off repeated until silence, play as one note and its end.
class JackMidiSender : public JackTestClient {
public:
    explicit JackMidiSender(JackProbe& listener)
        : JackTestClient("halvion-midi-sender", "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput,
                         &JackMidiSender::process, this),
          probe(listener) {
        bind(clearBuffer, "jack_midi_clear_buffer");
        bind(writeEvent, "jack_midi_event_write");
        if (!clearBuffer || !writeEvent) return;
        start();
    }
    ~JackMidiSender() { close(); }

    static constexpr const char* portName = "halvion-midi-sender:out";
    void sendEveryCycle(std::vector<uint8_t> bytes, bool arm) {
        std::lock_guard<std::mutex> hold(message);
        sent.store(-1);
        pendingBytes = std::move(bytes);
        pendingArm = arm;
        sending = true;
    }
    void stop() {
        std::lock_guard<std::mutex> hold(message);
        sending = false;
    }
    std::atomic<int64_t> sent{-1};

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackMidiSender*>(arg);
        void* buffer = self->portBuffer(self->port, frames);
        if (!buffer) return 0;
        self->clearBuffer(buffer);
        // The test thread holds the lock only to change the message: a cycle that meets it sends nothing.
        std::unique_lock<std::mutex> hold(self->message, std::try_to_lock);
        if (!hold.owns_lock() || !self->sending) return 0;
        if (self->writeEvent(buffer, 0, self->pendingBytes.data(), self->pendingBytes.size()) != 0) return 0;
        if (self->sent.load() >= 0) return 0;
        if (self->pendingArm) self->probe.arm();
        self->sent.store(int64_t(self->lastFrameTime(self->client)));
        return 0;
    }

    JackProbe& probe;
    decltype(&::jack_midi_clear_buffer) clearBuffer = nullptr;
    decltype(&::jack_midi_event_write) writeEvent = nullptr;
    std::mutex message;
    bool sending = false;
    std::vector<uint8_t> pendingBytes;
    bool pendingArm = false;
};

// The program's first output port on the server.
std::string firstProgramOutput(const OV::TESTING::JackTestServer& server) {
    std::string out;
    server.run("jack_lsp", &out);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Orvalis:Out", 0) == 0) return line;
    return {};
}

template <class T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class ProgramLatency : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
        ASSERT_TRUE(fs::exists(OV_HALVION_PROGRAM)) << OV_HALVION_PROGRAM;
    }
};

// C3 from the MIDI input sounds within three periods of the bytes' arrival, at every period a JACK user
// may choose.
TEST_P(ProgramLatency, AMidiNoteSoundsWithinThreePeriodsOverJack) {
    const unsigned period = GetParam();
    OV::TESTING::JackTestServer server("latency", period);
    ASSERT_TRUE(server.ready) << server.log();
    server.makeDefault();
    ProgramRun run;
    run.setEnv("JACK_DEFAULT_SERVER", server.name);
    ASSERT_TRUE(run.start());
    const auto window = passTheFirstStart(run, [&] { return !firstProgramOutput(server).empty(); });
    ASSERT_TRUE(window.has_value());

    JackProbe probe;
    ASSERT_TRUE(probe.ready());
    const std::string output = firstProgramOutput(server);
    ASSERT_TRUE(probe.listenTo(output)) << output;

    // A writer of the MIDI FIFO of the probe's own (the program reads whatever any writer sends).
    const int fifo = ::open(run.midiFifo().c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    std::vector<int64_t> latencies;
    for (int note = 0; note < notesPerRun; ++note) {
        // Silence first (the last note's release has ended), then the note at an uneven moment.
        ASSERT_TRUE(waitFor([&] { return probe.silentCycles.load() > 48000 / int(period) / 10; }, 10s));
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + 3700 * note));
        probe.sendFromNextCycle(fifo, {0x90, 48, 100});
        ASSERT_TRUE(waitFor([&] { return probe.onset.load() >= 0; }, 5s)) << "no sound from note " << note;
        latencies.push_back(
            int64_t(int32_t(jack_nframes_t(probe.onset.load()) - jack_nframes_t(probe.sent.load()))));
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(run.sendMidi({0x80, 48, 0}));
    }
    const int64_t typical = median(latencies);
    std::printf("period %u: MIDI note-to-sound latencies in frames %s\n", period,
                ::testing::PrintToString(latencies).c_str());
    EXPECT_GE(typical, 0) << ::testing::PrintToString(latencies);
    EXPECT_LT(typical, allowedPeriods * int64_t(period)) << ::testing::PrintToString(latencies);

    // The computer keyboard's "Z" (C3), pressed through XTEST into the main window: measured from the
    // moment the press leaves for the X server, so the way through X counts in. The window gets the
    // keyboard as a user gives it: a click into it.
    ProgramRun::click(*window, window->width / 2, window->height - 40);
    ProgramRun::key("ctrl+n");
    std::this_thread::sleep_for(300ms);
    OV::TESTING::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    const unsigned z = input.keycodeOf(0x7a);
    ASSERT_NE(z, 0u);
    std::vector<int64_t> keyLatencies;
    for (int note = 0; note < notesPerRun; ++note) {
        ASSERT_TRUE(waitFor([&] { return probe.silentCycles.load() > 48000 / int(period) / 10; }, 10s));
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + 3700 * note));
        probe.arm();
        const jack_nframes_t sent = probe.now();
        input.key(z, true);
        input.sync();
        ASSERT_TRUE(waitFor([&] { return probe.onset.load() >= 0; }, 5s)) << "no sound from key " << note;
        keyLatencies.push_back(int64_t(int32_t(jack_nframes_t(probe.onset.load()) - sent)));
        std::this_thread::sleep_for(100ms);
        input.key(z, false);
        input.sync();
    }
    std::printf("period %u: key-to-sound latencies in frames %s\n", period,
                ::testing::PrintToString(keyLatencies).c_str());
    // The way through the X server and the program's main loop is the machine's and takes its share
    // beside the audio path's three periods.
    constexpr int64_t xPathFrames = 48000 * 15 / 1000;
    EXPECT_LT(median(keyLatencies), allowedPeriods * int64_t(period) + xPathFrames)
        << ::testing::PrintToString(keyLatencies);
    ::close(fifo);

    EXPECT_TRUE(ProgramRun::requestClose(*window));
    const auto exitCode = run.waitForExit(5s);
    ASSERT_TRUE(exitCode.has_value()) << run.errorOutput();
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Periods, ProgramLatency, ::testing::Values(64u, 256u, 1024u),
                         [](const auto& info) { return std::to_string(info.param) + "Frames"; });

// The program's JACK MIDI input, as a JACK user plays it from the patchbay: on a first start it is there
// beside the audio outputs and on without a visit to the MIDI page, and C3 from a JACK MIDI client sounds
// within three periods of the frame the client gave it.
TEST(ProgramJackMidi, ANoteFromAJackMidiClientSoundsWithinThreePeriods) {
    if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
    constexpr unsigned period = 256;
    OV::TESTING::JackTestServer server("jackmidi", period);
    ASSERT_TRUE(server.ready) << server.log();
    server.makeDefault();
    ProgramRun run;
    run.setEnv("JACK_DEFAULT_SERVER", server.name);
    ASSERT_TRUE(run.start());
    const auto window = passTheFirstStart(run, [&] { return !firstProgramOutput(server).empty(); });
    ASSERT_TRUE(window.has_value());

    std::string ports;
    server.run("jack_lsp -t", &ports);
    EXPECT_NE(ports.find("Orvalis:MIDI In\n\t8 bit raw midi"), std::string::npos) << ports;
    JackProbe probe;
    ASSERT_TRUE(probe.ready());
    const std::string output = firstProgramOutput(server);
    ASSERT_TRUE(probe.listenTo(output)) << output;
    JackMidiSender sender(probe);
    ASSERT_TRUE(sender.ready());
    ASSERT_EQ(server.run(std::string("jack_connect ") + JackMidiSender::portName + " 'Orvalis:MIDI In'"), 0);

    std::vector<int64_t> latencies;
    for (int note = 0; note < notesPerRun; ++note) {
        ASSERT_TRUE(waitFor([&] { return probe.silentCycles.load() > 48000 / int(period) / 10; }, 10s))
            << "no silence before note " << note << ": " << run.errorOutput();
        sender.stop();
        std::this_thread::sleep_for(std::chrono::microseconds(20000 + 3700 * note));
        sender.sendEveryCycle({0x90, 48, 100}, true);
        ASSERT_TRUE(waitFor([&] { return probe.onset.load() >= 0 && sender.sent.load() >= 0; }, 5s))
            << "no sound from note " << note << ": " << run.errorOutput();
        sender.stop();
        latencies.push_back(
            int64_t(int32_t(jack_nframes_t(probe.onset.load()) - jack_nframes_t(sender.sent.load()))));
        std::this_thread::sleep_for(100ms);
        sender.sendEveryCycle({0x80, 48, 0}, false);
    }
    const int64_t typical = median(latencies);
    std::printf("period %u: JACK MIDI note-to-sound latencies in frames %s\n", period,
                ::testing::PrintToString(latencies).c_str());
    EXPECT_GE(typical, 0) << ::testing::PrintToString(latencies);
    EXPECT_LT(typical, allowedPeriods * int64_t(period)) << ::testing::PrintToString(latencies);

    EXPECT_TRUE(ProgramRun::requestClose(*window));
    const auto exitCode = run.waitForExit(5s);
    ASSERT_TRUE(exitCode.has_value()) << run.errorOutput();
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

// Over ALSA's file device: the note's first sounding frame lies within three of the device's periods of
// where the stream stood when the bytes were written. The file shows that place late: it holds what was
// written to the stream but for the stream's buffer (three periods), which the file plug-in keeps and
// writes out in chunks of that size. The device runs as fast as the program renders, so the periods that
// pass while the bytes travel from the FIFO to the host count here too.
TEST(ProgramLatencyAlsa, AMidiNoteSoundsWithinThreeBlocksOverTheFileDevice) {
    if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
    ProgramRun run;
    const fs::path played = run.useAlsaFile();
    ASSERT_TRUE(run.start());
    const auto window =
        passTheFirstStart(run, [&] { return fs::exists(played) && fs::file_size(played) > 0; });
    ASSERT_TRUE(window.has_value());

    constexpr uintmax_t frame = 8; // float stereo
    // The shared ALSA device's period: 10 ms at 48 kHz.
    constexpr uintmax_t block = 480 * frame;
    const auto onsetAfter = [&](uintmax_t at) { return OV::APPTEST::soundOnsetInFloatFrames(played, at); };
    std::vector<double> blocks;
    for (int note = 0; note < notesPerRun; ++note) {
        // The file is cut where each note starts; the last note's release must have ended before it.
        const uintmax_t quiet = fs::file_size(played);
        ASSERT_TRUE(waitFor([&] { return fs::file_size(played) > quiet + 20 * block; }, 10s));
        const uintmax_t before = fs::file_size(played);
        ASSERT_TRUE(run.sendMidi({0x90, 48, 100}));
        std::optional<uintmax_t> onset;
        ASSERT_TRUE(waitFor([&] { return (onset = onsetAfter(before)).has_value(); }, 10s));
        blocks.push_back(double(*onset - before) / double(block));
        ASSERT_TRUE(run.sendMidi({0x80, 48, 0}));
        // Until the release has gone: a second of silence at the file's end.
        ASSERT_TRUE(waitFor(
            [&] {
                const uintmax_t size = fs::file_size(played);
                return size > *onset + 200 * block && !onsetAfter(size - 100 * block).has_value();
            },
            20s));
        fs::resize_file(played, 0);
    }
    std::printf("ALSA file device: note-to-sound latencies in blocks %s\n",
                ::testing::PrintToString(blocks).c_str());
    constexpr double bufferedPeriods = 3.0;
    EXPECT_LT(median(blocks), 3.0 + 2 * bufferedPeriods) << ::testing::PrintToString(blocks);

    EXPECT_TRUE(ProgramRun::requestClose(*window));
    const auto exitCode = run.waitForExit(5s);
    ASSERT_TRUE(exitCode.has_value()) << run.errorOutput();
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

// The program's ports and what each is connected to, as jack_lsp -c lists them.
std::string programConnections(const OV::TESTING::JackTestServer& server) {
    std::string out, kept;
    server.run("jack_lsp -c", &out);
    std::istringstream lines(out);
    bool own = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("   ", 0) != 0) own = line.rfind("Orvalis:", 0) == 0;
        if (own) kept += line + "\n";
    }
    return kept;
}

// A JACK user's first start: the outputs play on the system's playback ports at once. The server then
// goes away (the program keeps running and says so in its trace) and comes back: the program reconnects
// by itself, routed as before, and a note sounds again.
TEST(ProgramJack, TheFirstStartPlaysOnTheSystemPortsAndTheServerIsFollowedAwayAndBack) {
    if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
    OV::TESTING::JackTestServer server("follow");
    ASSERT_TRUE(server.ready) << server.log();
    server.makeDefault();
    ProgramRun run;
    run.setEnv("JACK_DEFAULT_SERVER", server.name);
    ASSERT_TRUE(run.start());
    const auto window = passTheFirstStart(run, [&] { return !firstProgramOutput(server).empty(); });
    ASSERT_TRUE(window.has_value());
    const std::string routed = programConnections(server);
    EXPECT_NE(routed.find("Out 1 - Halvion 1 L\n   system:playback_1\n"), std::string::npos) << routed;
    EXPECT_NE(routed.find("Out 2 - Halvion 1 R\n   system:playback_2\n"), std::string::npos) << routed;

    server.stop();
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(run.running()) << run.errorOutput();
    ASSERT_TRUE(server.restart()) << server.log();
    EXPECT_TRUE(waitFor([&] { return !firstProgramOutput(server).empty(); }, 10s)) << "not reconnected";
    EXPECT_EQ(programConnections(server), routed);

    JackProbe probe;
    ASSERT_TRUE(probe.ready());
    ASSERT_TRUE(probe.listenTo(firstProgramOutput(server)));
    ASSERT_TRUE(waitFor([&] { return probe.silentCycles.load() > 20; }, 10s));
    probe.arm();
    ASSERT_TRUE(run.sendMidi({0x90, 48, 100}));
    EXPECT_TRUE(waitFor([&] { return probe.onset.load() >= 0; }, 5s)) << "no sound after the return";
    ASSERT_TRUE(run.sendMidi({0x80, 48, 0}));

    EXPECT_TRUE(ProgramRun::requestClose(*window));
    const auto exitCode = run.waitForExit(5s);
    ASSERT_TRUE(exitCode.has_value()) << run.errorOutput();
    EXPECT_EQ(*exitCode, 0);
    const std::string errors = run.errorOutput();
    EXPECT_NE(errors.find("Jack: the JACK server went away"), std::string::npos) << errors;
}

// A note held from the MIDI input while the server's buffer size changes under it (256, 1024, 64, 512
// frames): after each change it plays on at its pitch (C3, 130.81 Hz, in jack_rec's recording, read by sox
// and measured by the test's own DFT), with no gap longer than two buffers.
TEST(ProgramJack, AHeldNotePlaysOnAtItsPitchWhileTheBufferSizeChanges) {
    if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
    OV::TESTING::JackTestServer server("bufsize");
    ASSERT_TRUE(server.ready) << server.log();
    server.makeDefault();
    ProgramRun run;
    run.setEnv("JACK_DEFAULT_SERVER", server.name);
    ASSERT_TRUE(run.start());
    const auto window = passTheFirstStart(run, [&] { return !firstProgramOutput(server).empty(); });
    ASSERT_TRUE(window.has_value());
    JackProbe probe;
    ASSERT_TRUE(probe.ready());
    const std::string output = firstProgramOutput(server);
    ASSERT_TRUE(probe.listenTo(output));
    probe.arm();
    ASSERT_TRUE(run.sendMidi({0x90, 48, 100}));
    ASSERT_TRUE(waitFor([&] { return probe.onset.load() >= 0; }, 5s));
    std::this_thread::sleep_for(200ms);

    unsigned previous = 256;
    for (const unsigned frames : {1024u, 64u, 512u}) {
        SCOPED_TRACE(frames);
        probe.watchGaps();
        ASSERT_EQ(server.run("jack_bufsize " + std::to_string(frames)), 0);
        std::this_thread::sleep_for(300ms);
        const fs::path file = run.home() / ("held-" + std::to_string(frames) + ".wav");
        ASSERT_EQ(server.run("jack_rec -f '" + file.string() + "' -d 1 '" + output + "'"), 0);
        // Two buffers; the sanitizer tree's slower program, which may miss cycles while the buffers
        // are short, as many more as its notes are allowed periods.
        EXPECT_LE(probe.longestGap.load(), (allowedPeriods - 1) * int64_t(std::max(previous, frames)));
        EXPECT_GT(OV::APPTEST::rmsLevel(file, 0.1, 0.8), 1e-3);
        EXPECT_NEAR(OV::APPTEST::peakFrequency(file, 0.1, 0.8), 130.81, 1.31);
        previous = frames;
    }
    ASSERT_TRUE(run.sendMidi({0x80, 48, 0}));
    EXPECT_TRUE(ProgramRun::requestClose(*window));
    const auto exitCode = run.waitForExit(5s);
    ASSERT_TRUE(exitCode.has_value()) << run.errorOutput();
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

} // namespace
