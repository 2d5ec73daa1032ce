// Build-time generator of the factory table archive "tables.dat": wavetables, noise tables and the
// performer, LFO and envelope shapes, all computed from the recipes named in the manifests of
// resources/tables, written with the archive writer the synth's loader is paired with.
//
//   ov_tablegen <manifest folder> <output file>
//
// Fails (exit code 1, message on stderr) on a malformed manifest or when a list would fall short of
// what the loader requires, so that a broken content change stops the build rather than the start.
#include "synth/modules/MonolythArchiveWriter_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "tools/tablegen/Manifest_TABLEGEN.h"
#include "tools/tablegen/NoiseRecipes_TABLEGEN.h"
#include "tools/tablegen/ShapeRecipes_TABLEGEN.h"
#include "tools/tablegen/Synthesis_TABLEGEN.h"
#include "tools/tablegen/WaveWriter_TABLEGEN.h"
#include "tools/tablegen/WavetableRecipes_TABLEGEN.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace OV::TABLEGEN;
using OV::HALVION::MonolythArchiveWriter;

// Every table is cut from cycles of this length; its top level carries harmonics 1 to 1023.
constexpr int frameLength = 2048;
// Formant tables supply six resolutions, 2048 down to 64 samples per frame.
constexpr int formantResolutions = 6;
// Leaves a little headroom below full scale, so no wavetable sample reaches the clamp in waveFile.
constexpr double tablePeak = 0.95;

// Returns false in every case, so that a caller can report and give up in one statement.
bool failed(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "ov_tablegen: %s: %s\n", where.c_str(), message.c_str());
    return false;
}

// Per-frame gains that pull the frames' loudness part of the way to their common level, so that a
// sweep through a table does not dip where its cycles are naturally quiet (narrow pulses, sparse
// spectra). strength 0 leaves the frames as they are, 1 gives every frame the same RMS.
std::vector<float> evenGains(const std::vector<std::vector<float>>& cycles, double strength) {
    std::vector<double> rms;
    double logSum = 0.0;
    for (const auto& cycle : cycles) {
        double sum = 0.0;
        for (float v : cycle)
            sum += static_cast<double>(v) * v;
        // The floor keeps the logarithm and the later division finite for a silent cycle.
        rms.push_back(std::max(1e-9, std::sqrt(sum / static_cast<double>(cycle.size()))));
        logSum += std::log(rms.back());
    }
    // Averaging logarithms gives the geometric mean, so one loud frame pulls the target less than
    // it would in a plain average: RMS values 0.1 and 0.4 give 0.2.
    const double target = std::exp(logSum / static_cast<double>(rms.size()));
    std::vector<float> gains;
    // With that target and strength 0.6 the gains are about 1.52 and 0.66, which brings 0.1 and
    // 0.4 to about 0.15 and 0.26. The clamp keeps a nearly silent frame from being raised more
    // than fourfold.
    for (double r : rms)
        gains.push_back(static_cast<float>(std::clamp(std::pow(target / r, strength), 0.25, 4.0)));
    return gains;
}

// Needs one gain for each cycle, in the same order, as evenGains returns them.
void applyGains(std::vector<std::vector<float>>& cycles, const std::vector<float>& gains) {
    for (size_t f = 0; f < cycles.size(); ++f)
        for (float& v : cycles[f])
            v *= gains[f];
}

// Joins the frames end to end for a single file. Reversal changes the order of the frames, while
// the samples inside a frame keep theirs.
std::vector<float> concatenated(const std::vector<std::vector<float>>& cycles, bool reversed) {
    std::vector<float> all;
    for (size_t i = 0; i < cycles.size(); ++i) {
        const auto& cycle = cycles[reversed ? cycles.size() - 1 - i : i];
        all.insert(all.end(), cycle.begin(), cycle.end());
    }
    return all;
}

// The keys of "wtinfo.txt" that the manifest may pass through, by manifest key.
const std::vector<std::pair<const char*, const char*>>& passedKeys() {
    static const std::vector<std::pair<const char*, const char*>> keys = {
        {"atten", "AttenuationCurve"}, {"coarse", "CoarseTuneDown"}, {"linstart", "LinStart"},
        {"linfull", "LinFull"},        {"pitch", "Pitch1024"},       {"min", "Min"},
    };
    return keys;
}

