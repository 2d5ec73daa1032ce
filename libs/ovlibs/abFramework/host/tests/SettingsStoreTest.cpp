// The audio host's stored settings in the user's registry hive (read back with the sqlite3 tool): the
// MIDI port list and its ends, what a save writes and deletes, older channel values, the channel-map
// text, the user's channel-map file and the stored delay compensation.
#include "HostTestSupport.h"

#include <fstream>
#include <memory>
#include <optional>

namespace OV::AB::TEST {
namespace {

using AudioSettingsStore = SettingsFixture;

struct StoredPort {
    int n;
    const char* name;
    const char* uid;
    int32_t portId;
    int32_t type;
};

void storePort(const StoredPort& port) {
    const std::string prefix = "AB2 MidiDevice" + std::to_string(port.n) + " ";
    GP::Registry::writeString((prefix + "Name").c_str(), port.name, 0);
    GP::Registry::writeString((prefix + "UID").c_str(), port.uid, 0);
    GP::Registry::writeUInt((prefix + "PortID").c_str(), uint32_t(port.portId), 0);
    GP::Registry::writeInt((prefix + "Type").c_str(), port.type, 0);
}

TEST_F(AudioSettingsStore, TheStoredMidiListEndsAtTheFirstIncompletePort) {
    struct Case {
        const char* what;
        std::vector<StoredPort> ports;
        // Indexes into ports of those that load.
        std::vector<std::size_t> loaded;
    };
    const Case cases[] = {
        {"ports 0 and 2 but not 1",
         {{0, "Keys", "WinMidi Input Keys", 1, 0}, {2, "Pads", "WinMidi Input Pads", 2, 0}},
         {0}},
        {"a PortID of -4711",
         {{0, "Keys", "WinMidi Input Keys", 1, 0}, {1, "Pads", "WinMidi Input Pads", -4711, 0}},
         {0}},
        {"a Type of 10997",
         {{0, "Keys", "WinMidi Input Keys", 1, 0}, {1, "Pads", "WinMidi Input Pads", 2, 10997}},
         {0}},
        {"an empty name", {{0, "", "WinMidi Input Keys", 1, 0}}, {}},
        {"an empty display name", {{0, "Keys", "", 1, 0}}, {}},
        {"two complete ports",
         {{0, "Keys", "WinMidi Input Keys", 1, 0}, {1, "Synth", "WinMidi Output Synth", 7, 1}},
         {0, 1}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Records live as long as the host: each case names ports of its own.
        const std::string suffix = " " + std::to_string(++round);
        for (int n = 0; n < 3; ++n)
            for (const char* field : {"Name", "UID", "PortID", "Type"})
                GP::Registry::deleteValue(("AB2 MidiDevice" + std::to_string(n) + " " + field).c_str(), 0);
        for (const StoredPort& port : c.ports) {
            const std::string name = *port.name ? port.name + suffix : std::string();
            const std::string uid = *port.uid ? port.uid + suffix : std::string();
            storePort({port.n, name.c_str(), uid.c_str(), port.portId, port.type});
        }
        std::vector<LockedMidiDevice*> before;
        host.getMidiDevices(before);
        host.loadMidiSettings();
        std::vector<LockedMidiDevice*> records;
        host.getMidiDevices(records);
        records.erase(records.begin(), records.begin() + std::ptrdiff_t(before.size()));
        ASSERT_EQ(records.size(), c.loaded.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const StoredPort& port = c.ports[c.loaded[i]];
            // A placeholder: no device until its port arrives, counted as running.
            EXPECT_EQ(records[i]->getDisplayName(), port.uid + suffix);
            EXPECT_EQ(records[i]->getName(), port.name + suffix);
            EXPECT_EQ(records[i]->getPortId(), port.portId);
            EXPECT_EQ(records[i]->getType(), port.type);
            EXPECT_EQ(records[i]->getDevice(), nullptr);
            EXPECT_TRUE(records[i]->wasStarted);
        }
    }
}

// A new user (nothing stored at all) plays at once: the MIDI inputs present at the first load start, the
// outputs do not. From then on the stored list holds, and an input the user switched off stays off.
TEST_F(AudioSettingsStore, ANewUsersMidiInputsStartOnAndTheStoredStateHoldsAfterwards) {
    ports->addPort(PLATFORM::MidiDirection::input, "Keyboard");
    ports->addPort(PLATFORM::MidiDirection::output, "Synth");
    ASSERT_TRUE(midiDriver->enumerateDevices());
    const auto record = [&](const std::string& displayName) -> LockedMidiDevice* {
        std::vector<LockedMidiDevice*> records;
        host.getMidiDevices(records);
        for (LockedMidiDevice* r : records)
            if (r->getDisplayName() == displayName) return r;
        return nullptr;
    };
    LockedMidiDevice* keyboard = record("WinMidi Input Keyboard");
    LockedMidiDevice* synth = record("WinMidi Output Synth");
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(synth, nullptr);
    ASSERT_FALSE(keyboard->isStarted());

    ASSERT_FALSE(storedText("AB2 AudioDevice").has_value());
    host.loadAudioSettings();
    EXPECT_TRUE(keyboard->isStarted());
    EXPECT_FALSE(synth->isStarted());

    // Saved as it runs, then loaded again: still on.
    host.saveSettings();
    host.loadAudioSettings();
    EXPECT_TRUE(keyboard->isStarted());

    // Switched off by the user and saved: the next load leaves it off.
    keyboard->stop();
    keyboard->close();
    host.saveSettings();
    host.loadAudioSettings();
    EXPECT_FALSE(keyboard->isStarted());
}

// An input the user has never been offered is on, whether it arrives while the program runs or is there
// at a later start; one the user left off stays off, and so does every output. Each start is a host of its
// own over the same stored settings, as the program's starts are.
TEST_F(AudioSettingsStore, AnInputNeverSeenBeforeIsOnWhenItArrivesOrAtALaterStart) {
    auto inputs = std::make_shared<PLATFORM::ScriptedMidiPorts>();
    struct Start {
        explicit Start(const std::shared_ptr<PLATFORM::ScriptedMidiPorts>& provider) {
            auto midi = std::make_unique<ZSA::WinMidiDriver>(&host, provider);
            driver = midi.get();
            host.midiDrivers.push_back(std::move(midi));
            host.instrument = new RecordingInstrument(&host, 0);
            started = host.init();
            if (started) host.loadAudioSettings();
        }
        ~Start() {
            host.saveSettings();
            GP::Registry::flush();
            host.exit();
            drainDeviceEvents();
        }
        // Whether the port of this name runs; nullopt when the host has no record of it.
        std::optional<bool> on(const std::string& name) const {
            std::vector<LockedMidiDevice*> records;
            host.getMidiDevices(records);
            for (LockedMidiDevice* r : records)
                if (r->getName() == name) return r->isStarted();
            return std::nullopt;
        }
        InterfaceZSA host{0, 2};
        ZSA::WinMidiDriver* driver = nullptr;
        bool started = false;
    };
    // Settings stored by an earlier version, which kept no record of the inputs seen: the keyboard the
    // user left off then stays off.
    GP::Registry::writeString("AB2 AudioDevice", "Scripted One", 0);
    inputs->addPort(PLATFORM::MidiDirection::input, "Keys");
    inputs->addPort(PLATFORM::MidiDirection::output, "Synth");
    {
        Start first(inputs);
        ASSERT_TRUE(first.started);
        EXPECT_EQ(first.on("Keys"), false);
        EXPECT_EQ(first.on("Synth"), false);
        // Plugged in while the program runs.
        inputs->addPort(PLATFORM::MidiDirection::input, "Pads");
        inputs->addPort(PLATFORM::MidiDirection::output, "Module");
        ASSERT_TRUE(first.driver->enumerateDevices());
        EXPECT_EQ(first.on("Pads"), true);
        EXPECT_EQ(first.on("Module"), false);
    }
    EXPECT_EQ(storedText("AB2 MidiInputsSeen"), "WinMidi Input Keys\nWinMidi Input Pads\n");
    // A later start with one more input: that one is on; the others as they were left.
    inputs->addPort(PLATFORM::MidiDirection::input, "Drums");
    {
        Start second(inputs);
        ASSERT_TRUE(second.started);
        EXPECT_EQ(second.on("Keys"), false);
        EXPECT_EQ(second.on("Pads"), true);
        EXPECT_EQ(second.on("Drums"), true);
        EXPECT_EQ(second.on("Synth"), false);
        // The user switches the new one off.
        std::vector<LockedMidiDevice*> records;
        second.host.getMidiDevices(records);
        for (LockedMidiDevice* r : records)
            if (r->getName() == "Drums") {
                r->stop();
                r->close();
            }
    }
    {
        Start third(inputs);
        ASSERT_TRUE(third.started);
        EXPECT_EQ(third.on("Keys"), false);
        EXPECT_EQ(third.on("Pads"), true);
        EXPECT_EQ(third.on("Drums"), false);
    }
}

TEST_F(AudioSettingsStore, ASaveWritesTheRunningPortsAndEndsTheListAfterThem) {
    // Left by an older save with four ports.
    storePort({2, "Old", "WinMidi Input Old", 4, 0});
    storePort({3, "Older", "WinMidi Input Older", 5, 0});
    ports->addPort(PLATFORM::MidiDirection::input, "Keys");
    ports->addPort(PLATFORM::MidiDirection::input, "Idle");
    ports->addPort(PLATFORM::MidiDirection::output, "Synth");
    midiDriver->enumerateDevices();
    std::vector<LockedMidiDevice*> records;
    host.getMidiDevices(records);
    ASSERT_EQ(records.size(), 3u);
    for (LockedMidiDevice* record : {records[0], records[2]}) {
        ASSERT_TRUE(record->open());
        ASSERT_TRUE(record->start());
    }
    records[0]->setPortId(3);
    records[2]->setPortId(9);
    ASSERT_TRUE(host.selectAndStartDevice(two));
    host.setDelayCompensation(35);

    host.saveSettings();
    EXPECT_EQ(storedText("AB2 MidiDevice0 Name"), "Keys");
    EXPECT_EQ(storedText("AB2 MidiDevice0 UID"), "WinMidi Input Keys");
    EXPECT_EQ(storedNumber("AB2 MidiDevice0 PortID"), 3);
    EXPECT_EQ(storedNumber("AB2 MidiDevice0 Type"), 0);
    EXPECT_EQ(storedText("AB2 MidiDevice1 Name"), "Synth");
    EXPECT_EQ(storedText("AB2 MidiDevice1 UID"), "WinMidi Output Synth");
    EXPECT_EQ(storedNumber("AB2 MidiDevice1 PortID"), 9);
    EXPECT_EQ(storedNumber("AB2 MidiDevice1 Type"), 1);
    for (const char* field : {"Name", "UID", "PortID", "Type"}) {
        EXPECT_EQ(storedHex(std::string("AB2 MidiDevice2 ") + field), "") << field;
        EXPECT_NE(storedHex(std::string("AB2 MidiDevice3 ") + field), "") << field;
    }
    EXPECT_EQ(storedText("AB2 AudioDevice"), "Scripted Two");
    EXPECT_EQ(storedNumber("AB2 AudioSampleRate"), 48000);
    EXPECT_EQ(storedNumber("AB2 AudioBlockSize"), 256);
    EXPECT_EQ(storedNumber("AB2 MasterDelayComp"), 35);
    EXPECT_EQ(storedNumber("AB2 OutputChannel Scripted Two 0"), 0);
    EXPECT_EQ(storedNumber("AB2 OutputChannel Scripted Two 1"), 1);

    // An unbound channel's value is deleted; an unplugged running port still counts as running.
    ASSERT_TRUE(host.setChannelMapping(1, -1, true));
    ports->removePort(PLATFORM::MidiDirection::input, 0);
    midiDriver->enumerateDevices();
    host.saveSettings();
    EXPECT_EQ(storedHex("AB2 OutputChannel Scripted Two 1"), "");
    EXPECT_EQ(storedText("AB2 MidiDevice0 UID"), "WinMidi Input Keys");
    EXPECT_EQ(storedText("AB2 MidiDevice1 UID"), "WinMidi Output Synth");
}

TEST_F(AudioSettingsStore, AnOlderChannelValueIsAppliedOnceThenTheDeviceFormIsUsed) {
    storeNumber("AB2 OutputChannel 0", 1);
    ASSERT_TRUE(host.selectDevice(two, false));
    EXPECT_EQ(host.outputChannelMap, (std::vector<int>{1, -1}));
    EXPECT_EQ(storedHex("AB2 OutputChannel 0"), "");
    host.saveSettings();
    EXPECT_EQ(storedNumber("AB2 OutputChannel Scripted Two 0"), 1);
    EXPECT_EQ(storedHex("AB2 OutputChannel Scripted Two 1"), "");

    // Away and back: the per-device values, not the identity.
    ASSERT_TRUE(host.selectDevice(one, false));
    EXPECT_EQ(host.outputChannelMap, (std::vector<int>{0, 1}));
    ASSERT_TRUE(host.selectDevice(two, false));
    EXPECT_EQ(host.outputChannelMap, (std::vector<int>{1, -1}));
    // A stored channel the device does not have binds nothing.
    storeNumber("AB2 OutputChannel Scripted One 0", 7);
    ASSERT_TRUE(host.selectDevice(one, false));
    EXPECT_EQ(host.outputChannelMap, (std::vector<int>{-1, 1}));
}

TEST_F(AudioSettingsStore, ChannelMapTexts) {
    struct Case {
        const char* text;
        bool result;
        std::vector<int> map;
    };
    const Case cases[] = {
        {"O0 1,O1 0", true, {1, 0}},       {"O0 1,X5 5,O1 0", true, {1, 0}}, {"O01,O1 0", false, {-1, -1}},
        {"O0 1,O11,O1 0", false, {1, -1}}, {"none", true, {-1, -1}},         {"", false, {-1, -1}},
        {",,O1 1,", true, {-1, 1}},        {"O0 1st", true, {1, -1}},        {"O0 9", true, {-1, -1}},
        {"I0 1,O0 1", true, {1, -1}},
    };
    ASSERT_TRUE(host.selectDevice(three, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host.parseChannelMap(c.text), c.result);
        EXPECT_EQ(host.outputChannelMap, c.map);
        for (unsigned d = 0; d < 4; ++d) {
            const bool bound = std::find(c.map.begin(), c.map.end(), int(d)) != c.map.end();
            EXPECT_EQ(deviceChannelEnabled(three, d), bound) << d;
        }
    }
}

// The user's channel-map file: three strings, each a little-endian count of UTF-16 units and the units.
std::string channelMapFile(const std::vector<std::u16string>& strings) {
    std::string bytes;
    for (const std::u16string& text : strings) {
        const uint32_t count = uint32_t(text.size());
        for (int b = 0; b < 4; ++b)
            bytes += char(count >> (8 * b));
        for (char16_t unit : text) {
            bytes += char(unit & 0xFF);
            bytes += char(unit >> 8);
        }
    }
    return bytes;
}

TEST_F(AudioSettingsStore, TheUsersChannelMapFile) {
    const std::string good = channelMapFile({u"Scripted", u"Three", u"O0 3,O1 2"});
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> map;
        bool used;
    };
    const Case cases[] = {
        {"written for the device", good, {3, 2}, true},
        {"cut in the middle of the map text", good.substr(0, good.size() - 5), {0, 1}, false},
        {"cut inside a count", good.substr(0, 2), {0, 1}, false},
        {"a count beyond the file",
         channelMapFile({u"Scripted", u"Three"}) + std::string("\xff\xff\xff\x7f", 4),
         {0, 1},
         false},
        {"another device's", channelMapFile({u"Scripted", u"One", u"O0 1,O1 0"}), {0, 1}, false},
        {"an invalid text", channelMapFile({u"Scripted", u"Three", u"O01"}), {0, 1}, false},
        {"empty", std::string(), {0, 1}, false},
    };
    const std::filesystem::path path = hives.folder() / "routing.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(c.bytes.data(), std::streamsize(c.bytes.size()));
        }
        storeText("AB2 AudioIO UserConfigFile", path.string());
        // What an earlier case saved for the device would stand in for a refused file.
        GP::Registry::deleteValue("AB2 OutputChannel Scripted Three 0", 0);
        GP::Registry::deleteValue("AB2 OutputChannel Scripted Three 1", 0);
        ASSERT_TRUE(host.selectDevice(three, false));
        EXPECT_EQ(host.outputChannelMap, c.map);
        EXPECT_EQ(storedText("AB2 AudioIO UserConfigFile"), c.used ? path.string() : std::string());
        ASSERT_TRUE(host.selectDevice(one, false));
    }
    // A missing file, or a folder, is not used either.
    for (const std::filesystem::path& missing : {hives.folder() / "nothing.bin", hives.folder()}) {
        EXPECT_FALSE(host.loadChannelMapFromFile(missing));
        EXPECT_EQ(storedText("AB2 AudioIO UserConfigFile"), std::string());
    }
}

TEST_F(AudioSettingsStore, TheStoredDelayCompensationIsTrustedOnlyInRange) {
    struct Case {
        std::optional<int32_t> stored;
        int32_t applied;
    };
    for (const Case c : {Case{150, 150}, Case{200, 200}, Case{250, 200}, Case{300, 200}, Case{301, 0},
                         Case{-3, 0}, Case{std::nullopt, 0}}) {
        SCOPED_TRACE(c.stored.value_or(-999));
        host.setDelayCompensation(77);
        GP::Registry::deleteValue("AB2 MasterDelayComp", 0);
        if (c.stored) storeNumber("AB2 MasterDelayComp", *c.stored);
        host.loadMasterDelayCompensation();
        EXPECT_EQ(host.getDelayCompensation(), c.applied);
    }
}

} // namespace
} // namespace OV::AB::TEST
