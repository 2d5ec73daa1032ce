// The WASAPI endpoint record over scripted endpoints: format discovery and candidates, the block-size
// range, stream set-up in exclusive and shared mode (with and without the engine-period client), channel
// enables that start and halt the stream, failures that become statuses, and the status texts.
#include "drivers/wasapi/WASAPIEndpoint_ZSA.h"

#include "platform/audio/ScriptedAudioEndpoints.h"

#include <gtest/gtest.h>

namespace OV::ZSA {
namespace {

using namespace OV::PLATFORM;

// The container size sets the bytes per sample while the valid bits set the precision, so the two
// differ for padded formats: pcm(2, 48000, 32, 24) holds 24-bit samples in 4 bytes each and has a
// block align of 8.
WaveFormatExtensible pcm(uint16_t channels, uint32_t rate, uint16_t container, uint16_t valid) {
    return makeExtensibleFormat(channels, rate, container, valid, defaultChannelMask(channels),
                                KSDATAFORMAT_SUBTYPE_PCM);
}
// Container and valid bits are both 32, and the mask comes from the channel count. The scripts use
// this form for their mix formats, so tests can compare a whole format with floats(...) by
// equality.
WaveFormatExtensible floats(uint16_t channels, uint32_t rate) {
    return makeExtensibleFormat(channels, rate, 32, 32, defaultChannelMask(channels),
                                KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
}

// One scripted endpoint and its record, with the event the device's open would give it.
struct Rig {
    // The lambda sets flow and a fallback id, then moves the script into the provider. The
    // parameter is moved-from after that, so the endpoint takes its id and state from
    // scripted->script.
    Rig(ScriptedEndpointScript script, bool exclusive, bool capture = false)
        : scripted(provider.add([&] {
              script.flow = capture ? AudioFlow::capture : AudioFlow::render;
              if (script.id.empty()) script.id = u"{0.0.0.00000000}.{endpoint}";
              return std::move(script);
          }())),
          endpoint(scripted, "Adapter", "Speakers", exclusive, capture, scripted->script.id,
                   int(scripted->script.state)) {
        // The event must exist before any call that may signal it. It begins unsignalled, so a
        // signal seen in a test comes from the record under test.
        endpoint.event = std::make_shared<Event>(false, false);
    }
    uint32_t count(ScriptedCall call) const { return scripted->record.count(call); }
    // Whether the event is signalled; takes the signal.
    bool signalled() {
        // The signal is consumed here, so two checks in a row need two separate signals. Tests
        // also call this with the result dropped, to clear the event before the step they measure.
        const bool set = endpoint.event->isSet();
        endpoint.event->reset();
        return set;
    }
    // Activates and reads the format as the device's open does, leaving the client activated.
    bool open() {
        // The activation result is not checked: without a client queryFormat fails by itself, sets
        // status 1 and signals the event, so the one return value covers both steps.
        endpoint.activateIfActive();
        return endpoint.queryFormat();
    }

    // The declaration order matters: members are initialised in this order, and the constructor
    // uses provider to make scripted and scripted to make endpoint. Moving one of them would read
    // an object not yet constructed.
    ScriptedAudioEndpoints provider;
    std::shared_ptr<ScriptedAudioEndpoint> scripted;
    WASAPIEndpoint endpoint;
};

// Builds an endpoint that accepts the device format at the listed rates and nothing else. The mix
// format is float at 48000 whatever the rates are, so an exclusive test that picked it up by
// mistake would see a different sample type or rate.
ScriptedEndpointScript exclusiveScript(const WaveFormatExtensible& deviceFormat,
                                       std::initializer_list<uint32_t> rates) {
    ScriptedEndpointScript s;
    s.deviceFormat = deviceFormat;
    s.mixFormat = floats(deviceFormat.channels, 48000);
    for (uint32_t rate : rates) {
        WaveFormatExtensible f = deviceFormat;
        f.samplesPerSec = rate;
        // The byte rate depends on the sample rate and has to follow it, while the block align
        // does not: 96000 frames of 8 bytes give 768000. A stale value would leave a format that
        // contradicts itself and differs from one built for that rate.
        f.avgBytesPerSec = rate * f.blockAlign;
        s.supportedFormats.push_back(f);
    }
    return s;
}

// Sets the mix format alone, since shared mode takes its single candidate from there. The device
// format keeps the script's default.
ScriptedEndpointScript sharedScript(uint32_t rate, uint16_t channels = 2) {
    ScriptedEndpointScript s;
    s.mixFormat = floats(channels, rate);
    return s;
}

// Before any query a record counts as disabled, status 1, although its rate and block fields
// already hold usable defaults. Code must therefore look at status or started, not at the numbers,
// to tell whether a stream exists.
TEST(WASAPIEndpoint, ARecordStartsDisabledWithTheDefaults) {
    Rig rig(sharedScript(48000), false);
    const WASAPIEndpoint& e = rig.endpoint;
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.periodFrames, 1024u);
    EXPECT_EQ(e.actualRate, 48000u);
    EXPECT_EQ(e.requestedBlock, 1024u);
    EXPECT_EQ(e.requestedRate, 48000u);
    EXPECT_FALSE(e.activated);
    EXPECT_FALSE(e.started);
    EXPECT_EQ(e.label(), "Disabled: Speakers");
}

// The answer of activate is 1 for the plain client, 2 when the engine-period client was obtained
// as well, and 0 when no new client was made. Since 0 covers both a failure and a client already
// held, activated is needed to tell them apart.
TEST(WASAPIEndpoint, ActivationTakesTheEngineClientWhenOffered) {
    struct Case {
        bool offered;
        AudioResult engineActivation;
        int result;
        bool activated;
        bool useClient3;
    };
    const Case cases[] = {
        {false, S_OK, 1, true, false},
        {true, S_OK, 2, true, true},
        // The second activation fails: no client is held, and the record says so.
        {true, E_FAIL, 0, false, false},
    };
    for (const Case& c : cases) {
        ScriptedEndpointScript s = sharedScript(48000);
        s.offersEngineClient = c.offered;
        s.engineActivation = c.engineActivation;
        Rig rig(std::move(s), false);
        EXPECT_EQ(rig.endpoint.activate(), c.result) << c.offered;
        EXPECT_EQ(rig.endpoint.activated, c.activated);
        // A held client answers 0 without activating again.
        if (c.activated) {
            // The count is compared with its earlier value rather than a fixed number, because the
            // first call may have made one activation or two.
            const uint32_t activations = rig.count(ScriptedCall::activate);
            EXPECT_EQ(rig.endpoint.activate(), 0);
            EXPECT_EQ(rig.count(ScriptedCall::activate), activations);
        }
        // Goes round again through the other entry point. Releasing must clear activated, or
        // activateIfActive would find a client that is no longer there; in the failing case there
        // is nothing to release and the second attempt has to fail the same way.
        rig.endpoint.releaseStream();
        EXPECT_EQ(rig.endpoint.activateIfActive(), c.activated);
        EXPECT_EQ(rig.endpoint.useClient3, c.useClient3);
        EXPECT_EQ(bool(rig.endpoint.audioClient), c.activated);
    }
}

// The unplugged state is in the script before the Rig is built, so the record starts with it. The
// zero count shows that the refusal comes before the provider is asked.
TEST(WASAPIEndpoint, AnEndpointThatIsNotActiveIsNotActivated) {
    ScriptedEndpointScript s = sharedScript(48000);
    s.state = DEVICE_STATE_UNPLUGGED;
    Rig rig(std::move(s), false);
    EXPECT_FALSE(rig.endpoint.activateIfActive());
    EXPECT_EQ(rig.count(ScriptedCall::activate), 0u);
}

// Candidates keep the device format's sample type, container and valid bits and vary in rate. They
// come out in ascending order, whatever order the endpoint lists its formats in: {192000, 48000}
// gives {48000, 192000}. The search makes ten support queries and does not stop at the first hit.
// With 20 valid bits it makes none, as no candidate layout exists.
TEST(WASAPIEndpoint, ExclusiveCandidatesFollowTheDeviceFormat) {
    struct Case {
        const char* what;
        WaveFormatExtensible deviceFormat;
        std::vector<uint32_t> supportedRates;
        std::vector<uint32_t> candidateRates;
        uint16_t container;
        uint32_t formatTests;
    };
    const Case cases[] = {
        {"24 valid bits in 32-bit containers",
         pcm(2, 48000, 32, 24),
         {44100, 48000, 96000},
         {44100, 48000, 96000},
         32,
         10},
        {"packed 24", pcm(2, 44100, 24, 24), {192000, 48000}, {48000, 192000}, 24, 10},
        {"16 bits", pcm(2, 48000, 16, 16), {11025, 48000}, {11025, 48000}, 16, 10},
        {"float", floats(2, 48000), {48000}, {48000}, 32, 10},
        {"20 valid bits", pcm(2, 48000, 24, 20), {48000}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        ScriptedEndpointScript s;
        s.deviceFormat = c.deviceFormat;
        s.mixFormat = floats(2, 48000);
        for (uint32_t rate : c.supportedRates) {
            const uint16_t valid = c.deviceFormat.validBitsPerSample;
            // A container of 0 in the table means that no candidate is expected. The script still
            // needs a real size, so 32 is used for a format the record does not ask about.
            WaveFormatExtensible f =
                makeExtensibleFormat(2, rate, c.container == 0 ? 32 : c.container, valid,
                                     c.deviceFormat.channelMask, c.deviceFormat.subFormat);
            s.supportedFormats.push_back(f);
        }
        Rig rig(std::move(s), true);
        const bool found = rig.open();
        EXPECT_EQ(found, !c.candidateRates.empty()) << c.what;
        EXPECT_EQ(rig.count(ScriptedCall::isFormatSupported), c.formatTests) << c.what;
        std::vector<uint32_t> rates;
        for (const auto& f : rig.endpoint.candidateFormats) {
            rates.push_back(f.samplesPerSec);
            EXPECT_EQ(f.bitsPerSample, c.container) << c.what;
            EXPECT_EQ(f.validBitsPerSample, c.deviceFormat.validBitsPerSample) << c.what;
            // The block align follows the container, not the valid bits: 2 channels in packed 24
            // give 2 * 24 / 8 = 6 bytes, while 24 valid bits in 32-bit containers give 8.
            EXPECT_EQ(f.blockAlign, 2 * c.container / 8) << c.what;
            EXPECT_EQ(f.formatTag, WAVE_FORMAT_EXTENSIBLE) << c.what;
            EXPECT_EQ(f.extensionSize, 22) << c.what;
        }
        EXPECT_EQ(rates, c.candidateRates) << c.what;
        EXPECT_EQ(rig.endpoint.status, found ? 0 : 1) << c.what;
        // A successful query leaves the event alone; a failed one signals it, so a thread waiting
        // on the event wakes up and can see the status.
        EXPECT_EQ(rig.signalled(), !found) << c.what;
    }
}

// The supported list was copied before the tag is changed below, so the endpoint would still
// accept the extensible 16-bit format at 48000. The missing candidate is therefore due to the
// device format's tag alone.
TEST(WASAPIEndpoint, AFormatWithoutExtensionGivesNoExclusiveCandidate) {
    ScriptedEndpointScript s = exclusiveScript(pcm(2, 48000, 16, 16), {48000});
    s.deviceFormat.formatTag = WAVE_FORMAT_PCM;
    s.deviceFormat.extensionSize = 0;
    Rig rig(std::move(s), true);
    EXPECT_FALSE(rig.open());
    EXPECT_TRUE(rig.endpoint.candidateFormats.empty());
    EXPECT_EQ(rig.endpoint.status, 1);
    // The extension's fields keep what the record held; only its size is copied.
    EXPECT_EQ(rig.endpoint.format.extensionSize, 0);
    EXPECT_EQ(rig.endpoint.format.validBitsPerSample, 0);
}

TEST(WASAPIEndpoint, QueryFailuresDisableAndSignal) {
    struct Case {
        const char* what;
        bool exclusive;
        ScriptedCall failing;
        bool activate;
    };
    const Case cases[] = {
        {"no client", false, ScriptedCall::count, false},
        {"mix format", false, ScriptedCall::getMixFormat, true},
        {"device format", true, ScriptedCall::deviceFormat, true},
    };
    for (const Case& c : cases) {
        Rig rig(c.exclusive ? exclusiveScript(pcm(2, 48000, 16, 16), {48000}) : sharedScript(48000),
                c.exclusive);
        // ScriptedCall::count serves as the marker for "no call fails" and must not be used as a
        // call. The failure is written to the endpoint's own script after the Rig is built, since
        // that is the copy the endpoint answers from.
        if (c.failing != ScriptedCall::count) rig.scripted->script.result(c.failing) = E_FAIL;
        if (c.activate) rig.endpoint.activateIfActive();
        EXPECT_FALSE(rig.endpoint.queryFormat()) << c.what;
        EXPECT_EQ(rig.endpoint.status, 1) << c.what;
        EXPECT_TRUE(rig.signalled()) << c.what;
    }
}

// Shared mode does not search: the mix format is copied as it stands, here with 6 channels at
// 44100, and the zero count shows that the endpoint is not asked whether it supports it.
TEST(WASAPIEndpoint, SharedCandidatesAreExactlyTheMixFormat) {
    Rig rig(sharedScript(44100, 6), false);
    ASSERT_TRUE(rig.open());
    ASSERT_EQ(rig.endpoint.candidateFormats.size(), 1u);
    EXPECT_EQ(rig.endpoint.candidateFormats[0], floats(6, 44100));
    EXPECT_EQ(rig.endpoint.format, floats(6, 44100));
    EXPECT_EQ(rig.count(ScriptedCall::isFormatSupported), 0u);
}

TEST(WASAPIEndpoint, SharedFormatTestsDoNotTakeAProposal) {
    Rig rig(sharedScript(48000), false);
    ASSERT_TRUE(rig.open());
    WaveFormatExtensible out;
    EXPECT_TRUE(rig.endpoint.testFormat(48000, 2, 3, true, 32, false, out));
    // 16-bit is not the mix format: the scripted engine proposes the mix format, which does not count.
    EXPECT_FALSE(rig.endpoint.testFormat(48000, 2, 3, false, 16, false, out));
    // The out parameter holds the format that was asked about, even after a refusal, and not the
    // engine's proposal. A caller has to go by the returned bool, as a filled format does not mean
    // an accepted one.
    EXPECT_EQ(out, pcm(2, 48000, 16, 16));
}

// Periods are in units of 100 ns, so 30000 is 3 ms: 144 frames at 48000 and 132 at 44100. The
// result is raised to a multiple of 8 and to at least 64; 48 is already a multiple of 8, so its
// rise to 64 comes from the floor. When the endpoint is not active the call answers false but
// still fills in 32 and 2048.
TEST(WASAPIEndpoint, BlockSizeRangeFromTheMinimumDevicePeriod) {
    struct Case {
        ReferenceTime minimumPeriod;
        uint32_t requestedRate;
        uint16_t channels;
        uint32_t state;
        bool answer;
        uint32_t minimum;
    };
    const Case cases[] = {
        {30000, 48000, 2, DEVICE_STATE_ACTIVE, true, 144}, // 144 frames, already a multiple of 8
        {30000, 44100, 2, DEVICE_STATE_ACTIVE, true, 136}, // 132 raised to the next multiple of 8
        {10000, 48000, 2, DEVICE_STATE_ACTIVE, true, 64},  // 48 is raised to 64
        {13333, 48000, 2, DEVICE_STATE_ACTIVE, true, 64},  // exactly 64 stays 64
        {30000, 48000, 6, DEVICE_STATE_ACTIVE, true, 144}, // block align 24
        {30000, 48000, 2, DEVICE_STATE_UNPLUGGED, false, 32},
    };
    for (const Case& c : cases) {
        ScriptedEndpointScript s = exclusiveScript(pcm(c.channels, 48000, 32, 24), {48000});
        s.minimumPeriod = c.minimumPeriod;
        Rig rig(std::move(s), true);
        rig.open();
        // Changed after open, so the unplugged case has its formats read and differs from the
        // first case in state alone.
        rig.endpoint.state = int(c.state);
        // The range is computed for the requested rate even if it is no candidate: the script
        // supports 48000 only, yet 44100 yields 136.
        rig.endpoint.requestedRate = c.requestedRate;
        uint32_t minimum = 0, maximum = 0;
        EXPECT_EQ(rig.endpoint.blockSizeRange(minimum, maximum), c.answer) << c.minimumPeriod;
        EXPECT_EQ(minimum, c.minimum) << c.minimumPeriod << " at " << c.requestedRate;
        EXPECT_EQ(maximum, 2048u);
    }
}

// The fallback is the highest candidate, not the nearest: 50000 becomes 96000 although 48000 is
// closer. The rate is passed by reference and overwritten with the one in use, so the caller must
// compare it with what it asked for.
TEST(WASAPIEndpoint, ARateThatIsNoCandidateTakesTheHighest) {
    Rig rig(exclusiveScript(pcm(2, 48000, 32, 24), {44100, 48000, 96000}), true);
    ASSERT_TRUE(rig.open());
    uint32_t rate = 50000, block = 480;
    ASSERT_TRUE(rig.endpoint.initStream(rate, block));
    EXPECT_EQ(rate, 96000u);
    EXPECT_EQ(rig.endpoint.actualRate, 96000u);
    EXPECT_EQ(rig.scripted->record.initializeFormat.samplesPerSec, 96000u);

    Rig exact(exclusiveScript(pcm(2, 48000, 32, 24), {44100, 48000, 96000}), true);
    ASSERT_TRUE(exact.open());
    // The first initStream left 96000 in this variable, so it has to be set again before the
    // second rig is tried.
    rate = 48000;
    ASSERT_TRUE(exact.endpoint.initStream(rate, block));
    EXPECT_EQ(rate, 48000u);
}

// The block is turned into a duration in whole microseconds, raised to the minimum period if
// shorter, and reported back in frames. For 64 frames, 1333 µs is below 3 ms, so 30000 units and
// 144 frames result. For 441 frames, 9187.5 µs is cut to 9187; that is 440.98 frames, which must
// come back as 441 and not 440.
TEST(WASAPIEndpoint, ExclusivePeriodsAreRaisedToTheDeviceMinimum) {
    struct Case {
        uint32_t block;
        ReferenceTime minimumPeriod;
        ReferenceTime duration;
        uint32_t frames;
    };
    const Case cases[] = {
        {64, 30000, 30000, 144}, // 1333 µs is shorter than 3 ms
        {480, 30000, 100000, 480},
        {441, 30000, 91870, 441}, // 9187 whole µs at 48000
    };
    for (const Case& c : cases) {
        ScriptedEndpointScript s = exclusiveScript(pcm(2, 48000, 32, 24), {48000});
        s.minimumPeriod = c.minimumPeriod;
        Rig rig(std::move(s), true);
        ASSERT_TRUE(rig.open());
        uint32_t rate = 48000, block = c.block;
        ASSERT_TRUE(rig.endpoint.initStream(rate, block)) << c.block;
        EXPECT_EQ(rig.scripted->record.initializeDuration, c.duration) << c.block;
        // An event-driven exclusive stream needs equal buffer duration and periodicity; WASAPI
        // rejects the initialisation otherwise.
        EXPECT_EQ(rig.scripted->record.initializePeriodicity, c.duration) << c.block;
        EXPECT_EQ(rig.scripted->record.initializeMode, AUDCLNT_SHAREMODE_EXCLUSIVE);
        EXPECT_EQ(rig.scripted->record.initializeFlags, AUDCLNT_STREAMFLAGS_EVENTCALLBACK);
        EXPECT_EQ(block, c.frames) << c.block;
        EXPECT_EQ(rig.endpoint.periodFrames, c.frames) << c.block;
    }
}

// After the alignment error the endpoint reports the buffer size it wants, 160 frames here. A
// client whose initialisation failed this way has to be replaced, hence exactly one more
// activation before the second initialize.
TEST(WASAPIEndpoint, AnUnalignedBufferIsAskedForAgainWithTheAlignedDuration) {
    ScriptedEndpointScript s = exclusiveScript(pcm(2, 48000, 32, 24), {48000});
    s.initializeAnswers = {AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED, S_OK};
    s.alignedBufferFrames = 160;
    Rig rig(std::move(s), true);
    ASSERT_TRUE(rig.open());
    const uint32_t activations = rig.count(ScriptedCall::activate);
    uint32_t rate = 48000, block = 150;
    ASSERT_TRUE(rig.endpoint.initStream(rate, block));
    EXPECT_EQ(rig.count(ScriptedCall::activate), activations + 1);
    EXPECT_EQ(rig.count(ScriptedCall::initialize), 2u);
    // The retry uses the full 100 ns resolution: 160 / 48000 s is 33333 units. Cutting to whole
    // microseconds, as for the first attempt, would give 33330.
    EXPECT_EQ(rig.scripted->record.initializeDuration, 33333); // 160 frames at 48000, rounded
    EXPECT_EQ(block, 160u);
    EXPECT_EQ(rig.endpoint.periodFrames, 160u);
    EXPECT_TRUE(rig.endpoint.activated);
}

// A request below the maximum of 480 is rounded up to a multiple of the fundamental 32 and raised
// to the minimum if needed: 300 gives 320, 479 gives 480 and 64 gives 128. A request of 480 or
// more gets the minimum, 128.
TEST(WASAPIEndpoint, EnginePeriodsFollowTheRequestedBlock) {
    struct Case {
        uint32_t requested;
        uint32_t period;
    };
    const Case cases[] = {{256, 256}, {300, 320}, {1024, 128}, {64, 128}, {480, 128}, {479, 480}};
    for (const Case& c : cases) {
        ScriptedEndpointScript s = sharedScript(48000);
        s.offersEngineClient = true;
        s.engineMinimum = 128;
        s.engineMaximum = 480;
        s.engineFundamental = 32;
        Rig rig(std::move(s), false);
        ASSERT_TRUE(rig.open());
        ASSERT_TRUE(rig.endpoint.useClient3);
        rig.endpoint.requestedBlock = c.requested;
        // The block goes in as 0 to show that the engine period is chosen from requestedBlock; the
        // argument only carries the result out.
        uint32_t rate = 48000, block = 0;
        ASSERT_TRUE(rig.endpoint.initStream(rate, block)) << c.requested;
        EXPECT_EQ(block, c.period) << c.requested;
        EXPECT_EQ(rig.endpoint.periodFrames, c.period) << c.requested;
        EXPECT_EQ(rig.scripted->record.sharedStreamPeriod, c.period) << c.requested;
        EXPECT_EQ(rig.scripted->record.clientProperties.category, AudioCategory_Media);
        // The stream is set up through the engine client's own call, so the plain initialize must
        // not be made as well.
        EXPECT_EQ(rig.count(ScriptedCall::initialize), 0u);
    }
}

TEST(WASAPIEndpoint, EnginePeriodQueriesThatFailFailTheStream) {
    for (ScriptedCall failing :
         {ScriptedCall::getCurrentSharedModeEnginePeriod, ScriptedCall::getSharedModeEnginePeriod,
          ScriptedCall::initializeSharedAudioStream}) {
        ScriptedEndpointScript s = sharedScript(48000);
        s.offersEngineClient = true;
        Rig rig(std::move(s), false);
        ASSERT_TRUE(rig.open());
        // Set after open, so activation and the mix format succeed and the failure falls inside
        // initStream.
        rig.scripted->script.result(failing) = E_FAIL;
        // The properties' answer is ignored.
        rig.scripted->script.result(ScriptedCall::setClientProperties) = E_FAIL;
        uint32_t rate = 48000, block = 480;
        EXPECT_FALSE(rig.endpoint.initStream(rate, block));
        EXPECT_EQ(rig.endpoint.status, 1);
        EXPECT_TRUE(rig.signalled());
        // A failed set-up gives the client back, so the next enable starts from a fresh activation
        // and not from a half-configured client.
        EXPECT_FALSE(rig.endpoint.activated);
        EXPECT_FALSE(rig.endpoint.audioClient);
    }
}

// Without the engine client the requested block has no say: 64 goes in and the default period
// comes out. Partial frames are cut, not rounded: 53333 units at 96000 are 511.997 frames and give
// 511.
TEST(WASAPIEndpoint, SharedPeriodIsTheDefaultDevicePeriod) {
    struct Case {
        uint32_t rate;
        ReferenceTime defaultPeriod;
        uint32_t frames;
    };
    const Case cases[] = {
        {48000, 100000, 480}, {44100, 100000, 441}, {96000, 53333, 511}, {96000, 100000, 960}};
    for (const Case& c : cases) {
        ScriptedEndpointScript s = sharedScript(c.rate);
        s.defaultPeriod = c.defaultPeriod;
        Rig rig(std::move(s), false);
        ASSERT_TRUE(rig.open());
        uint32_t rate = c.rate, block = 64;
        ASSERT_TRUE(rig.endpoint.initStream(rate, block));
        EXPECT_EQ(block, c.frames) << c.rate;
        EXPECT_EQ(rig.endpoint.periodFrames, c.frames) << c.rate;
        EXPECT_EQ(rig.scripted->record.initializeMode, AUDCLNT_SHAREMODE_SHARED);
        // In shared mode both durations are passed as 0, which leaves the buffer size to the audio
        // engine.
        EXPECT_EQ(rig.scripted->record.initializeDuration, 0);
        EXPECT_EQ(rig.scripted->record.initializePeriodicity, 0);
    }
}

// Two errors have a status of their own, 4 for a device in use and 2 for an unsupported format;
// the others tested end as 1. The mapping is the same in both modes, and in each case the client
// is released and the event signalled.
TEST(WASAPIEndpoint, InitialisationFailuresBecomeStatuses) {
    struct Case {
        AudioResult answer;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {AUDCLNT_E_DEVICE_IN_USE, 4, "In Use: "},
        {AUDCLNT_E_UNSUPPORTED_FORMAT, 2, "Stopped 48kHz: "},
        {E_FAIL, 1, "Disabled: "},
        {AUDCLNT_E_DEVICE_INVALIDATED, 1, "Disabled: "},
    };
    for (bool exclusive : {false, true}) {
        for (const Case& c : cases) {
            Rig rig(exclusive ? exclusiveScript(pcm(2, 48000, 16, 16), {48000}) : sharedScript(48000),
                    exclusive);
            ASSERT_TRUE(rig.open());
            // Clears whatever open may have left, so the check further down can only see the
            // signal of initStream itself.
            rig.signalled();
            rig.scripted->script.result(ScriptedCall::initialize) = c.answer;
            uint32_t rate = 48000, block = 480;
            EXPECT_FALSE(rig.endpoint.initStream(rate, block));
            EXPECT_EQ(rig.endpoint.status, c.status) << std::hex << c.answer;
            EXPECT_EQ(rig.endpoint.statusText(), c.text);
            EXPECT_TRUE(rig.signalled());
            EXPECT_FALSE(rig.endpoint.activated);
            EXPECT_FALSE(rig.endpoint.audioClient);
        }
    }
}

// An empty candidate list ends in status 2, the same as a format the endpoint refuses, so the
// status text names a rate and does not say "Disabled".
TEST(WASAPIEndpoint, WithoutCandidatesTheRateIsUnavailable) {
    Rig rig(sharedScript(48000), false);
    ASSERT_TRUE(rig.open());
    rig.endpoint.candidateFormats.clear();
    uint32_t rate = 48000, block = 480;
    EXPECT_FALSE(rig.endpoint.initStream(rate, block));
    EXPECT_EQ(rig.endpoint.status, 2);
    EXPECT_TRUE(rig.signalled());
}

// An open endpoint as the device leaves it after open: formats known, no client held.
Rig& openedLikeTheDevice(Rig& rig) {
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(rig.open());
    // The release drops the client but must keep candidateFormats: setChannelEnabled activates
    // again and goes on to initStream without another format query.
    rig.endpoint.releaseStream();
    return rig;
}

TEST(WASAPIEndpoint, ChannelEnablesStartAndHaltTheStream) {
    ScriptedEndpointScript s = sharedScript(48000);
    // Makes the scripted endpoint keep the bytes it is given, which the check for silence below
    // compares.
    s.keepRendered = true;
    Rig rig(std::move(s), false);
    openedLikeTheDevice(rig);
    WASAPIEndpoint& e = rig.endpoint;

    ASSERT_TRUE(e.setChannelEnabled(0, true));
    EXPECT_TRUE(e.started);
    EXPECT_EQ(rig.count(ScriptedCall::initialize), 1u);
    EXPECT_EQ(rig.count(ScriptedCall::start), 1u);
    EXPECT_EQ(e.periodFrames, 480u);
    EXPECT_EQ(rig.scripted->record.event, e.event.get());
    // One period of silence is queued before the start.
    ASSERT_EQ(rig.scripted->record.releases.size(), 1u);
    EXPECT_EQ(rig.scripted->record.releases[0], std::make_pair(480u, AUDCLNT_BUFFERFLAGS_SILENT));
    // A frame is 2 channels of 4-byte float, so one period is 480 * 8 bytes.
    EXPECT_EQ(rig.scripted->record.rendered, std::vector<uint8_t>(480 * 8, 0));

    // A second channel joins the running stream.
    ASSERT_TRUE(e.setChannelEnabled(1, true));
    EXPECT_EQ(rig.count(ScriptedCall::initialize), 1u);
    EXPECT_EQ(rig.count(ScriptedCall::start), 1u);

    ASSERT_TRUE(e.setChannelEnabled(0, false));
    EXPECT_TRUE(e.started);
    // Drops earlier signals, so the one checked after the halt belongs to the halt.
    rig.signalled();
    // The last one halts it: stopped, released, event signalled again.
    ASSERT_TRUE(e.setChannelEnabled(1, false));
    EXPECT_FALSE(e.started);
    EXPECT_FALSE(e.activated);
    EXPECT_FALSE(e.audioClient);
    EXPECT_EQ(rig.count(ScriptedCall::stop), 1u);
    EXPECT_TRUE(rig.signalled());

    // Re-enabling starts a new stream with the device's requested values.
    e.requestedBlock = 256;
    ASSERT_TRUE(e.setChannelEnabled(1, true));
    EXPECT_TRUE(e.started);
    EXPECT_EQ(rig.count(ScriptedCall::initialize), 2u);
    EXPECT_EQ(rig.count(ScriptedCall::start), 2u);

    // Indices beyond the endpoint's channels are refused.
    EXPECT_FALSE(e.setChannelEnabled(2, true));
}

// In exclusive mode initStream may settle on other values than requested. The enable compares them
// afterwards and, if rate or block differ, gives the stream up with status 1, because the device
// would otherwise deliver blocks or rates its user did not ask for.
TEST(WASAPIEndpoint, ExclusiveEnablesCheckTheRequestedValues) {
    struct Case {
        uint32_t requestedRate;
        uint32_t requestedBlock;
        bool answer;
        int status;
    };
    const Case cases[] = {
        {48000, 480, true, 0},
        {44100, 480, false, 1}, // the stream would run at 48000
        {48000, 64, false, 1},  // the period would be 144 frames
    };
    for (const Case& c : cases) {
        Rig rig(exclusiveScript(pcm(2, 48000, 32, 24), {48000}), true);
        openedLikeTheDevice(rig);
        rig.endpoint.requestedRate = c.requestedRate;
        rig.endpoint.requestedBlock = c.requestedBlock;
        EXPECT_EQ(rig.endpoint.setChannelEnabled(0, true), c.answer)
            << c.requestedRate << "/" << c.requestedBlock;
        EXPECT_EQ(rig.endpoint.status, c.status);
        EXPECT_EQ(rig.endpoint.started, c.answer);
        // Exclusive enables always leave the event signalled.
        EXPECT_TRUE(rig.signalled());
        if (!c.answer) {
            EXPECT_FALSE(rig.endpoint.audioClient);
        }
    }
}

// In shared mode a rate mismatch gives status 2, where exclusive mode gives 1. The label shows the
// endpoint's own rate, 44.1kHz, and not the 48000 that was requested, which tells the user what
// the endpoint runs at.
TEST(WASAPIEndpoint, SharedEnableAtAnotherRateStopsWithTheRateStatus) {
    Rig rig(sharedScript(44100), false);
    openedLikeTheDevice(rig);
    rig.endpoint.requestedRate = 48000;
    EXPECT_FALSE(rig.endpoint.setChannelEnabled(0, true));
    EXPECT_EQ(rig.endpoint.status, 2);
    EXPECT_EQ(rig.endpoint.label(), "Stopped 44.1kHz: Speakers");
    EXPECT_TRUE(rig.signalled());
    EXPECT_FALSE(rig.endpoint.started);
}

// The cases fail at successive stages, from activation to the start call. Wherever it breaks, the
// parts already set up have to be undone, so that started, status, client and activeForStreaming
// agree. The last case injects no failure; its state alone prevents the stream.
TEST(WASAPIEndpoint, AStreamThatCannotStartNeverLooksLikeOneThatRuns) {
    struct Case {
        const char* what;
        ScriptedCall failing;
        uint32_t state;
    };
    const Case cases[] = {
        {"service client", ScriptedCall::getService, DEVICE_STATE_ACTIVE},
        {"event handle", ScriptedCall::setEventHandle, DEVICE_STATE_ACTIVE},
        {"silent period", ScriptedCall::renderGetBuffer, DEVICE_STATE_ACTIVE},
        {"start", ScriptedCall::start, DEVICE_STATE_ACTIVE},
        {"activation", ScriptedCall::activate, DEVICE_STATE_ACTIVE},
        {"not present", ScriptedCall::count, DEVICE_STATE_NOTPRESENT},
    };
    for (const Case& c : cases) {
        Rig rig(sharedScript(48000), false);
        openedLikeTheDevice(rig);
        rig.endpoint.state = int(c.state);
        // Injected after openedLikeTheDevice, whose own activation must succeed for the formats to
        // be known.
        if (c.failing != ScriptedCall::count) rig.scripted->script.result(c.failing) = E_FAIL;
        EXPECT_FALSE(rig.endpoint.setChannelEnabled(0, true)) << c.what;
        EXPECT_FALSE(rig.endpoint.started) << c.what;
        EXPECT_EQ(rig.endpoint.status, 1) << c.what;
        EXPECT_FALSE(rig.endpoint.activeForStreaming()) << c.what;
        EXPECT_TRUE(rig.signalled()) << c.what;
        EXPECT_FALSE(rig.endpoint.audioClient) << c.what;
    }
}

// Unlike a not-present endpoint, an unplugged one accepts the enable and answers true. The channel
// is remembered without a stream, so a caller must check started before it expects audio.
TEST(WASAPIEndpoint, UnpluggedEndpointsKeepTheirEnablesWithoutAStream) {
    ScriptedEndpointScript s = sharedScript(48000);
    Rig rig(std::move(s), false);
    openedLikeTheDevice(rig);
    rig.endpoint.state = int(DEVICE_STATE_UNPLUGGED);
    EXPECT_TRUE(rig.endpoint.setChannelEnabled(0, true));
    EXPECT_FALSE(rig.endpoint.started);
    EXPECT_EQ(rig.count(ScriptedCall::initialize), 0u);
    EXPECT_EQ(rig.endpoint.enabledChannels.size(), 1u);
    EXPECT_EQ(rig.endpoint.statusText(), "Unplugged: ");
}

// The argument of stopStream says whether the clients go too: false ends the stream and empties
// the staging buffer but keeps the clients, true releases them. The answer tells whether there was
// anything to stop or release, so the second call is still true and the third is false.
TEST(WASAPIEndpoint, StopAndHaltRelease) {
    Rig rig(sharedScript(48000), false, true);
    openedLikeTheDevice(rig);
    ASSERT_TRUE(rig.endpoint.setChannelEnabled(0, true));
    // The third Rig argument made this a capture endpoint, which stages one period: 480 frames of
    // 8 bytes.
    EXPECT_EQ(rig.endpoint.stagingBuffer.size(), 480u * 8);
    EXPECT_TRUE(rig.endpoint.stopStream(false));
    EXPECT_FALSE(rig.endpoint.started);
    EXPECT_TRUE(rig.endpoint.activated);
    EXPECT_TRUE(rig.endpoint.captureClient);
    EXPECT_TRUE(rig.endpoint.stagingBuffer.empty());
    EXPECT_TRUE(rig.endpoint.stopStream(true));
    EXPECT_FALSE(rig.endpoint.audioClient);
    EXPECT_FALSE(rig.endpoint.captureClient);
    EXPECT_FALSE(rig.endpoint.activated);
    EXPECT_FALSE(rig.endpoint.stopStream(true));
    EXPECT_FALSE(rig.endpoint.haltStream());
    EXPECT_TRUE(rig.signalled());
}

TEST(WASAPIEndpoint, StatusTexts) {
    struct Case {
        int status;
        uint32_t rate;
        uint32_t state;
        uint16_t validBits;
        const char* text;
    };
    const Case cases[] = {
        {0, 48000, DEVICE_STATE_ACTIVE, 16, ""},
        {1, 48000, DEVICE_STATE_ACTIVE, 16, "Disabled: "},
        {2, 22050, DEVICE_STATE_ACTIVE, 16, "Stopped 22.1kHz: "},
        {2, 44100, DEVICE_STATE_ACTIVE, 16, "Stopped 44.1kHz: "},
        {2, 11025, DEVICE_STATE_ACTIVE, 16, "Stopped 11.0kHz: "},
        {2, 96000, DEVICE_STATE_ACTIVE, 16, "Stopped 96kHz: "},
        {3, 48000, DEVICE_STATE_ACTIVE, 24, "Stopped 24bit: "},
        {4, 48000, DEVICE_STATE_ACTIVE, 16, "In Use: "},
        {0, 48000, DEVICE_STATE_UNPLUGGED, 16, "Unplugged: "},
        {4, 48000, DEVICE_STATE_UNPLUGGED, 16, "Unplugged: "},
    };
    for (const Case& c : cases) {
        Rig rig(sharedScript(48000), false);
        // The fields are written directly, as the texts depend on these values alone and no stream
        // has to be opened.
        rig.endpoint.status = c.status;
        rig.endpoint.actualRate = c.rate;
        rig.endpoint.state = int(c.state);
        rig.endpoint.format.validBitsPerSample = c.validBits;
        EXPECT_EQ(rig.endpoint.statusText(), c.text) << c.status << " " << c.rate;
        EXPECT_EQ(rig.endpoint.label(), std::string(c.text) + "Speakers");
    }
}

} // namespace
} // namespace OV::ZSA
