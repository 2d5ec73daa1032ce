// The synth engine as a test instrument of the host base (see header).
#include "testing/SynthTestInstrument.h"

#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/MasterClock_AB.h"
#include "synth/engine/tests/RenderPatch.h"
#include "synth/modules/OversamplingTables_DSP.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace OV::HALVION::TEST {

namespace {

// Oscillator 1 alone at full amplitude into filter 1, the filter path at full volume.
constexpr std::pair<int32_t, float> sawPatch[] = {
    {158, 1.0f}, {161, 0.0f}, {164, 0.0f}, {167, 0.0f}, {172, 0.0f}, {174, 0.0f},
    {8, 0.5f},   {11, 1.0f},  {12, 1.0f},  {24, 0.0f},  {26, 0.0f},  {52, 1.0f},
    {53, 0.0f},  {54, 1.0f},  {56, 0.5f},  {57, 1.0f},  {149, 1.0f}, {151, 0.0f}};

} // namespace

// Connects the synth engine to the host: init prepares the engine and loads a fixed patch, process
// claims up to two free output channels and renders into them, and parameter changes are stored in
// values before they reach the engine. The engine reads MIDI events through pointers into the
// host, bound in init and released in exit and in the destructor. The host may be null, and each
// use of it here is guarded.
SynthTestInstrument::SynthTestInstrument(OV::AB::InterfaceBase* owner)
    : IInstrument(owner, parameterTotal), engine(this) {
    if (host) host->setOutputClipping(true);
}

SynthTestInstrument::~SynthTestInstrument() {
    // Repeated here for an instrument destroyed without exit, so the engine drops its pointers
    // into the host before its own teardown.
    engine.bindEvents(nullptr, nullptr);
}

bool SynthTestInstrument::init() {
    buildOversamplingTables();
    sawTable = makeSawTable();
    if (!sawTable) return false;
    // Starting values that engine.init finds in place; setSampleRate replaces both later.
    engine.sampleRate = 44100.0f;
    engine.blockSize = 32;
    if (!engine.init()) return false;
    engine.initEffectDefaults();
    engine.initRoutingDefaults();
    engine.initMotionDefaults();
    engine.initSourceDefaults();
    if (host) engine.bindEvents(&host->midiEvents, &host->eventCursor);
    // sawTable is declared before engine and is therefore destroyed after it, so the oscillator's
    // table outlives its user.
    engine.wavetableOscillators().oscillators[0].table = sawTable->header();
    engine.wavetableOscillators().writeShape(0);
    // Applied after the defaults, so they cannot overwrite the patch, and through setParameter, so
    // values and the engine agree.
    for (const auto& [id, value] : sawPatch)
        setParameter(id, value, originUserInterface);
    return true;
}

void SynthTestInstrument::exit() {
    engine.bindEvents(nullptr, nullptr);
    engine.exit();
    IInstrument::exit();
}

void SynthTestInstrument::setSampleRate(uint32_t rate) {
    if (rate < lowestRate) {
        ++refusedRates;
        return;
    }
    engine.sampleRate = static_cast<float>(rate);
    // Every accepted rate brings the block size from the 32 of init to 16.
    engine.blockSize = 16;
    engine.setSampleRate();
    engine.setGlobalQualityMode(static_cast<int32_t>(globalQualityMode));
    // Runs after the global mode has been handed over, since the effective quality is asked of the
    // engine.
    engine.applyQualityMode(engine.effectiveQuality());
}

void SynthTestInstrument::reset() {
    engine.reset();
}

bool SynthTestInstrument::supportsSampleRate(uint32_t rate) {
    // Independent of lowestRate: with an empty list 22050 is supported here, yet setSampleRate
    // refuses it.
    return onlyRates.empty() || std::find(onlyRates.begin(), onlyRates.end(), rate) != onlyRates.end();
}

