// The JACK clocks and the timebase callback.
// processBlock and jackTimebaseCallback run on JACK's process thread; everything else on the main thread.
#include "abFramework/host/JackClocks_AB.h"

#include "abFramework/InterfaceBase_AB.h"
#include "gp/AtomicRegularAllocator_GP.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace OV::AB {

namespace {

// The empty event list the timebase callback hands the replaced clock for all three of its lists, with
// its pool: made once with the master clock, so JACK's thread never allocates for it. Whatever the clock
// appends is given back to the pool after each cycle.
struct TimebaseState {
    static constexpr std::size_t poolNodes = 100;
    GP::Atomic::RegularAllocator pool{InterfaceBase::MidiEventList::nodeSize, poolNodes, 0, 0};
    InterfaceBase::MidiEventList events{pool};
    ClockEventListView<InterfaceBase::MidiEventList> view{events};
    // Raised by every timebase callback; the master clock compares it block by block.
    std::atomic<uint64_t> callbacks{0};
    uint64_t callbacksSeen = 0;

    // The replaced clock's step of one cycle: whatever it appends goes back to the pool.
    void step(MasterClock& clock, int32_t frames) {
        clock.processBlock(view, view, view, 0, frames, 0);
        events.clear();
    }
};

std::shared_ptr<void> makeTimebaseState() {
    return std::make_shared<TimebaseState>();
}

std::shared_ptr<MasterClock> makeMasterClock(InterfaceBase* host, ZSA::JackLibrary* library) {
    return std::make_shared<JackSyncedMasterClock>(host, library);
}

std::shared_ptr<MasterClock> makeSlaveClock(InterfaceBase* host, ZSA::JackLibrary* library) {
    return std::make_shared<JackSyncedSlaveClock>(host, library);
}

constexpr float startTempo = 120.0f;

// A transport field that can be used: positive and finite. JACK leaves the fields of a position without a
// timebase master as they were, so anything can stand there.
bool usable(double value) {
    return value > 0.0 && std::isfinite(value);
}

int32_t toInt32(double value) {
    return int32_t(std::clamp(std::round(value), 1.0, double(std::numeric_limits<int32_t>::max())));
}

// A tick count within what a position can hold (fromTicks limits it further); NaN counts as 0.
int64_t toTicks(double ticks) {
    constexpr double limit = double(std::numeric_limits<int32_t>::max()) * BeatTickTime::ticksPerBeat * 2.0;
    if (!(ticks == ticks)) return 0;
    return int64_t(std::clamp(ticks, -limit, limit));
}

} // namespace

void installJackClockHooks() {
    ZSA::JackClockHooks hooks;
    hooks.makeMasterClock = &makeMasterClock;
    hooks.makeSlaveClock = &makeSlaveClock;
    hooks.timebaseCallback = &jackTimebaseCallback;
    hooks.makeTimebaseState = &makeTimebaseState;
    ZSA::JackLibrary::setClockHooks(hooks);
}

// ---- the timebase master

JackSyncedMasterClock::JackSyncedMasterClock(InterfaceBase* h, ZSA::JackLibrary* holder)
    : MasterClock(h, startTempo), library(holder) {
    syncMode = syncMaster;
}

void JackSyncedMasterClock::updateSampleRateDependents() {
    if (auto previous = library->previousClock()) previous->updateSampleRateDependents();
}

void JackSyncedMasterClock::setTempo(float bpm) {
    if (auto previous = library->previousClock()) previous->setTempo(bpm);
}

void JackSyncedMasterClock::setTimeSignature(int32_t n, int32_t d) {
    if (auto previous = library->previousClock()) previous->setTimeSignature(n, d);
}

float JackSyncedMasterClock::getTempo() const {
    auto previous = library->previousClock();
    return previous ? previous->getTempo() : 0.0f;
}

int32_t JackSyncedMasterClock::getTimeSignatureNumerator() const {
    auto previous = library->previousClock();
    return previous ? previous->getTimeSignatureNumerator() : 0;
}

