// Controller metadata for hosts and hardware controllers: what kind of control each parameter is,
// and a navigation tree of pages (a performance mode and ten named groups of named sections) whose
// labels and entries follow the current sound (filter, insert, effect and motion types, wavetables).
//
// Threads: whichever thread the host asks on. The constant parts of the tree are built once under
// the runtime's thread-safe initialisation of local statics; the rest reads parameter values and
// the engine's motion slot types, which the main thread writes as plain values, so a concurrent
// edit only changes which labels come back.
#pragma once

#include "abFramework/QbxMetadata_AB.h"

#include <cstdint>
#include <vector>

namespace OV::HALVION {

class HalvionAudio;
class HalvionInstrument;

// Type, style and value count of a parameter; ids above 201 are Continuous, Default, 0.
qbx::metadata::v1::parameter_descriptive_info::Attributes parameterDescriptiveInfo(uint32_t id);

// The entries of one motion slot's section: slot 0-3 (motion slots 5-8), its sync switch, its
// motion type (0 LFO, 1 performer, 2 stepper).
std::vector<qbx::metadata::v1::parameter_navigation::Parameter> motionSlotSection(int32_t slot, bool synced,
                                                                                  int32_t motionType);

// The engine gives the motion slots' types; without one they read as LFOs.
qbx::metadata::v1::parameter_navigation::Data buildControllerPageTree(HalvionInstrument& instrument,
                                                                      const HalvionAudio* engine);

// The descriptive info of parameters 0 .. the instrument's parameter count - 1, and the tree.
qbx::metadata::v1::Metadata controllerMetadata(HalvionInstrument& instrument, const HalvionAudio* engine);

// Validates the metadata (the rule against more than 128 values is tolerated) and encodes it into
// bytes. On a failure the answer is false, bytes is untouched and `result` holds the reason; an
// encoding exception becomes code 10, "Error on writing metadata: <what>".
bool encodeControllerMetadata(const qbx::metadata::v1::Metadata& metadata, std::vector<uint8_t>& bytes,
                              qbx::metadata::v1::Result& result);

} // namespace OV::HALVION
