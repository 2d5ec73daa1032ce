// The process-wide endpoint-notification sink of the two WASAPI drivers: the device-interface id lists
// that decide which not-present endpoints count, every device each driver built (listed or not), the
// endpoints that arrived and wait for their siblings, and the clean-up at the first driver shutdown,
// which deletes the devices no driver lists.
// Threads: notifications (any thread) only copy their arguments and post a task; the timer tick and the
// device-change notice only touch the atomic countdown. Every task runs on the sink's one worker thread,
// in posting order. The drivers call it on the main thread; its lists are guarded by its own mutex.
#pragma once

#include "drivers/wasapi/WASAPIDriver_ZSA.h"

#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "gp/ThreadPool_GP.h"
#include "platform/audio/DeviceNodeWatch.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace OV::ZSA {

class WASAPIDriver::IMMNotificationCatcher : public UIA::EventTarget {
public:
    // The one sink of the process, made on first use.
    static IMMNotificationCatcher& instance();

    // Replaces both id lists with the provider's device interfaces. After the clean-up, the first
    // refresh starts a new round (an engine made again in the same process).
    void refreshInterfaceIds(PLATFORM::AudioEndpointProvider& provider);
    bool isInterfacePresent(PLATFORM::AudioFlow flow, const std::u16string& endpointId);
    // Records a device the driver built, usable or not.
    void recordDevice(WASAPIDriver* driver, WASAPIDevice* device);
    // The first driver shutdown: deletes every recorded device that neither driver lists and forgets
    // the drivers. Later calls do nothing.
    void cleanUp();
    bool isShutDown();
    // A driver that enumerated: the one its mode's notifications are applied to.
    void attach(WASAPIDriver* driver);

    // Notifications. Empty ids are dropped; default changes only for role 1 and flow render or capture.
    void onDeviceAdded(const std::u16string& endpointId);
    void onDeviceStateChanged(const std::u16string& endpointId, uint32_t newState);
    void onDefaultDeviceChanged(PLATFORM::AudioFlow flow, int role, const std::u16string& endpointId);
    // Hardware came or went: a rescan after the countdown.
    void onDeviceChange();
    // The device-node watch saw cards come or go: the providers' endpoints are compared with what the
    // sink knows, and what differs is handled as arrivals and state changes.
    void onDeviceNodesChanged();
    // The 667 ms timer: counts the countdown down and posts the rescan when it was 0.
    void timerTick();
    // Waits until every task posted so far has run.
    void flush();

    static constexpr int rescanTimerPeriodMs = 667;
    // The folder the device-node watch follows.
    std::string watchFolder = "/dev/snd";

protected:
    // Event 2, the rescan timer's tick (main thread).
    bool onEvent(uint32_t id, UIA::EventData* data) override;

public:
    std::vector<std::u16string> renderInterfaceIds;
    std::vector<std::u16string> captureInterfaceIds;
    std::map<std::u16string, std::vector<std::u16string>> siblingIds;
    std::vector<WASAPIDevice*> exclusiveDevices;
    WASAPIDriver* exclusiveDriver = nullptr;
    std::vector<WASAPIDevice*> sharedDevices;
    WASAPIDriver* sharedDriver = nullptr;
    std::atomic<int> rescanCountdown{-1};
    std::u16string pendingDefaultId;
    int pendingDefaultFlow = 0;
    int pendingDefaultRole = 0;
    std::vector<WASAPIEndpoint> exclusivePending;
    std::vector<WASAPIEndpoint> sharedPending;
    bool shutDown = false;
    // Registered with the provider's endpoint notifications (one registration for the process).
    bool registered = false;
    std::recursive_mutex mutex;

private:
    IMMNotificationCatcher() = default;
    void post(std::function<void()> task);
    // Ends the worker after the tasks queued so far.
    void stopWorker();
    void addedTask(const std::u16string& endpointId);
    void stateChangedTask(const std::u16string& endpointId, uint32_t newState);
    bool applyStateChange(WASAPIDriver* driver, std::vector<WASAPIDevice*> recorded,
                          const std::u16string& endpointId, uint32_t newState);
    void defaultChangedTask(PLATFORM::AudioFlow flow, int role, const std::u16string& endpointId);
    void rescanTask();
    void settlePending(WASAPIDriver* driver, std::vector<WASAPIEndpoint>& pending);
    void buildPresent(WASAPIDriver* driver, std::vector<WASAPIEndpoint> records);
    void nodesChangedTask();

    UIA::EventTimerManager::Node* rescanTimer = nullptr;
    std::unique_ptr<PLATFORM::DeviceNodeWatch> watch;

    std::unique_ptr<GP::ThreadPool> worker;
    std::mutex workerMutex;
};

} // namespace OV::ZSA
