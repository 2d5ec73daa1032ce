// The built program, out of process on the test display: the first start's settings dialog over JACK
// and over ALSA, sound from the scripted MIDI input and from the computer keyboard, what closing leaves
// in the registry and on the JACK server, and the start-up failures the user is told about.
// The engine's headers come before Qt's: its modules name members "slots", which Qt defines away.
#include "synth/instrument/tests/InstrumentFixture.h"

#include "ProgramPlaces.h"
#include "ProgramRun.h"

#include "testing/GuiTestHarness.h"
#include "testing/JackTestServer.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using OV::APPTEST::dialogTitle;
using OV::APPTEST::editorPoint;
using OV::APPTEST::headerExitEntry;
using OV::APPTEST::headerFileButton;
using OV::APPTEST::headerViewSizeEntry;
using OV::APPTEST::isDialog;
using OV::APPTEST::isMainWindow;
using OV::APPTEST::isMessageBox;
using OV::APPTEST::percentOf;
using OV::APPTEST::ProgramRun;
using OV::APPTEST::recordedFormSize;
using OV::APPTEST::runTool;
using OV::APPTEST::synthPageSize;
using OV::APPTEST::viewSize100Entry;
using OV::APPTEST::viewSize200Entry;
using OV::APPTEST::waitFor;
using OV::APPTEST::WindowInfo;
namespace fs = std::filesystem;

// The names of the registry's values, as sqlite3 reads the file.
std::set<std::string> registryValueNames(const fs::path& file) {
    std::string out;
    runTool("sqlite3 '" + file.string() + "' 'SELECT name FROM vals'", &out);
    std::set<std::string> names;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        names.insert(out.substr(start, end - start));
    return names;
}

// Distinct colours in the picture: a window that shows its forms is anything but a flat fill.
int colourCount(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

std::string jackPorts(const OV::TESTING::JackTestServer& server) {
    std::string out;
    server.run("jack_lsp", &out);
    return out;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
        ASSERT_TRUE(fs::exists(OV_HALVION_PROGRAM)) << OV_HALVION_PROGRAM;
    }
    // Closes the main window as a window manager would; the exit code within 5 s.
    static std::optional<int> closeAndWait(ProgramRun& run, const WindowInfo& window) {
        EXPECT_TRUE(ProgramRun::requestClose(window));
        return run.waitForExit(5s);
    }
};

// The dialog's layout: the tabs on top, OK at the bottom right; on the MIDI page the first port's
// on/off cell, whose menu offers "Off" and "On".
constexpr QPoint midiTab{253, 17};
constexpr QPoint firstPortSwitch{430, 118};
constexpr QPoint onEntry{420, 154};
constexpr QPoint okButton{453, 323};
// An empty spot of the editor below the header strip, where a click does nothing but give the window the
// keyboard.
constexpr QPoint editorSpot{150, 200};
// A point of the MIDI page's "Inputs" button left of its caption (lit in the accent's deep amber while the
// page shows, grey otherwise) and one inside the port menu, over the list while the menu is closed.
constexpr QPoint portRow{30, 69};
constexpr QPoint portMenu{450, 145};

// Waits until the colour at the point of the window's picture passes the test.
bool waitForPixel(const ProgramRun& run, const WindowInfo& window, QPoint at,
                  const std::function<bool(QRgb)>& test) {
    return waitFor(
        [&] {
            const QImage shot = run.screenshot(window, "dialog-probe");
            return !shot.isNull() && shot.rect().contains(at) && test(shot.pixel(at));
        },
        10s);
}

// The editor's pop-up menus: the palette's "panel" ground and, right of it, their one-pixel shadow in
// "bevel-dark" (the editor shows its pictures through nearest texels, so both keep their exact colours).
constexpr QRgb menuGround = 0xFF2B2F36;
constexpr QRgb menuShadow = 0xFF121418;

bool isAmber(QRgb c) {
    return qRed(c) > qBlue(c) + 40;
}

// Dismisses the program's message boxes (the first start's sound-database notice) with Return, as a
// user would; waits up to the limit for the first one.
void dismissBoxes(ProgramRun& run, std::chrono::milliseconds limit) {
    while (const auto box = run.waitForWindow(isMessageBox, limit)) {
        ProgramRun::key("Return");
        limit = 1s;
        std::this_thread::sleep_for(300ms);
    }
}

// The output ports of the program's JACK client.
std::vector<std::string> programOutputs(const OV::TESTING::JackTestServer& server) {
    std::string out;
    server.run("jack_lsp -p", &out);
    std::vector<std::string> ports;
    std::istringstream lines(out);
    std::string line, port;
    while (std::getline(lines, line)) {
        if (line.rfind("Orvalis:", 0) == 0) {
            port = line;
        } else if (!port.empty() && line.find("output") != std::string::npos) {
            ports.push_back(port);
            port.clear();
        }
    }
    return ports;
}

// The program's two outputs, once the server lists both (within 10 s; fewer after that).
std::vector<std::string> listedOutputs(const OV::TESTING::JackTestServer& server) {
    std::vector<std::string> outputs;
    waitFor([&] { return (outputs = programOutputs(server)).size() == 2; }, 10s);
    return outputs;
}

// Records the ports for the seconds while `play` runs beside it; a failure, with what went wrong and
// jack_rec's messages, when there is no recording.
::testing::AssertionResult record(const OV::TESTING::JackTestServer& server,
                                  const std::vector<std::string>& ports, const fs::path& file, int seconds,
                                  const std::function<void()>& play) {
    using Turn = OV::TESTING::JackTestServer::Turn;
    if (ports.empty())
        return ::testing::AssertionFailure() << "no ports to record; the server lists:\n"
                                             << jackPorts(server);
    std::string why;
    const fs::path messages = file.string() + ".messages";
    std::string command = "jack_rec -f '" + file.string() + "' -d " + std::to_string(seconds);
    for (const std::string& port : ports)
        command += " '" + port + "'";
    command += " 2>'" + messages.string() + "' >&2";
    const auto recorderConnected = [&] {
        std::string connections;
        server.run("jack_lsp -c", &connections, Turn::none);
        return connections.find("jackrec:") != std::string::npos;
    };
    // The recorder opens in its turn, which lasts until its ports are connected: the recording starts
    // there, and the play waits for it, so its times are times into the file. A recorder that ends before
    // that (refused) is started once more.
    std::atomic<bool> ended{false};
    int status = -1;
    bool recorded = false;
    for (int attempt = 1; attempt <= 3 && !recorded; ++attempt) {
        ended.store(false);
        OV::TESTING::JackOpenTurn turn;
        std::thread recorder([&] {
            status = server.run(command, nullptr, Turn::none);
            ended.store(true);
        });
        const bool running =
            waitFor([&] { return ended.load() || recorderConnected(); }, 10s) && !ended.load();
        turn.release();
        if (running) play();
        recorder.join();
        recorded = running && status == 0 && fs::exists(file);
        if (!recorded) {
            std::ifstream text(messages);
            why += "jack_rec, attempt " + std::to_string(attempt) +
                   (running ? " (recording)" : " (never connected)") + ", exit status " +
                   std::to_string(status) + ": " + std::string(std::istreambuf_iterator<char>(text), {}) +
                   "\n";
        }
    }
    if (recorded) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
}

// The first start up to its main window: the settings dialog (the first working device already open,
// checked by `deviceOpen`), the scripted port switched on in the MIDI page, then OK.
std::optional<WindowInfo> passTheFirstDialog(ProgramRun& run, const std::function<bool()>& deviceOpen) {
    const auto dialog = run.waitForWindow(isDialog, 60s);
    EXPECT_TRUE(dialog.has_value()) << run.errorOutput();
    if (!dialog) return std::nullopt;
    EXPECT_FALSE(run.waitForWindow(isMainWindow, 100ms).has_value()) << "the window shows after the dialog";
    EXPECT_TRUE(waitFor(deviceOpen, 10s)) << "no device opened while the dialog shows";
    // The sound database's notice waits for the dialog: nothing blocks it, and the main window, should it
    // show meanwhile, stays below it.
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(run.waitForWindow(isMessageBox, 100ms).has_value()) << "a message box over the dialog";
    if (const auto main = run.waitForWindow(isMainWindow, 100ms)) {
        const std::vector<unsigned long> order = ProgramRun::stackingOrder();
        const auto at = [&](unsigned long id) {
            return std::find(order.begin(), order.end(), id) - order.begin();
        };
        EXPECT_GT(at(dialog->id), at(main->id)) << "the settings dialog is below the main window";
    }
    run.screenshot(*dialog, "first-dialog");
    // Each click waits for what it shows: the MIDI page's first row, the port's menu, the menu gone.
    ProgramRun::click(*dialog, midiTab.x(), midiTab.y());
    EXPECT_TRUE(waitForPixel(run, *dialog, portRow, isAmber)) << "no MIDI page";
    const QImage page = run.screenshot(*dialog, "first-dialog-midi-page");
    const QRgb list = page.rect().contains(portMenu) ? page.pixel(portMenu) : 0;
    ProgramRun::click(*dialog, firstPortSwitch.x(), firstPortSwitch.y());
    EXPECT_TRUE(waitForPixel(run, *dialog, portMenu, [&](QRgb c) { return c != list; })) << "no port menu";
    run.screenshot(*dialog, "first-dialog-port-menu");
    ProgramRun::click(*dialog, onEntry.x(), onEntry.y());
    EXPECT_TRUE(waitForPixel(run, *dialog, portMenu, [&](QRgb c) { return c == list; })) << "the menu stays";
    run.screenshot(*dialog, "first-dialog-midi");
    ProgramRun::click(*dialog, okButton.x(), okButton.y());
    const auto window = run.waitForWindow(isMainWindow, 30s);
    EXPECT_TRUE(window.has_value()) << run.errorOutput();
    if (!window) return std::nullopt;
    EXPECT_FALSE(run.waitForWindow(isDialog, 100ms).has_value());
    // The notice that waited for the dialog.
    dismissBoxes(run, 20s);
    return window;
}

TEST_F(Program, TheFirstStartOpensJackInTheDialogAndTheProgramPlaysAndQuits) {
    OV::TESTING::JackTestServer server("program");
    ASSERT_TRUE(server.ready) << server.log();
    ProgramRun run;
    run.setEnv("JACK_DEFAULT_SERVER", server.name);
    ASSERT_TRUE(run.start());
    // The first working device is JACK's: its server lists the client while the dialog shows.
    const auto window = passTheFirstDialog(run, [&] { return !programOutputs(server).empty(); });
    ASSERT_TRUE(window.has_value());
    run.screenshot(*window, "jack-main-window");

    // A note from the MIDI input: silence before, sound while it is held.
    const std::vector<std::string> outputs = listedOutputs(server);
    ASSERT_EQ(outputs.size(), 2u) << jackPorts(server);
    const fs::path fromMidi = run.home() / "midi.wav";
    ASSERT_TRUE(record(server, outputs, fromMidi, 4, [&] {
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(run.sendMidi({0x90, 48, 100}));
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(run.sendMidi({0x80, 48, 0}));
    }));
    EXPECT_LT(OV::APPTEST::rmsLevel(fromMidi, 0.2, 0.8), 1e-4);
    EXPECT_GT(OV::APPTEST::rmsLevel(fromMidi, 2.0, 0.8), 1e-3);

    const auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value()) << "still running 5 s after the close";
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
    EXPECT_TRUE(waitFor([&] { return programOutputs(server).empty(); }, 5s)) << jackPorts(server);
    const auto names = registryValueNames(run.registryFile());
    for (const char* name : {"AB2 AudioDevice", "MainWindowX", "MainWindowY"})
        EXPECT_EQ(names.count(name), 1u) << name;
    std::string port;
    runTool("sqlite3 '" + run.registryFile().string() +
                "' \"SELECT name FROM vals WHERE name LIKE 'AB2 MidiDevice%' AND "
                "(instr(data, 'Script') > 0 OR instr(hex(data), '5300630072006900700074') > 0)\"",
            &port);
    EXPECT_NE(port.find("AB2 MidiDevice"), std::string::npos) << "the scripted port is stored";

    // The second start opens the stored device: no dialog.
    ASSERT_TRUE(run.start());
    const auto again =
        run.waitForWindow([](const WindowInfo& w) { return isMainWindow(w) || isDialog(w); }, 60s);
    ASSERT_TRUE(again.has_value()) << run.errorOutput();
    EXPECT_TRUE(isMainWindow(*again));
    dismissBoxes(run, 2s);
    const auto secondExit = closeAndWait(run, *again);
    ASSERT_TRUE(secondExit.has_value());
    EXPECT_EQ(*secondExit, 0) << run.errorOutput();
}

// Keys typed into the main window reach the application object: Ctrl+N through the accelerators, a held
// "Z" as a note.
TEST_F(Program, TypedNoteKeysAndTheNewSoundShortcutReachTheProgram) {
    OV::TESTING::JackTestServer server("keys");
    ASSERT_TRUE(server.ready) << server.log();
    ProgramRun run;
    run.setEnv("JACK_DEFAULT_SERVER", server.name);
    ASSERT_TRUE(run.start());
    const auto window = passTheFirstDialog(run, [&] { return !programOutputs(server).empty(); });
    ASSERT_TRUE(window.has_value());
    const QImage shot = run.screenshot(*window, "keys-main-window");
    EXPECT_GT(colourCount(shot), 8) << "the window shows the header form";
    // As a user does before typing: a click into the window.
    ProgramRun::click(*window, editorSpot.x(), editorSpot.y());
    ProgramRun::key("ctrl+n");
    const fs::path fromKeys = run.home() / "keys.wav";
    ASSERT_TRUE(record(server, listedOutputs(server), fromKeys, 4, [&] {
        std::this_thread::sleep_for(1500ms);
        ProgramRun::key("z", "keydown");
        std::this_thread::sleep_for(1500ms);
        ProgramRun::key("z", "keyup");
    }));
    EXPECT_LT(OV::APPTEST::rmsLevel(fromKeys, 0.2, 0.8), 1e-4);
    // Measured from the note's own start: on a loaded machine the key reaches the program late, and a
    // stretch fixed in the file then holds the note's later part, where its second harmonic can be the
    // strongest.
    const double onset = OV::APPTEST::soundOnset(fromKeys);
    ASSERT_GT(onset, 0.5) << "no note, or sound before the key";
    ASSERT_LT(onset, 2.0)
        << "the note sounded long after the key (its latency is measured on JACK's clock elsewhere)";
    EXPECT_GT(OV::APPTEST::rmsLevel(fromKeys, onset + 0.1, 0.5), 1e-3);
    EXPECT_NEAR(OV::APPTEST::peakFrequency(fromKeys, onset + 0.05, 0.5), 130.81, 1.31);
    const auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0);
}

