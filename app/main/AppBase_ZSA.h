// The stand-alone program's application layers over the GUI library's application: AppBase owns the
// audio host and the instrument bound to it, App is the layer the product's application derives from.
// Main thread.
#pragma once

#include "abFramework/host/InterfaceZSA_AB.h"
#include "framework/AppModule_UIA.h"

#include <cstdint>

namespace OV::ZSA {

template <class AppClass, class InstrumentClass> class AppBase : public AppClass {
public:
    // The process is the stand-alone program (host kind 1) from the moment its application exists.
    AppBase() { UIA::AppModule::plugInType() = 1; }
    ~AppBase() override { deleteHost(); }

    bool init() override {
        if (AppClass::init()) this->resourceManager.open(1, 1);
        createHost();
        return host->init();
    }
    void exit(bool initSucceeded) override {
        endHost(initSucceeded);
        this->resourceManager.close();
        AppClass::exit(initSucceeded);
    }

    AB::InterfaceZSA* host = nullptr;
    InstrumentClass* instrument = nullptr;
    int32_t inputChannelCount = 0;
    int32_t outputChannelCount = 2;

protected:
    // A new host with the channel counts and a new instrument it owns from here on.
    void createHost() {
        host = new AB::InterfaceZSA(inputChannelCount, outputChannelCount);
        instrument = new InstrumentClass(host);
        host->instrument = instrument;
    }
    // After a failed start only the instrument ends; after a good one the host stops its devices, removes
    // its drivers and ends the instrument. Either way the host goes, and the instrument with it.
    void endHost(bool initSucceeded) {
        if (host == nullptr) return;
        if (initSucceeded) {
            host->exit();
        } else {
            // The base's end: the instrument's exit, then it is deleted; no device was left running.
            host->AB::InterfaceBase::exit();
        }
        deleteHost();
    }
    void deleteHost() {
        delete host;
        host = nullptr;
        instrument = nullptr;
    }
};

template <class AppClass, class InstrumentClass> class App : public AppBase<AppClass, InstrumentClass> {};

} // namespace OV::ZSA
