// The WASAPI device over scripted endpoints: channel layout and names with their status prefixes, the
// supported rates and the rate open picks, the setters and the block-size range, channel enables, the
// default-endpoint queries, endpoint state changes, and the audio thread: time-outs, capture and render
// passes at each endpoint's channel offset, idle endpoints, self-stop on invalidated endpoints, restart,
// and stop after every endpoint was unplugged.
#include "drivers/wasapi/WASAPIDevice_ZSA.h"

#include "drivers/AudioEngine_ZSA.h"
#include "gp/RealtimeSection_GP.h"
#include "platform/audio/AlsaAudioEndpoints.h"
#include "platform/audio/ScriptedAudioEndpoints.h"
#include "platform/threads/ThreadControl.h"
#include "testing/AllocationCounter.h"
#include "testing/AlsaFilePcm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace OV::ZSA {
namespace {

using namespace OV::PLATFORM;
using namespace std::chrono_literals;

// Drives the device through its public calls while scripted endpoints or an ALSA file PCM stand
// where the hardware would be. DeviceRig builds endpoints from short plans and hands them to a
// device, and BlockEngine is the engine called on the audio thread, recording what it was given
// and filling the outputs with known values. In the threaded cases the first block comes without
// help; after that a test waits for a block, signals the endpoint events and waits for the next.
// What the engine recorded is read directly only after that thread has ended. The constant is 10
// ms at 48 kHz, the block length most threaded cases use.
constexpr uint32_t period = 480;

WaveFormatExtensible floats(uint16_t channels, uint32_t rate) {
    return makeExtensibleFormat(channels, rate, 32, 32, defaultChannelMask(channels),
                                KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
}

// A float packet whose channel c holds `first` + c / 4.
ScriptedPacket packet(uint16_t channels, float first) {
    ScriptedPacket p;
    p.frames = period;
    p.bytes.resize(std::size_t(period) * channels * 4);
    for (uint32_t f = 0; f < period; ++f)
        for (uint16_t c = 0; c < channels; ++c) {
            const float v = first + float(c) / 4.0f;
            std::memcpy(&p.bytes[(f * channels + c) * 4], &v, 4);
        }
    return p;
}

// The value of a ramp at a frame.
float rampAt(uint64_t frame) {
    // Climbs from -1.0 at frame 0 through 0.0 at frame 2000 to 1.0 at frame 4000, then starts
    // over. The cycle of 4001 frames shares no factor with a 480-frame period, so a lost or
    // repeated period changes the values that follow. The first frame is not zero, which marks the
    // end of leading silence.
    return float(frame % 4001) / 2000.0f - 1.0f;
}

// The engine's side of a block: the first sample of every input channel is kept, every output channel
// c is filled with (c + 1) / 8 (or, with `ramp`, channel 0 with a ramp that runs on over the blocks and
// channel 1 with -1/2 of it), and the block's thread, scheduling policy, real-time section and name
// are noted.
class BlockEngine : public AudioEngine {
public:
    // Runs on the audio thread and holds the mutex throughout. The block count goes up last, so a
    // waiter that sees block n also finds what block n recorded.
    void processAudio(AudioDevice*, const AB::AudioBlock& input, int64_t, AB::AudioBlock& output,
                      int64_t outputTimeUs) override {
        // One flag per thread: a thread's first block raises the count and later ones do not. The
        // tests use this to tell a restarted thread from one that kept running.
        static thread_local bool seen = false;
        std::lock_guard<std::mutex> hold(mutex);
        if (!seen) {
            seen = true;
            ++threads;
        }
        // Once the vector has grown to the channel count, assign reuses its storage.
        // WarmedUpPassesAllocateNothing counts allocations while this runs, so code added here
        // must not allocate on each block. A channel without a buffer is recorded as 0.
        inputs.assign(input.channelCount(), 0.0f);
        for (uint32_t c = 0; c < input.channelCount(); ++c)
            if (input.channel(c)) inputs[c] = input.channel(c)[0];
        // The value names the channel: 0.125 for channel 0, 0.25 for channel 1, up to 0.5 for
        // channel 3. What an endpoint rendered thus shows which device channels it was given.
        for (uint32_t c = 0; c < output.channelCount(); ++c)
            if (output.channel(c)) std::fill_n(output.channel(c), output.frameCount(), float(c + 1) / 8.0f);
        // The ramp overwrites the constants in channels 0 and 1 and needs buffers for both, so a
        // test that uses it enables both outputs before starting. The frame counter carries over,
        // which makes consecutive blocks join without a step.
        if (ramp && output.channelCount() >= 2) {
            for (uint32_t f = 0; f < output.frameCount(); ++f) {
                output.channel(0)[f] = rampAt(rampFrame + f);
                output.channel(1)[f] = -0.5f * rampAt(rampFrame + f);
            }
            rampFrame += output.frameCount();
        }
        // A pid of 0 asks about the calling thread, which is the audio thread here. The real-time
        // section and the thread name are also per thread and have to be read in this call.
        policy = sched_getscheduler(0);
        realtimeSection = GP::isInRealtimeSection();
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        lastOutputTime = outputTimeUs;
        ++blocks;
        changed.notify_all();
    }
    void sysExReceived(MidiDevice*, const AB::MidiSysExEventPtr&) override {}
    void midiEventReceived(MidiDevice*, const AB::MidiEvent&) override {}
    void sampleRateChanged(AudioDevice*, unsigned) override {}
    void blockSizeChanged(AudioDevice*, unsigned) override {}
    void audioDeviceAdded(AudioDevice*) override {}
    void audioDeviceRemoved(AudioDevice*) override {}
    void midiDeviceAdded(MidiDevice*) override {}
    void midiDeviceRemoved(MidiDevice*) override {}
    // The comma expression stores 2 in n and then returns true.
    bool getNumOutputChannels(int& n) override { return n = 2, true; }
    bool getNumInputChannels(int& n) override { return n = 2, true; }
    bool getOutputChannelName(unsigned, std::string&) override { return false; }
    bool getInputChannelName(unsigned, std::string&) override { return false; }

    // True once `count` blocks arrived; a few seconds at most.
    bool waitForBlocks(int count) {
        std::unique_lock<std::mutex> hold(mutex);
        // The predicate covers blocks that arrived before the wait began as well as spurious
        // wake-ups. On a time-out it is evaluated once more, and that result is returned.
        return changed.wait_for(hold, 10s, [&] { return blocks >= count; });
    }
    int blockCount() {
        std::lock_guard<std::mutex> hold(mutex);
        return blocks;
    }

    // To be set before the device starts, since processAudio reads it on the audio thread.
    bool ramp = false;
    uint64_t rampFrame = 0;
    // Guards the fields below against the audio thread. While that thread runs, tests go through
    // waitForBlocks and blockCount, and they read the other fields after stop or joinEndedThread.
    std::mutex mutex;
    std::condition_variable changed;
    int blocks = 0;
    int threads = 0;
    std::vector<float> inputs;
    int policy = -1;
    bool realtimeSection = false;
    std::string threadName;
    int64_t lastOutputTime = 0;
};

class EndpointDriver : public AudioDriver<std::u16string> {
public:
    using AudioDriver<std::u16string>::AudioDriver;
    std::string getName() override { return "WASAPI (Shared Mode)"; }
};

// A short description of one endpoint, which DeviceRig expands into a full script. The defaults
// give an active stereo render endpoint at 48 kHz.
struct EndpointPlan {
    bool capture = false;
    std::string name;
    // Zero means the endpoint has no format at all: the rig then sets neither a device format nor
    // a mix format and adds no packet.
    uint16_t channels = 2;
    // Exclusive: the rates the device takes; shared: the first is the mix rate.
    std::vector<uint32_t> rates = {48000};
    uint32_t state = DEVICE_STATE_ACTIVE;
    // In units of 100 ns, so 30000 is 3 ms, or 144 frames at 48 kHz.
    ReferenceTime minimumPeriod = 30000;
};

// One adapter's endpoints on a scripted provider and the device made from them.
struct DeviceRig {
    // Each plan gets the next letter as its id, starting with {endpoint-a}, so tests can name
    // endpoints by their position. The same position indexes scripted, whichever direction the
    // endpoint has.
    DeviceRig(bool exclusive, std::vector<EndpointPlan> plans, std::string adapter = "Studio Interface 24")
        : provider(std::make_shared<ScriptedAudioEndpoints>()), driver(&engine) {
        std::vector<WASAPIEndpoint> group;
        int n = 0;
        for (const EndpointPlan& plan : plans) {
            ScriptedEndpointScript s;
            s.id = u"{endpoint-" + std::u16string(1, char16_t(u'a' + n++)) + u"}";
            s.adapterName = adapter;
            s.endpointName = plan.name;
            s.flow = plan.capture ? AudioFlow::capture : AudioFlow::render;
            s.state = plan.state;
            s.minimumPeriod = plan.minimumPeriod;
            s.keepRendered = true;
            if (plan.channels != 0) {
                // The first rate serves as the mix rate in shared mode, while each listed rate
                // becomes a supported format for exclusive mode. With an empty list the endpoint
                // still has a 48 kHz device format but supports nothing.
                s.deviceFormat = floats(plan.channels, plan.rates.empty() ? 48000 : plan.rates.front());
                s.mixFormat = s.deviceFormat;
                for (uint32_t rate : plan.rates)
                    s.supportedFormats.push_back(floats(plan.channels, rate));
            }
            if (plan.capture && plan.channels != 0) {
                // n has already been advanced for this endpoint, so a capture endpoint in first
                // place delivers 1/8 and 3/8 in its two channels, and one in third place starts at
                // 3/8.
                s.packets = {packet(plan.channels, float(n) / 8.0f)};
                s.waiting = 1u << 30;
            }
            scripted.push_back(provider->add(std::move(s)));
            // s was moved from when it was added, so the id is read back from the stored script.
            const ScriptedEndpointScript& added = scripted.back()->script;
            group.emplace_back(scripted.back(), adapter, plan.name, exclusive, plan.capture, added.id,
                               int(plan.state));
        }
        device = std::make_unique<WASAPIDevice>(&driver, std::move(group), provider);
    }
    // Stops before closing because close does nothing while the device runs. This also ends the
    // audio thread when a failed assertion leaves a test early, before the engine it calls is
    // destroyed.
    ~DeviceRig() {
        device->stop();
        device->close();
    }

    // The names of one direction in channel order. A closed device reports zero channels, so the
    // list is then empty.
    std::vector<std::string> names(bool output) {
        unsigned count = 0;
        output ? device->getNumOutputChannels(count) : device->getNumInputChannels(count);
        std::vector<std::string> out;
        for (unsigned i = 0; i < count; ++i) {
            std::string name;
            EXPECT_TRUE(output ? device->getOutputChannelName(i, name)
                               : device->getInputChannelName(i, name));
            out.push_back(name);
        }
        return out;
    }
    std::vector<unsigned> rates() {
        std::vector<unsigned> list;
        EXPECT_TRUE(device->getSupportedSampleRates(list));
        return list;
    }
    // Needs an open device, since a closed one reports no channels. The answers are ignored, and a
    // test that depends on a stream checks started itself.
    void enableAll() {
        unsigned outputs = 0, inputs = 0;
        device->getNumOutputChannels(outputs);
        device->getNumInputChannels(inputs);
        for (unsigned i = 0; i < outputs; ++i)
            device->setOutputChannelEnabled(i, true);
        for (unsigned i = 0; i < inputs; ++i)
            device->setInputChannelEnabled(i, true);
    }
    // Lets the device's streaming endpoints signal one period each.
    void pace() {
        // Signals what a sound card would signal once a period. Endpoints that are not streaming
        // are skipped, because the audio thread signals those itself. One call lets through one
        // pass, so callers wait for the block before they call again; setting an event that is
        // still set would be lost.
        for (std::vector<WASAPIEndpoint>* endpoints : {&device->captureEndpoints, &device->renderEndpoints})
            for (WASAPIEndpoint& e : *endpoints)
                if (e.started && e.event) e.event->set();
    }
    // The last rendered period of a render endpoint, as floats.
    std::vector<float> lastRendered(std::size_t index, uint16_t channels) {
        // Returns the last frame of the recorded bytes, one float per channel, or an empty vector
        // when less than one period was rendered. The index is the position in the plan list, not
        // among the render endpoints. The record is read without a lock, so the device must be
        // stopped.
        const std::vector<uint8_t>& bytes = scripted[index]->record.rendered;
        std::vector<float> frame(channels);
        if (bytes.size() < std::size_t(period) * channels * 4) return {};
        std::memcpy(frame.data(), bytes.data() + bytes.size() - std::size_t(channels) * 4, channels * 4u);
        return frame;
    }

    // Members are destroyed in reverse order: the device goes first, then the driver it points to,
    // and the engine last. Moving the engine below the driver or the device would leave them with
    // a dangling pointer during destruction.
    BlockEngine engine;
    std::shared_ptr<ScriptedAudioEndpoints> provider;
    std::vector<std::shared_ptr<ScriptedAudioEndpoint>> scripted;
    EndpointDriver driver;
    std::unique_ptr<WASAPIDevice> device;
};

EndpointPlan render(std::string name, uint16_t channels = 2, std::vector<uint32_t> rates = {48000}) {
    EndpointPlan s;
    s.name = std::move(name);
    s.channels = channels;
    s.rates = std::move(rates);
    return s;
}

EndpointPlan capture(std::string name, uint16_t channels = 2, std::vector<uint32_t> rates = {48000}) {
    EndpointPlan s = render(std::move(name), channels, std::move(rates));
    s.capture = true;
    return s;
}

// An unplugged endpoint offers no format, hence the zero channels. The device still reserves two
// channels for it, as the naming and offset tests show.
EndpointPlan unplugged(EndpointPlan s) {
    s.state = DEVICE_STATE_UNPLUGGED;
    s.channels = 0;
    return s;
}

// The device splits a mixed group into render and capture lists and keeps the order within each.
// The first endpoint of the group becomes the primary one.
TEST(WASAPIDevice, ConstructionSortsTheGroupByDirection) {
    DeviceRig rig(true, {render("Speakers"), capture("Microphone"), render("Headphones")});
    WASAPIDevice& d = *rig.device;
    EXPECT_EQ(d.getName(), "Studio Interface 24");
    EXPECT_TRUE(d.exclusive);
    EXPECT_EQ(d.primaryEndpoint, rig.scripted[0]);
    ASSERT_EQ(d.renderEndpoints.size(), 2u);
    EXPECT_EQ(d.renderEndpoints[1].endpointName, "Headphones");
    ASSERT_EQ(d.captureEndpoints.size(), 1u);
    EXPECT_TRUE(d.matchesKey(u"{endpoint-b}"));
    // Ids are compared exactly, including case.
    EXPECT_FALSE(d.matchesKey(u"{endpoint-B}"));
    EXPECT_TRUE(d.isUsable());
    EXPECT_FALSE(d.isOpen());
    unsigned rate = 0, block = 7, n = 7;
    // A closed device answers false but still writes its output arguments: 48000 for the rate and
    // 0 for the block size and the channel count.
    EXPECT_FALSE(d.getSampleRate(rate));
    EXPECT_EQ(rate, 48000u);
    EXPECT_FALSE(d.getBlockSize(block));
    EXPECT_EQ(block, 0u);
    EXPECT_FALSE(d.getNumOutputChannels(n));
    EXPECT_EQ(n, 0u);

    EndpointPlan absent = render("Line");
    // A single endpoint that is not present makes the whole device unusable, even beside an active
    // one.
    absent.state = DEVICE_STATE_NOTPRESENT;
    DeviceRig partial(true, {render("Speakers"), absent});
    EXPECT_FALSE(partial.device->isUsable());
}

TEST(WASAPIDevice, ChannelNamesFollowTheEndpointLayout) {
    struct Case {
        const char* what;
        std::vector<EndpointPlan> endpoints;
        std::vector<std::string> outputs;
    };
    // A mono endpoint gives its bare name and stereo endpoints add L and R. In the case with six
    // channels the names are numbered across the whole direction under the first endpoint's name,
    // so the two headphone channels become Surround Out 6 and 7.
    const Case cases[] = {
        {"two stereo",
         {render("Speakers"), render("Headphones")},
         {"Speakers L", "Speakers R", "Headphones L", "Headphones R"}},
        {"six and two",
         {render("Surround", 6), render("Headphones")},
         {"Surround Out 0", "Surround Out 1", "Surround Out 2", "Surround Out 3", "Surround Out 4",
          "Surround Out 5", "Surround Out 6", "Surround Out 7"}},
        {"unplugged counts two",
         {unplugged(render("Line Out")), render("Headphones")},
         {"Unplugged: Line Out L", "Unplugged: Line Out R", "Headphones L", "Headphones R"}},
        {"one channel", {render("Mono", 1)}, {"Mono"}},
    };
    for (const Case& c : cases) {
        DeviceRig rig(false, c.endpoints);
        ASSERT_TRUE(rig.device->open()) << c.what;
        EXPECT_EQ(rig.names(true), c.outputs) << c.what;
        std::string name;
        // Past the last channel the answer is false, yet the name is filled with a fallback made
        // of the adapter name, the direction and the index. Callers have to go by the return
        // value.
        EXPECT_FALSE(rig.device->getOutputChannelName(unsigned(c.outputs.size()), name));
        EXPECT_EQ(name, "Studio Interface 24 Out " + std::to_string(c.outputs.size()));
        EXPECT_FALSE(rig.device->getInputChannelName(0, name));
        EXPECT_EQ(name, "Studio Interface 24 In 0");
    }
    DeviceRig inputs(false, {capture("Line In", 4)});
    ASSERT_TRUE(inputs.device->open());
    EXPECT_EQ(inputs.names(false),
              (std::vector<std::string>{"Line In In 0", "Line In In 1", "Line In In 2", "Line In In 3"}));
    inputs.device->close();
    std::string name;
    EXPECT_FALSE(inputs.device->getInputChannelName(0, name));
}

// Covers how the rates of both directions are combined and which one open chooses. In each case
// the opened rate is the highest of the expected list.
TEST(WASAPIDevice, SupportedRatesAndTheRateOpenPicks) {
    struct Case {
        const char* what;
        bool exclusive;
        std::vector<uint32_t> captureRates;
        // Empty: the render endpoint offers no format at all.
        std::vector<uint32_t> renderRates;
        std::vector<unsigned> expected;
        unsigned opened;
    };
    // Rates both directions share win: {44100, 48000, 96000} and {48000, 96000, 192000} leave
    // {48000, 96000}. With nothing in common the render side decides, and if it offers no format
    // the capture rates are used. In shared mode each side has just its mix rate.
    const Case cases[] = {
        {"common rates", true, {44100, 48000, 96000}, {48000, 96000, 192000}, {48000, 96000}, 96000},
        {"none in common", true, {44100}, {48000}, {48000}, 48000},
        {"no render candidate", true, {44100, 48000}, {}, {44100, 48000}, 48000},
        {"shared mix rates differ", false, {44100}, {48000}, {48000}, 48000},
        {"shared mix rates agree", false, {44100}, {44100}, {44100}, 44100},
    };
    for (const Case& c : cases) {
        EndpointPlan out = render("Speakers", 2, c.renderRates);
        DeviceRig rig(c.exclusive, {capture("Microphone", 2, c.captureRates), out});
        ASSERT_TRUE(rig.device->open()) << c.what;
        EXPECT_EQ(rig.rates(), c.expected) << c.what;
        unsigned rate = 0;
        EXPECT_TRUE(rig.device->getSampleRate(rate));
        EXPECT_EQ(rate, c.opened) << c.what;
        // Opening also hands the chosen rate to the endpoints, which use it when their streams
        // start later.
        for (const WASAPIEndpoint& e : rig.device->renderEndpoints)
            EXPECT_EQ(e.requestedRate, c.opened);
        // Open leaves no endpoint holding a client.
        EXPECT_FALSE(rig.device->captureEndpoints[0].audioClient);
        EXPECT_FALSE(rig.device->renderEndpoints[0].audioClient);
    }
}

TEST(WASAPIDevice, SharedInputAtAnotherRateStaysStopped) {
    DeviceRig rig(false, {capture("Microphone", 2, {44100}), render("Speakers", 2, {48000})});
    ASSERT_TRUE(rig.device->open());
    // True although nothing streams: the answer does not report whether the endpoint started,
    // which is checked through started and status.
    EXPECT_TRUE(rig.device->setInputChannelEnabled(0, true));
    const WASAPIEndpoint& mic = rig.device->captureEndpoints[0];
    EXPECT_FALSE(mic.started);
    EXPECT_EQ(mic.status, WASAPIEndpoint::statusRateUnavailable);
    EXPECT_EQ(rig.names(false),
              (std::vector<std::string>{"Stopped 44.1kHz: Microphone L", "Stopped 44.1kHz: Microphone R"}));
    // The device block records the enable even though the endpoint does not stream.
    bool enabled = false;
    EXPECT_TRUE(rig.device->isInputChannelEnabled(0, enabled));
    EXPECT_TRUE(enabled);
}

TEST(WASAPIDevice, OpenFailsWithoutAnyFormat) {
    DeviceRig rig(true, {render("Speakers"), capture("Microphone")});
    // Cleared after the device was built and still effective, because the formats are queried
    // during open.
    for (const auto& s : rig.scripted)
        s->script.supportedFormats.clear();
    EXPECT_FALSE(rig.device->open());
    EXPECT_EQ(rig.device->errorFlag, 1);
    EXPECT_FALSE(rig.device->isOpen());

    DeviceRig twice(true, {render("Speakers")});
    EXPECT_TRUE(twice.device->open());
    EXPECT_FALSE(twice.device->open());
    // The device event exists from open to close, is manual-reset and starts out set. It has to
    // stay set after a pass has seen it, which an auto-reset event would not.
    ASSERT_TRUE(twice.device->threadContext.deviceEvent);
    EXPECT_TRUE(twice.device->threadContext.deviceEvent->manualReset());
    EXPECT_TRUE(twice.device->threadContext.deviceEvent->isSet());
    twice.device->close();
    EXPECT_FALSE(twice.device->threadContext.deviceEvent);
    EXPECT_FALSE(twice.device->renderEndpoints[0].event);
}

// Integer PCM whose valid bits fill the container.
WaveFormatExtensible pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    return makeExtensibleFormat(channels, rate, bits, bits, defaultChannelMask(channels),
                                KSDATAFORMAT_SUBTYPE_PCM);
}

// Checks that open tries to give both directions the same sample size, and that a failed attempt
// leaves each at its own format without making open fail.
TEST(WASAPIDevice, OpenAlignsTheSampleFormatsOfBothDirections) {
    struct Case {
        const char* what;
        bool renderTakes16;
        bool captureTakes32;
        uint16_t renderBits;
        uint16_t captureBits;
    };
    // Render 32-bit, capture 16-bit: render moves to 16 bits when it can, else capture to 32.
    const Case cases[] = {
        {"render follows", true, true, 16, 16},
        {"capture follows", false, true, 32, 32},
        {"neither can", false, false, 32, 16},
    };
    for (const Case& c : cases) {
        DeviceRig rig(true, {capture("Microphone"), render("Speakers")});
        ScriptedEndpointScript& mic = rig.scripted[0]->script;
        ScriptedEndpointScript& speakers = rig.scripted[1]->script;
        // The scripts are rewritten before open, replacing the float formats the rig put in.
        mic.deviceFormat = pcm(2, 48000, 16);
        mic.supportedFormats = {pcm(2, 48000, 16)};
        if (c.captureTakes32) mic.supportedFormats.push_back(pcm(2, 48000, 32));
        speakers.deviceFormat = pcm(2, 48000, 32);
        // 32 bits are supported at two rates and 16 bits at 48 kHz alone, so the number of
        // candidates shows whether the list was rebuilt after the switch: one for 16 bits, two for
        // 32.
        speakers.supportedFormats = {pcm(2, 48000, 32), pcm(2, 96000, 32)};
        if (c.renderTakes16) speakers.supportedFormats.push_back(pcm(2, 48000, 16));
        ASSERT_TRUE(rig.device->open()) << c.what;
        const WASAPIEndpoint& out = rig.device->renderEndpoints[0];
        const WASAPIEndpoint& in = rig.device->captureEndpoints[0];
        EXPECT_EQ(out.format.bitsPerSample, c.renderBits) << c.what;
        EXPECT_EQ(in.format.bitsPerSample, c.captureBits) << c.what;
        // The candidates follow the new format: 16 bits only at 48 kHz.
        ASSERT_FALSE(out.candidateFormats.empty());
        EXPECT_EQ(out.candidateFormats.front().bitsPerSample, c.renderBits);
        EXPECT_EQ(out.candidateFormats.size(), c.renderBits == 16 ? 1u : 2u) << c.what;
        EXPECT_FALSE(out.audioClient);
        EXPECT_FALSE(in.audioClient);
    }
}

// The reported minimum is the largest one among the endpoints, with 64 as the lower limit, and the
// maximum is 2048. Exclusive mode enforces the range, while shared mode takes sizes outside it,
// except zero.
TEST(WASAPIDevice, BlockSizeRangeAndSetters) {
    struct Case {
        bool exclusive;
        ReferenceTime minimumPeriod; // of the second endpoint; the first has 1 ms (48 frames, so 64)
        unsigned minimum;
        bool takes16;
    };
    const Case cases[] = {
        {true, 10000, 64, false},
        // 3 ms at 48 kHz is 144 frames: the larger minimum wins.
        {true, 30000, 144, false},
        {false, 10000, 64, true},
    };
    for (const Case& c : cases) {
        EndpointPlan a = render("Speakers");
        a.minimumPeriod = 10000;
        EndpointPlan b = capture("Microphone");
        b.minimumPeriod = c.minimumPeriod;
        DeviceRig rig(c.exclusive, {a, b});
        ASSERT_TRUE(rig.device->open());
        unsigned minimum = 0, maximum = 0;
        EXPECT_TRUE(rig.device->getBlockSizeRange(minimum, maximum));
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, 2048u);
        EXPECT_EQ(rig.device->isBlockSizeAdjustable(), c.exclusive);
        unsigned frames = 16;
        // 16 frames are below the minimum in both exclusive cases. A refused size leaves the
        // current one in place, which is the initial 1024, as the next check shows.
        EXPECT_EQ(rig.device->setBlockSize(frames), c.takes16) << c.exclusive;
        unsigned block = 0;
        rig.device->getBlockSize(block);
        EXPECT_EQ(block, c.takes16 ? 16u : 1024u);
        frames = 2049;
        // One above the maximum: refused in exclusive mode, taken in shared mode.
        EXPECT_EQ(rig.device->setBlockSize(frames), !c.exclusive);
        frames = 0;
        EXPECT_FALSE(rig.device->setBlockSize(frames));
        frames = 256;
        EXPECT_TRUE(rig.device->setBlockSize(frames));
        EXPECT_EQ(rig.device->renderEndpoints[0].requestedBlock, 256u);
        EXPECT_EQ(rig.device->captureEndpoints[0].requestedBlock, 256u);
        unsigned input = 0, output = 0;
        // Each direction reports one block as its latency, here the 256 frames just set.
        EXPECT_TRUE(rig.device->getLatencies(input, output));
        EXPECT_EQ(input, 256u);
        EXPECT_EQ(output, 256u);
    }
}