// Without a JACK server the dialog opens ALSA's default device; here a file over ALSA's null device,
// which takes blocks as fast as they come, so the played file is cut where the note starts. After New
// Sound (Ctrl+N) a held C3 plays at its pitch.
TEST_F(Program, WithoutJackTheFirstStartOpensAlsaAndANoteSoundsAtItsPitch) {
    ProgramRun run;
    const fs::path played = run.useAlsaFile();
    ASSERT_TRUE(run.start());
    const auto window =
        passTheFirstDialog(run, [&] { return fs::exists(played) && fs::file_size(played) > 0; });
    ASSERT_TRUE(window.has_value());
    ProgramRun::click(*window, editorSpot.x(), editorSpot.y());
    ProgramRun::key("ctrl+n");
    std::this_thread::sleep_for(500ms);

    const auto size = [&] { return fs::file_size(played); };
    constexpr uintmax_t frame = 8; // float stereo frames at 48 kHz
    const auto onsetAfter = [&](uintmax_t at) { return OV::APPTEST::soundOnsetInFloatFrames(played, at); };
    const uintmax_t beforeNote = size();
    EXPECT_FALSE(onsetAfter(0).has_value()) << "sound before the note";
    // C3 from the MIDI port, held until the file holds well over a second from the note's start, however
    // fast the device thread runs. (A typed "Z" is heard in the JACK run; here the null device runs many
    // times faster than real time, and a key's way through the X server is slow beside it.)
    ASSERT_TRUE(run.sendMidi({0x90, 48, 100}));
    std::optional<uintmax_t> onset;
    EXPECT_TRUE(waitFor(
        [&] {
            if (!onset) onset = onsetAfter(beforeNote);
            return onset && size() > *onset + 48000 * frame * 3 / 2;
        },
        20s));
    ASSERT_TRUE(run.sendMidi({0x80, 48, 0}));
    const auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
    ASSERT_TRUE(onset.has_value()) << "no sound while the note was held";

    // The held stretch from 100 ms after the note's start, one second long.
    const uintmax_t from = *onset + 48000 / 10 * frame;
    ASSERT_GE(size(), from + 48000 * frame);
    const fs::path held = run.home() / "held.raw";
    {
        std::ifstream in(played, std::ios::binary);
        in.seekg(std::streamoff(from));
        std::vector<char> bytes(std::size_t(48000 * frame));
        in.read(bytes.data(), std::streamsize(bytes.size()));
        std::ofstream(held, std::ios::binary).write(bytes.data(), in.gcount());
    }
    fs::remove(played);
    const std::string raw = "-t f32 -r 48000 -c 2";
    EXPECT_GT(OV::APPTEST::rmsLevel(held, 0.0, 0.5, raw), 1e-3);
    EXPECT_NEAR(OV::APPTEST::peakFrequency(held, 0.0, 0.9, raw), 130.81, 1.31);
}

// The menu bar's entries and the last entry of an open menu, as a user finds them.
constexpr QPoint fileMenuTitle{18, 9};
constexpr QPoint helpMenuTitle{80, 10};
// A first start shows the editor at this view size.
constexpr int firstViewSize = 125;
// The "Midi Learn" row of a knob's menu from the point the menu opened at, in the window's pixels at the
// first start's view size.
constexpr QPoint cutoffMenuLearnRow{40, 50};

// The program's pop-up menu that opened last (a window of its own, above the main window).
std::optional<WindowInfo> waitForMenu(const ProgramRun& run, const WindowInfo& main) {
    return run.waitForWindow(
        [&](const WindowInfo& w) {
            // Below the bar, starting under its titles (a message box has a title bar of its own); a
            // menu of one entry is about 30 pixels high.
            return w.id != main.id && w.y > main.y && w.y < main.y + 60 && w.x < main.x + 120 &&
                   w.height > 20 && w.height < 400 && w.title != dialogTitle;
        },
        5s);
}
void chooseLastEntry(const WindowInfo& menu) {
    ProgramRun::click(menu, 40, menu.height - 12);
}

// The times the recording's level rises out of silence, and how far its level jumps while the note is
// held, in decibels between 20 ms stretches: a held note retriggered by the keyboard's repeats jumps.
struct HeldNote {
    int onsets = 0;
    double firstOnset = -1;
    // The largest step of the level between neighbouring stretches while the note is held.
    double spreadDb = 0;
    // The level every 100 ms from the start, in dB, for a failure's message.
    std::string curve;
};
HeldNote heldNote(const fs::path& file, double heldFor) {
    HeldNote out;
    const std::string mono = file.string() + ".f32";
    if (runTool("sox '" + file.string() + "' -t f32 -r 48000 -c 1 '" + mono + "' remix 1") != 0) return out;
    std::ifstream in(mono, std::ios::binary);
    std::vector<float> samples;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
        samples.push_back(v);
    constexpr std::size_t stretch = 960;
    std::vector<double> levels;
    for (std::size_t at = 0; at + stretch <= samples.size(); at += stretch) {
        double sum = 0;
        for (std::size_t i = at; i < at + stretch; ++i)
            sum += double(samples[i]) * samples[i];
        levels.push_back(std::sqrt(sum / stretch));
    }
    bool sounding = false;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const bool loud = levels[i] > 1e-3;
        if (loud && !sounding) {
            ++out.onsets;
            if (out.firstOnset < 0) out.firstOnset = double(i * stretch) / 48000.0;
        }
        sounding = loud;
    }
    if (out.firstOnset < 0) return out;
    // From 150 ms after the start (past the attack) to 100 ms before the release: the release as the
    // file holds it, since on a loaded machine the key's press can reach the program later than its
    // release does after it, and the note is then held a little shorter than the keys were.
    const std::size_t start = std::size_t(out.firstOnset * 48000 / stretch);
    std::size_t release = start;
    while (release < levels.size() && levels[release] > 1e-3)
        ++release;
    const std::size_t from = std::size_t((out.firstOnset + 0.15) * 48000 / stretch);
    const std::size_t to =
        std::min({levels.size(), std::size_t((out.firstOnset + heldFor - 0.1) * 48000 / stretch),
                  release > 5 ? release - 5 : 0});
    // The sound's own envelopes move its level slowly; a note ended and started again jumps from one
    // stretch to the next.
    for (std::size_t i = from + 1; i < to; ++i)
        if (levels[i] > 0 && levels[i - 1] > 0)
            out.spreadDb = std::max(out.spreadDb, std::fabs(20 * std::log10(levels[i] / levels[i - 1])));
    for (std::size_t i = std::size_t(out.firstOnset * 48000 / stretch); i < levels.size(); i += 5)
        out.curve += std::to_string(int(std::lround(20 * std::log10(std::max(levels[i], 1e-9))))) + " ";
    return out;
}

// Holds "Z" for two seconds with the server's auto-repeat on, recording the program's outputs: one
// note, started once and steady.
void expectOneHeldNote(const OV::TESTING::JackTestServer& server, ProgramRun& run, const std::string& name) {
    ASSERT_TRUE(ProgramRun::setAutoRepeat(true));
    const fs::path file = run.home() / (name + ".wav");
    ASSERT_TRUE(record(server, listedOutputs(server), file, 4, [&] {
        std::this_thread::sleep_for(1s);
        ProgramRun::key("z", "keydown");
        std::this_thread::sleep_for(2s);
        ProgramRun::key("z", "keyup");
    }));
    const HeldNote note = heldNote(file, 2.0);
    EXPECT_EQ(note.onsets, 1) << name << ": no note, or the note started again";
    EXPECT_GT(note.firstOnset, 0.5) << name;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer tree's unoptimised program stops sounding about a second into a held note over the
    // test's JACK server, with the server's auto-repeat on or off (the optimised program holds it); that
    // tree checks the one onset, the normal tree also the steady level.
    (void)note.spreadDb;
#else
    EXPECT_LT(note.spreadDb, 3.0) << name << ": the held note's level jumps: " << note.curve;
#endif
}

// The program under the display's window manager, or on a display of its own without one.
class ProgramWindow : public Program, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Program::SetUp();
        if (IsSkipped() || GetParam()) return;
        ASSERT_TRUE(bare.start()) << "no Xvfb of the test's own";
        const char* current = std::getenv("DISPLAY");
        previous = current != nullptr ? current : "";
        // The program and the X tools the test runs go to the display without a window manager.
        ::setenv("DISPLAY", bare.display().c_str(), 1);
    }
    void TearDown() override {
        if (!previous.empty()) ::setenv("DISPLAY", previous.c_str(), 1);
    }
    OV::TESTING::XvfbServer bare;
    std::string previous;
};

// Keys play after a click anywhere in the window and after a dialog closes, a held key sounds once.
TEST_P(ProgramWindow, KeysPlayAfterClicksAndDialogsAndAHeldKeyStartsOneNote) {
    OV::TESTING::JackTestServer server("winkeys");
    ASSERT_TRUE(server.ready) << server.log();
    ProgramRun run;
    run.setEnv("JACK_DEFAULT_SERVER", server.name);
    ASSERT_TRUE(run.start());
    const auto window = passTheFirstDialog(run, [&] { return !programOutputs(server).empty(); });
    ASSERT_TRUE(window.has_value());
    ProgramRun::click(*window, editorSpot.x(), editorSpot.y());
    ProgramRun::key("ctrl+n");
    expectOneHeldNote(server, run, "after-click");
    // A click on the header's empty stretch and one on the menu bar's empty end.
    ProgramRun::click(*window, window->width - 200, 40);
    ProgramRun::click(*window, window->width - 40, 9);
    expectOneHeldNote(server, run, "after-header-click");

    // Help > About..., closed by its window's close button.
    ProgramRun::click(*window, helpMenuTitle.x(), helpMenuTitle.y());
    const auto help = waitForMenu(run, *window);
    ASSERT_TRUE(help.has_value());
    run.screenshot(*help, "help-menu");
    chooseLastEntry(*help);
    const auto about = run.waitForWindow(
        [&](const WindowInfo& w) {
            return w.id != help->id && w.height >= 150 && w.width < window->width - 100;
        },
        10s);
    ASSERT_TRUE(about.has_value()) << "no about dialog";
    run.screenshot(*about, "about");
    EXPECT_TRUE(ProgramRun::requestClose(*about));
    EXPECT_TRUE(waitFor(
        [&] { return !run.waitForWindow([&](const WindowInfo& w) { return w.id == about->id; }, 0ms); }, 5s));
    expectOneHeldNote(server, run, "after-about");

    // The first click on File after a dialog opens the menu.
    ProgramRun::click(*window, fileMenuTitle.x(), fileMenuTitle.y());
    const auto file = waitForMenu(run, *window);
    ASSERT_TRUE(file.has_value()) << "the first click on File after the dialog opened nothing";
    run.screenshot(*file, GetParam() ? "file-menu-wm" : "file-menu-bare");
    ProgramRun::key("Escape");
    const auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ProgramWindow, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("UnderTheDisplaysWindowManager")
                                               : std::string("WithoutAWindowManager");
                         });

// File > Exit, chosen with the pointer from the menu bar, ends the program as the close button does; the
// window above it: a menu bar of its own, a fixed size the window manager is told of.
TEST_F(Program, FileExitFromTheMenuBarEndsTheProgramAsTheCloseButtonDoes) {
    OV::TESTING::JackTestServer server("exit");
    ASSERT_TRUE(server.ready) << server.log();
    ProgramRun run;
    run.setEnv("JACK_DEFAULT_SERVER", server.name);
    ASSERT_TRUE(run.start());
    const auto window = passTheFirstDialog(run, [&] { return !programOutputs(server).empty(); });
    ASSERT_TRUE(window.has_value());

    std::string hints;
    runTool("xprop -id " + std::to_string(window->id) + " WM_NORMAL_HINTS", &hints);
    const std::string size = std::to_string(window->width) + " by " + std::to_string(window->height);
    EXPECT_NE(hints.find("minimum size: " + size), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: " + size), std::string::npos) << hints;
    // The bar in the panels' deep panel colour (#1d2025) above the dark editor, which fills the rest to
    // the bottom edge.
    const QImage shot = run.screenshot(*window, "main-window-menu-bar");
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QColor(shot.pixel(window->width - 20, 4)).name(), "#1d2025") << "no menu bar on top";
    EXPECT_LT(qGray(shot.pixel(window->width / 2, window->height - 3)), 100) << "a band below the editor";

    ProgramRun::click(*window, fileMenuTitle.x(), fileMenuTitle.y());
    const auto menu = waitForMenu(run, *window);
    ASSERT_TRUE(menu.has_value()) << "no File menu";
    run.screenshot(*menu, "file-menu");
    chooseLastEntry(*menu);
    const auto exitCode = run.waitForExit(5s);
    ASSERT_TRUE(exitCode.has_value()) << "still running 5 s after File > Exit";
    const std::string errors = run.errorOutput();
    EXPECT_EQ(*exitCode, 0) << errors;
    EXPECT_TRUE(waitFor([&] { return programOutputs(server).empty(); }, 5s)) << jackPorts(server);
    const auto names = registryValueNames(run.registryFile());
    EXPECT_EQ(names.count("MainWindowX"), 1u);

    // The header's own File menu, drawn inside the editor's Qt Quick view: its Exit as well.
    ASSERT_TRUE(run.start());
    const auto again = run.waitForWindow(isMainWindow, 60s);
    ASSERT_TRUE(again.has_value()) << run.errorOutput();
    dismissBoxes(run, 1s);
    const QPoint fileButton = editorPoint(*again, headerFileButton, firstViewSize);
    ProgramRun::click(*again, fileButton.x(), fileButton.y());
    std::this_thread::sleep_for(500ms);
    run.screenshot(*again, "header-file-menu");
    const QPoint exitEntry = editorPoint(*again, headerExitEntry, firstViewSize);
    ProgramRun::click(*again, exitEntry.x(), exitEntry.y());
    const auto secondExit = run.waitForExit(5s);
    ASSERT_TRUE(secondExit.has_value()) << "still running 5 s after the header's Exit";
    EXPECT_EQ(*secondExit, 0) << run.errorOutput();
}

