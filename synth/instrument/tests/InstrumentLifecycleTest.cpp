// The instrument's life cycle as the host drives it: rates, port names, the output channel walk,
// programs, stored states, the modules' timers and the static tables.
#include "InstrumentFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "abFramework/MidiEvent_AB.h"
#include "framework/Window_UIA.h"
#include "gp/FilePath_GP.h"
#include "gp/Registry_GP.h"
#include "synth/instrument/EditorHost_HALVION.h"
#include "synth/instrument/EventTimerService_HALVION.h"

#include <array>
#include <bitset>
#include <cstdlib>
#include <string>

namespace OV::HALVION::TESTS {
namespace {

using InstrumentLifecycle = HalvionInstrumentFixture;

// Drives a live instrument through its public calls, uses a probe to reach its internal state, and
// checks what follows: parameter values, refresh bits, samples, message boxes and timer ticks. The
// fixture hands each test a freshly initialised instrument, so a test that needs another start
// state exits it and builds a new one. Audio checks take one path: setOutputs prepares blocks,
// process() renders into them, and written or allZero reads them back. Posted calls and timers do
// not run by themselves; drainPosts and tick have to be called. Folder variables and static tables
// belong to the whole process, so the test that changes them restores them before it ends.
constexpr uint32_t frames = 256;

// Output blocks of the given channel counts, every sample NaN so that a write shows.
struct BlockLayout {
    uint32_t channels;
    // Bit c disables channel c: 0b01 turns off the left, 0b10 the right, 0b11 both. test() throws
    // for an index past 3, so a layout can have at most four channels.
    std::bitset<4> disabled;
    bool switchedOff;
};

// Replaces the instrument's outputs completely, so blocks of an earlier case cannot affect the
// next one. It returns void because ASSERT_TRUE leaves the function with a plain return.
void setOutputs(HalvionInstrument& instrument, std::initializer_list<BlockLayout> layouts) {
    instrument.outputBlocks.clear();
    for (const BlockLayout& layout : layouts) {
        auto block = std::make_unique<OV::AB::AudioBlock>();
        ASSERT_TRUE(block->allocateChannels(layout.channels, frames));
        for (uint32_t c = 0; c < layout.channels; ++c) {
            block->setChannelDisabled(c, layout.disabled.test(c));
            // NaN tells an untouched channel from one that received silence: zeros written by
            // process() count as a write, while a skipped channel keeps its NaN.
            std::fill_n(block->channel(c), frames, std::nanf(""));
        }
        block->setSilent(layout.switchedOff);
        instrument.outputBlocks.add(std::move(block));
    }
    instrument.outputBlocks.setFrameCounts(frames);
}

// True only when none of the 256 samples is NaN any more, so a channel filled just in part does
// not count as written.
bool written(OV::AB::AudioBlock& block, uint32_t channel) {
    const float* samples = block.channel(channel);
    for (uint32_t i = 0; i < frames; ++i)
        if (std::isnan(samples[i])) return false;
    return true;
}

// NaN compares unequal to zero, so an untouched channel fails here too: silence has to be written
// into the block, not merely left out.
bool allZero(OV::AB::AudioBlock& block, uint32_t channel) {
    const float* samples = block.channel(channel);
    for (uint32_t i = 0; i < frames; ++i)
        if (samples[i] != 0.0f) return false;
    return true;
}

TEST_F(InstrumentLifecycle, InitRunsTheEngineAtItsStartRateAndRedrawsEverything) {
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).sampleRate, 44100.0f);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).blockSize, 32);
    EXPECT_TRUE(HalvionInstrumentTestProbe::engine(*instrument).isInitialised());
    // Masking and comparing with the whole constant demands each of its bits; a plain non-zero
    // test would pass with a single one. Further bits may be set.
    EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & refreshEverything, refreshEverything);
    EXPECT_NE(instrument->uiTimer, nullptr);
    // Compares addresses: after init the current values are the instrument's own block, not a copy
    // of it.
    EXPECT_EQ(HalvionInstrumentTestProbe::currentValues(*instrument),
              &HalvionInstrumentTestProbe::values(*instrument));
    EXPECT_EQ(instrument->currentStateTag(), -1);
}