int32_t JackSyncedMasterClock::getTimeSignatureDenominator() const {
    auto previous = library->previousClock();
    return previous ? previous->getTimeSignatureDenominator() : 0;
}

void JackSyncedMasterClock::start() {
    if (library->client()) library->api().transportStart(library->client());
}

void JackSyncedMasterClock::stop(bool rewind) {
    if (library->client()) library->api().transportStop(library->client());
    if (auto previous = library->previousClock()) previous->stop(rewind);
}

void JackSyncedMasterClock::setPosition(const BeatTickTime& position) {
    if (auto previous = library->previousClock()) previous->setPosition(position);
}

void JackSyncedMasterClock::setReferencePosition(const BeatTickTime& position) {
    if (auto previous = library->previousClock()) previous->setReferencePosition(position);
}

void JackSyncedMasterClock::setLoopEnabled(bool enabled) {
    if (auto previous = library->previousClock()) previous->setLoopEnabled(enabled);
}

void JackSyncedMasterClock::setLoopStart(const BeatTickTime& position) {
    if (auto previous = library->previousClock()) previous->setLoopStart(position);
}

void JackSyncedMasterClock::setLoopEnd(const BeatTickTime& position) {
    if (auto previous = library->previousClock()) previous->setLoopEnd(position);
}

int32_t JackSyncedMasterClock::getLatencyMs() const {
    auto previous = library->previousClock();
    return previous ? previous->getLatencyMs() : 0;
}

void JackSyncedMasterClock::setLatencyMs(uint32_t ms) {
    if (auto previous = library->previousClock()) previous->setLatencyMs(ms);
}

double JackSyncedMasterClock::getLatencySamples() const {
    auto previous = library->previousClock();
    return previous ? previous->getLatencySamples() : 0.0;
}

double JackSyncedMasterClock::getTicksPerSample() const {
    auto previous = library->previousClock();
    return previous ? previous->getTicksPerSample() : 0.0;
}

void JackSyncedMasterClock::processBlock(ClockEventList&, ClockEventList&, ClockEventList&, uint32_t,
                                         int32_t deviceFrames, uint64_t) {
    std::shared_ptr<MasterClock> previous = library->previousClock();
    if (!previous) return;
    // JACK calls the timebase callback only while its transport rolls or moves. When the last cycle had
    // none, the replaced clock is stepped here, so that what was asked of it meanwhile (a stop, a tempo,
    // a position) still takes effect; with the transport stopped it does not advance.
    if (auto* scratch = static_cast<TimebaseState*>(library->timebaseState())) {
        const uint64_t callbacks = scratch->callbacks.load(std::memory_order_relaxed);
        if (callbacks == scratch->callbacksSeen) scratch->step(*previous, deviceFrames);
        scratch->callbacksSeen = callbacks;
    }
    playing = previous->playing;
    if (playing) {
        blockFrames = previous->blockFrames;
        blockStart = previous->blockStart;
        blockEnd = previous->blockEnd;
    } else {
        blockStart = blockEnd = previous->blockStart;
    }
    storeRelaxed(tempo, previous->tempo);
    storeRelaxed(numerator, previous->numerator);
    storeRelaxed(denominator, previous->denominator);
}

