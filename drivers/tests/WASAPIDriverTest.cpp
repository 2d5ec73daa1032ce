// The WASAPI drivers over scripted endpoints: grouping by adapter and endpoint name, not-present
// endpoints with and without a device interface, the listed devices and what the engine hears, default
// reports, and the two drivers' shutdowns; the notification sink with the test driving its timer: arrivals
// settled after the countdown, devices unlisted and relisted by state changes, default changes.
#include "drivers/wasapi/WASAPIDriver_ZSA.h"

#include "drivers/AudioEngine_ZSA.h"
#include "drivers/wasapi/WASAPINotificationCatcher_ZSA.h"
#include "platform/audio/ScriptedAudioEndpoints.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace OV::ZSA {
namespace {

using namespace OV::PLATFORM;

class LoggingEngine : public AudioEngine {
public:
    void processAudio(AudioDevice*, const AB::AudioBlock&, int64_t, AB::AudioBlock&, int64_t) override {}
    void sysExReceived(MidiDevice*, const AB::MidiSysExEventPtr&) override {}
    void midiEventReceived(MidiDevice*, const AB::MidiEvent&) override {}
    void sampleRateChanged(AudioDevice*, unsigned) override {}
    void blockSizeChanged(AudioDevice*, unsigned) override {}
    void audioDeviceAdded(AudioDevice* d) override { log.push_back("+" + d->getName()); }
    void audioDeviceRemoved(AudioDevice* d) override { log.push_back("-" + d->getName()); }
    void defaultDeviceChanged(AudioDevice* d) override { log.push_back("default " + d->getName()); }
    void midiDeviceAdded(MidiDevice*) override {}
    void midiDeviceRemoved(MidiDevice*) override {}
    bool getNumOutputChannels(int& n) override { return n = 2, true; }
    bool getNumInputChannels(int& n) override { return n = 2, true; }
    bool getOutputChannelName(unsigned, std::string& name) override { return name = "Out", true; }
    bool getInputChannelName(unsigned, std::string& name) override { return name = "In", true; }
    std::vector<std::string> log;
};

struct Endpoint {
    const char16_t* id;
    const char* adapter;
    const char* name;
    AudioFlow flow;
    uint32_t state;
};

std::shared_ptr<ScriptedAudioEndpoints> provider(const std::vector<Endpoint>& endpoints) {
    auto p = std::make_shared<ScriptedAudioEndpoints>();
    for (const Endpoint& e : endpoints) {
        ScriptedEndpointScript script;
        script.id = e.id;
        script.adapterName = e.adapter;
        script.endpointName = e.name;
        script.flow = e.flow;
        script.state = e.state;
        p->add(script);
    }
    return p;
}

WASAPIDriver::ProviderFactory giving(std::shared_ptr<AudioEndpointProvider> p) {
    return [p](bool) { return p; };
}

// Each device as "adapter: render names | capture names", in list order.
std::vector<std::string> layout(WASAPIDriver& driver) {
    std::vector<std::string> out;
    std::lock_guard<std::recursive_mutex> hold(driver.deviceListLock);
    for (auto* item : driver.devices) {
        auto* device = static_cast<WASAPIDevice*>(item->device());
        std::string text = device->getName() + ":";
        for (const WASAPIEndpoint& e : device->renderEndpoints)
            text += " " + e.endpointName;
        text += " |";
        for (const WASAPIEndpoint& e : device->captureEndpoints)
            text += " " + e.endpointName;
        out.push_back(text);
    }
    return out;
}

constexpr AudioFlow R = AudioFlow::render;
constexpr AudioFlow C = AudioFlow::capture;
constexpr uint32_t A = DEVICE_STATE_ACTIVE;
constexpr uint32_t U = DEVICE_STATE_UNPLUGGED;
constexpr uint32_t N = DEVICE_STATE_NOTPRESENT;
constexpr uint32_t D = DEVICE_STATE_DISABLED;

TEST(WASAPIDriver, NamesFollowTheMode) {
    LoggingEngine engine;
    EXPECT_EQ(WASAPIDriver(&engine, false).getName(), "WASAPI (Shared Mode)");
    EXPECT_EQ(WASAPIDriver(&engine, true).getName(), "WASAPI (Exclusive Mode)");
    EXPECT_TRUE(WASAPIDriver::makerHardwareAdapters().empty());
}

TEST(WASAPIDriver, EndpointsAreGroupedByAdapterInNameOrder) {
    struct Case {
        const char* what;
        std::vector<Endpoint> endpoints;
        std::vector<std::string> devices;
    };
    const std::vector<Case> cases{
        {"speakers, headphones and a microphone are one device",
         {{u"s", "Onboard", "Speakers", R, A},
          {u"m", "Onboard", "Microphone", C, A},
          {u"h", "Onboard", "Headphones", R, U}},
         {"Onboard: Headphones Speakers | Microphone"}},
        {"two adapters of the same name merge, in the order of their first endpoints",
         {{u"a1", "USB Audio", "Line 2", R, A},
          {u"b1", "Studio", "Out", R, A},
          {u"a2", "USB Audio", "Line 1", R, A},
          {u"a3", "USB Audio", "Line 2", C, A}},
         {"USB Audio: Line 1 Line 2 | Line 2", "Studio: Out |"}},
        {"byte-wise names: a shorter name first, upper case before lower case",
         {{u"1", "X", "Outb", R, A}, {u"2", "X", "Out", R, A}, {u"3", "X", "OutB", R, A}},
         {"X: Out OutB Outb |"}},
        {"active endpoints come first: an adapter seen first unplugged is listed after",
         {{u"u", "Later", "Jack", R, U}, {u"x", "First", "Out", R, A}},
         {"First: Out |", "Later: Jack |"}},
        {"endpoints without an adapter name, an endpoint name or an id are skipped",
         {{u"1", "", "Out", R, A}, {u"2", "Y", "", R, A}, {u"", "Y", "Out", R, A}, {u"3", "Y", "In", C, A}},
         {"Y: | In"}},
        {"disabled endpoints are not enumerated", {{u"1", "Z", "Out", R, D}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoggingEngine engine;
        WASAPIDriver driver(&engine, false, giving(provider(c.endpoints)));
        ASSERT_TRUE(driver.initialize());
        EXPECT_EQ(layout(driver), c.devices);
        std::vector<std::string> added;
        for (const std::string& d : c.devices)
            added.push_back("+" + d.substr(0, d.find(':')));
        EXPECT_EQ(engine.log, added);
        driver.shutdown();
    }
}

TEST(WASAPIDriver, NotPresentEndpointsCountOnlyWithADeviceInterface) {
    LoggingEngine engine;
    auto p = provider({{u"live", "Card", "Speakers", R, A},
                       {u"gone", "Card", "Headphones", R, N},
                       {u"back", "Card", "Line In", C, N},
                       {u"ghost", "Old Card", "Speakers", R, N}});
    // "gone" is a render endpoint: the capture list does not hold it.
    p->scriptInterfaces({u"live"}, {u"back", u"gone"});
    WASAPIDriver driver(&engine, true, giving(p));
    ASSERT_TRUE(driver.initialize());
    EXPECT_EQ(layout(driver), (std::vector<std::string>{"Card: Speakers |"}));
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+Card"}));
    EXPECT_TRUE(driver.containsEndpoint(u"live"));
    EXPECT_FALSE(driver.containsEndpoint(u"back"));
    // The not-present endpoint with an interface forms a second, unlisted device of the same adapter.
    auto& sink = WASAPIDriver::IMMNotificationCatcher::instance();
    {
        std::lock_guard<std::recursive_mutex> hold(sink.mutex);
        ASSERT_EQ(sink.exclusiveDevices.size(), 2u);
        EXPECT_EQ(sink.exclusiveDriver, &driver);
        WASAPIDevice* unlisted = sink.exclusiveDevices[1];
        EXPECT_FALSE(unlisted->isUsable());
        EXPECT_EQ(unlisted->getName(), "Card");
        ASSERT_EQ(unlisted->captureEndpoints.size(), 1u);
        EXPECT_EQ(unlisted->captureEndpoints[0].id, u"back");
        EXPECT_TRUE(unlisted->renderEndpoints.empty());
        EXPECT_TRUE(sink.registered);
    }
    // The shutdown deletes the unlisted device too (a leak otherwise) and the engine hears only of the
    // listed one.
    driver.shutdown();
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+Card", "-Card"}));
    EXPECT_TRUE(sink.isShutDown());
    EXPECT_FALSE(sink.registered);
}

TEST(WASAPIDriver, ADefaultIsReportedOnlyForAListedEndpoint) {
    LoggingEngine engine;
    WASAPIDriver driver(
        &engine, false,
        giving(provider({{u"s", "Onboard", "Speakers", R, A}, {u"m", "Onboard", "Mic", C, A}})));
    ASSERT_TRUE(driver.initialize());
    driver.reportDefaultDevice(u"m");
    driver.reportDefaultDevice(u"unknown");
    driver.reportDefaultDevice(u"M"); // ids compare exactly
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+Onboard", "default Onboard"}));
    driver.shutdown();
}

TEST(WASAPIDriver, WithoutAProviderNothingIsCreated) {
    LoggingEngine engine;
    WASAPIDriver driver(&engine, false, [](bool) { return std::shared_ptr<AudioEndpointProvider>(); });
    EXPECT_FALSE(driver.initialize());
    EXPECT_EQ(driver.deviceCount(), 0u);
    driver.shutdown();
    EXPECT_TRUE(engine.log.empty());
}

TEST(WASAPIDriver, OneShutdownAfterTheOthersDeletesOnlyItsOwnDevices) {
    LoggingEngine engine;
    auto shared = provider({{u"d", "ALSA Default", "Output", R, A}, {u"n", "ALSA Default", "Input", C, N}});
    shared->scriptInterfaces({}, {u"n"});
    auto exclusive = provider({{u"hw0", "HDA Intel", "ALC892 Analog", R, A}, {u"hw1", "USB", "Out", R, A}});
    WASAPIDriver sharedDriver(&engine, false, giving(shared));
    WASAPIDriver exclusiveDriver(&engine, true, giving(exclusive));
    ASSERT_TRUE(sharedDriver.initialize());
    ASSERT_TRUE(exclusiveDriver.initialize());
    exclusiveDriver.shutdown();
    EXPECT_EQ(engine.log,
              (std::vector<std::string>{"+ALSA Default", "+HDA Intel", "+USB", "-HDA Intel", "-USB"}));
    // The shared driver's listed device lives on, and is its own to delete.
    ASSERT_EQ(sharedDriver.deviceCount(), 1u);
    EXPECT_EQ(sharedDriver.findDevice(u"d")->getName(), "ALSA Default");
    EXPECT_EQ(layout(sharedDriver), (std::vector<std::string>{"ALSA Default: Output |"}));
    sharedDriver.shutdown();
    EXPECT_EQ(engine.log.back(), "-ALSA Default");
    EXPECT_EQ(sharedDriver.deviceCount(), 0u);
    // A new round in the same process starts clean.
    WASAPIDriver again(&engine, false, giving(shared));
    ASSERT_TRUE(again.initialize());
    EXPECT_FALSE(WASAPIDriver::IMMNotificationCatcher::instance().isShutDown());
    EXPECT_EQ(again.deviceCount(), 1u);
    again.shutdown();
}

// A shared driver over a scripted provider that starts empty; the test adds endpoints, sends the
// notifications a hot-plug brings and drives the timer.
class WASAPINotifications : public ::testing::Test {
protected:
    using Sink = WASAPIDriver::IMMNotificationCatcher;
    void SetUp() override {
        // The device-node watch follows the test's own folder in place of /dev/snd.
        sink().watchFolder = nodes.path().string();
        ASSERT_TRUE(driver.initialize());
    }
    void TearDown() override {
        driver.shutdown();
        sink().watchFolder = "/dev/snd";
    }
    // An adapter with speakers, headphones and a microphone arrives, each endpoint with its two
    // notifications.
    void plugHeadset() {
        for (const Endpoint& e : {Endpoint{u"hs-spk", "USB Headset", "Speakers", R, A},
                                  Endpoint{u"hs-hp", "USB Headset", "Headphones", R, A},
                                  Endpoint{u"hs-mic", "USB Headset", "Microphone", C, A}}) {
            ScriptedEndpointScript script;
            script.id = e.id;
            script.adapterName = e.adapter;
            script.endpointName = e.name;
            script.flow = e.flow;
            endpoints.push_back(p->add(script));
            sink().onDeviceAdded(e.id);
            sink().onDeviceStateChanged(e.id, A);
        }
        sink().flush();
    }
    void tick() {
        sink().timerTick();
        sink().flush();
    }
    void setState(std::size_t endpoint, uint32_t state) {
        endpoints[endpoint]->setState(state);
        sink().onDeviceStateChanged(endpoints[endpoint]->script.id, state);
        sink().flush();
    }
    static Sink& sink() { return Sink::instance(); }

    TESTING::TempFolder nodes{"ov-snd"};
    LoggingEngine engine;
    std::shared_ptr<ScriptedAudioEndpoints> p = std::make_shared<ScriptedAudioEndpoints>();
    WASAPIDriver driver{&engine, false, giving(p)};
    std::vector<std::shared_ptr<ScriptedAudioEndpoint>> endpoints;
};

TEST_F(WASAPINotifications, ArrivingEndpointsBecomeOneDeviceAtTheFourthTickAfterTheLast) {
    plugHeadset();
    for (int t = 1; t <= 3; ++t) {
        tick();
        EXPECT_EQ(driver.deviceCount(), 0u) << "tick " << t;
    }
    tick();
    EXPECT_EQ(layout(driver), (std::vector<std::string>{"USB Headset: Headphones Speakers | Microphone"}));
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+USB Headset"}));
    tick();
    tick();
    EXPECT_EQ(driver.deviceCount(), 1u);
    // A hardware change alone (the /dev/snd watch) also leads to one rescan, which finds nothing new.
    sink().onDeviceChange();
    for (int t = 0; t < 4; ++t)
        tick();
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+USB Headset"}));
}

TEST_F(WASAPINotifications, RemovalUnlistsTheDeviceAndItsReturnRelistsTheSameObject) {
    plugHeadset();
    for (int t = 0; t < 4; ++t)
        tick();
    AudioDevice* listed = driver.findDevice(u"hs-mic");
    ASSERT_NE(listed, nullptr);
    // A jack pulled: the device stays listed.
    setState(1, U);
    EXPECT_EQ(driver.findDevice(u"hs-hp"), listed);
    setState(1, A);
    // The adapter removed: every endpoint not present.
    for (std::size_t e = 0; e < 3; ++e)
        setState(e, N);
    EXPECT_EQ(driver.deviceCount(), 0u);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+USB Headset", "-USB Headset"}));
    // Back again: the same device object, listed once.
    for (std::size_t e = 0; e < 3; ++e)
        setState(e, A);
    EXPECT_EQ(driver.findDevice(u"hs-spk"), listed);
    EXPECT_EQ(driver.deviceCount(), 1u);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+USB Headset", "-USB Headset", "+USB Headset"}));
}

TEST_F(WASAPINotifications, DefaultChanges) {
    plugHeadset();
    // To a render endpoint of a device not yet built: reported after the rescan built it.
    sink().onDefaultDeviceChanged(R, 1, u"hs-hp");
    // Other roles and empty ids are dropped.
    sink().onDefaultDeviceChanged(R, 0, u"hs-spk");
    sink().onDefaultDeviceChanged(R, 1, u"");
    sink().flush();
    tick();
    EXPECT_TRUE(engine.log.empty());
    for (int t = 0; t < 3; ++t)
        tick();
    tick(); // the rescan's own default-changed task
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+USB Headset", "default USB Headset"}));
    // To a capture endpoint no device holds: forgotten, never reported.
    sink().onDefaultDeviceChanged(C, 1, u"unknown-mic");
    sink().onDeviceChange();
    for (int t = 0; t < 5; ++t)
        tick();
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+USB Headset", "default USB Headset"}));
    // To an endpoint of a listed device: at once.
    sink().onDefaultDeviceChanged(C, 1, u"hs-mic");
    sink().flush();
    EXPECT_EQ(engine.log.back(), "default USB Headset");
    EXPECT_EQ(engine.log.size(), 3u);
}

// Cards seen through the device-node watch: the provider's endpoints compared with what the sink knows.
TEST_F(WASAPINotifications, CardsThatComeAndGoAreSeenThroughTheDeviceNodes) {
    auto pendingCount = [] {
        std::lock_guard<std::recursive_mutex> hold(sink().mutex);
        return sink().sharedPending.size();
    };
    auto waitUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sink().flush();
        return done();
    };
    for (const Endpoint& e :
         {Endpoint{u"c1-out", "USB Card", "Out", R, A}, Endpoint{u"c1-in", "USB Card", "In", C, A}}) {
        ScriptedEndpointScript script;
        script.id = e.id;
        script.adapterName = e.adapter;
        script.endpointName = e.name;
        script.flow = e.flow;
        p->add(script);
    }
    std::ofstream(nodes / "pcmC1D0p").put('x');
    ASSERT_TRUE(waitUntil([&] { return pendingCount() == 2; }));
    for (int t = 0; t < 4; ++t)
        tick();
    EXPECT_EQ(layout(driver), (std::vector<std::string>{"USB Card: Out | In"}));
    // The card goes: its endpoints leave the provider's list.
    p->clear();
    std::filesystem::remove(nodes / "pcmC1D0p");
    ASSERT_TRUE(waitUntil([&] { return driver.deviceCount() == 0; }));
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+USB Card", "-USB Card"}));
}

TEST_F(WASAPINotifications, DisablingAnEndpointChangesNothing) {
    plugHeadset();
    for (int t = 0; t < 4; ++t)
        tick();
    AudioDevice* listed = driver.findDevice(u"hs-spk");
    setState(0, D);
    EXPECT_EQ(driver.findDevice(u"hs-spk"), listed);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+USB Headset"}));
    auto* device = static_cast<WASAPIDevice*>(listed);
    EXPECT_EQ(device->renderEndpoints[1].state, int(A));
}

} // namespace
} // namespace OV::ZSA
