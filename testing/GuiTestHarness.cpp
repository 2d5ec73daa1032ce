// The GUI test harness: display, Xvfb, XTEST input and pixel read-back.
#include "testing/GuiTestHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OV::TESTING {

namespace {

// One string for the whole program: runGuiTests fills it before the tests start, NoDisplay and
// guiSkipReason read it. It stays empty while a display is in use.
std::string& skipReason() {
    static std::string reason;
    return reason;
}

bool listingOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    return false;
}

// Skips every test when there is no display.
class NoDisplay : public testing::Environment {
public:
    void SetUp() override { GTEST_SKIP() << skipReason(); }
};

} // namespace

bool XvfbServer::start() {
    const int first = 200 + static_cast<int>(::getpid() % 5000);
    // Tries 50 numbers in turn and wraps within 200 to 5199. With pid 9998 the remainder is 4998,
    // so it tries 5198, then 5199, then (4998 + 2) % 5000 = 0, which is 200.
    for (int n = 0; n < 50; ++n)
        if (startOn(200 + (first - 200 + n) % 5000)) return true;
    return false;
}

// Starts one Xvfb and waits for its word over a pipe. On success pid_ holds the child for stop; on
// failure the child is reaped and pid_ is -1 again, so start can go on to the next number.
bool XvfbServer::startOn(int displayNumber) {
    const std::string display = ":" + std::to_string(displayNumber);
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid_ == 0) {
        ::close(fds[0]);
        // The write end keeps its number across exec, because pipe sets no close-on-exec flag, so
        // Xvfb can be told it as text.
        const std::string fd = std::to_string(fds[1]);
        // Xvfb writes the number to the descriptor once it takes clients; a display in use ends it, and its
        // complaint would only be noise.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
        }
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The parent has closed its write end, so a child that dies leaves none open: read then
    // returns 0 and the loop ends at once. The 20 seconds are the limit for each byte, not for the
    // whole start.
    while (::poll(&p, 1, 20000) > 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    // Nothing came: exec failed, the server ended or the wait ran out. stop covers all three,
    // since an ended child still has to be reaped.
    if (number.empty()) {
        stop();
        return false;
    }
    display_ = ":" + number;
    return true;
}

