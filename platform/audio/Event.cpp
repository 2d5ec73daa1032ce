// Events on eventfd and poll. An eventfd reads readable while its counter is above 0, which is the
// signalled state; reset drains the counter. A wait for all events looks at every event in one poll
// and completes only when that one look finds all of them signalled, so a manual event reset while the
// waiter slept on the others never lets the wait through.
#include "platform/audio/Event.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace OV::PLATFORM {
namespace {

int64_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

void drain(int fd) {
    eventfd_t value = 0;
    // Non-blocking: EAGAIN when the counter is already 0.
    (void)eventfd_read(fd, &value);
}

} // namespace

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset) {
    fd_ = eventfd(initiallySet ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
}

Event::~Event() {
    if (fd_ >= 0) ::close(fd_);
}

void Event::set() {
    if (fd_ >= 0) (void)eventfd_write(fd_, 1);
}

void Event::reset() {
    if (fd_ >= 0) drain(fd_);
}

bool Event::isSet() const {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

WaitResult Event::waitAll(Event* const* events, std::size_t count, int64_t timeoutMs) {
    if (count > maxWaitEvents) return WaitResult::failed;
    pollfd all[maxWaitEvents];
    for (std::size_t i = 0; i < count; ++i) {
        if (events[i] == nullptr || !events[i]->valid()) return WaitResult::failed;
        all[i] = pollfd{events[i]->fd_, POLLIN, 0};
    }
    const int64_t deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
    pollfd waiting[maxWaitEvents];
    for (;;) {
        // One look at every event.
        const int seen = count == 0 ? 0 : ::poll(all, nfds_t(count), 0);
        if (seen < 0 && errno != EINTR) return WaitResult::failed;
        std::size_t pending = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const bool ready = seen > 0 && (all[i].revents & POLLIN) != 0;
            if ((all[i].revents & (POLLERR | POLLNVAL)) != 0) return WaitResult::failed;
            if (!ready) waiting[pending++] = pollfd{all[i].fd, POLLIN, 0};
        }
        if (pending == 0 && seen >= 0) {
            for (std::size_t i = 0; i < count; ++i)
                if (!events[i]->manualReset_) drain(events[i]->fd_);
            return WaitResult::completed;
        }
        int wait = -1;
        if (deadline >= 0) {
            const int64_t left = deadline - nowMs();
            if (left <= 0) return WaitResult::timedOut;
            wait = left > 1'000'000'000 ? 1'000'000'000 : int(left);
        }
        // Sleep until one of the missing events comes; the next look checks them all again.
        const int r = ::poll(waiting, nfds_t(pending), wait);
        if (r < 0 && errno != EINTR) return WaitResult::failed;
        if (r == 0 && deadline >= 0 && nowMs() >= deadline) return WaitResult::timedOut;
    }
}

} // namespace OV::PLATFORM
