// The mount-table watcher: a thread that sleeps in poll() until the kernel reports a mount change, the
// interval passes or the source is stopped.
#include "platform/devices/DeviceEvents.h"

#include "platform/threads/ThreadControl.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <unordered_map>

namespace OV::PLATFORM {

MountInfoEventSource::MountInfoEventSource(MountTableLocation location, std::chrono::milliseconds interval)
    : location_(std::move(location)), interval_(interval) {}

MountInfoEventSource::~MountInfoEventSource() {
    stop();
}

bool MountInfoEventSource::takeBaseline() {
    std::string text;
    const bool ok = readWholeFile(location_.mountInfo, text);
    std::lock_guard lock(checkMutex_);
    lastText_ = std::move(text);
    known_ = listVolumes(parseMountInfo(lastText_), location_.sysfs);
    return ok;
}

bool MountInfoEventSource::start(Sink sink) {
    if (thread_.joinable()) return true;
    sink_ = std::move(sink);
    const bool ok = takeBaseline();
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) return false;
    thread_ = std::thread([this] { run(); });
    return ok;
}

void MountInfoEventSource::stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::close(wakeFd_);
    wakeFd_ = -1;
}

void MountInfoEventSource::check() {
    DeviceBroadcast removed{kBroadcastVolume, {}, {}};
    DeviceBroadcast arrived{kBroadcastVolume, {}, {}};
    {
        std::string text;
        if (!readWholeFile(location_.mountInfo, text)) return;
        std::lock_guard lock(checkMutex_);
        if (text == lastText_) return;
        std::vector<Volume> current = listVolumes(parseMountInfo(text), location_.sysfs);
        std::unordered_map<std::string, int64_t> before;
        for (const Volume& volume : known_)
            before.emplace(volume.mountPoint, volume.mountId);
        std::unordered_map<std::string, int64_t> after;
        for (const Volume& volume : current)
            after.emplace(volume.mountPoint, volume.mountId);
        for (const Volume& volume : known_) {
            const auto found = after.find(volume.mountPoint);
            if (found == after.end() || found->second != volume.mountId)
                removed.volumes.push_back(volume.mountPoint);
        }
        for (const Volume& volume : current) {
            const auto found = before.find(volume.mountPoint);
            if (found == before.end() || found->second != volume.mountId)
                arrived.volumes.push_back(volume.mountPoint);
        }
        lastText_ = std::move(text);
        known_ = std::move(current);
    }
    if (!sink_) return;
    if (!removed.volumes.empty()) sink_(kDeviceRemoveComplete, removed);
    if (!arrived.volumes.empty()) sink_(kDeviceArrival, arrived);
}

void MountInfoEventSource::run() {
    int error = 0;
    setCurrentThreadDescription("OV DeviceNotify", error);
    // The kernel raises POLLPRI on this descriptor after each mount change and clears it when it
    // reports it, so nothing needs to be read from it. A plain file never raises it.
    const int tableFd = ::open(location_.mountInfo.c_str(), O_RDONLY | O_CLOEXEC);
    const auto timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(interval_.count(), 1));
    for (;;) {
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {tableFd, POLLPRI, 0}};
        const int ready = ::poll(fds, tableFd >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) break;
        try {
            check();
        } catch (...) {
            // A listener's failure must not end the watch; the next change is reported as usual.
        }
    }
    if (tableFd >= 0) ::close(tableFd);
}

} // namespace OV::PLATFORM
