// The audio host object: device events forwarded to listeners on the main thread, channel names from
// the instrument's ports, the delay compensation, the device queries, and the synth test instrument
// played through a scripted device by a note from the MIDI input.
#include "HostTestSupport.h"

#include "testing/AllocationCounter.h"
#include "testing/SynthTestInstrument.h"

#include <cmath>

namespace OV::AB::TEST {
namespace {

using HALVION::TEST::SynthTestInstrument;
using AudioHostDevices = HostFixture;

// Three phases share one listener: before init, between init and exit, and after exit. Events are
// posted and then drained, so a check made before the drain shows what was delivered directly, and
// one made after it shows what was forwarded.
TEST(AudioHostEvents, OnlyDeviceEventsReachListenersAndOnlyAfterInit) {
    drainDeviceEvents();
    InterfaceZSA host(0, 2);
    RecordingListener listener;
    host.addDeviceListener(&listener);
    ASSERT_TRUE(UIA::postAsyncEvent(host.asyncId(), InterfaceZSA::eventDeviceSpare));
    drainDeviceEvents();
    EXPECT_TRUE(listener.ids.empty());
    // Called directly, the handler reports the event as not handled while the host is not
    // initialised, so the empty list above is a refusal and not a lost post.
    EXPECT_FALSE(host.onEvent(InterfaceZSA::eventDeviceSpare, nullptr));

    host.instrument = new RecordingInstrument(&host, 0);
    auto audio = std::make_unique<ZSA::TEST::ScriptedAudioDriver>(&host);
    audio->addDevice("Card", 2);
    host.audioDrivers.push_back(std::move(audio));
    ASSERT_TRUE(host.init());
    // The arrival during init was posted, not delivered on the spot.
    EXPECT_TRUE(listener.ids.empty());
    ASSERT_TRUE(UIA::postAsyncEvent(host.asyncId(), InterfaceZSA::eventDeviceSpare));
    // This id and the next lie just outside the two ends of the forwarded range. Both posts
    // succeed, yet neither id may appear in the list below, which pins the range to
    // eventAudioDeviceAdded up to and including eventDeviceSpare.
    ASSERT_TRUE(UIA::postAsyncEvent(host.asyncId(), InterfaceZSA::eventDeviceSpare + 1));
    ASSERT_TRUE(UIA::postAsyncEvent(host.asyncId(), InterfaceZSA::eventAudioDeviceAdded - 1));
    drainDeviceEvents();
    EXPECT_EQ(listener.ids,
              (std::vector<uint32_t>{InterfaceZSA::eventAudioDeviceAdded, InterfaceZSA::eventDeviceSpare}));
    host.removeDeviceListener(&listener);
    ASSERT_TRUE(UIA::postAsyncEvent(host.asyncId(), InterfaceZSA::eventDeviceSpare));
    drainDeviceEvents();
    EXPECT_EQ(listener.ids.size(), 2u);

    // The listener is registered again so that a delivery after exit would be noticed. The count
    // staying at 2 would prove nothing with an empty listener list.
    host.addDeviceListener(&listener);
    host.exit();
    // The removal during exit is posted, but nothing is handled once the host is down.
    drainDeviceEvents();
    EXPECT_EQ(listener.ids.size(), 2u);
    EXPECT_TRUE(host.audioDevices.empty());
}

// Same scripted host and device as the base fixture, with a playing synth in place of the
// recording instrument. The synth pointer is kept beside host.instrument because the tests need
// the concrete type, for its engine's voice count and its accepted rates.
class AudioHostSynth : public HostFixture {
protected:
    void makeInstrument() override {
        synth = new SynthTestInstrument(&host);
        host.instrument = synth;
    }
    SynthTestInstrument* synth = nullptr;
};

// The device has four outputs, but names and counts follow the host's two channels: index 2 is
// refused although the device could supply it.
TEST_F(AudioHostSynth, OutputsAreNamedAfterTheInstrumentsPort) {
    std::string name;
    ASSERT_TRUE(host.getOutputChannelName(0, name));
    EXPECT_EQ(name, "Halvion 1 L");
    ASSERT_TRUE(host.getOutputChannelName(1, name));
    EXPECT_EQ(name, "Halvion 1 R");
    EXPECT_FALSE(host.getOutputChannelName(2, name));
    EXPECT_FALSE(host.getInputChannelName(0, name));
    int n = 0;
    ASSERT_TRUE(host.getNumOutputChannels(n));
    EXPECT_EQ(n, 2);
}

TEST(AudioHostNames, SpeakerLabels) {
    struct Case {
        uint32_t layout, position;
        const char* label;
    };
    // The first number is a layout code, not a channel count, and the same position changes its
    // label with it: position 3 is Rs in layout 5, Ls in layout 6 and LFE in layout 4. A position
    // beyond the layout (7, 8) and the layout 0 both give a question mark instead of failing.
    const Case cases[] = {{1, 0, "C"},  {2, 0, "L"},  {2, 1, "R"},   {3, 2, "Cs"}, {5, 2, "Ls"}, {4, 2, "C"},
                          {5, 3, "Rs"}, {6, 3, "Ls"}, {4, 3, "LFE"}, {6, 4, "Rs"}, {5, 4, "Ls"}, {8, 6, "Cs"},
                          {7, 6, "Lc"}, {7, 7, "Rc"}, {7, 8, "?"},   {0, 0, "?"}};
    for (const Case& c : cases)
        EXPECT_STREQ(InterfaceZSA::speakerLabel(c.layout, c.position), c.label)
            << c.layout << "/" << c.position;
}

TEST_F(AudioHostSynth, DelayCompensationIsClamped) {
    // The kept range is 0 to 200: 250 is cut to 200, -3 is raised to 0, and 35 passes unchanged.
    for (auto [asked, kept] : {std::pair{250, 200}, std::pair{-3, 0}, std::pair{35, 35}}) {
        host.setDelayCompensation(asked);
        EXPECT_EQ(host.getDelayCompensation(), kept) << asked;
    }
}

TEST_F(AudioHostSynth, QueriesGoThroughTheCurrentDevice) {
    device->outputLatency = 480;
    // 480 frames at 48000 Hz are 10 ms, reported in microseconds.
    EXPECT_EQ(host.getOutputLatencyMicroseconds(), 10000);
    EXPECT_EQ(host.getDeviceName(), "Card");
    EXPECT_EQ(host.getDriverName(), "Scripted");
    // One choice more than the device has channels, because entry 0 of a routing list means none:
    // four outputs give 5.
    EXPECT_EQ(host.getNumDeviceChannelChoices(false), 5);
    EXPECT_EQ(host.getNumDeviceChannelChoices(true), 4);
    EXPECT_TRUE(host.isDeviceRunning());
    EXPECT_FALSE(host.hasNoDevice());
    synth->onlyRates = {48000};
    // The list offered to the user holds only what device and instrument both accept, so 12345
    // drops out.
    device->rates = {12345, 48000};
    std::vector<unsigned> rates;
    ASSERT_TRUE(host.getSupportedSampleRates(rates));
    EXPECT_EQ(rates, (std::vector<unsigned>{48000}));
    TransportInfo info;
    host.getTransportInfo(info);
    EXPECT_EQ(info.flags, 0x3000u);
    EXPECT_EQ(info.tempo, 120.0f);
}

TEST_F(AudioHostDevices, ARateChangeRenegotiatesAndRefreshesTheLatency) {
    RecordingListener listener;
    host.addDeviceListener(&listener);
    device->stop();
    device->rate = 96000;
    device->outputLatency = 480;
    device->notifySampleRateChanged();
    // The new rate is taken inside the notification itself. The latency only falls to 0 there and
    // is read again when the posted event is handled, so the checks before and after the drain
    // must keep this order.
    EXPECT_EQ(host.deviceRate, 96000u);
    EXPECT_EQ(host.outputLatency, 0);
    drainDeviceEvents();
    EXPECT_EQ(listener.ids, (std::vector<uint32_t>{InterfaceZSA::eventDeviceChanged}));
    EXPECT_EQ(host.outputLatency, 5000); // 480 frames at 96 kHz
    host.removeDeviceListener(&listener);
}

TEST_F(AudioHostDevices, PortRecordsKeepTheirIdentityAcrossDevices) {
    LockedMidiDevice* record = host.findMidiPort(outA);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getDisplayName(), "ScriptedMidi Output A");
    EXPECT_EQ(record->getType(), LockedMidiDevice::typeOutput);
    record->setPortId(3);
    ZSA::TEST::ScriptedMidiDevice other(nullptr, ZSA::MidiDevice::output, 7, "A");
    record->replaceDevice(&other);
    // The port id belongs to the record and is pushed into whichever device it is given, so a
    // replacement takes over id 3 without being told separately.
    EXPECT_EQ(other.portId, 3);
    record->replaceDevice(nullptr);
    EXPECT_EQ(record->getPortId(), 3);
    // The qualified call skips the override and reaches the base version, which has no id to give
    // without a device. The record's own version still answers 3.
    EXPECT_EQ(record->ZSA::LockedMidiDevice::getPortId(), -1);
    // A port that leaves takes its device, not its record.
    RecordingListener listener;
    host.addDeviceListener(&listener);
    LockedMidiDevice* b = host.findMidiPort(outB);
    host.midiDeviceRemoved(outB);
    host.midiDeviceRemoved(outB); // no record holds it any more: nothing posted
    // The record pointer fetched before the removal stays valid, and the record still knows its
    // name, so a port that returns can be matched to it.
    EXPECT_EQ(b->getDevice(), nullptr);
    EXPECT_EQ(b->getName(), "B");
    drainDeviceEvents();
    EXPECT_EQ(listener.ids, (std::vector<uint32_t>{InterfaceZSA::eventMidiDeviceRemoved}));
    host.removeDeviceListener(&listener);
}

TEST_F(AudioHostDevices, SystemExclusiveGoesToTheInstalledCallbackOnly) {
    // The shared pointer takes over the released message together with its own Deleter; without
    // that argument a shared pointer would free it with plain delete.
    auto message = MidiSysExEventPtr(MidiSysExEvent::create(8).release(), MidiSysExEvent::Deleter{});
    host.sysExReceived(keys, message); // no callback: released
    EXPECT_EQ(message.use_count(), 1);
    ZSA::MidiDevice* from = nullptr;
    MidiSysExEventPtr kept;
    host.sysExCallback = [&](ZSA::MidiDevice* d, const MidiSysExEventPtr& m) {
        from = d;
        kept = m;
    };
    host.sysExReceived(keys, message);
    EXPECT_EQ(from, keys);
    EXPECT_EQ(kept.get(), message.get());
}

// The strongest partial of a stretch, found by counting upward zero crossings of the left channel.
double crossingFrequency(const std::vector<float>& x, double rate) {
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    // N crossings enclose N - 1 periods. Crossings at samples 100, 209 and 318 at 48000 Hz give 2
    // * 48000 / 218, about 440.4 Hz. With fewer than two there is no period to measure, and the
    // early 0 also avoids dividing by zero.
    return crossings > 1 ? (crossings - 1) * rate / double(last - first) : 0.0;
}

TEST_F(AudioHostSynth, ANoteFromTheMidiInputPlaysAtItsPitch) {
    std::vector<float> left;
    device->afterBlock = [&left](ZSA::TEST::ScriptedAudioDevice& d) {
        left.insert(left.end(), d.outputBuffers[0], d.outputBuffers[0] + frames);
    };
    // Eight blocks without a note must be exactly zero, so that the sound measured later can only
    // come from the note.
    for (int n = 0; n < 8; ++n)
        play(n);
    for (float v : left)
        ASSERT_EQ(v, 0.0f);
    // A4, stamped inside block 8.
    note(blockStart(8) + 1000, 69);
    // Emptied so that left[0] is the first frame of block 8, which the onset check below counts
    // from.
    left.clear();
    for (int n = 8; n < 8 + 128; ++n)
        play(n);
    EXPECT_EQ(synth->engine.voiceCount.load(), 1);
    float peak = 0.0f;
    for (float v : left)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
    // The onset lies 48 frames into block 8 (1 ms at 48 kHz): silent before it.
    for (unsigned i = 0; i < 40; ++i)
        ASSERT_EQ(left[i], 0.0f) << i;
    // Skips 32 blocks, about 171 ms, to keep the note's start out of the measurement. The 24576
    // frames left hold some 225 periods of A4, so an error of one sample at either end shifts the
    // result by only about 0.02 Hz.
    const std::vector<float> tail(left.begin() + 8192, left.end());
    EXPECT_NEAR(crossingFrequency(tail, 48000.0), 440.0, 2.0);
}

TEST_F(AudioHostSynth, AnInstrumentAt44100PlaysThroughA48kDevice) {
    // Negotiating 48000 with an instrument that takes only 44100 turns on both resampling and the
    // scaling of event times. Played without conversion, A4 would come out near 479 Hz, far
    // outside the 2 Hz tolerance below.
    synth->onlyRates = {44100};
    host.negotiateSampleRate(48000);
    ASSERT_TRUE(host.resampling);
    ASSERT_TRUE(host.eventTimeScaling);
    std::vector<float> left;
    device->afterBlock = [&left](ZSA::TEST::ScriptedAudioDevice& d) {
        left.insert(left.end(), d.outputBuffers[0], d.outputBuffers[0] + frames);
    };
    note(blockStart(0) + 1000, 69);
    for (int n = 0; n < 128; ++n)
        play(n);
    EXPECT_EQ(synth->engine.voiceCount.load(), 1);
    const std::vector<float> tail(left.begin() + 8192, left.end());
    EXPECT_NEAR(crossingFrequency(tail, 48000.0), 440.0, 2.0);
}

TEST_F(AudioHostSynth, TheCallbackAllocatesNothing) {
    // Four blocks run before anything is counted, so work done only in the first blocks stays out
    // of the figure.
    for (int n = 0; n < 4; ++n)
        play(n);
    ASSERT_TRUE(host.findMidiPort(outA)->open() && host.findMidiPort(outA)->start());
    // The -1 cannot pass the check for 0, so a block whose hooks did not run would fail. The two
    // hooks enclose just the callback, which leaves out whatever note() and play() allocate
    // themselves.
    long before = 0, counted = -1;
    device->beforeBlock = [&before](ZSA::TEST::ScriptedAudioDevice&) { before = AllocationCounter::count(); };
    device->afterBlock = [&](ZSA::TEST::ScriptedAudioDevice&) {
        counted = AllocationCounter::count() - before;
    };
    note(blockStart(4) + 100, 60);
    note(blockStart(4) + 200, 64);
    play(4);
    EXPECT_EQ(counted, 0);
    // A note-off follows, so the release of a sounding voice is held to the same rule as its
    // start.
    note(blockStart(5) + 100, 60, 0x80);
    play(5);
    EXPECT_EQ(counted, 0);
}

} // namespace
} // namespace OV::AB::TEST
