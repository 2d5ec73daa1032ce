// The panels' way to the text-entry dialog.
#include "synth/panels/EnterString_HALVION.h"

#include <utility>

namespace OV::HALVION {

namespace {

// Keeps the installed dialog function, null at first, through which the panels' text questions
// pass.
EnterStringFunction installedEnterString = nullptr;

} // namespace

EnterStringFunction setEnterStringFunction(EnterStringFunction function) {
    // Handing back the old function lets a temporary installer restore it later.
    return std::exchange(installedEnterString, function);
}

EnterStringFunction enterStringFunction() {
    return installedEnterString;
}

bool enterString(EnterStringRequest& request) {
    return installedEnterString != nullptr && installedEnterString(request);
}

} // namespace OV::HALVION
