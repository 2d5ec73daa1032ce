// The instrument under load: editor edits on the main thread (with its timers and posted events) while
// automation arrives on the audio thread. Through JACK (the test's own dummy server, 10 s) every block
// JACK's thread delivers is rendered by the instrument; the same load is also driven by a test thread
// that honours the host's engine mutex and suspension as the host's block does. Sounds opened while JACK
// plays, and MIDI learn from the keyboard through the host.
#include "InstrumentFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "abFramework/MidiEvent_AB.h"
#include "abFramework/host/InterfaceZSA_AB.h"
#include "abFramework/host/LockedMidiDevice_AB.h"
#include "drivers/WinMidiDriver_ZSA.h"
#include "drivers/jack/JackAudioDevice_ZSA.h"
#include "platform/midi/ScriptedMidiPorts.h"
#include "testing/JackTestServer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace OV::HALVION::TESTS {
namespace {

using Clock = std::chrono::steady_clock;

// Counts the cycles in which the host could not render: processing suspended, or the engine mutex held
// by the main thread at that moment. The host decides the same under the same (recursive) mutex.
class CountingHost : public OV::AB::InterfaceZSA {
public:
    using InterfaceZSA::InterfaceZSA;
    void processAudio(OV::ZSA::AudioDevice* device, const OV::AB::AudioBlock& input, int64_t inputTimeUs,
                      OV::AB::AudioBlock& output, int64_t outputTimeUs) override {
        std::unique_lock<std::recursive_mutex> engine(mutex, std::try_to_lock);
        if (!engine.owns_lock() || suspendCount.load() > 0) held.fetch_add(1, std::memory_order_relaxed);
        InterfaceZSA::processAudio(device, input, inputTimeUs, output, outputTimeUs);
    }
    std::atomic<int64_t> held{0};
};

// Counts the blocks and frames the host had the instrument render.
class CountingInstrument : public HalvionInstrument {
public:
    using HalvionInstrument::HalvionInstrument;
    void process() override {
        HalvionInstrument::process();
        blocks.fetch_add(1, std::memory_order_relaxed);
        frames.fetch_add(outputBlocks.currentFrames(), std::memory_order_relaxed);
    }
    std::atomic<int64_t> blocks{0};
    std::atomic<int64_t> frames{0};
};

// One editor edit of a cycle: continuous values and the switches and types that rebuild modules.
void editorEdit(HalvionInstrument& instrument, int step) {
    const float x = float(step % 100) / 100.0f;
    switch (step % 5) {
    case 0:
        instrument.setParameterFromEditor(33, x);
        break;
    case 1:
        instrument.setParameterFromEditor(57, 0.3f + 0.4f * x);
        break;
    case 2:
        instrument.setParameterFromEditor(177, x);
        break;
    case 3:
        instrument.setParameterFromEditor(155, x);
        break;
    default:
        instrument.setParameterFromEditor(187, x * 0.1f);
        break;
    }
}

// One automated value as the host delivers it inside a block.
OV::AB::MidiEvent automation(int step) {
    OV::AB::MidiEvent event;
    event.kind = OV::AB::MidiEvent::kindParameter;
    static constexpr int32_t ids[] = {36, 56, 181, 157, 1000, 1002};
    event.port = ids[step % 6];
    event.setParameterValue(float(step % 64) / 64.0f);
    return event;
}

class JackLoad : public OV::SND::TESTS::InstrumentFixture {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(loadStaticTables(buildShareFolder() / "Orvalis" / "Halvion"));
    }

    void SetUp() override {
        InstrumentFixture::SetUp();
        ASSERT_TRUE(server.ready) << "jackd " << server.name << " did not start";
        server.makeDefault();
        OV::GP::Registry::writeString("AB2 AudioDevice", "Jack Audio only (no timeline sync)", 0);
        OV::GP::Registry::writeString("AB2 MidiDevice0 Name", "Keys", 0);
        OV::GP::Registry::writeString("AB2 MidiDevice0 UID", "WinMidi Input Keys", 0);
        OV::GP::Registry::writeUInt("AB2 MidiDevice0 PortID", 1, 0);
        OV::GP::Registry::writeInt("AB2 MidiDevice0 Type", OV::AB::LockedMidiDevice::typeInput, 0);
        ports = std::make_shared<OV::PLATFORM::ScriptedMidiPorts>();
        ports->addPort(OV::PLATFORM::MidiDirection::input, "Keys");
        audioHost.midiDrivers.push_back(std::make_unique<OV::ZSA::WinMidiDriver>(&audioHost, ports));
        synth = new CountingInstrument(&audioHost);
        audioHost.instrument = synth;
        ASSERT_TRUE(audioHost.init());
        drain();
    }
    void TearDown() override {
        audioHost.exit();
        drain();
        setenv("JACK_DEFAULT_SERVER", ("halvion-no-server-" + std::to_string(getpid())).c_str(), 1);
        InstrumentFixture::TearDown();
    }
    static void drain() {
        while (OV::UIA::DETAIL::drainAsyncEvents(OV::UIA::asyncEventQueueCapacity) > 0) {
        }
    }