// Renders each manifest entry, levels it, and adds its wave files and its "wtinfo.txt" to the
// archive under "wt/<id>/". The first bad entry ends the run; what the writer already holds then
// does not matter, because main leaves without writing the archive.
bool addWavetables(const std::filesystem::path& manifest, MonolythArchiveWriter& writer) {
    std::vector<ManifestEntry> entries;
    std::string error;
    if (!readManifest(manifest, entries, error)) return failed(manifest.string(), error);
    std::set<int> ids;
    for (const ManifestEntry& e : entries) {
        const std::string where = manifest.string() + ":" + std::to_string(e.line);
        // A field that is not a number makes stoi throw, which the handler in main reports against
        // the manifest folder instead of this entry.
        const int id = std::stoi(e.field(0));
        // insert reports whether the id was new, so this one call both records it and catches a
        // duplicate.
        if (id < 0 || !ids.insert(id).second) return failed(where, "id used twice or negative");
        const int frames = e.integer("frames", 16);
        const std::string layout = e.text("layout", "single");
        const bool reversed = e.integer("reverse", 0) != 0;
        const std::string folder = "wt/" + std::to_string(id) + "/";

        std::string info = "# " + e.text("name", "table " + std::to_string(id)) + "\n";
        info += "Max=" + std::to_string(frameLength) + "\n";
        info += "Oversample=" + std::to_string(e.integer("oversample", 2)) + "\n";
        // Keys the entry does not have are left out of the info file instead of being written with
        // a default.
        for (const auto& [key, infoKey] : passedKeys())
            if (e.has(key)) info += std::string(infoKey) + "=" + e.text(key, "") + "\n";

        const double evenness = e.number("even", 0.6);
        std::vector<std::vector<float>> cycles;
        if (layout == "single") {
            if (!renderWavetable(e, frames, frameLength, 0, cycles, error)) return failed(where, error);
            applyGains(cycles, evenGains(cycles, evenness));
            // Peak scaling has to follow the evening gains, because those move the peaks. One
            // factor for the whole table keeps the balance between frames that was just set.
            normalizePeak(cycles, tablePeak);
            info += "SingleWAV=" + std::to_string(frameLength) + "\n";
            // The frames lie in the file last to first, and this key records that order for the
            // reader of the info file.
            if (reversed) info += "ReverseIndex=1\n";
            writer.addFile(folder + "frames.wav",
                           waveFile(concatenated(cycles, reversed), SampleFormat::pcm16));
        } else if (layout == "frames") {
            if (reversed) return failed(where, "frame folders cannot be stored in reverse");
            if (!renderWavetable(e, frames, frameLength, 0, cycles, error)) return failed(where, error);
            applyGains(cycles, evenGains(cycles, evenness));
            normalizePeak(cycles, tablePeak);
            // In this layout every frame gets its own numbered folder, counted from 0.
            for (int f = 0; f < frames; ++f)
                writer.addFile(folder + std::to_string(f) + "/frame.wav",
                               waveFile(cycles[static_cast<size_t>(f)], SampleFormat::pcm16));
        } else if (layout == "formants") {
            // Indexed by resolution, then frame, then sample. Every resolution has the same number
            // of frames, so a gain computed for a frame of the first fits that frame in the
            // others.
            std::vector<std::vector<std::vector<float>>> waves(formantResolutions);
            std::vector<std::vector<float>> all;
            for (int octave = 0; octave < formantResolutions; ++octave)
                if (!renderWavetable(e, frames, frameLength >> octave, octave,
                                     waves[static_cast<size_t>(octave)], error))
                    return failed(where, error);
            // The finest resolution sets each frame's gain; the coarser ones follow it.
            const std::vector<float> gains = evenGains(waves[0], evenness);
            for (auto& wave : waves) {
                applyGains(wave, gains);
                for (const auto& c : wave)
                    all.push_back(c);
            }
            // One gain for every resolution, so the table keeps its level across the octaves.
            float largest = 0.0f;
            for (const auto& c : all)
                for (float v : c)
                    largest = std::max(largest, std::fabs(v));
            // A wholly silent table keeps gain 1, which avoids dividing by zero.
            const float gain = largest > 0.0f ? static_cast<float>(tablePeak / largest) : 1.0f;
            // This layout records the number of frames, which the single layout does not.
            info += "Formants=" + std::to_string(frames) + "\n";
            if (reversed) info += "ReverseIndex=1\n";
            for (int octave = 0; octave < formantResolutions; ++octave) {
                std::vector<float> samples = concatenated(waves[static_cast<size_t>(octave)], reversed);
                for (float& v : samples)
                    v *= gain;
                writer.addFile(folder + std::to_string(octave) + "/formant.wav",
                               waveFile(samples, SampleFormat::pcm16));
            }
        } else {
            return failed(where, "unknown layout \"" + layout + "\"");
        }
        writer.addFile(folder + "wtinfo.txt", info);
    }
    // The loader numbers the tables by folder and refuses gaps.
    const int count = static_cast<int>(ids.size());
    // The ids are distinct and not negative, so they run without gaps exactly when the largest is
    // count - 1: ids 0, 1 and 3 give a count of 3 but end at 3, and are refused.
    if (count > 0 && *ids.rbegin() != count - 1)
        return failed(manifest.string(), "wavetable ids must run 0 to N-1");
    if (count < OV::HALVION::minimumWavetables)
        return failed(manifest.string(), "the loader needs at least " +
                                             std::to_string(OV::HALVION::minimumWavetables) +
                                             " wavetables, the manifest has " + std::to_string(count));
    return true;
}