TEST_F(InstrumentLifecycle, OptionsAreReadAtInitAndTheProgramListFlagStoredAtExit) {
    // The fixture's instrument read its options in SetUp, so a new one is needed to see the values
    // written below. The old one must exit first, because exit stores the program list flag and
    // would overwrite the one written here.
    instrument->exit();
    instrument.reset();
    ASSERT_TRUE(OV::GP::Registry::writeBool("UseDefaultAuthorNameForNew", false, 0));
    ASSERT_TRUE(OV::GP::Registry::writeBool("Programlistenabled", true, 0));
    instrument = std::make_unique<HalvionInstrument>(&parameterHost);
    ASSERT_TRUE(instrument->init());
    EXPECT_FALSE(instrument->usesDefaultAuthorForNew());
    EXPECT_TRUE(instrument->usesDefaultAuthorForSaveAs());
    EXPECT_TRUE(instrument->programListEnabled);

    // The registry still holds true at this point, so a false read back below can only come from
    // exit.
    instrument->programListEnabled = false;
    instrument->exit();
    instrument.reset();
    // Both this start value and the read's default are true, so a missing entry cannot pass for a
    // stored false.
    bool stored = true;
    ASSERT_TRUE(OV::GP::Registry::readBool("Programlistenabled", true, stored, 0));
    EXPECT_FALSE(stored);
}

TEST_F(InstrumentLifecycle, RatesBelow30000AreRefusedWithAMessageAndSilence) {
    OV::SND::TESTS::Dialogs::messages.clear();
    // One below the lowest accepted rate. The engine keeps its 44100 from init, as checked further
    // down.
    instrument->setSampleRate(29999);
    // Posted: the box appears on the main thread.
    EXPECT_TRUE(OV::SND::TESTS::Dialogs::messages.empty());
    drainPosts();
    ASSERT_EQ(OV::SND::TESTS::Dialogs::messages.size(), 1u);
    EXPECT_EQ(OV::SND::TESTS::Dialogs::messages[0], "Halvion does not support this Samplerate!");
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).sampleRate, 44100.0f);

    setOutputs(*instrument, {{2, {}, false}});
    // Note-on for key 69 at velocity 100, given straight to the engine. With a note held, zeros in
    // the output show that the instrument withholds the sound, not that there was nothing to play.
    HalvionInstrumentTestProbe::engine(*instrument)
        .deliverEvent(OV::AB::MidiEvent::midiMessage(0x90, 69, 100));
    // The blocks hold NaN only before the first pass, so that pass proves the zeros are written;
    // the later ones prove that no sound follows.
    for (int block = 0; block < 8; ++block) {
        instrument->process();
        EXPECT_TRUE(allZero(instrument->outputBlocks.block(0), 0));
        EXPECT_TRUE(allZero(instrument->outputBlocks.block(0), 1));
    }

    // The lowest accepted rate lifts the refusal. The engine's block size falls from 32 at 44100
    // to 16 here.
    instrument->setSampleRate(30000);
    EXPECT_FALSE(HalvionInstrumentTestProbe::sampleRateUnsupported(*instrument));
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).sampleRate, 30000.0f);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).blockSize, 16);
    EXPECT_EQ(OV::SND::TESTS::Dialogs::messages.size(), 1u);
    // The engine renders again: a held note sounds.
    HalvionInstrumentTestProbe::engine(*instrument)
        .deliverEvent(OV::AB::MidiEvent::midiMessage(0x90, 69, 100));
    bool sounded = false;
    // At most 40 blocks of 256 frames, 10240 in all or about a third of a second at 30000, which
    // gives the note time to start. The loop ends at the first block that is not silent.
    for (int block = 0; block < 40 && !sounded; ++block) {
        instrument->process();
        sounded = !allZero(instrument->outputBlocks.block(0), 0);
    }
    EXPECT_TRUE(sounded);
}

