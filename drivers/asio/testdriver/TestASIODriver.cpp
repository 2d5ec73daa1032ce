// The test driver module: a driver object whose channels, sample types, rates, latencies, clock sources and
// names the test sets through the exported configuration, and whose own thread calls the host's buffer
// switch at its block rate between start and stop.
#include "drivers/asio/testdriver/TestASIODriverConfig.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace OV::ZSA;
using OV::ZSA::TESTDRIVER::Config;

// The one configuration of the loaded module, shared by its driver objects, their threads and the
// test, which gets its address from ovTestASIODriverConfig. Driver calls read their answers from
// it when called, so a setting changed between two calls shows in the second, and they write
// counters and the last createBuffers arguments back. createBuffers must come before start; while
// running, a half goes first to the host's callback and then to record().
Config config;

// Sizes one buffer half in createBuffers. Config's default types 18 and 19 take the default case,
// so a block of 256 frames gives 256 * 4 = 1024 bytes.
size_t bytesPerSample(ASIOSampleType type) {
    switch (type) {
    case 0:
    case 16:
        return 2;
    case 1:
    case 17:
        return 3;
    case 4:
    case 20:
        return 8;
    default:
        return 4;
    }
}

class TestDriver final : public ASIODriverInterface {
public:
    TestDriver() { ++config.liveObjects; }

