// The driver contract: the engine's driver lifecycle, the device's buffers, masks, names and block
// delivery, and the guarded device holders with their reader/writer lock.
#include "abFramework/TimeMicroseconds_AB.h"
#include "drivers/AudioEngine_ZSA.h"
#include "drivers/LockedAudioDevice_ZSA.h"
#include "drivers/LockedMidiDevice_ZSA.h"
#include "testing/ScriptedDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace OV::ZSA {
namespace {

using TEST::ScriptedAudioDevice;
using TEST::ScriptedAudioDriver;
using TEST::ScriptedMidiDriver;

// Records every callback in order.
class RecordingEngine : public AudioEngine {
public:
    // Drivers go down while this class is still whole: destroyDrivers reports each removed device
    // through the overrides below, which write to log. Once this destructor has ended, neither the
    // overrides nor log could be used.
    ~RecordingEngine() override { destroyDrivers(); }
    void processAudio(AudioDevice*, const AB::AudioBlock& input, int64_t inputTimeUs, AB::AudioBlock&,
                      int64_t outputTimeUs) override {
        lastInputTime = inputTimeUs;
        lastOutputTime = outputTimeUs;
        lastInputFrames = input.frameCount();
        blocks.fetch_add(1);
    }
    void sysExReceived(MidiDevice*, const AB::MidiSysExEventPtr&) override {}
    void midiEventReceived(MidiDevice*, const AB::MidiEvent&) override {}
    void sampleRateChanged(AudioDevice*, unsigned rate) override {
        log.push_back("rate " + std::to_string(rate));
    }
    void blockSizeChanged(AudioDevice*, unsigned) override {}
    void audioDeviceAdded(AudioDevice* d) override { log.push_back("+audio " + d->getName()); }
    void audioDeviceRemoved(AudioDevice* d) override { log.push_back("-audio " + d->getName()); }
    void midiDeviceAdded(MidiDevice* d) override { log.push_back("+midi " + d->getName()); }
    void midiDeviceRemoved(MidiDevice* d) override { log.push_back("-midi " + d->getName()); }
    bool getNumOutputChannels(int& n) override { return n = 2, true; }
    bool getNumInputChannels(int& n) override { return n = 0, true; }
    bool getOutputChannelName(unsigned, std::string&) override { return false; }
    bool getInputChannelName(unsigned, std::string&) override { return false; }

    // Plain vector without a lock, so the callbacks that append to it must not run on two threads
    // at once or while a test reads it.
    std::vector<std::string> log;
    std::atomic<int> blocks{0};
    // Starts at -1, a time no test passes to playBlock, so a block that never arrived cannot look
    // like one dated 0.
    int64_t lastInputTime = -1;
    int64_t lastOutputTime = -1;
    uint32_t lastInputFrames = 0;
};

// One audio driver with a stereo device and a 40-output one, plus one MIDI driver. Nothing is
// initialised here: each test calls initDrivers itself, so log is still empty when the test
// begins.
class DriverEngine : public ::testing::Test {
protected:
    void SetUp() override {
        auto audio = std::make_unique<ScriptedAudioDriver>(&engine);
        first = audio->addDevice("Dev", 2, 2);
        wide = audio->addDevice("Wide", 40, 3);
        // Taken before the move below, which leaves audio null. The engine owns the driver from
        // then on, so this pointer must not be used after destroyDrivers has emptied the engine's
        // list.
        audioDriver = audio.get();
        engine.audioDrivers.push_back(std::move(audio));
        auto midi = std::make_unique<ScriptedMidiDriver>(&engine);
        midi->addDevice(MidiDevice::input, "Keys");
        engine.midiDrivers.push_back(std::move(midi));
    }