TEST_F(InstrumentLifecycle, PortNamesShortenToTheCallersLength) {
    OV::AB::PortInfo fallback;
    fallback.maxNameLength = 2;
    // The qualified call bypasses the instrument's override, so the name expected for the shortest
    // length comes from the base class and is not spelled out here.
    instrument->OV::AB::IInstrument::getOutputPortInfo(0, fallback);
    // The length has to leave room for one character beyond the name. "Halvion 1" has nine
    // characters and fits in 10 but not in 9; "Hlvn1" has five and gives way to "H1" at 5; at 2
    // even "H1" no longer fits and the base's name is used.
    const std::pair<int32_t, std::string> cases[] = {
        {10, "Halvion 1"}, {9, "Hlvn1"}, {5, "H1"}, {2, fallback.name}};
    for (const auto& [length, name] : cases) {
        OV::AB::PortInfo info;
        info.maxNameLength = length;
        EXPECT_TRUE(instrument->getOutputPortInfo(0, info));
        EXPECT_EQ(info.name, name) << length;
        EXPECT_EQ(info.channelLayout, 2) << length;
    }
    OV::AB::PortInfo second;
    second.maxNameLength = 32;
    // Port indices count from zero and the names from one, so index 11 reads 12.
    instrument->getOutputPortInfo(11, second);
    EXPECT_EQ(second.name, "Halvion 12");
}

TEST_F(InstrumentLifecycle, ChannelWalkTakesTheFirstEnabledLeftAndRight) {
    // A channel that process() must write, as block index and channel index. Any channel not
    // listed has to stay untouched.
    struct Taken {
        size_t block;
        uint32_t channel;
    };
    struct Case {
        const char* name;
        std::initializer_list<BlockLayout> blocks;
        std::vector<Taken> taken;
    };
    // Left and right are searched for separately and may come from different blocks. With the left
    // of block 0 disabled, the left is taken from block 1 and the right still from block 0. In the
    // last case block 0 has its right disabled and block 1 is mono, so the right comes from block
    // 2.
    const Case cases[] = {
        {"one stereo block", {{2, {}, false}}, {{0, 0}, {0, 1}}},
        {"left disabled, a later block gives it", {{2, 0b01, false}, {2, {}, false}}, {{1, 0}, {0, 1}}},
        {"mono then stereo", {{1, {}, false}, {2, {}, false}}, {{0, 0}, {1, 1}}},
        {"switched-off block skipped", {{2, {}, true}, {2, {}, false}}, {{1, 0}, {1, 1}}},
        {"only a right channel", {{2, 0b01, false}}, {{0, 1}}},
        {"both disabled, nothing taken", {{2, 0b11, false}}, {}},
        {"third channel left alone", {{3, {}, false}}, {{0, 0}, {0, 1}}},
        {"right disabled, a later block gives it",
         {{2, 0b10, false}, {1, {}, false}, {2, {}, false}},
         {{0, 0}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOutputs(*instrument, c.blocks);
        instrument->process();
        for (size_t b = 0; b < instrument->outputBlocks.size(); ++b) {
            OV::AB::AudioBlock& block = instrument->outputBlocks.block(b);
            for (uint32_t ch = 0; ch < block.channelCount(); ++ch) {
                bool expected = false;
                for (const Taken& t : c.taken)
                    expected = expected || (t.block == b && t.channel == ch);
                // Checks both directions: a listed channel must be filled, any other must still
                // hold NaN. No note is needed, since silence counts as written.
                EXPECT_EQ(written(block, ch), expected) << "block " << b << " channel " << ch;
                // Every channel taken is given back after the block.
                EXPECT_EQ(block.channelRecord(ch).writers, 0) << "block " << b << " channel " << ch;
            }
        }
    }
}

TEST_F(InstrumentLifecycle, ProgramChangesRaiseTheirBitsByOrigin) {
    // Init leaves refresh bits raised, so both words are cleared to show only what selectProgram
    // adds.
    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
    HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument) = 0;
    instrument->selectProgram(0, originUserInterface);
    // Both bits of 0x10002, 0x10000 and 0x2, have to be set; the mask lets others pass. A change
    // from the user interface goes straight into the UI word, one from the audio side only into
    // the pending word.
    EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & 0x10002u, 0x10002u);
    EXPECT_EQ(HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load(), 0u);
    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
    instrument->selectProgram(0, originAudio);
    EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument), 0u);
    EXPECT_EQ(HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load() & 0x10002u, 0x10002u);
}

