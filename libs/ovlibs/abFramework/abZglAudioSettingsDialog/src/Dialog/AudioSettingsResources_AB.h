// The embedded resources of the audio and MIDI settings dialog (set 5000: its pictures, fonts and forms),
// registered once per process. Any thread; the first call registers.
#pragma once

namespace OV::AB {

// Registers the set's resources in their table order; a second run is the registry's duplicate error.
void registerAudioSettingsResources();
// Registers the set on the first call only (thread-safe); later calls do nothing.
void ensureAudioSettingsResources();

} // namespace OV::AB
