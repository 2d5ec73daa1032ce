// Test support for the audio host: an instrument that records the events it is given and writes a
// constant, a clock that records the messages it is handed, a listener of device events, a fixture
// with a host, a scripted audio device of four outputs and scripted MIDI ports, started at 48 kHz, and a
// fixture for the stored settings: a host whose user registry lies in a temporary folder, three
// scripted audio devices and the WinMidi driver over scripted MIDI ports, with no device selected.
#pragma once

#include "abFramework/IInstrument_AB.h"
#include "abFramework/MasterClockMidi_AB.h"
#include "abFramework/host/InterfaceZSA_AB.h"
#include "drivers/WinMidiDriver_ZSA.h"
#include "gp/Registry_GP.h"
#include "libs/ovlibs/gp/tests/RegistryTestTools.h"
#include "platform/midi/ScriptedMidiPorts.h"
#include "testing/ScriptedDriver.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV::AB::TEST {

// The defaulted equality compares all four fields, so a test can check a whole recorded sequence
// against expected values in one comparison.
struct SeenEvent {
    uint32_t block;
    uint32_t time;
    uint8_t status;
    uint8_t data1;
    bool operator==(const SeenEvent&) const = default;
};

class RecordingInstrument : public IInstrument {
public:
    using IInstrument::IInstrument;
    void process() override {
        // Held for the whole call, so a copy taken by events() on another thread cannot meet a
        // vector that is being grown.
        std::lock_guard<std::mutex> hold(lock);
        for (auto* node = host->midiEvents.first(); node; node = node->next)
            seen.push_back({blocks, node->event.time, node->event.status(), node->event.data1()});
        // Counted after the event loop, so events of the first call carry block 0, those of the
        // second block 1.
        ++blocks;
        if (inputBlocks.size() > 0) {
            const AudioBlock& in = inputBlocks.block(0);
            // Only the first sample of channel 0 is kept. -1 means the input block had no channel
            // 0 or a null pointer for it; the initial 0 remains as long as no input block has
            // arrived.
            firstInput = in.channelCount() > 0 && in.channel(0) ? in.channel(0)[0] : -1.0f;
            // True only when a second channel is counted but its pointer is null; a block with a
            // single channel gives false.
            secondInputMissing = in.channelCount() > 1 && !in.channel(1);
            inputTimeNs = inputBlocks.blockTimeNanoseconds();
        }
        for (size_t b = 0; b < outputBlocks.size(); ++b) {
            AudioBlock& block = outputBlocks.block(b);
            // Channels with a null pointer are skipped; the others get the same constant in every
            // frame.
            for (uint32_t c = 0; c < block.channelCount(); ++c)
                if (float* samples = block.channel(c))
                    for (uint32_t i = 0; i < block.frameCount(); ++i)
                        samples[i] = level;
        }
    }
    void activate() override {}
    void channelEnablesChanged() override {}
    void setSampleRate(uint32_t) override {}
    void reset() override {}
    void resetFromHost() override {}
    bool supportsSampleRate(uint32_t) override { return true; }

    // Returns a copy made under the lock, so the caller can examine it while further blocks are
    // processed.
    std::vector<SeenEvent> events() {
        std::lock_guard<std::mutex> hold(lock);
        return seen;
    }

    std::mutex lock;
    std::vector<SeenEvent> seen;
    uint32_t blocks = 0;
    float level = 0.5f;
    float firstInput = 0.0f;
    bool secondInputMissing = false;
    uint64_t inputTimeNs = 0;
};

class RecordingClock : public MasterClockMidi {
public:
    using MasterClockMidi::MasterClockMidi;
    void processBlock(ClockEventList& clockEvents, ClockEventList& outgoing, ClockEventList& instrumentEvents,
                      uint32_t flags, int32_t deviceFrames, uint64_t time) override {
        {
            // The statuses are copied before the base class gets the list, so they show it as it
            // arrived. The inner scope releases the lock first, so the base class runs without it.
            std::lock_guard<std::mutex> hold(lock);
            for (auto* node = clockEvents.first(); node; node = node->next)
                statuses.push_back(node->event.status());
        }
        MasterClockMidi::processBlock(clockEvents, outgoing, instrumentEvents, flags, deviceFrames, time);
    }
    std::vector<uint8_t> seen() {
        std::lock_guard<std::mutex> hold(lock);
        return statuses;
    }

    std::mutex lock;
    std::vector<uint8_t> statuses;
};

