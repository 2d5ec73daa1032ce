// Device selection and channel routing of the audio host over three scripted devices: bindings and the
// enables that follow them, the start-up selection with its stored rate and block size, the probe and
// its marker, and a current device that is unplugged and plugged back.
#include "HostTestSupport.h"

#include <functional>

namespace OV::AB::TEST {
namespace {

using AudioDeviceSelection = SettingsFixture;

// A set bit disables that channel of the instrument's first output port.
uint32_t hostOutputMask(const InterfaceZSA& host) {
    // Bit n stands for channel n, and an empty list counts as nothing disabled, so 0 means that
    // both outputs play.
    return host.userOutputMasks.empty() ? 0u : host.userOutputMasks[0];
}

// Each row makes one change to the identity map {0, 1} and checks the three things that must move
// together: the host's map, the enables on the device, and the mask that silences unbound
// instrument outputs.
TEST_F(AudioDeviceSelection, BindingsAndTheEnablesThatFollowThem) {
    struct Case {
        const char* what;
        std::function<bool(InterfaceZSA&)> change;
        bool result;
        std::vector<int> map;
        bool deviceEnabled[2];
        uint32_t hostMask;
    };
    // A device channel has at most one owner. In the first row output 0 takes channel 1 from
    // output 1: the map becomes {1, -1}, device channel 0 loses its last user and is disabled, and
    // bit 1 is set because output 1 has nowhere to go. A device channel that does not exist
    // unbinds the output and still returns true, while a host channel that does not exist returns
    // false and changes nothing.
    const Case cases[] = {
        {"output 0 to device channel 1 while output 1 holds it",
         [](InterfaceZSA& h) { return h.setChannelMapping(0, 1, true); },
         true,
         {1, -1},
         {false, true},
         0b10},
        {"device channel 5 on a two-channel device",
         [](InterfaceZSA& h) { return h.setChannelMapping(0, 5, true); },
         true,
         {-1, 1},
         {false, true},
         0b01},
        {"host channel 2 of two",
         [](InterfaceZSA& h) { return h.setChannelMapping(2, 0, true); },
         false,
         {0, 1},
         {true, true},
         0b00},
        {"routing list entry 1 (device channel 0) for output 1",
         [](InterfaceZSA& h) { return h.setChannelMappingFromList(1, 1, false); },
         true,
         {-1, 0},
         {true, false},
         0b01},
        {"routing list entry 0 (none) for output 0",
         [](InterfaceZSA& h) { return h.setChannelMappingFromList(0, 0, false); },
         true,
         {-1, 1},
         {false, true},
         0b01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh selection binds host channel n to device channel n.
        ASSERT_TRUE(host.selectDevice(one, false));
        ASSERT_EQ(host.outputChannelMap, (std::vector<int>{0, 1}));
        ASSERT_TRUE(deviceChannelEnabled(one, 0) && deviceChannelEnabled(one, 1));
        EXPECT_EQ(c.change(host), c.result);
        EXPECT_EQ(host.outputChannelMap, c.map);
        EXPECT_EQ(deviceChannelEnabled(one, 0), c.deviceEnabled[0]);
        EXPECT_EQ(deviceChannelEnabled(one, 1), c.deviceEnabled[1]);
        EXPECT_EQ(hostOutputMask(host), c.hostMask);
        // Back to the identity for the next case.
        host.setChannelMapping(0, 0, true);
        // The order works from any row's result. From {-1, 0} the first call takes channel 0 back
        // from output 1, giving {0, -1}, and this one then completes {0, 1}. The host stores the
        // map of a device it leaves, so a map left changed could turn up again later.
        host.setChannelMapping(1, 1, true);
    }
    // Closed, a device has no channels: every binding becomes none.
    host.currentDevice->close();
    // The request is accepted although it cannot be met: output 0 is stored as unbound, while
    // output 1, which the call does not name, keeps its channel.
    EXPECT_TRUE(host.setChannelMapping(0, 1, true));
    EXPECT_EQ(host.outputChannelMap, (std::vector<int>{-1, 1}));
}

TEST(AudioDeviceRouting, InputsAreBoundAndEnabledLikeOutputs) {
    drainDeviceEvents();
    InterfaceZSA host(2, 2);
    auto audio = std::make_unique<ZSA::TEST::ScriptedAudioDriver>(&host);
    // The host takes over the driver below, and the raw pointers stay usable because the driver
    // object itself does not move, only its ownership.
    ZSA::TEST::ScriptedAudioDevice* stereo = audio->addDevice("Stereo", 2, 2);
    ZSA::TEST::ScriptedAudioDevice* mono = audio->addDevice("Mono", 2, 1);
    host.audioDrivers.push_back(std::move(audio));
    host.instrument = new RecordingInstrument(&host, 0);
    ASSERT_TRUE(host.init());
    auto inputEnabled = [](ZSA::TEST::ScriptedAudioDevice* d, unsigned c) {
        // Starts false, so a channel the device does not report on counts as disabled.
        bool enabled = false;
        d->isInputChannelEnabled(c, enabled);
        return enabled;
    };
    auto inputMask = [&host] { return host.userInputMasks.empty() ? 0u : host.userInputMasks[0]; };

    ASSERT_TRUE(host.selectDevice(stereo, false));
    EXPECT_EQ(host.inputChannelMap, (std::vector<int>{0, 1}));
    EXPECT_TRUE(inputEnabled(stereo, 0) && inputEnabled(stereo, 1));
    // The last argument is false for inputs here and true for outputs. Input 0 takes device
    // channel 1 from input 1, exactly as with outputs.
    EXPECT_TRUE(host.setChannelMapping(0, 1, false));
    EXPECT_EQ(host.inputChannelMap, (std::vector<int>{1, -1}));
    EXPECT_FALSE(inputEnabled(stereo, 0));
    EXPECT_TRUE(inputEnabled(stereo, 1));
    EXPECT_EQ(inputMask(), 0b10u);
    // List entry 1 is device input 0.
    EXPECT_TRUE(host.setChannelMappingFromList(1, 1, true));
    EXPECT_EQ(host.inputChannelMap, (std::vector<int>{1, 0}));
    EXPECT_TRUE(inputEnabled(stereo, 0) && inputEnabled(stereo, 1));
    EXPECT_EQ(inputMask(), 0u);
    // The outputs are left alone.
    EXPECT_EQ(host.outputChannelMap, (std::vector<int>{0, 1}));

    // A device with one input: host input 1 has nothing to bind to.
    ASSERT_TRUE(host.selectDevice(mono, false));
    // The map {1, 0} made for the other device is not carried over: a device without a stored map
    // starts from the identity, cut to the channels it has.
    EXPECT_EQ(host.inputChannelMap, (std::vector<int>{0, -1}));
    EXPECT_TRUE(inputEnabled(mono, 0));
    // Bit 1 is set so that the instrument does not treat host input 1 as connected.
    EXPECT_EQ(inputMask(), 0b10u);
    host.exit();
    drainDeviceEvents();
}

TEST_F(AudioDeviceSelection, SelectionOpensRoutesNegotiatesAndStarts) {
    RecordingListener listener;
    host.addDeviceListener(&listener);
    // Set before the selection to show that the host adopts the rate the device already runs at
    // instead of imposing its own.
    three->rate = 96000;
    ASSERT_TRUE(host.selectAndStartDevice(three));
    EXPECT_TRUE(three->isRunning());
    EXPECT_EQ(host.getDeviceName(), "Three");
    EXPECT_EQ(host.getDriverName(), "Scripted");
    EXPECT_EQ(host.deviceRate, 96000u);
    EXPECT_EQ(host.outputChannelMap, (std::vector<int>{0, 1}));
    drainDeviceEvents();
    EXPECT_EQ(listener.ids, (std::vector<uint32_t>{InterfaceZSA::eventDeviceChanged}));

    // Switching keeps the map of the device left behind and closes it.
    ASSERT_TRUE(host.setChannelMapping(0, 3, true));
    ASSERT_TRUE(host.selectDevice(two, true));
    EXPECT_FALSE(three->isOpen());
    // The map is stored as one value for each host channel, under the driver name, the device name
    // and the channel index. The change to 3 was not saved explicitly; leaving the device is
    // enough.
    EXPECT_EQ(storedNumber("AB2 OutputChannel Scripted Three 0"), 3);
    EXPECT_EQ(storedNumber("AB2 OutputChannel Scripted Three 1"), 1);
    EXPECT_TRUE(two->isRunning());

    // A device that does not open leaves none current and every channel unbound.
    one->openRefused = true;
    EXPECT_FALSE(host.selectDevice(one, true));
    EXPECT_TRUE(host.hasNoDevice());
    EXPECT_FALSE(two->isOpen());
    EXPECT_EQ(host.outputChannelMap, (std::vector<int>{-1, -1}));
    // Not listed: refused, nothing changes.
    ZSA::TEST::ScriptedAudioDevice stray(nullptr, "Stray", 2);
    // The refusal comes before anything is closed or unbound, since the device is looked up among
    // the listed ones first.
    EXPECT_FALSE(host.selectDevice(&stray, true));
    host.removeDeviceListener(&listener);
}

TEST_F(AudioDeviceSelection, RateAndBlockSizeChangesStopAndRestartTheDevice) {
    ASSERT_TRUE(host.selectAndStartDevice(two));
    ASSERT_EQ(two->rate, 48000u);
    EXPECT_TRUE(host.selectSampleRate(96000));
    EXPECT_EQ(two->rate, 96000u);
    EXPECT_EQ(host.deviceRate, 96000u);
    EXPECT_TRUE(two->isRunning());
    // Refused: the previous rate comes back, on the device and in the engine.
    EXPECT_FALSE(host.setSampleRate(22050));
    EXPECT_EQ(two->rate, 96000u);
    EXPECT_EQ(host.deviceRate, 96000u);
    EXPECT_EQ(two->requestedRates.back(), 96000u);
    EXPECT_TRUE(two->isRunning());

    // The scripted device takes a block size only while stopped: the host stops it around the change.
    host.setBlockSize(128);
    EXPECT_EQ(two->blockSize, 128u);
    EXPECT_TRUE(two->isRunning());
    unsigned frames = 0;
    EXPECT_TRUE(host.getBlockSize(frames));
    EXPECT_EQ(frames, 128u);
}

// Every row begins with the device at 48000 Hz and 256 frames and stores a block size of 128. The
// last column lists the rates the host asked the device for, in order, so a needless or missing
// request fails as well as a wrong result.
TEST_F(AudioDeviceSelection, StartUpAppliesTheStoredRateAndBlockSize) {
    struct Case {
        const char* what;
        std::optional<int32_t> olderRate;
        std::optional<int32_t> rate;
        bool adjustable;
        unsigned expectedRate;
        unsigned expectedBlock;
        std::vector<unsigned> asked;
    };
    // In the first row both rate values exist and only 96000 is requested, so the older value wins
    // outright and 44100 is never tried. A block size of 128 is stored in every row, but only the
    // adjustable device leaves 256 for it.
    const Case cases[] = {
        {"the older rate value first, then deleted", 96000, 44100, false, 96000, 256, {96000}},
        // The refusal puts 48000 back; the start-up path then asks for the previous rate once more.
        {"a refused rate keeps the previous one",
         std::nullopt,
         22050,
         false,
         48000,
         256,
         {22050, 48000, 48000}},
        {"a stored 0 means 44100", std::nullopt, 0, false, 44100, 256, {44100}},
        {"nothing stored means 44100", std::nullopt, std::nullopt, false, 44100, 256, {44100}},
        {"an adjustable block size takes the stored one", std::nullopt, 48000, true, 48000, 128, {48000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The device keeps its state from one row to the next, so the rate, block size and request
        // log are put back before each load.
        two->rate = 48000;
        two->blockSize = 256;
        two->blockSizeAdjustable = c.adjustable;
        two->requestedRates.clear();
        storeText("AB2 AudioDevice", "Scripted Two");
        // Both values are deleted first because a row without a rate must find none at all, which
        // is a different case from a stored 0.
        GP::Registry::deleteValue("AB2 SampleRate", 0);
        GP::Registry::deleteValue("AB2 AudioSampleRate", 0);
        if (c.olderRate) storeNumber("AB2 SampleRate", *c.olderRate);
        if (c.rate) storeNumber("AB2 AudioSampleRate", *c.rate);
        storeNumber("AB2 AudioBlockSize", 128);
        // The stored device value is empty while the device opens.
        std::optional<std::string> duringOpen;
        two->onOpen = [&](ZSA::TEST::ScriptedAudioDevice&) { duringOpen = storedText("AB2 AudioDevice"); };

        EXPECT_TRUE(host.loadAudioSettings());
        // Compared with a string inside the optional, so this fails both when the stored name was
        // still there and when the device was never opened and the hook left the optional unset.
        EXPECT_EQ(duringOpen, std::string());
        EXPECT_EQ(storedText("AB2 AudioDevice"), "Scripted Two");
        EXPECT_TRUE(two->isRunning());
        EXPECT_EQ(two->requestedRates, c.asked);
        EXPECT_EQ(two->rate, c.expectedRate);
        EXPECT_EQ(host.deviceRate, c.expectedRate);
        EXPECT_EQ(two->blockSize, c.expectedBlock);
        EXPECT_EQ(storedHex("AB2 SampleRate"), "");
        EXPECT_TRUE(host.isProcessingActive());
        // The hook refers to duringOpen, which ends with this pass of the loop. Left in place, it
        // would write to a dead variable the next time the device opens.
        two->onOpen = {};
    }
}

// Whether the device is missing or refuses to open, the load returns false and leaves no device
// current, but the stored name survives. A device that is merely switched off today is therefore
// found again at a later start.
TEST_F(AudioDeviceSelection, AStoredDeviceThatIsAbsentOrRefusesIsKeptForTheNextStart) {
    struct Case {
        const char* key;
        bool refuses;
    };
    for (const Case c : {Case{"Scripted Gone", false}, Case{"Scripted One", true}, Case{"", false}}) {
        SCOPED_TRACE(c.key);
        one->openRefused = c.refuses;
        storeText("AB2 AudioDevice", c.key);
        // The MIDI settings and the delay compensation load all the same.
        storeNumber("AB2 MasterDelayComp", 40);
        // Set to 0 so that the 40 checked below can only come from the stored value.
        host.setDelayCompensation(0);
        EXPECT_FALSE(host.loadAudioSettings());
        EXPECT_EQ(host.getDelayCompensation(), 40);
        EXPECT_TRUE(host.hasNoDevice());
        EXPECT_EQ(storedText("AB2 AudioDevice"), c.key);
        EXPECT_FALSE(host.isProcessingActive() && host.suspendCount.load() != 0);
        // A failed load must also give back any suspension it took; one left over would keep the
        // host silent after a device is chosen later.
        EXPECT_EQ(host.suspendCount.load(), 0);
    }
}

// The marker holds the name of the last device tried. A probe starts after the marked device,
// writes each name before opening that device, and removes the marker when it returns.
TEST_F(AudioDeviceSelection, TheProbeResumesAfterTheMarkedDevice) {
    struct Case {
        const char* what;
        const char* marker;
        std::vector<std::string> refusing;
        bool addDigidesign;
        std::vector<std::string> tried;
        const char* current;
        // The last attempt failed and the device current before the probe is selected again.
        bool reselects = false;
    };
    // Device Two is current before every row, which explains the last column: where nothing is
    // left to try, Two simply stays. In the second row One and Two refuse and the probe stops at
    // Three. With the marker on Two and Three refusing, the list ends, and Two is opened once more
    // as the device to fall back on.
    const Case cases[] = {
        {"no marker: the first device that runs", nullptr, {}, false, {"One"}, "One"},
        {"failures move on to the next", nullptr, {"One", "Two"}, false, {"One", "Two", "Three"}, "Three"},
        {"marker on the second of three: only the third", "Two", {}, false, {"Three"}, "Three"},
        {"marker on the last: none", "Three", {}, false, {}, "Two"},
        {"a marker that names no device: none", "Gone", {}, false, {}, "Two"},
        {"the last attempt fails: the previous device again",
         "Two",
         {"Three"},
         false,
         {"Three", "Two"},
         "Two",
         true},
        {"never the Digidesign driver", "Three", {}, true, {}, "Two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hooks from the previous row refer to that row's vectors, which are gone by now, so they
        // must be cleared before the selection below opens a device.
        for (auto* d : {one, two, three}) {
            d->openRefused = false;
            d->onOpen = {};
        }
        // Done before the hooks are set, so this opening does not appear in the tried list.
        ASSERT_TRUE(host.selectAndStartDevice(two));
        ZSA::TEST::ScriptedAudioDevice* digidesign = nullptr;
        // Announced last, so with the marker on Three it is the only candidate left. It gets no
        // hook; an attempt on it would show in the current device's name instead.
        if (c.addDigidesign) digidesign = audioDriver->addDevice("ASIO Digidesign Driver 7", 2);
        GP::Registry::deleteValue("AB2 ProblematicStartupDevice", 0);
        if (c.marker) storeText("AB2 ProblematicStartupDevice", c.marker);

        std::vector<std::string> tried, markers;
        for (auto* d : {one, two, three}) {
            d->openRefused = std::find(c.refusing.begin(), c.refusing.end(), d->name) != c.refusing.end();
            // The hook runs even for an open that is then refused, which is how One and Two get
            // into the list in the second row. It reads the marker at that moment, the value a
            // start after a hang would find.
            d->onOpen = [&](ZSA::TEST::ScriptedAudioDevice& opened) {
                tried.push_back(opened.name);
                markers.push_back(storedText("AB2 ProblematicStartupDevice").value_or("(none)"));
            };
        }
        host.probeDevices("Scripted");
        EXPECT_EQ(tried, c.tried);
        // Written before each attempt, so a probe that never returns names the device it was trying.
        for (std::size_t i = 0; i < tried.size(); ++i)
            if (!(c.reselects && i + 1 == tried.size())) {
                EXPECT_EQ(markers[i], tried[i]);
            }
        EXPECT_EQ(host.getDeviceName(), c.current);
        EXPECT_EQ(storedHex("AB2 ProblematicStartupDevice"), "");
        // Taken out again so that the next row sees three devices.
        if (digidesign) audioDriver->unplug(digidesign);
    }
    // A driver with no devices probes nothing and leaves the marker alone.
    storeText("AB2 ProblematicStartupDevice", "Two");
    host.probeDevices("ASIO");
    EXPECT_EQ(storedText("AB2 ProblematicStartupDevice"), "Two");
}

// The order in which devices were announced decides both the list shown to the user and the
// sequence of the probe, so the two are tested together.
TEST_F(AudioDeviceSelection, DriverAndDeviceNamesAndTheProbeInAnnouncementOrder) {
    std::vector<std::string> drivers;
    host.getDriverNames(drivers);
    EXPECT_EQ(drivers, (std::vector<std::string>{"Scripted"}));
    InterfaceZSA::DeviceNameList devices;
    host.getDeviceNames(devices, "Scripted");
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0], std::make_pair(static_cast<ZSA::AudioDevice*>(one), std::string("One")));
    EXPECT_EQ(devices[1].second, "Two");
    EXPECT_EQ(devices[2].second, "Three");
    host.getDeviceNames(devices, "");
    EXPECT_EQ(devices.size(), 3u);
    // The list is replaced, not extended: a driver name that matches nothing clears the three
    // entries of the call before.
    host.getDeviceNames(devices, "Jack");
    EXPECT_TRUE(devices.empty());

    // A device plugged in again comes last, wherever its new object lies in memory.
    audioDriver->unplug(one);
    // The fixture's pointer has to follow the new object, because the later checks and hooks reach
    // the device through it.
    one = audioDriver->addDevice("One", 2);
    host.getDeviceNames(devices, "Scripted");
    std::vector<std::string> names;
    for (const auto& entry : devices)
        names.push_back(entry.second);
    EXPECT_EQ(names, (std::vector<std::string>{"Two", "Three", "One"}));
    EXPECT_EQ(devices[2].first, static_cast<ZSA::AudioDevice*>(one));

    // The probe follows the same order: after "Two" come "Three" and then the replugged "One".
    std::vector<std::string> tried;
    for (auto* d : {one, two, three})
        d->onOpen = [&tried](ZSA::TEST::ScriptedAudioDevice& opened) { tried.push_back(opened.name); };
    // With the order Two, Three, One and the marker on Two, the probe tries Three, is refused, and
    // goes on to One. An order by address or by name could skip One or reach it too early.
    three->openRefused = true;
    storeText("AB2 ProblematicStartupDevice", "Two");
    host.probeDevices("Scripted");
    EXPECT_EQ(tried, (std::vector<std::string>{"Three", "One"}));
    EXPECT_EQ(host.currentDevice->getDevice(), one);
}

TEST_F(AudioDeviceSelection, AnUnpluggedDeviceComesBackWithItsStoredMap) {
    RecordingListener listener;
    host.addDeviceListener(&listener);
    ASSERT_TRUE(host.selectAndStartDevice(three));
    ASSERT_TRUE(host.setChannelMapping(0, 3, true));
    ASSERT_TRUE(host.setChannelMapping(1, 2, true));

    audioDriver->unplug(three);
    // Cleared so that nothing uses the unplugged object; from here on the device is reached
    // through the pointer called back.
    three = nullptr;
    EXPECT_TRUE(host.hasNoDevice());
    // The name outlives the device and is what the returning one is recognised by.
    EXPECT_EQ(host.getDeviceName(), "Three");
    EXPECT_EQ(storedNumber("AB2 OutputChannel Scripted Three 0"), 3);
    EXPECT_EQ(storedNumber("AB2 OutputChannel Scripted Three 1"), 2);

    // Adding a device of the same name under the same driver is enough: without a further call the
    // host makes it current, opens it, sets its rate, restores the map and starts it.
    ZSA::TEST::ScriptedAudioDevice* back = audioDriver->addDevice("Three", 4, 2);
    EXPECT_EQ(host.currentDevice->getDevice(), back);
    EXPECT_TRUE(back->isRunning());
    EXPECT_EQ(back->rate, host.deviceRate);
    EXPECT_EQ(host.outputChannelMap, (std::vector<int>{3, 2}));
    // The enables are worked out again from the restored map {3, 2}, so the new object's first two
    // channels, which no host output uses, are off.
    EXPECT_FALSE(deviceChannelEnabled(back, 0));
    EXPECT_FALSE(deviceChannelEnabled(back, 1));
    EXPECT_TRUE(deviceChannelEnabled(back, 2));
    EXPECT_TRUE(deviceChannelEnabled(back, 3));

    // It plays: host output 0 on device channel 3, output 1 on 2, the others silent.
    std::vector<float> first(4, -1.0f);
    // The values start at -1, so a channel the host failed to write can be told apart from one it
    // silenced with 0.
    back->afterBlock = [&first](ZSA::TEST::ScriptedAudioDevice& d) {
        for (unsigned c = 0; c < 4; ++c)
            first[c] = d.outputBuffers[c][0];
    };
    // The two times are in microseconds and 5333 apart, the length of 256 frames at 48000 Hz.
    ASSERT_TRUE(back->playBlock(1000000, 1005333));
    EXPECT_EQ(first, (std::vector<float>{0.0f, 0.0f, recorder->level, recorder->level}));

    drainDeviceEvents();
    // The restart on return adds no second eventDeviceChanged: listeners hear of one selection,
    // one removal and one arrival.
    EXPECT_EQ(listener.ids,
              (std::vector<uint32_t>{InterfaceZSA::eventDeviceChanged, InterfaceZSA::eventAudioDeviceRemoved,
                                     InterfaceZSA::eventAudioDeviceAdded}));
    host.removeDeviceListener(&listener);
}

// The test saves, changes each saved setting to something else, loads, and checks that each one is
// back: device, rate, channel map, MIDI port with its id, and delay compensation.
TEST_F(AudioDeviceSelection, WhatASaveStoresTheNextStartRestores) {
    ports->addPort(PLATFORM::MidiDirection::input, "Keys");
    midiDriver->enumerateDevices();
    std::vector<LockedMidiDevice*> records;
    host.getMidiDevices(records);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_TRUE(records[0]->open() && records[0]->start());
    records[0]->setPortId(6);
    ASSERT_TRUE(host.selectAndStartDevice(three));
    ASSERT_TRUE(host.setSampleRate(96000));
    ASSERT_TRUE(host.setChannelMapping(0, 3, true));
    ASSERT_TRUE(host.setChannelMapping(1, 2, true));
    host.setDelayCompensation(25);
    host.saveSettings();

    // Everything elsewhere, as on another day.
    ASSERT_TRUE(host.selectAndStartDevice(one));
    // The port must be stopped, closed and without its id here; otherwise the checks after the
    // load would pass even if nothing had been restored.
    records[0]->stop();
    records[0]->close();
    records[0]->setPortId(-1);
    host.setDelayCompensation(0);

    EXPECT_TRUE(host.loadAudioSettings());
    // Selecting One in between did not replace the stored device name, so the load returns to
    // Three, the device current when the settings were saved.
    EXPECT_EQ(host.currentDevice->getDevice(), three);
    EXPECT_TRUE(three->isRunning());
    EXPECT_FALSE(one->isOpen());
    EXPECT_EQ(three->rate, 96000u);
    EXPECT_EQ(host.deviceRate, 96000u);
    EXPECT_EQ(host.outputChannelMap, (std::vector<int>{3, 2}));
    EXPECT_TRUE(records[0]->isStarted());
    EXPECT_EQ(records[0]->getPortId(), 6);
    EXPECT_EQ(host.getDelayCompensation(), 25);
}

TEST_F(AudioDeviceSelection, ANoteInTheFirstBlockOfAFreshlyStartedDeviceIsPlayed) {
    ASSERT_TRUE(host.selectAndStartDevice(two));
    MidiEvent event = MidiEvent::midiMessage(0x90, 60, 100);
    // The block below starts at 1000000 microseconds, so the note lies 1000 microseconds into it:
    // 48 frames at 48000 Hz, the offset expected.
    event.timeMicroseconds = 1000000 + 1000;
    // The note arrives after the start but before any block has been played. It must wait for
    // block 0, so starting a device may not throw away input that comes in before its first
    // callback.
    host.midiEventReceived(nullptr, event);
    ASSERT_TRUE(two->playBlock(1000000, 1005333));
    const std::vector<SeenEvent> expected{{0, 48, 0x90, 60}};
    EXPECT_EQ(recorder->events(), expected);
}

} // namespace
} // namespace OV::AB::TEST