bool SynthTestInstrument::getOutputPortInfo(uint32_t port, OV::AB::PortInfo& info) {
    info.channelLayout = 2;
    // Without room for a name only the channel layout is filled in.
    if (info.maxNameLength <= 0) return true;
    const uint32_t n = port + 1;
    std::string name = fmt::format("Halvion {}", n);
    // Shorter forms are tried in turn: for port 9 "Halvion 10" needs 10 characters, so a limit of
    // 8 gives "Hlvn10" and a limit of 5 gives "H10".
    if (int32_t(name.size()) > info.maxNameLength) name = fmt::format("Hlvn{}", n);
    if (int32_t(name.size()) > info.maxNameLength) name = fmt::format("H{}", n);
    info.name = std::move(name);
    return true;
}

void SynthTestInstrument::process() {
    // Claims are the blocks' writer counts: a channel with a writer is taken.
    uint32_t frames = outputBlocks.currentFrames();
    OV::AB::AudioBlock* blocks[2] = {nullptr, nullptr};
    uint32_t channels[2] = {0, 0};
    int32_t claimed = 0;
    // The two channels may come from one stereo block or from two blocks, so each claim remembers
    // its block and channel.
    for (size_t b = 0; b < outputBlocks.size() && claimed < 2; ++b) {
        OV::AB::AudioBlock& block = outputBlocks.block(b);
        if (block.isSilent() || !block.channels()) continue;
        for (uint32_t c = 0; c < block.channelCount() && claimed < 2; ++c) {
            if (block.isChannelDisabled(c) || block.channelRecord(c).writers > 0) continue;
            block.beginWrite(c);
            blocks[claimed] = &block;
            channels[claimed++] = c;
            // Rendering must fit the smaller block: 512 current frames with capacities of 512 and
            // 256 give 256.
            frames = std::min(frames, block.capacity());
        }
    }
    // A side without a claimed channel stays null and is passed to render that way.
    float* left = blocks[0] ? blocks[0]->channel(channels[0]) : nullptr;
    float* right = blocks[1] ? blocks[1]->channel(channels[1]) : nullptr;
    // While muted the engine is not called at all, so it does not advance.
    if (mute.load(std::memory_order_relaxed)) {
        if (left) std::memset(left, 0, frames * sizeof(float));
        if (right) std::memset(right, 0, frames * sizeof(float));
    } else if (frames > 0) {
        engine.render(left, right, frames);
    }
    // Each beginWrite is matched here on every path, muted or with no frames too; otherwise the
    // channel would still count as taken.
    for (int32_t i = 0; i < claimed; ++i)
        blocks[i]->endWrite(channels[i]);
}

float SynthTestInstrument::getParameter(uint32_t index) {
    // An index too large for int32_t turns negative in the cast and reads as 0.
    return parameterValue(static_cast<int32_t>(index));
}

void SynthTestInstrument::setParameter(uint32_t index, float normalised, int32_t origin) {
    setParameter(static_cast<int32_t>(index), normalised, origin);
}

void SynthTestInstrument::markForRefresh(uint32_t bits, int32_t) {
    // Bits accumulate until someone clears them; the atomic OR loses none when several threads
    // mark at once.
    refreshBits.fetch_or(bits, std::memory_order_relaxed);
}

float SynthTestInstrument::parameterValue(int32_t id) const {
    return id >= 0 && id < parameterTotal ? values[static_cast<size_t>(id)] : 0.0f;
}

void SynthTestInstrument::setParameter(int32_t id, float value, int32_t origin) {
    if (id < 0 || id >= parameterTotal) return;
    // Stored first, so an engine that calls parameterValue during the dispatch reads the new
    // value.
    values[static_cast<size_t>(id)] = value;
    engine.dispatchParameter(id, value, origin);
}

void SynthTestInstrument::suspendForRebuild(bool begin) {
    if (begin) {
        // The host is suspended before the engine and resumed last, after the reset and the
        // refresh mark, so the host's processing is held for the whole rebuild.
        if (host) host->setProcessingSuspended(true);
        engine.suspend();
    } else {
        engine.reset();
        markForRefresh(refreshEverything, originAnyThread);
        if (host) host->setProcessingSuspended(false);
    }
}

OV::AB::SyncedClock* SynthTestInstrument::hostClock() const {
    // Null without a host or while the host has no clock.
    return host && host->clock ? host->clock.get() : nullptr;
}

} // namespace OV::HALVION::TEST
