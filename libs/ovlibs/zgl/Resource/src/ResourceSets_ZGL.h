// The registrars of the embedded resource sets (pictures, font records, forms and their tables of the editor,
// the about and splash screens, the options dialogs and the sound browser). Their definitions are generated
// at build time by ov_rescomp into the ov_zgl_sets library. Main thread, during start-up.
#pragma once

namespace OV::ZGL {

// Runs the four registrars and registerEnglishStringTables once per process; always true. A registrar that
// throws ("resource already registered") leaves the guard unset, and a later call tries again.
bool registerAllResourceSets();

// The English string tables "keys_ENG" and "resources_ENG" (resource type "LOCA"), once per process;
// always true. They hold no translations: the built-in texts are English.
bool registerEnglishStringTables();

void registerMainResourceSet();
void registerAboutResourceSet();
void registerDialogsResourceSet();
void registerSoundBrowserResourceSet();
// The audio and MIDI settings dialog's set (5000): not run by registerAllResourceSets; the dialog's
// library registers it once itself.
void registerAudioSettingsResourceSet();
// The compact view's set (20000): not run by registerAllResourceSets; registerCompactViewResources runs it
// once.
void registerCompactViewResourceSet();

} // namespace OV::ZGL
