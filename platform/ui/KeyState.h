// What the X server holds of a key right now, for the window layer's key releases: X repeats a held key
// as release and press pairs, and a release that Qt cannot yet see the repeat's press behind (the press
// still on its way) would end a key the user still holds. Main thread (Qt's connection to the server).
#pragma once

#include <cstdint>

namespace OV::PLATFORM {

// True when the server's keyboard holds the X keycode down now; false for keycode 0, off X11 or without
// an answer.
bool keyHeldDown(uint32_t keycode);
// True when a key the server maps to the Alt modifier (Mod1) is down now, whatever the window with the
// keyboard sees; false off X11 or without an answer.
bool altHeldDown();

} // namespace OV::PLATFORM
