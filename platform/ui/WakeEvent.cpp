// The wake-up signal over a non-blocking eventfd.
#include "platform/ui/WakeEvent.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace OV::PLATFORM {

WakeEvent::~WakeEvent() {
    close();
}

bool WakeEvent::open(int& error) {
    error = 0;
    if (fd_ >= 0) {
        error = EBUSY;
        return false;
    }
    fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd_ < 0) {
        error = errno;
        return false;
    }
    return true;
}

void WakeEvent::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool WakeEvent::raise() const {
    if (fd_ < 0) return false;
    const uint64_t one = 1;
    for (;;) {
        if (::write(fd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one)) return true;
        // EAGAIN means the counter is at its limit: the descriptor is readable already, which is all a
        // raise has to achieve.
        if (errno == EAGAIN) return true;
        if (errno != EINTR) return false;
    }
}

bool WakeEvent::clear() const {
    if (fd_ < 0) return false;
    uint64_t count = 0;
    for (;;) {
        if (::read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count)) return count != 0;
        if (errno != EINTR) return false;
    }
}

} // namespace OV::PLATFORM
