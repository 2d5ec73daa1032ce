// The JACK driver's start, shutdown and the following of its server. Main thread.
#include "drivers/jack/JackDriver_ZSA.h"

#include "drivers/AudioEngine_ZSA.h"
#include "framework/AppModule_UIA.h"
#include "gp/DebugTrace_GP.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <cstdio>

namespace OV::ZSA {

namespace {
// The client library's own messages ("Cannot connect to server socket" at every look for a server that
// is not there) go into the trace, not onto stderr.
void traceJackMessage(const char* text) {
    GP::debugTrace("-Jack", text ? text : "");
}
} // namespace

JackDriver::~JackDriver() {
    if (timer) OV::UIA::EventTimerManager::removeTimer(this, timer);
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
    if (!module) {
        module = loadJackLibrary();
        if (!module) return false;
        auto table = std::make_unique<JackApi>();
        if (!bindApi(module, *table)) return false;
        // libjack frees its static objects at exit, not when it is unloaded: once bound it stays mapped,
        // and freeing the module only drops our reference.
        PLATFORM::keepLibraryMapped(module);
        table->setErrorFunction(&traceJackMessage);
        table->setInfoFunction(&traceJackMessage);
        library = std::make_unique<JackLibrary>(std::move(table));
    }
    if (!timer) timer = OV::UIA::EventTimerManager::addTimer(this, serverCheckPeriodMs, 0);
    return connectToServer(3);
}

bool JackDriver::connectToServer(int attempts) {
    if (!library || library->client()) return false;
    if (!library->openClient(attempts)) return false;
    periodsWithoutServer = 0;
    listDevices();
    return true;
}

void JackDriver::listDevices() {
    plainDevice = new JackAudioDevice(this, library.get(), 0);
    listDevice(plainDevice);
    if (engine() && engine()->getClock()) {
        slaveDevice = new JackSlaveClockAudioDevice(this, library.get(), 1);
        listDevice(slaveDevice);
        masterDevice = new JackMasterClockAudioDevice(this, library.get(), 2);
        listDevice(masterDevice);
    }
}

void JackDriver::unlistDevices() {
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

void JackDriver::rescan() {
    if (library && !library->client()) connectToServer(1);
}

void JackDriver::dropServer() {
    char line[320];
    std::snprintf(line, sizeof line, "the JACK server went away (%s); its devices return when it does",
                  library->shutdownReason()[0] ? library->shutdownReason() : "no reason given");
    GP::debugTrace("+Jack", line);
    unlistDevices();
    library->closeClient();
    periodsWithoutServer = 0;
}

bool JackDriver::onEvent(uint32_t id, OV::UIA::EventData* data) {
    (void)data;
    if (id != OV::UIA::EventId::timer || !library) return false;
    if (library->client() && library->serverGone()) dropServer();
    if (!library->client() && ++periodsWithoutServer >= serverSearchPeriods) {
        periodsWithoutServer = 0;
        connectToServer(1);
    }
    return false;
}

void JackDriver::shutdown() {
    if (timer) {
        OV::UIA::EventTimerManager::removeTimer(this, timer);
        timer = nullptr;
    }
    unlistDevices();
    releaseLibrary();
    AudioDriver<int>::shutdown();
}

} // namespace OV::ZSA
