// The published snapshot: what another thread reads of the running engine, when the engine stores
// each field, and a render on its own thread while an editor-side reader polls.
#include "synth/engine/HalvionAudio_HALVION.h"

#include "synth/engine/tests/EnginePlayer.h"
#include "synth/engine/tests/RenderPatch.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace OV::HALVION {
namespace {

class PublishedSnapshotFixture : public ::testing::Test {
protected:
    void SetUp() override {
        buildOversamplingTables();
        table = TEST::makeSawTable();
        ASSERT_NE(table, nullptr);
        player = std::make_unique<TEST::Player>(*table);
        // Below the meter's over level (a squared sample of 0.95), which would hold the display.
        player->instrument.setParameter(idNumber(ParameterId::masterVolume), 0.3f, originUserInterface);
    }
    void noteOn(uint32_t time, int32_t note) {
        ASSERT_NE(player->list.insertCopy(time, OV::AB::MidiEvent::midiMessage(0x90, note, 100)), nullptr);
    }
    void render(uint32_t frames) {
        left.resize(frames);
        right.resize(frames);
        player->engine.render(left.data(), right.data(), frames);
    }
    HalvionAudio& engine() { return player->engine; }

    std::unique_ptr<Wavetable> table;
    std::unique_ptr<TEST::Player> player;
    std::vector<float> left, right;
};

using EngineSnapshot = PublishedSnapshotFixture;
using EngineSnapshotThreads = PublishedSnapshotFixture;

TEST_F(EngineSnapshot, VoicesAppearAtTheControlTickAndSettingsWhereTheyAreSet) {
    HalvionAudio& e = engine();
    PublishedValues shown = e.published().read();
    EXPECT_EQ(shown.voiceCount, 0);
    EXPECT_EQ(shown.maxVoices, e.maxVoices.load());

    // Started between ticks, the voices show only once a control tick has published them.
    e.startVoice(0, 60, 100, 0, false, false);
    e.startVoice(1, 64, 100, 0, false, true);
    EXPECT_EQ(e.voiceCount.load(), 2);
    EXPECT_EQ(e.published().read().voiceCount, 0) << "nothing is read from the engine's own field";
    e.controlUpdate();
    EXPECT_EQ(e.published().read().voiceCount, 2);
    e.reset();
    e.controlUpdate();
    EXPECT_EQ(e.published().read().voiceCount, 0);

    // The user-interface thread's settings are there as soon as they are set.
    e.setMaxVoices(9);
    EXPECT_EQ(e.published().read().maxVoices, 9);
    struct Quality {
        int32_t sound, global;
    };
    for (const Quality q : {Quality{0, 3}, Quality{1, 2}, Quality{2, 0}, Quality{1, 3}}) {
        e.setSoundQualityMode(q.sound);
        e.setGlobalQualityMode(q.global);
        shown = e.published().read();
        EXPECT_EQ(shown.soundQuality, q.sound) << q.sound << " " << q.global;
        EXPECT_EQ(shown.globalQuality, q.global) << q.sound << " " << q.global;
    }
}

TEST_F(EngineSnapshot, PeaksArePublishedWhenTheEditorHasReadThem) {
    HalvionAudio& e = engine();
    // A displayed peak is held for 0.7 s of slow ticks: each stretch below renders more than that.
    const int32_t holdBlocks = e.meterHoldTicks() * 128 / 256 + 4;
    ASSERT_GT(e.meterHoldTicks(), 0);
    noteOn(0, 60);
    float loudest = 0.0f;
    for (int32_t block = 0; block < 2 * holdBlocks; ++block) {
        render(256);
        if (block == 0) {
            player->list.clear();
            player->cursor = nullptr;
        }
        for (size_t i = 0; i < left.size(); ++i)
            loudest = std::max(loudest, left[i] * left[i]);
        e.peaksRead();
    }
    ASSERT_GT(loudest, 1e-4f) << "the note sounds";
    ASSERT_LT(loudest, 0.9f) << "no over holds the meter";
    PublishedValues shown = e.published().read();
    EXPECT_EQ(shown.voiceCount, 1);
    // A squared sample of the note: above silence, never above the loudest square rendered.
    EXPECT_GT(shown.peaks[0], 1e-6f);
    EXPECT_LE(shown.peaks[0], loudest);
    EXPECT_GT(shown.peaks[1], 1e-6f);

    // Unread, the displayed peak stays as it is, however long the note goes on.
    render(256);
    const float held = e.published().read().peaks[0];
    for (int32_t block = 0; block < 2 * holdBlocks; ++block)
        render(256);
    EXPECT_EQ(e.published().read().peaks[0], held);

    // Read again after the voices are gone, the meter falls to silence.
    e.reset();
    for (int32_t block = 0; block < 2 * holdBlocks; ++block) {
        render(256);
        e.peaksRead();
    }
    shown = e.published().read();
    EXPECT_EQ(shown.voiceCount, 0);
    EXPECT_LT(shown.peaks[0], 1e-6f);
}

// An editor-side thread polls the snapshot and tells the engine it read the peaks while the audio
// thread renders a chord; ThreadSanitizer runs this suite.
TEST_F(EngineSnapshotThreads, AnEditorPollsWhileTheAudioThreadRenders) {
    HalvionAudio& e = engine();
    const int32_t maxVoices = e.published().read().maxVoices;
    ASSERT_GE(maxVoices, 3);
    for (const int32_t note : {60, 64, 67})
        noteOn(0, note);
    std::atomic<bool> readerStarted{false}, renderDone{false};
    std::vector<int32_t> countsSeen;
    int32_t badReads = 0;
    std::thread editor([&] {
        readerStarted.store(true);
        while (!renderDone.load()) {
            const PublishedValues shown = e.published().read();
            if (shown.voiceCount < 0 || shown.voiceCount > 3 || shown.maxVoices != maxVoices ||
                !(shown.peaks[0] >= 0.0f && shown.peaks[0] <= 4.0f))
                ++badReads;
            if (countsSeen.empty() || countsSeen.back() != shown.voiceCount)
                countsSeen.push_back(shown.voiceCount);
            e.peaksRead();
            std::this_thread::yield();
        }
    });
    std::thread audio([&] {
        while (!readerStarted.load())
            std::this_thread::yield();
        std::vector<float> l(128), r(128);
        for (int32_t block = 0; block < 400; ++block) {
            e.render(l.data(), r.data(), 128);
            if (block == 0) {
                player->list.clear();
                player->cursor = nullptr;
            }
        }
        renderDone.store(true);
    });
    audio.join();
    editor.join();
    EXPECT_EQ(badReads, 0);
    ASSERT_FALSE(countsSeen.empty());
    // The count only ever rises while the chord starts: no read saw a value the engine never had.
    EXPECT_TRUE(std::is_sorted(countsSeen.begin(), countsSeen.end()));
    const PublishedValues last = e.published().read();
    EXPECT_EQ(last.voiceCount, 3);
    EXPECT_GT(last.peaks[0], 1e-6f);
}

// The editor's other reads of the running engine: the lit step of a step sequencer (the step of the
// lead voice) and a key tracker's mode, polled while the audio thread starts notes, steps the
// sequencer and applies the modes the editor keeps choosing; ThreadSanitizer runs this suite.
TEST_F(EngineSnapshotThreads, TheEditorReadsTheLitStepAndATrackersModeWhileTheAudioThreadWritesThem) {
    HalvionAudio& e = engine();
    e.setMotionSlotType(0, MotionType::stepper, originUserInterface);
    render(256);
    ASSERT_EQ(e.motionSlotType(0), MotionType::stepper);
    const StepperMotion& stepper = e.stepperMotion(0);
    KeyTracker* tracker = e.keyTracker(1, true);
    ASSERT_NE(tracker, nullptr);
    std::atomic<bool> readerStarted{false}, renderDone{false};
    // The editor's reads so far: each block waits for one more, so the reads meet the writes even when
    // both threads share one core (the audio thread would otherwise render every block in one slice).
    std::atomic<int32_t> reads{0};
    int32_t badSteps = 0, badModes = 0, lastChosen = tracker->mode();
    std::set<int32_t> leadsSeen, stepsSeen;
    std::thread editor([&] {
        readerStarted.store(true);
        for (int32_t n = 0; !renderDone.load(); ++n, reads.fetch_add(1)) {
            // As the editor lights a step: the lead voice, then its step.
            const int32_t voice = std::clamp(e.leadVoice.load(), 0, EngineContext::voiceLanes - 1);
            const int32_t s = stepper.step[voice].load();
            if (s < 0 || s >= StepperBaseMotion::stepCount) ++badSteps;
            leadsSeen.insert(voice);
            stepsSeen.insert(s);
            if (!KeyTracker::validMode(tracker->mode())) ++badModes;
            if (n % 16 == 0) {
                lastChosen = (n / 16) % 3;
                tracker->setEditedMode(lastChosen);
                e.markKeyTrackerChanged(1, true);
            }
            std::this_thread::yield();
        }
    });
    std::thread audio([&] {
        while (!readerStarted.load())
            std::this_thread::yield();
        std::vector<float> l(128), r(128);
        int32_t sounding = -1, readsBefore = -1;
        for (int32_t block = 0; block < 400; ++block) {
            while (reads.load() <= readsBefore)
                std::this_thread::yield();
            readsBefore = reads.load();
            // A new note every few blocks: a new lead voice, whose sequencer starts again.
            if (block % 8 == 0) {
                if (sounding >= 0)
                    player->list.insertCopy(0, OV::AB::MidiEvent::midiMessage(0x80, sounding, 0));
                sounding = 48 + (block / 8) % 24;
                player->list.insertCopy(0, OV::AB::MidiEvent::midiMessage(0x90, sounding, 100));
            }
            e.render(l.data(), r.data(), 128);
            player->list.clear();
            player->cursor = nullptr;
        }
        renderDone.store(true);
    });
    audio.join();
    editor.join();
    EXPECT_EQ(badSteps, 0);
    EXPECT_EQ(badModes, 0);
    // The reads met the audio thread's writes: the lead voice and the lit step moved under them.
    EXPECT_GT(leadsSeen.size(), 1u);
    EXPECT_GT(stepsSeen.size(), 1u);
    // The last mode chosen is the one the tracker shows, and plays once the audio thread took it.
    EXPECT_EQ(tracker->mode(), lastChosen);
    render(256);
    EXPECT_EQ(tracker->liveMode.load(), lastChosen);
}

} // namespace
} // namespace OV::HALVION
