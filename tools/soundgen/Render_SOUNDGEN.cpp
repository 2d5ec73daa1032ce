/*
 * Runs one instrument without a window or audio device, plays notes into it and collects its
 * output as interleaved stereo samples, which can then be written to a wave file. start() has to
 * succeed before a sound is loaded or anything is rendered, because the instrument is created
 * there. The render methods put events into the engine and then pull blocks from the instrument's
 * single output block. They carry on from the state the previous call left, so a tail that is cut
 * short can sound on in the next render. Teardown runs from the instrument back to the folder that
 * holds its files.
 */
#include "tools/soundgen/Render_SOUNDGEN.h"

#include "abFramework/MidiEvent_AB.h"
#include "framework/AsyncEventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "gp/FileType_GP.h"
#include "gp/MessageBox_GP.h"
#include "gp/Registry_GP.h"
#include "gp/Version_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ovxml/v1/Init_OVXML.h"
#include "soundlib/Init_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "synth/modules/StaticTables_DSP.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace OV::SOUNDGEN {

namespace {

// Frames per process() call. The output block's size and the step in renderFrames both rest on
// this value and must stay equal.
constexpr uint32_t blockFrames = 256;
// The program's name: its settings key and the name its factory content folder is found by.
constexpr const char* productName = "Halvion";

// The database's first-start notice and any other box have no one to answer them here.
int32_t answerOk(const OV::GP::MessageBoxRequest&) {
    return OV::GP::kAnswerOk;
}

// Ignores start and stop, so no system timer drives the timer manager made in start().
class QuietBridge : public OV::UIA::AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override {}
    void stop() override {}
    void* captureThreadDpiContext() override { return nullptr; }
};

} // namespace

// The process id keeps the folders of two runs at the same time apart. Nothing is created on disk
// until start().
RenderRig::RenderRig() {
    folder = std::filesystem::temp_directory_path() / ("ov_soundgen_" + std::to_string(::getpid()));
}

// The instrument goes first, while the database and registry it was started on are still up; the
// folder goes last, after both have been shut down.
RenderRig::~RenderRig() {
    if (synth) {
        if (started) synth->exit();
        synth.reset();
    }
    timers.reset();
    if (started) {
        OV::UIA::destroyAsyncEventWindow();
        if (OV::SND::isInitialised_SND()) OV::SND::Exit_SND();
        OV::GP::Registry::terminate();
    }
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

bool RenderRig::start() {
    std::error_code ec;
    // The folder and the variables that point into it must be in place before the registry and
    // database start below. The last argument of setenv replaces a value that is already set.
    std::filesystem::create_directories(folder, ec);
    ::setenv("OV_REGISTRY_USER", (folder / "user.db").c_str(), 1);
    ::setenv("OV_REGISTRY_MACHINE", (folder / "machine.db").c_str(), 1);
    ::setenv("OV_FOLDER_DOCUMENTS", (folder / "documents").c_str(), 1);
    ::setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "appdata").c_str(), 1);
    OV::GP::setMessageBoxHook(&answerOk);
    if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
    OV::SOUND::Init_SOUND(7, OV::GP::Version(1, 7, 0, 0), &OV::SOUND::getItemFactory());
    OV::SND::PresetManagerDB::setProductName(productName);
    // Stops at the first step that fails. The destructor shuts the registry and database down only
    // when all three succeeded.
    started = OV::GP::Registry::init(productName) && OV::GP::initFileTypeNames() && OV::SND::Init_SND();
    if (!started) return false;
    OV::UIA::createAsyncEventWindow(true);
    // The clock given to the timers stands at 0, so time does not advance for them.
    timers = std::make_unique<OV::UIA::EventTimerManager>(std::make_unique<QuietBridge>(),
                                                          [] { return int64_t{0}; });
    if (!OV::HALVION::HalvionInstrument::staticInitAudio().get()) return false;
    // As the program's start: the wavetable parameters of the sounds select through this order.
    OV::HALVION::buildWavetableOrder();
    synth = std::make_unique<OV::HALVION::HalvionInstrument>(&host);
    if (!synth->init()) return false;
    // One stereo block is all the instrument gets; renderFrames reads it as block 0.
    auto block = std::make_unique<OV::AB::AudioBlock>();
    if (!block->allocateChannels(2, blockFrames)) return false;
    synth->outputBlocks.add(std::move(block));
    synth->outputBlocks.setFrameCounts(blockFrames);
    return true;
}