// A rate must match an offered one exactly; 44101 is not rounded to 44100. A refusal changes
// neither the device's rate nor the rate its endpoint will ask for.
TEST(WASAPIDevice, ARateThatIsNotOfferedIsRefused) {
    DeviceRig rig(true, {render("Speakers", 2, {44100, 48000})});
    EXPECT_FALSE(rig.device->setSampleRate(44100)); // closed
    ASSERT_TRUE(rig.device->open());
    for (unsigned refused : {0u, 96000u, 44101u}) {
        EXPECT_FALSE(rig.device->setSampleRate(refused)) << refused;
        unsigned rate = 0;
        rig.device->getSampleRate(rate);
        EXPECT_EQ(rate, 48000u);
        EXPECT_EQ(rig.device->renderEndpoints[0].requestedRate, 48000u);
    }
    EXPECT_TRUE(rig.device->setSampleRate(44100));
    EXPECT_EQ(rig.device->renderEndpoints[0].requestedRate, 44100u);
    // A block below the endpoint's minimum at the new rate is raised to it.
    DeviceRig small(true, {render("Speakers", 2, {44100, 48000})});
    ASSERT_TRUE(small.device->open());
    // Written straight into the field, because setBlockSize refuses a size below the minimum,
    // which is 144 frames at 48 kHz here.
    small.device->blockSize = 100;
    EXPECT_TRUE(small.device->setSampleRate(44100));
    EXPECT_EQ(small.device->blockSize, 136u); // 3 ms at 44.1 kHz is 132.3, raised to the 8-byte frame
}

