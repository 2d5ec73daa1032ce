// Device-change events on Linux: the broadcast record a notification carries, the interface of the
// sources that deliver them, and the real source, which watches the mount table and reports drives that
// appear and disappear. A source calls its sink on a thread of its own (or, for scripted sources, on
// whatever thread drives them); the sink must not stop the source from inside a call.
#pragma once

#include "platform/devices/MountTable.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace OV::PLATFORM {

// Event codes of a device change; only arrival and completed removal are reported to listeners, the
// others are passed along and ignored there.
inline constexpr uint32_t kDeviceArrival = 0x8000;
inline constexpr uint32_t kDeviceQueryRemove = 0x8001;
inline constexpr uint32_t kDeviceRemovePending = 0x8003;
inline constexpr uint32_t kDeviceRemoveComplete = 0x8004;

// What a broadcast is about.
inline constexpr uint32_t kBroadcastOem = 0;
inline constexpr uint32_t kBroadcastVolume = 2;
inline constexpr uint32_t kBroadcastPort = 3;
inline constexpr uint32_t kBroadcastDeviceInterface = 5;
inline constexpr uint32_t kBroadcastHandle = 6;

struct DeviceBroadcast {
    uint32_t deviceType = kBroadcastOem;
    // Volume broadcasts: the mount points that changed, in the order they are reported.
    std::vector<std::string> volumes;
    // Device interfaces and ports: the device's name (a device node or port name).
    std::string name;
};

class DeviceEventSource {
public:
    using Sink = std::function<void(uint32_t event, const DeviceBroadcast& broadcast)>;

    virtual ~DeviceEventSource() = default;
    // Starts delivering to the sink; false when the source cannot watch anything (it may still be
    // stopped and destroyed as usual).
    virtual bool start(Sink sink) = 0;
    // Returns once no sink call is running or will follow.
    virtual void stop() = 0;
};

// Watches the mount table. The kernel marks /proc/self/mountinfo readable-with-priority on every mount
// change; the source waits for that and also re-reads the table every interval, which is how changes to
// a plain file standing in for the table are seen. Each change is reported as one removal broadcast (the
// drives that went away, in the old table's order) followed by one arrival broadcast (the new ones, in the
// new order); a drive whose mount point got another mount counts as both.
class MountInfoEventSource : public DeviceEventSource {
public:
    explicit MountInfoEventSource(MountTableLocation location = mountTableLocation(),
                                  std::chrono::milliseconds interval = std::chrono::seconds(2));
    ~MountInfoEventSource() override;

    bool start(Sink sink) override;
    void stop() override;

    // Reads the table once and reports what changed since the last read. The watching thread calls it;
    // tests that drive a source without starting it may call it themselves.
    void check();
    // Takes the current table as the known state without reporting anything.
    bool takeBaseline();

private:
    void run();

    MountTableLocation location_;
    std::chrono::milliseconds interval_;
    Sink sink_;
    std::mutex checkMutex_;
    std::string lastText_;
    std::vector<Volume> known_;
    std::thread thread_;
    int wakeFd_ = -1;
};

} // namespace OV::PLATFORM