void XvfbServer::stop() {
    // kill with 0 or -1 would signal a whole group of processes instead of one child. The test
    // also makes a second call harmless, as when the destructor follows runGuiTests' own stop.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

const std::string& guiSkipReason() {
    return skipReason();
}

void useAllocatedDisplays() {
    const char* slot = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (slot == nullptr) return;
    // "id:<id>,slots:<n>"
    std::string text = slot;
    if (text.rfind("id:", 0) != 0) return;
    // For "id:d2,slots:1" the comma is at 5, so 5 - 3 = 2 characters from position 3 give "d2".
    // Without a comma the rest of the text is the id.
    const std::string id =
        text.substr(3, text.find(',') == std::string::npos ? std::string::npos : text.find(',') - 3);
    for (const char* name : {"OV_TEST_DISPLAY", "OV_TEST_WM_DISPLAY"}) {
        const std::string variable = std::string(name) + "_" + id;
        if (const char* display = std::getenv(variable.c_str()); display != nullptr && *display != '\0')
            ::setenv(name, display, 1);
    }
}

int runGuiTests(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Has to come before OV_TEST_DISPLAY is read below, as it may replace its value.
    useAllocatedDisplays();
    if (listingOnly(argc, argv)) return RUN_ALL_TESTS();
    XvfbServer server;
    std::string display;
    // The services' display when one is given (CTest's resource allocation gives each display to one test
    // at a time), else our own.
    if (const char* given = std::getenv("OV_TEST_DISPLAY"); given != nullptr && *given != '\0') {
        display = given;
    } else if (server.start()) {
        display = server.display();
    } else {
        skipReason() =
            "no X display: OV_TEST_DISPLAY is not set and Xvfb (Debian package xvfb) did not start";
    }
    if (display.empty()) {
        std::fprintf(stderr, "GUI tests skipped: %s\n", skipReason().c_str());
        // GoogleTest takes ownership of the environment and deletes it. No QApplication is made on
        // this path, because the xcb platform cannot start without a display.
        testing::AddGlobalTestEnvironment(new NoDisplay);
        return RUN_ALL_TESTS();
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 1;
    {
        // The inner scope closes Qt's connection while the server still runs; an X client that
        // loses its server is ended by Xlib. DISPLAY and the platform are set before, since Qt
        // reads them here.
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    server.stop();
    return result;
}

XTestInput::XTestInput() {
    display_ = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTEST the connection is dropped, so isOpen is false and the input methods do
    // nothing.
    if (display_ != nullptr && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

XTestInput::~XTestInput() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

void XTestInput::moveTo(int x, int y) {
    if (display_ == nullptr) return;
    // Screen -1 means the one the pointer is on. The last argument is a delay in milliseconds, and
    // CurrentTime is 0, so the event goes out at once.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    sync();
}

void XTestInput::moveBy(int dx, int dy) {
    if (display_ == nullptr) return;
    XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
    sync();
}

void XTestInput::button(unsigned button, bool down) {
    if (display_ == nullptr) return;
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    sync();
}

void XTestInput::click(unsigned b) {
    button(b, true);
    button(b, false);
}

void XTestInput::key(unsigned keycode, bool down) {
    if (display_ == nullptr) return;
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
    sync();
}

unsigned XTestInput::keycodeOf(unsigned long keysym) const {
    return display_ != nullptr ? XKeysymToKeycode(display_, keysym) : 0;
}

void XTestInput::sync() {
    // The round trip shows that the server has processed the requests, not that the application
    // has handled the resulting events: the test still has to run its event loop. False keeps
    // events already queued.
    if (display_ != nullptr) XSync(display_, False);
}

namespace {

// xprop on the root window of the test display; true when it ran and succeeded.
bool xpropRoot(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess xprop;
    xprop.start("xprop", QStringList{"-root"} + arguments);
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) return false;
    if (output != nullptr) *output = xprop.readAllStandardOutput();
    return true;
}

// Qt learns of a changed work area from an X event, so the wait must process events rather than
// sleep.
bool primaryScreenHas(const std::function<bool(const QScreen&)>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
        if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr && condition(*screen))
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

} // namespace

ScreenWorkArea::ScreenWorkArea(const QRect& area) {
    QByteArray wm;
    // xprop prints "window id" only when the property exists.
    if (xpropRoot({"_NET_SUPPORTING_WM_CHECK"}, &wm) && wm.contains("window id")) {
        refusal_ = "a window manager keeps the work area here";
        return;
    }
    const QString value =
        QString("%1, %2, %3, %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    if (!xpropRoot({"-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", value})) {
        refusal_ = "xprop could not set the work area";
        return;
    }
    // Set before the wait: the property is on the root window even if Qt never follows it, so the
    // destructor must remove it.
    set_ = true;
    if (!primaryScreenHas([&](const QScreen& s) { return s.availableGeometry() == area; }))
        refusal_ = "Qt does not follow the desktop's work area here";
}

ScreenWorkArea::~ScreenWorkArea() {
    if (!set_) return;
    // The display may be shared with other test programs.
    xpropRoot({"-remove", "_NET_WORKAREA"});
    primaryScreenHas([](const QScreen& s) { return s.availableGeometry() == s.geometry(); });
}

QImage grabWindow(unsigned long windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return {};
    QImage out;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, windowId, &attributes) != 0 && attributes.width > 0 &&
        attributes.height > 0) {
        XImage* image = XGetImage(display, windowId, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            out = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
            for (int y = 0; y < attributes.height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
                // XGetPixel deals with the image's byte order and row padding. The low 24 bits are
                // taken as red, green and blue and the top byte is forced to opaque, so 0x00FF8000
                // becomes 0xFFFF8000.
                for (int x = 0; x < attributes.width; ++x)
                    line[x] = 0xFF000000u | static_cast<QRgb>(XGetPixel(image, x, y) & 0xFFFFFFu);
            }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return out;
}

} // namespace OV::TESTING
