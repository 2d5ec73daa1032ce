// The WASAPI drivers over scripted endpoints: grouping by adapter and endpoint name, not-present
// endpoints with and without a device interface, the listed devices and what the engine hears, default
// reports, and the two drivers' shutdowns.
#include "drivers/wasapi/WASAPIDriver_ZSA.h"

#include "drivers/AudioEngine_ZSA.h"
#include "drivers/wasapi/WASAPINotificationCatcher_ZSA.h"
#include "platform/audio/ScriptedAudioEndpoints.h"

#include <gtest/gtest.h>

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
         {{u"s", "Onboard", "Speakers", R, A}, {u"m", "Onboard", "Microphone", C, A},
          {u"h", "Onboard", "Headphones", R, U}},
         {"Onboard: Headphones Speakers | Microphone"}},
        {"two adapters of the same name merge, in the order of their first endpoints",
         {{u"a1", "USB Audio", "Line 2", R, A}, {u"b1", "Studio", "Out", R, A}, {u"a2", "USB Audio", "Line 1", R, A},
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
    p->scriptInterfaces = true;
    p->renderInterfaces = {u"live"};
    p->captureInterfaces = {u"back", u"gone"}; // "gone" is a render endpoint: the capture list does not hold it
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
    WASAPIDriver driver(&engine, false,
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
    shared->scriptInterfaces = true;
    shared->captureInterfaces = {u"n"};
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

} // namespace
} // namespace OV::ZSA