bool RenderRig::load(const std::filesystem::path& sound) {
    if (synth->loadFromFile(sound, true) != OV::SND::DBSoundFile::FileDone) return false;
    synth->engineOutsideHost().reset();
    // The loaded values become live at the first control tick.
    std::vector<float> settle;
    // Four blocks are 1024 frames, about 23 ms, rendered into a buffer that is thrown away so they
    // do not appear in the output.
    renderFrames(settle, blockFrames * 4);
    return true;
}

void RenderRig::send(uint8_t status, uint8_t note, uint8_t velocity) {
    synth->engineOutsideHost().deliverEvent(OV::AB::MidiEvent::midiMessage(status, note, velocity));
}

// Appends to the vector, two floats per frame. A count of 0 renders nothing.
void RenderRig::renderFrames(std::vector<float>& out, size_t frames) {
    OV::AB::AudioBlock& block = synth->outputBlocks.block(0);
    for (size_t done = 0; done < frames; done += blockFrames) {
        synth->process();
        // The last block may be needed only in part: 300 frames take two process() calls, which
        // give 256 frames and then 44.
        const size_t n = std::min<size_t>(blockFrames, frames - done);
        for (size_t i = 0; i < n; ++i) {
            out.push_back(block.channel(0)[i]);
            out.push_back(block.channel(1)[i]);
        }
    }
}

// The times must not be negative, as they are converted to an unsigned frame count.
std::vector<float> RenderRig::renderHeldNote(int note, double holdSeconds, double tailSeconds) {
    std::vector<float> out;
    send(0x90, static_cast<uint8_t>(note), 100);
    renderFrames(out, static_cast<size_t>(holdSeconds * renderRate));
    send(0x80, static_cast<uint8_t>(note), 0);
    renderFrames(out, static_cast<size_t>(tailSeconds * renderRate));
    return out;
}

std::vector<float> RenderRig::renderSeconds(double seconds) {
    std::vector<float> out;
    renderFrames(out, static_cast<size_t>(seconds * renderRate));
    return out;
}

std::vector<float> RenderRig::renderPhrase() {
    std::vector<float> out;
    // At 120 BPM a quarter note lasts 0.5 s, so an eighth is 0.25 s or 11025 frames.
    const size_t eighth = static_cast<size_t>(0.25 * renderRate);
    for (int note : {48, 55, 60, 63, 67, 63, 60, 55}) {
        send(0x90, static_cast<uint8_t>(note), 96);
        // The note sounds for three quarters of its time, 8268 frames, and the remaining quarter,
        // 2756 frames, follows its release.
        renderFrames(out, eighth * 3 / 4);
        send(0x80, static_cast<uint8_t>(note), 0);
        renderFrames(out, eighth / 4);
    }
    // All four notes are sent before the next block is rendered, so the chord starts together.
    for (int note : {48, 60, 63, 67})
        send(0x90, static_cast<uint8_t>(note), 90);
    renderFrames(out, static_cast<size_t>(1.5 * renderRate));
    for (int note : {48, 60, 63, 67})
        send(0x80, static_cast<uint8_t>(note), 0);
    renderFrames(out, static_cast<size_t>(2.0 * renderRate));
    return out;
}

bool writeWaveFile(const std::filesystem::path& file, const std::vector<float>& interleaved) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    // Bytes are written one by one, lowest first, so the file comes out little-endian on any
    // machine.
    auto u32 = [&](uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        out.write(b, 2);
    };
    // The format stores this size in 32 bits, so the samples must stay below 4 GiB.
    const auto dataBytes = static_cast<uint32_t>(interleaved.size() * sizeof(float));
    out.write("RIFF", 4);
    // The bytes that follow this field: 4 for "WAVE", 8 + 18 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    u32(38 + dataBytes);
    out.write("WAVEfmt ", 8);
    // 16 bytes of format fields plus the 2-byte extension size, which is written as 0 below.
    u32(18);
    u16(3); // IEEE float
    u16(2);
    u32(static_cast<uint32_t>(renderRate));
    // Bytes per second: a frame is two channels of 4 bytes, so 44100 * 8 = 352800.
    u32(static_cast<uint32_t>(renderRate) * 8);
    u16(8);
    u16(32);
    u16(0);
    out.write("data", 4);
    u32(dataBytes);
    for (float s : interleaved) {
        uint32_t bits = 0;
        // Copies the bit pattern instead of converting the number: 1.0 becomes 0x3F800000, not 1.
        std::memcpy(&bits, &s, 4);
        u32(bits);
    }
    return static_cast<bool>(out);
}

} // namespace OV::SOUNDGEN
