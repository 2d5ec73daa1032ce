// The synthesizer's analytics set-up: starts the analytics client with the application's settings and
// properties, ends it at exit and gives the options dialog the transfer setting. Main thread, except the
// two setters: setBufferSize runs on the audio thread (one relaxed store: no lock, no allocation) and
// setSampleRate on the thread that changes the rate.
#pragma once

#include "analytics/PropertyValue_URET.h"

#include <cstdint>
#include <string>

namespace OV::UIA {
class IApplication;
}

namespace OV::HALVION::mixpanel {

enum StartupMode : int32_t {
    // The application's normal start; any other mode leaves out the host properties and the start event.
    StartupNormal = 0,
};

void init(OV::UIA::IApplication* application, StartupMode mode);
// Ends the client; true when events were still queued.
bool shutdown();
bool isTransferAllowed();
void setTransferAllowed(bool allowed);

void setSampleRate(uint32_t rate);
void setBufferSize(uint32_t frames);

// "UserData.json" in "Orvalis/Halvion" under the local application data folder.
std::wstring userDataPath();

// Every entry as a super property of the client, in key order.
void setSuperProperties(const ov::uret::PropertyMap& map);

} // namespace OV::HALVION::mixpanel
