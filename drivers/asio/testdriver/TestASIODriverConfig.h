// What a test sets up in the test driver module before creating its driver, and what the module reports
// back. The module exports ovTestASIODriverConfig() for it. Set up on the test's thread before the driver
// is created; the counters are read while it runs, the recorded halves after its stop.
#pragma once

#include "drivers/asio/ASIODriverInterface_ZSA.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace OV::ZSA::TESTDRIVER {

struct Config {
    ASIOBool initAnswer = 1;
    int32_t inputs = 2;
    int32_t outputs = 2;
    ASIOError channelsAnswer = kASIOOk;
    ASIOSampleType inputType = 18;  // 32-bit integers
    ASIOSampleType outputType = 19; // 32-bit floats
    char inputNames[4][32] = {"In L", "In R", "", ""};
    char outputNames[4][32] = {"Out L", "Out R", "", ""};
    ASIOSampleRate rate = 48000;
    ASIOSampleRate supportedRates[8] = {44100, 48000};
    int32_t inputLatency = 64;
    int32_t outputLatency = 300;
    ASIOError latenciesAnswer = kASIOOk;
    int32_t preferredBlock = 256;
    int32_t clockSources = 1;
    int32_t currentClock = 0;
    char clockNames[4][32] = {"Internal", "S/PDIF", "Word clock", ""};
    // With a valid rate in the time record; 0 sends the plain buffer switch.
    bool timeInfo = true;
    ASIOSampleRate timeInfoRate = 0;
    uint32_t timeInfoFlags = 0;
    // Without its own thread the driver never calls back: the test calls `callbacks` itself.
    bool ownThread = true;
    ASIOError startAnswer = kASIOOk;
    // Called inside the control panel call, as if the user changed something there.
    void (*controlPanelHook)(Config&) = nullptr;
    // After each buffer switch of its thread the driver appends the output half just filled, per output
    // buffer record in record order, while the reserved capacity lasts (so it never allocates).
    std::vector<uint8_t> played[4];
    // Cleared by the test before it stops the device: once two more switches have passed, the driver
    // reads no half that the device's stop may clear.
    std::atomic<bool> recording{true};

    // Reported by the module.
    std::atomic<int32_t> liveObjects{0};
    std::atomic<int32_t> setSampleRateCalls{0};
    std::atomic<int32_t> bufferSwitches{0};
    std::atomic<int32_t> outputReadyCalls{0};
    std::atomic<int32_t> createBuffersCalls{0};
    std::atomic<int32_t> disposeBuffersCalls{0};
    std::atomic<int32_t> startCalls{0};
    std::atomic<int32_t> stopCalls{0};
    // What the last createBuffers was given.
    ASIOCallbacks callbacks{};
    int32_t bufferRecords = 0;
    int32_t bufferFrames = 0;
};

using ConfigFunction = Config* (*)();
inline constexpr const char* kConfigFunctionName = "ovTestASIODriverConfig";

} // namespace OV::ZSA::TESTDRIVER
