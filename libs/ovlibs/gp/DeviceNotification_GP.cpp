// The device-notification dispatcher, its listener lists and the library's volume helper.
#include "gp/DeviceNotification_GP.h"

#include "gp/DebugTrace_GP.h"
#include "gp/LogCategory_GP.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <vector>

namespace OV::GP {

namespace {

struct NotificationState {
    // Guards creation and destruction of the dispatcher and its source.
    std::mutex windowMutex;
    std::unique_ptr<OV::PLATFORM::DeviceEventSource> source;
    DETAIL::DeviceEventSourceFactory factory;
    // Written under the listener-list mutex, read without it by the cheap queries.
    std::atomic<bool> windowCreated{false};

    std::recursive_mutex listenerMutex;
    std::vector<DeviceNotificationListener*> listeners;
    DeviceNotificationHelper helper;
};

NotificationState& notificationState() {
    static NotificationState state;
    return state;
}

struct VolumeManagerEntry {
    // Identifies the entry across a walk in which others are added or removed.
    uint64_t serial;
    DriveInfo filter;
    VolumeManagerListener* listener;
};

struct VolumeManagerState {
    std::recursive_mutex mutex;
    std::vector<VolumeManagerEntry> entries;
    uint64_t nextSerial = 1;
};

VolumeManagerState& volumeManagerState() {
    static VolumeManagerState state;
    return state;
}

// The filter of an entry that hears every drive.
constexpr int32_t kAnyDriveType = 0xFFFF;

} // namespace

void DeviceNotificationListener::onDeviceChange(bool) {}
void DeviceNotificationListener::onDeviceInterfaceChange(bool, const DeviceBroadcast*) {}
void DeviceNotificationListener::onVolumeChange(bool, const char*) {}

void DeviceNotificationHelper::onVolumeChange(bool removed, const char* drive) {
    DriveInfo record;
    record.name = drive != nullptr ? drive : "";
    record.type = 0;
    handleVolumeChange(removed ? 1 : 0, record);
}

namespace {

// A program that ends without stopping the library must still stop the source's thread before the
// objects that thread uses are destroyed. An exit handler runs before the destruction of every object that
// was complete when it was registered, so those objects are made first.
void destroyAtExit() {
    destroyDeviceNotificationWindow();
}

bool registerExitHandler() {
    driveCount();
    volumeManagerState();
    findLogger(logCategoryGP());
    return std::atexit(destroyAtExit) == 0;
}

} // namespace

bool createDeviceNotificationWindow() {
    NotificationState& state = notificationState();
    std::lock_guard windowLock(state.windowMutex);
    if (state.windowCreated) return true;
    static const bool exitHandlerRegistered = registerExitHandler();
    (void)exitHandlerRegistered;
    {
        std::lock_guard lock(state.listenerMutex);
        state.windowCreated = true;
    }
    // Without a working source the process still runs; it just hears of no device change.
    try {
        state.source =
            state.factory ? state.factory() : std::make_unique<OV::PLATFORM::MountInfoEventSource>();
        if (state.source != nullptr)
            state.source->start([](uint32_t event, const DeviceBroadcast& broadcast) {
                DETAIL::dispatchDeviceChange(event, broadcast);
            });
    } catch (const std::exception&) {
        state.source.reset();
    }
    return true;
}

void destroyDeviceNotificationWindow() {
    NotificationState& state = notificationState();
    std::lock_guard windowLock(state.windowMutex);
    if (!state.windowCreated) return;
    if (state.source != nullptr) {
        state.source->stop();
        state.source.reset();
    }
    // Listeners cannot be removed once the dispatcher is gone, so none may outlive it in the list: a
    // later start would call a listener that has long been destroyed.
    std::lock_guard lock(state.listenerMutex);
    state.listeners.clear();
    state.windowCreated = false;
}

bool deviceNotificationWindowExists() {
    return notificationState().windowCreated;
}

void addDeviceNotificationListener(DeviceNotificationListener* listener) {
    NotificationState& state = notificationState();
    std::lock_guard lock(state.listenerMutex);
    if (!state.windowCreated) return;
    state.listeners.push_back(listener);
}

void removeDeviceNotificationListener(DeviceNotificationListener* listener) {
    NotificationState& state = notificationState();
    std::lock_guard lock(state.listenerMutex);
    if (!state.windowCreated) return;
    const auto found = std::find(state.listeners.begin(), state.listeners.end(), listener);
    if (found != state.listeners.end()) state.listeners.erase(found);
}

void addVolumeManagerListener(VolumeManagerListener* listener) {
    addVolumeManagerListener(listener, std::string());
}

void addVolumeManagerListener(VolumeManagerListener* listener, const std::string& driveName) {
    if (listener == nullptr) return;
    VolumeManagerState& state = volumeManagerState();
    std::lock_guard lock(state.mutex);
    DriveInfo filter;
    filter.name = driveName;
    filter.type = kAnyDriveType;
    state.entries.push_back({state.nextSerial++, std::move(filter), listener});
}

void removeVolumeManagerListener(VolumeManagerListener* listener) {
    VolumeManagerState& state = volumeManagerState();
    std::lock_guard lock(state.mutex);
    const auto found =
        std::find_if(state.entries.begin(), state.entries.end(),
                     [&](const VolumeManagerEntry& entry) { return entry.listener == listener; });
    if (found != state.entries.end()) state.entries.erase(found);
}

namespace DETAIL {

void setDeviceEventSourceFactory(DeviceEventSourceFactory factory) {
    NotificationState& state = notificationState();
    std::lock_guard windowLock(state.windowMutex);
    state.factory = std::move(factory);
}

void dispatchDeviceChange(uint32_t event, const DeviceBroadcast& broadcast) {
    if (event != OV::PLATFORM::kDeviceArrival && event != OV::PLATFORM::kDeviceRemoveComplete) return;
    const bool removed = event == OV::PLATFORM::kDeviceRemoveComplete;
    NotificationState& state = notificationState();
    std::vector<DeviceNotificationListener*>& listeners = state.listeners;

    // Every walk goes by index and re-reads the size after each call, since a listener may change the
    // list from inside its call.
    switch (broadcast.deviceType) {
    case OV::PLATFORM::kBroadcastVolume:
        for (const std::string& drive : broadcast.volumes) {
            std::lock_guard lock(state.listenerMutex);
            for (size_t i = 0; i < listeners.size(); ++i)
                listeners[i]->onVolumeChange(removed, drive.c_str());
        }
        break;
    case OV::PLATFORM::kBroadcastDeviceInterface: {
        std::lock_guard lock(state.listenerMutex);
        size_t i = 0;
        while (i < listeners.size()) {
            DeviceNotificationListener* const listener = listeners[i];
            listener->onDeviceChange(removed);
            if (i < listeners.size() && listeners[i] == listener) {
                listener->onDeviceInterfaceChange(removed, &broadcast);
                // A listener that left the list during its calls is replaced at i by its successor,
                // which must still be called.
                if (i < listeners.size() && listeners[i] == listener) ++i;
            }
        }
        break;
    }
    default: {
        std::lock_guard lock(state.listenerMutex);
        for (size_t i = 0; i < listeners.size(); ++i)
            listeners[i]->onDeviceChange(removed);
        break;
    }
    }
}

DeviceNotificationHelper& deviceNotificationHelper() {
    return notificationState().helper;
}

size_t deviceNotificationListenerCount() {
    NotificationState& state = notificationState();
    std::lock_guard lock(state.listenerMutex);
    return state.listeners.size();
}

size_t volumeManagerListenerCount() {
    VolumeManagerState& state = volumeManagerState();
    std::lock_guard lock(state.mutex);
    return state.entries.size();
}

void notifyVolumeManagerListeners(bool removed, const DriveInfo& drive) {
    VolumeManagerState& state = volumeManagerState();
    std::lock_guard lock(state.mutex);
    std::vector<uint64_t> serials;
    for (auto entry = state.entries.rbegin(); entry != state.entries.rend(); ++entry)
        if (entry->filter.name.empty() || entry->filter.name == drive.name) serials.push_back(entry->serial);
    for (uint64_t serial : serials) {
        const auto found =
            std::find_if(state.entries.begin(), state.entries.end(),
                         [&](const VolumeManagerEntry& entry) { return entry.serial == serial; });
        if (found != state.entries.end()) found->listener->volumeChanged(removed, drive);
    }
}

void clearVolumeManagerListeners() {
    VolumeManagerState& state = volumeManagerState();
    std::lock_guard lock(state.mutex);
    std::vector<VolumeManagerEntry>().swap(state.entries);
}

} // namespace DETAIL

} // namespace OV::GP
