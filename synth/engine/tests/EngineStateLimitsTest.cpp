// Values no sound can hold, met in an engine state, through the parameter path and through the
// option setters: each is refused (a refused state leaves the engine as it was) or lands in its
// range, and the note played afterwards gives finite samples. The engine plays the saw table on all
// three oscillators with their phases reset at every note, so that a start phase reaches the
// wavetable read at once.
#include "synth/engine/tests/EngineInstrument.h"
#include "synth/engine/tests/RenderPatch.h"

#include "gp/AtomicRegularAllocator_GP.h"
#include "gp/MemoryStream_GP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION {
namespace {

using Bytes = std::vector<uint8_t>;
using OV::AB::MidiEvent;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The instrument's state tag is the version of the read under way.
class PlayerInstrument : public TEST::EngineInstrument {
public:
    int32_t currentStateTag() const override { return holder ? *holder : -1; }
    const int32_t* holder = nullptr;
};

// An engine as a host plays it: the initial sound, three oscillators on the saw table, phase
// reset on, and a host event list for notes.
class Player {
public:
    explicit Player(const Wavetable& table) {
        instrument.engine = &engine;
        instrument.holder = &readVersion;
        TEST::startEngine(engine, 44100.0f, 2);
        engine.initEffectDefaults();
        engine.initRoutingDefaults();
        engine.initMotionDefaults();
        engine.initSourceDefaults();
        engine.bindEvents(&list, &cursor);
        for (int32_t n = 0; n < 3; ++n) {
            engine.wavetableOsc.oscillators[n].table = table.header();
            engine.chain.oscillators[n].mode = OscillatorShape::modeWavetable;
        }
        const std::pair<int32_t, float> settings[] = {
            {158, 1.0f}, {161, 1.0f}, {164, 1.0f}, {167, 0.0f}, {172, 0.0f}, {174, 0.0f},
            {8, 0.5f},   {13, 0.5f},  {18, 0.5f},  {11, 1.0f},  {16, 1.0f},  {21, 1.0f},
            {12, 1.0f},  {17, 1.0f},  {22, 1.0f},  {24, 0.0f},  {26, 0.0f},  {52, 1.0f},
            {53, 0.0f},  {54, 1.0f},  {56, 0.5f},  {57, 1.0f},  {149, 1.0f}, {151, 0.0f}};
        for (const auto& [id, value] : settings)
            instrument.setParameter(id, value, originUserInterface);
        engine.setPhaseReset(true);
        engine.controlUpdate();
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() {
        engine.bindEvents(nullptr, nullptr);
        list.clear();
    }

    Bytes state() {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
        EXPECT_TRUE(engine.writeEngineState(stream));
        return Bytes(stream.memoryStorage.data(),
                     stream.memoryStorage.data() + stream.memoryStorage.getPosition());
    }
    bool read(const Bytes& bytes, int32_t origin) {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
        return engine.readEngineState(readVersion, stream, origin);
    }
    // A note held over a few blocks; answers the loudest sample, or NaN at the first sample that is
    // not finite.
    float playNote() {
        std::vector<float> left(256), right(256);
        EXPECT_NE(list.insertCopy(0, MidiEvent::midiMessage(0x90, 60, 100)), nullptr);
        float peak = 0.0f;
        for (int32_t block = 0; block < 12; ++block) {
            engine.render(left.data(), right.data(), 256);
            if (block == 0) {
                list.clear();
                cursor = nullptr;
            }
            for (size_t i = 0; i < left.size(); ++i) {
                if (!std::isfinite(left[i]) || !std::isfinite(right[i])) return nan;
                peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
            }
        }
        return peak;
    }

    OV::GP::Atomic::RegularAllocator pool{HalvionAudio::MidiEventList::nodeSize, 64, 64, 0};
    HalvionAudio::MidiEventList list{pool};
    HalvionAudio::MidiEventList::Node* cursor = nullptr;
    PlayerInstrument instrument;
    HalvionAudio engine{&instrument};
    int32_t readVersion = -1;
};

class Limits : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildOversamplingTables();
        table = TEST::makeSawTable().release();
    }
    static void TearDownTestSuite() {
        delete table;
        table = nullptr;
    }
    void SetUp() override { ASSERT_NE(table, nullptr); }

