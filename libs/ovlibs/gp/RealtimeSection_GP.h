// What the audio callbacks call around their work: the real-time section marker of the thread and the
// floating-point mode for audio processing. Audio thread: no locks, no allocation.
#pragma once

namespace OV::GP {

// The audio drivers call these first and last in every audio callback; they keep a flag of the thread.
void enterRealtimeSection();
void leaveRealtimeSection();
bool isInRealtimeSection();

// Masks every floating-point exception and rounds to nearest: the x87 unit at 64-bit precision with
// pending exceptions cleared, and SSE with flush-to-zero and denormals-are-zero (MXCSR 0x9FC0). The caller
// saves the thread's floating-point environment before (fegetenv) and restores it after (fesetenv).
void setAudioFloatingPointMode();

} // namespace OV::GP
