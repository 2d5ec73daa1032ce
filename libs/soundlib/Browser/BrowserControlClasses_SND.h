// The control classes the browser's form resources name, registered with the GUI library's control factory
// once at start-up (installed as the sound library's browser class registration). Main thread.
#pragma once

namespace OV::SND {

void registerBrowserControlClasses();

} // namespace OV::SND
