// The program's two TrueType files as "TTFd" resources 1 and 2, which its TrueType fonts draw with.
// Main thread, at start-up.
#pragma once

namespace OV::HALVION {

// Once per process; a file that cannot be read is left unregistered (its fonts then draw nothing).
void registerTrueTypeFontData();

} // namespace OV::HALVION
