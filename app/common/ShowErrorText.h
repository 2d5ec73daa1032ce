// A plain error text in the program's message box: OK only, no icon, the default caption.
// Main thread (the box is modal).
#pragma once

#include <cstdint>

namespace OV {

// The box's answer (0, OK).
int32_t showErrorText(const char* text);

} // namespace OV
