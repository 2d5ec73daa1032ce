// View-to-view wiring and the feedback check made before connecting two pins.
#include "importer/model/Connections_V2IMPORT.h"

#include "importer/framework/RecursiveWalk_V2IMPORT.h"

#include <algorithm>

namespace OV::V2IMPORT::DESC {

bool connectViews(ThroughputLayerView& destination, ThroughputLayerView& source) {
    bool result = false;
    for (std::size_t i = 0; i < std::min(destination.audioInputCount(), source.audioOutputCount()); ++i) {
        InputPin* input = destination.audioInput(i);
        input->disconnectAll();
        result = input->connect(source.audioOutput(i));
    }
    for (std::size_t i = 0; i < std::min(destination.midiInputCount(), source.midiOutputCount()); ++i) {
        InputPin* input = destination.midiInput(i);
        input->disconnectAll();
        result = input->connect(source.midiOutput(i));
    }
    return result;
}

int findFeedback(ThroughputLayer* root, InputPin* destination, OutputPin* source, std::string& path) {
    (void)root;
    path.clear();
    if (!destination || !source) return eFeedbackNone;
    // Upstream from the source through open layers and along every wire, until the destination.
    const WalkOptions options{0, 1, 1, 0, 1};
    FeedbackFinder finder(destination);
    finder.walkFromPin(source, options, 0);
    path = finder.path();
    if (!finder.found()) return eFeedbackNone;
    return finder.midiInvolved() ? eFeedbackMidiLoop : eFeedbackAudioLoop;
}

} // namespace OV::V2IMPORT::DESC
