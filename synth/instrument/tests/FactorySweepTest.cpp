// Every factory sound with every continuous control of its sound sections turned from its minimum to
// its maximum while a chord is held, as a musician turns them: the output stays finite, bounded and
// free of DC, and a note played after the control is set back, and after a reset, sounds as before.
// The sounds are the build's factory content; the table of controls is data, the check one function.
#include "InstrumentFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "abFramework/MidiEvent_AB.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

using P = ParameterId;

// The continuous controls of the sections a sound is shaped with: oscillators, noise, feedback, the
// modulation oscillator, filters and their routing mix, inserts, master effects, the output stage and
// the equalizer. (Type menus, switches and the modulation sources' own controls are not here.)
constexpr P sectionControls[] = {
    P::osc1Pitch,        P::osc1Position,     P::osc1Param2,       P::osc1Amp,
    P::osc2Pitch,        P::osc2Position,     P::osc2Param2,       P::osc2Amp,
    P::osc3Pitch,        P::osc3Position,     P::osc3Param2,       P::osc3Amp,
    P::noiseColor,       P::noiseAmp,         P::feedbackAmp,      P::modOscPitch,
    P::modOscRingMod,    P::modOscPhase,      P::modOscPosition,   P::modOscFilterFm,
    P::filter1Cutoff,    P::filter1Bandwidth, P::filter1Resonance, P::filter2Cutoff,
    P::filter2Bandwidth, P::filter2Resonance, P::serialParallel,   P::insert1DryWet,
    P::insert1Param2,    P::insert2DryWet,    P::insert2Param2,    P::masterFx1DryWet,
    P::masterFx1Param2,  P::masterFx1Param3,  P::masterFx1Param4,  P::masterFx2DryWet,
    P::masterFx2Param2,  P::masterFx2Param3,  P::masterFx2Param4,  P::filter1OutGain,
    P::filter2OutGain,   P::filterCrossfade,  P::bypassGain,       P::pan,
    P::masterVolume,     P::eqLowShelfBoost,  P::eqPeakBoost,      P::eqPeakFrequency,
    P::eqHighShelfBoost,
};
// Minimum, maximum and three values between, in the order a drag passes them.
constexpr float sweepValues[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

constexpr float rate = 44100.0f;
constexpr uint32_t blockFrames = 256;
// Blocks per control value (about 0.1 s, so that the DC over the five values of a control is taken over
// 0.5 s) and per level note. Each sound is a test of its own, so that the sounds run side by side.
constexpr uint32_t valueBlocks = 18;
constexpr uint32_t noteBlocks = 12;
// Blocks of a drag from one value to the next (about 35 ms).
constexpr uint32_t dragBlocks = 6;
// A chord in the middle of the keyboard: a monophonic sound plays its last note.
constexpr uint8_t chord[] = {60, 64, 67};
constexpr uint8_t levelNote = 60;

// 12 dB over full scale.
constexpr float peakLimit = 3.98107171f;
constexpr double dcLimit = 0.01;
// A note after an edit plays no quieter than this under its level before, and after a reset within
// this of it, in dB.
constexpr double levelTolerance = 10.0;

std::vector<std::filesystem::path> factorySounds() {
    std::vector<std::filesystem::path> sounds;
    const std::filesystem::path folder = buildShareFolder() / "Orvalis" / "Halvion" / "Sounds";
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.path().extension() == ".ohsv") sounds.push_back(entry.path());
    std::sort(sounds.begin(), sounds.end());
    return sounds;
}

// The sounds swept: all of them, or in a sanitizer build (a minute a sound) every sixth, which still
// takes every control through the engine's paths under the sanitizers.
std::vector<std::filesystem::path> sweptSounds() {
    std::vector<std::filesystem::path> sounds = factorySounds();
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::filesystem::path> some;
    for (size_t i = 0; i < sounds.size(); i += 6)
        some.push_back(sounds[i]);
    sounds.swap(some);
#endif
    return sounds;
}

// Levels are compared above -40 dB: a slow attack has hardly begun within a level note, and what it
// measures there is timing, not level. A note that does not sound at all reads -240 dB.
double decibels(double rms) {
    return std::max(20.0 * std::log10(std::max(rms, 1e-12)), -40.0);
}

// What a run of blocks put out: finiteness, the largest magnitude, the sum and the sum of squares.
struct Measure {
    bool finite = true;
    float peak = 0.0f;
    double sum = 0.0;
    double squares = 0.0;
    uint64_t samples = 0;

