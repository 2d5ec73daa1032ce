// The JACK driver's start and shutdown. Main thread.
#include "drivers/jack/JackDriver_ZSA.h"

#include "drivers/AudioEngine_ZSA.h"
#include "framework/AppModule_UIA.h"
#include "platform/dynlib/DynamicLibrary.h"

namespace OV::ZSA {

JackDriver::~JackDriver() {
    // The base frees any device still listed; the client and the library go after them.
    for (Item* item : devices)
        delete item->device();
    devices.clear();
    releaseLibrary();
}

void JackDriver::releaseLibrary() {
    if (library) {
        library->closeClient();
        library.reset();
    }
    if (module) {
        UIA::freeLibrary(module);
        module = nullptr;
    }
}

bool JackDriver::initialize() {
    module = loadJackLibrary();
    if (!module) return false;
    auto table = std::make_unique<JackApi>();
    if (!bindApi(module, *table)) return false;
    // libjack frees its static objects at exit, not when it is unloaded: once bound it stays mapped, and
    // freeing the module only drops our reference.
    PLATFORM::keepLibraryMapped(module);
    library = std::make_unique<JackLibrary>(std::move(table));
    if (!library->openClient()) {
        releaseLibrary();
        return false;
    }
    plainDevice = new JackAudioDevice(this, library.get(), 0);
    listDevice(plainDevice);
    if (engine() && engine()->getClock()) {
        slaveDevice = new JackSlaveClockAudioDevice(this, library.get(), 1);
        listDevice(slaveDevice);
        masterDevice = new JackMasterClockAudioDevice(this, library.get(), 2);
        listDevice(masterDevice);
    }
    return true;
}

void JackDriver::shutdown() {
    {
        std::lock_guard<std::recursive_mutex> hold(deviceListLock);
        for (JackAudioDevice** device : {&plainDevice, &slaveDevice, &masterDevice}) {
            if (!*device) continue;
            for (auto item = devices.begin(); item != devices.end(); ++item) {
                if ((*item)->device() != *device) continue;
                if (engine()) engine()->audioDeviceRemoved(*device);
                delete *device;
                devices.erase(item);
                break;
            }
            *device = nullptr;
        }
    }
    releaseLibrary();
    AudioDriver<int>::shutdown();
}

} // namespace OV::ZSA
