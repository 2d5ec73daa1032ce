// The built program under the X tools. Tests only.
#include "ProgramRun.h"

#include "testing/SoundMeasure.h"

#include <QRegularExpression>
#include <QRegularExpressionMatchIterator>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace OV::APPTEST {

namespace fs = std::filesystem;

// An `at` inside a frame is rounded down to that frame's start: with 8-byte frames, 13 becomes 8.
// The threshold 1e-3 is -60 dB, as 20 * log10(0.001) = -60. A file that cannot be opened gives
// nullopt like a silent one.
std::optional<uintmax_t> soundOnsetInFloatFrames(const fs::path& file, uintmax_t at) {
    constexpr uintmax_t frame = 2 * sizeof(float);
    std::ifstream in(file, std::ios::binary);
    in.seekg(std::streamoff(at / frame * frame));
    float sample[2] = {};
    // A frame only half written at the end of a growing file fails the read and ends the scan; a
    // later call finds it whole.
    for (uintmax_t offset = at / frame * frame; in.read(reinterpret_cast<char*>(sample), frame);
         offset += frame)
        if (std::fabs(sample[0]) > 1e-3f) return offset;
    return std::nullopt;
}

// The time limit covers just the first command of `command` and the stderr redirection just the
// last, so a pipeline has to come wrapped in `sh -c`, as screenshot() does. -1 means the shell did
// not start or did not exit normally.
int runTool(const std::string& command, std::string* out) {
    FILE* pipe = popen(("timeout -k 2 60 " + command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return -1;
    std::string text;
    char buffer[4096];
    // Read to the end even when the caller wants no output, so that a tool with much to print does
    // not stall on a full pipe before pclose() waits for it.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (out != nullptr) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The condition is tested before the clock, so it runs at least once: a limit of 0 ms means "is it
// so now". A slow condition can overrun the limit by its own duration.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// home_ is initialised from folder_, which works because folder_ is declared before it in the
// class.
ProgramRun::ProgramRun(const fs::path& program) : program_(program), home_(folder_.path()) {
    for (const char* sub : {"config", "data", "documents", "cache", "runtime"})
        fs::create_directories(home_ / sub);
    // The XDG rules want the runtime folder open to its owner alone, whatever the umask left on
    // it.
    fs::permissions(home_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // A snapshot: a later setenv() in the test process does not reach the program, only setEnv()
    // does. The X tools, in contrast, inherit the test's environment as it is at each call, so a
    // changed DISPLAY has to be set before the run is constructed for both to use the same
    // display.
    environment_ = QProcessEnvironment::systemEnvironment();
    const auto path = [&](const char* sub) { return QString::fromStdString((home_ / sub).string()); };
    environment_.insert("HOME", QString::fromStdString(home_.string()));
    environment_.insert("XDG_CONFIG_HOME", path("config"));
    environment_.insert("XDG_DATA_HOME", path("data"));
    environment_.insert("XDG_CACHE_HOME", path("cache"));
    environment_.insert("XDG_RUNTIME_DIR", path("runtime"));
    environment_.insert("OV_FOLDER_DOCUMENTS", path("documents"));
    environment_.insert("OV_REGISTRY_USER", QString::fromStdString(registryFile().string()));
    environment_.insert("OV_REGISTRY_MACHINE", QString::fromStdString((home_ / "machine.db").string()));
    environment_.insert("OV_NO_REALTIME", "1");
    environment_.insert("QT_QPA_PLATFORM", "xcb");
    environment_.insert("QT_QUICK_BACKEND", "software");
    // No sound server is reachable unless the test makes one the default.
    environment_.insert("JACK_DEFAULT_SERVER", QString("halvion-no-server-%1").arg(getpid()));
    environment_.remove("OV_MIDI_SCRIPT");
    ::mkfifo(midiFifo().c_str(), 0600);
    environment_.insert("OV_MIDI_SCRIPT", QString::fromStdString(midiFifo().string()));
    // Under LeakSanitizer: Qt's xcb platform talks to the session bus once a menu bar exists, and libdbus
    // keeps a buffer of that until the process ends.
    const fs::path suppressions = home_ / "lsan.supp";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // program reads it.
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    // Options already set are kept in front: "verbosity=1" becomes
    // "verbosity=1:suppressions='...'".
    const QString lsan = environment_.value("LSAN_OPTIONS");
    // Quoted: the sanitizers' option parser ends a value at a blank, and the home may lie below one.
    environment_.insert("LSAN_OPTIONS", (lsan.isEmpty() ? QString() : lsan + ":") + "suppressions='" +
                                            QString::fromStdString(suppressions.string()) + "'");
    // A run on a machine with a sound card must not play through it.
    useAlsaFile();
}

// Runs before the members are destroyed, so the program is killed and waited for while folder_
// still exists; folder_, declared first, is destroyed last.
ProgramRun::~ProgramRun() {
    if (fifo_ >= 0) ::close(fifo_);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// The constructor has already called this; a test calls it again mainly for the path, and the
// second call writes the same configuration over the first.
fs::path ProgramRun::useAlsaFile() {
    const fs::path played = home_ / "played.raw";
    fs::create_directories(configHome() / "alsa");
    std::ofstream rc(configHome() / "alsa" / "asoundrc");
    // The "!" replaces any system-wide `default` instead of merging with it. Raw format means no
    // header, so byte offsets in the file are frame offsets from 0.
    rc << "pcm.!default {\n    type file\n    slave.pcm { type null }\n    file \"" << played.string()
       << "\"\n    format \"raw\"\n}\n";
    return played;
}

// Environment and arguments are handed over at each start, so setEnv() and setArguments() take
// effect at the next one, and the same object can start the program again in the same home once it
// has ended.
bool ProgramRun::start() {
    process_.setProcessEnvironment(environment_);
    process_.setWorkingDirectory(QString::fromStdString(home_.string()));
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardOutputFile(QString::fromStdString((home_ / "stdout.txt").string()));
    // The program ends with the test: a test killed at its time limit must not leave it playing into
    // its file (over the file PCM it writes as fast as it renders, gigabytes a minute).
    process_.setChildProcessModifier([parent = ::getpid()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the test died between the fork and the prctl call, the death signal would never come;
        // the changed parent process shows it. The signal follows the thread that forked, so
        // start() belongs on a thread that outlives the program.
        if (::getppid() != parent) ::_exit(127);
    });
    process_.start(QString::fromStdString(program_.string()), arguments_);
    return process_.waitForStarted(10000);
}

// The list replaces the former one and stays for every later start. No shell splits it, so an
// argument may contain blanks.
void ProgramRun::setArguments(const std::vector<std::string>& arguments) {
    arguments_.clear();
    for (const std::string& a : arguments)
        arguments_.append(QString::fromStdString(a));
}

bool ProgramRun::running() const {
    return process_.state() != QProcess::NotRunning;
}

// waitForFinished() also returns false for a process that is no longer running, hence the state is
// checked first; an end already noticed would otherwise look like a timeout.
std::optional<int> ProgramRun::waitForExit(std::chrono::milliseconds limit) {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(int(limit.count())))
        return std::nullopt;
    // A crash has no valid exit code; -1000 lies outside the 0 to 255 a program can return.
    if (process_.exitStatus() != QProcess::NormalExit) return -1000;
    return process_.exitCode();
}

// Reading drains the buffer: a second call returns only what arrived since, so keep the string
// when it is needed twice.
std::string ProgramRun::errorOutput() {
    return process_.readAllStandardError().toStdString();
}

// One xdotool call lists the ids, then two more tools run per window: three windows cost seven
// processes, so a polling round takes longer than waitFor()'s pause. A window that vanishes
// between the listing and xwininfo is left out.
std::vector<WindowInfo> ProgramRun::windows() const {
    std::vector<WindowInfo> out;
    std::string ids;
    if (pid() <= 0) return out;
    runTool("xdotool search --onlyvisible --pid " + std::to_string(pid()), &ids);
    std::istringstream list(ids);
    for (unsigned long id = 0; list >> id;) {
        WindowInfo info;
        info.id = id;
        std::string geometry, name;
        // xwininfo's absolute corner is the client's own; xdotool adds a window manager's frame offset to
        // it once more.
        if (runTool("xwininfo -id " + std::to_string(id), &geometry) != 0) continue;
        const QString g = QString::fromStdString(geometry);
        // The match is case-sensitive, so "Width" does not hit xwininfo's "Border width" line. A
        // missing line gives 0.
        auto number = [&](const char* key) {
            const auto m = QRegularExpression(QString("%1:\\s+(-?\\d+)").arg(key)).match(g);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        info.x = number("Absolute upper-left X");
        info.y = number("Absolute upper-left Y");
        info.width = number("Width");
        info.height = number("Height");
        runTool("xdotool getwindowname " + std::to_string(id), &name);
        // xdotool ends the name with a newline, which would defeat the exact title comparisons of
        // the callers.
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        info.title = name;
        out.push_back(info);
    }
    return out;
}

// Returns the first match in listing order, as a snapshot: its position and size do not follow the
// window afterwards.
std::optional<WindowInfo> ProgramRun::waitForWindow(const std::function<bool(const WindowInfo&)>& match,
                                                    std::chrono::milliseconds limit) const {
    std::optional<WindowInfo> found;
    waitFor(
        [&] {
            for (const WindowInfo& w : windows())
                if (match(w)) {
                    found = w;
                    return true;
                }
            return false;
        },
        limit);
    return found;
}

void ProgramRun::click(const WindowInfo& window, int x, int y, int button) {
    // Relative to where the window is now: a window found just after it was mapped may still be moved
    // by the window manager's frame.
    runTool("xdotool mousemove --window " + std::to_string(window.id) + " " + std::to_string(x) + " " +
            std::to_string(y) + " sleep 0.1 click " + std::to_string(button));
}

void ProgramRun::moveTo(const WindowInfo& window, int x, int y) {
    runTool("xdotool mousemove --window " + std::to_string(window.id) + " " + std::to_string(x) + " " +
            std::to_string(y));
}

// The whole drag is one xdotool command, so it has to fit runTool()'s 60 s: at 0.02 s a step that
// is under 3000 pixels. Cut short, it would leave the button pressed.
void ProgramRun::drag(const WindowInfo& window, QPoint from, QPoint to, int button, double stepSeconds) {
    const std::string id = std::to_string(window.id);
    const auto point = [](QPoint p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); };
    std::string command = "xdotool mousemove --window " + id + " " + point(from) + " sleep 0.1 mousedown " +
                          std::to_string(button);
    // The longer axis sets the count, so no step moves more than a pixel on either axis. With
    // equal points it is 0: the loop, and its division, are skipped and a plain press and release
    // remain.
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    for (int k = 1; k <= steps; ++k) {
        // Multiplied before divided, because QPoint rounds each division. From (10, 10) to (14,
        // 12) the steps are (11, 11), (12, 11), (13, 12), (14, 12); dividing first would round 0.5
        // up each time and end at (14, 14).
        const QPoint p = from + (to - from) * k / steps;
        command += " sleep " + std::to_string(stepSeconds) + " mousemove --window " + id + " " + point(p);
    }
    command += " sleep 0.1 mouseup " + std::to_string(button);
    runTool(command);
}

// `action` may also be "keydown" or "keyup". A key pressed with "keydown" stays down in the X
// server after xdotool ends, so it needs its "keyup".
void ProgramRun::key(const std::string& keys, const char* action) {
    runTool(std::string("xdotool ") + action + " --delay 50 " + keys);
}

bool ProgramRun::setAutoRepeat(bool on) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    if (on)
        XAutoRepeatOn(display);
    else
        XAutoRepeatOff(display);
    XKeyboardState state{};
    // This request waits for the server's reply, so it also pushes out the buffered change and
    // reads the state after it. The setting is the server's own and outlasts this connection.
    XGetKeyboardControl(display, &state);
    XCloseDisplay(display);
    return (state.global_auto_repeat == AutoRepeatModeOn) == on;
}

// The property lists left, right, top, bottom, so groups 1 and 3 are used: a client at (105, 130)
// with "5, 5, 30, 5" gives (100, 100). Without the property the client's corner is the answer.
// Pass a freshly found window, since its x and y are taken as they stand.
std::optional<QPoint> ProgramRun::framePosition(const WindowInfo& window) {
    std::string extents;
    if (runTool("xprop -id " + std::to_string(window.id) + " _NET_FRAME_EXTENTS", &extents) != 0)
        return std::nullopt;
    const auto m =
        QRegularExpression("= (\\d+), (\\d+), (\\d+), (\\d+)").match(QString::fromStdString(extents));
    if (!m.hasMatch()) return QPoint(window.x, window.y);
    return QPoint(window.x - m.captured(1).toInt(), window.y - m.captured(3).toInt());
}

std::vector<unsigned long> ProgramRun::stackingOrder() {
    std::string out;
    runTool("xprop -root _NET_CLIENT_LIST_STACKING", &out);
    std::vector<unsigned long> ids;
    const QString text = QString::fromStdString(out);
    // xprop prints the ids in hexadecimal; converted, they compare equal to WindowInfo::id.
    for (const auto& m : QRegularExpression("0x[0-9a-fA-F]+").globalMatch(text))
        ids.push_back(m.captured(0).toULong(nullptr, 16));
    return ids;
}

// Only asks: the program decides when to end, so follow it with waitForExit(). The window must
// still exist, as an error for an unknown one goes to Xlib's error handler, which by default ends
// the process.
bool ProgramRun::requestClose(const WindowInfo& window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window.id, False, NoEventMask, &event);
    // Makes sure the server has processed the event before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

// The redirection empties the file before xwd runs, so a failed shot gives a null image, not the
// earlier picture of the same name; callers that poll with one name rely on that.
QImage ProgramRun::screenshot(const WindowInfo& window, const std::string& name) const {
    const fs::path file = home_ / (name + ".ppm");
    // The file's name quoted inside the shell's text: the run's folder may lie below a path with blanks.
    runTool("sh -c 'xwd -silent -id " + std::to_string(window.id) + " | xwdtopnm > \"" + file.string() +
            "\"'");
    QImage image(QString::fromStdString(file.string()));
    // Kept beside the test's other files for a person to look at.
    if (const char* base = std::getenv("OV_TEST_TMP"); base != nullptr && !image.isNull()) {
        fs::create_directories(fs::path(base) / "halvion-program");
        image.save(QString::fromStdString((fs::path(base) / "halvion-program" / (name + ".png")).string()));
    }
    return image;
}

bool ProgramRun::sendMidi(const std::vector<uint8_t>& bytes) {
    // Without O_NONBLOCK the open would hang until someone reads the FIFO. With it the open fails
    // while the program has not opened its end, and the next call tries again. Once open, the
    // descriptor is kept, also over a restart of the program.
    if (fifo_ < 0) fifo_ = ::open(midiFifo().c_str(), O_WRONLY | O_NONBLOCK);
    if (fifo_ < 0) return false;
    return ::write(fifo_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

namespace {

// sox applies format options to the file named after them, so they come first. A raw file needs
// them; one with a header leaves `format` empty.
std::string soxInput(const fs::path& file, const std::string& format) {
    return (format.empty() ? std::string() : format + " ") + "'" + file.string() + "'";
}

// Opens its own pipe because runTool() discards stderr; no time limit applies here. `label` is a
// regular expression, and -1 cannot be mistaken for an RMS value, which is never negative.
double statValue(const std::string& command, const char* label) {
    std::string out;
    // sox writes its statistics to stderr.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    const auto m =
        QRegularExpression(QString("%1:\\s+(-?[0-9.]+)").arg(label)).match(QString::fromStdString(out));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// The first channel of `file` (after sox's `effects`, e.g. a trim) as 48 kHz floats; empty when sox
// cannot read it.
std::vector<float> monoSamples(const fs::path& file, const std::string& format, const std::string& effects) {
    // The converted copy lies beside the recording and is overwritten by each call for that file.
    // `effects` is appended straight after "remix 1", so it must start with a blank.
    const fs::path mono = file.string() + ".mono.raw";
    std::vector<float> samples;
    if (runTool("sox " + soxInput(file, format) + " -t f32 -r 48000 -c 1 '" + mono.string() + "' remix 1" +
                effects) != 0)
        return samples;
    std::ifstream in(mono, std::ios::binary);
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
        samples.push_back(v);
    return samples;
}

} // namespace

// The result is a linear amplitude, not decibels: 1e-3 is -60 dB.
double rmsLevel(const fs::path& file, double from, double length, const std::string& format) {
    return statValue("sox " + soxInput(file, format) + " -n remix 1 trim " + std::to_string(from) + " " +
                         std::to_string(length) + " stat",
                     "RMS\\s+amplitude");
}

double rmsLevelAbove(const fs::path& file, double from, double length, double hz, const std::string& format) {
    return statValue("sox " + soxInput(file, format) + " -n remix 1 trim " + std::to_string(from) + " " +
                         std::to_string(length) + " highpass " + std::to_string(hz) + " stat",
                     "RMS\\s+amplitude");
}

// monoSamples() always converts to 48 kHz, so sample 24000 is 0.5 s.
double soundOnset(const fs::path& file, const std::string& format) {
    const std::optional<std::size_t> onset = TESTING::onsetSample(monoSamples(file, format, ""));
    return onset ? double(*onset) / 48000.0 : -1;
}

double riseTime(const fs::path& file, const std::string& format) {
    const std::vector<float> samples = monoSamples(file, format, "");
    const std::optional<std::size_t> onset = TESTING::onsetSample(samples);
    if (!onset) return -1;
    // 240 samples, or 5 ms; the loop below takes at most 200 such stretches, one second from the
    // onset. A file that ends within 5 ms of the onset yields no stretch and so -1.
    constexpr std::size_t stretch = 48000 / 200;
    std::vector<double> levels;
    for (std::size_t at = *onset; at + stretch <= samples.size() && at < *onset + 48000; at += stretch)
        levels.push_back(TESTING::rmsLevel(
            std::vector<float>(samples.begin() + long(at), samples.begin() + long(at + stretch))));
    if (levels.empty()) return -1;
    const double half = *std::max_element(levels.begin(), levels.end()) / 2;
    // The highest stretch itself passes the test, so one is always found. Levels 0.01, 0.03, 0.06,
    // 0.1 give a half of 0.05, first reached at index 2: 0.010 s. The result moves in steps of 5
    // ms.
    const auto reached = std::find_if(levels.begin(), levels.end(), [&](double l) { return l >= half; });
    return double(reached - levels.begin()) * double(stretch) / 48000.0;
}

double peakFrequency(const fs::path& file, double from, double length, const std::string& format) {
    // The rate given here has to match the one monoSamples() converts to, or the frequency is
    // scaled wrongly.
    return TESTING::peakFrequency(
        monoSamples(file, format, " trim " + std::to_string(from) + " " + std::to_string(length)), 48000.0);
}

} // namespace OV::APPTEST
