// The WinMidi driver over scripted MIDI ports: naming and refresh of the ports, the input's byte parser
// and delivery to the engine, and both output forms' scheduling and buffers.
#include "abFramework/TimeMicroseconds_AB.h"
#include "drivers/AudioEngine_ZSA.h"
#include "drivers/MidiByteParser_ZSA.h"
#include "drivers/WinMidiDriver_ZSA.h"
#include "framework/EventTimerManager_UIA.h"
#include "gp/AtomicRegularAllocator_GP.h"
#include "platform/midi/ScriptedMidiPorts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace OV::ZSA {
namespace {

using OV::PLATFORM::MidiDirection;
using OV::PLATFORM::ScriptedMidiPorts;

// Records what the driver hands over so that the tests can compare it afterwards. Messages are
// stored and read under the mutex; log has no lock, so it is read only after the enumeration that
// fills it has returned.
class MidiEngine : public AudioEngine {
public:
    // Has to run in this destructor's body: a callback made while the drivers go still reaches
    // these overrides and live vectors. By the time the base destructor runs, both are gone.
    ~MidiEngine() override { destroyDrivers(); }
    void processAudio(AudioDevice*, const AB::AudioBlock&, int64_t, AB::AudioBlock&, int64_t) override {}
    void sysExReceived(MidiDevice*, const AB::MidiSysExEventPtr& message) override {
        std::lock_guard<std::mutex> hold(mutex);
        sysEx.push_back(message);
    }
    void midiEventReceived(MidiDevice*, const AB::MidiEvent& event) override {
        std::lock_guard<std::mutex> hold(mutex);
        events.push_back(event);
    }
    void sampleRateChanged(AudioDevice*, unsigned) override {}
    void blockSizeChanged(AudioDevice*, unsigned) override {}
    void audioDeviceAdded(AudioDevice*) override {}
    void audioDeviceRemoved(AudioDevice*) override {}
    // The sign and the display name make one entry, such as "+WinMidi Input X", so a single vector
    // comparison checks which devices were announced and in what order.
    void midiDeviceAdded(MidiDevice* d) override { log.push_back("+" + d->getDisplayName()); }
    void midiDeviceRemoved(MidiDevice* d) override { log.push_back("-" + d->getDisplayName()); }
    // The comma expression assigns the count first and then yields true as the result.
    bool getNumOutputChannels(int& n) override { return n = 2, true; }
    bool getNumInputChannels(int& n) override { return n = 0, true; }
    bool getOutputChannelName(unsigned, std::string&) override { return false; }
    bool getInputChannelName(unsigned, std::string&) override { return false; }

    std::mutex mutex;
    std::vector<AB::MidiEvent> events;
    std::vector<AB::MidiSysExEventPtr> sysEx;
    std::vector<std::string> log;
};

// No operating system timer drives the manager; time passes only when a test moves clockUs and
// calls tickAll.
class NoBridge final : public UIA::AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override {}
    void stop() override {}
    void* captureThreadDpiContext() override { return nullptr; }
};

// Counts enumerations by the input snapshots they take.
class CountingPorts : public ScriptedMidiPorts {
public:
    uint32_t portCount(MidiDirection direction) override {
        // Only the input direction counts, so an enumeration that lists inputs and outputs adds
        // one and not two.
        if (direction == MidiDirection::input) ++snapshots;
        return ScriptedMidiPorts::portCount(direction);
    }
    int snapshots = 0;
};

class WinMidi : public ::testing::Test {
protected:
    // The clock reads clockUs through this, so a test sets the time by assigning the field.
    // clockUs is declared before timers and is therefore already initialized when the manager is
    // built.
    WinMidi() : timers(std::make_unique<NoBridge>(), [this] { return clockUs; }) {}

