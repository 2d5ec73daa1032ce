// Fuzz entry: arbitrary bytes as a modulator preset file: the first byte picks the kind (envelope,
// LFO, stepper, performer), the rest is the file, which is read into a motion slot the way the
// editor loads a preset. Seeds are presets our writers make from edited motions.
#include "ovxml/v1/Init_OVXML.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/ModulatorPresets_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"
#include "synth/modules/fuzz/ArchiveScratch.h"
#include "synth/modules/tests/FakeInstrument.h"
#include "synth/modules/tests/ModulationTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace OV::FUZZ::ModulatorPresetFuzz {

using namespace OV::HALVION;

namespace {

// Used for both the motion and its internal envelope, so the two sit at the same offset from their
// first source.
constexpr int32_t slotIndex = 2;
constexpr int32_t envelopeIndex = 1;

// One motion slot with its three kinds of listener and one envelope, in a scratch motions folder.
class Rig {
public:
    // The order matters: the folders are made, then the environment variables point into them, and
    // only then are the motion folders prepared.
    Rig() : scratch("presets") {
        if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
        const std::filesystem::path& base = scratch.path();
        std::filesystem::create_directories(base / "local" / "Orvalis" / "Halvion");
        std::filesystem::create_directories(base / "common" / "Orvalis" / "Halvion" / "motions");
        ::setenv("OV_FOLDER_LOCAL_APPDATA", (base / "local").c_str(), 1);
        ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86", (base / "common").c_str(), 1);
        // Takes no path, so both variables have to be set by now. The final 1 given to setenv
        // replaces values inherited from the shell.
        prepareMotionFolders();
        // Each list gets six constant shapes, 0.0 to 0.5 in steps of 0.1, so indices 0 to 5 exist
        // in all three.
        for (auto list : {MotionShapeSource::List::lfo, MotionShapeSource::List::performer,
                          MotionShapeSource::List::envelope})
            for (int i = 0; i < 6; ++i)
                shapes.list(list).push_back(TEST::constantShape(0.1f * static_cast<float>(i)));
        engine.sources[Source::firstMotionSlot + slotIndex] = &motion;
        engine.sources[Source::firstInternalEnvelope + slotIndex] = &internal;
        engine.sources[envelopeIndex] = &envelope;
        // The casts to the common base let one loop set up the three modules; rate and block size
        // are assigned before init() and setSampleRate() run.
        for (OV::DSP::OldEffectBase* module :
             {static_cast<OV::DSP::OldEffectBase*>(&motion), static_cast<OV::DSP::OldEffectBase*>(&internal),
              static_cast<OV::DSP::OldEffectBase*>(&envelope)}) {
            module->sampleRate = 48000.0f;
            module->blockSize = 32;
            module->init();
            module->setSampleRate();
        }
    }
    // Members are destroyed in reverse order, so the listeners go before the motion. Detaching
    // here keeps the motion from holding a pointer to a destroyed one.
    ~Rig() { motion.setListener(nullptr); }

    // Reads the preset "Fuzz" of the kind into its motion.
    void read(PresetKind kind) {
        // The three motion kinds attach their listener before the preset is read. The envelope is
        // a module of its own, so that case leaves the listener of an earlier input in place.
        switch (kind) {
        case PresetKind::envelope:
            readEnvelopePreset("Fuzz", envelope, true);
            break;
        case PresetKind::lfo:
            motion.setListener(&lfo);
            readLfoPreset("Fuzz", lfo, true);
            break;
        case PresetKind::stepper:
            motion.setListener(&stepper);
            readStepperPreset("Fuzz", stepper, true);
            break;
        case PresetKind::performer:
            motion.setListener(&performer);
            readPerformerPreset("Fuzz", performer, true);
            break;
        }
    }
    bool write(PresetKind kind) {
        switch (kind) {
        case PresetKind::envelope:
            // Two edits before saving, so that the envelope seed carries settings made through the
            // setters.
            envelope.setLoopCount(3);
            envelope.setMorphShape(0, 2);
            return writeEnvelopePreset("Fuzz", envelope);
        case PresetKind::lfo:
            motion.setListener(&lfo);
            return writeLfoPreset("Fuzz", lfo);
        case PresetKind::stepper:
            motion.setListener(&stepper);
            return writeStepperPreset("Fuzz", stepper);
        case PresetKind::performer:
            motion.setListener(&performer);
            return writePerformerPreset("Fuzz", performer);
        }
        return false;
    }
    std::filesystem::path file(PresetKind kind) const { return presetPath("Fuzz", kind, true); }

    // Declared first, so the folder exists before the other members are built and is removed after
    // they are gone. The engine likewise precedes the motions, which take its address.
    ArchiveScratch scratch;
    TEST::ManualTimerService timers;
    TEST::FakeShapes shapes;
    TEST::FakeInstrument instrument;
    TEST::TestEngine engine{&instrument};
    MotionBase motion{&engine, slotIndex};
    InternalADMotion internal{&engine, slotIndex};
    EnvelopeMotion envelope{&engine, envelopeIndex};
    LFOMotion lfo{&engine};
    StepperMotion stepper{&engine};
    PerformerMotion performer{&engine};
};

// One rig for the whole process, built on first use and destroyed at exit. Inputs therefore share
// its state: what one preset sets in a motion is still there when the next is read.
Rig& rig() {
    static Rig one;
    return one;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    // The first byte is read below, so an empty input has to stop here.
    if (size == 0) return 0;
    Rig& r = rig();
    // The remainder makes each byte value usable: 2 and 6 pick the same kind.
    const auto kind = static_cast<PresetKind>(data[0] % 4);
    {
        // The block closes the stream, and so flushes it, before the preset is read. Truncating
        // drops the previous input's bytes, and a one-byte input leaves an empty file.
        std::ofstream out(r.file(kind), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    r.read(kind);
    // The editor's timer frees the hand-over blocks that are done with.
    r.timers.tick();
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    Rig& r = rig();
    std::vector<std::vector<uint8_t>> out;
    for (const PresetKind kind :
         {PresetKind::envelope, PresetKind::lfo, PresetKind::stepper, PresetKind::performer}) {
        // A kind that can't be written is left out, so there may be fewer than four seeds.
        if (!r.write(kind)) continue;
        std::ifstream in(r.file(kind), std::ios::binary);
        // The kind goes in front of the file's bytes, the layout that fuzzOne() takes apart again.
        std::vector<uint8_t> bytes{static_cast<uint8_t>(kind)};
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        out.push_back(bytes);
    }
    return out;
}

} // namespace OV::FUZZ::ModulatorPresetFuzz