// Channel numbers run through the endpoints of one direction in order: outputs 0 and 1 are the
// speakers, 2 and 3 the headphones. Output 3 is therefore channel 1 of the second render endpoint,
// and the speakers stay untouched.
TEST(WASAPIDevice, ChannelEnablesMapToTheirEndpoint) {
    DeviceRig rig(true, {render("Speakers"), render("Headphones"), capture("Microphone")});
    ASSERT_TRUE(rig.device->open());
    unsigned frames = period;
    ASSERT_TRUE(rig.device->setBlockSize(frames));
    struct Case {
        bool output;
        unsigned index;
        bool answer;
    };
    // Beyond the direction's count nothing changes and the answer is false.
    const Case cases[] = {
        {true, 3, true}, {true, 4, false}, {true, 100, false}, {false, 1, true}, {false, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.output ? rig.device->setOutputChannelEnabled(c.index, true)
                           : rig.device->setInputChannelEnabled(c.index, true),
                  c.answer)
            << c.output << " " << c.index;
    EXPECT_TRUE(rig.device->renderEndpoints[0].enabledChannels.empty());
    EXPECT_EQ(rig.device->renderEndpoints[1].enabledChannels, (std::set<uint32_t>{1}));
    // Enabling a channel starts the endpoint's stream at once, although the device itself has not
    // been started.
    EXPECT_TRUE(rig.device->renderEndpoints[1].started);
    EXPECT_EQ(rig.device->captureEndpoints[0].enabledChannels, (std::set<uint32_t>{1}));
    EXPECT_TRUE(rig.device->captureEndpoints[0].started);
    bool enabled = true;
    // Reports each channel separately: output 2 belongs to the endpoint that is streaming but was
    // not enabled itself.
    EXPECT_TRUE(rig.device->isOutputChannelEnabled(2, enabled));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(rig.device->isOutputChannelEnabled(3, enabled));
    EXPECT_TRUE(enabled);
    // Disabling the last channel of an endpoint halts its stream.
    EXPECT_TRUE(rig.device->setOutputChannelEnabled(3, false));
    EXPECT_FALSE(rig.device->renderEndpoints[1].started);

    DeviceRig closed(true, {render("Speakers")});
    EXPECT_FALSE(closed.device->setOutputChannelEnabled(0, true));
}

// An exclusive device never claims a default endpoint. A shared one does so when the provider's
// default id belongs to one of its endpoints in the direction asked for.
TEST(WASAPIDevice, DefaultEndpointsAreAnsweredByTheProvider) {
    for (bool exclusive : {false, true}) {
        DeviceRig rig(exclusive, {render("Speakers"), render("Headphones"), capture("Microphone")});
        EXPECT_FALSE(rig.device->hasDefaultOutputEndpoint());
        rig.provider->setDefaultEndpoint(AudioFlow::render, u"{endpoint-b}");
        rig.provider->setDefaultEndpoint(AudioFlow::capture,
                                         u"{endpoint-a}"); // a render endpoint: not this direction
        // The default is the second render endpoint, so the check has to go beyond the primary
        // one.
        EXPECT_EQ(rig.device->hasDefaultOutputEndpoint(), !exclusive);
        EXPECT_FALSE(rig.device->hasDefaultInputEndpoint());
        rig.provider->setDefaultEndpoint(AudioFlow::capture, u"{endpoint-c}");
        EXPECT_EQ(rig.device->hasDefaultInputEndpoint(), !exclusive);
        // An id outside this device, so the earlier positive answer must not be kept.
        rig.provider->setDefaultEndpoint(AudioFlow::render, u"{endpoint-z}");
        EXPECT_FALSE(rig.device->hasDefaultOutputEndpoint());
    }
}

// Walks one endpoint through unplugging and return, first on a closed device, where the state is
// merely stored, then on an open one, where streams, buffers and names follow.
TEST(WASAPIDevice, EndpointStateChangesOfAStoppedDevice) {
    DeviceRig rig(true, {render("Speakers"), capture("Microphone")});
    // Closed: the state is only stored; unknown states are ignored.
    rig.device->onEndpointStateChanged(u"{endpoint-b}", int(DEVICE_STATE_UNPLUGGED));
    EXPECT_EQ(rig.device->captureEndpoints[0].state, int(DEVICE_STATE_UNPLUGGED));
    rig.device->onEndpointStateChanged(u"{endpoint-b}", 3);
    EXPECT_EQ(rig.device->captureEndpoints[0].state, int(DEVICE_STATE_UNPLUGGED));
    rig.device->onEndpointStateChanged(u"{endpoint-b}", int(DEVICE_STATE_ACTIVE));
    // No endpoint has this id, so the call must find nothing and return.
    rig.device->onEndpointStateChanged(u"{unknown}", int(DEVICE_STATE_DISABLED));

    ASSERT_TRUE(rig.device->open());
    unsigned frames = period;
    ASSERT_TRUE(rig.device->setBlockSize(frames));
    rig.enableAll();
    WASAPIEndpoint& mic = rig.device->captureEndpoints[0];
    ASSERT_TRUE(mic.started);
    float* input = rig.device->inputBlock.channel(0);
    ASSERT_NE(input, nullptr);
    // A non-zero fill makes the clearing visible. Without that clearing the engine would go on
    // hearing the last block of an endpoint that is gone.
    std::fill_n(input, rig.device->inputBlock.frameCount(), 0.5f);
    rig.device->onEndpointStateChanged(mic.id, int(DEVICE_STATE_UNPLUGGED));
    EXPECT_FALSE(mic.started);
    EXPECT_EQ(input[0], 0.0f);
    EXPECT_EQ(rig.names(false)[0], "Unplugged: Microphone L");
    // Back again: every channel streams, whichever were enabled before.
    ASSERT_TRUE(rig.device->setInputChannelEnabled(1, false));
    rig.device->onEndpointStateChanged(mic.id, int(DEVICE_STATE_ACTIVE));
    EXPECT_TRUE(mic.started);
    EXPECT_EQ(mic.enabledChannels, (std::set<uint32_t>{0, 1}));
    EXPECT_EQ(rig.names(false)[0], "Microphone L");
    // Not running, so the device started itself with it.
    EXPECT_TRUE(rig.device->isRunning());
    // The test signals no event here; the block comes from the device having started itself.
    EXPECT_TRUE(rig.engine.waitForBlocks(1));
    rig.device->stop();
}

// The period is cut to whole milliseconds before it is multiplied by ten. 1024 frames at 48 kHz
// are 21.3 ms, so 21 and then 210; 64 at 44.1 kHz are 1.45 ms, giving 10. 16 frames at 48 kHz come
// to 0, which the minimum of 1 ms replaces.
TEST(WASAPIDevice, WaitTimeOutsAreTenBlockPeriodsAndAtLeastOneMillisecond) {
    struct Case {
        uint32_t block;
        uint32_t rate;
        uint64_t timeoutMs;
    };
    const Case cases[] = {
        {1024, 48000, 210}, {64, 44100, 10}, {16, 48000, 1}, {480, 48000, 100}, {2048, 44100, 460}};
    for (const Case& c : cases)
        EXPECT_EQ(WASAPIThreadContext::waitTimeoutFor(c.block, c.rate), c.timeoutMs)
            << c.block << " " << c.rate;
}

// The threaded cases: the audio thread runs at normal priority, as under the test script.
class WASAPIThread : public ::testing::Test {
protected:
    // Set before each test of this fixture, so a test that removes the variable and ends early
    // does not affect the next one here.
    void SetUp() override { setenv("OV_NO_REALTIME", "1", 1); }
};

// One full cycle with capture and two render endpoints: the engine must see the microphone's
// samples, and each output must receive its own pair of channels.
TEST_F(WASAPIThread, CaptureAndRenderMoveEachEndpointsChannels) {
    DeviceRig rig(true, {capture("Microphone"), render("Speakers"), render("Headphones")});
    ASSERT_TRUE(rig.device->open());
    unsigned frames = period;
    ASSERT_TRUE(rig.device->setBlockSize(frames));
    rig.enableAll();
    ASSERT_TRUE(rig.device->start());
    EXPECT_TRUE(rig.device->isRunning());
    EXPECT_EQ(rig.device->threadContext.waitTimeoutMs, 100u);
    // The first block needs no signal. Each round then waits for its block and lets one more pass
    // through, so three rounds lead to the fourth block.
    for (int block = 1; block <= 3; ++block) {
        ASSERT_TRUE(rig.engine.waitForBlocks(block)) << block;
        rig.pace();
    }
    ASSERT_TRUE(rig.engine.waitForBlocks(4));
    rig.device->stop();
    // stop returns after the thread has been joined, which allows the engine's fields and the
    // rendered bytes to be read below without a lock.
    EXPECT_FALSE(rig.device->isRunning());
    EXPECT_FALSE(rig.device->threadContext.thread.joinable());
    // The microphone's packet holds 0.125 and 0.375 in its two channels.
    EXPECT_EQ(rig.engine.inputs, (std::vector<float>{0.125f, 0.375f}));
    // The speakers hold device channels 0 and 1, filled with 1/8 and 2/8. The headphones start at
    // offset 2 and so carry 3/8 and 4/8; equal values in both would mean the offset was not
    // advanced.
    EXPECT_EQ(rig.lastRendered(1, 2), (std::vector<float>{0.125f, 0.25f}));
    EXPECT_EQ(rig.lastRendered(2, 2), (std::vector<float>{0.375f, 0.5f}));
    EXPECT_EQ(rig.engine.threads, 1);
    EXPECT_EQ(rig.engine.policy, SCHED_OTHER);
    EXPECT_TRUE(rig.engine.realtimeSection);
    // "WASAPI Studio Interface 24" cut to 15 bytes.
    EXPECT_EQ(rig.engine.threadName, "WASAPI Studio I");
    EXPECT_GT(rig.engine.lastOutputTime, 0);
    // Stopping released every stream.
    for (const WASAPIEndpoint& e : rig.device->renderEndpoints) {
        EXPECT_FALSE(e.started);
        EXPECT_FALSE(e.audioClient);
    }
}

// With the variable gone the audio thread asks for SCHED_FIFO. The expected policy depends on what
// this process is allowed, and the device has to run either way.
TEST_F(WASAPIThread, WithoutTheSwitchTheThreadAsksForRealTimeScheduling) {
    unsetenv("OV_NO_REALTIME");
    // Whether this process may have it at all.
    bool granted = false;
    // Scheduling belongs to the calling thread, so the probe runs on a short-lived one and the
    // test thread keeps its own policy.
    std::thread([&] {
        int error = 0;
        granted = PLATFORM::requestRealtimeScheduling(error);
    }).join();
    {
        DeviceRig rig(true, {render("Speakers")});
        ASSERT_TRUE(rig.device->open());
        rig.enableAll();
        ASSERT_TRUE(rig.device->start());
        EXPECT_TRUE(rig.engine.waitForBlocks(1));
        rig.device->stop();
        EXPECT_EQ(rig.engine.policy, granted ? SCHED_FIFO : SCHED_OTHER);
    }
    // Restored for tests outside this fixture, since the environment belongs to the whole process.
    // The rig has already left its scope by now.
    setenv("OV_NO_REALTIME", "1", 1);
}

// After the first four blocks, eight further passes must not touch the heap. The unplugged output
// is there so that the handling of an idle endpoint is counted too.
TEST_F(WASAPIThread, WarmedUpPassesAllocateNothing) {
    DeviceRig rig(true, {capture("Microphone"), render("Speakers"), unplugged(render("Line Out"))});
    // Recording the rendered bytes would grow a vector during the passes and be counted as
    // allocations.
    for (const auto& s : rig.scripted)
        s->script.keepRendered = false;
    ASSERT_TRUE(rig.device->open());
    unsigned frames = period;
    ASSERT_TRUE(rig.device->setBlockSize(frames));
    rig.enableAll();
    ASSERT_TRUE(rig.device->start());
    for (int block = 1; block <= 3; ++block) {
        ASSERT_TRUE(rig.engine.waitForBlocks(block));
        rig.pace();
    }
    ASSERT_TRUE(rig.engine.waitForBlocks(4));
    // Nothing else runs now: the test thread only signals and waits.
    const long before = AllocationCounter::count();
    for (int block = 5; block <= 12; ++block) {
        rig.pace();
        // Leaves the loop on a time-out; the block count checked below then reports it.
        if (!rig.engine.waitForBlocks(block)) break;
    }
    const long after = AllocationCounter::count();
    // Four warm-up blocks and eight signalled ones. An exact count also shows that no pass ran
    // without a signal.
    EXPECT_EQ(rig.engine.blockCount(), 12);
    EXPECT_EQ(after, before);
    rig.device->stop();
}

// The unplugged endpoint comes first and takes up two channels, so the headphones must receive
// channels 2 and 3. If its event were not signalled by the thread, a wait for all endpoints would
// run into its time-out.
TEST_F(WASAPIThread, AnUnpluggedEndpointShiftsTheOffsetAndIsSignalledEveryPass) {
    DeviceRig rig(true, {unplugged(render("Line Out")), render("Headphones")});
    ASSERT_TRUE(rig.device->open());
    unsigned frames = period;
    ASSERT_TRUE(rig.device->setBlockSize(frames));
    rig.enableAll();
    ASSERT_TRUE(rig.device->start());
    // Only the headphones are paced: the unplugged endpoint's event comes from the thread itself.
    for (int block = 1; block <= 4; ++block) {
        ASSERT_TRUE(rig.engine.waitForBlocks(block)) << block;
        rig.device->renderEndpoints[1].event->set();
    }
    ASSERT_TRUE(rig.engine.waitForBlocks(5));
    rig.device->stop();
    EXPECT_EQ(rig.lastRendered(1, 2), (std::vector<float>{0.375f, 0.5f}));
    // Nothing was written to the endpoint that has no stream.
    EXPECT_TRUE(rig.scripted[0]->record.rendered.empty());
}

// One endpoint goes away while the thread is running, in each of the three inactive states. The
// speakers alone must then be enough to keep the blocks coming.
TEST_F(WASAPIThread, AnEndpointDisabledWhileStreamingDoesNotHoldUpTheOthers) {
    for (uint32_t gone : {DEVICE_STATE_DISABLED, DEVICE_STATE_NOTPRESENT, DEVICE_STATE_UNPLUGGED}) {
        DeviceRig rig(true, {capture("Microphone"), render("Speakers")});
        ASSERT_TRUE(rig.device->open());
        unsigned frames = period;
        ASSERT_TRUE(rig.device->setBlockSize(frames));
        rig.enableAll();
        ASSERT_TRUE(rig.device->start());
        ASSERT_TRUE(rig.engine.waitForBlocks(1));
        // Called from the test thread while the audio thread is live. The stream is already
        // stopped when the call returns.
        rig.device->onEndpointStateChanged(rig.device->captureEndpoints[0].id, int(gone));
        EXPECT_FALSE(rig.device->captureEndpoints[0].started);
        // Only the speakers signal from now on.
        for (int block = 2; block <= 4; ++block) {
            rig.device->renderEndpoints[0].event->set();
            ASSERT_TRUE(rig.engine.waitForBlocks(block)) << gone << " " << block;
        }
        rig.device->stop();
        // Both input channels still exist but are silent. The packet's 0.125 and 0.375 would show
        // up here if the buffer had not been cleared.
        EXPECT_EQ(rig.engine.inputs, (std::vector<float>{0.0f, 0.0f})) << gone;
    }
}

// When both endpoints report that they were invalidated, the audio thread has to stop the device
// itself. A later start on the still open device must then work with a new thread.
TEST_F(WASAPIThread, InvalidatedEndpointsStopTheDeviceAndARestartRunsANewThread) {
    DeviceRig rig(true, {capture("Microphone"), render("Speakers")});
    ASSERT_TRUE(rig.device->open());
    unsigned frames = period;
    ASSERT_TRUE(rig.device->setBlockSize(frames));
    rig.enableAll();
    ASSERT_TRUE(rig.device->start());
    ASSERT_TRUE(rig.engine.waitForBlocks(1));
    // The thread waits for the next period: the card goes away.
    rig.scripted[0]->script.result(ScriptedCall::captureGetBuffer) = AUDCLNT_E_DEVICE_INVALIDATED;
    // Both the size queries and the buffer calls fail, so a pass meets the error whichever it
    // makes first.
    rig.scripted[0]->script.result(ScriptedCall::getNextPacketSize) = AUDCLNT_E_DEVICE_INVALIDATED;
    rig.scripted[1]->script.result(ScriptedCall::renderGetBuffer) = AUDCLNT_E_DEVICE_INVALIDATED;
    rig.scripted[1]->script.result(ScriptedCall::getCurrentPadding) = AUDCLNT_E_DEVICE_INVALIDATED;
    rig.pace();
    // The stop happens on the audio thread, so the test polls for it, with a limit that turns a
    // missed stop into a failure and not a hang.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (rig.device->isRunning() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(rig.device->isRunning());
    // The thread ended by itself; only a later start or close joins it.
    rig.device->threadContext.joinEndedThread();
    // Still one block: the pass that met the errors did not reach the engine.
    EXPECT_EQ(rig.engine.blockCount(), 1);
    EXPECT_EQ(rig.names(true)[0], "In Use: Speakers L");
    EXPECT_EQ(rig.names(false)[0], "In Use: Microphone L");
    EXPECT_FALSE(rig.device->renderEndpoints[0].started);
    EXPECT_FALSE(rig.device->renderEndpoints[0].audioClient);
    EXPECT_FALSE(rig.device->inSelfStop.load());

    // Scripted results stay in force until changed, so they are put back to S_OK before the
    // restart.
    for (const auto& s : rig.scripted)
        s->script.results.fill(S_OK);
    ASSERT_TRUE(rig.device->start());
    // The engine's count runs on across the restart, which makes the new thread's first block
    // number 2.
    ASSERT_TRUE(rig.engine.waitForBlocks(2));
    rig.pace();
    ASSERT_TRUE(rig.engine.waitForBlocks(3));
    rig.device->stop();
    // One thread before the self-stop and one after the restart. The In Use prefix is gone as well
    // once the streams run again.
    EXPECT_EQ(rig.engine.threads, 2);
    EXPECT_EQ(rig.names(true)[0], "Speakers L");
}

// The thread loses its endpoints just as a state change ends: it stops itself when it can take the device,
// or leaves the stop to the state change still holding it. Either way the device ends stopped.
TEST_F(WASAPIThread, ASelfStopDuringAStateChangeStillStopsTheDevice) {
    // Which thread gets to the device first varies from run to run, so the race is repeated with a
    // fresh rig each time.
    for (int round = 0; round < 10; ++round) {
        DeviceRig rig(true, {capture("Microphone"), render("Speakers")});
        ASSERT_TRUE(rig.device->open());
        unsigned frames = period;
        ASSERT_TRUE(rig.device->setBlockSize(frames));
        rig.enableAll();
        ASSERT_TRUE(rig.device->start());
        ASSERT_TRUE(rig.engine.waitForBlocks(1));
        rig.scripted[0]->script.result(ScriptedCall::captureGetBuffer) = AUDCLNT_E_DEVICE_INVALIDATED;
        rig.scripted[1]->script.result(ScriptedCall::renderGetBuffer) = AUDCLNT_E_DEVICE_INVALIDATED;
        // The microphone comes back as active once more: its stream restarts, the passes resume when the
        // change is done (every endpoint signalled), and the first of them finds both endpoints gone.
        rig.device->onEndpointStateChanged(rig.device->captureEndpoints[0].id, int(DEVICE_STATE_ACTIVE));
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (rig.device->isRunning() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        ASSERT_FALSE(rig.device->isRunning()) << round;
        // isRunning can turn false before the thread has finished, so it is joined before the
        // endpoints are examined.
        rig.device->threadContext.joinEndedThread();
        EXPECT_FALSE(rig.device->renderEndpoints[0].started);
        EXPECT_FALSE(rig.device->captureEndpoints[0].started);
    }
}

// With both endpoints unplugged no signal comes from outside any more. stop must still end the
// thread, at the latest when its current wait times out.
TEST_F(WASAPIThread, StopReturnsWithinOneTimeOutAfterEveryEndpointWasUnplugged) {
    DeviceRig rig(true, {capture("Microphone"), render("Speakers")});
    ASSERT_TRUE(rig.device->open());
    unsigned frames = 1024;
    ASSERT_TRUE(rig.device->setBlockSize(frames));
    rig.enableAll();
    ASSERT_TRUE(rig.device->start());
    EXPECT_EQ(rig.device->threadContext.waitTimeoutMs, 210u);
    ASSERT_TRUE(rig.engine.waitForBlocks(1));
    for (const WASAPIEndpoint* e : {&rig.device->captureEndpoints[0], &rig.device->renderEndpoints[0]})
        rig.device->onEndpointStateChanged(e->id, int(DEVICE_STATE_UNPLUGGED));
    // Unplugging ends the streams but not the device, which goes on running without an active
    // endpoint.
    EXPECT_TRUE(rig.device->isRunning());
    const auto before = std::chrono::steady_clock::now();
    rig.device->stop();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_FALSE(rig.device->isRunning());
    EXPECT_FALSE(rig.device->threadContext.thread.joinable());
    // One time-out, with room for a loaded machine; a stop that never returned would hang here.
    EXPECT_LT(took, 210ms + 2s);
    // At most the speakers' one pass between the two changes (each change signals every endpoint).
    EXPECT_LE(rig.engine.blockCount(), 2);
}

// A shared stream dictates its own period, so the device takes its block size from the streams.
// When a newly enabled endpoint has a longer period, the running device restarts with that one.
TEST_F(WASAPIThread, SharedStartAdoptsTheStreamPeriodAndRestartsForALongerOne) {
    EndpointPlan headphones = render("Headphones");
    DeviceRig rig(false, {render("Speakers"), headphones});
    rig.scripted[1]->script.defaultPeriod = 200000; // 960 frames at 48 kHz
    ASSERT_TRUE(rig.device->open());
    ASSERT_TRUE(rig.device->setOutputChannelEnabled(0, true));
    ASSERT_TRUE(rig.device->start());
    unsigned block = 0;
    rig.device->getBlockSize(block);
    // start has replaced the initial 1024 frames with the speakers' period of 480, and the
    // time-out follows from that.
    EXPECT_EQ(block, period);
    EXPECT_EQ(rig.device->threadContext.waitTimeoutMs, 100u);
    ASSERT_TRUE(rig.engine.waitForBlocks(1));
    // A running shared device whose new stream has another period starts again with the longest one.
    ASSERT_TRUE(rig.device->setOutputChannelEnabled(2, true));
    EXPECT_TRUE(rig.device->isRunning());
    rig.device->getBlockSize(block);
    EXPECT_EQ(block, 960u);
    EXPECT_EQ(rig.device->threadContext.waitTimeoutMs, 200u);
    EXPECT_TRUE(rig.device->renderEndpoints[1].started);
    // Read after the restart, which may already have produced a block of its own, so the wait
    // below is for one beyond that.
    const int before = rig.engine.blockCount();
    rig.pace();
    ASSERT_TRUE(rig.engine.waitForBlocks(before + 1));
    rig.device->stop();
    // The restart ended the first thread and started a second one.
    EXPECT_EQ(rig.engine.threads, 2);
}

// Calls that do not fit the current state are refused or ignored without side effects. The
// scripted endpoint's call counter confirms that no extra stop reached the stream.
TEST_F(WASAPIThread, LifecycleCallsInTheWrongStateDoNothing) {
    DeviceRig rig(true, {render("Speakers")});
    EXPECT_FALSE(rig.device->start()); // closed
    ASSERT_TRUE(rig.device->open());
    unsigned frames = period;
    ASSERT_TRUE(rig.device->setBlockSize(frames));
    rig.device->stop(); // stopped: nothing to stop
    EXPECT_EQ(rig.scripted[0]->record.count(ScriptedCall::stop), 0u);
    rig.enableAll();
    ASSERT_TRUE(rig.device->start());
    EXPECT_FALSE(rig.device->start());
    EXPECT_FALSE(rig.device->open());
    // Refused while running, even though the rate and the block size are the ones already in use.
    EXPECT_FALSE(rig.device->setSampleRate(48000));
    EXPECT_FALSE(rig.device->setBlockSize(frames));
    rig.device->close(); // running: nothing happens
    EXPECT_TRUE(rig.device->isOpen());
    EXPECT_TRUE(rig.device->isRunning());
    ASSERT_TRUE(rig.engine.waitForBlocks(1));
    rig.pace();
    ASSERT_TRUE(rig.engine.waitForBlocks(2));
    rig.device->stop();
    rig.device->close();
    EXPECT_FALSE(rig.device->isOpen());
    // The stop on the idle device, the ignored close and the final close add nothing; the single
    // stop comes from the real one.
    EXPECT_EQ(rig.scripted[0]->record.count(ScriptedCall::stop), 1u);
}

// The device over the ALSA provider's shared `default`, here the file plug-in over null: the ramp the
// engine writes block after block reaches the file whole, after the silent start.
TEST_F(WASAPIThread, ARampPlaysThroughAlsaDefaultWithoutAGap) {
    // Made before the provider, so that `default` already leads to the file when the endpoints are
    // listed and opened.
    TESTING::AlsaFilePcm config;
    auto provider = std::make_shared<AlsaAudioEndpoints>(false);
    std::vector<WASAPIEndpoint> group;
    for (const auto& e : provider->endpoints(DEVICE_STATE_ACTIVE))
        if (e->flow() == AudioFlow::render)
            group.emplace_back(e, e->adapterName(), e->endpointName(), false, false, e->id(),
                               int(e->state()));
    ASSERT_EQ(group.size(), 1u);
    // Engine and driver are declared outside the device's scope because the device keeps using
    // them until it is closed.
    BlockEngine engine;
    engine.ramp = true;
    EndpointDriver driver(&engine);
    std::vector<float> played;
    {
        WASAPIDevice device(&driver, std::move(group), provider);
        ASSERT_TRUE(device.open());
        EXPECT_EQ(device.getName(), "ALSA Default");
        std::vector<unsigned> rates;
        ASSERT_TRUE(device.getSupportedSampleRates(rates));
        EXPECT_EQ(rates, (std::vector<unsigned>{48000}));
        std::string left;
        ASSERT_TRUE(device.getOutputChannelName(0, left));
        EXPECT_EQ(left, "Output L");
        // Both outputs are enabled because the engine's ramp writes channels 0 and 1.
        ASSERT_TRUE(device.setOutputChannelEnabled(0, true));
        ASSERT_TRUE(device.setOutputChannelEnabled(1, true));
        ASSERT_TRUE(device.start());
        unsigned block = 0;
        device.getBlockSize(block);
        ASSERT_EQ(block, period);
        // More blocks than the 30 periods required below, which leaves room for periods still
        // queued when the device stops.
        ASSERT_TRUE(engine.waitForBlocks(40));
        device.stop();
        device.close();
    }
    // Read after the device has been closed and destroyed, so no stream is still adding to the
    // file.
    const std::vector<uint8_t> bytes = config.played();
    played.resize(bytes.size() / sizeof(float));
    std::memcpy(played.data(), bytes.data(), played.size() * sizeof(float));
    // Whole stereo periods only; a remainder would mean a period was cut short.
    ASSERT_EQ(played.size() % (period * 2), 0u);
    // Silent periods first (the one every stream starts with and the block rendered before the engine's
    // first), then the ramp from its first frame with no period lost or repeated.
    std::size_t frame = 0;
    // Silence ends at the first frame that is not zero in both channels. The ramp opens with -1.0
    // and 0.5, so its first frame cannot be skipped by mistake.
    while (frame * 2 < played.size() && played[frame * 2] == 0.0f && played[frame * 2 + 1] == 0.0f)
        ++frame;
    EXPECT_EQ(frame, std::size_t(period) * 2);
    const std::size_t ramped = played.size() / 2 - frame;
    EXPECT_GE(ramped, std::size_t(period) * 30);
    std::size_t wrong = 0;
    // Exact float comparison from the ramp's first frame to the end. A dropped or doubled period
    // would shift what follows and show up as a large number of wrong frames, not a single one.
    for (std::size_t f = 0; f < ramped; ++f)
        if (played[(frame + f) * 2] != rampAt(f) || played[(frame + f) * 2 + 1] != -0.5f * rampAt(f)) ++wrong;
    EXPECT_EQ(wrong, 0u);
}

// Channels switched off and on while the thread runs flat out over ALSA: each change waits until no pass is
// under way, and the stream comes back every time.
TEST_F(WASAPIThread, ChannelEnablesWhileTheThreadRuns) {
    TESTING::AlsaFilePcm config;
    auto provider = std::make_shared<AlsaAudioEndpoints>(false);
    std::vector<WASAPIEndpoint> group;
    for (const auto& e : provider->endpoints(DEVICE_STATE_ACTIVE))
        if (e->flow() == AudioFlow::render)
            group.emplace_back(e, e->adapterName(), e->endpointName(), false, false, e->id(),
                               int(e->state()));
    ASSERT_EQ(group.size(), 1u);
    // Declared before the device, so it is destroyed after it and remains valid for the last
    // block.
    BlockEngine engine;
    EndpointDriver driver(&engine);
    WASAPIDevice device(&driver, std::move(group), provider);
    ASSERT_TRUE(device.open());
    ASSERT_TRUE(device.setOutputChannelEnabled(0, true));
    ASSERT_TRUE(device.setOutputChannelEnabled(1, true));
    ASSERT_TRUE(device.start());
    for (int round = 0; round < 10; ++round) {
        // Waiting for two further blocks shows that the passes resumed after the previous round
        // and that the thread is active when the channels change.
        ASSERT_TRUE(engine.waitForBlocks(engine.blockCount() + 2)) << round;
        // With the second of these calls the endpoint has no enabled channel left, and its stream
        // stops while the device goes on running. The channels come back in the opposite order, so
        // the stream is restarted by channel 1.
        ASSERT_TRUE(device.setOutputChannelEnabled(0, false));
        ASSERT_TRUE(device.setOutputChannelEnabled(1, false));
        EXPECT_FALSE(device.renderEndpoints[0].started);
        ASSERT_TRUE(device.setOutputChannelEnabled(1, true));
        ASSERT_TRUE(device.setOutputChannelEnabled(0, true));
        EXPECT_TRUE(device.renderEndpoints[0].started);
        EXPECT_TRUE(device.isRunning());
    }
    ASSERT_TRUE(engine.waitForBlocks(engine.blockCount() + 2));
    device.stop();
    device.close();
    // The same thread served all ten rounds. The stream returns with the period it had, so there
    // is no cause for the restart a longer shared period brings.
    EXPECT_EQ(engine.threads, 1);
}

} // namespace
} // namespace OV::ZSA
