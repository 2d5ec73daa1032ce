// The inotify watch of a device folder. The watch thread waits on the inotify descriptor and a stop
// eventfd; each batch of creations and deletions is one call back.
#include "platform/audio/DeviceNodeWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace OV::PLATFORM {

// Calls a function from a thread of its own when entries of a folder are created, deleted or
// moved. The descriptors and the callback are set before the thread starts, because it uses them
// at once; a failed step returns null. The destructor wakes and joins that thread, so the callback
// must not destroy the watch.
std::unique_ptr<DeviceNodeWatch> DeviceNodeWatch::start(const std::string& folder,
                                                        std::function<void()> changed) {
    std::unique_ptr<DeviceNodeWatch> watch(new DeviceNodeWatch);
    watch->changed = std::move(changed);
    watch->inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watch->stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (watch->inotifyFd < 0 || watch->stopFd < 0) return nullptr;
    if (::inotify_add_watch(watch->inotifyFd, folder.c_str(),
                            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0)
        return nullptr;
    try {
        watch->thread = std::thread([w = watch.get()] { w->run(); });
    } catch (...) {
        return nullptr;
    }
    return watch;
}

DeviceNodeWatch::~DeviceNodeWatch() {
    // The join comes before the closes because the thread polls and reads these descriptors until
    // it returns.
    if (thread.joinable()) {
        const uint64_t one = 1;
        while (::write(stopFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        thread.join();
    }
    if (inotifyFd >= 0) ::close(inotifyFd);
    if (stopFd >= 0) ::close(stopFd);
}

void DeviceNodeWatch::run() {
    pthread_setname_np(pthread_self(), "ALSA watch");
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Stop is checked first, so changes that arrive together with it are not reported.
        if (fds[1].revents != 0) return;
        bool any = false;
        // The non-blocking descriptor is read until nothing is left; otherwise the next poll would
        // return at once for the same changes.
        for (;;) {
            const ssize_t n = ::read(inotifyFd, buffer, sizeof buffer);
            if (n <= 0) break;
            any = true;
        }
        if (any && changed) changed();
    }
}

} // namespace OV::PLATFORM
