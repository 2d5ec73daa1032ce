// The program's two TrueType files as "TTFd" resources 1 and 2, which its TrueType fonts draw with.
// Main thread, at start-up.
#pragma once

namespace OV::HALVION {

// Once per process. 1 is DejaVu Sans, 2 DejaVu Sans Condensed; both are embedded in the program.
void registerTrueTypeFontData();

} // namespace OV::HALVION
