// Wiring whole views to each other and the check that a new wire would close a loop. Owner thread.
#pragma once

#include "importer/model/ThroughputLayer_V2IMPORT.h"

#include <string>

namespace OV::V2IMPORT::DESC {

// Each destination input i (below both counts, audio then MIDI) loses its wires and is fed from
// source output i. Answers the last connection's result, false when none was made.
bool connectViews(ThroughputLayerView& destination, ThroughputLayerView& source);

enum eFeedback : int {
    eFeedbackNone = 0,
    eFeedbackAudioLoop = 1,
    eFeedbackMidiLoop = 2,
};

// Whether a wire from source to destination would close a loop, and through which layers (signal
// order, joined by " -> "). A MIDI loop must not be connected; an audio loop may.
int findFeedback(ThroughputLayer* root, InputPin* destination, OutputPin* source, std::string& path);

} // namespace OV::V2IMPORT::DESC
