// The embedded resources of the audio and MIDI settings dialog (set 5000: its pictures, fonts and forms),
// registered once per process. Any thread; the first call registers.
#pragma once

#include <cstdint>

namespace OV::ZGL {
class PopupMenu;
}

namespace OV::AB {

// The set's 12-pixel faces for menu entries: light type for a dark ground, dark type for a light one.
inline constexpr int32_t lightMenuFontId = 5001;
inline constexpr int32_t darkMenuFontId = 5003;

// Gives a page's pop-up menu the program's menu look: the pop-up menus' colours as the application set
// them (so the dialog's menus share the program's palette) and the 12-pixel face that reads on that ground.
void applyMenuLook(ZGL::PopupMenu& menu);

// Registers the set's resources in their table order; a second run is the registry's duplicate error.
void registerAudioSettingsResources();
// Registers the set on the first call only (thread-safe); later calls do nothing.
void ensureAudioSettingsResources();

} // namespace OV::AB
