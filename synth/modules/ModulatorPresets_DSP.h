// Modulator presets: the settings of one envelope, LFO, stepper or performer as a small XML file in
// a "motions" folder, either the shared one installed with the product (read only) or the user's
// own. Loading goes through the modules' setters and the instrument's parameter setter, as editing
// does, so the values reach the audio thread the usual way.
//
// User-interface thread only. A preset name is a file name inside its folder: a name that could
// point outside it or hide in it (empty, holding "..", a path separator or a control character, or
// starting with a dot) gives no path, and every operation on it fails without touching the file system.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::HALVION {

class EnvelopeMotion;
class LFOMotion;
class PerformerMotion;
class StepperMotion;

enum class PresetKind : int32_t { envelope = 0, lfo = 1, stepper = 2, performer = 3 };

// The name of the presets' folder below the shared and the user product folders.
inline constexpr const char* motionFolderName = "motions";

// ".env", ".lfo", ".stp", ".prf".
const char* presetExtension(PresetKind kind);
// "ENVELOPE", "LFO", "STEPPER", "PERFORMER".
const char* presetRootName(PresetKind kind);
// "MyEnvelope", "MyLFO", "MyStepper", "MyPerformer".
const char* presetDefaultName(PresetKind kind);

// Start-up: finds the shared and the user "motions" folders below the product's shared and user
// roots and creates the user one (one level) when it is missing; a failure to create it is ignored.
// Until it has run, no preset has a path.
void prepareMotionFolders();
const std::filesystem::path& sharedMotionFolder();
const std::filesystem::path& userMotionFolder();

// The file of a preset: the folder / name with the extension replaced by the kind's. Empty for a
// name that could leave the folder and before prepareMotionFolders.
std::filesystem::path presetPath(const std::string& name, PresetKind kind, bool user);

// Writers: the document to the user folder. The result is the XML layer's. The motion kinds take
// the header and the slots from the motion slot the listener is attached to, and answer false for
// a listener that is not attached.
bool writeEnvelopePreset(const std::string& name, EnvelopeMotion& envelope);
bool writeLfoPreset(const std::string& name, LFOMotion& lfo);
bool writeStepperPreset(const std::string& name, StepperMotion& stepper);
bool writePerformerPreset(const std::string& name, PerformerMotion& performer);

// Readers: false, with nothing changed, when the file is missing, does not parse or has another
// root element (or the listener is not attached). Otherwise everything found is applied, and the
// answer is true only when every element and attribute was there; a partial load stays applied.
bool readEnvelopePreset(const std::string& name, EnvelopeMotion& envelope, bool user);
bool readLfoPreset(const std::string& name, LFOMotion& lfo, bool user);
bool readStepperPreset(const std::string& name, StepperMotion& stepper, bool user);
bool readPerformerPreset(const std::string& name, PerformerMotion& performer, bool user);

// Whether the kind's preset of that name is a file in the user or the shared folder.
bool presetExists(const std::string& name, PresetKind kind, bool user);
// Removes the kind's preset of that name from the user folder; false when there was none or it stays.
bool deletePreset(const std::string& name, PresetKind kind);

// The first of "<default name>1", "<default name>2", ... without a file in the user folder; after
// 2,000 tries the last one, taken or not.
std::string newPresetName(PresetKind kind);

// Appends the names of the kind's presets in the user or the shared folder, in the order the folder
// listing yields them: every entry whose extension is the kind's (letter case included), without
// the extension. A missing or unreadable folder adds nothing.
void listPresets(PresetKind kind, bool user, std::vector<std::string>& names);

// The folder of a kind's modulator presets below a product folder `root`: root / "motions", one
// name for every kind and for both sides (the user's folder below the user product folder, the
// shared one below the factory product folder; `user` says which side the root is).
// createMotionShapeFolder makes the user's folder, with any missing parents, when it is not there
// and answers whether it is a folder afterwards; motionShapeFolderExists answers whether it is one
// now. Both answer false for a kind outside the four, an empty root, a root or "motions" that is a
// file, or a folder that cannot be made or read; neither throws.
bool createMotionShapeFolder(const std::filesystem::path& root, PresetKind kind);
bool motionShapeFolderExists(const std::filesystem::path& root, PresetKind kind, bool user);

} // namespace OV::HALVION
