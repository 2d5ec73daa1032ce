// Reading wavetable folders. The messages are the ones users and content authors have always seen,
// word for word, including their spacing.
#include "synth/modules/WavetableFolder_DSP.h"

#include "gp/TextConversion_GP.h"
#include "synth/modules/MonolythArchive_DSP.h"
#include "synth/modules/WaveEntry_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include <bit>
#include <set>

namespace OV::HALVION {

namespace {

// Turns a wavetable folder into a built Wavetable. loadWavetableFolder first parses the info file
// into a WavetableInfo, whose formantFrames and singleWavSize then choose between three folder
// layouts, and hands the samples to the matching build call. A failure is shown in a message box
// by the function that finds it and comes back as false or -1, so callers pass it on without a
// second message. Coarse tuning and the linear range are applied only after a successful build.
constexpr size_t maxLineCharacters = 99;

bool isPowerOfTwo(int64_t v) {
    return v > 0 && std::has_single_bit(static_cast<uint64_t>(v));
}

bool keyIs(const std::string& key, const char* name) {
    // The size test also rejects a key with an embedded null character, where a comparison of C
    // strings would stop early.
    return OV::GP::compareText(key.c_str(), name, false) == 0 &&
           key.size() == std::char_traits<char>::length(name);
}

std::string withFile(const std::string& text) {
    return text + wavetableInfoFileName;
}

// Splits into lines as the file has always been read: LF or SUB ends a line, CR is dropped, a line
// keeps its first 99 characters.
std::vector<std::string> infoLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    // Tells whether characters came in since the last line end, so a last line without one is
    // still returned, while text ending in a line end gains no extra empty line. Empty lines in
    // between are kept.
    bool pending = false;
    for (const char c : text) {
        if (c == '\n' || c == '\x1A') {
            lines.push_back(line);
            line.clear();
            pending = false;
        } else if (c != '\r') {
            if (line.size() < maxLineCharacters) line.push_back(c);
            pending = true;
        }
    }
    if (pending) lines.push_back(line);
    return lines;
}

// The first {} takes the first text and any later one the second: "Missing {} in {}" with "3" and
// "pads" gives "Missing 3 in pads". Inserted text is not scanned again, so a path that contains {}
// appears unchanged.
std::string replacePlaceholders(const char* pattern, const std::string& first,
                                const std::string& second = {}) {
    std::string out;
    int used = 0;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (p[0] == '{' && p[1] == '}') {
            out += used++ == 0 ? first : second;
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

bool fail(const char* pattern, const std::string& first, const std::string& second = {}) {
    return showErrorMessage(replacePlaceholders(pattern, first, second));
}

bool isDecimalName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

namespace DETAIL {

// Returns the message for the first line that fails, or nothing on success. Fields set by earlier
// lines keep their new values after a failure, and a repeated key overrides the earlier one. A
// line without '=' is an error unless it starts with '#', and that includes an empty line.
std::optional<std::string> applyWavetableInfo(std::string_view text, WavetableInfo& info) {
    bool maxGiven = false;
    for (const std::string& line : infoLines(text)) {
        if (!line.empty() && line[0] == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) return "= not found in " + line + " of " + wavetableInfoFileName;
        const std::string key = line.substr(0, equals);
        // The value ends at the first blank, so "Max=2048 samples" reads 2048. With a blank
        // straight after the '=' the value is empty and counts as 0, which the power-of-two keys
        // refuse.
        size_t end = equals + 1;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
               line[end] != '\n')
            ++end;
        int64_t value = 0;
        for (size_t i = equals + 1; i < end; ++i) {
            const char c = line[i];
            // A value beyond 32 bits is no value a field can hold.
            if (c < '0' || c > '9' || value > (INT32_MAX - (c - '0')) / 10)
                return "Bad value in " + key + " of " + wavetableInfoFileName;
            value = value * 10 + (c - '0');
        }
        const int32_t v = static_cast<int32_t>(value);
        const std::string notPowerOfTwo = key + " not power of 2 in " + wavetableInfoFileName;
        const std::string tooBig = key + " is too big in " + wavetableInfoFileName;
        if (keyIs(key, "Max")) {
            if (!isPowerOfTwo(v)) return notPowerOfTwo;
            if (v > Wavetable::maxSizeLimit) return tooBig;
            info.maxSize = v;
            maxGiven = true;
        } else if (keyIs(key, "Min")) {
            // Tested before the power of two so that 1 and 2, which are powers of two, are refused
            // as well; the smallest size accepted is 4.
            if (v <= 3) return key + " too small in " + wavetableInfoFileName;
            if (!isPowerOfTwo(v)) return notPowerOfTwo;
            info.minSize = v;
        } else if (keyIs(key, "Oversample")) {
            if (!isPowerOfTwo(v)) return notPowerOfTwo;
            if (v > Wavetable::oversampleLimit) return tooBig;
            info.oversample = v;
        } else if (keyIs(key, "SingleWAV")) {
            if (!isPowerOfTwo(v)) return notPowerOfTwo;
            info.singleWavSize = v;
        } else if (keyIs(key, "Formants")) {
            if (v < 1) return key + " is too small in " + wavetableInfoFileName;
            info.formantFrames = v;
        } else if (keyIs(key, "Pitch1024")) {
            info.pitch = v;
        } else if (keyIs(key, "ReverseIndex")) {
            info.reverseIndex = v;
        } else if (keyIs(key, "AttenuationCurve")) {
            info.attenuationCurve = v;
        } else if (keyIs(key, "CoarseTuneDown")) {
            // The key gives the distance downwards as a positive number, and the field holds it
            // negated.
            info.coarseTune = -v;
        } else if (keyIs(key, "LinStart")) {
            info.linStart = v;
        } else if (keyIs(key, "LinFull")) {
            info.linFull = v;
        } else {
            return key + "is unknown in " + wavetableInfoFileName;
        }
    }
    // Max is the one key that must be present; the others keep the value that info came in with.
    if (!maxGiven) return withFile("Max not specified ");
    // Each key may be within its limit and their product still too long a level.
    if (int64_t{info.maxSize} * info.oversample > Wavetable::levelLengthLimit)
        return withFile("Oversample is too big in ");
    return std::nullopt;
}

} // namespace DETAIL

bool parseWavetableInfo(MonolythArchive& archive, const MonolythDirectory& folder, WavetableInfo& info) {
    MonolythFile file;
    if (!archive.findFile(folder, wavetableInfoFileName, file))
        return showErrorMessage(withFile("File not found "));
    std::string text;
    // An empty file is not opened at all. Its empty text then fails in applyWavetableInfo with the
    // message about the missing Max.
    if (file.size() > 0) {
        OV::GP::IStorage* storage = archive.openFile(file);
        if (storage == nullptr) return showErrorMessage(withFile("Error reading"));
        storage->seek64(0, OV::GP::IStorage::FromEnd);
        const int64_t length = storage->tell64();
        storage->seek64(0, OV::GP::IStorage::FromStart);
        bool readable = storage->isUsable() && length >= 0;
        if (readable) {
            text.resize(static_cast<size_t>(length));
            readable = storage->read(text.data(), text.size()) == text.size();
        }
        // Closed before the outcome is looked at, so a failed read releases the entry too.
        archive.closeFile(file);
        if (!readable) return showErrorMessage(withFile("Error reading"));
    }
    if (auto message = DETAIL::applyWavetableInfo(text, info)) return showErrorMessage(*message);
    return true;
}

// Returns how many folders are numbered without a gap from 0, or -1 after showing a message.
// Folders 0, 1 and 2 give 3. Folders 0, 1 and 007 make 7 the largest value, and the check stops at
// the missing 2. Names with other characters are ignored.
int32_t countNumberedFolders(MonolythArchive& archive, const MonolythDirectory& folder) {
    // Only names written the plain decimal way can be opened by number; the largest value of any
    // all-digit name sets the count. A value beyond the number of folders present always leaves a
    // gap, which is reported without walking up to it.
    MonolythCursor cursor(folder);
    MonolythDirectory sub;
    int64_t largest = -1;
    int64_t folders = 0;
    std::set<int64_t> present;
    while (cursor.nextDirectory(sub)) {
        ++folders;
        const std::string name = sub.path().filename().string();
        if (!isDecimalName(name)) continue;
        int64_t value = 0;
        // Long names saturate at INT32_MAX instead of overflowing, and once there the value stays
        // there for the remaining digits.
        for (const char c : name)
            value = value > (int64_t{INT32_MAX} - 9) / 10 ? int64_t{INT32_MAX} : value * 10 + (c - '0');
        largest = std::max(largest, value);
        // Writing the number back filters out leading zeros: "07" raises largest to 7 but does not
        // count as folder 7.
        if (std::to_string(value) == name) present.insert(value);
    }
    if (largest < 0) {
        fail("No folders in {}", folder.pathText());
        return -1;
    }
    for (int64_t i = 0; i <= largest; ++i) {
        MonolythDirectory numbered;
        // When largest reaches the number of folders, the numbers 0 to folders cannot all be
        // present, so the loop ends at a gap after at most folders + 1 rounds.
        const bool opens = largest < folders ? archive.findDirectory(folder, std::to_string(i), numbered)
                                             : present.count(i) != 0;
        if (!opens) {
            fail("Missing {} in {}", std::to_string(i), folder.pathText());
            return -1;
        }
    }
    return static_cast<int32_t>(largest + 1);
}

bool readWaveFile(MonolythArchive& archive, const MonolythDirectory& folder, std::vector<float>& samples,
                  bool requirePowerOfTwo) {
    const MonolythSearchFilter::ExtFilter wav("wav");
    MonolythCursor cursor(folder, &wav);
    MonolythFile file, another;
    if (!cursor.nextFile(file)) return fail("No wave files in {}", folder.pathText());
    // The second lookup has to fail: with two wave files nothing would say which one is meant.
    if (cursor.nextFile(another)) return fail("More than one wave file in {}", folder.pathText());

    const auto acceptFrames = [requirePowerOfTwo](uint32_t frames) {
        // A frame count of 0 is not a power of two, so an empty wave is refused here whenever the
        // flag is set.
        return !requirePowerOfTwo || isPowerOfTwo(frames);
    };
    switch (DETAIL::readWaveEntry(archive, file, samples, acceptFrames)) {
    case DETAIL::WaveEntryResult::ok:
        return true;
    case DETAIL::WaveEntryResult::notOpened:
    case DETAIL::WaveEntryResult::notWave:
        return fail("Failed to open {}", file.pathText());
    case DETAIL::WaveEntryResult::badFormat:
    case DETAIL::WaveEntryResult::tooLarge:
        return fail("{} bad format", file.pathText());
    case DETAIL::WaveEntryResult::sizeRefused:
        return fail("{} size not power of 2", file.pathText());
    case DETAIL::WaveEntryResult::shortRead:
        break;
    }
    return fail("Error reading {}", file.pathText());
}

bool loadWavetableFolder(MonolythArchive& archive, const MonolythDirectory& folder, Wavetable& wavetable) {
    WavetableInfo info;
    if (!parseWavetableInfo(archive, folder, info)) return false;
    // The key counts thousandths of a semitone, so 12000 is one octave. INT_MIN cannot come from
    // the parser, which yields no negative pitch; it can only be the value the field started with,
    // and it maps to a pitch far below any real one.
    const double pitchOctaves = info.pitch == INT_MIN ? -1e10 : info.pitch * (1.0 / 12000.0);

    const auto numberedWaves = [&](std::vector<std::vector<float>>& waves, bool requirePowerOfTwo) {
        // A negative count has already been reported, so no further message is shown.
        const int32_t n = countNumberedFolders(archive, folder);
        if (n < 0) return false;
        waves.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            MonolythDirectory sub;
            if (!archive.findDirectory(folder, std::to_string(i), sub))
                return fail("Missing {} in {}", std::to_string(i), folder.pathText());
            if (!readWaveFile(archive, sub, waves[static_cast<size_t>(i)], requirePowerOfTwo)) return false;
        }
        return true;
    };

    std::vector<std::vector<float>> waves;
    bool built = false;
    // Formants takes precedence: when it is set, a SingleWAV value is not looked at.
    if (info.formantFrames > 0) {
        if (!numberedWaves(waves, false)) return false;
        built = wavetable.buildFromCutWaves(waves, pitchOctaves, info.formantFrames, info.maxSize,
                                            info.minSize, info.oversample, info.layoutHint,
                                            info.attenuationCurve, info.reverseIndex != 0);
    } else if (info.singleWavSize > 0) {
        waves.resize(1);
        // In this layout the one wave lies in the folder itself, not in a numbered subfolder.
        if (!readWaveFile(archive, folder, waves[0], false)) return false;
        const size_t count = waves[0].size();
        // The wave has to divide into whole cycles: 131072 samples at a SingleWAV of 2048 make 64
        // frames, whereas 100000 samples would leave a remainder and are refused.
        if (count == 0 || count % static_cast<size_t>(info.singleWavSize) != 0)
            return fail("Bad wave file size in {}", folder.pathText());
        built = wavetable.buildFromCutWaves(
            waves, pitchOctaves, static_cast<int32_t>(count / static_cast<size_t>(info.singleWavSize)),
            info.maxSize, info.minSize, info.oversample, info.layoutHint, info.attenuationCurve,
            info.reverseIndex != 0);
    } else {
        if (info.reverseIndex != 0)
            return fail("ReverseIndex is not supported for single WAVs in {}", folder.pathText());
        // Here each numbered wave is one frame of the table, so its length must be a power of two;
        // the cut layouts above accept other lengths.
        if (!numberedWaves(waves, true)) return false;
        built = wavetable.buildFromFrames(waves, pitchOctaves, info.maxSize, info.minSize, info.oversample,
                                          info.layoutHint, info.attenuationCurve);
    }
    if (!built) return fail("Error loading wavetable {}", folder.pathText());

    // Semitones become octaves: CoarseTuneDown=12 is stored as -12 and passed on as -1.0.
    wavetable.setCoarseTune(static_cast<float>(info.coarseTune) / 12.0f);
    // Equal ends describe no range, so the call is left out. LinStart=24 and LinFull=36 pass 2.0
    // and 3.0.
    if (info.linStart != info.linFull)
        wavetable.setLinearRange(static_cast<float>(info.linStart) / 12.0f,
                                 static_cast<float>(info.linFull) / 12.0f);
    return true;
}

} // namespace OV::HALVION