    // Builds a driver on the scripted ports, hands it to the engine and initializes it, which
    // lists the ports added so far. Ports a test wants in the first enumeration must be added
    // before this call.
    WinMidiDriver& makeDriver() {
        auto owned = std::make_unique<WinMidiDriver>(&engine, ports);
        // The reference is taken before the move; moving the unique_ptr passes on ownership but
        // leaves the object where it is, so the reference stays valid.
        WinMidiDriver& driver = *owned;
        engine.midiDrivers.push_back(std::move(owned));
        // An ASSERT would not compile here, because it returns void and this function returns a
        // reference.
        EXPECT_TRUE(driver.initialize());
        engine.driversCreated = true;
        return driver;
    }
    // Gives each input as name@port, for example "X #2@2", so one comparison covers the numbering
    // and the port index together.
    std::vector<std::string> names(const WinMidiDriver& driver) {
        std::vector<std::string> all;
        for (auto* d : driver.inputDevices)
            all.push_back(d->getName() + "@" + std::to_string(d->systemPort));
        return all;
    }
    // Flushes the ports before it takes the lock, since a delivery needs the same mutex. A failed
    // ASSERT here leaves only this helper, not the test that called it.
    void waitForEvents(std::size_t count) {
        ports->flush();
        std::lock_guard<std::mutex> hold(engine.mutex);
        ASSERT_GE(engine.events.size(), count);
    }

    int64_t clockUs = 0;
    UIA::EventTimerManager timers;
    std::shared_ptr<CountingPorts> ports = std::make_shared<CountingPorts>();
    // Declared last and so destroyed first: the drivers it owns go while the ports and the timers
    // still exist.
    MidiEngine engine;
};

// The second "X" sits on port 2 and becomes "X #2", while "Y" keeps its plain name. The output "X"
// gets no number, so duplicates are counted separately for each direction.
TEST_F(WinMidi, DuplicateNamesAreNumberedInPortOrder) {
    for (const char* name : {"X", "Y", "X"})
        ports->addPort(MidiDirection::input, name);
    ports->addPort(MidiDirection::output, "X");
    WinMidiDriver& driver = makeDriver();
    EXPECT_EQ(driver.getName(), "WinMidi");
    EXPECT_EQ(names(driver), (std::vector<std::string>{"X@0", "Y@1", "X #2@2"}));
    const std::vector<std::string> announced{"+WinMidi Input X", "+WinMidi Input Y", "+WinMidi Input X #2",
                                             "+WinMidi Output X"};
    EXPECT_EQ(engine.log, announced);
    ASSERT_EQ(driver.outputDevices.size(), 1u);
    EXPECT_NE(dynamic_cast<WinMidiStreamOutputDevice*>(driver.outputDevices[0]), nullptr);

    // The same ports again: the same objects, nothing announced.
    const auto before = driver.inputDevices;
    ASSERT_TRUE(driver.enumerateDevices());
    EXPECT_EQ(driver.inputDevices, before);
    EXPECT_EQ(engine.log, announced);
}

TEST_F(WinMidi, TheEngineCreatesTheDriverLast) {
    // Without OV_MIDI_SCRIPT the driver lists the sequencer's ports, none on a machine without one.
    MidiEngine own;
    own.createDrivers();
    ASSERT_EQ(own.midiDrivers.size(), 1u);
    EXPECT_EQ(own.midiDrivers[0]->getName(), "WinMidi");
    EXPECT_NE(dynamic_cast<WinMidiDriver*>(own.midiDrivers[0].get()), nullptr);
    // Empties the engine's list first, because the driver made next is owned by the test and not
    // by the engine.
    own.midiDrivers.clear();

    // A driver freed without shutdown releases its open ports before its provider goes.
    auto scripted = std::make_shared<ScriptedMidiPorts>();
    scripted->addPort(MidiDirection::input, "Keys");
    auto driver = std::make_unique<WinMidiDriver>(&own, scripted);
    ASSERT_TRUE(driver->enumerateDevices());
    ASSERT_TRUE(driver->inputDevices[0]->open());
    ASSERT_TRUE(driver->inputDevices[0]->start());
    // Observes the provider without keeping it alive. Once the test's own pointer is reset, the
    // provider lives only through the driver, so it expires exactly if nothing outlives the driver
    // that still holds it.
    std::weak_ptr<ScriptedMidiPorts> gone = scripted;
    scripted.reset();
    driver.reset();
    EXPECT_TRUE(gone.expired());
}

