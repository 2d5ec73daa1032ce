// The built program as a user meets it, for the out-of-process tests: started with a home of its own
// (fresh registry, XDG folders, an ALSA configuration and a MIDI FIFO there), its windows found, clicked,
// typed into and photographed through the X tools, closed the way a window manager closes a window, and
// the JACK and sound tools run beside it. Tests only.
#pragma once

#include "testing/TempFolder.h"

#include <QImage>
#include <QPoint>
#include <QProcess>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OV::APPTEST {

// A shell command's exit status and standard output; commands that hang are killed after 60 s.
int runTool(const std::string& command, std::string* out = nullptr);
// Polls the condition every 50 ms until it holds or the time is up.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);
// In a raw file of float stereo frames (what the ALSA file device writes), the byte offset of the first
// frame at or after `at` whose left sample is above -60 dB: where a note starts. None before the end.
std::optional<uintmax_t> soundOnsetInFloatFrames(const std::filesystem::path& file, uintmax_t at);

struct WindowInfo {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string title;
};

class ProgramRun {
public:
    // A home folder of its own; the program is started with start().
    explicit ProgramRun(const std::filesystem::path& program = OV_HALVION_PROGRAM);
    ~ProgramRun();

    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path configHome() const { return home_ / "config"; }
    std::filesystem::path registryFile() const { return configHome() / "Orvalis" / "registry.db"; }
    std::filesystem::path midiFifo() const { return home_ / "midi.fifo"; }
    // The user's sound folder, as the program finds it below the run's documents.
    std::filesystem::path userSounds() const {
        return home_ / "documents" / "Orvalis" / "Halvion" / "Sounds";
    }
    // ALSA's `default` becomes a raw file of what was played (the file plug-in over null).
    std::filesystem::path useAlsaFile();
    void setEnv(const std::string& name, const std::string& value) {
        environment_.insert(name.c_str(), value.c_str());
    }

    bool start();
    // The command line of the next start (none unless set).
    void setArguments(const std::vector<std::string>& arguments);
    bool running() const;
    qint64 pid() const { return process_.processId(); }
    // Waits for the end; the exit code, nullopt when it did not end within the limit.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    std::string errorOutput();

    // The program's visible top-level windows, as the X server lists them.
    std::vector<WindowInfo> windows() const;
    std::optional<WindowInfo> waitForWindow(const std::function<bool(const WindowInfo&)>& match,
                                            std::chrono::milliseconds limit) const;

    // Input through xdotool (XTEST, as a user's): a click at window coordinates; keys to whichever window
    // has the keyboard, as a user's typing goes.
    static void click(const WindowInfo& window, int x, int y, int button = 1);
    // The pointer to a point of the window, no button.
    static void moveTo(const WindowInfo& window, int x, int y);
    // A press at one point of the window, the pointer moved to another a pixel a step, and the release,
    // as a hand drags.
    static void drag(const WindowInfo& window, QPoint from, QPoint to, int button = 1,
                     double stepSeconds = 0.02);
    static void key(const std::string& keys, const char* action = "key");
    // The X server's auto-repeat of held keys; true when it is as asked.
    static bool setAutoRepeat(bool on);
    // The outer corner of a top-level window: its client corner less a window manager's frame.
    static std::optional<QPoint> framePosition(const WindowInfo& window);
    // The window manager's stacking order of its clients, bottom first; empty without one.
    static std::vector<unsigned long> stackingOrder();
    // WM_DELETE_WINDOW, as a window manager's close button sends it.
    static bool requestClose(const WindowInfo& window);
    // The window's pixels through xwd and netpbm.
    QImage screenshot(const WindowInfo& window, const std::string& name) const;

    // Raw MIDI bytes into the scripted input.
    bool sendMidi(const std::vector<uint8_t>& bytes);

private:
    TESTING::TempFolder folder_{"halvion-run"};
    std::filesystem::path program_;
    std::filesystem::path home_;
    QProcessEnvironment environment_;
    QProcess process_;
    QStringList arguments_;
    int fifo_ = -1;
};

// The RMS level of a stretch of a recorded sound file, through sox; -1 when sox cannot read it.
double rmsLevel(const std::filesystem::path& file, double from, double length,
                const std::string& format = {});
// The same above a frequency: after sox's two-pole high-pass filter there.
double rmsLevelAbove(const std::filesystem::path& file, double from, double length, double hz,
                     const std::string& format = {});
// The strongest frequency between 60 and 400 Hz of a stretch of the first channel, from the test's own
// scan of the spectrum (sox turns the stretch into 48 kHz floats first); 0 when it cannot be read.
double peakFrequency(const std::filesystem::path& file, double from, double length,
                     const std::string& format = {});
// Where the first channel first rises above -60 dB, in seconds from the file's start; -1 when it never
// does or the file cannot be read.
double soundOnset(const std::filesystem::path& file, const std::string& format = {});
// How long a note takes to rise: the seconds from where the first channel first rises above -60 dB to
// where its level, in 5 ms stretches, first reaches half of the highest within the second after; -1 when
// the file holds no onset.
double riseTime(const std::filesystem::path& file, const std::string& format = {});

} // namespace OV::APPTEST
