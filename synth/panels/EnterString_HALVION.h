// The text-entry dialog as the panels ask for it (the name of a preset to save). The dialog itself lives
// with the product's dialogs, which build on the panels, so the application installs the function that
// runs it while the dialogs can be built. Main thread.
#pragma once

#include "framework/WindowCreationInfo_UIA.h"

#include <string>

namespace OV::ZGL {
class ManagerContainer;
}

namespace OV::HALVION {

class HalvionInstrument;

struct EnterStringRequest {
    // The container the dialog is owned by (may be null) and the instrument it works on (not owned).
    ZGL::ManagerContainer* owner = nullptr;
    HalvionInstrument* instrument = nullptr;
    std::string prompt;
    // The proposal shown in the field; after a confirmed question, the text the user left there.
    std::string text;
    // The window's title and position.
    UIA::WindowCreationInfo record;
};

// Runs the question modally: true when the user confirmed it.
using EnterStringFunction = bool (*)(EnterStringRequest& request);

// Installs the function (null removes it) and answers the one it replaces.
EnterStringFunction setEnterStringFunction(EnterStringFunction function);
EnterStringFunction enterStringFunction();

// Asks through the installed function; false, the request untouched, while none is installed.
bool enterString(EnterStringRequest& request);

} // namespace OV::HALVION
