// Waiting on a real X server in the window tests: Qt's events processed until a condition holds, or for
// a time.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace OV::ZGL::TESTS {

inline void processFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Processes events until the condition holds; false after the timeout.
inline bool processUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace OV::ZGL::TESTS
