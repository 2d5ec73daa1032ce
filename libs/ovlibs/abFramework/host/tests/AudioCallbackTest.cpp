// The audio callback played by a scripted device on its own thread: MIDI input placed at sample offsets
// or deferred, system messages kept from the instrument, silence while the host is busy, disabled
// channels zeroed, and MIDI output routed to the started output ports with time stamps.
#include "HostTestSupport.h"

#include <thread>

namespace OV::AB::TEST {
namespace {

using AudioCallback = HostFixture;

TEST_F(AudioCallback, InputEventsPlayAtTheirOffsets) {
    play(0);
    // Block 1 starts at blockStart(1): one note a little before it, one 1.5 blocks after it.
    note(blockStart(1) - 3000, 60);
    note(blockStart(1) + 8000, 62); // 384 frames on: deferred, then half a block into block 2
    note(blockStart(1) + 2500, 64); // 120 frames on
    play(1);
    play(2);
    const std::vector<SeenEvent> expected{{1, 0, 0x90, 60}, {1, 120, 0x90, 64}, {2, 128, 0x90, 62}};
    EXPECT_EQ(recorder->events(), expected);
}

TEST_F(AudioCallback, DeferredEventsComeBeforeNewerInput) {
    play(0);
    note(blockStart(1) + 6000, 70); // 288 frames on: block 2 at offset 32
    play(1);
    note(blockStart(2) + 500, 71); // 24 frames into block 2
    note(blockStart(2) + 666, 72); // 31 frames into block 2
    play(2);
    const std::vector<SeenEvent> expected{{2, 24, 0x90, 71}, {2, 31, 0x90, 72}, {2, 32, 0x90, 70}};
    EXPECT_EQ(recorder->events(), expected);
}

TEST_F(AudioCallback, StartReachesOnlyTheClockAndOnlyWithExternalSync) {
    auto clock = std::make_shared<RecordingClock>(&host, 120.0f);
    auto previous = host.replaceClock(clock);
    EXPECT_EQ(previous.get(), static_cast<MasterClock*>(host.midiClock.get()));
    EXPECT_EQ(host.getClock(), clock.get());

    note(blockStart(0) + 100, 0, 0xFA);
    play(0);
    EXPECT_TRUE(clock->seen().empty());
    host.setExternalClockSync(true);
    EXPECT_EQ(clock->getSyncMode(), MasterClock::syncFollow);
    note(blockStart(1) + 100, 0, 0xFA);
    note(blockStart(1) + 200, 0, 0xF8);
    play(1);
    EXPECT_EQ(clock->seen(), (std::vector<uint8_t>{0xFA, 0xF8}));
    EXPECT_TRUE(recorder->events().empty());

    host.setExternalClockSync(false);
    EXPECT_EQ(clock->getSyncMode(), MasterClock::syncInternal);
}

TEST_F(AudioCallback, ClocksAreReplacedBetweenBlocksAndComeBackToTheirLastOwner) {
    EXPECT_EQ(host.replaceClock(nullptr), nullptr);
    EXPECT_EQ(host.getClock(), static_cast<MasterClock*>(host.midiClock.get()));

    auto first = std::make_shared<RecordingClock>(&host, 100.0f);
    auto second = std::make_shared<RecordingClock>(&host, 140.0f);
    std::thread player([this] {
        for (int n = 0; n < 200; ++n)
            play(n);
    });
    for (int i = 0; i < 200; ++i) {
        auto previous = host.replaceClock(i % 2 ? first : second);
        ASSERT_NE(previous, nullptr);
    }
    player.join();
    std::weak_ptr<RecordingClock> watch = second;
    host.replaceClock(host.midiClock);
    second.reset();
    // The host and the audio thread keep no reference: replacing the clock handed back the last one.
    auto previous = host.replaceClock(first);
    EXPECT_EQ(previous.get(), static_cast<MasterClock*>(host.midiClock.get()));
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(first.use_count(), 3); // here, the host's current clock and its base's
}

TEST_F(AudioCallback, ExternalSyncOffLeavesAMasterClockAlone) {
    host.currentClock->setSyncMode(MasterClock::syncMaster);
    host.externalSync = true; // as if set while following, then the clock became a master
    host.setExternalClockSync(false);
    EXPECT_EQ(host.currentClock->getSyncMode(), MasterClock::syncMaster);
}

TEST_F(AudioCallback, ABusyHostPlaysSilenceAndKeepsTheMidiForTheNextBlock) {
    device->beforeBlock = [](ZSA::TEST::ScriptedAudioDevice& d) {
        for (unsigned c = 0; c < 4; ++c)
            for (unsigned i = 0; i < frames; ++i)
                d.outputBuffers[c][i] = 0.75f;
    };
    std::vector<float> heard(4);
    device->afterBlock = [&heard](ZSA::TEST::ScriptedAudioDevice& d) {
        for (unsigned c = 0; c < 4; ++c)
            heard[c] = d.outputBuffers[c][frames / 2];
    };
    play(0);
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f})); // 2 and 3 disabled

    note(blockStart(1) + 1000, 65);
    {
        // Held on another thread, as a setting being applied on the main thread would hold it.
        std::unique_lock<std::recursive_mutex> busy(host.mutex);
        play(1);
    }
    EXPECT_EQ(heard, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(recorder->events().empty());
    EXPECT_TRUE(device->outputBlock.channelRecord(0).peakValid);
    play(2);
    EXPECT_EQ(heard, (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f}));
    // The note's time lies before block 2: it plays at its start.
    EXPECT_EQ(recorder->events(), (std::vector<SeenEvent>{{1, 0, 0x90, 65}}));
    EXPECT_EQ(device->outputBlock.channelRecord(0).writers, 0);

    host.setProcessingSuspended(true);
    play(3);
    EXPECT_EQ(heard, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    host.setProcessingSuspended(false);
    play(4);
    EXPECT_EQ(heard[0], 0.5f);
}