class RecordingListener : public UIA::EventTarget {
public:
    // Keeps only the id, in order of arrival; the event data is ignored.
    bool onEvent(uint32_t id, UIA::EventData*) override {
        ids.push_back(id);
        return true;
    }
    std::vector<uint32_t> ids;
};

// Everything the async queue holds, delivered now.
inline void drainDeviceEvents() {
    // One pass may not be enough, because a handler can post further events while it runs; the
    // loop ends when a pass delivers nothing.
    while (UIA::DETAIL::drainAsyncEvents(UIA::asyncEventQueueCapacity) > 0) {
    }
}

class HostFixture : public ::testing::Test {
protected:
    // At 48000 Hz, 256 frames last 5333.3 µs, which is the spacing blockStart() computes. It must
    // agree with the rate negotiated in SetUp.
    static constexpr unsigned frames = 256;
    static constexpr int64_t start = 1000000;

    void SetUp() override {
        // Events left over from an earlier test are delivered here, before this test's host has
        // any devices.
        drainDeviceEvents();
        auto audio = std::make_unique<ZSA::TEST::ScriptedAudioDriver>(&host);
        // The devices are added before the move below, since the local pointer is null afterwards.
        device = audio->addDevice("Card", 4, 3);
        host.audioDrivers.push_back(std::move(audio));
        auto midi = std::make_unique<ZSA::TEST::ScriptedMidiDriver>(&host);
        keys = midi->addDevice(ZSA::MidiDevice::input, "Keys");
        outA = midi->addDevice(ZSA::MidiDevice::output, "A");
        outB = midi->addDevice(ZSA::MidiDevice::output, "B");
        host.midiDrivers.push_back(std::move(midi));
        // Virtual and called before init(), so a derived fixture can supply another instrument;
        // recorder stays null unless the override sets it.
        makeInstrument();
        // A failed ASSERT leaves SetUp at once: gtest then skips the test body but still calls
        // TearDown.
        ASSERT_TRUE(host.init());
        host.currentDevice->setDeviceRemembering(device);
        ASSERT_TRUE(host.currentDevice->open());
        // Host outputs on device channels 0 and 1, which are enabled; 2 and 3 stay disabled.
        for (unsigned c = 0; c < 2; ++c)
            ASSERT_TRUE(host.currentDevice->setOutputChannelEnabled(c, true));
        host.outputChannelMap = {0, 1};
        host.negotiateSampleRate(48000);
        ASSERT_TRUE(host.isProcessingActive());
        ASSERT_TRUE(host.currentDevice->start());
        // The arrivals of init, delivered before the test listens.
        drainDeviceEvents();
    }
    void TearDown() override {
        // exit() comes before the drain, so events it posts are delivered while the host still
        // exists and do not reach the next test.
        host.exit();
        drainDeviceEvents();
    }
    virtual void makeInstrument() {
        recorder = new RecordingInstrument(&host, 0);
        host.instrument = recorder;
    }
    // Block n of a steady stream: input time and output time one block apart.
    int64_t blockStart(int n) const { return start + int64_t(n) * frames * 1000000 / 48000; }
    // The output time of one block is the input time of the next: play(0) passes 1000000 and
    // 1005333, play(3) passes 1016000 and 1021333. The ASSERT returns only from this helper, so
    // the calling test continues after a failure.
    void play(int n) { ASSERT_TRUE(device->playBlock(blockStart(n), blockStart(n + 1))); }
    // Hands the event straight to the host as if it came from "Keys", with a fixed velocity of
    // 100. The default status is a note-on on the first MIDI channel; 0x80 gives the matching
    // note-off.
    void note(int64_t timeUs, uint8_t key, uint8_t status = 0x90) {
        MidiEvent event = MidiEvent::midiMessage(status, key, 100);
        event.timeMicroseconds = timeUs;
        host.midiEventReceived(keys, event);
    }

    InterfaceZSA host{0, 2};
    RecordingInstrument* recorder = nullptr;
    ZSA::TEST::ScriptedAudioDevice* device = nullptr;
    ZSA::TEST::ScriptedMidiDevice* keys = nullptr;
    ZSA::TEST::ScriptedMidiDevice* outA = nullptr;
    ZSA::TEST::ScriptedMidiDevice* outB = nullptr;
};

class SettingsFixture : public ::testing::Test {
protected:
    // Used both to initialise the registry and as the key name in storedHex(), so the two cannot
    // drift apart.
    static constexpr const char* productName = "Halvion";