    OV::TESTING::JackTestServer server{"inst"};
    CountingHost audioHost{0, 2};
    std::shared_ptr<OV::PLATFORM::ScriptedMidiPorts> ports;
    CountingInstrument* synth = nullptr;
};

TEST_F(JackLoad, EditsAndAutomationForTenSecondsRenderEveryBlock) {
    ASSERT_TRUE(audioHost.loadAudioSettings());
    ASSERT_NE(audioHost.currentDevice->getDevice(), nullptr);
    ASSERT_TRUE(audioHost.currentDevice->getDevice()->isRunning());
    auto* jack = dynamic_cast<OV::ZSA::JackAudioDevice*>(audioHost.currentDevice->getDevice());
    ASSERT_NE(jack, nullptr);
    ports->sendShort(0, 0x7F4590);
    ports->flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::atomic<bool> running{true};
    std::thread automator([&] {
        for (int step = 0; running.load(); ++step) {
            audioHost.postMidiEvent(automation(step));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int64_t blocksBefore = synth->blocks.load();
    const uint64_t cyclesBefore = jack->deliveredCycles.load();
    const uint64_t silentBefore = jack->silentCycles.load();
    const auto start = Clock::now();
    for (int step = 0; Clock::now() - start < std::chrono::seconds(10); ++step) {
        editorEdit(*synth, step);
        timers->tickAll();
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int64_t rendered = synth->blocks.load() - blocksBefore;
    const int64_t cycles = int64_t(jack->deliveredCycles.load() - cyclesBefore);
    const uint64_t silent = jack->silentCycles.load() - silentBefore;
    running.store(false);
    automator.join();
    ports->sendShort(0, 0x004580);
    ports->flush();
    audioHost.currentDevice->stop();

    // Every cycle JACK's thread delivered was rendered by the instrument (a block that found the engine
    // busy would have been silence from the host instead); a slower build delivers fewer cycles, not
    // fewer rendered ones.
    EXPECT_GT(cycles, 100);
    EXPECT_NEAR(double(rendered), double(cycles), 2.0) << rendered << " blocks of " << cycles << " cycles";
    EXPECT_EQ(silent, 0u);
}

using JackSoundLoad = JackLoad;

// Sounds opened one after another while JACK plays: each is applied while the host renders nothing, and
// every other cycle JACK delivers is rendered.
TEST_F(JackSoundLoad, SoundsOpenedDuringPlayAreAppliedBetweenBlocks) {
    // Saved before JACK plays: the engine-state writer reads module state that the render also writes.
    const std::filesystem::path sounds[] = {userSounds / "Soft.ohsv", userSounds / "Bright.ohsv"};
    std::filesystem::create_directories(userSounds);
    for (int n = 0; n < 2; ++n) {
        synth->setParameterFromEditor(33, n == 0 ? 0.2f : 0.8f);
        synth->setParameterFromEditor(57, n == 0 ? 0.4f : 0.6f);
        ASSERT_EQ(synth->saveToFile(sounds[n]), 0u);
    }
    ASSERT_TRUE(audioHost.loadAudioSettings());
    auto* jack = dynamic_cast<OV::ZSA::JackAudioDevice*>(audioHost.currentDevice->getDevice());
    ASSERT_NE(jack, nullptr);
    ASSERT_TRUE(jack->isRunning());
    ports->sendShort(0, 0x7F4590);
    ports->flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const int64_t blocksBefore = synth->blocks.load();
    const int64_t heldBefore = audioHost.held.load();
    const uint64_t cyclesBefore = jack->deliveredCycles.load();
    int loads = 0;
    const auto start = Clock::now();
    // At least 4 s and 30 loads: a slow build loads fewer sounds a second.
    const auto running = [&] {
        const auto elapsed = Clock::now() - start;
        return (elapsed < std::chrono::seconds(4) || loads < 30) && elapsed < std::chrono::seconds(60);
    };
    for (int step = 0; running(); ++step) {
        ASSERT_TRUE(synth->openSoundFile(sounds[step % 2]));
        EXPECT_FLOAT_EQ(synth->parameterValue(33), step % 2 == 0 ? 0.2f : 0.8f);
        ++loads;
        timers->tickAll();
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int64_t rendered = synth->blocks.load() - blocksBefore;
    const int64_t held = audioHost.held.load() - heldBefore;
    const int64_t cycles = int64_t(jack->deliveredCycles.load() - cyclesBefore);
    ports->sendShort(0, 0x004580);
    ports->flush();
    audioHost.currentDevice->stop();

    EXPECT_GE(loads, 30);
    EXPECT_GT(cycles, 100);
    EXPECT_NEAR(double(rendered + held), double(cycles), 2.0)
        << rendered << " rendered, " << held << " held, " << cycles << " cycles";
    EXPECT_LT(held, cycles / 2) << "the host was held for most of the run";
    EXPECT_EQ(audioHost.suspendCount.load(), 0);
}

// MIDI learn as a player does it: the editor arms a parameter, the next controller moved on the
// keyboard binds to it and sets it.
TEST_F(JackSoundLoad, LearningFromTheKeyboardBindsTheControllerItMoves) {
    ASSERT_TRUE(audioHost.loadAudioSettings());
    ASSERT_TRUE(audioHost.currentDevice->getDevice()->isRunning());
    int changes = 0;
    synth->midiControllerMap()->onChanged = [&] { ++changes; };
    synth->setParameterFromEditor(33, 0.1f);
    ASSERT_TRUE(synth->handleLearnCommand(0, 33));
    ports->sendShort(0, 0x7F4AB0);
    ports->flush();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (synth->midiControllerMap()->parameterFor(74) != 33 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(synth->midiControllerMap()->parameterFor(74), 33);
    while (synth->parameterValue(33) != 1.0f && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(synth->parameterValue(33), 1.0f);
    EXPECT_EQ(synth->midiControllerMap()->learnTarget(), -1);
    timers->tickAll();
    drain();
    EXPECT_GE(changes, 1);
    EXPECT_NE(HalvionInstrumentTestProbe::uiRefreshFlags(*synth) & refreshMidiMap, 0u);
    // Moved again, it sets the parameter without learning.
    ports->sendShort(0, 0x004AB0);
    ports->flush();
    while (synth->parameterValue(33) != 0.0f && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(synth->parameterValue(33), 0.0f);
    audioHost.currentDevice->stop();
    synth->midiControllerMap()->onChanged = nullptr;
}

using ConcurrentLoad = HalvionInstrumentFixture;

// A test thread plays the audio thread: blocks, automation with origin 2 and value hand-overs, while
// the main thread edits, ticks its timers and fills the pending block under the state mutex.
TEST_F(ConcurrentLoad, EditsAndAutomationOnTwoThreads) {
    auto block = std::make_unique<OV::AB::AudioBlock>();
    ASSERT_TRUE(block->allocateChannels(2, 256));
    instrument->outputBlocks.add(std::move(block));
    instrument->outputBlocks.setFrameCounts(256);
    HalvionInstrumentTestProbe::engine(*instrument)
        .deliverEvent(OV::AB::MidiEvent::midiMessage(0x90, 69, 100));

    std::atomic<bool> running{true};
    std::atomic<int64_t> blocks{0};
    std::thread audio([&] {
        for (int step = 0; running.load(); ++step) {
            // As the host's block: only with the engine mutex had at once and processing not suspended.
            std::unique_lock<std::recursive_mutex> engineLock(parameterHost.mutex, std::try_to_lock);
            if (!engineLock.owns_lock() || parameterHost.suspendCount.load() != 0) {
                engineLock = {};
                std::this_thread::yield();
                continue;
            }
            const OV::AB::MidiEvent event = automation(step);
            instrument->setParameter(uint32_t(event.port), event.parameterValue(), originAudio);
            instrument->applyPendingValues();
            instrument->process();
            blocks.fetch_add(1);
            engineLock.unlock();
            // A host's thread waits for the device's next period between blocks; without that pause it
            // takes the mutex back at once, and on a loaded machine the main thread waiting for it
            // could starve for minutes.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int step = 0; step < 400; ++step) {
        editorEdit(*instrument, step);
        if (step % 50 == 0) {
            // A sound's values handed over whole: the audio thread takes them at its next tick.
            std::lock_guard<std::mutex> hold(instrument->stateMutex);
            for (int32_t id = 0; id < HalvionInstrument::parameterTotal; ++id)
                HalvionInstrumentTestProbe::values(*instrument)
                    .pendingValues[id]
                    .store(instrument->parameterValue(id));
            HalvionInstrumentTestProbe::values(*instrument).pendingFlag.store(1, std::memory_order_release);
        }
        tick();
        drainPosts();
    }
    while (blocks.load() < 200)
        std::this_thread::yield();
    running.store(false);
    audio.join();
    tick();
    EXPECT_EQ(HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load(), 0u);
}

} // namespace
} // namespace OV::HALVION::TESTS