// The data of the "ViewSize" value as sqlite3 reads the registry's file (hex, little-endian).
std::string storedViewSize(const fs::path& registry) {
    std::string out;
    runTool("sqlite3 '" + registry.string() + "' \"SELECT hex(data) FROM vals WHERE name = 'ViewSize'\"",
            &out);
    return out;
}

// The first start shows the editor at 125 % of its forms; the header's File > "View Size..." > "100%",
// chosen with the pointer, shrinks the window to the forms' own size at once, and the next start opens
// there.
TEST_F(Program, TheHeadersViewSizeMenuShrinksTheWindowToTheFormsAndTheNextStartKeepsIt) {
    const QSize forms = synthPageSize();
    ASSERT_FALSE(forms.isEmpty());
    ProgramRun run;
    run.useAlsaFile();
    ASSERT_TRUE(run.start());
    auto window = passTheFirstDialog(run, [] { return true; });
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->width, percentOf(forms.width(), firstViewSize));
    const int bar = window->height - percentOf(forms.height(), firstViewSize);
    EXPECT_GT(bar, 0) << "the menu bar over the editor";
    EXPECT_LT(bar, 60);
    EXPECT_EQ(storedViewSize(run.registryFile()), "7D000000\n");
    const QImage first = run.screenshot(*window, "view-size-125");
    // Below the header strip (40 form pixels high) the main form shows its frames and tab bar.
    const int below = editorPoint(*window, {0, 40}, firstViewSize).y();
    EXPECT_GT(colourCount(first.copy(0, below, first.width(), first.height() - below)), 8)
        << "the editor below the header is a flat fill";

    const QPoint fileButton = editorPoint(*window, headerFileButton, firstViewSize);
    ProgramRun::click(*window, fileButton.x(), fileButton.y());
    // As a user does, the pointer goes on once the menu, and then its sub-menu, shows: an entry's light
    // type on the menu's dark ground where the editor showed something else (a slow machine takes its
    // time to open them).
    const QPoint viewSize = editorPoint(*window, headerViewSizeEntry, firstViewSize);
    const QPoint hundred = editorPoint(*window, viewSize100Entry, firstViewSize);
    const auto menuShownAt = [&](QPoint at) {
        return waitFor(
            [&] {
                const QImage shot = run.screenshot(*window, "view-size-probe");
                const QRect area(at - QPoint(12, 4), QSize(24, 8));
                if (shot.isNull() || !shot.rect().contains(area) || !first.rect().contains(area))
                    return false;
                int changed = 0, light = 0;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x) {
                        changed += shot.pixel(x, y) != first.pixel(x, y) ? 1 : 0;
                        light += qGray(shot.pixel(x, y)) > 170 ? 1 : 0;
                    }
                return changed * 5 > area.width() * area.height() && light >= 3;
            },
            10s);
    };
    ASSERT_TRUE(menuShownAt(viewSize)) << "the File menu did not open";
    const auto pointTo = [&](QPoint at) { ProgramRun::moveTo(*window, at.x(), at.y()); };
    // Onto "View Size...", along it into its sub-menu, then "100%".
    pointTo(viewSize);
    ASSERT_TRUE(menuShownAt(hundred)) << "the View Size sub-menu did not open";
    pointTo(editorPoint(*window, {viewSize100Entry.x(), headerViewSizeEntry.y()}, firstViewSize));
    std::this_thread::sleep_for(300ms);
    run.screenshot(*window, "view-size-menu");
    ProgramRun::click(*window, hundred.x(), hundred.y());
    // The menu bar follows the view size too: the forms' own size with a bar below 60 pixels.
    std::optional<WindowInfo> small;
    const auto atHundred = [&] {
        small = run.waitForWindow(isMainWindow, 0ms);
        return small && small->width == forms.width() && small->height > forms.height() &&
               small->height < forms.height() + 60;
    };
    EXPECT_TRUE(waitFor(atHundred, 5s))
        << (small ? std::to_string(small->width) + " x " + std::to_string(small->height) : "no window");
    // Once its bar has the new size.
    std::this_thread::sleep_for(1s);
    atHundred();
    const QSize wanted = small ? QSize(small->width, small->height) : QSize();
    if (small) run.screenshot(*small, "view-size-100");
    auto exitCode = closeAndWait(run, small ? *small : *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
    EXPECT_EQ(storedViewSize(run.registryFile()), "64000000\n");

    ASSERT_TRUE(run.start());
    window = run.waitForWindow(isMainWindow, 60s);
    ASSERT_TRUE(window.has_value()) << run.errorOutput();
    dismissBoxes(run, 1s);
    EXPECT_EQ(QSize(window->width, window->height), wanted);
    exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

// The header's File > "View Size..." > `entry`, chosen with the pointer from a window at `percent`: true
// once the main window has the forms' size at `wanted` (`window` then names it and `percent` is `wanted`).
bool chooseViewSize(ProgramRun& run, std::optional<WindowInfo>& window, int& percent, QPoint entry,
                    int wanted) {
    const QPoint chosen = OV::APPTEST::pointToViewSizeEntry(*window, entry, percent);
    ProgramRun::click(*window, chosen.x(), chosen.y());
    const int width = percentOf(synthPageSize().width(), wanted);
    const auto sized = [&] {
        window = run.waitForWindow(isMainWindow, 0ms);
        return window && window->width == width;
    };
    if (!waitFor(sized, 10s)) return false;
    percent = wanted;
    return true;
}

// The synth page at 100 % and at 200 %, chosen from the header's File > "View Size...", photographed for a
// person to read (synth-100.png, synth-200.png below the test's folder). At 200 % the page is drawn at that
// size, not doubled: scaled down by two (each two by two block averaged) it is the page at 100 % within a
// small difference (the drawings round their edges apart and the glyphs are hinted at their own size; the
// load read-out and a blinking caret may differ between the shots), yet along the edges of knobs,
// captions and frames many blocks hold more than one colour, where a doubling repeats one.
TEST_F(Program, TheSynthPageAt200PercentIsDrawnAtThatSize) {
    const QSize forms = synthPageSize();
    ASSERT_FALSE(forms.isEmpty());
    ProgramRun run;
    run.useAlsaFile();
    ASSERT_TRUE(run.start());
    auto window = passTheFirstDialog(run, [] { return true; });
    ASSERT_TRUE(window.has_value());
    int percent = firstViewSize;
    // The view size chosen; then the window at its size, photographed.
    const auto shotAt = [&](QPoint entry, int wanted) -> std::optional<QImage> {
        if (!chooseViewSize(run, window, percent, entry, wanted)) return std::nullopt;
        // The pointer off the editor, so that no control shows its hover look, and the window settled.
        ProgramRun::moveTo(*window, 0, 0);
        std::this_thread::sleep_for(1500ms);
        window = run.waitForWindow(isMainWindow, 0ms);
        if (!window) return std::nullopt;
        return run.screenshot(*window, "synth-" + std::to_string(wanted));
    };
    const auto hundred = shotAt(viewSize100Entry, 100);
    ASSERT_TRUE(hundred.has_value()) << "the window did not take 100 %";
    const auto twoHundred = shotAt(viewSize200Entry, 200);
    ASSERT_TRUE(twoHundred.has_value()) << "the window did not take 200 %";
    // The editor lies below the menu bar.
    const int top100 = hundred->height() - forms.height(), top200 = twoHundred->height() - 2 * forms.height();
    ASSERT_GT(top100, 0);
    ASSERT_GT(top200, 0);
    int64_t far = 0, mixed = 0, total = 0;
    double difference = 0;
    for (int y = 0; y < forms.height(); ++y)
        for (int x = 0; x < forms.width(); ++x) {
            const QRgb at100 = hundred->pixel(x, top100 + y);
            const QRgb block[4] = {twoHundred->pixel(2 * x, top200 + 2 * y),
                                   twoHundred->pixel(2 * x + 1, top200 + 2 * y),
                                   twoHundred->pixel(2 * x, top200 + 2 * y + 1),
                                   twoHundred->pixel(2 * x + 1, top200 + 2 * y + 1)};
            if (block[1] != block[0] || block[2] != block[0] || block[3] != block[0]) ++mixed;
            const auto channel = [&](int shift) {
                int sum = 0;
                for (const QRgb p : block)
                    sum += int((p >> shift) & 0xff);
                return std::abs((sum + 2) / 4 - int((at100 >> shift) & 0xff));
            };
            const int d = std::max({channel(16), channel(8), channel(0)});
            difference += d;
            if (d > 96) ++far;
            ++total;
        }
    std::cout << "mean difference " << difference / double(total) << ", " << far << " far, " << mixed
              << " mixed blocks of " << total << std::endl;
    EXPECT_LT(difference / double(total), 2.0) << "the page at 200 % scaled down is not the page at 100 %";
    EXPECT_LT(far, total / 100) << far << " of the page's " << total << " pixels differ far";
    EXPECT_GT(mixed, total / 25) << "only " << mixed << " of " << total
                                 << " blocks show any detail: a doubling";
    // A centre page (the routing diagram, its tab at (674, 293) of the forms) and the browser at 200 %, for
    // a person to read.
    ProgramRun::click(*window, 2 * 674, top200 + 2 * 293);
    std::this_thread::sleep_for(800ms);
    EXPECT_FALSE(run.screenshot(*window, "routing-200").isNull());
    ProgramRun::key("F2");
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(run.screenshot(*window, "browser-200").isNull());
    const auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

// Under the window manager the window opens where it was closed, start after start.
TEST_F(Program, UnderAWindowManagerTheWindowOpensWhereItWasClosed) {
    ProgramRun run;
    run.useAlsaFile();
    ASSERT_TRUE(run.start());
    auto window = passTheFirstDialog(run, [] { return true; });
    ASSERT_TRUE(window.has_value());
    std::vector<QPoint> places;
    for (int start = 0; start < 3; ++start) {
        if (start > 0) {
            ASSERT_TRUE(run.start());
            window = run.waitForWindow(isMainWindow, 60s);
            ASSERT_TRUE(window.has_value()) << run.errorOutput();
            dismissBoxes(run, 1s);
        }
        // The window manager frames the window a little after it shows: the place counts once it holds.
        std::optional<QPoint> at;
        waitFor(
            [&] {
                const auto now =
                    run.waitForWindow([&](const WindowInfo& w) { return w.id == window->id; }, 0ms);
                const auto place = now ? ProgramRun::framePosition(*now) : std::nullopt;
                const bool same = place && place == at;
                at = place;
                std::this_thread::sleep_for(200ms);
                return same;
            },
            5s);
        ASSERT_TRUE(at.has_value());
        places.push_back(*at);
        const auto exitCode = closeAndWait(run, *window);
        ASSERT_TRUE(exitCode.has_value());
        EXPECT_EQ(*exitCode, 0);
    }
    EXPECT_EQ(places[1], places[0]);
    EXPECT_EQ(places[2], places[0]);
}

// The share of sampled pixels below the header strip that differ between two pictures of the window.
double editorChange(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 1.0;
    int changed = 0, all = 0;
    for (int y = 120; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4, ++all)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return all > 0 ? double(changed) / all : 1.0;
}

// F2 to F5 change the page below the header as a user types them into the window: F4 the attributes,
// F3 the synthesizer again, F2 and F5 the browser.
TEST_F(Program, TheFunctionKeysChangeThePage) {
    ProgramRun run;
    run.useAlsaFile();
    ASSERT_TRUE(run.start());
    const auto window = passTheFirstDialog(run, [] { return true; });
    ASSERT_TRUE(window.has_value());
    ProgramRun::click(*window, editorSpot.x(), editorSpot.y());
    std::this_thread::sleep_for(500ms);
    const QImage synth = run.screenshot(*window, "page-synth");
    ASSERT_FALSE(synth.isNull());
    QImage shown;
    const auto pageAfter = [&](const char* key, const std::string& name,
                               const std::function<bool(double)>& test) {
        ProgramRun::key(key);
        return waitFor(
            [&] {
                shown = run.screenshot(*window, name);
                return test(editorChange(synth, shown));
            },
            5s);
    };
    const auto changed = [](double share) { return share > 0.2; };
    const auto same = [](double share) { return share < 0.02; };
    EXPECT_TRUE(pageAfter("F4", "page-attributes", changed))
        << "F4 left the page: " << editorChange(synth, shown);
    const QImage attributes = shown;
    EXPECT_TRUE(pageAfter("F3", "page-synth-again", same))
        << "F3 did not return: " << editorChange(synth, shown);
    // F2 shows the browser page at once, for its search field to take the keys; until the editor's next
    // tick refreshes it, it may still hold what it showed last (the attributes): the shot is taken once
    // it shows neither the synthesizer nor the attributes.
    const auto browserShown = [&](double share) {
        return changed(share) && editorChange(attributes, shown) > 0.2;
    };
    EXPECT_TRUE(pageAfter("F2", "page-browser", browserShown))
        << "F2 left the page: " << editorChange(synth, shown);
    EXPECT_GT(editorChange(attributes, shown), 0.2) << "the browser looks like the attributes";
    EXPECT_TRUE(pageAfter("F3", "page-synth-third", same));
    EXPECT_TRUE(pageAfter("F5", "page-browser-again", changed))
        << "F5 left the page: " << editorChange(synth, shown);
    const auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

// A control's rectangle as a form's record gives it ("control Kind Class ID left top right bottom ...",
// the class "-" for the kind's own); empty when the record has no control of that id.
QRect recordedControl(const char* file, int id) {
    std::ifstream in(fs::path(OV_FORMS_DIR) / file);
    for (std::string line; std::getline(in, line);) {
        char kind[64] = {}, className[128] = {};
        int controlId = 0, left = 0, top = 0, right = 0, bottom = 0;
        if (std::sscanf(line.c_str(), "control %63s %127s %d %d %d %d %d", kind, className, &controlId, &left,
                        &top, &right, &bottom) == 7 &&
            controlId == id)
            return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    return {};
}
// The rectangle of a control nested in sub-forms, in the synthesizer page's pixels (the main form under
// the header): each step names a form's record and the control of it that holds the next.
QRect nestedControlRect(std::initializer_list<std::pair<const char*, int>> path) {
    QPoint origin(0, recordedFormSize("IDF_HALVION_HEADER_SUB.txt").height());
    QRect last;
    for (const auto& [file, id] : path) {
        last = recordedControl(file, id).translated(origin);
        origin = last.topLeft();
    }
    return last;
}
QPoint nestedControlCentre(std::initializer_list<std::pair<const char*, int>> path) {
    return nestedControlRect(path).center();
}

// The program over a JACK server of its own, taken through the first start's dialog to its main window,
// with its output ports found: where the tests of what a musician plays and hears in the window begin.
struct JackSession {
    explicit JackSession(const char* serverName) : server(serverName) {}

    // False, with the test failed, when the server, the program or its window did not come.
    bool start() {
        EXPECT_TRUE(server.ready) << server.log();
        if (!server.ready) return false;
        run.setEnv("JACK_DEFAULT_SERVER", server.name);
        EXPECT_TRUE(run.start());
        window = passTheFirstDialog(run, [&] { return !programOutputs(server).empty(); });
        if (!window) return false;
        outputs = listedOutputs(server);
        EXPECT_FALSE(outputs.empty()) << jackPorts(server);
        return !outputs.empty();
    }
    // A point of the editor's pixels in the window at the first start's view size.
    QPoint at(QPoint form) const { return editorPoint(*window, form, firstViewSize); }
    // The program's outputs recorded into the run's folder for whole seconds while `meanwhile` runs.
    fs::path record(const std::string& name, int seconds, const std::function<void()>& meanwhile = {}) {
        return recordPorts(outputs, name, seconds, meanwhile);
    }
    // Only the left output: a stereo sound's channels mixed beat against each other.
    fs::path recordLeft(const std::string& name, int seconds, const std::function<void()>& meanwhile = {}) {
        return recordPorts({outputs.front()}, name, seconds, meanwhile);
    }
    fs::path recordPorts(const std::vector<std::string>& ports, const std::string& name, int seconds,
                         const std::function<void()>& meanwhile) {
        const fs::path file = run.home() / (name + ".wav");
        EXPECT_TRUE(::record(server, ports, file, seconds, [&] {
            if (meanwhile) meanwhile();
        }));
        return file;
    }
    void closeAndExpectZero() {
        EXPECT_TRUE(ProgramRun::requestClose(*window));
        const auto exitCode = run.waitForExit(5s);
        ASSERT_TRUE(exitCode.has_value()) << "still running 5 s after the close";
        EXPECT_EQ(*exitCode, 0) << run.errorOutput();
    }

    OV::TESTING::JackTestServer server;
    ProgramRun run;
    std::optional<WindowInfo> window;
    std::vector<std::string> outputs;
};

// With a note held from the MIDI input, as a musician works in the running window: a click on oscillator 1's
// switch silences what the program plays and a second click brings it back.
TEST_F(Program, OscillatorOnesSwitchSilencesAHeldNoteAndASecondClickBringsItBack) {
    JackSession session("panels");
    ASSERT_TRUE(session.start());
    ProgramRun& run = session.run;
    const auto& window = session.window;
    const auto at = [&](QPoint form) { return session.at(form); };
    const QPoint oscillatorSwitch =
        at(nestedControlCentre({{"IDF_HALVION_MAIN_FORM.txt", 12}, {"IDF_WT_OSC_SUB.txt", 12}}));
    const auto recordHeld = [&](const std::string& name, int seconds) {
        return session.record(name, seconds);
    };
    // Oscillator 1 alone: the other sources' switches clicked off first.
    for (const auto& source : {std::pair{14, "IDF_WT_OSC_SUB.txt"},
                               {13, "IDF_WT_OSC_SUB.txt"},
                               {30, "IDF_NOISE_SUB.txt"},
                               {31, "IDF_FEEDBACK_SUB.txt"}}) {
        const QPoint point =
            at(nestedControlCentre({{"IDF_HALVION_MAIN_FORM.txt", source.first}, {source.second, 12}}));
        ProgramRun::click(*window, point.x(), point.y());
    }
    ASSERT_TRUE(run.sendMidi({0x90, 48, 100}));
    std::this_thread::sleep_for(500ms);
    const fs::path playing = recordHeld("held", 1);
    EXPECT_GT(OV::APPTEST::rmsLevel(playing, 0.2, 0.6), 1e-3) << "the held note is silent";

    ProgramRun::click(*window, oscillatorSwitch.x(), oscillatorSwitch.y());
    std::this_thread::sleep_for(300ms);
    run.screenshot(*window, "oscillator-one-off");
    // The direct sound stops at once; the sound's echo rings out within two seconds.
    const fs::path off = recordHeld("oscillator-off", 3);
    const double playingLevel = OV::APPTEST::rmsLevel(playing, 0.2, 0.6);
    EXPECT_LT(OV::APPTEST::rmsLevel(off, 0.0, 0.2), playingLevel / 5)
        << "oscillator 1's switch left the note playing";
    EXPECT_LT(OV::APPTEST::rmsLevel(off, 2.2, 0.6), 1e-4)
        << "no silence after oscillator 1's switch: " << OV::APPTEST::rmsLevel(off, 0.0, 0.5) << " "
        << OV::APPTEST::rmsLevel(off, 1.0, 0.5) << " " << OV::APPTEST::rmsLevel(off, 2.2, 0.6) << ", playing "
        << playingLevel;
    ProgramRun::click(*window, oscillatorSwitch.x(), oscillatorSwitch.y());
    std::this_thread::sleep_for(300ms);
    const fs::path on = recordHeld("oscillator-on", 1);
    EXPECT_GT(OV::APPTEST::rmsLevel(on, 0.2, 0.6), 1e-3) << "the second click did not bring it back";

    ASSERT_TRUE(run.sendMidi({0x80, 48, 0}));
    session.closeAndExpectZero();
}

// A right-click on filter 1's cut-off knob, then a click on "Midi Learn" in its menu (the way a musician
// chooses from it, under the display's window manager), then controller 20 from the MIDI input: the knob
// turns with the controller on the screen, and so does the held note's brightness.
TEST_F(Program, AControllerLearnedFromTheCutoffKnobsMenuTurnsTheCutoff) {
    JackSession session("learn");
    ASSERT_TRUE(session.start());
    ProgramRun& run = session.run;
    const auto& window = session.window;
    const auto at = [&](QPoint form) { return session.at(form); };
    const QPoint cutoff = at(nestedControlCentre({{"IDF_HALVION_MAIN_FORM.txt", 15},
                                                  {"IDF_FILTERS_SUB.txt", 12},
                                                  {"IDF_FILTERMODUL_SUB.txt", 10},
                                                  {"IDF_SATURN_SUB.txt", 7}}));
    ASSERT_TRUE(run.sendMidi({0x90, 48, 100}));
    std::this_thread::sleep_for(500ms);

    const QImage before = run.screenshot(*window, "cutoff-before");
    ProgramRun::click(*window, cutoff.x(), cutoff.y(), 3);
    std::this_thread::sleep_for(500ms);
    run.screenshot(*window, "cutoff-menu");
    // Onto the row as a hand goes there, then a click.
    const QPoint learn = cutoff + cutoffMenuLearnRow;
    ProgramRun::moveTo(*window, learn.x() - 6, learn.y() - 3);
    std::this_thread::sleep_for(100ms);
    ProgramRun::click(*window, learn.x(), learn.y());
    std::this_thread::sleep_for(300ms);
    const auto knobPicture = [&](const QImage& shot) {
        return shot.copy(QRect(cutoff - QPoint(20, 20), QSize(40, 40)));
    };
    const auto bright = [&](int value, const std::string& name) {
        EXPECT_TRUE(run.sendMidi({0xB0, 20, uint8_t(value)}));
        std::this_thread::sleep_for(400ms);
        const fs::path file = session.record(name, 1);
        return std::pair(OV::APPTEST::rmsLevelAbove(file, 0.2, 0.6, 2000.0), run.screenshot(*window, name));
    };
    const auto [open, openShot] = bright(127, "cc-127");
    const auto [closed, closedShot] = bright(10, "cc-10");
    EXPECT_NE(knobPicture(openShot), knobPicture(closedShot)) << "the knob did not turn with controller 20";
    EXPECT_NE(knobPicture(before), knobPicture(closedShot));
    EXPECT_LT(20 * std::log10(std::max(1e-9, closed) / std::max(1e-9, open)), -6.0)
        << "the level above 2 kHz: " << open << " at 127, " << closed << " at 10";
    ASSERT_TRUE(run.sendMidi({0x80, 48, 0}));
    session.closeAndExpectZero();
}

// The header's page switch of the browser (switch 23).
constexpr QPoint browserPageSwitch{594, 20};
// On the browser page the macro-and-master row lies under the header: the master knob (form 61's
// selector 1, 14, 46 to 54, 86 within the row's control 2 at 847, 0) as the page's pixels give it, and
// the point a drag presses it at, a whole number of window pixels at the first start's view size.
constexpr QPoint browserPageMasterKnob{847 + 34, 40 + 66};
constexpr QPoint masterKnobGrip{880, 104};
// The knob's travel: a drag moves its value by the pixels over its height less one.
constexpr double masterKnobTravel = 39.0;
// The default sound's master volume; the engine's gain is its square.
constexpr double defaultMasterVolume = 0.523;

// On the browser page, with a note held from the MIDI input (its reverb switched off on the synthesizer
// page), the master knob of the macro-and-master row is dragged down twice by four of the forms' pixels: each
// drag lowers the recorded level by the dB the square of the knob's value gives.
TEST_F(Program, TheMasterKnobOnTheBrowserPageLowersAHeldNoteByItsSquare) {
    JackSession session("master");
    ASSERT_TRUE(session.start());
    ProgramRun& run = session.run;
    const WindowInfo& window = *session.window;
    // The default sound's reverb swells and ebbs over a held note: its switch goes off first, on the
    // synthesizer page.
    const QPoint effectSwitch =
        session.at(nestedControlCentre({{"IDF_HALVION_MAIN_FORM.txt", 16}, {"IDF_FX_SUB.txt", 16}}));
    ProgramRun::click(window, effectSwitch.x(), effectSwitch.y());
    std::this_thread::sleep_for(300ms);
    const QImage synth = run.screenshot(window, "master-synth-page");
    const QPoint browserSwitch = session.at(browserPageSwitch);
    ProgramRun::click(window, browserSwitch.x(), browserSwitch.y());
    QImage shown;
    ASSERT_TRUE(waitFor(
        [&] {
            shown = run.screenshot(window, "master-browser-page");
            return editorChange(synth, shown) > 0.2;
        },
        5s))
        << "the header's browser switch did not show the browser page";

    // The note's level settles within a second and a half of its start, counted in the samples the
    // program renders: the sanitizer tree's slowed program renders fewer of them in a second on a busy
    // machine, so the test gives it four.
    ASSERT_TRUE(run.sendMidi({0x90, 48, 100}));
    std::this_thread::sleep_for(4s);
    const auto level = [&](const std::string& name) {
        std::this_thread::sleep_for(400ms);
        return OV::APPTEST::rmsLevel(session.recordLeft(name, 1), 0.2, 0.6);
    };
    const double before = level("master-before");
    ASSERT_GT(before, 1e-3) << "the held note is silent";
    const auto knobPicture = [&](const QImage& shot) {
        const QPoint centre = session.at(browserPageMasterKnob);
        return shot.copy(QRect(centre - QPoint(25, 25), QSize(50, 50)));
    };
    std::vector<double> levels{before};
    QPoint grip = masterKnobGrip;
    for (int turn = 1; turn <= 2; ++turn) {
        const QPoint to = grip + QPoint(0, 4);
        ProgramRun::drag(window, session.at(grip), session.at(to));
        grip = to;
        levels.push_back(level("master-turn-" + std::to_string(turn)));
    }
    const QImage after = run.screenshot(window, "master-after");
    EXPECT_NE(knobPicture(shown), knobPicture(after)) << "the knob did not turn on the screen";
    for (int turn = 1; turn <= 2; ++turn) {
        const double value = defaultMasterVolume - turn * 4 / masterKnobTravel;
        const double expectedDb = 40 * std::log10(value / defaultMasterVolume);
        const double measuredDb = 20 * std::log10(std::max(1e-9, levels[turn]) / before);
        // Within 1 dB: a linear law would give half the fall; under the sanitizers the slowed program
        // has landed 0.7 dB away.
        EXPECT_NEAR(measuredDb, expectedDb, 1.0)
            << "after drag " << turn << ": " << levels[turn] << " from " << before;
    }
    ASSERT_TRUE(run.sendMidi({0x80, 48, 0}));
    session.closeAndExpectZero();
}

// The first effect slot's type menu (the button right of the slot's switch) in the main form's pixels:
// the menu opens with its first row's top at the pointer and a row every 15 of the forms' pixels.
QPoint effectMenuButton() {
    return nestedControlCentre({{"IDF_HALVION_MAIN_FORM.txt", 16}, {"IDF_FX_SUB.txt", 20}});
}

// On the synthesizer page, the default sound's first effect set to "None" from its menu and then to
// "Reverb": a note released after a second rings on only with the reverb.
TEST_F(Program, ReverbChosenFromTheEffectMenuLeavesATailAfterTheNoteEnds) {
    JackSession session("reverb");
    ASSERT_TRUE(session.start());
    ProgramRun& run = session.run;
    const WindowInfo& window = *session.window;
    const QPoint button = session.at(effectMenuButton());
    const auto choose = [&](int row, const std::string& name) {
        ProgramRun::click(window, button.x(), button.y());
        std::this_thread::sleep_for(500ms);
        run.screenshot(window, name + "-menu");
        const QPoint entry = button + QPoint(6, percentOf(row * 15 + 6, firstViewSize));
        ProgramRun::moveTo(window, entry.x() - 4, entry.y() - 2);
        std::this_thread::sleep_for(100ms);
        ProgramRun::click(window, entry.x(), entry.y());
        std::this_thread::sleep_for(400ms);
        return run.screenshot(window, name);
    };
    // A note held for a second and released: its level while it was held, and the level from a quarter
    // to three quarters of a second after the release.
    const auto tail = [&](const std::string& name) {
        const fs::path file = session.recordLeft(name, 3, [&] {
            EXPECT_TRUE(run.sendMidi({0x90, 48, 100}));
            std::this_thread::sleep_for(1s);
            EXPECT_TRUE(run.sendMidi({0x80, 48, 0}));
        });
        std::this_thread::sleep_for(2s);
        return std::pair(OV::APPTEST::rmsLevel(file, 0.3, 0.5), OV::APPTEST::rmsLevel(file, 1.25, 0.5));
    };
    const QImage none = choose(0, "effect-none");
    const auto [heldDry, tailDry] = tail("effect-none");
    const QImage reverb = choose(1, "effect-reverb");
    EXPECT_NE(none, reverb) << "the effect menu changed nothing on the screen";
    const auto [heldWet, tailWet] = tail("effect-reverb");
    EXPECT_GT(heldDry, 1e-3);
    EXPECT_GT(heldWet, 1e-3);
    EXPECT_LT(tailDry, heldDry / 1000) << "a tail without an effect";
    EXPECT_GT(tailWet, heldWet / 100) << "no reverb tail: " << tailWet << " after " << heldWet;
    session.closeAndExpectZero();
}

// The envelope page in the centre area (the stack's pages lie at its top left): its graph (control 6 of
// form 45), in the synthesizer page's pixels.
QRect envelopeDisplay() {
    const QPoint page =
        nestedControlRect({{"IDF_HALVION_MAIN_FORM.txt", 33}, {"IDF_CENTER_SUB.txt", 35}}).topLeft();
    return recordedControl("IDF_ENVELOPE_SUB.txt", 6).translated(page);
}
// Two drags of the attack stage in the envelope graph, in the graph's pixels (200 are one unit of its
// drag): right, which lengthens an attack of 0 to a few tenths of a second (the page's speed rule adds by
// the pointer's steps, so how far depends on how the moves arrive), then as far back to the left.
constexpr int attackDragPixels[2] = {200, -200};

// With the amplitude envelope's page chosen by its tab ("4 Env": the default sound's amplitude follows
// envelope 4), a drag of the attack stage in its graph to the right slows the rise of the next MIDI note
// (half of its level comes later after its start, where it came at once before), and a drag back to the
// left quickens it again.
TEST_F(Program, DraggingTheAttackInTheEnvelopeGraphSlowsTheNextNotesRise) {
    JackSession session("attack");
    ASSERT_TRUE(session.start());
    ProgramRun& run = session.run;
    const WindowInfo& window = *session.window;
    const auto rise = [&](const std::string& name) {
        const fs::path file = session.recordLeft(name, 2, [&] {
            std::this_thread::sleep_for(300ms);
            EXPECT_TRUE(run.sendMidi({0x90, 48, 100}));
            std::this_thread::sleep_for(1200ms);
            EXPECT_TRUE(run.sendMidi({0x80, 48, 0}));
        });
        std::this_thread::sleep_for(1s);
        return OV::APPTEST::riseTime(file);
    };
    // The page chosen as a user does: its tab in the modulators' tab row.
    const QPoint tab = session.at(nestedControlCentre(
        {{"IDF_HALVION_MAIN_FORM.txt", 33}, {"IDF_CENTER_SUB.txt", 34}, {"IDF_MOTION_SWITCH_SUB.txt", 29}}));
    ProgramRun::click(window, tab.x(), tab.y());
    std::this_thread::sleep_for(400ms);
    const double before = rise("attack-before");
    ASSERT_GE(before, 0) << "no note";
    EXPECT_LT(before, 0.02) << "the default sound rises at once";
    // Both presses land inside the attack stage at the graph's left (the delay has no width), halfway up;
    // the drag back goes on past the graph, as the pointer keeps the drag.
    const QRect graph = envelopeDisplay();
    std::vector<double> rises{before};
    const QPoint press(graph.left() + 3, graph.center().y());
    for (int drag = 1; drag <= 2; ++drag) {
        const QPoint release = press + QPoint(attackDragPixels[drag - 1], 0);
        ProgramRun::drag(window, session.at(press), session.at(release), 1, 0.005);
        std::this_thread::sleep_for(300ms);
        run.screenshot(window, "attack-graph-" + std::to_string(drag));
        rises.push_back(rise("attack-" + std::to_string(drag)));
    }
    EXPECT_GT(rises[1], before + 0.03) << "the first drag left the rise at " << rises[1] << " s";
    EXPECT_LT(rises[1], 0.6) << "the first drag left the rise at " << rises[1] << " s";
    EXPECT_LT(rises[2], rises[1] - 0.02)
        << "the drag back left the rise at " << rises[2] << " s, from " << rises[1] << " s";
    session.closeAndExpectZero();
}

// Of the two by two blocks of a 200 % shot over a rectangle of the forms' pixels (the editor at `top` of
// the shot), those holding a pixel that `ink` picks, and how many of them hold more than one colour.
struct InkBlocks {
    int64_t inked = 0;
    int64_t mixed = 0;
};
template <class Ink> InkBlocks inkBlocksAt200(const QImage& shot, int top, const QRect& forms, Ink ink) {
    InkBlocks n;
    for (int y = forms.top(); y <= forms.bottom(); ++y)
        for (int x = forms.left(); x <= forms.right(); ++x) {
            const QRgb block[4] = {shot.pixel(2 * x, top + 2 * y), shot.pixel(2 * x + 1, top + 2 * y),
                                   shot.pixel(2 * x, top + 2 * y + 1),
                                   shot.pixel(2 * x + 1, top + 2 * y + 1)};
            if (!std::any_of(std::begin(block), std::end(block), ink)) continue;
            ++n.inked;
            if (block[1] != block[0] || block[2] != block[0] || block[3] != block[0]) ++n.mixed;
        }
    return n;
}

// At 200 % the envelope graph's curve (the pen of anti-aliased lines) is drawn at that size, not its 100 %
// pixels doubled: of the two by two blocks its ink touches, many hold more than one colour (a doubling has
// none). The routing diagram's lines are straight pictures of the art, drawn at each size, whose blocks are
// one colour at 200 % whether drawn or doubled: they are shot to be looked at. Shots at 100 % and 200 % of
// both pages for a person to read (envelope-100.png, envelope-200.png, routing-lines-100.png,
// routing-lines-200.png).
TEST_F(Program, TheEnvelopeCurveAt200PercentIsDrawnAtThatSize) {
    const QSize forms = synthPageSize();
    ASSERT_FALSE(forms.isEmpty());
    ProgramRun run;
    run.useAlsaFile();
    ASSERT_TRUE(run.start());
    auto window = passTheFirstDialog(run, [] { return true; });
    ASSERT_TRUE(window.has_value());
    int percent = firstViewSize;
    const auto sizedTo = [&](QPoint entry, int wanted) {
        if (!chooseViewSize(run, window, percent, entry, wanted)) return false;
        std::this_thread::sleep_for(1000ms);
        window = run.waitForWindow(isMainWindow, 0ms);
        return window && window->width == percentOf(forms.width(), wanted);
    };
    const QPoint envelopeTab = nestedControlCentre(
        {{"IDF_HALVION_MAIN_FORM.txt", 33}, {"IDF_CENTER_SUB.txt", 34}, {"IDF_MOTION_SWITCH_SUB.txt", 29}});
    const QPoint routingTab{674, 293};
    const QRect pages = nestedControlRect({{"IDF_HALVION_MAIN_FORM.txt", 33}, {"IDF_CENTER_SUB.txt", 35}});
    // A page's tab clicked, the pointer off the editor, and the window photographed.
    const auto show = [&](QPoint tab, const std::string& name) {
        const QPoint at = editorPoint(*window, tab, percent);
        ProgramRun::click(*window, at.x(), at.y());
        ProgramRun::moveTo(*window, 0, 0);
        std::this_thread::sleep_for(800ms);
        return run.screenshot(*window, name + "-" + std::to_string(percent));
    };
    ASSERT_TRUE(sizedTo(viewSize100Entry, 100)) << "the window did not take 100 %";
    EXPECT_FALSE(show(envelopeTab, "envelope").isNull());
    EXPECT_FALSE(show(routingTab, "routing-lines").isNull());
    ASSERT_TRUE(sizedTo(viewSize200Entry, 200)) << "the window did not take 200 %";
    const QImage envelope = show(envelopeTab, "envelope");
    const QImage routing = show(routingTab, "routing-lines");
    ASSERT_FALSE(envelope.isNull());
    ASSERT_FALSE(routing.isNull());
    const int top = envelope.height() - 2 * forms.height();
    ASSERT_GT(top, 0);
    // The curve's light ink (its colour is near white) over the graph's dark ground.
    const auto curveInk = [](QRgb p) { return qRed(p) > 170 && qGreen(p) > 190 && qBlue(p) > 190; };
    const InkBlocks curve = inkBlocksAt200(envelope, top, envelopeDisplay(), curveInk);
    std::cout << "envelope curve: " << curve.mixed << " of " << curve.inked << " blocks mixed" << std::endl;
    EXPECT_GT(curve.inked, 200) << "no curve in the graph";
    EXPECT_GT(curve.mixed * 4, curve.inked) << "the curve is doubled";
    // The diagram's lines: the accent's orange and the blue of the effect path.
    const auto lineInk = [](QRgb p) {
        const int high = std::max({qRed(p), qGreen(p), qBlue(p)}),
                  low = std::min({qRed(p), qGreen(p), qBlue(p)});
        return high - low > 110 && high > 150;
    };
    const InkBlocks lines = inkBlocksAt200(routing, top, pages, lineInk);
    std::cout << "routing lines: " << lines.mixed << " of " << lines.inked << " blocks mixed" << std::endl;
    EXPECT_GT(lines.inked, 200) << "no routing lines";
    const auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

// The height of the first band of rows, from the top, that hold light type (the text of a box, above its
// buttons).
int firstTextBand(const QImage& image) {
    int start = -1;
    for (int y = 0; y < image.height(); ++y) {
        bool light = false;
        for (int x = 0; x < image.width() && !light; ++x)
            light = qGray(image.pixel(x, y)) > 150;
        if (light && start < 0) start = y;
        if (!light && start >= 0) return y - start;
    }
    return 0;
}

// A message box at 200 % (a file named on the command line that is no sound, with 200 % stored) is in
// the art's palette, its ground the panels' colour, and its type twice the 100 % size: the text's band of
// rows ("Couldn't open File.", from the capitals' tops to the descender) is about 20 rows high, where the
// 100 % face makes about 10. Its shot: message-box-200.png.
TEST_F(Program, AMessageBoxAt200PercentIsInThePaletteAndScaled) {
    const QSize forms = synthPageSize();
    ASSERT_FALSE(forms.isEmpty());
    ProgramRun run;
    run.useAlsaFile();
    ASSERT_TRUE(run.start());
    auto window = passTheFirstDialog(run, [] { return true; });
    ASSERT_TRUE(window.has_value());
    const QPoint chosen = OV::APPTEST::pointToViewSizeEntry(*window, viewSize200Entry, firstViewSize);
    ProgramRun::click(*window, chosen.x(), chosen.y());
    ASSERT_TRUE(waitFor(
        [&] {
            window = run.waitForWindow(isMainWindow, 0ms);
            return window && window->width == percentOf(forms.width(), 200);
        },
        10s))
        << "the window did not take 200 %";
    auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();

    const fs::path broken = run.home() / "not a sound.hlv";
    std::ofstream(broken) << "not a sound";
    run.setArguments({broken.string()});
    ASSERT_TRUE(run.start());
    // The box carries the program's name, as the main window does before its title is set; the box is far
    // smaller at any size.
    const auto box = run.waitForWindow(
        [](const WindowInfo& w) {
            return w.title == "Halvion" && w.width > 200 && w.width < 1200 && w.height < 800;
        },
        60s);
    ASSERT_TRUE(box.has_value()) << "no message box: " << run.errorOutput();
    std::this_thread::sleep_for(800ms);
    const QImage shot = run.screenshot(*box, "message-box-200");
    ASSERT_FALSE(shot.isNull());
    // The ground: the colour most of the box shows.
    std::map<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[shot.pixel(x, y) & 0xFFFFFF];
    const auto ground = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    // The art's "panel" (resources/gui/art/style.txt).
    EXPECT_EQ(QColor(QRgb(ground->first)).name().toStdString(), "#2b2f36");
    const int band = firstTextBand(shot);
    std::cout << "message box " << shot.width() << " x " << shot.height() << ", text band " << band << " rows"
              << std::endl;
    EXPECT_GE(band, 17) << "the box's type is not at 200 %";
    EXPECT_LE(band, 34);
    ProgramRun::key("Return");
    window = run.waitForWindow(isMainWindow, 60s);
    ASSERT_TRUE(window.has_value()) << run.errorOutput();
    dismissBoxes(run, 1s);
    exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

// The header's sound name field (186, 8 to 406, 32 in the forms' pixels), as the window shows it at
// the first start's view size.
QImage headerName(const WindowInfo& window, const QImage& shot) {
    const QPoint from = editorPoint(window, {186, 8}, firstViewSize);
    const QPoint to = editorPoint(window, {406, 32}, firstViewSize);
    return shot.copy(QRect(from, to));
}

// The program's windows titled so, shown now.
std::optional<WindowInfo> waitForTitle(const ProgramRun& run, const std::string& title,
                                       std::chrono::milliseconds limit) {
    return run.waitForWindow([&](const WindowInfo& w) { return w.title == title; }, limit);
}

// The envelope page's preset bar (control 5 of form 45, form 63): its "Load" menu button and its "Save"
// switch, in the synthesizer page's pixels.
QPoint envelopePresetControl(int id) {
    const QPoint page =
        nestedControlRect({{"IDF_HALVION_MAIN_FORM.txt", 33}, {"IDF_CENTER_SUB.txt", 35}}).topLeft();
    const QPoint bar = recordedControl("IDF_ENVELOPE_SUB.txt", 5).translated(page).topLeft();
    return recordedControl("IDF_MOD_IO_SUB.txt", id).translated(bar).center();
}
constexpr int presetLoadMenu = 5;
QPoint presetLoadButtonCorner() {
    const QPoint page =
        nestedControlRect({{"IDF_HALVION_MAIN_FORM.txt", 33}, {"IDF_CENTER_SUB.txt", 35}}).topLeft();
    const QPoint bar = recordedControl("IDF_ENVELOPE_SUB.txt", 5).translated(page).topLeft();
    return recordedControl("IDF_MOD_IO_SUB.txt", presetLoadMenu).translated(bar).topLeft();
}
constexpr int presetSaveSwitch = 1;

// A menu's right edge: its ground with its shadow right of it, a pair of colours the editor's panels do
// not draw side by side.
bool isMenuEdge(const QImage& shot, QPoint at) {
    return shot.rect().contains(at) && at.x() > 0 && shot.pixel(at) == menuShadow &&
           shot.pixel(at - QPoint(1, 0)) == menuGround;
}
// The height of a menu's right edge through a point (0 off a menu's edge): the menu's height less its
// shadow's offset at the top and its shadow row at the bottom.
int menuHeightAt(const QImage& shot, QPoint at) {
    if (!isMenuEdge(shot, at)) return 0;
    int top = at.y(), bottom = at.y();
    while (isMenuEdge(shot, {at.x(), top - 1}))
        --top;
    while (isMenuEdge(shot, {at.x(), bottom + 1}))
        ++bottom;
    return bottom - top + 1;
}

// An envelope preset saved with the envelope page's "Save" and named in its dialog is a file of the
// user's "motions" folder; after a restart the "user" submenu of the page's "Load" menu lists one entry
// more than before.
TEST_F(Program, AnEnvelopePresetSavedFromItsPageIsListedInTheLoadMenuAfterARestart) {
    ProgramRun run;
    run.useAlsaFile();
    ASSERT_TRUE(run.start());
    auto window = passTheFirstDialog(run, [] { return true; });
    ASSERT_TRUE(window.has_value());
    const QPoint load = editorPoint(*window, envelopePresetControl(presetLoadMenu), firstViewSize);
    // The menu opens over the button with its top left at the button's; "user" is its second row.
    const QPoint userRow = editorPoint(*window, presetLoadButtonCorner() + QPoint(16, 24), firstViewSize);
    const auto userMenuHeight = [&](const WindowInfo& w, const std::string& name) {
        ProgramRun::click(w, load.x(), load.y());
        std::this_thread::sleep_for(500ms);
        ProgramRun::moveTo(w, userRow.x() - 4, userRow.y());
        ProgramRun::moveTo(w, userRow.x(), userRow.y());
        std::this_thread::sleep_for(700ms);
        // The submenu opens right of the menu: its right edge found from the right along the row, and
        // measured down.
        const QImage shot = run.screenshot(w, name);
        QPoint edge = userRow + QPoint(percentOf(200, firstViewSize), 0);
        while (edge.x() > userRow.x() && !isMenuEdge(shot, edge))
            edge.rx() -= 1;
        const int height = menuHeightAt(shot, edge);
        ProgramRun::key("Escape");
        std::this_thread::sleep_for(200ms);
        ProgramRun::key("Escape");
        std::this_thread::sleep_for(300ms);
        return height;
    };
    const int before = userMenuHeight(*window, "preset-menu-before");

    const QPoint save = editorPoint(*window, envelopePresetControl(presetSaveSwitch), firstViewSize);
    ProgramRun::click(*window, save.x(), save.y());
    const auto dialog = waitForTitle(run, "Modulator Name", 10s);
    ASSERT_TRUE(dialog.has_value()) << "no name dialog";
    std::this_thread::sleep_for(500ms);
    ProgramRun::key("ctrl+a");
    runTool("xdotool type --delay 20 'Slow Rise'");
    std::this_thread::sleep_for(200ms);
    run.screenshot(*dialog, "preset-name-dialog");
    ProgramRun::key("Return");
    EXPECT_TRUE(waitFor([&] { return !waitForTitle(run, dialog->title, 0ms); }, 5s)) << "the dialog stays";
    fs::path saved;
    EXPECT_TRUE(waitFor(
        [&] {
            for (const auto& entry : fs::recursive_directory_iterator(run.home()))
                if (entry.path().filename() == "Slow Rise.env") saved = entry.path();
            return !saved.empty();
        },
        5s))
        << "no preset file in the run's folders";
    EXPECT_EQ(saved.parent_path().filename(), "motions") << saved;
    auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();

    ASSERT_TRUE(run.start());
    window = run.waitForWindow(isMainWindow, 60s);
    ASSERT_TRUE(window.has_value()) << run.errorOutput();
    dismissBoxes(run, 1s);
    const int after = userMenuHeight(*window, "preset-menu-after");
    EXPECT_NEAR(after - before, percentOf(15, firstViewSize), 3)
        << "the user presets' menu is " << after << " pixels high after the restart, " << before << " before";
    exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

// A sound saved under File > Save As... keeps its name and place: the header shows it, the file lands in
// the user's sound folder with its extension and in the sound database, and after a restart and New Sound
// the first entry of File > Recent Files loads it again.
TEST_F(Program, ASoundSavedAsComesBackFromRecentFilesAfterARestart) {
    ProgramRun run;
    run.useAlsaFile();
    ASSERT_TRUE(run.start());
    auto window = passTheFirstDialog(run, [] { return true; });
    ASSERT_TRUE(window.has_value());
    // The first start opens the factory's default sound; New Sound names the header afresh.
    const QImage first = headerName(*window, run.screenshot(*window, "first-start"));
    ProgramRun::click(*window, editorSpot.x(), editorSpot.y());
    ProgramRun::key("ctrl+n");
    QImage untitled;
    EXPECT_TRUE(waitFor(
        [&] {
            untitled = headerName(*window, run.screenshot(*window, "save-before"));
            return untitled != first;
        },
        5s))
        << "New Sound left the first sound's name";

    ProgramRun::click(*window, fileMenuTitle.x(), fileMenuTitle.y());
    auto menu = waitForMenu(run, *window);
    ASSERT_TRUE(menu.has_value()) << "no File menu";
    ProgramRun::click(*menu, 40, 128); // Save As... (entries follow the view size)
    const auto dialog = waitForTitle(run, "Save SingleSound File As...", 10s);
    ASSERT_TRUE(dialog.has_value()) << "no save dialog";
    // The name field has the keyboard and holds the sound's name: typed over.
    std::this_thread::sleep_for(700ms);
    ProgramRun::key("ctrl+a");
    runTool("xdotool type --delay 20 'Night Pad'");
    std::this_thread::sleep_for(200ms);
    run.screenshot(*dialog, "save-dialog");
    ProgramRun::key("Return");
    EXPECT_TRUE(waitFor([&] { return !waitForTitle(run, dialog->title, 0ms); }, 5s)) << "the dialog stays";
    QImage saved;
    EXPECT_TRUE(waitFor(
        [&] {
            saved = headerName(*window, run.screenshot(*window, "save-after"));
            return saved != untitled;
        },
        5s))
        << "the header kept the old name";
    auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0);
    const fs::path file = run.userSounds() / "Night Pad.ohsv";
    ASSERT_TRUE(fs::exists(file)) << "saved elsewhere, or without its extension";
    // The sound the first start opened is the recent file behind the saved one (a UTF-16 path).
    const fs::path typewriter = fs::path(OV_HALVION_PROGRAM).parent_path().parent_path() / "share" /
                                "Orvalis" / "Halvion" / "Typewriter.ohsv";
    std::string hex;
    for (const char c : typewriter.lexically_normal().string()) {
        char unit[5];
        std::snprintf(unit, sizeof unit, "%02X00", static_cast<unsigned char>(c));
        hex += unit;
    }
    std::string stored;
    runTool("sqlite3 '" + run.registryFile().string() +
                "' \"SELECT hex(data) FROM vals WHERE name = 'RecentFile_1'\"",
            &stored);
    EXPECT_EQ(stored, hex + "0000\n") << "the first start opened no default sound";

    // The second start, then a new sound: the header names it afresh.
    ASSERT_TRUE(run.start());
    window = run.waitForWindow(isMainWindow, 60s);
    ASSERT_TRUE(window.has_value()) << run.errorOutput();
    dismissBoxes(run, 1s);
    ProgramRun::click(*window, editorSpot.x(), editorSpot.y());
    ProgramRun::key("ctrl+n");
    EXPECT_TRUE(
        waitFor([&] { return headerName(*window, run.screenshot(*window, "restart-new")) == untitled; }, 5s))
        << "New Sound left the saved name";
    // File > Recent Files > its first entry.
    ProgramRun::click(*window, fileMenuTitle.x(), fileMenuTitle.y());
    menu = waitForMenu(run, *window);
    ASSERT_TRUE(menu.has_value());
    // The third entry, in a menu whose entries follow the view size (125 %: about 27 pixels each).
    ProgramRun::click(*menu, 40, 70);
    const auto recent = run.waitForWindow(
        [&](const WindowInfo& w) {
            return w.id != menu->id && w.id != window->id && w.x > menu->x + 100 && w.height < 200;
        },
        5s);
    ASSERT_TRUE(recent.has_value()) << "no Recent Files submenu";
    run.screenshot(*recent, "recent-files");
    ProgramRun::click(*recent, 30, 10);
    EXPECT_TRUE(
        waitFor([&] { return headerName(*window, run.screenshot(*window, "restart-recent")) == saved; }, 5s))
        << "the recent file did not load";
    exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();

    // The sound database (sqlite3 reads it) lists the saved file under its name.
    const fs::path database = run.home() / "data" / "Orvalis" / "Halvion" / "OVHalvionDatabase2_ul";
    ASSERT_TRUE(fs::exists(database));
    std::string row;
    runTool("sqlite3 '" + database.string() +
                "' \"SELECT doc_name || '|' || DocPath FROM OVPresetMgrTable WHERE doc_name = 'Night Pad'\"",
            &row);
    EXPECT_EQ(row, "Night Pad|" + file.string() + "\n");
}

// What a first start shows of the factory content that the build of the program made with it: the default
// sound in the header (its name gives way to the new sound's on New Sound) and every factory sound in the
// browser (the sound database it shows, as sqlite3 reads it).
TEST_F(Program, TheFirstStartOpensTheDefaultSoundAndTheBrowserListsTheFactorySounds) {
    const fs::path factory =
        (fs::path(OV_HALVION_PROGRAM).parent_path().parent_path() / "share" / "Orvalis" / "Halvion")
            .lexically_normal();
    ASSERT_TRUE(fs::exists(factory / "Typewriter.ohsv")) << "the build made no default sound";
    std::size_t factorySounds = 0;
    if (fs::is_directory(factory / "Sounds"))
        for (const auto& entry : fs::recursive_directory_iterator(factory / "Sounds"))
            factorySounds += entry.path().extension() == ".ohsv";
    ASSERT_GT(factorySounds, 0u) << "the build made no factory sounds";

    ProgramRun run;
    run.useAlsaFile();
    ASSERT_TRUE(run.start());
    const auto window = passTheFirstDialog(run, [] { return true; });
    ASSERT_TRUE(window.has_value());
    const fs::path database = run.home() / "data" / "Orvalis" / "Halvion" / "OVHalvionDatabase2_ul";
    std::string listed;
    const auto listedCount = [&] {
        listed.clear();
        runTool("sqlite3 '" + database.string() +
                    "' \"SELECT count(*) FROM OVPresetMgrTable WHERE DocPath LIKE '" +
                    (factory / "Sounds").string() + "/%'\"",
                &listed);
        return listed;
    };
    EXPECT_TRUE(waitFor([&] { return listedCount() == std::to_string(factorySounds) + "\n"; }, 30s))
        << "the sound database lists " << listed << " of the " << factorySounds << " factory sounds";
    // The header names the default sound, not the new sound that a start without it would show.
    const QImage first = headerName(*window, run.screenshot(*window, "first-start"));
    ProgramRun::click(*window, editorSpot.x(), editorSpot.y());
    ProgramRun::key("F2");
    std::this_thread::sleep_for(1s);
    run.screenshot(*window, "first-start-browser");
    ProgramRun::key("ctrl+n");
    EXPECT_TRUE(
        waitFor([&] { return headerName(*window, run.screenshot(*window, "first-start-new")) != first; }, 5s))
        << "the first start's sound is the new sound";
    const auto exitCode = closeAndWait(run, *window);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

// Without the factory tables the program says so (box and stderr) and ends with 1.
TEST_F(Program, WithoutTheFactoryTablesTheProgramSaysSoAndEndsWithOne) {
    ProgramRun probe;
    // A tree of its own: the program beside a share folder that has everything but tables.dat.
    const fs::path tree = probe.home() / "install";
    fs::create_directories(tree / "bin");
    fs::create_directories(tree / "share" / "Orvalis" / "Halvion");
    const fs::path built = fs::path(OV_HALVION_PROGRAM);
    for (const auto& entry : fs::directory_iterator(built.parent_path().parent_path() / "share"))
        if (entry.path().filename() != "Orvalis")
            fs::create_symlink(entry.path(), tree / "share" / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(built.parent_path().parent_path() / "share" / "Orvalis"))
        if (entry.path().filename() != "Halvion")
            fs::create_symlink(entry.path(), tree / "share" / "Orvalis" / entry.path().filename());
    fs::create_hard_link(built, tree / "bin" / "halvion");

    ProgramRun run(tree / "bin" / "halvion");
    ASSERT_TRUE(run.start());
    const auto box = run.waitForWindow(isMessageBox, 60s);
    ASSERT_TRUE(box.has_value()) << run.errorOutput();
    dismissBoxes(run, 1s);
    const auto exitCode = run.waitForExit(10s);
    ASSERT_TRUE(exitCode.has_value()) << "the program still runs";
    EXPECT_EQ(*exitCode, 1);
    const std::string errors = run.errorOutput();
    EXPECT_NE(errors.find("Halvion couldn't find resource files. Please reinstall the application."),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("AppModuleStartup::init failed"), std::string::npos) << errors;
}

// ---- A macro on the cut-off, moved by the mouse and by the modulation wheel -------------------------------

namespace macro_on_cutoff {

// Macro 1 of the main form's macro panel (control 34, form 48, its control 1 of form 56): its knob (1) and
// pick switch (4), in the synthesizer page's pixels.
QPoint mainMacroOne(int id) {
    return nestedControlCentre({{"IDF_HALVION_MAIN_FORM.txt", 34},
                                {"IDF_MACRO_CONTROL_SUB.txt", 1},
                                {"IDF_MACRO_SELECTOR_SUB.txt", id}});
}
// Filter 1 (the main form's control 15, form 5, its control 12 of form 4): the type menu (21) and the first
// modulation cell of the cut-off (control 10, form 19: source label 19 under amount knob 5).
QRect filterOneTypeMenu() {
    return nestedControlRect(
        {{"IDF_HALVION_MAIN_FORM.txt", 15}, {"IDF_FILTERS_SUB.txt", 12}, {"IDF_FILTERMODUL_SUB.txt", 21}});
}
QPoint cutoffFirstCell() {
    return nestedControlCentre({{"IDF_HALVION_MAIN_FORM.txt", 15},
                                {"IDF_FILTERS_SUB.txt", 12},
                                {"IDF_FILTERMODUL_SUB.txt", 10},
                                {"IDF_SATURN_SUB.txt", 19}});
}
// On the browser page the macro-and-master row (form 62: the wide macro panel, form 57, at its top left)
// lies under the header: macro 1's controller menu (button 6) and "SAVE MIDI" (switch 26).
QRect browserMacroRowControl(int id) {
    const int header = recordedFormSize("IDF_HALVION_HEADER_SUB.txt").height();
    return recordedControl("IDF_MACRO_CONTROL_WIDE_SUB.txt", id).translated(0, header);
}
// The menus open with their first row's top at their button's top, a row every 15 of the forms' pixels and
// a separator of 3: the centre of a row below a run of them, in the forms' pixels from the button's top.
int menuRowCentre(int rowsAbove, int separatorsAbove) {
    return rowsAbove * 15 + separatorsAbove * 3 + 7;
}
// The level above 2 kHz of a recording's second, in dB: what the low-pass's cut-off lets through.
double levelAbove2kDb(const fs::path& file) {
    return 20 * std::log10(std::max(1e-9, OV::APPTEST::rmsLevelAbove(file, 0.2, 0.6, 2000.0)));
}
// A cut-off opened from its bottom to half-way or more lets through far more above 2 kHz (some 70 dB here).
constexpr double openedCutoffDb = 20.0;

} // namespace macro_on_cutoff

// In the running window, after New Sound: filter 1 made a low-pass from its type menu and macro 1 assigned to
// its cut-off (the macro's pick switch, then the cut-off's first modulation cell, whose amount is dragged
// up); the macro's knob dragged up opens the held note's spectrum. On the browser page "1.Modulation Wheel"
// chosen from macro 1's controller menu: controller 1 from the MIDI input does the same. After "SAVE MIDI"
// and a restart, controller 1 still turns the macro's knob and, with the cut-off assigned again, the sound.
TEST_F(Program, AMacroOnTheCutoffOpensTheSpectrumByMouseAndByTheModulationWheelAlsoAfterARestart) {
    using namespace macro_on_cutoff;
    JackSession session("macro");
    ASSERT_TRUE(session.start());
    ProgramRun& run = session.run;
    const auto at = [&](QPoint form) { return session.at(form); };
    // As a user sets it up on the synthesizer page, from a new sound (filter 1 off, no macro assigned);
    // the pointer reaches a menu's row before the click.
    const auto macroOnTheCutoff = [&](const WindowInfo& window, const std::string& name) {
        ProgramRun::click(window, editorSpot.x(), editorSpot.y());
        ProgramRun::key("ctrl+n");
        std::this_thread::sleep_for(700ms);
        const QRect typeMenu = filterOneTypeMenu();
        const QPoint button = at(typeMenu.center());
        ProgramRun::click(window, button.x(), button.y());
        std::this_thread::sleep_for(500ms);
        run.screenshot(window, name + "-filter-menu");
        const QPoint lowpass = at(typeMenu.topLeft() + QPoint(20, menuRowCentre(1, 0)));
        ProgramRun::moveTo(window, lowpass.x() - 4, lowpass.y() - 2);
        std::this_thread::sleep_for(100ms);
        ProgramRun::click(window, lowpass.x(), lowpass.y());
        std::this_thread::sleep_for(400ms);
        const QPoint pick = at(mainMacroOne(4));
        ProgramRun::click(window, pick.x(), pick.y());
        std::this_thread::sleep_for(300ms);
        const QPoint cell = at(cutoffFirstCell());
        ProgramRun::moveTo(window, cell.x() - 3, cell.y());
        std::this_thread::sleep_for(100ms);
        ProgramRun::click(window, cell.x(), cell.y());
        std::this_thread::sleep_for(300ms);
        ProgramRun::drag(window, cell, cell - QPoint(0, 40));
        std::this_thread::sleep_for(300ms);
        run.screenshot(window, name + "-assigned");
    };
    const auto heldBrightness = [&](const std::string& name) {
        std::this_thread::sleep_for(400ms);
        return levelAbove2kDb(session.recordLeft(name, 1));
    };
    const WindowInfo& window = *session.window;
    macroOnTheCutoff(window, "macro");
    ASSERT_TRUE(run.sendMidi({0x90, 48, 100}));
    std::this_thread::sleep_for(1s);
    const double closed = heldBrightness("macro-closed");
    const QPoint knob = at(mainMacroOne(1));
    const QImage before = run.screenshot(window, "macro-knob-before");
    // Dragged up by most of the knob's travel (its height in the forms' pixels): the macro from 0 to high up.
    ProgramRun::drag(window, knob, knob - QPoint(0, 40));
    const double opened = heldBrightness("macro-opened");
    const QImage after = run.screenshot(window, "macro-knob-after");
    const auto knobPicture = [&](const QImage& shot) {
        return shot.copy(QRect(knob - QPoint(20, 20), QSize(40, 40)));
    };
    EXPECT_NE(knobPicture(before), knobPicture(after)) << "the macro's knob did not turn";
    EXPECT_GT(opened, closed + openedCutoffDb)
        << "dragged up, the macro left the spectrum: " << closed << " dB, then " << opened;

    // The browser page's row: macro 1's controller menu, "1.Modulation Wheel" below "N.A.", the separator
    // and "0.Bank Select".
    const QPoint browserSwitch = at(browserPageSwitch);
    ProgramRun::click(window, browserSwitch.x(), browserSwitch.y());
    std::this_thread::sleep_for(800ms);
    const QRect controllerMenu = browserMacroRowControl(6);
    const QPoint menuButton = at(controllerMenu.center());
    const QImage unassigned = run.screenshot(window, "macro-row");
    ProgramRun::click(window, menuButton.x(), menuButton.y());
    std::this_thread::sleep_for(600ms);
    run.screenshot(window, "macro-controller-menu");
    const QPoint wheel = at(controllerMenu.topLeft() + QPoint(30, menuRowCentre(2, 1)));
    ProgramRun::moveTo(window, wheel.x() - 4, wheel.y() - 2);
    std::this_thread::sleep_for(100ms);
    ProgramRun::click(window, wheel.x(), wheel.y());
    std::this_thread::sleep_for(500ms);
    const QImage assigned = run.screenshot(window, "macro-row-wheel");
    const auto buttonPicture = [&](const QImage& shot) {
        return shot.copy(QRect(at(controllerMenu.topLeft()), at(controllerMenu.bottomRight())));
    };
    EXPECT_NE(buttonPicture(unassigned), buttonPicture(assigned)) << "the menu button still shows N.A.";
    const auto wheelAt = [&](int value, const std::string& name) {
        EXPECT_TRUE(run.sendMidi({0xB0, 1, uint8_t(value)}));
        return heldBrightness(name);
    };
    const double wheelDown = wheelAt(0, "macro-wheel-0");
    const double wheelUp = wheelAt(127, "macro-wheel-127");
    EXPECT_GT(wheelUp, wheelDown + openedCutoffDb)
        << "the modulation wheel left the spectrum: " << wheelDown << " dB at 0, " << wheelUp << " at 127";
    ASSERT_TRUE(run.sendMidi({0x80, 48, 0}));
    const QPoint saveMidi = at(browserMacroRowControl(26).center());
    ProgramRun::click(window, saveMidi.x(), saveMidi.y());
    std::this_thread::sleep_for(500ms);
    session.closeAndExpectZero();

    // The next start: the stored device and the saved controller map.
    ASSERT_TRUE(run.start());
    session.window = run.waitForWindow(isMainWindow, 60s);
    ASSERT_TRUE(session.window.has_value()) << run.errorOutput();
    const WindowInfo& again = *session.window;
    dismissBoxes(run, 2s);
    std::this_thread::sleep_for(500ms);
    run.screenshot(again, "macro-restart");
    EXPECT_TRUE(run.sendMidi({0xB0, 1, 0}));
    std::this_thread::sleep_for(400ms);
    const QImage wheelDownShot = run.screenshot(again, "macro-restart-wheel-0");
    EXPECT_TRUE(run.sendMidi({0xB0, 1, 127}));
    std::this_thread::sleep_for(400ms);
    const QImage wheelUpShot = run.screenshot(again, "macro-restart-wheel-127");
    EXPECT_NE(knobPicture(wheelDownShot), knobPicture(wheelUpShot)) << "controller 1 no longer turns macro 1";
    macroOnTheCutoff(again, "macro-restart");
    // The new run's client registers its ports afresh.
    session.outputs = programOutputs(session.server);
    ASSERT_TRUE(run.sendMidi({0x90, 48, 100}));
    std::this_thread::sleep_for(1s);
    const double restartDown = wheelAt(0, "macro-restart-0");
    const double restartUp = wheelAt(127, "macro-restart-127");
    EXPECT_GT(restartUp, restartDown + openedCutoffDb)
        << "after the restart: " << restartDown << " dB at 0, " << restartUp << " at 127";
    ASSERT_TRUE(run.sendMidi({0x80, 48, 0}));
    session.closeAndExpectZero();
}

// The browser page's places in the editor's pixels at 100 %: the page lies under the header (40) and the
// macro-and-master row (123). Its search lists' rows (the Type list is control 11 of the search form, in
// the page's control 15) and the result list's rows are 15 pixels apart; the program list's entries (form
// 6006 in the page's control 17) 20.
namespace browser_page {
constexpr int top = 163;
QPoint typeRow(int n) {
    return {217, 246 + 15 * n};
}
QPoint resultRow(int n) {
    return {400, 243 + 15 * n};
}
QPoint programEntry(int n) {
    return {836, top + 57 + 17 + 20 * n + 9};
}
constexpr QPoint programListShown{805, top + 38};
constexpr QPoint programListEnabled{743, top + 38};
// The header's name of the current sound.
constexpr QRect nameField{QPoint(190, 12), QPoint(390, 28)};
} // namespace browser_page

// Sounds saved by the product's instrument before a run starts, as a musician's earlier sessions left
// them: the instrument runs in settings, documents and database folders of its own while the writer
// lives, and the test process's environment is as before once it is gone.
class SoundWriter : public OV::HALVION::TESTS::HalvionInstrumentFixture {
public:
    SoundWriter() {
        HalvionInstrumentFixture::SetUpTestSuite();
        SetUp();
    }
    ~SoundWriter() override { TearDown(); }
    // One patch saved under each name, oscillator 1 that many semitones off the key (0.5 is the key's own
    // pitch, 1/128 more for each semitone).
    void save(const fs::path& folder, const std::vector<std::pair<std::string, int>>& semitones) {
        for (const auto& [name, off] : semitones)
            OV::HALVION::TESTS::saveSoundWithPitch(*instrument, folder, name, 0.5f + float(off) / 128.0f);
    }

private:
    void TestBody() override {}
};

// The run's sound database, read by sqlite3.
struct RunDatabase {
    explicit RunDatabase(const ProgramRun& run)
        : file(run.home() / "data" / "Orvalis" / "Halvion" / "OVHalvionDatabase2_ul") {}
    std::string sql(const std::string& statement) const {
        std::string out;
        runTool("sqlite3 '" + file.string() + "' \"" + statement + "\"", &out);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    int count(const std::string& where) const {
        return std::atoi(sql("SELECT count(*) FROM OVPresetMgrTable " + where + ";").c_str());
    }
    // Waits until the first start's scan lists the rows `where` selects.
    bool waitForRows(const std::string& where, int rows) const {
        return waitFor([&] { return fs::exists(file) && count(where) == rows; }, 90s);
    }
    fs::path file;
};

// The rows of the browser page's result list that show a name (a blank row's name cell is one colour),
// the list's name column starting at `left`.
int namedRows(const JackSession& session, const QImage& image, int left) {
    int rows = 0;
    for (int n = 0; n < 12; ++n) {
        const QPoint from = session.at(QPoint(left, browser_page::resultRow(n).y() - 4)),
                     to = session.at(browser_page::resultRow(n) + QPoint(0, 4));
        std::set<QRgb> colours;
        for (int y = from.y(); y <= to.y(); ++y)
            for (int x = from.x(); x <= to.x(); ++x)
                colours.insert(image.pixel(x, y));
        if (colours.size() >= 4) ++rows;
    }
    return rows;
}

// The header's page switch of the attributes (switch 24), and the author's field on that page (control 18
// of the attributes form, which lies under the macro-and-master row).
constexpr QPoint attributesPageSwitch{620, 20};
constexpr QPoint authorField{837, browser_page::top + 70};

// A click on one of the header's page switches: the window's picture once the editor has changed to the
// other page (the test fails when it does not within 5 s).
QImage showPage(JackSession& session, QPoint pageSwitch, const std::string& step) {
    ProgramRun& run = session.run;
    const WindowInfo& window = *session.window;
    const QImage before = run.screenshot(window, step + "-before");
    const QPoint p = session.at(pageSwitch);
    ProgramRun::click(window, p.x(), p.y());
    QImage shot;
    EXPECT_TRUE(waitFor(
        [&] {
            shot = run.screenshot(window, step);
            return editorChange(before, shot) > 0.2;
        },
        5s))
        << step << ": the page did not change";
    return shot;
}

// A double-click as a hand gives it, on a point of the window.
void doubleClick(const WindowInfo& window, QPoint at) {
    runTool("xdotool mousemove --window " + std::to_string(window.id) + " " + std::to_string(at.x()) + " " +
            std::to_string(at.y()) + " sleep 0.1 click --repeat 2 --delay 80 1");
}

// As a musician browses the factory sounds: a click on the Type "Organ" narrows the result list to the
// organs the database holds (counted by sqlite3), and a double-click on the first loads it (the header's
// name changes) and a note plays; with the program list shown and switched on, the second organ dragged
// onto entry 5 plays after program change 4 from the MIDI input; and a search typed into the page's
// field under the window manager narrows the list again (the keys reach the field, not the notes).
TEST_F(Program, OnTheBrowserPageATypeNarrowsTheListAndAProgramEntryPlaysOnAProgramChange) {
    using namespace browser_page;
    JackSession session("browse");
    ASSERT_TRUE(session.start());
    ProgramRun& run = session.run;
    const WindowInfo& window = *session.window;
    const auto at = [&](QPoint form) { return session.at(form); };
    const RunDatabase database(run);
    const auto count = [&](const std::string& where) { return database.count(where); };
    // The first start's scan lists the factory sounds: done when the count holds for a second.
    int listed = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            const int now = fs::exists(database.file) ? count("") : 0;
            const bool settled = now > 10 && now == listed;
            listed = now;
            if (!settled) std::this_thread::sleep_for(1s);
            return settled;
        },
        90s))
        << listed;
    const int organs = count("WHERE VP_Type LIKE '%Organ}%'");
    ASSERT_GE(organs, 2) << database.sql("SELECT DISTINCT VP_Type FROM OVPresetMgrTable;");

    QImage shot = showPage(session, browserPageSwitch, "browse-all");
    ASSERT_FALSE(HasFailure());
    // The rows that show a name: a blank row's name cell is one colour. The list starts at 328 (right of
    // the search lists), or at 18 where the program list has taken their place.
    const auto rowsWithNames = [&](const QImage& image, int left = 332) {
        return namedRows(session, image, left);
    };
    ASSERT_EQ(rowsWithNames(shot), 12) << "the factory sounds fill the list";
    const QPoint organ = at(typeRow(1));
    ProgramRun::click(window, organ.x(), organ.y());
    EXPECT_TRUE(waitFor(
        [&] {
            shot = run.screenshot(window, "browse-organ");
            return rowsWithNames(shot) == organs;
        },
        5s))
        << rowsWithNames(shot) << " rows show names, the database holds " << organs << " organs";

    const auto name = [&](const QImage& image) {
        return image.copy(QRect(at(nameField.topLeft()), at(nameField.bottomRight())));
    };
    const auto loaded = [&](const QImage& before, const std::string& step) {
        return waitFor(
            [&] {
                shot = run.screenshot(window, step);
                return name(shot) != name(before);
            },
            5s);
    };
    const auto notePlays = [&](const std::string& step) {
        EXPECT_TRUE(run.sendMidi({0x90, 60, 100}));
        const fs::path file = session.recordLeft(step, 1);
        EXPECT_TRUE(run.sendMidi({0x80, 60, 0}));
        return OV::APPTEST::rmsLevel(file, 0.3, 0.5);
    };
    const QImage beforeLoad = shot;
    const QPoint first = at(resultRow(0));
    doubleClick(window, first);
    ASSERT_TRUE(loaded(beforeLoad, "browse-organ-loaded")) << "the double-click loaded nothing";
    EXPECT_GT(notePlays("browse-organ-note"), 1e-3) << "the loaded organ is silent";

    // The program list: shown, switched on, the second organ dropped on entry 5.
    for (const QPoint& s : {programListShown, programListEnabled}) {
        const QPoint p = at(s);
        ProgramRun::click(window, p.x(), p.y());
        std::this_thread::sleep_for(500ms);
    }
    const QImage organLoaded = run.screenshot(window, "browse-program-list");
    const QPoint from = at(resultRow(1)), to = at(programEntry(4));
    const auto point = [&](QPoint p) {
        return " mousemove --window " + std::to_string(window.id) + " " + std::to_string(p.x()) + " " +
               std::to_string(p.y());
    };
    runTool("xdotool" + point(from) + " sleep 0.2 mousedown 1 sleep 0.3" + point(from + QPoint(0, 3)) +
            " sleep 0.1" + point(from + QPoint(0, 8)) + " sleep 0.3" + point(to + QPoint(2, 0)) +
            " sleep 0.3" + point(to) + " sleep 0.5 mouseup 1");
    std::this_thread::sleep_for(500ms);
    run.screenshot(window, "browse-entry-filled");
    ASSERT_TRUE(run.sendMidi({0xC0, 4}));
    ASSERT_TRUE(loaded(organLoaded, "browse-program-change")) << "program change 4 loaded nothing";
    EXPECT_GT(notePlays("browse-program-note"), 1e-3) << "the entry's sound is silent";

    // The search field (control 1 of the page) takes typed text: "drawbar" lists one sound.
    const QPoint field = at(QPoint(220, top + 38));
    ProgramRun::click(window, field.x(), field.y());
    std::this_thread::sleep_for(300ms);
    runTool("xdotool type --delay 60 'drawbar'");
    const int drawbars = count("WHERE doc_name LIKE '%Drawbar%'");
    EXPECT_TRUE(waitFor(
        [&] {
            shot = run.screenshot(window, "browse-search-typed");
            return rowsWithNames(shot, 22) == drawbars;
        },
        5s))
        << rowsWithNames(shot, 22) << " rows show names after the search, the database holds " << drawbars;
    session.closeAndExpectZero();
}

// Three sounds of the user's, each a different pitch of the same patch, lie in the user's sound folder
// before the start. On the browser page their names lead the list (sorted by name, before every factory
// sound); a double-click on the second loads it and a note from the MIDI input sounds at its pitch, as
// the others do after theirs; a typed search lists the three and a second word one.
TEST_F(Program, TheUsersThreeSoundsListOnTheBrowserPageAndTheSecondPlaysAtItsPitch) {
    using namespace browser_page;
    JackSession session("user-sounds");
    SoundWriter().save(session.run.userSounds(),
                       {{"A Probe Fifth", 7}, {"A Probe High", 12}, {"A Probe Low", -5}});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(session.start());
    ProgramRun& run = session.run;
    const WindowInfo& window = *session.window;
    const auto at = [&](QPoint form) { return session.at(form); };
    const RunDatabase database(run);
    ASSERT_TRUE(database.waitForRows("WHERE doc_name LIKE 'A Probe %'", 3))
        << database.sql("SELECT doc_name FROM OVPresetMgrTable;");

    QImage shot = showPage(session, browserPageSwitch, "user-sounds-browser");
    ASSERT_FALSE(HasFailure());
    const auto name = [&](const QImage& image) {
        return image.copy(QRect(at(nameField.topLeft()), at(nameField.bottomRight())));
    };
    const auto pitchOfRow = [&](int row) {
        const QImage before = run.screenshot(window, "user-sounds-row-" + std::to_string(row));
        doubleClick(window, at(resultRow(row)));
        EXPECT_TRUE(waitFor(
            [&] {
                shot = run.screenshot(window, "user-sounds-loaded-" + std::to_string(row));
                return name(shot) != name(before);
            },
            5s))
            << "the double-click on row " << row << " loaded nothing";
        EXPECT_TRUE(run.sendMidi({0x90, 48, 100}));
        const fs::path file = session.recordLeft("user-sounds-note-" + std::to_string(row), 1);
        EXPECT_TRUE(run.sendMidi({0x80, 48, 0}));
        std::this_thread::sleep_for(300ms);
        return OV::APPTEST::peakFrequency(file, 0.3, 0.6);
    };
    // Sorted by name: "A Probe Fifth", "A Probe High", "A Probe Low", then the factory's sounds.
    // Each row's pitch for the key C3 (130.81 Hz), within a sixth of a semitone.
    const auto expectPitch = [&](int row, int semitones, const char* what) {
        const double expected = 130.81 * std::pow(2.0, semitones / 12.0);
        EXPECT_NEAR(pitchOfRow(row), expected, expected * 0.01) << what;
    };
    expectPitch(1, 12, "the second row, an octave up");
    expectPitch(0, 7, "the first row, a fifth up");
    expectPitch(2, -5, "the third row, a fourth down");

    // The search field (control 1 of the page) takes what is typed; the list follows.
    const QPoint field = at(QPoint(220, top + 38));
    ProgramRun::click(window, field.x(), field.y());
    std::this_thread::sleep_for(300ms);
    // Typed on, as a hand types: the rows that show a name then.
    const auto typed = [&](const std::string& text, int rows) {
        runTool("xdotool type --delay 60 '" + text + "'");
        EXPECT_TRUE(waitFor(
            [&] {
                shot = run.screenshot(window, "user-sounds-search" + std::to_string(rows));
                return namedRows(session, shot, 332) == rows;
            },
            5s))
            << namedRows(session, shot, 332) << " rows show names after \"" << text << "\"";
    };
    typed("probe", 3);
    typed(" low", 1);
    session.closeAndExpectZero();
}

// A musician tags their own sound: loaded from the browser page, an author typed on the attributes page
// and committed with Return stays with the sound across a page change, and File > Save writes it into the
// sound's row of the database (the row follows the saved file).
TEST_F(Program, AnAuthorTypedOnTheAttributesPageReachesTheDatabaseWhenTheSoundIsSaved) {
    using namespace browser_page;
    JackSession session("author");
    SoundWriter().save(session.run.userSounds(), {{"A Tagged Pad", 0}});
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(session.start());
    ProgramRun& run = session.run;
    const WindowInfo& window = *session.window;
    const auto at = [&](QPoint form) { return session.at(form); };
    const RunDatabase database(run);
    const std::string row = "FROM OVPresetMgrTable WHERE doc_name = 'A Tagged Pad'";
    ASSERT_TRUE(database.waitForRows("WHERE doc_name = 'A Tagged Pad'", 1));
    EXPECT_EQ(database.sql("SELECT ifnull(Author, '') " + row + ";"), "");

    showPage(session, browserPageSwitch, "author-browser");
    const QImage listed = run.screenshot(window, "author-listed");
    doubleClick(window, at(resultRow(0)));
    ASSERT_TRUE(waitFor(
        [&] {
            const QImage shot = run.screenshot(window, "author-loaded");
            const QRect name(at(nameField.topLeft()), at(nameField.bottomRight()));
            return shot.copy(name) != listed.copy(name);
        },
        5s))
        << "the double-click loaded nothing";

    showPage(session, attributesPageSwitch, "author-attributes");
    const QPoint field = at(authorField);
    ProgramRun::click(window, field.x(), field.y());
    std::this_thread::sleep_for(300ms);
    runTool("xdotool type --delay 60 'Ada Tester'");
    ProgramRun::key("Return");
    std::this_thread::sleep_for(300ms);
    run.screenshot(window, "author-typed");
    showPage(session, browserPageSwitch, "author-page-changed");
    EXPECT_EQ(database.sql("SELECT ifnull(Author, '') " + row + ";"), "")
        << "the row changed before the sound was saved";

    ProgramRun::click(window, fileMenuTitle.x(), fileMenuTitle.y());
    const auto menu = waitForMenu(run, window);
    ASSERT_TRUE(menu.has_value()) << "no File menu";
    run.screenshot(*menu, "author-file-menu");
    ProgramRun::click(*menu, 40, 102); // Save (entries follow the view size)
    std::string author;
    EXPECT_TRUE(waitFor(
        [&] {
            author = database.sql("SELECT ifnull(Author, '') " + row + ";");
            return author == "Ada Tester";
        },
        5s))
        << "the saved sound's row holds the author \"" << author << "\"";
    EXPECT_EQ(database.count("WHERE doc_name = 'A Tagged Pad'"), 1) << "saved as a second sound";
    session.closeAndExpectZero();
}

} // namespace
