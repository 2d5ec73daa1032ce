// The GUI control library's application object: the framework's application with the application-wide
// resource manager that Qt Quick frames take as theirs. Main thread.
#pragma once

#include "framework/Application_UIA.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

namespace OV::ZGL {

class App : public UIA::Application {
public:
    App() = default;

    // The application attached to the application module when it is one of these, or null.
    static App* instance() { return dynamic_cast<App*>(UIA::Application::instance()); }

    ResourceManager resourceManager;
};

} // namespace OV::ZGL