// The failing port 1 is left out before duplicates are counted, so the X on port 2 is the second
// one found and is called "X #2", not "X #3". Its systemPort remains 2.
TEST_F(WinMidi, AFailingPortDoesNotShiftTheNumbering) {
    for (const char* name : {"X", "X", "X"})
        ports->addPort(MidiDirection::input, name);
    ports->setFailing(MidiDirection::input, 1, true);
    WinMidiDriver& driver = makeDriver();
    EXPECT_EQ(names(driver), (std::vector<std::string>{"X@0", "X #2@2"}));
}

TEST_F(WinMidi, PortsComingAndGoingKeepTheSurvivorsState) {
    ports->addPort(MidiDirection::input, "X");
    WinMidiDriver& driver = makeDriver();
    WinMidiInputDevice* first = driver.inputDevices[0];
    ASSERT_TRUE(first->open());
    ASSERT_TRUE(first->start());

    // Plugged in beside it: only the new one is announced.
    ports->addPort(MidiDirection::input, "X");
    ASSERT_TRUE(driver.enumerateDevices());
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+WinMidi Input X", "+WinMidi Input X #2"}));
    EXPECT_TRUE(first->isStarted());
    WinMidiInputDevice* second = driver.inputDevices[1];
    // Opened as well, so that the removal below also meets a device that holds an open port.
    ASSERT_TRUE(second->open());

    // The first X goes: the object with duplicate index 0 stands for the remaining port, reopened there
    // and still started; the other is removed.
    ports->removePort(MidiDirection::input, 0);
    ASSERT_TRUE(driver.enumerateDevices());
    ASSERT_EQ(driver.inputDevices.size(), 1u);
    EXPECT_EQ(driver.inputDevices[0], first);
    EXPECT_EQ(first->systemPort, 0u);
    EXPECT_EQ(engine.log.back(), "-WinMidi Input X #2");
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(first->isStarted());
    // The low byte is the status: 0x643C90 is 0x90, 0x3C, 0x64, a note-on. Its arrival shows that
    // the surviving device really listens on the renumbered port 0 and does not just report that
    // it is open.
    ports->sendShort(0, 0x643C90);
    waitForEvents(1);

    // close while started does nothing.
    first->close();
    EXPECT_TRUE(first->isOpen());
    EXPECT_TRUE(first->isStarted());
    // A started device has to be stopped first; only then does close release the port.
    first->stop();
    first->close();
    EXPECT_FALSE(first->isOpen());
    EXPECT_FALSE(ports->isOpen(MidiDirection::input, 0));
}

// Five notifications must lead to one enumeration. The last comes at 200 ms, after which the timer
// with its 160 ms period ticks at 320, 480, 640 and 800 ms, and the fourth of these enumerates.
TEST_F(WinMidi, ABurstOfNotificationsGivesOneEnumerationFourTicksAfterTheLast) {
    WinMidiDriver& driver = makeDriver();
    ASSERT_NE(driver.timer, nullptr);
    EXPECT_EQ(driver.timer->period, 160);
    const int initial = ports->snapshots;
    // Base ticks every 40 ms; notifications at 0, 50, .. 200 ms, the last between the timer's ticks at 160
    // and 320 ms.
    std::vector<int64_t> enumeratedAt;
    // Steps of 10 ms let notifications fall between the base ticks, as the one at 50 ms does
    // between 40 and 80.
    for (int64_t ms = 0; ms <= 1200; ms += 10) {
        clockUs = ms * 1000;
        // Sent before the tick of the same step, so where both fall on one time, as at 200 ms, the
        // tick already sees the notification.
        if (ms % 50 == 0 && ms <= 200) ports->notifyPortsChanged();
        if (ms > 0 && ms % 40 == 0) {
            // Taking the count around tickAll ties an enumeration to the tick that ran it; one
            // started directly by a notification would be missing from enumeratedAt.
            const int before = ports->snapshots;
            timers.tickAll();
            if (ports->snapshots != before) enumeratedAt.push_back(ms);
        }
    }
    EXPECT_EQ(ports->snapshots, initial + 1);
    EXPECT_EQ(enumeratedAt, (std::vector<int64_t>{800}));
    // With the refresh done the countdown rests at -1, whereas 0 makes the next tick act, as the
    // part below uses.
    EXPECT_EQ(driver.refreshCountdown.load(), -1);

    // A tick that finds an enumeration running retries three ticks later.
    driver.refreshCountdown.store(0);
    // Imitates an enumeration in progress without needing one, so the tick has to put the refresh
    // off instead of nesting a second one.
    driver.enumerationNesting = 1;
    UIA::TimerEventData tick;
    driver.onEvent(UIA::EventId::timer, &tick);
    EXPECT_EQ(driver.refreshCountdown.load(), 3);
    // Put back so that the driver does not go into its teardown believing that an enumeration is
    // still running.
    driver.enumerationNesting = 0;
}