// Follows the same pattern as the wavetables, with one file for each index. The samples are stored
// at the level renderNoise gives them; no gain is applied here.
bool addNoise(const std::filesystem::path& manifest, MonolythArchiveWriter& writer) {
    std::vector<ManifestEntry> entries;
    std::string error;
    if (!readManifest(manifest, entries, error)) return failed(manifest.string(), error);
    std::set<int> indexes;
    for (const ManifestEntry& e : entries) {
        const std::string where = manifest.string() + ":" + std::to_string(e.line);
        const int index = std::stoi(e.field(0));
        if (index < 0 || !indexes.insert(index).second) return failed(where, "index used twice or negative");
        std::vector<float> samples;
        if (!renderNoise(e, samples, error)) return failed(where, error);
        writer.addFile("nt/" + std::to_string(index) + "/noise.wav", waveFile(samples, SampleFormat::pcm16));
    }
    const int count = static_cast<int>(indexes.size());
    // Distinct indexes from 0 up are free of gaps when the last equals count - 1.
    if (count > 0 && *indexes.rbegin() != count - 1)
        return failed(manifest.string(), "noise indexes must run 0 to N-1");
    if (count < OV::HALVION::minimumNoiseTables) return failed(manifest.string(), "too few noise tables");
    return true;
}

bool addShapes(const std::filesystem::path& manifest, MonolythArchiveWriter& writer) {
    std::vector<ManifestEntry> entries;
    std::string error;
    if (!readManifest(manifest, entries, error)) return failed(manifest.string(), error);
    // The keys double as the set of accepted list names. The LFO minimum is reduced by the
    // standard shapes, so the manifest has to supply just the remainder.
    const std::map<std::string, int> minimum = {
        {"pt", OV::HALVION::minimumPerformerShapes},
        {"lfot", OV::HALVION::minimumLfoShapes - OV::HALVION::standardLfoShapeCount},
        {"envt", OV::HALVION::minimumEnvelopeShapes},
    };
    std::map<std::string, std::set<std::string>> names;
    for (const ManifestEntry& e : entries) {
        const std::string where = manifest.string() + ":" + std::to_string(e.line);
        const std::string list = e.field(0);
        const std::string name = e.field(1);
        if (minimum.count(list) == 0) return failed(where, "unknown list \"" + list + "\"");
        // The name becomes part of a path in the archive, where a slash would open another folder.
        if (name.empty() || name.find('/') != std::string::npos) return failed(where, "bad shape name");
        // Names need to be unique within their list; two lists may share one.
        if (!names[list].insert(name).second) return failed(where, "shape name used twice in " + list);
        std::vector<float> points;
        // LFO shapes are bipolar unless the entry says otherwise, the other lists unipolar.
        if (!renderShape(e, list == "lfot", points, error)) return failed(where, error);
        // Shapes are stored as floats, so their points skip the clamping and rounding of the
        // 16-bit format.
        writer.addFile(list + "/" + name + ".wav", waveFile(points, SampleFormat::float32));
    }
    // Walking the required lists instead of the ones found also catches a list without a single
    // entry, since names[list] then yields an empty set.
    for (const auto& [list, count] : minimum)
        if (static_cast<int>(names[list].size()) < count)
            return failed(manifest.string(),
                          "list " + list + " needs at least " + std::to_string(count) + " shapes");
    return true;
}

} // namespace

// Wrong usage returns 2, which sets it apart from the 1 of a failed build. The output file is
// written last, after all three manifests have passed, so a bad manifest leaves an earlier archive
// untouched.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ov_tablegen <manifest folder> <output file>\n");
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    const std::filesystem::path output = argv[2];
    try {
        MonolythArchiveWriter writer;
        // The || stops at the first manifest that fails, so its message is the last one printed.
        if (!addWavetables(resources / "wavetables.txt", writer) ||
            !addNoise(resources / "noise.txt", writer) || !addShapes(resources / "shapes.txt", writer))
            return 1;
        std::error_code made;
        // The error code overload does not throw, and its result is not examined: if the folder
        // could not be made, writing the file fails just below and is reported there.
        std::filesystem::create_directories(output.parent_path(), made);
        if (!writer.writeFile(output)) {
            failed(output.string(), "cannot be written");
            return 1;
        }
    } catch (const std::exception& e) {
        failed(resources.string(), e.what());
        return 1;
    }
    return 0;
}
