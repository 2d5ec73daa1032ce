// The endpoint-notification sink: its lists, notifications and tasks, and its clean-up. Tasks run on the
// worker thread; the clean-up on the main thread.
#include "drivers/wasapi/WASAPINotificationCatcher_ZSA.h"

#include <algorithm>
#include <future>
#include <tuple>

namespace OV::ZSA {

using namespace OV::PLATFORM;

// The sink is a function static: the language makes it once, even when two threads call first
// together, and it lives until the process ends.
WASAPIDriver::IMMNotificationCatcher& WASAPIDriver::IMMNotificationCatcher::instance() {
    static IMMNotificationCatcher sink;
    return sink;
}

// Both lists are replaced whole, so after a call they describe only the provider passed last. The
// sibling map only grows: rescanTask refreshes once per mode, and the sibling groups of both
// providers stay available to settlePending.
void WASAPIDriver::IMMNotificationCatcher::refreshInterfaceIds(PLATFORM::AudioEndpointProvider& provider) {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    // Clearing the flag lets the next cleanUp do its full work again instead of returning early.
    if (shutDown) {
        shutDown = false;
        registered = false;
    }
    renderInterfaceIds = provider.interfaceIds(AudioFlow::render);
    captureInterfaceIds = provider.interfaceIds(AudioFlow::capture);
    // An id already in the map keeps the siblings found the first time; the provider is asked only
    // for new ids.
    for (const std::vector<std::u16string>* ids : {&renderInterfaceIds, &captureInterfaceIds})
        for (const std::u16string& id : *ids)
            if (siblingIds.find(id) == siblingIds.end()) siblingIds.emplace(id, provider.siblingIds(id));
}

void WASAPIDriver::IMMNotificationCatcher::attach(WASAPIDriver* driver) {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    (driver->exclusive ? exclusiveDriver : sharedDriver) = driver;
    // Without a timer manager nothing is added and the pointer stays null, so a later attach tries
    // again. The same holds for the watch below.
    if (!rescanTimer && UIA::EventTimerManager::current())
        rescanTimer = UIA::EventTimerManager::addTimer(this, rescanTimerPeriodMs, 0);
    if (!watch) watch = PLATFORM::DeviceNodeWatch::start(watchFolder, [this] { onDeviceNodesChanged(); });
}

bool WASAPIDriver::IMMNotificationCatcher::onEvent(uint32_t id, UIA::EventData*) {
    if (id == 2) timerTick();
    return false;
}

void WASAPIDriver::IMMNotificationCatcher::onDeviceNodesChanged() {
    onDeviceChange();
    post([this] { nodesChangedTask(); });
}

// Runs on the worker and turns the difference between a provider's endpoints and the sink's
// records into the same tasks that notifications use. Those tasks lock the mutex again, which
// works only because it is recursive.
void WASAPIDriver::IMMNotificationCatcher::nodesChangedTask() {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    for (auto [driver, devices, pending] :
         {std::tuple{sharedDriver, &sharedDevices, &sharedPending},
          std::tuple{exclusiveDriver, &exclusiveDevices, &exclusivePending}}) {
        if (!driver || !driver->enumerator) continue;
        const std::vector<std::shared_ptr<PLATFORM::AudioEndpoint>> now =
            driver->enumerator->endpoints(DEVICE_STATEMASK_ALL);
        // Named copies for the lambda: clang before 16 cannot capture a structured binding.
        const auto* const listed = devices;
        const auto* const waiting = pending;
        // Looks for the id in the mode's recorded devices first, then among its waiting records.
        // On a match it writes the recorded state to the reference and returns true through the
        // comma operator; otherwise the state is left untouched.
        auto knownState = [&](const std::u16string& id, int& state) {
            for (WASAPIDevice* device : *listed)
                for (const std::vector<WASAPIEndpoint>* list :
                     {&device->captureEndpoints, &device->renderEndpoints})
                    for (const WASAPIEndpoint& e : *list)
                        if (e.id == id) return state = e.state, true;
            for (const WASAPIEndpoint& e : *waiting)
                if (e.id == id) return state = e.state, true;
            return false;
        };
        // Ids are copied out before any change is applied, so the walk over the device records is
        // finished when stateChangedTask alters them. Endpoints already recorded as not present
        // are left out and are not reported again.
        std::vector<std::u16string> gone;
        for (WASAPIDevice* device : *devices)
            for (const std::vector<WASAPIEndpoint>* list :
                 {&device->captureEndpoints, &device->renderEndpoints})
                for (const WASAPIEndpoint& e : *list)
                    if (e.state != int(DEVICE_STATE_NOTPRESENT) &&
                        std::none_of(now.begin(), now.end(), [&](const auto& n) { return n->id() == e.id; }))
                        gone.push_back(e.id);
        for (const std::shared_ptr<PLATFORM::AudioEndpoint>& endpoint : now) {
            int state = 0;
            if (!knownState(endpoint->id(), state))
                addedTask(endpoint->id());
            else if (state != int(endpoint->state()))
                stateChangedTask(endpoint->id(), endpoint->state());
        }
        for (const std::u16string& id : gone)
            stateChangedTask(id, DEVICE_STATE_NOTPRESENT);
    }
    // Set again at the end, so the delay before the rescan counts from the finished comparison and
    // not from the first notice.
    rescanCountdown.store(3);
}

// Compares whole ids. A flow other than capture is looked up in the render list.
bool WASAPIDriver::IMMNotificationCatcher::isInterfacePresent(AudioFlow flow,
                                                              const std::u16string& endpointId) {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    const std::vector<std::u16string>& ids =
        flow == AudioFlow::capture ? captureInterfaceIds : renderInterfaceIds;
    return std::find(ids.begin(), ids.end(), endpointId) != ids.end();
}

// The sink keeps a plain pointer for usable and unusable devices alike. While the driver lists the
// device, the driver deletes it; otherwise cleanUp does.
void WASAPIDriver::IMMNotificationCatcher::recordDevice(WASAPIDriver* driver, WASAPIDevice* device) {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    if (driver->exclusive) {
        exclusiveDevices.push_back(device);
        exclusiveDriver = driver;
    } else {
        sharedDevices.push_back(device);
        sharedDriver = driver;
    }
}

bool WASAPIDriver::IMMNotificationCatcher::isShutDown() {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    return shutDown;
}

void WASAPIDriver::IMMNotificationCatcher::cleanUp() {
    // The watch goes first (it posts tasks); the worker finishes what is queued before any device goes,
    // so no task runs on a deleted device.
    watch.reset();
    // Must come before the lock: the queued tasks take the same mutex, and waiting for them while
    // holding it would never end.
    stopWorker();
    std::lock_guard<std::recursive_mutex> hold(mutex);
    registered = false;
    // The second of the two drivers to shut down leaves here; the lists were emptied by the first.
    if (shutDown) return;
    // A listed device belongs to its driver, which deletes it in its own shutdown; a device that became
    // unusable while listed is still its driver's.
    for (auto [list, driver] :
         {std::pair{&exclusiveDevices, exclusiveDriver}, std::pair{&sharedDevices, sharedDriver}}) {
        // With no driver attached for the mode, no one else lists the device, so it is deleted
        // here too.
        for (WASAPIDevice* device : *list)
            if (!(driver && driver->containsDevice(device))) delete device;
        list->clear();
    }
    exclusiveDriver = nullptr;
    sharedDriver = nullptr;
    if (rescanTimer) UIA::EventTimerManager::removeTimer(this, rescanTimer);
    rescanTimer = nullptr;
    exclusivePending.clear();
    sharedPending.clear();
    pendingDefaultId.clear();
    // Minus one is the idle value: timerTick neither counts it down nor posts a rescan.
    rescanCountdown.store(-1);
    shutDown = true;
}

// The worker is made on the first post, and again on the first post after stopWorker. Its own
// mutex guards it, so a notifying thread need not wait for a running task that holds the list
// mutex. If no pool can be made, the task is dropped.
void WASAPIDriver::IMMNotificationCatcher::post(std::function<void()> task) {
    std::lock_guard<std::mutex> hold(workerMutex);
    if (!worker) worker = GP::ThreadPool::create(1);
    if (worker) worker->submit(GP::WorkItem::create(std::move(task)));
}

// The pool is moved out under the lock but destroyed outside it. A task still finishing may call
// post, as rescanTask does, and post needs workerMutex; holding it here would block both threads.
void WASAPIDriver::IMMNotificationCatcher::stopWorker() {
    std::unique_ptr<GP::ThreadPool> ending;
    {
        std::lock_guard<std::mutex> hold(workerMutex);
        ending = std::move(worker);
    }
    ending.reset();
}

// Queues a marker behind the earlier tasks; with one worker thread, they have all finished once
// the marker runs. Tasks posted after the marker, even by those tasks, are not waited for. Do not
// call it from a task or while holding the list mutex, as the wait would then block the worker it
// depends on.
void WASAPIDriver::IMMNotificationCatcher::flush() {
    std::promise<void> done;
    std::future<void> ran = done.get_future();
    {
        std::lock_guard<std::mutex> hold(workerMutex);
        if (!worker) return;
        // If the pool refuses the marker, nothing would fulfil the promise, so return instead of
        // waiting forever.
        if (!worker->submit(GP::WorkItem::create([&done] { done.set_value(); }))) return;
    }
    ran.wait();
}

void WASAPIDriver::IMMNotificationCatcher::onDeviceAdded(const std::u16string& endpointId) {
    if (endpointId.empty()) return;
    // The lambda owns a copy of the id, because the caller's string may be gone when the task
    // runs.
    post([this, id = endpointId] { addedTask(id); });
}

void WASAPIDriver::IMMNotificationCatcher::onDeviceStateChanged(const std::u16string& endpointId,
                                                                uint32_t newState) {
    if (endpointId.empty()) return;
    post([this, id = endpointId, newState] { stateChangedTask(id, newState); });
}

void WASAPIDriver::IMMNotificationCatcher::onDefaultDeviceChanged(AudioFlow flow, int role,
                                                                  const std::u16string& endpointId) {
    if (role != 1 || endpointId.empty()) return;
    if (flow != AudioFlow::render && flow != AudioFlow::capture) return;
    post([this, flow, id = endpointId] { defaultChangedTask(flow, 1, id); });
}

// Each notice puts the countdown back to 3, so a burst of notices leads to one rescan after the
// last of them.
void WASAPIDriver::IMMNotificationCatcher::onDeviceChange() {
    rescanCountdown.store(3);
}

// Started at 3, the value read on successive ticks is 3, 2, 1, 0, and the fourth tick posts the
// rescan: about 2.0 to 2.7 seconds after the notice. That tick leaves -1, so later ticks do
// nothing.
void WASAPIDriver::IMMNotificationCatcher::timerTick() {
    int value = rescanCountdown.load();
    // A failed exchange reloads the value, so a 3 stored by another thread between load and
    // exchange is counted down to 2 and not overwritten with an old count.
    while (value >= 0 && !rescanCountdown.compare_exchange_weak(value, value - 1)) {
    }
    if (value == 0) post([this] { rescanTask(); });
}

// Hands the endpoint to each mode whose provider knows it, with the pending list as target;
// devices are built later, by settlePending. The state is read now, on the worker, and may differ
// from the one at the time of the notice.
void WASAPIDriver::IMMNotificationCatcher::addedTask(const std::u16string& endpointId) {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    for (auto [driver, pending] :
         {std::pair{sharedDriver, &sharedPending}, std::pair{exclusiveDriver, &exclusivePending}}) {
        // Each mode's provider knows its own endpoints (default for shared, the cards' hw: for exclusive).
        if (!driver || !driver->enumerator) continue;
        std::shared_ptr<PLATFORM::AudioEndpoint> endpoint = driver->enumerator->endpointById(endpointId);
        if (!endpoint) continue;
        const uint32_t state = endpoint->state();
        if (state != DEVICE_STATE_ACTIVE && state != DEVICE_STATE_NOTPRESENT &&
            state != DEVICE_STATE_UNPLUGGED)
            continue;
        driver->addEndpoint(std::move(endpoint), state, *pending, *pending, false);
    }
}

void WASAPIDriver::IMMNotificationCatcher::stateChangedTask(const std::u16string& endpointId,
                                                            uint32_t newState) {
    // Comes before the state filter, so a state ignored below still leads to a rescan.
    rescanCountdown.store(3);
    if (newState != DEVICE_STATE_ACTIVE && newState != DEVICE_STATE_NOTPRESENT &&
        newState != DEVICE_STATE_UNPLUGGED)
        return;
    std::lock_guard<std::recursive_mutex> hold(mutex);
    bool found = false;
    // The call stands left of the or, so it runs for both drivers even when the first has already
    // found the endpoint.
    if (sharedDriver) found = applyStateChange(sharedDriver, sharedDevices, endpointId, newState) || found;
    if (exclusiveDriver)
        found = applyStateChange(exclusiveDriver, exclusiveDevices, endpointId, newState) || found;
    if (found) return;
    // Reached only when no driver or recorded device took the change: the endpoint still waits for
    // its siblings, and its record must carry the newest state when settlePending sorts by it.
    for (std::vector<WASAPIEndpoint>* pending : {&sharedPending, &exclusivePending})
        for (WASAPIEndpoint& record : *pending)
            if (record.id == endpointId) record.state = int(newState);
}

// Returns whether the mode knows the endpoint. The device list is taken by value, so the loops
// stay valid if a driver call adds to the sink's own list.
bool WASAPIDriver::IMMNotificationCatcher::applyStateChange(WASAPIDriver* driver,
                                                            std::vector<WASAPIDevice*> recorded,
                                                            const std::u16string& endpointId,
                                                            uint32_t newState) {
    bool any = false;
    if (driver->containsEndpoint(endpointId)) {
        for (WASAPIDevice* device : recorded) {
            if (!device->matchesKey(endpointId)) continue;
            // Read before the change is applied, so the device is unlisted only on the step from
            // usable to unusable. It stays recorded here, and a later change that makes it usable
            // lists it again through the second loop.
            const bool wasUsable = device->isUsable();
            device->onEndpointStateChanged(endpointId, int(newState));
            if (device->isUsable()) {
                // A default change that met an unusable device is reported now, once, and only for
                // the shared driver.
                if (!driver->exclusive && device->defaultPending) {
                    driver->reportDefaultDevice(endpointId);
                    device->defaultPending = false;
                }
            } else if (wasUsable) {
                driver->unlistDevice(device);
            }
        }
        return true;
    }
    for (WASAPIDevice* device : recorded) {
        if (!device->matchesKey(endpointId)) continue;
        any = true;
        device->onEndpointStateChanged(endpointId, int(newState));
        // The driver is asked again for each device, because an earlier pass of this loop may have
        // listed one with the same endpoint.
        if (device->isUsable() && !driver->containsEndpoint(endpointId)) driver->addDevice(device);
    }
    return any;
}

// Looks only at shared devices, and the first match decides. An unusable match keeps the change in
// its flag until applyStateChange finds it usable. With no match, a render default is remembered
// for the next rescan, the newest replacing an older one, and a capture default is dropped.
void WASAPIDriver::IMMNotificationCatcher::defaultChangedTask(AudioFlow flow, int role,
                                                              const std::u16string& endpointId) {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    for (WASAPIDevice* device : sharedDevices) {
        if (!device->matchesKey(endpointId)) continue;
        if (device->isUsable()) {
            if (sharedDriver) sharedDriver->reportDefaultDevice(endpointId);
        } else {
            device->defaultPending = true;
        }
        return;
    }
    if (flow == AudioFlow::render) {
        pendingDefaultId = endpointId;
        pendingDefaultFlow = int(flow);
        pendingDefaultRole = role;
    }
}

void WASAPIDriver::IMMNotificationCatcher::rescanTask() {
    std::lock_guard<std::recursive_mutex> hold(mutex);
    // Each mode's provider lists its own interfaces; the lists are refreshed before its records are
    // settled.
    if (sharedDriver) {
        // The refresh must directly precede this mode's settling, since both modes share the two
        // interface lists and the next refresh replaces them.
        if (sharedDriver->enumerator) refreshInterfaceIds(*sharedDriver->enumerator);
        settlePending(sharedDriver, sharedPending);
    }
    if (exclusiveDriver) {
        if (exclusiveDriver->enumerator) refreshInterfaceIds(*exclusiveDriver->enumerator);
        settlePending(exclusiveDriver, exclusivePending);
    }
    if (!pendingDefaultId.empty()) {
        // A moved-from string has no guaranteed content, so it is cleared explicitly to mark that
        // nothing is pending.
        const std::u16string id = std::move(pendingDefaultId);
        pendingDefaultId.clear();
        // Posted again rather than applied here, so it runs after this task, when the devices just
        // built are recorded. If its device is still unknown, defaultChangedTask stores it for
        // another rescan.
        onDefaultDeviceChanged(AudioFlow(pendingDefaultFlow), pendingDefaultRole, id);
    }
}

// Builds devices only when every known group is complete. If A has siblings A and B and only A has
// arrived, the search for B fails and the whole list keeps waiting, other complete groups
// included.
void WASAPIDriver::IMMNotificationCatcher::settlePending(WASAPIDriver* driver,
                                                         std::vector<WASAPIEndpoint>& pending) {
    if (pending.empty()) return;
    bool metKnown = false;
    for (const WASAPIEndpoint& record : pending) {
        auto siblings = siblingIds.find(record.id);
        // A record with no sibling entry does not hold the others back, but if every record is
        // like that, nothing is built yet.
        if (siblings == siblingIds.end()) continue;
        metKnown = true;
        for (const std::u16string& sibling : siblings->second)
            if (std::none_of(pending.begin(), pending.end(),
                             [&](const WASAPIEndpoint& r) { return r.id == sibling; }))
                return;
    }
    if (!metKnown) return;
    std::vector<WASAPIEndpoint> active;
    std::vector<WASAPIEndpoint> others;
    // Active endpoints go to the driver first and the rest in a second call. The records are moved
    // out, so the pending list is cleared before the driver is called.
    for (WASAPIEndpoint& record : pending)
        (record.state == int(DEVICE_STATE_ACTIVE) ? active : others).push_back(std::move(record));
    pending.clear();
    buildPresent(driver, std::move(active));
    buildPresent(driver, std::move(others));
}

// Records whose interface is not in the current list for their flow are dropped here; they have
// already left the pending list and come back only through a new arrival.
void WASAPIDriver::IMMNotificationCatcher::buildPresent(WASAPIDriver* driver,
                                                        std::vector<WASAPIEndpoint> records) {
    std::vector<WASAPIEndpoint> present;
    for (WASAPIEndpoint& record : records)
        if (isInterfacePresent(record.isCapture ? AudioFlow::capture : AudioFlow::render, record.id))
            present.push_back(std::move(record));
    driver->createDevices(present);
}

} // namespace OV::ZSA