TEST_F(InstrumentLifecycle, StoredStatesApplyOnceAndNotFromInside) {
    instrument->setParameter(57, 0.85f, originUserInterface);
    OV::SND::TESTS::WriteStream saved;
    ASSERT_TRUE(HalvionInstrumentTestProbe::values(*instrument)
                    .writePresetChunk(HalvionInstrumentTestProbe::engine(*instrument), saved));
    const std::vector<uint8_t> bytes = saved.bytes();
    // Moves the parameter away from the saved 0.85, so its value tells below whether the state was
    // applied.
    instrument->setParameter(57, 0.1f, originUserInterface);

    OV::SND::TESTS::ReadStream stream(bytes);
    stream.setByteOrder(OV::GP::Stream::Reversed);
    PendingPreset* state = instrument->createStoredState(stream, bytes.size());
    ASSERT_NE(state, nullptr);
    // The byte order the caller set on the stream must still be in force after the state has been
    // read.
    EXPECT_EQ(stream.getByteOrder(), OV::GP::Stream::Reversed);

    // A depth above zero stands for an apply already in progress. The call then changes nothing,
    // and the same state can still be applied once the depth is back at zero.
    HalvionInstrumentTestProbe::stateApplyDepth(*instrument) = 1;
    instrument->applyStoredState(state, originUserInterface);
    EXPECT_FLOAT_EQ(instrument->getParameter(57u), 0.1f);
    HalvionInstrumentTestProbe::stateApplyDepth(*instrument) = 0;
    instrument->applyStoredState(state, originUserInterface);
    EXPECT_FLOAT_EQ(instrument->getParameter(57u), 0.85f);
    EXPECT_EQ(HalvionInstrumentTestProbe::stateApplyDepth(*instrument), 0);
    // Applying does not take the state over: the caller still has to delete it. Null is accepted
    // as well.
    instrument->deleteStoredState(state);
    instrument->deleteStoredState(nullptr);

    // A block of an unknown version is refused.
    std::vector<uint8_t> damaged = bytes;
    damaged[0] = 99;
    OV::SND::TESTS::ReadStream bad(damaged);
    EXPECT_EQ(instrument->createStoredState(bad, damaged.size()), nullptr);
}

class CountingTarget : public TimerTarget {
public:
    bool onEvent(uint32_t id, const void* data) override {
        // data is read as TimerEventData only after the id has matched; other events are reported
        // as not handled.
        if (id != timerEventId) return false;
        seen.push_back(static_cast<const TimerEventData*>(data)->timer);
        // Removes the timer from inside its own tick. The handle was recorded just before, so
        // seen.back() is the one now firing.
        if (removeOnTick) TimerService::current()->removeTimer(this, seen.back());
        return true;
    }
    std::vector<TimerHandle> seen;
    bool removeOnTick = false;
};

