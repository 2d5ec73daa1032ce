// Display names of the sound parameters 0-201 in three lengths (long up to 28 characters, mid up to
// 17, short mostly 7 or fewer), for hosts and controllers with narrow displays. Four families are
// named by rule (macros, oscillators, motion slots, envelopes); the other 99 ids by the name table
// that registerParameterNameTable fills once at start-up.
//
// Threads: registerParameterNameTable and initProductFolders run on the main thread before any
// instrument exists; the lookups run on any thread and only read (the table is published once,
// complete, and never changes afterwards).
#pragma once

#include <cstdint>
#include <string>

namespace OV::HALVION {

class HalvionAudio;

struct ParameterNameRecord {
    const char* longName;
    const char* midName;
    const char* shortName;
};

// Each answers false and leaves text untouched for an id outside its family; otherwise writes the
// whole name (never cut to maxLength) and answers true. maxLength is compared as a signed count.
// Macros 0-7: the user's name of the macro, else "MACRO n" (1-8); a null engine has no user names.
bool macroParameterName(const HalvionAudio* engine, uint32_t id, std::string& text);
// Oscillator section 8-22 (through the engine's oscillator parameter map).
bool oscillatorParameterName(uint32_t id, int32_t maxLength, std::string& text);
// Motion slots 5-8: 58-81 and 137-148.
bool motionParameterName(uint32_t id, int32_t maxLength, std::string& text);
// Envelopes 1-4: 82-125.
bool envelopeParameterName(uint32_t id, int32_t maxLength, std::string& text);

// The families in the order macros, oscillators, motion slots, envelopes, then the table: the long
// name from 20 characters on, the mid name for 16-19, the short one below. An id without a name
// (outside 0-201, or a table id before the table exists) leaves text as the caller passed it.
void parameterName(const HalvionAudio* engine, uint32_t id, int32_t maxLength, std::string& text);
// The table's row of an id; null for an id it does not hold or before registration.
const ParameterNameRecord* parameterNameRow(uint32_t id);

// Start-up: the product folders and the motion preset folders below them, the browser's hit-count
// display mode from the option "HitCountMode" (0-2; anything above 2 is 0), then (once per process)
// the engine's wavetable order and the name table. A second call reads the option and the folders
// again.
void registerParameterNameTable();

// The factory and user product folders, computed once (the user one created when missing).
void initProductFolders();

} // namespace OV::HALVION