void jackTimebaseCallback(jack_transport_state_t state, jack_nframes_t frames, jack_position_t* position, int,
                          void* arg) {
    auto* library = static_cast<ZSA::JackLibrary*>(arg);
    if (!library || !position) return;
    std::shared_ptr<MasterClock> previous = library->previousClock();
    auto* scratch = static_cast<TimebaseState*>(library->timebaseState());
    if (!previous || !scratch) return;
    const bool rolling = state == JackTransportRolling;
    if (previous->playing && state == JackTransportStopped) {
        previous->stop(false);
    } else if (!previous->playing && rolling) {
        previous->start();
        if (previous->playing && state == JackTransportStopped) previous->stop(false);
    }
    // The step reads the host's engine rate, which the main thread changes under the engine mutex: like
    // the audio callback, the step only runs when that mutex can be had at once. A skipped cycle is made
    // up by the master clock's own block step.
    if (InterfaceBase* host = library->host()) {
        std::unique_lock<std::recursive_mutex> engine(host->mutex, std::try_to_lock);
        if (engine.owns_lock()) {
            scratch->step(*previous, int32_t(frames));
            scratch->callbacks.fetch_add(1, std::memory_order_relaxed);
        }
    }

    const int32_t beatsPerBar = previous->numerator > 0 ? previous->numerator : 1;
    const int32_t beat = previous->blockStart.beat;
    position->valid = JackPositionBBT;
    position->bar = beat / beatsPerBar + 1;
    position->beat = beat % beatsPerBar + 1;
    position->tick = previous->blockStart.tick;
    position->beats_per_bar = float(previous->numerator);
    position->beat_type = float(previous->denominator);
    position->ticks_per_beat = double(BeatTickTime::ticksPerBeat);
    position->beats_per_minute = double(previous->tempo);
}

// ---- the follower

JackSyncedSlaveClock::JackSyncedSlaveClock(InterfaceBase* h, ZSA::JackLibrary* holder)
    : MasterClock(h, startTempo), library(holder) {
    syncMode = syncFollow;
}

void JackSyncedSlaveClock::start() {
    if (library->client()) library->api().transportStart(library->client());
}

void JackSyncedSlaveClock::stop(bool) {
    if (library->client()) library->api().transportStop(library->client());
}

void JackSyncedSlaveClock::processBlock(ClockEventList&, ClockEventList&, ClockEventList&, uint32_t, int32_t,
                                        uint64_t) {
    if (!client) client = library->client();
    if (!client) return;
    jack_position_t position{};
    const jack_transport_state_t state = library->api().transportQuery(client, &position);
    follow(position, state == JackTransportRolling);
}

void JackSyncedSlaveClock::follow(const jack_position_t& position, bool rolling) {
    storeRelaxed(playing, rolling);
    blockFrames = int32_t(library->blockSize());
    // JACK's fields are taken whether or not it marks them valid; only values that would divide by zero
    // (or make no signature) keep the last usable ones.
    if (usable(position.ticks_per_beat)) jackTicksPerBeat = position.ticks_per_beat;
    if (usable(position.beats_per_bar)) jackBeatsPerBar = position.beats_per_bar;
    if (usable(position.beat_type)) jackBeatType = position.beat_type;
    storeRelaxed(numerator, toInt32(jackBeatsPerBar));
    storeRelaxed(denominator, toInt32(jackBeatType));
    const double bpm = position.beats_per_minute;
    storeRelaxed(tempo,
                 usable(bpm) ? float(std::min(bpm, double(std::numeric_limits<float>::max()))) : 0.0001f);

    // In doubles, so that fields far out of range cannot overflow; fromTicks limits the result and carries
    // a tick count of a beat or more into the beat.
    const double ticks = std::round(position.tick * (double(BeatTickTime::ticksPerBeat) / jackTicksPerBeat));
    const double beat = std::round((double(position.bar) - 1.0) * jackBeatsPerBar) + position.beat - 1.0;
    blockStart = BeatTickTime::fromTicks(toTicks(beat * BeatTickTime::ticksPerBeat + ticks));

    double rate = position.frame_rate;
    if (rate <= 0.0) rate = engineSampleRate();
    storeRelaxed(ticksPerSample,
                 rate > 0.0 ? double(loadRelaxed(tempo)) * BeatTickTime::ticksPerBeat / 60.0 / rate : 0.0);
    blockEnd = blockStart;
    if (rolling) {
        const double span = std::round(blockFrames * ticksPerSample);
        blockEnd = BeatTickTime::fromTicks(toTicks(double(blockStart.totalTicks()) + span));
    }
}

} // namespace OV::AB
