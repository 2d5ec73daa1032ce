// Motion clock position keeping. Audio thread: no locks, no allocation.
#include "synth/modules/MotionClock_DSP.h"

namespace OV::HALVION {

using OV::AB::BeatTickTime;

void MotionClock::jumpTo(const BeatTickTime& position) {
    setPosition(position);
    samplesIntoBlock = 0;
    currentPosition = position;
}

void MotionClock::startFrom(const BeatTickTime& position) {
    start();
    expectedNextStart = position;
}

void MotionClock::advance(uint32_t n) {
    samplesIntoBlock += n;
    const double rate = engineSampleRate();
    const double beatsIntoBlock = rate > 0.0 ? double(tempo) * samplesIntoBlock / (rate * 60.0) : 0.0;
    currentPosition.setFromBeats(blockStart.beats + beatsIntoBlock);
    wrapLoop();
}

void MotionClock::wrapLoop() {
    if (!insideLoop || !loopEnabled) return;
    const int64_t length = OV::AB::ticksBetween(loopEnd, loopStart);
    if (length <= 0) return;
    int64_t ticks = currentPosition.totalTicks();
    const int64_t start = loopStart.totalTicks();
    const int64_t end = loopEnd.totalTicks();
    // Whole loop lengths at once: the same as subtracting (or adding) one length at a time.
    if (ticks >= end)
        ticks -= ((ticks - end) / length + 1) * length;
    else if (ticks < start)
        ticks += ((start - ticks + length - 1) / length) * length;
    currentPosition = BeatTickTime::fromTicks(ticks);
}

} // namespace OV::HALVION
