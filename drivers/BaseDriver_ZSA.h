// The driver base of the driver layer: the interface every audio and MIDI driver offers the engine, the
// list item through which a device sits in its driver's device list, and the list-holding base that
// announces devices to the engine.
// Threads: a driver lists and removes its devices on the thread that enumerates (the main thread at
// start-up, or a notification thread), always under its recursive device-list lock, which stays held
// while the engine handles each announcement.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>

namespace OV::ZSA {

class AudioEngine;
class AudioDevice;
class MidiDevice;

class BaseDriver {
public:
    explicit BaseDriver(AudioEngine* engine) : engine_(engine) {}
    // 0
    virtual ~BaseDriver();
    BaseDriver(const BaseDriver&) = delete;
    BaseDriver& operator=(const BaseDriver&) = delete;

    // 1: "ASIO", "Jack", "WASAPI (Shared Mode)", "WASAPI (Exclusive Mode)", "WinMidi".
    virtual std::string getName() = 0;
    // 2: enumerates the driver's devices.
    virtual bool initialize() { return true; }
    // 3: removes every device, telling the engine about each first.
    virtual void shutdown() = 0;
    // Looks once more for devices that may have come since initialize (a sound server started after the
    // program); nothing for drivers that are told of arrivals.
    virtual void rescan() {}

    // The engine that receives every callback of this driver and its devices.
    AudioEngine* engine() const { return engine_; }

private:
    AudioEngine* engine_;
};

template <class Device, class Key> class DeviceListItem {
public:
    virtual ~DeviceListItem() = default;
    virtual bool matchesKey(const Key& key) = 0;
    virtual Device* device() = 0;
};

namespace DETAIL {
// The engine's removal callback of the device's kind.
void announceRemoved(AudioEngine* engine, AudioDevice* device);
void announceRemoved(AudioEngine* engine, MidiDevice* device);
void announceAdded(AudioEngine* engine, AudioDevice* device);
void announceAdded(AudioEngine* engine, MidiDevice* device);
} // namespace DETAIL

template <class Device, class Key> class BaseDriverList : public BaseDriver {
public:
    using Item = DeviceListItem<Device, Key>;

    explicit BaseDriverList(AudioEngine* engine) : BaseDriver(engine) {}
    // Devices left by a driver that never shut down are freed without telling the engine, which may be
    // gone already.
    ~BaseDriverList() override {
        for (Item* item : devices)
            delete item->device();
    }

    // Under the device-list lock: the engine learns of each device before it is deleted.
    void shutdown() override {
        std::lock_guard<std::recursive_mutex> hold(deviceListLock);
        while (!devices.empty()) {
            Item* item = devices.front();
            Device* device = item->device();
            DETAIL::announceRemoved(engine(), device);
            delete device;
            devices.pop_front();
        }
    }

    // Appends the device's item and announces the device with the lock still held.
    void listDevice(Item* item) {
        std::lock_guard<std::recursive_mutex> hold(deviceListLock);
        devices.push_back(item);
        DETAIL::announceAdded(engine(), item->device());
    }

    // The device whose item matches `key`, or none.
    Device* findDevice(const Key& key) {
        std::lock_guard<std::recursive_mutex> hold(deviceListLock);
        for (Item* item : devices)
            if (item->matchesKey(key)) return item->device();
        return nullptr;
    }

    std::size_t deviceCount() {
        std::lock_guard<std::recursive_mutex> hold(deviceListLock);
        return devices.size();
    }

    std::recursive_mutex deviceListLock;
    std::list<Item*> devices;
};

template <class Key> using AudioDriver = BaseDriverList<AudioDevice, Key>;
template <class Key> using MidiDriver = BaseDriverList<MidiDevice, Key>;

} // namespace OV::ZSA