    uint32_t addRef() override { return ++references_; }
    uint32_t release() override {
        // Kept in a local because the member no longer exists after the delete.
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

    ASIOBool init(void*) override { return config.initAnswer; }
    ASIOError getChannels(int32_t* inputs, int32_t* outputs) override {
        if (!inputs || !outputs) return kASIOInvalidParameter;
        *inputs = config.inputs;
        *outputs = config.outputs;
        return config.channelsAnswer;
    }
    ASIOError getLatencies(int32_t* input, int32_t* output) override {
        *input = config.inputLatency;
        *output = config.outputLatency;
        return config.latenciesAnswer;
    }
    ASIOError getBufferSize(int32_t* minSize, int32_t* maxSize, int32_t* preferred,
                            int32_t* granularity) override {
        *minSize = *maxSize = *preferred = config.preferredBlock;
        *granularity = 0;
        return kASIOOk;
    }
    // Compares exactly. Zero entries are empty slots of the table, so a rate of 0 is never
    // accepted.
    ASIOError canSampleRate(ASIOSampleRate rate) override {
        for (auto r : config.supportedRates)
            if (r != 0 && r == rate) return kASIOOk;
        return kASIONoClock;
    }
    ASIOError getSampleRate(ASIOSampleRate* rate) override {
        *rate = config.rate;
        return config.rate > 0 ? kASIOOk : kASIONoClock;
    }
    ASIOError setSampleRate(ASIOSampleRate rate) override {
        ++config.setSampleRateCalls;
        if (canSampleRate(rate) != kASIOOk) return kASIONoClock;
        config.rate = rate;
        return kASIOOk;
    }
    ASIOError getClockSources(ASIOClockSource* sources, int32_t* count) override {
        // Bounded by the caller's array, the configured number and the four rows of clockNames.
        const int32_t n = std::min(std::min(*count, config.clockSources), 4);
        for (int32_t i = 0; i < n; ++i) {
            sources[i] = ASIOClockSource{};
            sources[i].index = i;
            sources[i].isCurrentSource = i == config.currentClock;
            std::memcpy(sources[i].name, config.clockNames[i], sizeof sources[i].name);
        }
        *count = n;
        return kASIOOk;
    }
    ASIOError setClockSource(int32_t index) override {
        if (index < 0 || index >= config.clockSources) return kASIOInvalidParameter;
        config.currentClock = index;
        return kASIOOk;
    }
    ASIOError getChannelInfo(ASIOChannelInfo* info) override {
        const int32_t count = info->isInput ? config.inputs : config.outputs;
        if (info->channel < 0 || info->channel >= count) return kASIOInvalidParameter;
        info->type = info->isInput ? config.inputType : config.outputType;
        info->isActive = 0;
        info->channelGroup = 0;
        const auto& names = info->isInput ? config.inputNames : config.outputNames;
        // The name tables have four rows; later channels get a made-up name, such as "In 4".
        if (info->channel < 4)
            std::memcpy(info->name, names[info->channel], sizeof info->name);
        else
            std::snprintf(info->name, sizeof info->name, "%s %d", info->isInput ? "In" : "Out",
                          info->channel);
        return kASIOOk;
    }
    ASIOError createBuffers(ASIOBufferInfo* infos, int32_t count, int32_t block,
                            const ASIOCallbacks* callbacks) override {
        ++config.createBuffersCalls;
        // Refused before anything is cleared, so a failed call leaves the earlier buffers in
        // place.
        if (!infos || count <= 0 || block <= 0 || !callbacks || running_) return kASIOInvalidMode;
        // Half pointers handed out by an earlier call end here.
        buffers_.clear();
        records_.clear();
        for (int32_t i = 0; i < count; ++i) {
            const auto type = infos[i].isInput ? config.inputType : config.outputType;
            const size_t bytes = static_cast<size_t>(block) * bytesPerSample(type);
            for (auto& half : infos[i].buffers) {
                // When the outer vector grows it moves the inner ones, whose storage stays put, so
                // pointers already given out remain valid.
                buffers_.emplace_back(bytes, uint8_t{0});
                half = buffers_.back().data();
            }
            records_.push_back({infos[i].isInput != 0, bytes, {infos[i].buffers[0], infos[i].buffers[1]}});
        }
        block_ = block;
        callbacks_ = *callbacks;
        // A second copy for the test, which calls it directly when ownThread is off.
        config.callbacks = *callbacks;
        config.bufferRecords = count;
        config.bufferFrames = block;
        return kASIOOk;
    }
    ASIOError disposeBuffers() override {
        ++config.disposeBuffersCalls;
        // The thread must have ended before the buffers and records it uses are freed.
        halt();
        buffers_.clear();
        records_.clear();
        block_ = 0;
        return kASIOOk;
    }
    ASIOError start() override {
        ++config.startCalls;
        if (block_ == 0 || running_) return kASIOInvalidMode;
        // A configured failure returns before running_ is set, so the driver still counts as
        // stopped.
        if (config.startAnswer != kASIOOk) return config.startAnswer;
        // Set before the thread exists, or run() could see false and leave at once. Without an own
        // thread it still makes createBuffers and a second start fail until a halt.
        running_ = true;
        if (config.ownThread) thread_ = std::thread([this] { run(); });
        return kASIOOk;
    }
    ASIOError stop() override {
        ++config.stopCalls;
        halt();
        return kASIOOk;
    }
    ASIOError controlPanel() override {
        if (config.controlPanelHook) config.controlPanelHook(config);
        return kASIOOk;
    }
    ASIOError outputReady() override {
        ++config.outputReadyCalls;
        return kASIOOk;
    }

private:
    ~TestDriver() override {
        halt();
        --config.liveObjects;
    }

    // Can be repeated: once joined, or with no thread started, only the flag is written. It waits
    // for a sleep or callback in progress, so it must not be called on the driver's own thread.
    void halt() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

    void record(int32_t half) {
        if (!config.recording.load()) return;
        size_t output = 0;
        for (const Record& r : records_) {
            // Inputs take no slot: for records input, output, output the halves go to played[0]
            // and played[1].
            if (r.input) continue;
            if (output < 4) {
                std::vector<uint8_t>& played = config.played[output];
                const auto* bytes = static_cast<const uint8_t*>(r.halves[half]);
                // Keeps whole halves only. With a capacity of 2500 bytes and halves of 1024, two
                // fit and the third is dropped.
                if (played.size() + r.bytes <= played.capacity())
                    played.insert(played.end(), bytes, bytes + r.bytes);
            }
            ++output;
        }
    }

    void run() {
        // Read once per start, so a later setSampleRate does not change the pace of a running
        // thread. The fallback also avoids dividing by zero.
        const double rate = config.rate > 0 ? config.rate : 48000;
        // 256 frames at 48000 give 5333333 ns, the fraction cut off.
        const auto period = std::chrono::nanoseconds(static_cast<int64_t>(block_ * 1e9 / rate));
        auto next = std::chrono::steady_clock::now();
        int32_t half = 0;
        while (running_) {
            // Counted from the previous deadline, not from now, so late wake-ups do not add up.
            next += period;
            std::this_thread::sleep_until(next);
            // A halt during the sleep ends the loop without one more callback.
            if (!running_) break;
            if (config.timeInfo) {
                ASIOTimeInfo time;
                time.sampleRate = config.timeInfoRate;
                time.flags = config.timeInfoFlags;
                callbacks_.bufferSwitchTimeInfo(&time, half, 1);
            } else {
                callbacks_.bufferSwitch(half, 1);
            }
            record(half);
            // Raised after record(), so a test that reads n switches knows the first n halves have
            // been dealt with.
            ++config.bufferSwitches;
            half ^= 1;
        }
    }

    // The halves point into buffers_, which is why both vectors are cleared together.
    struct Record {
        bool input;
        size_t bytes;
        void* halves[2];
    };

    // Starts at one, the reference OVCreateASIODriver hands to its caller.
    std::atomic<uint32_t> references_{1};
    std::vector<std::vector<uint8_t>> buffers_;
    std::vector<Record> records_;
    // 0 means no buffers, and start refuses.
    int32_t block_ = 0;
    ASIOCallbacks callbacks_{};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// The class id the test registers the module under.
constexpr ASIOClassId kClassId{0x0DD5A510, 0x7E57, 0x4A51, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

} // namespace

// A null out is rejected first because it cannot be written; after that a missing or different
// class id leaves *out null.
extern "C" __attribute__((visibility("default"))) int32_t OVCreateASIODriver(const ASIOClassId* classId,
                                                                             ASIODriverInterface** out) {
    if (!out) return kASIOInvalidParameter;
    *out = nullptr;
    if (!classId || !(*classId == kClassId)) return kASIOInvalidParameter;
    *out = new TestDriver;
    return kASIOOk;
}

// The caller does not own the result, which is valid only while the module stays loaded.
extern "C" __attribute__((visibility("default"))) Config* ovTestASIODriverConfig() {
    return &config;
}
