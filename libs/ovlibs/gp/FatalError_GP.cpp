// Fatal error reports.
#include "gp/FatalError_GP.h"

#include "gp/MessageBox_GP.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace OV::GP {

namespace {

// One unit: the first report takes it, every later one finds none left.
std::atomic<int32_t> fatalReports{1};

constexpr size_t kTextLimit = 1024;

// The text when it is plain ASCII and shorter than the box's buffer, else null.
const char* usableText(const char* text) {
    if (text == nullptr) return nullptr;
    for (size_t i = 0; i < kTextLimit; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) return text;
        if (c >= 0x80) return nullptr;
    }
    return nullptr;
}

[[noreturn]] void waitForever() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

} // namespace

void reportFatalError(const char* file, int32_t line, const char* message) {
    file = usableText(file);
    message = usableText(message);
    if (fatalReports.fetch_sub(1) <= 0) {
        // Another report is on its way to ending the process; this thread must neither show a box nor go
        // back to a caller that cannot continue.
        fatalReports.fetch_add(1);
        waitForever();
    }
    char text[kTextLimit];
    const char* shownFile = file != nullptr ? file : "(null)";
    int length = message != nullptr
                     ? std::snprintf(text, sizeof text, "Error %s:%d\n\n%s", shownFile,
                                     static_cast<int>(line), message)
                     : std::snprintf(text, sizeof text, "Error %s:%d", shownFile, static_cast<int>(line));
    size_t shown = length < 0                                  ? 0
                   : static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length)
                                                               : sizeof text - 1;
    showMessageBox(std::string_view(text, shown), 0, 7, 0, nullptr);
    fcloseall();
    std::_Exit(1);
}

} // namespace OV::GP