    void SetUp() override {
        drainDeviceEvents();
        // Runs before host.init(), so the registry is ready for whatever the host reads while it
        // starts.
        ASSERT_TRUE(GP::Registry::init(productName));
        auto audio = std::make_unique<ZSA::TEST::ScriptedAudioDriver>(&host);
        one = audio->addDevice("One", 2);
        two = audio->addDevice("Two", 2);
        three = audio->addDevice("Three", 4, 2);
        // The raw pointer stays valid after the move, which passes on ownership without relocating
        // the driver.
        audioDriver = audio.get();
        host.audioDrivers.push_back(std::move(audio));
        // Shared with the driver, so a test can still script the ports once the driver belongs to
        // the host.
        ports = std::make_shared<PLATFORM::ScriptedMidiPorts>();
        auto midi = std::make_unique<ZSA::WinMidiDriver>(&host, ports);
        midiDriver = midi.get();
        host.midiDrivers.push_back(std::move(midi));
        recorder = new RecordingInstrument(&host, 0);
        host.instrument = recorder;
        ASSERT_TRUE(host.init());
        drainDeviceEvents();
    }
    void TearDown() override {
        // The host exits while the registry is still open, so settings it may write on the way out
        // have somewhere to go.
        host.exit();
        drainDeviceEvents();
        GP::Registry::terminate();
    }

    // What the user's hive holds under the product's key, read by the sqlite3 tool: the value's bytes in
    // hex, empty when it is missing.
    std::string storedHex(const std::string& name) const {
        // Querying the file with a separate tool shows what was really written to it, independent
        // of anything Registry holds in memory.
        std::string out = RegistryTestTools::sqliteTool(
            hives.userFile(), "SELECT hex(v.data) FROM vals v JOIN keys k ON v.key = k.id WHERE k.name = '" +
                                  std::string(productName) + "' AND v.name = '" + name + "'");
        // The callers count digits, so a line end left in place would make a valid value look
        // malformed.
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }
    std::optional<int32_t> storedNumber(const std::string& name) const {
        const std::string hex = storedHex(name);
        // Four bytes give eight hex digits; a missing value or one of another size yields nullopt.
        if (hex.size() != 8) return std::nullopt;
        uint32_t value = 0;
        // The bytes are stored lowest first, so they are read from the last to the first:
        // "2C010000" gives 0, 0, 1, then 1 * 256 + 44 = 300.
        for (int b = 3; b >= 0; --b)
            value = value << 8 | uint32_t(std::stoul(hex.substr(std::size_t(b) * 2, 2), nullptr, 16));
        return int32_t(value);
    }
    // Text values are UTF-16 with a terminating unit; these tests store only ASCII.
    std::optional<std::string> storedText(const std::string& name) const {
        const std::string hex = storedHex(name);
        // One UTF-16 unit takes four digits. A stored empty text still has its terminator, "0000",
        // and so returns "" where a missing value returns nullopt.
        if (hex.empty() || hex.size() % 4 != 0) return std::nullopt;
        std::string text;
        // Takes the low byte of each unit, which comes first, and ignores the high byte:
        // "410042000000" becomes "AB" once the terminator is dropped.
        for (std::size_t at = 0; at + 4 <= hex.size(); at += 4)
            text += char(std::stoul(hex.substr(at, 2), nullptr, 16));
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
    }
    // SetUp has already run host.init(), so a number stored from a test body affects only what the
    // host reads later.
    static void storeNumber(const std::string& name, int32_t value) {
        GP::Registry::writeInt(name.c_str(), value, 0);
    }
    static void storeText(const std::string& name, const std::string& value) {
        GP::Registry::writeString(name.c_str(), value, 0);
    }
    bool deviceChannelEnabled(ZSA::TEST::ScriptedAudioDevice* device, unsigned channel, bool output = true) {
        // The result of the query is not checked; if it fails without touching the variable, the
        // channel counts as disabled.
        bool enabled = false;
        if (output)
            device->isOutputChannelEnabled(channel, enabled);
        else
            device->isInputChannelEnabled(channel, enabled);
        return enabled;
    }

    // Declared before the host, so it is constructed first and destroyed after it.
    RegistryTestTools::TestHives hives;
    InterfaceZSA host{0, 2};
    RecordingInstrument* recorder = nullptr;
    ZSA::TEST::ScriptedAudioDriver* audioDriver = nullptr;
    ZSA::TEST::ScriptedAudioDevice* one = nullptr;
    ZSA::TEST::ScriptedAudioDevice* two = nullptr;
    ZSA::TEST::ScriptedAudioDevice* three = nullptr;
    std::shared_ptr<PLATFORM::ScriptedMidiPorts> ports;
    ZSA::WinMidiDriver* midiDriver = nullptr;
};

} // namespace OV::AB::TEST
