// Watches a device folder (/dev/snd) with inotify and calls back when nodes appear or go, as sound cards
// are plugged in and removed.
// Threads: the callback runs on the watch's own thread ("ALSA watch"); the destructor stops and joins it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace OV::PLATFORM {

class DeviceNodeWatch {
public:
    // Null when the folder cannot be watched (it does not exist, say).
    static std::unique_ptr<DeviceNodeWatch> start(const std::string& folder, std::function<void()> changed);
    ~DeviceNodeWatch();
    DeviceNodeWatch(const DeviceNodeWatch&) = delete;
    DeviceNodeWatch& operator=(const DeviceNodeWatch&) = delete;

private:
    DeviceNodeWatch() = default;
    void run();

    int inotifyFd = -1;
    int stopFd = -1;
    std::function<void()> changed;
    std::thread thread;
};

} // namespace OV::PLATFORM
