// The built program, out of process on the test display: the first start's settings dialog over JACK
// and over ALSA, sound from the scripted MIDI input and from the computer keyboard, what closing leaves
// in the registry and on the JACK server, and the start-up failures the user is told about.
#include "ProgramRun.h"

#include "testing/GuiTestHarness.h"
#include "testing/JackTestServer.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using OV::APPTEST::ProgramRun;
using OV::APPTEST::runTool;
using OV::APPTEST::waitFor;
using OV::APPTEST::WindowInfo;
namespace fs = std::filesystem;

constexpr const char* mainTitle = "Halvion - Orvalis";
constexpr const char* dialogTitle = "Audio and MIDI Settings";

bool isDialog(const WindowInfo& w) {
    return w.title == dialogTitle;
}
// The program's message boxes carry its name.
bool isMessageBox(const WindowInfo& w) {
    return w.title == "Halvion" && w.width > 200 && w.height < 300;
}
bool isMainWindow(const WindowInfo& w) {
    return w.title == mainTitle;
}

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
// A point of the MIDI page's "Inputs" button (orange while the page shows) and one inside the port
// menu (light) over the dark list.
constexpr QPoint portRow{55, 69};
constexpr QPoint portMenu{450, 145};

// Waits until the grey level at the point of the window's picture passes the test.
bool waitForGrey(const ProgramRun& run, const WindowInfo& window, QPoint at,
                 const std::function<bool(int)>& test) {
    return waitFor(
        [&] {
            const QImage shot = run.screenshot(window, "dialog-probe");
            return !shot.isNull() && shot.rect().contains(at) && test(qGray(shot.pixel(at)));
        },
        10s);
}

// Dismisses the program's message boxes (the first start's sound-database notice) with Return, as a
// user would; waits up to the limit for the first one.
void dismissBoxes(ProgramRun& run, std::chrono::milliseconds limit) {
    while (const auto box = run.waitForWindow(isMessageBox, limit)) {
        ProgramRun::key(*box, "Return");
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

// Records the ports for the seconds while `play` runs beside it.
bool record(const OV::TESTING::JackTestServer& server, const std::vector<std::string>& ports,
            const fs::path& file, int seconds, const std::function<void()>& play) {
    std::string command = "jack_rec -f '" + file.string() + "' -d " + std::to_string(seconds);
    for (const std::string& port : ports)
        command += " '" + port + "'";
    int status = -1;
    std::thread recorder([&] { status = server.run(command); });
    play();
    recorder.join();
    return status == 0 && fs::exists(file);
}

// The first start up to its main window: the settings dialog (the first working device already open,
// checked by `deviceOpen`), the scripted port switched on in the MIDI page, then OK.
std::optional<WindowInfo> passTheFirstDialog(ProgramRun& run, const std::function<bool()>& deviceOpen) {
    const auto dialog = run.waitForWindow(isDialog, 60s);
    EXPECT_TRUE(dialog.has_value()) << run.errorOutput();
    if (!dialog) return std::nullopt;
    EXPECT_FALSE(run.waitForWindow(isMainWindow, 100ms).has_value()) << "the window shows after the dialog";
    EXPECT_TRUE(waitFor(deviceOpen, 10s)) << "no device opened while the dialog shows";
    dismissBoxes(run, 20s);
    run.screenshot(*dialog, "first-dialog");
    // Each click waits for what it shows: the MIDI page's first row, the port's menu, the menu gone.
    ProgramRun::click(*dialog, midiTab.x(), midiTab.y());
    EXPECT_TRUE(waitForGrey(run, *dialog, portRow, [](int grey) { return grey > 150; })) << "no MIDI page";
    ProgramRun::click(*dialog, firstPortSwitch.x(), firstPortSwitch.y());
    EXPECT_TRUE(waitForGrey(run, *dialog, portMenu, [](int grey) { return grey > 200; })) << "no port menu";
    ProgramRun::click(*dialog, onEntry.x(), onEntry.y());
    EXPECT_TRUE(waitForGrey(run, *dialog, portMenu, [](int grey) { return grey < 100; })) << "the menu stays";
    run.screenshot(*dialog, "first-dialog-midi");
    ProgramRun::click(*dialog, okButton.x(), okButton.y());
    const auto window = run.waitForWindow(isMainWindow, 30s);
    EXPECT_TRUE(window.has_value()) << run.errorOutput();
    if (!window) return std::nullopt;
    EXPECT_FALSE(run.waitForWindow(isDialog, 100ms).has_value());
    dismissBoxes(run, 2s);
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
    const std::vector<std::string> outputs = programOutputs(server);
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
    ProgramRun::key(*window, "ctrl+n");
    const fs::path fromKeys = run.home() / "keys.wav";
    ASSERT_TRUE(record(server, programOutputs(server), fromKeys, 4, [&] {
        std::this_thread::sleep_for(1500ms);
        ProgramRun::key(*window, "z", "keydown");
        std::this_thread::sleep_for(1500ms);
        ProgramRun::key(*window, "z", "keyup");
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
    ProgramRun::key(*window, "ctrl+n");
    std::this_thread::sleep_for(500ms);

    const auto size = [&] { return fs::file_size(played); };
    constexpr uintmax_t frame = 8; // float stereo frames at 48 kHz
    // The first frame at or after `at` whose left sample is above -60 dB: where the note starts.
    const auto onsetAfter = [&](uintmax_t at) -> std::optional<uintmax_t> {
        std::ifstream in(played, std::ios::binary);
        in.seekg(std::streamoff(at / frame * frame));
        float sample[2] = {};
        for (uintmax_t offset = at / frame * frame; in.read(reinterpret_cast<char*>(sample), frame);
             offset += frame)
            if (std::fabs(sample[0]) > 1e-3f) return offset;
        return std::nullopt;
    };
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

} // namespace