    void add(const float* x, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            finite &= std::isfinite(x[i]);
            peak = std::max(peak, std::fabs(x[i]));
            sum += x[i];
            squares += static_cast<double>(x[i]) * x[i];
        }
        samples += n;
    }
    double dc() const { return samples ? sum / static_cast<double>(samples) : 0.0; }
    double rms() const { return samples ? std::sqrt(squares / static_cast<double>(samples)) : 0.0; }
};

class FactorySweep : public HalvionInstrumentFixture {
protected:
    void SetUp() override {
        HalvionInstrumentFixture::SetUp();
        addOutput();
    }
    void addOutput() {
        auto block = std::make_unique<OV::AB::AudioBlock>();
        ASSERT_TRUE(block->allocateChannels(2, blockFrames));
        instrument->outputBlocks.add(std::move(block));
        instrument->outputBlocks.setFrameCounts(blockFrames);
    }
    // A new instrument in place of the test's, as a host opens another instance.
    void renewInstrument() {
        instrument->exit();
        instrument = std::make_unique<HalvionInstrument>(&parameterHost);
        ASSERT_TRUE(instrument->init());
        addOutput();
    }

    // Blocks rendered; each channel measured on its own.
    void render(uint32_t blocks, Measure (&m)[2]) {
        OV::AB::AudioBlock& block = instrument->outputBlocks.block(0);
        for (uint32_t b = 0; b < blocks; ++b) {
            instrument->process();
            for (uint32_t c = 0; c < 2; ++c)
                m[c].add(block.channel(c), blockFrames);
        }
    }
    void render(uint32_t blocks) {
        Measure ignored[2];
        render(blocks, ignored);
    }
    void send(uint8_t status, uint8_t key, uint8_t velocity) {
        HalvionInstrumentTestProbe::engine(*instrument)
            .deliverEvent(OV::AB::MidiEvent::midiMessage(status, key, velocity));
    }
    // The level of a note struck now and held, in dB (the louder channel); it is released after.
    double noteLevel() {
        send(0x90, levelNote, 100);
        Measure m[2];
        render(noteBlocks, m);
        send(0x80, levelNote, 0);
        render(4);
        return decibels(std::max(m[0].rms(), m[1].rms()));
    }
    // All notes off and the engine reset, as the editor's reset button asks for it.
    void resetEngine() {
        HalvionInstrumentTestProbe::engine(*instrument).requestReset();
        render(1);
    }

    // The chord held for as long as a control's sweep takes, with `id` (if any) dragged to each sweep
    // value in turn and held there, then dragged back; the chord released; the checks of each value and
    // of the whole sweep.
    void holdChord(const std::string& where, int32_t id) {
        const float original = id >= 0 ? instrument->getParameter(static_cast<uint32_t>(id)) : 0.0f;
        for (uint8_t key : chord)
            send(0x90, key, 100);
        Measure all[2];
        float at = original;
        for (float v : sweepValues) {
            Measure m[2];
            if (id >= 0) drag(id, at, v, m);
            at = v;
            render(valueBlocks - dragBlocks, m);
            for (int32_t c = 0; c < 2; ++c) {
                EXPECT_TRUE(m[c].finite) << where << " at " << v << ", channel " << c;
                EXPECT_LE(m[c].peak, peakLimit) << where << " at " << v << ", channel " << c;
                all[c].sum += m[c].sum;
                all[c].samples += m[c].samples;
            }
        }
        for (int32_t c = 0; c < 2; ++c)
            EXPECT_LT(std::fabs(all[c].dc()), dcLimit) << where << ", channel " << c;
        if (id >= 0) {
            Measure m[2];
            drag(id, at, original, m);
        }
        for (uint8_t key : chord)
            send(0x80, key, 0);
        render(4);
    }
    // A control moved from `from` to `to` in a block's steps, as a mouse drags it.
    void drag(int32_t id, float from, float to, Measure (&m)[2]) {
        for (uint32_t b = 1; b <= dragBlocks; ++b) {
            instrument->setParameterFromEditor(id, from + (to - from) * static_cast<float>(b) / dragBlocks);
            render(1, m);
        }
    }

    // The levels a note has after a held chord (its release may still ring) and after a reset.
    struct Levels {
        double afterChord;
        double afterReset;
    };
    Levels levels(const std::string& where, int32_t id) {
        holdChord(where, id);
        Levels l;
        l.afterChord = noteLevel();
        resetEngine();
        l.afterReset = noteLevel();
        return l;
    }