TEST_F(InstrumentLifecycle, ModuleTimersTickThroughTheEventTimers) {
    ASSERT_NE(TimerService::current(), nullptr);
    CountingTarget steady;
    CountingTarget once;
    once.removeOnTick = true;
    TimerHandle a = TimerService::current()->addTimer(&steady, 20, 0);
    TimerHandle b = TimerService::current()->addTimer(&once, 20, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    tick();
    tick();
    // tick() fires the timers by hand, so no real time has to pass. The steady target gets both
    // ticks, the other only the first, because it removed its timer during that one.
    EXPECT_EQ(steady.seen, (std::vector<TimerHandle>{a, a}));
    EXPECT_EQ(once.seen, (std::vector<TimerHandle>{b}));
    // A handle of another target is not removed.
    TimerService::current()->removeTimer(&once, a);
    tick();
    EXPECT_EQ(steady.seen.size(), 3u);
    // Target and handle match this time, so the count stays at 3. The target is a local object, so
    // its timer must be gone before the test returns.
    TimerService::current()->removeTimer(&steady, a);
    tick();
    EXPECT_EQ(steady.seen.size(), 3u);
}

TEST_F(InstrumentLifecycle, StaticTablesLoadFromTheFactoryFolderAndTheFoldersAreForgottenOnRelease) {
    ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86", buildShareFolder().c_str(), 1);
    // Drops the folder already computed, so that the load below looks in the one just set.
    HalvionInstrument::releaseStaticTables();
    std::future<bool> loading = HalvionInstrument::staticInitAudio();
    EXPECT_TRUE(loading.get());
    EXPECT_EQ(HalvionInstrument::factoryProductFolder(),
              OV::GP::getProgramFilesCommonX86MakerFolder() / "Halvion");
    EXPECT_TRUE(std::filesystem::is_directory(HalvionInstrument::userProductFolder()));

    // Computed once: a changed environment is seen only after a release.
    ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86", (folder / "elsewhere").c_str(), 1);
    // The maker folder follows the new environment at once while the product folder keeps its
    // earlier result, hence the difference.
    EXPECT_NE(HalvionInstrument::factoryProductFolder(),
              OV::GP::getProgramFilesCommonX86MakerFolder() / "Halvion");
    HalvionInstrument::releaseStaticTables();
    EXPECT_EQ(HalvionInstrument::factoryProductFolder(),
              OV::GP::getProgramFilesCommonX86MakerFolder() / "Halvion");
    std::future<bool> missing = HalvionInstrument::staticInitAudio();
    // A folder without tables makes the future deliver false; get() also waits for the load to
    // finish.
    EXPECT_FALSE(missing.get());

    ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86", buildShareFolder().c_str(), 1);
    // SetUpTestSuite loads the tables once for the whole suite, so they have to be loaded again
    // here for the tests that run after this one.
    HalvionInstrument::releaseStaticTables();
    EXPECT_TRUE(HalvionInstrument::staticInitAudio().get());
}

// An editor host that answers the window it is set to and records what it was asked with.
struct RecordingEditorHost : EditorHost {
    OV::UIA::WindowBase* dialogParentWindow(int32_t a, int32_t b, int32_t c) override {
        // Recorded before answering, so a request answered with null is counted too.
        asked.push_back({a, b, c});
        return answer;
    }
    OV::UIA::WindowBase* answer = nullptr;
    std::vector<std::array<int32_t, 3>> asked;
};

TEST_F(InstrumentLifecycle, TheDialogParentIsAskedOfTheEditorKeptUntilDetachedAndNeverReplaced) {
    OV::UIA::Window editorWindow, otherWindow, baseWindow;
    RecordingEditorHost editor;

    // Without an editor host nothing is asked and nothing kept.
    instrument->attachDialogParent(1, 2, 3);
    EXPECT_EQ(instrument->getEditorWindow(), nullptr);

    // A host without a window: asked with the arguments as given, nothing kept, asked again next time.
    instrument->setEditorHost(&editor);
    instrument->attachDialogParent(1, 2, 3);
    EXPECT_EQ(instrument->getEditorWindow(), nullptr);
    editor.answer = &editorWindow;
    instrument->attachDialogParent(-4, 0, 7);
    EXPECT_EQ(instrument->getEditorWindow(), &editorWindow);
    EXPECT_EQ(editor.asked, (std::vector<std::array<int32_t, 3>>{{1, 2, 3}, {-4, 0, 7}}));

    // A kept parent stays: the host is not asked again, even when it would answer another window.
    editor.answer = &otherWindow;
    instrument->attachDialogParent(1, 2, 3);
    EXPECT_EQ(instrument->getEditorWindow(), &editorWindow);
    EXPECT_EQ(editor.asked.size(), 2u);

    // Detaching forgets it; the next attach asks again.
    instrument->detachDialogParent();
    EXPECT_EQ(instrument->getEditorWindow(), nullptr);
    // Detaching with nothing kept is allowed and changes nothing.
    instrument->detachDialogParent();
    EXPECT_EQ(instrument->getEditorWindow(), nullptr);
    instrument->attachDialogParent(0, 0, 0);
    EXPECT_EQ(instrument->getEditorWindow(), &otherWindow);
    EXPECT_EQ(editor.asked.size(), 3u);

    // A parent the base was given by other means counts as kept.
    instrument->detachDialogParent();
    instrument->setEditorWindow(&baseWindow);
    instrument->attachDialogParent(0, 0, 0);
    EXPECT_EQ(instrument->getEditorWindow(), &baseWindow);
    EXPECT_EQ(editor.asked.size(), 3u);
    // The windows and the editor host are locals, while the instrument lives on until TearDown, so
    // it must let go of both before they are destroyed.
    instrument->detachDialogParent();
    instrument->setEditorHost(nullptr);
}

} // namespace
} // namespace OV::HALVION::TESTS