    static Wavetable* table;
};

Wavetable* Limits::table = nullptr;

bool within(float x, float first, float last) {
    return x >= first && x <= last;
}

bool within(int32_t x, int32_t first, int32_t last) {
    return x >= first && x <= last;
}

// One field of the engine state: how the writer is made to hold a value, and whether an engine
// that took a state holds that field in its range.
struct Field {
    const char* name;
    bool isFloat;
    std::function<void(HalvionAudio&, double)> set;
    std::function<bool(const HalvionAudio&)> inRange;
};

std::vector<Field> fields() {
    std::vector<Field> f;
    const auto i32 = [](double v) { return static_cast<int32_t>(v); };
    for (int32_t n = 0; n < 3; ++n) {
        f.push_back({"start phase", true,
                     [n](HalvionAudio& e, double v) {
                         e.wavetableOsc.oscillators[n].startPhase = static_cast<float>(v);
                     },
                     [n](const HalvionAudio& e) {
                         return within(e.wavetableOsc.oscillators[n].startPhase, -1.0f, 1.0f);
                     }});
        f.push_back({"oscillator mode", false,
                     [n, i32](HalvionAudio& e, double v) { e.wavetableOsc.oscillators[n].mode = i32(v); },
                     [n](const HalvionAudio& e) {
                         return WavetableOSC::validMode(e.wavetableOsc.oscillators[n].mode);
                     }});
        f.push_back(
            {"wavetable id", false,
             [n, i32](HalvionAudio& e, double v) { e.wavetableOsc.oscillators[n].wavetableId = i32(v); },
             [n](const HalvionAudio& e) {
                 return WavetableOSC::validWavetableId(e.wavetableOsc.oscillators[n].wavetableId);
             }});
    }
    f.push_back({"modulation oscillator phase", true,
                 [](HalvionAudio& e, double v) { e.modOsc.phaseOffset = static_cast<float>(v); },
                 [](const HalvionAudio& e) { return within(e.modOsc.phaseOffset, -1.0f, 1.0f); }});
    for (int32_t n = 0; n < 2; ++n)
        f.push_back(
            {"filter key tracker mode", false,
             [n, i32](HalvionAudio& e, double v) { e.filterKeyTrackers[n].liveMode = i32(v); },
             [n](const HalvionAudio& e) { return KeyTracker::validMode(e.filterKeyTrackers[n].mode()); }});
    f.push_back({"pitch key tracker mode", false,
                 [i32](HalvionAudio& e, double v) { e.pitchKeyTrackers[4].liveMode = i32(v); },
                 [](const HalvionAudio& e) { return KeyTracker::validMode(e.pitchKeyTrackers[4].mode()); }});
    f.push_back({"unison count", false, [i32](HalvionAudio& e, double v) { e.pendingUnisonCount = i32(v); },
                 [](const HalvionAudio& e) { return within(e.pendingUnisonCount, 1, 64); }});
    f.push_back({"voice mode", false, [i32](HalvionAudio& e, double v) { e.pendingVoiceMode = i32(v); },
                 [](const HalvionAudio& e) { return within(e.pendingVoiceMode, 0, 2); }});
    f.push_back({"trigger mode", false, [i32](HalvionAudio& e, double v) { e.pendingTriggerMode = i32(v); },
                 [](const HalvionAudio& e) { return within(e.pendingTriggerMode, 0, 2); }});
    f.push_back({"bend range down", true,
                 [](HalvionAudio& e, double v) { e.pitchBendDownSemitones = static_cast<float>(v); },
                 [](const HalvionAudio& e) { return within(e.pitchBendDownSemitones, -24.0f, 24.0f); }});
    f.push_back({"bend range up", true,
                 [](HalvionAudio& e, double v) { e.pitchBendUpSemitones = static_cast<float>(v); },
                 [](const HalvionAudio& e) { return within(e.pitchBendUpSemitones, -24.0f, 24.0f); }});
    f.push_back({"feedback position", false,
                 [i32](HalvionAudio& e, double v) { e.feedbackPosition = i32(v); },
                 [](const HalvionAudio& e) { return within(e.feedbackPosition, -1, 3); }});
    f.push_back({"noise type", false, [i32](HalvionAudio& e, double v) { e.noiseTableIndex = i32(v); },
                 [](const HalvionAudio& e) { return within(e.noiseTableIndex, 0, 11); }});
    f.push_back({"bypass source", false, [i32](HalvionAudio& e, double v) { e.bypassSource = i32(v); },
                 [](const HalvionAudio& e) { return within(e.bypassSource, 0, 3); }});
    f.push_back({"insert chain entry", false, [i32](HalvionAudio& e, double v) { e.insertChain[3] = i32(v); },
                 [](const HalvionAudio& e) {
                     for (int32_t entry : e.insertChain)
                         if (!within(entry, -1, 1)) return false;
                     return true;
                 }});
    f.push_back({"sound quality mode", false,
                 [i32](HalvionAudio& e, double v) { e.soundQualityMode = i32(v); },
                 [](const HalvionAudio& e) { return within(e.soundQualityMode, 0, 2); }});
    f.push_back({"tempo", true, [](HalvionAudio& e, double v) { e.internalTempo = static_cast<float>(v); },
                 [](const HalvionAudio& e) { return std::isfinite(e.internalTempo); }});
    return f;
}