    RecordingEngine engine;
    ScriptedAudioDriver* audioDriver = nullptr;
    ScriptedAudioDevice* first = nullptr;
    ScriptedAudioDevice* wide = nullptr;
};

// The order is read from log. Devices leave in the order they were added, not in reverse; only the
// two kinds swap places. The repeated calls matter too: a second initDrivers returns false, and a
// second destroyDrivers adds no entries.
TEST_F(DriverEngine, InitialisesAudioDriversFirstAndShutsMidiDownFirst) {
    ASSERT_TRUE(engine.initDrivers());
    EXPECT_FALSE(engine.initDrivers());
    EXPECT_EQ(audioDriver->findDevice(1), wide);
    engine.destroyDrivers();
    engine.destroyDrivers();
    const std::vector<std::string> expected{"+audio Dev", "+audio Wide", "+midi Keys",
                                            "-midi Keys", "-audio Dev",  "-audio Wide"};
    EXPECT_EQ(engine.log, expected);
    EXPECT_TRUE(engine.audioDrivers.empty());
    EXPECT_FALSE(engine.driversCreated);
}

TEST_F(DriverEngine, FreshDevicesHaveTheFirst32ChannelsDisabled) {
    ASSERT_TRUE(engine.initDrivers());
    // Starts true so that the refused query on the closed device is seen to write false, not just
    // to leave the variable alone.
    bool enabled = true;
    EXPECT_FALSE(wide->isOutputChannelEnabled(0, enabled)); // closed
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(wide->open());
    ASSERT_TRUE(wide->prepareBuffers());
    for (unsigned c = 0; c < 40; ++c) {
        ASSERT_TRUE(wide->isOutputChannelEnabled(c, enabled));
        // With 40 outputs, channels 0 to 31 read as disabled and 32 to 39 as enabled. Code that
        // opens a wide device has to set the upper channels explicitly if it wants them off.
        EXPECT_EQ(enabled, c >= 32) << c;
    }
    ASSERT_TRUE(wide->isInputChannelEnabled(2, enabled));
    EXPECT_FALSE(enabled);
    // Index 40 is the first one past the end of 40 channels, so the query fails.
    EXPECT_FALSE(wide->isOutputChannelEnabled(40, enabled));

    // Both channels are moved away from their fresh state, 3 from off to on and 33 from on to off,
    // so a mask reset by the next prepareBuffers would show on either side of the 32 boundary.
    ASSERT_TRUE(wide->setOutputChannelEnabled(3, true));
    ASSERT_TRUE(wide->setOutputChannelEnabled(33, false));
    // Binding the blocks again keeps their masks.
    ASSERT_TRUE(wide->prepareBuffers());
    ASSERT_TRUE(wide->isOutputChannelEnabled(3, enabled));
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(wide->isOutputChannelEnabled(33, enabled));
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(wide->setOutputChannelEnabled(40, true));
    EXPECT_FALSE(first->setOutputChannelEnabled(0, true)); // closed
}

TEST_F(DriverEngine, PreparedBuffersAreClearedWithAKnownPeak) {
    ASSERT_TRUE(engine.initDrivers());
    ASSERT_TRUE(first->open());
    ASSERT_TRUE(first->prepareBuffers());
    // A leftover sample written straight into the buffer; the second prepareBuffers has to wipe
    // it, which is then read back through outputBlock.
    first->outputBuffers[1][17] = 0.5f;
    ASSERT_TRUE(first->prepareBuffers());
    EXPECT_EQ(first->outputBlock.frameCount(), 256u);
    EXPECT_EQ(first->outputBlock.channel(1)[17], 0.0f);
    EXPECT_TRUE(first->outputBlock.channelRecord(1).peakValid);
    EXPECT_EQ(first->inputBlock.channelCount(), 2u);
    ASSERT_TRUE(first->start());
    EXPECT_FALSE(first->prepareBuffers()); // running
    first->stop();
}

TEST_F(DriverEngine, BuffersOnlyGrow) {
    ASSERT_TRUE(engine.initDrivers());
    first->allocateInputBuffers(4, 512);
    float* kept = first->inputBuffers[3];
    // 2 by 256 fits inside the 4 by 512 already held, so nothing is made anew and the channel
    // pointer stays the same.
    first->allocateInputBuffers(2, 256);
    EXPECT_EQ(first->inputBufferCount, 4u);
    EXPECT_EQ(first->inputBufferFrames, 512u);
    EXPECT_EQ(first->inputBuffers[3], kept);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(kept) % 32, 0u);
    // 8 channels exceed the 4 held, so the buffers are remade at exactly the requested size. The
    // frame count therefore drops from 512 to 256: a large earlier size is not carried over into
    // the new buffers.
    first->allocateInputBuffers(8, 256);
    EXPECT_EQ(first->inputBufferCount, 8u);
    EXPECT_EQ(first->inputBufferFrames, 256u);
    // After a free the count stays, but asking for the same size again makes buffers again.
    first->freeInputBuffers();
    EXPECT_EQ(first->inputBufferCount, 8u);
    first->allocateInputBuffers(8, 256);
    ASSERT_NE(first->inputBuffers, nullptr);
    EXPECT_NE(first->inputBuffers[7], nullptr);
}

