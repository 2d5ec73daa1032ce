// The audio host's MIDI port records: one per port the MIDI driver reports or the settings name, kept
// while their device is unplugged so that a returning port is opened and started again, and the ports
// seen since start-up.
// Threads: the driver's callbacks run on the reporting driver's thread (the main thread for the WinMidi
// driver), applyMidiPortList and getMidiDevices on the main thread. The audio thread walks the records
// without a lock, so a record is linked in whole with one atomic store and never unlinked before exit.
#include "abFramework/host/InterfaceZSA_AB.h"

#include <algorithm>
#include <unordered_set>

namespace OV::AB {

LockedMidiDevice* InterfaceZSA::findMidiPort(ZSA::MidiDevice* device) const {
    for (LockedMidiDevice* record = firstMidiPort(); record;
         record = record->next.load(std::memory_order_acquire))
        if (record->getDevice() == device) return record;
    return nullptr;
}

void InterfaceZSA::appendMidiPort(LockedMidiDevice* record) {
    LockedMidiDevice* last = firstMidiPort();
    while (last && last->next.load())
        last = last->next.load();
    if (last)
        last->next.store(record, std::memory_order_release);
    else
        midiPorts.store(record, std::memory_order_release);
}

void InterfaceZSA::getMidiDevices(std::vector<LockedMidiDevice*>& records) const {
    records.clear();
    for (LockedMidiDevice* record = firstMidiPort(); record; record = record->next.load())
        records.push_back(record);
}

void InterfaceZSA::midiDeviceAdded(ZSA::MidiDevice* device) {
    const std::string key = device->getDisplayName();
    for (LockedMidiDevice* record = firstMidiPort(); record; record = record->next.load()) {
        if (record->getDisplayName() != key) continue;
        record->replaceDevice(device);
        if (record->wasStarted) {
            record->wasStarted = false;
            record->open();
            record->start();
        }
        postDeviceEvent(eventMidiDeviceAdded);
        return;
    }

    // The host base's default port id, until the settings or the user give the port one.
    device->portId = -1;
    auto* record = new LockedMidiDevice(&midiPortMutex, device);
    appendMidiPort(record);

    const std::string name = record->getName();
    bool known = false, sameNameStarted = false;
    for (const KnownMidiPort& port : knownMidiPorts) {
        if (port.displayName == key) known = true;
        if (port.name == name) sameNameStarted = port.wasStarted;
    }
    if (!known) {
        knownMidiPorts.push_back({name, key, false});
        // The same port behind another driver or name suffix ran earlier in this run: it runs again.
        if (initialised.load() && sameNameStarted && !record->deviceFlag) {
            record->open();
            record->start();
        }
    }
    // An input this user has never been offered plays at once (a keyboard plugged in while the program
    // runs); from then on the stored list decides. Before the settings are read, their load decides.
    if (record->getType() == LockedMidiDevice::typeInput && initialised.load() && seenMidiInputsRead &&
        seenMidiInputs.insert(key).second && !record->isStarted())
        switchMidiInputOn(record);
    postDeviceEvent(eventMidiDeviceAdded);
}

void InterfaceZSA::switchMidiInputOn(LockedMidiDevice* record) {
    if (!record->isOpen()) record->open();
    if (record->isOpen() && !record->isStarted() && !record->start()) record->close();
}

void InterfaceZSA::midiDeviceRemoved(ZSA::MidiDevice* device) {
    if (!device) return;
    const bool started = device->isStarted();
    LockedMidiDevice* record = findMidiPort(device);
    if (record) {
        record->wasStarted = started;
        // The driver deletes the device next; the record stays for the port's return.
        record->replaceDevice(nullptr);
    }
    const std::string key = device->getDisplayName();
    auto known = std::find_if(knownMidiPorts.begin(), knownMidiPorts.end(),
                              [&](const KnownMidiPort& port) { return port.displayName == key; });
    if (known != knownMidiPorts.end()) known->wasStarted = started;
    if (device->isStarted()) device->stop();
    if (device->isOpen()) device->close();
    if (record) postDeviceEvent(eventMidiDeviceRemoved);
}

void InterfaceZSA::applyMidiPortList(std::vector<StoredMidiPort>& entries, bool openMatched, bool closeOthers,
                                     bool setPortIds, bool addPlaceholders) {
    std::unordered_set<LockedMidiDevice*> matched;
    for (StoredMidiPort& entry : entries) {
        auto find = [&](auto&& rule) -> LockedMidiDevice* {
            for (LockedMidiDevice* record = firstMidiPort(); record; record = record->next.load())
                if (record->getType() == entry.type && rule(*record)) return record;
            return nullptr;
        };
        LockedMidiDevice* found = nullptr;
        if (!entry.displayName.empty() && !entry.name.empty())
            found = find([&](LockedMidiDevice& r) {
                return r.getDisplayName() == entry.displayName && r.getName() == entry.name;
            });
        if (!found && !entry.displayName.empty())
            found = find([&](LockedMidiDevice& r) { return r.getDisplayName() == entry.displayName; });
        if (!found && !entry.name.empty())
            found = find([&](LockedMidiDevice& r) { return r.getName() == entry.name; });
        entry.matched = found || addPlaceholders;

        if (found) {
            if (setPortIds) found->setPortId(entry.portId);
            matched.insert(found);
        } else if (addPlaceholders) {
            // Bound, opened and started when its port arrives.
            auto* placeholder =
                new LockedMidiDevice(&midiPortMutex, entry.name, entry.displayName, entry.type, entry.portId);
            matched.insert(placeholder);
            appendMidiPort(placeholder);
        }
    }

    for (LockedMidiDevice* record = firstMidiPort(); record; record = record->next.load()) {
        if (matched.count(record)) {
            if (!openMatched || record->wasStarted) continue;
            if (!record->isOpen()) record->open();
            if (record->isOpen() && !record->isStarted() && !record->start()) record->close();
        } else if (closeOthers) {
            if (setPortIds) record->setPortId(-1);
            if (record->isStarted()) record->stop();
            if (record->isOpen()) record->close();
        }
    }
}

} // namespace OV::AB