TEST_F(Limits, AStateWithAValueOutOfRangeIsRefusedOrLandsInRange) {
    const double floatValues[] = {nan, inf, -inf, INT_MIN, INT_MAX, -1.0};
    const double intValues[] = {INT_MIN, INT_MAX, -1.0};
    for (const Field& field : fields()) {
        for (double value : field.isFloat
                                ? std::vector<double>(std::begin(floatValues), std::end(floatValues))
                                : std::vector<double>(std::begin(intValues), std::end(intValues))) {
            for (int32_t origin : {originUserInterface, originAudio}) {
                SCOPED_TRACE(std::string(field.name) + " = " + std::to_string(value) + ", origin " +
                             std::to_string(origin));
                auto source = std::make_unique<Player>(*table);
                field.set(source->engine, value);
                const Bytes bytes = source->state();

                auto target = std::make_unique<Player>(*table);
                const Bytes before = target->state();
                if (target->read(bytes, origin)) {
                    EXPECT_TRUE(field.inRange(target->engine));
                    float derived[HalvionAudio::parameterCount] = {};
                    target->engine.deriveParameters(derived);
                    for (int32_t id = 137; id < HalvionAudio::parameterCount; ++id)
                        EXPECT_TRUE(within(derived[id], 0.0f, 1.0f)) << "parameter " << id;
                } else {
                    EXPECT_EQ(target->readVersion, -1);
                    EXPECT_TRUE(target->state() == before) << "a refused state changed the engine";
                }
                EXPECT_TRUE(std::isfinite(target->playNote()));
            }
        }
    }
}

TEST_F(Limits, TheWriterStillReadsBackAndPlays) {
    // The same engines with every field in range: the state is taken whole and the note sounds.
    Player source(*table);
    source.engine.wavetableOsc.setStartPhase(1, 0.75f);
    source.engine.setOscillatorPhase(3, 0.25f);
    Player target(*table);
    ASSERT_TRUE(target.read(source.state(), originUserInterface));
    EXPECT_FLOAT_EQ(target.engine.wavetableOsc.oscillators[1].startPhase, 0.75f);
    EXPECT_GT(target.playNote(), 0.01f);
}

