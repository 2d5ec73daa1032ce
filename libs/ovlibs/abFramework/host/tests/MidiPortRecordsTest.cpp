// MIDI port records over the WinMidi driver and scripted ports: records that outlive an unplugged port,
// placeholders for stored ports that arrive later, the three rules that match stored ports to records,
// ports no stored entry names, and ports seen for the first time.
#include "HostTestSupport.h"

namespace OV::AB::TEST {
namespace {

using MidiPortRecords = SettingsFixture;
using PLATFORM::MidiDirection;

struct PortState {
    bool bound;
    bool open;
    bool started;
    int32_t portId;
    bool operator==(const PortState&) const = default;
};

PortState stateOf(LockedMidiDevice* record) {
    return {record->getDevice() != nullptr, record->isOpen(), record->isStarted(), record->getPortId()};
}

void PrintTo(const PortState& s, std::ostream* os) {
    *os << "{bound " << s.bound << ", open " << s.open << ", started " << s.started << ", id " << s.portId
        << "}";
}

LockedMidiDevice* recordNamed(const InterfaceZSA& host, const std::string& displayName) {
    std::vector<LockedMidiDevice*> records;
    host.getMidiDevices(records);
    for (LockedMidiDevice* record : records)
        if (record->getDisplayName() == displayName) return record;
    return nullptr;
}

std::size_t recordCount(const InterfaceZSA& host) {
    std::vector<LockedMidiDevice*> records;
    host.getMidiDevices(records);
    return records.size();
}

TEST_F(MidiPortRecords, AnUnpluggedPortComesBackAsItWas) {
    RecordingListener listener;
    host.addDeviceListener(&listener);
    ports->addPort(MidiDirection::input, "Keys");
    ports->addPort(MidiDirection::input, "Pads");
    midiDriver->enumerateDevices();
    LockedMidiDevice* keys = recordNamed(host, "WinMidi Input Keys");
    LockedMidiDevice* pads = recordNamed(host, "WinMidi Input Pads");
    ASSERT_TRUE(keys && pads);
    // A port seen for the first time is not started.
    EXPECT_EQ(stateOf(keys), (PortState{true, false, false, -1}));
    ASSERT_TRUE(keys->open() && keys->start());
    keys->setPortId(4);
    ASSERT_TRUE(pads->open());

    ports->removePort(MidiDirection::input, 0);
    ports->removePort(MidiDirection::input, 0);
    midiDriver->enumerateDevices();
    // Unbound; the record keeps the port's id for its return.
    EXPECT_EQ(stateOf(keys), (PortState{false, false, false, 4}));
    EXPECT_TRUE(keys->wasStarted);
    EXPECT_FALSE(pads->wasStarted);
    EXPECT_FALSE(ports->isOpen(MidiDirection::input, 0));

    ports->addPort(MidiDirection::input, "Pads");
    ports->addPort(MidiDirection::input, "Keys");
    midiDriver->enumerateDevices();
    EXPECT_EQ(recordCount(host), 2u);
    EXPECT_EQ(stateOf(keys), (PortState{true, true, true, 4}));
    EXPECT_FALSE(keys->wasStarted);
    EXPECT_EQ(stateOf(pads), (PortState{true, false, false, -1}));

    // The returned input plays with its id.
    MidiEvent seen{};
    bool arrived = false;
    ports->sendShort(1, 0x643C90);
    ports->flush();
    host.midiInputStack.consumeAll([&](const MidiEvent& e) {
        seen = e;
        arrived = true;
    });
    ASSERT_TRUE(arrived);
    EXPECT_EQ(seen.port, 4);

    drainDeviceEvents();
    using E = InterfaceZSA::DeviceEvent;
    EXPECT_EQ(listener.ids, (std::vector<uint32_t>{E::eventMidiDeviceAdded, E::eventMidiDeviceAdded,
                                                   E::eventMidiDeviceRemoved, E::eventMidiDeviceRemoved,
                                                   E::eventMidiDeviceAdded, E::eventMidiDeviceAdded}));
    host.removeDeviceListener(&listener);
}

TEST_F(MidiPortRecords, StoredPortsMatchRecordsOrWaitAsPlaceholders) {
    ports->addPort(MidiDirection::input, "Keys");
    ports->addPort(MidiDirection::output, "Synth");
    ports->addPort(MidiDirection::input, "Stray");
    midiDriver->enumerateDevices();
    LockedMidiDevice* stray = recordNamed(host, "WinMidi Input Stray");
    ASSERT_TRUE(stray->open() && stray->start());
    stray->setPortId(8);

    struct Stored {
        const char* name;
        const char* uid;
        int32_t portId;
        int32_t type;
    };
    const Stored stored[] = {
        // Rule a: display name, name and type.
        {"Synth", "WinMidi Output Synth", 6, 1},
        // Rule c: the display name is another driver's, the name and type match.
        {"Keys", "Old Driver Input Keys", 3, 0},
        // Absent now: a placeholder.
        {"Pads", "WinMidi Input Pads", 5, 0},
        // Same name as a present port but of the other type: no match, a placeholder.
        {"Keys", "Old Driver Output Keys", 2, 1},
    };
    for (int n = 0; n < 4; ++n) {
        const std::string prefix = "AB2 MidiDevice" + std::to_string(n) + " ";
        storeText(prefix + "Name", stored[n].name);
        storeText(prefix + "UID", stored[n].uid);
        GP::Registry::writeUInt((prefix + "PortID").c_str(), uint32_t(stored[n].portId), 0);
        storeNumber(prefix + "Type", stored[n].type);
    }
    host.loadMidiSettings();

    std::vector<LockedMidiDevice*> records;
    host.getMidiDevices(records);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(stateOf(recordNamed(host, "WinMidi Input Keys")), (PortState{true, true, true, 3}));
    EXPECT_EQ(stateOf(recordNamed(host, "WinMidi Output Synth")), (PortState{true, true, true, 6}));
    // Named by no entry: stopped, closed, no id.
    EXPECT_EQ(stateOf(stray), (PortState{true, false, false, -1}));
    EXPECT_EQ(stray->getDevice()->portId, -1);
    LockedMidiDevice* pads = recordNamed(host, "WinMidi Input Pads");
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(stateOf(pads), (PortState{false, false, false, 5}));
    EXPECT_TRUE(pads->wasStarted);
    LockedMidiDevice* otherType = recordNamed(host, "Old Driver Output Keys");
    ASSERT_NE(otherType, nullptr);
    EXPECT_EQ(otherType->getDevice(), nullptr);

    // The placeholder's port arrives: bound, opened, started, given its stored id.
    ports->addPort(MidiDirection::input, "Pads");
    midiDriver->enumerateDevices();
    EXPECT_EQ(recordCount(host), 5u);
    EXPECT_EQ(stateOf(pads), (PortState{true, true, true, 5}));
    EXPECT_EQ(pads->getDevice()->portId, 5);
    EXPECT_FALSE(pads->wasStarted);
}

TEST_F(MidiPortRecords, EachOptionOfApplyingAStoredListDoesOnlyItsPart) {
    struct Case {
        const char* what;
        bool openMatched, closeOthers, setPortIds, addPlaceholders;
        PortState keys;  // named by the list
        PortState stray; // running, named by nothing
        bool placeholderMade;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, {true, false, false, -1}, {true, true, true, 8}, false},
        {"open the matched", true, false, false, false, {true, true, true, -1}, {true, true, true, 8}, false},
        {"close the others",
         false,
         true,
         false,
         false,
         {true, false, false, -1},
         {true, false, false, 8},
         false},
        {"set the ids", false, true, true, false, {true, false, false, 3}, {true, false, false, -1}, false},
        {"add placeholders",
         false,
         false,
         false,
         true,
         {true, false, false, -1},
         {true, true, true, 8},
         true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ports of their own per case: records stay while the host lives.
        const std::string suffix = std::to_string(++round);
        ports->addPort(MidiDirection::input, "Keys" + suffix);
        ports->addPort(MidiDirection::input, "Stray" + suffix);
        midiDriver->enumerateDevices();
        LockedMidiDevice* keys = recordNamed(host, "WinMidi Input Keys" + suffix);
        LockedMidiDevice* stray = recordNamed(host, "WinMidi Input Stray" + suffix);
        ASSERT_TRUE(keys && stray);
        ASSERT_TRUE(stray->open() && stray->start());
        stray->setPortId(8);
        const std::size_t before = recordCount(host);

        std::vector<InterfaceZSA::StoredMidiPort> entries{
            {"WinMidi Input Keys" + suffix, "Keys" + suffix, LockedMidiDevice::typeInput, 3, false},
            {"WinMidi Input Absent" + suffix, "Absent" + suffix, LockedMidiDevice::typeInput, 4, false}};
        // Records of the earlier cases are named by nothing either; only this case's are looked at.
        host.applyMidiPortList(entries, c.openMatched, c.closeOthers, c.setPortIds, c.addPlaceholders);
        EXPECT_EQ(stateOf(keys), c.keys);
        EXPECT_EQ(stateOf(stray), c.stray);
        EXPECT_TRUE(entries[0].matched);
        EXPECT_EQ(entries[1].matched, c.addPlaceholders);
        EXPECT_EQ(recordCount(host), before + (c.placeholderMade ? 1u : 0u));
        EXPECT_EQ(recordNamed(host, "WinMidi Input Absent" + suffix) != nullptr, c.placeholderMade);
    }
}

TEST_F(MidiPortRecords, APortSeenForTheFirstTimeRunsOnlyWhenItsNameRanBefore) {
    ports->addPort(MidiDirection::input, "Keys");
    midiDriver->enumerateDevices();
    LockedMidiDevice* keys = recordNamed(host, "WinMidi Input Keys");
    ASSERT_TRUE(keys->open() && keys->start());
    ports->removePort(MidiDirection::input, 0);
    midiDriver->enumerateDevices();

    // The same port behind another driver: another display name, the same name, started at once.
    auto other = std::make_unique<ZSA::TEST::ScriptedMidiDriver>(&host);
    ZSA::TEST::ScriptedMidiDevice* again = other->addDevice(ZSA::MidiDevice::input, "Keys");
    ZSA::TEST::ScriptedMidiDevice* fresh = other->addDevice(ZSA::MidiDevice::input, "Fresh");
    ZSA::TEST::ScriptedMidiDriver* driver = other.get();
    host.midiDrivers.push_back(std::move(other));
    ASSERT_TRUE(driver->initialize());
    EXPECT_EQ(stateOf(recordNamed(host, "ScriptedMidi Input Keys")), (PortState{true, true, true, -1}));
    EXPECT_TRUE(again->isStarted());
    EXPECT_EQ(stateOf(recordNamed(host, "ScriptedMidi Input Fresh")), (PortState{true, false, false, -1}));
    EXPECT_FALSE(fresh->isStarted());
    EXPECT_EQ(host.knownMidiPorts.size(), 3u);
    // The first record stays unbound and remembers it ran.
    EXPECT_EQ(keys->getDevice(), nullptr);
    EXPECT_TRUE(keys->wasStarted);
}

} // namespace
} // namespace OV::AB::TEST