// A direction with two channels gets L and R; the wide device, with 40 outputs and 3 inputs, gets
// Out or In with the zero-based index. A closed device gives no name at all.
TEST_F(DriverEngine, DefaultChannelNames) {
    ASSERT_TRUE(engine.initDrivers());
    std::string name = "x";
    EXPECT_FALSE(first->getOutputChannelName(0, name));
    ASSERT_TRUE(first->open());
    ASSERT_TRUE(wide->open());
    struct Case {
        AudioDevice* device;
        bool output;
        unsigned index;
        const char* name;
    };
    const Case cases[] = {{first, true, 0, "Dev L"},
                          {first, true, 1, "Dev R"},
                          {first, false, 1, "Dev R"},
                          {wide, true, 7, "Wide Out 7"},
                          {wide, false, 2, "Wide In 2"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.output ? c.device->getOutputChannelName(c.index, name)
                             : c.device->getInputChannelName(c.index, name));
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(DriverEngine, DeliverBlockDatesAnUndatedInputOneBlockBack) {
    ASSERT_TRUE(engine.initDrivers());
    ASSERT_TRUE(first->open());
    first->blockSize = 441;
    ASSERT_TRUE(first->start());
    struct Case {
        bool readable;
        unsigned rate;
        int64_t blockUs;
    };
    // 441 frames: 10 ms at 44100 (also the stand-in when the rate cannot be read), 4.6 ms at 96000.
    for (const Case& c : {Case{false, 96000, 10000}, Case{true, 96000, 4593}}) {
        // When the rate cannot be read, the 96000 set on the next line must not count: the block
        // is dated 441 / 44100 s = 10000 us back. When it can, 441 / 96000 s is 4593.75 us, cut to
        // 4593.
        first->rateReadable = c.readable;
        first->rate = c.rate;
        const int64_t before = int64_t(getTimeMicroseconds());
        ASSERT_TRUE(first->playBlock(0, 777));
        const int64_t after = int64_t(getTimeMicroseconds());
        // An input time of 0 means undated, so the device takes the clock itself, somewhere
        // between before and after. Taking one block length off both ends gives the range the
        // result must fall in.
        EXPECT_GE(engine.lastInputTime, before - c.blockUs);
        EXPECT_LE(engine.lastInputTime, after - c.blockUs);
        EXPECT_EQ(engine.lastOutputTime, 777);
    }
    // A nonzero input time passes through unchanged. This is the third block, after the two from
    // the loop.
    ASSERT_TRUE(first->playBlock(123, 456));
    EXPECT_EQ(engine.lastInputTime, 123);
    EXPECT_EQ(engine.lastInputFrames, 441u);
    EXPECT_EQ(engine.blocks.load(), 3);
    first->stop();
}

TEST_F(DriverEngine, SampleRateNotificationUnlessSuppressed) {
    ASSERT_TRUE(engine.initDrivers());
    ASSERT_TRUE(first->open());
    first->notifySampleRateChanged();
    // The same call is made with and without the flag, so exactly one entry in log shows that the
    // second was swallowed.
    first->notificationSuppressed = true;
    first->notifySampleRateChanged();
    EXPECT_EQ(engine.log.back(), "rate 48000");
    EXPECT_EQ(std::count(engine.log.begin(), engine.log.end(), "rate 48000"), 1);
}

// Waits until `condition` holds, for at most a few seconds.
template <class F> bool eventually(F condition) {
    for (int i = 0; i < 4000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asks again after the loop, so the condition is called at least twice. It must have no side
    // effects and must stay true once it holds.
    return condition();
}

TEST(SharedMutex, AWaitingWriterKeepsNewReadersOut) {
    SharedMutex mutex;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(mutex.tryLockShared());
    std::atomic<bool> written{false};
    std::thread writer([&] {
        mutex.lock();
        written = true;
        mutex.unlock();
    });
    // The writer thread starts at its own pace, so the test waits until it is queued.
    // writerPresent is already true while the writer only waits, with all three readers still
    // inside.
    ASSERT_TRUE(eventually([&] { return mutex.writerPresent(); }));
    EXPECT_FALSE(mutex.tryLockShared());
    std::atomic<bool> blockedReaderIn{false};
    std::thread reader([&] {
        mutex.lockSharedBlocking();
        blockedReaderIn = true;
        mutex.unlockShared();
    });
    mutex.unlockShared();
    mutex.unlockShared();
    // One of the three shared locks is still held. The pause gives both threads time to get in
    // wrongly; a slow machine cannot make the checks below fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(written.load());
    EXPECT_FALSE(blockedReaderIn.load());
    // The last reader leaves, which lets the writer in; its unlock in turn frees the blocked
    // reader. Both joins would hang if either wake-up were lost.
    mutex.unlockShared();
    writer.join();
    reader.join();
    EXPECT_TRUE(written.load());
    EXPECT_TRUE(blockedReaderIn.load());
    // Each successful shared lock was matched by one unlock, so zero also shows that the refused
    // tryLockShared left no count behind.
    EXPECT_EQ(mutex.readerCount(), 0u);
}

TEST_F(DriverEngine, HolderAnswersDefaultsWhileAWriterWaits) {
    ASSERT_TRUE(engine.initDrivers());
    SharedMutex mutex;
    LockedAudioDevice holder(&mutex);
    unsigned rate = 0;
    EXPECT_FALSE(holder.getSampleRate(rate)); // no device
    EXPECT_EQ(rate, 48000u);
    holder.setDeviceRemembering(first);
    EXPECT_EQ(holder.deviceName, "Dev");
    EXPECT_EQ(holder.driverName, "Scripted");
    ASSERT_TRUE(holder.open());
    // Differs from the 48000 the holder answers by default, so a real answer and a fallback can be
    // told apart.
    first->rate = 96000;
    ASSERT_TRUE(holder.getSampleRate(rate));
    EXPECT_EQ(rate, 96000u);

    mutex.lockSharedBlocking(); // a reader inside
    // setDevice takes the writer lock and waits for the reader above, so it needs its own thread;
    // called here it would block before unlockShared is reached.
    std::thread replacing([&] { holder.setDevice(wide); });
    ASSERT_TRUE(eventually([&] { return mutex.writerPresent(); }));
    // The holder gives up at once instead of waiting. A blocking read would hang the test, since
    // this same thread still has to release the shared lock.
    EXPECT_FALSE(holder.getSampleRate(rate));
    EXPECT_EQ(rate, 48000u);
    EXPECT_FALSE(holder.isRunning());
    unsigned frames = 7;
    EXPECT_FALSE(holder.setBlockSize(frames));
    EXPECT_EQ(frames, 0u);
    mutex.unlockShared();
    replacing.join();
    EXPECT_EQ(holder.getDevice(), wide);
    EXPECT_EQ(holder.deviceName, "Dev"); // setDevice keeps the remembered names
    EXPECT_EQ(holder.asAggregatedDevice(), nullptr);
}

TEST_F(DriverEngine, MidiHolderWithoutDeviceAnswersDefaults) {
    ASSERT_TRUE(engine.initDrivers());
    SharedMutex mutex;
    LockedMidiDevice empty(&mutex, nullptr);
    EXPECT_EQ(empty.getPortId(), -1);
    empty.setPortId(4);
    EXPECT_EQ(empty.getPortId(), -1);
    EXPECT_FALSE(empty.open());
    EXPECT_FALSE(empty.isStarted());

    // Declared before the holder that points to it, so it outlives held.
    TEST::ScriptedMidiDevice port(nullptr, MidiDevice::output, 0, "Out");
    LockedMidiDevice held(&mutex, &port);
    held.setPortId(3);
    EXPECT_EQ(port.portId, 3);
    ASSERT_TRUE(held.open());
    ASSERT_TRUE(held.start());
    EXPECT_TRUE(held.isStarted());
    mutex.lock(); // a writer: the try reads give up
    EXPECT_FALSE(held.isStarted());
    EXPECT_EQ(held.getPortId(), -1);
    mutex.unlock();
    // The defaults given under the writer lock were only answers: the port's started state was not
    // changed by them.
    EXPECT_TRUE(held.isStarted());
}

} // namespace
} // namespace OV::ZSA