TEST_F(Limits, PhasesBeyondACycleAreWrappedAndOthersIgnored) {
    struct Case {
        float given;
        float stored; // the start phase the oscillator then holds (it started at 0.25)
    };
    const Case cases[] = {{0.5f, 0.5f},  {1.0f, 1.0f}, {-0.25f, -0.25f}, {2.75f, 0.75f}, {-1.5f, 0.5f},
                          {1e30f, 0.0f}, {nan, 0.25f}, {inf, 0.25f},     {-inf, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Player p(*table);
        p.engine.setOscillatorPhase(0, 0.25f);
        p.engine.setOscillatorPhase(0, c.given);
        EXPECT_FLOAT_EQ(p.engine.wavetableOsc.oscillators[0].startPhase, c.stored);
        EXPECT_GT(p.playNote(), 0.01f);
    }
}

TEST_F(Limits, EveryParameterTakesAnyFloat) {
    const float values[] = {nan, inf, -inf, -1.0f, 1e30f, -1e30f, 2.0f};
    for (float value : values) {
        SCOPED_TRACE(value);
        Player p(*table);
        const Bytes before = p.state();
        for (int32_t id = 0; id < HalvionAudio::parameterCount; ++id) {
            const bool taken = p.engine.dispatchParameter(id, value, originUserInterface);
            // A value that is not finite reaches no setter.
            if (!std::isfinite(value)) {
                EXPECT_FALSE(taken) << id;
            }
        }
        p.engine.runDeferredParameters();
        if (!std::isfinite(value)) {
            EXPECT_TRUE(p.state() == before);
        }
        EXPECT_TRUE(std::isfinite(p.playNote()));
    }
}

TEST_F(Limits, OptionSettersKeepTheirRanges) {
    for (int32_t v : {INT_MIN, INT_MAX, -1}) {
        SCOPED_TRACE(v);
        Player p(*table);
        HalvionAudio& e = p.engine;
        e.setNoiseType(v);
        e.setFeedbackPosition(v == -1 ? -2 : v);
        e.setBypassSource(v);
        e.setBypassTarget(v);
        for (int32_t slot = 0; slot < 4; ++slot)
            e.setMotionSlotType(slot, v, originUserInterface);
        e.setGlobalQualityMode(v);
        e.setSoundQualityMode(v);
        e.setMaxVoices(v);
        e.setChannelPressure(v);
        e.filterKeyTrackers[0].setEditedMode(v);
        e.wavetableOsc.setMode(0, v, false);
        e.setMotionRangeStart(0, v);
        e.setMotionRangeEnd(1, v);
        e.moveMotionRange(2, v);
        e.setChainPosition(3, v);
        e.setInsert1Position(v);

        EXPECT_TRUE(within(e.noiseTableIndex, 0, 11));
        EXPECT_TRUE(within(e.feedbackPosition, -1, 3));
        EXPECT_TRUE(within(e.bypassSource, 0, 3));
        EXPECT_TRUE(within(e.bypassTarget, 0, 2));
        for (int32_t type : e.motionSlotTypes)
            EXPECT_TRUE(within(type, MotionType::lfo, MotionType::stepper));
        EXPECT_TRUE(within(e.globalQualityMode, 0, 3));
        EXPECT_TRUE(within(e.soundQualityMode, 0, 2));
        EXPECT_TRUE(within(e.maxVoices, 1, 64));
        EXPECT_TRUE(KeyTracker::validMode(e.filterKeyTrackers[0].mode()));
        EXPECT_TRUE(WavetableOSC::validMode(e.wavetableOsc.oscillators[0].mode));
        for (int32_t entry : e.insertChain)
            EXPECT_TRUE(within(entry, -1, 1));
        EXPECT_TRUE(std::isfinite(p.playNote()));
    }
    for (float v : {nan, inf, -inf, -1e30f, 1e30f}) {
        SCOPED_TRACE(v);
        Player p(*table);
        HalvionAudio& e = p.engine;
        e.setGlobalTune(v);
        e.setTempo(v, true);
        e.setBendRangeDown(v);
        e.setBendRangeUp(v);
        e.setPitchBend(v);
        e.setChannelPressureValue(v);
        EXPECT_TRUE(within(e.globalTune, -24.0f, 24.0f));
        EXPECT_TRUE(std::isfinite(e.internalTempo));
        EXPECT_TRUE(within(e.pitchBendDownSemitones, -24.0f, 24.0f));
        EXPECT_TRUE(within(e.pitchBendUpSemitones, -24.0f, 24.0f));
        EXPECT_TRUE(std::isfinite(p.playNote()));
    }
}

} // namespace
} // namespace OV::HALVION
