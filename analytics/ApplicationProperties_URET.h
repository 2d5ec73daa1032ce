// The application's own analytics properties: the kind of host and, for the windowed application, its
// screens. Main thread.
#pragma once

#include "analytics/PropertyValue_URET.h"

namespace OV::UIA {
class IApplication;
}

namespace ov::uret {

// The screen properties for the windowed application (OV::UIA::Application); empty for any other kind.
PropertyMap makeApplicationProperties(OV::UIA::IApplication* application);

// "PlugIn Type", "Screen count" and "Screen resolutions (x, y)" from the framework's screen list (built
// first when empty). A side whose far edge lies before its near one counts 0.
PropertyMap makeScreenProperties();

} // namespace ov::uret
