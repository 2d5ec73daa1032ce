// Device-change notifications: listener objects hear of device-interface arrivals and removals, of
// drives that appear and disappear, and of every other device broadcast. The events come from one event
// source that the library start creates together with the notification "window" (the dispatcher), the
// mount-table watcher unless a test put another source in place. Listener calls are made on the thread
// that delivers the event, with the listener-list mutex held; both listener lists use recursive mutexes,
// so a listener may add or remove listeners from inside its call. Listeners are not owned and must remove
// themselves before they go away.
#pragma once

#include "gp/DriveInfo_GP.h"
#include "platform/devices/DeviceEvents.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace OV::GP {

using DeviceBroadcast = OV::PLATFORM::DeviceBroadcast;

class DeviceNotificationListener {
public:
    virtual ~DeviceNotificationListener() = default;
    // A device-interface broadcast (before onDeviceInterfaceChange) and every broadcast that is neither a
    // device interface nor a volume.
    virtual void onDeviceChange(bool removed);
    virtual void onDeviceInterfaceChange(bool removed, const DeviceBroadcast* header);
    // Once per drive of a volume broadcast; drive is the mount point, NUL-terminated.
    virtual void onVolumeChange(bool removed, const char* drive);
};

// Hands volume changes to the drive list (handleVolumeChange). The library keeps one instance.
class DeviceNotificationHelper : public DeviceNotificationListener {
public:
    void onVolumeChange(bool removed, const char* drive) override;
};

class VolumeManagerListener {
public:
    virtual void volumeChanged(bool removed, const DriveInfo& drive) = 0;

protected:
    ~VolumeManagerListener() = default;
};

// Creates the dispatcher and starts its event source; true, also when the source can watch nothing
// (the process then simply hears of no change). A second call while it exists changes nothing.
bool createDeviceNotificationWindow();
// Stops the event source (no listener call runs after it returns) and removes the dispatcher. Must not be
// called from inside a listener call.
void destroyDeviceNotificationWindow();
bool deviceNotificationWindowExists();

// Both do nothing unless the dispatcher exists. Adding appends (the same listener may be added twice);
// removing erases the first occurrence.
void addDeviceNotificationListener(DeviceNotificationListener* listener);
void removeDeviceNotificationListener(DeviceNotificationListener* listener);

// Appends an entry that hears every drive (null does nothing); the filtered form hears only the drive
// whose name equals driveName byte for byte, and every drive when driveName is empty.
void addVolumeManagerListener(VolumeManagerListener* listener);
void addVolumeManagerListener(VolumeManagerListener* listener, const std::string& driveName);
// Erases the first entry that holds the listener.
void removeVolumeManagerListener(VolumeManagerListener* listener);

namespace DETAIL {

using DeviceEventSourceFactory = std::function<std::unique_ptr<OV::PLATFORM::DeviceEventSource>()>;
// Replaces the source that createDeviceNotificationWindow makes; an empty factory restores the
// mount-table watcher. Takes effect at the next creation.
void setDeviceEventSourceFactory(DeviceEventSourceFactory factory);

// The dispatcher's handling of one event: only arrivals and completed removals reach listeners.
void dispatchDeviceChange(uint32_t event, const DeviceBroadcast& broadcast);

DeviceNotificationHelper& deviceNotificationHelper();
size_t deviceNotificationListenerCount();
size_t volumeManagerListenerCount();

// Calls volumeChanged on every matching volume-manager entry, newest first, under the volume-manager
// listener mutex. Entries removed during the walk are not called; entries added during it are not
// called in this walk.
void notifyVolumeManagerListeners(bool removed, const DriveInfo& drive);
void clearVolumeManagerListeners();

} // namespace DETAIL

} // namespace OV::GP
