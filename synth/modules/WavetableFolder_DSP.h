// Wavetable folders of the table archive: "wtinfo.txt" says how the WAVE material of a folder is cut
// and band-limited, and the folder becomes one Wavetable. Start-up worker only. Every failure is
// shown to the user in the message box before a function returns false.
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::HALVION {

class MonolythArchive;
class MonolythDirectory;
class Wavetable;

inline constexpr const char* wavetableInfoFileName = "wtinfo.txt";

struct WavetableInfo {
    int32_t maxSize = -1;         // "Max", required: frame length of the largest level
    int32_t minSize = 4;          // "Min": smallest level length
    int32_t oversample = 1;       // "Oversample"
    int32_t singleWavSize = -1;   // "SingleWAV": one file cut into frames of this many samples
    int32_t formantFrames = -1;   // "Formants": frames per file of the numbered formant folders
    int32_t pitch = INT_MIN;      // "Pitch1024": thousandths of a semitone; INT_MIN unset
    int32_t reverseIndex = 0;     // "ReverseIndex": frames stored last frame first
    int32_t attenuationCurve = 0; // "AttenuationCurve": 1 or 2 rolls off the lowest levels
    int32_t coarseTune = 0;       // "CoarseTuneDown", stored negated
    int32_t linStart = 0;         // "LinStart"
    int32_t linFull = 0;          // "LinFull"
    int32_t layoutHint = -1;
};

bool parseWavetableInfo(MonolythArchive& archive, const MonolythDirectory& folder, WavetableInfo& info);
// The number of numbered sub-folders (0 .. N-1, no gaps), or -1 after a message.
int32_t countNumberedFolders(MonolythArchive& archive, const MonolythDirectory& folder);
// The folder's only WAVE file as one channel of floats.
bool readWaveFile(MonolythArchive& archive, const MonolythDirectory& folder, std::vector<float>& samples,
                  bool requirePowerOfTwo);
bool loadWavetableFolder(MonolythArchive& archive, const MonolythDirectory& folder, Wavetable& wavetable);

namespace DETAIL {
// Applies the text of a "wtinfo.txt" to info; the message to show when it is refused.
std::optional<std::string> applyWavetableInfo(std::string_view text, WavetableInfo& info);
} // namespace DETAIL

} // namespace OV::HALVION