    // One control of a sound turned through its values with the chord held, then set back: a note
    // then, and after a reset, plays as it did after the same chord without the edit.
    void sweep(const std::string& sound, P control, const Levels& before) {
        const auto id = static_cast<int32_t>(control);
        std::ostringstream where;
        where << sound << ", control " << id;
        const Levels after = levels(where.str(), id);
        // (Louder is allowed: what a loud setting sent into a reverb still rings under the note.)
        EXPECT_GT(after.afterChord, before.afterChord - levelTolerance)
            << where.str() << ": a note after it is set back";
        EXPECT_NEAR(after.afterReset, before.afterReset, levelTolerance)
            << where.str() << ": a note after a reset";
    }
};

// One test per factory sound, so that the sounds run side by side.
class FactorySweepSound : public FactorySweep, public ::testing::WithParamInterface<std::filesystem::path> {};

TEST_P(FactorySweepSound, EveryControlStaysBoundedAndLeavesTheSoundPlaying) {
    const std::filesystem::path& file = GetParam();
    const std::string sound = file.stem().string();
    instrument->setSampleRate(rate);
    ASSERT_EQ(instrument->loadFromFile(file, true), OV::SND::DBSoundFile::FileDone) << sound;
    resetEngine();
    render(4);
    const Levels before = levels(sound, -1);
    for (P control : sectionControls)
        sweep(sound, control, before);
}

// What a sound plays in an instrument of its own: the chord with a control at its maximum, then a
// note after a reset, every sample of both channels.
using FactorySoundAlone = FactorySweep;

struct SoundAfterSound {
    const char* before;
    const char* sound;
    P control;
};

TEST_F(FactorySoundAlone, PlaysTheSameAfterAnotherInstrumentPlayedAnotherSound) {
    // The orders a sweep of the factory sounds in one process plays them in.
    const SoundAfterSound cases[] = {
        {"Lead/Glide Lead", "Lead/Huge Unison", P::masterVolume},
        {"Lead/Huge Unison", "Orchestral/Brass Stab", P::osc3Amp},
    };
    const std::filesystem::path folder = buildShareFolder() / "Orvalis" / "Halvion" / "Sounds";
    auto play = [&](const char* sound, P control) {
        renewInstrument();
        instrument->setSampleRate(rate);
        EXPECT_EQ(instrument->loadFromFile(folder / (std::string(sound) + ".ohsv"), true),
                  OV::SND::DBSoundFile::FileDone)
            << sound;
        resetEngine();
        instrument->setParameterFromEditor(static_cast<int32_t>(control), 1.0f);
        std::vector<float> samples;
        OV::AB::AudioBlock& block = instrument->outputBlocks.block(0);
        auto take = [&](uint32_t blocks) {
            for (uint32_t b = 0; b < blocks; ++b) {
                instrument->process();
                for (uint32_t c = 0; c < 2; ++c)
                    samples.insert(samples.end(), block.channel(c), block.channel(c) + blockFrames);
            }
        };
        for (uint8_t key : chord)
            send(0x90, key, 100);
        take(valueBlocks);
        for (uint8_t key : chord)
            send(0x80, key, 0);
        resetEngine();
        send(0x90, levelNote, 100);
        take(noteBlocks);
        return samples;
    };
    for (const SoundAfterSound& c : cases) {
        const std::vector<float> first = play(c.sound, c.control);
        play(c.before, c.control);
        const std::vector<float> again = play(c.sound, c.control);
        ASSERT_EQ(again.size(), first.size());
        size_t differ = 0;
        for (size_t i = 0; i < first.size(); ++i)
            differ += std::memcmp(&first[i], &again[i], sizeof(float)) != 0;
        EXPECT_EQ(differ, 0u) << c.sound << " after " << c.before << ": samples that differ";
    }
}

TEST(FactorySweepContent, TheFactorySoundsAreBuilt) {
    EXPECT_GE(factorySounds().size(), 60u) << "the factory content is built into " << buildShareFolder();
}

std::string soundName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
    std::string name = info.param.parent_path().filename().string() + "_" + info.param.stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Factory, FactorySweepSound, ::testing::ValuesIn(sweptSounds()), soundName);

} // namespace
} // namespace OV::HALVION::TESTS