// ------------------------------------------------------------------------------------------- the parser

struct Delivered {
    // One entry per short message: the status and both data bytes, including a second data byte
    // that the message may not use.
    std::vector<std::vector<uint8_t>> shorts;
    std::vector<AB::MidiSysExEventPtr> sysEx;
};

// Runs the bytes through a new parser in one call, so no running status or half-finished message
// carries over between cases. The time 7 is arbitrary but is checked again on each record.
Delivered parse(const std::vector<uint8_t>& bytes) {
    Delivered out;
    MidiByteParser parser;
    parser.setShortHandler([&](uint8_t s, uint8_t d1, uint8_t d2, uint64_t) {
        out.shorts.push_back({s, d1, d2});
    });
    parser.setSysExHandler([&](const AB::MidiSysExEventPtr& m) { out.sysEx.push_back(m); });
    parser.parse(bytes.data(), bytes.size(), 7);
    return out;
}

// dataCount leaves out the status, the manufacturer id and the closing 0xF7, so {0xF0, 0x41, 0x10,
// 0x42, 0xF7} has the payload {0x10, 0x42}.
std::vector<uint8_t> payload(const AB::MidiSysExEvent& m) {
    return std::vector<uint8_t>(m.data(), m.data() + m.dataCount());
}

// Real-time bytes such as 0xF8 pass through without ending the message around them, while a note
// status cancels it. In the default filter row 0xF6 also ends the running status, so the 0x3D,
// 0x64 after it are dropped; song position sets none, so its trailing 0x30 is dropped too.
TEST(MidiParser, BytesBecomeShortMessagesAndSysExRecords) {
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char* what;
        Bytes in;
        std::vector<Bytes> shorts;
        std::vector<Bytes> sysEx; // message bytes 0-3, then the payload
    } cases[] = {
        {"one-byte id", {0xF0, 0x41, 0x10, 0x42, 0xF7}, {}, {{0xF0, 0x41, 0, 0, 0x10, 0x42}}},
        {"three-byte id", {0xF0, 0x00, 0x20, 0x33, 0x01, 0xF7}, {}, {{0xF0, 0, 0x20, 0x33, 0x01}}},
        {"no payload", {0xF0, 0x41, 0xF7}, {}, {}},
        {"incomplete three-byte id", {0xF0, 0x00, 0x20, 0xF7}, {}, {}},
        {"cancelled by a note", {0xF0, 0x41, 0x01, 0x90, 0x3C, 0x64}, {{0x90, 0x3C, 0x64}}, {}},
        {"clock inside",
         {0xF0, 0x41, 0xF8, 0x10, 0xF8, 0xF7},
         {{0xF8, 0, 0}, {0xF8, 0, 0}},
         {{0xF0, 0x41, 0, 0, 0x10}}},
        {"running status",
         {0x90, 0x3C, 0x64, 0x3E, 0x00, 0xC1, 0x05, 0x06},
         {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x00}, {0xC1, 0x05, 0}, {0xC1, 0x06, 0}},
         {}},
        {"default filter", {0x90, 0x3C, 0x64, 0xFF, 0xF6, 0x3D, 0x64, 0xFE, 0xFD}, {{0x90, 0x3C, 0x64}}, {}},
        {"song position", {0xF2, 0x10, 0x20, 0x30}, {{0xF2, 0x10, 0x20}}, {}},
        {"stray data", {0x10, 0x20, 0xF7, 0x30}, {}, {}},
        {"start and stop", {0xFA, 0xFC}, {{0xFA, 0, 0}, {0xFC, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        const Delivered got = parse(c.in);
        std::vector<Bytes> shorts;
        // The third byte means nothing for a program change or a real-time message, so it is
        // zeroed before the comparison; the expected rows hold 0 there whatever the parser passed.
        for (const auto& s : got.shorts)
            shorts.push_back(s[0] == 0xC1 || s[0] >= 0xF8 ? Bytes{s[0], s[1], 0} : s);
        EXPECT_EQ(shorts, c.shorts) << c.what;
        std::vector<Bytes> sysEx;
        for (const auto& m : got.sysEx) {
            // A one-byte id fills only message byte 1, and bytes 2 and 3 must then be 0. The
            // three-byte id 0x00, 0x20, 0x33 fills all of bytes 1 to 3.
            Bytes b(m->message, m->message + 4);
            const Bytes p = payload(*m);
            b.insert(b.end(), p.begin(), p.end());
            sysEx.push_back(b);
            EXPECT_EQ(m->timeMicroseconds, 7) << c.what;
            EXPECT_EQ(m->kind, AB::MidiEvent::kindSystemExclusive) << c.what;
        }
        EXPECT_EQ(sysEx, c.sysEx) << c.what;
    }
}

TEST(MidiParser, ManufacturerFilterAndRecordGrowth) {
    Delivered out;
    MidiByteParser parser;
    // Holds the last two bytes of a three-byte id, here 0x2033. Of the three messages below, those
    // with the ids 0x41 and 0x00, 0x21, 0x33 are dropped, and only the payload 0x02 remains.
    parser.manufacturerFilter = 0x20u << 8 | 0x33;
    parser.setSysExHandler([&](const AB::MidiSysExEventPtr& m) { out.sysEx.push_back(m); });
    const std::vector<uint8_t> in{0xF0, 0x41, 0x01, 0xF7, 0xF0, 0x00, 0x20, 0x33,
                                  0x02, 0xF7, 0xF0, 0x00, 0x21, 0x33, 0x03, 0xF7};
    parser.parse(in.data(), in.size(), 0);
    ASSERT_EQ(out.sysEx.size(), 1u);
    EXPECT_EQ(payload(*out.sysEx[0]), std::vector<uint8_t>{0x02});

    // A message beyond the largest record is abandoned; what follows it still arrives.
    MidiByteParser big;
    std::vector<std::vector<uint8_t>> shorts;
    big.setShortHandler([&](uint8_t s, uint8_t d1, uint8_t d2, uint64_t) { shorts.push_back({s, d1, d2}); });
    big.setSysExHandler([&](const AB::MidiSysExEventPtr& m) { out.sysEx.push_back(m); });
    // Counting off the status and the id, maxCapacity + 8 data bytes remain, more than a record
    // can grow to hold.
    std::vector<uint8_t> huge(AB::MidiSysExEvent::maxCapacity + 10, 0x11);
    huge[0] = 0xF0;
    huge[1] = 0x41;
    const uint8_t tail[] = {0xF7, 0x90, 0x3C, 0x64};
    big.parse(huge.data(), huge.size(), 0);
    // The end comes in a second call, so the parser must remember between calls that it is
    // discarding. The 0xF7 closes the abandoned message and the note is then parsed normally.
    big.parse(tail, sizeof tail, 0);
    // The one record is still that of the filter part above; the oversized message added none.
    EXPECT_EQ(out.sysEx.size(), 1u);
    EXPECT_EQ(shorts, (std::vector<std::vector<uint8_t>>{{0x90, 0x3C, 0x64}}));
}

TEST_F(WinMidi, InputDeliversShortMessagesWhileStartedAndSysExAcrossBuffers) {
    ports->addPort(MidiDirection::input, "Keys");
    WinMidiDriver& driver = makeDriver();
    WinMidiInputDevice* keys = driver.inputDevices[0];
    keys->portId = 5;
    engine.sysExForwarding = true;
    ASSERT_TRUE(keys->open());
    EXPECT_FALSE(keys->open());
    ports->sendShort(0, 0x643C90); // open, not started: dropped
    ports->flush();
    ASSERT_TRUE(keys->start());
    const uint64_t before = getTimeMicroseconds();
    // Active sensing is filtered out, both here and in the long buffer below. Of these sends only
    // the note and the 0xF8 reach events, which makes the expected two.
    ports->sendShort(0, 0xFE);
    ports->sendShort(0, 0x00FFFF91); // data bytes masked to 7 bits
    ports->sendLong(0, {0xFE, 0xF8});
    // 10000 bytes less 0xF0, the id 0x41 and 0xF7 leave 9997 data bytes, and the record has grown
    // to a capacity of 16384 to take them.
    std::vector<uint8_t> long10k(10000, 0x22);
    long10k[0] = 0xF0;
    long10k[1] = 0x41;
    long10k.back() = 0xF7;
    ports->sendLong(0, long10k);
    ports->flush();
    {
        // Held only for this block. The next flush waits for a delivery that may need the mutex,
        // so holding it any longer could block both.
        std::lock_guard<std::mutex> hold(engine.mutex);
        ASSERT_EQ(engine.events.size(), 2u);
        const AB::MidiEvent& note = engine.events[0];
        EXPECT_EQ(note.status(), 0x91);
        EXPECT_EQ(note.data1(), 0x7F);
        EXPECT_EQ(note.data2(), 0x7F);
        EXPECT_EQ(note.message[3], AB::MidiEvent::channelMessageFlag);
        EXPECT_EQ(note.port, 5);
        EXPECT_EQ(note.size, 48);
        EXPECT_GE(uint64_t(note.timeMicroseconds), before);
        EXPECT_EQ(engine.events[1].status(), 0xF8);
        EXPECT_EQ(engine.events[1].message[3], AB::MidiEvent::systemMessageFlag);
        ASSERT_EQ(engine.sysEx.size(), 1u);
        const AB::MidiSysExEvent& m = *engine.sysEx[0];
        EXPECT_EQ(m.dataCount(), 9997);
        EXPECT_EQ(m.capacity(), 16384u);
        EXPECT_EQ(m.port, 5);
        EXPECT_EQ(m.message[1], 0x41);
    }
    // Without forwarding, assembled messages are released.
    engine.sysExForwarding = false;
    ports->sendLong(0, {0xF0, 0x41, 0x01, 0xF7});
    ports->flush();
    keys->stop();
    keys->close();
    std::lock_guard<std::mutex> hold(engine.mutex);
    EXPECT_EQ(engine.sysEx.size(), 1u);
}

// ------------------------------------------------------------------------------------------- outputs

class WinMidiOutput : public WinMidi {
protected:
    using List = AB::BeatTickTimeEventList<AB::MidiEvent>;

    // Leaves the stream form open and started for each test, so one restart is already counted and
    // the last scheduled tick is 0.
    void SetUp() override {
        ports->addPort(MidiDirection::output, "Synth");
        WinMidiDriver& driver = makeDriver();
        stream = dynamic_cast<WinMidiStreamOutputDevice*>(driver.outputDevices[0]);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(stream->open());
        ASSERT_TRUE(stream->start());
    }
    // Copies with memcpy because a byte vector need not be aligned for 32-bit reads. Bytes after
    // the last whole word are left out.
    static std::vector<uint32_t> words(const std::vector<uint8_t>& bytes) {
        std::vector<uint32_t> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
    // Each event carries the same note, which appears in a stream buffer as the word 0x643C90;
    // only time and kind vary.
    void add(List& list, int64_t timeUs, int32_t kind = AB::MidiEvent::kindMidi) {
        AB::MidiEvent e = AB::MidiEvent::midiMessage(0x90, 0x3C, 0x64);
        e.kind = kind;
        e.timeMicroseconds = timeUs;
        list.appendCopy(e);
    }
    // The id goes into message bytes 1 to 3, so it may have three bytes at most. appendByte
    // returns the position for the next byte, which has to be passed back in.
    static AB::MidiSysExEventPtr sysEx(std::vector<uint8_t> id, std::vector<uint8_t> data) {
        AB::MidiSysExEventPtr m(AB::MidiSysExEvent::create(16).release(), AB::MidiSysExEvent::Deleter());
        for (std::size_t i = 0; i < id.size(); ++i)
            m->message[1 + i] = id[i];
        uint32_t at = 0;
        for (uint8_t b : data)
            at = m->appendByte(at, b);
        return m;
    }

    // The lists take their nodes from here, so the pool must outlive them; they are locals of the
    // tests and are gone before the fixture.
    GP::Atomic::RegularAllocator pool{List::nodeSize, 256, 64, 1000};
    WinMidiStreamOutputDevice* stream = nullptr;
};

// With the position at 100, the three notes land on ticks 100, 102 and 103: a past time becomes
// the present tick, and 2.4 and 2.6 ms round to 2 and 3. Each event is three words, first the
// distance from the previous tick, hence 100, 2 and 1.
TEST_F(WinMidiOutput, StreamEventsAreScheduledInMillisecondTicks) {
    ports->setStreamPosition(0, 100);
    List list(pool);
    const int64_t now = int64_t(getTimeMicroseconds());
    add(list, now - 1000);
    add(list, now + 2400);
    add(list, now + 2600);
    add(list, now, AB::MidiEvent::kindSystemExclusive); // not a MIDI message: skipped
    ASSERT_TRUE(stream->sendEvents(list));
    EXPECT_EQ(stream->lastScheduledTick, 103u);
    auto sent = ports->sent(0);
    ASSERT_EQ(sent.streamBuffers.size(), 1u);
    EXPECT_EQ(words(sent.streamBuffers[0]),
              (std::vector<uint32_t>{100, 0, 0x643C90, 2, 0, 0x643C90, 1, 0, 0x643C90}));

    // A target before the last scheduled tick goes out at once and does not move it back.
    List early(pool);
    add(early, now - 5000);
    ASSERT_TRUE(stream->sendEvents(early));
    // A distance cannot be negative, so a tick that lies before 103 is written as 0.
    EXPECT_EQ(words(ports->sent(0).streamBuffers[1])[0], 0u);
    EXPECT_EQ(stream->lastScheduledTick, 103u);

    // Neither does a system-exclusive message while the position lags or is unknown.
    ports->setStreamPosition(0, 50);
    ASSERT_TRUE(stream->sendSysEx(sysEx({0x41}, {0x10, 0x42})));
    EXPECT_EQ(stream->lastScheduledTick, 103u);
    ports->setStreamPosition(0, 0, false);
    ASSERT_TRUE(stream->sendSysEx(sysEx({0x41}, {0x10, 0x42})));
    EXPECT_EQ(stream->lastScheduledTick, 103u);

    // Stop and start schedule from tick 0 again.
    stream->stop();
    EXPECT_EQ(ports->buffersInFlight(0), 0u);
    ASSERT_TRUE(stream->start());
    EXPECT_EQ(stream->lastScheduledTick, 0u);
    // The start in SetUp was the first restart and this one is the second.
    EXPECT_EQ(ports->sent(0).restarts, 2u);
    ports->setStreamPosition(0, 7);
    List later(pool);
    add(later, int64_t(getTimeMicroseconds()) - 1);
    ASSERT_TRUE(stream->sendEvents(later));
    // The last tick is 0 again, so the distance equals the whole position of 7.
    EXPECT_EQ(words(ports->sent(0).streamBuffers.back())[0], 7u);
}

// An event takes 12 bytes. 129 of them need 1548, which is more than an embedded buffer holds, so
// that list goes to the heap.
TEST_F(WinMidiOutput, BuffersComeFromThePoolOrTheHeap) {
    const int64_t now = int64_t(getTimeMicroseconds());
    List big(pool);
    for (int i = 0; i < 129; ++i)
        add(big, now);
    ASSERT_TRUE(stream->sendEvents(big));
    EXPECT_EQ(stream->lastHeapCapacity, 1548u);
    for (uint32_t i = 0; i < 4; ++i) {
        List three(pool);
        for (int k = 0; k < 3; ++k)
            add(three, now);
        ASSERT_TRUE(stream->sendEvents(three));
        // A capacity of 0 reports that no heap buffer was used; the embedded buffers are taken in
        // index order instead.
        EXPECT_EQ(stream->lastHeapCapacity, 0u);
        EXPECT_FALSE(stream->embeddedFree(i));
    }
    List three(pool);
    for (int k = 0; k < 3; ++k)
        add(three, now);
    ASSERT_TRUE(stream->sendEvents(three)); // all four in flight
    // Three events need only 36 bytes, yet the heap buffer gets 1536, room for 128 events.
    EXPECT_EQ(stream->lastHeapCapacity, 1536u);
    ports->returnBuffers(0);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(stream->embeddedFree(i));

    // A list with no MIDI message leaves the embedded buffer free and queues nothing.
    const std::size_t queued = ports->sent(0).streamBuffers.size();
    List other(pool);
    add(other, now, AB::MidiEvent::kindParameter);
    EXPECT_TRUE(stream->sendEvents(other));
    EXPECT_TRUE(stream->embeddedFree(0));
    EXPECT_EQ(ports->sent(0).streamBuffers.size(), queued);

    // Refused by the stream, or not started: false, and the buffer is free again.
    ports->setQueueRefused(0, true);
    EXPECT_FALSE(stream->sendEvents(three));
    EXPECT_TRUE(stream->embeddedFree(0));
    EXPECT_FALSE(stream->sendSysEx(sysEx({0x41}, {0x10})));
    ports->setQueueRefused(0, false);
    stream->stop();
    EXPECT_FALSE(stream->sendEvents(three));
    EXPECT_FALSE(stream->sendSysEx(sysEx({0x41}, {0x10})));
    EXPECT_FALSE(stream->sendSysEx(nullptr));
}

// A stream message starts with 12 bytes: distance, stream id, and a length whose top bit marks
// long data. The five bytes F0 41 10 42 F7 give 0x80000005 and are padded to eight, so the buffer
// has 20 bytes.
TEST_F(WinMidiOutput, SysExIsFramedForTheStreamAndThePort) {
    ports->setStreamPosition(0, 0);
    ASSERT_TRUE(stream->sendSysEx(sysEx({0x41}, {0x10, 0x42})));
    ASSERT_TRUE(stream->sendSysEx(sysEx({0x00, 0x20, 0x33}, {0x01})));
    const auto sent = ports->sent(0);
    ASSERT_EQ(sent.streamBuffers.size(), 2u);
    const std::vector<uint8_t>& first = sent.streamBuffers[0];
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(words(first)[2], 0x80000005u);
    EXPECT_EQ(std::vector<uint8_t>(first.begin() + 12, first.begin() + 17),
              (std::vector<uint8_t>{0xF0, 0x41, 0x10, 0x42, 0xF7}));
    EXPECT_EQ(words(sent.streamBuffers[1])[2], 0x80000006u);
    EXPECT_EQ(std::vector<uint8_t>(sent.streamBuffers[1].begin() + 12, sent.streamBuffers[1].begin() + 18),
              (std::vector<uint8_t>{0xF0, 0x00, 0x20, 0x33, 0x01, 0xF7}));

    // The port form sends the bytes alone, and sends short messages at once even before start.
    stream->stop();
    // Frees port 0 for the port form, which opens the same port below.
    stream->close();
    WinMidiPortOutputDevice port(static_cast<WinMidiDriver*>(engine.midiDrivers[0].get()), 0, "Synth", 0);
    ASSERT_TRUE(port.open());
    List list(pool);
    add(list, 0);
    add(list, 0, AB::MidiEvent::kindTempo);
    // False reports the skipped tempo event, but the note before it has still gone out, as
    // shortWords shows further down.
    EXPECT_FALSE(port.sendEvents(list)); // one event was not a MIDI message
    EXPECT_FALSE(port.sendSysEx(sysEx({0x41}, {0x10, 0x42})));
    ASSERT_TRUE(port.start());
    ASSERT_TRUE(port.sendSysEx(sysEx({0x41}, {0x10, 0x42})));
    const auto portSent = ports->sent(0);
    EXPECT_EQ(portSent.shortWords, std::vector<uint32_t>{0x643C90});
    ASSERT_EQ(portSent.longMessages.size(), 1u);
    // Just the message, with neither the stream header nor padding.
    EXPECT_EQ(portSent.longMessages[0].size(), 5u);
    port.stop();
    port.close();
}

} // namespace
} // namespace OV::ZSA