TEST_F(AudioCallback, NothingPlaysBeforeInitOrAfterExit) {
    std::vector<float> heard(4);
    device->afterBlock = [&heard](ZSA::TEST::ScriptedAudioDevice& d) { heard[0] = d.outputBuffers[0][0]; };
    host.initialised = false;
    play(0);
    EXPECT_EQ(heard[0], 0.0f);
    EXPECT_EQ(recorder->blocks, 0u);
    host.initialised = true;
    play(1);
    EXPECT_EQ(heard[0], 0.5f);
}

TEST_F(AudioCallback, OutputEventsReachTheStartedPortsWithTheirTimes) {
    LockedMidiDevice* recordA = host.findMidiPort(outA);
    LockedMidiDevice* recordB = host.findMidiPort(outB);
    ASSERT_NE(recordA, nullptr);
    ASSERT_NE(recordB, nullptr);
    recordA->setPortId(3);
    recordB->setPortId(5);
    EXPECT_EQ(outA->portId, 3);
    ASSERT_TRUE(recordA->open() && recordA->start());
    ASSERT_TRUE(recordB->open() && recordB->start());

    MidiEvent toAll = MidiEvent::midiMessage(0xB0, 7, 90);
    toAll.port = -1;
    toAll.time = 480;
    MidiEvent toThree = MidiEvent::midiMessage(0x90, 60, 1);
    toThree.port = 3;
    toThree.time = 0;
    MidiEvent toNobody = MidiEvent::midiMessage(0x90, 61, 1);
    toNobody.port = 9;
    ASSERT_TRUE(host.queueMidiEvent(toAll));
    ASSERT_TRUE(host.queueMidiEvent(toThree));
    ASSERT_TRUE(host.queueMidiEvent(toNobody));
    play(0);

    const int64_t out = blockStart(1);
    const std::vector<MidiEvent> a = outA->sentEvents();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].data1(), 60);
    EXPECT_EQ(a[0].timeMicroseconds, out);
    EXPECT_EQ(a[1].data1(), 7);
    EXPECT_EQ(a[1].timeMicroseconds, out + 10000); // 480 frames at 48000
    const std::vector<MidiEvent> b = outB->sentEvents();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].data1(), 7);
    EXPECT_EQ(outA->lastBlockTime(), uint64_t(out));
    // The input port never hears output.
    EXPECT_TRUE(keys->sentEvents().empty());

    // A port being changed (a writer holds the port mutex) misses the block's events.
    recordB->stop();
    ASSERT_TRUE(host.queueMidiEvent(toAll));
    play(1);
    EXPECT_EQ(outA->sentEvents().size(), 3u);
    EXPECT_EQ(outB->sentEvents().size(), 1u);
}

TEST_F(AudioCallback, AFullOutputStackRefusesTheEvent) {
    const MidiEvent event = MidiEvent::midiMessage(0x90, 60, 1);
    for (std::size_t i = 0; i < midiEventStackCapacity; ++i)
        ASSERT_TRUE(host.queueMidiEvent(event));
    EXPECT_FALSE(host.queueMidiEvent(event));
    ASSERT_TRUE(host.findMidiPort(outA)->open() && host.findMidiPort(outA)->start());
    play(0);
    EXPECT_EQ(outA->sentEvents().size(), midiEventStackCapacity);
    EXPECT_TRUE(host.queueMidiEvent(event));
}

TEST(AudioCallbackInputs, HostInputsReadTheMappedDeviceChannels) {
    drainDeviceEvents();
    InterfaceZSA host(2, 2);
    auto audio = std::make_unique<ZSA::TEST::ScriptedAudioDriver>(&host);
    ZSA::TEST::ScriptedAudioDevice* device = audio->addDevice("Card", 2, 3);
    host.audioDrivers.push_back(std::move(audio));
    auto* recorder = new RecordingInstrument(&host, 0);
    host.instrument = recorder;
    ASSERT_TRUE(host.init());
    host.currentDevice->setDeviceRemembering(device);
    ASSERT_TRUE(host.currentDevice->open());
    host.inputChannelMap = {2, -1};
    host.outputChannelMap = {0, 1};
    host.negotiateSampleRate(48000);
    ASSERT_TRUE(host.currentDevice->start());
    device->beforeBlock = [](ZSA::TEST::ScriptedAudioDevice& d) {
        for (unsigned c = 0; c < 3; ++c)
            d.inputBuffers[c][0] = 0.125f * float(c + 1);
    };
    ASSERT_TRUE(device->playBlock(2000, 7000));
    EXPECT_EQ(recorder->firstInput, 0.375f);
    EXPECT_TRUE(recorder->secondInputMissing);
    EXPECT_EQ(recorder->inputTimeNs, 2000000u);
    EXPECT_TRUE(host.deviceInputs->block(0).borrowedFromDriver());
    EXPECT_FALSE(host.deviceOutputs->block(0).borrowedFromDriver());
    host.exit();
    drainDeviceEvents();
}

} // namespace
} // namespace OV::AB::TEST
