// The process-wide static tables of the synth: wavetables, noise tables and the performer, LFO and
// envelope shapes from the table archive, the decimation filters, the oscillator parameter map and
// the wavetable display order.
//
// Threads: loadStaticTables runs once on the start-up worker (startStaticTableLoad) and is the only
// writer; everyone else reads after the worker's future has delivered, without locks, until
// releaseStaticTables at exit. Indexes from stored sounds and presets reach the lists only through
// the accessors below, which refuse an index outside what was loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION {

class MonolythArchive;
class MonolythDirectory;
struct MotionShape;
struct NoiseTable;
class Wavetable;

inline constexpr const char* tableArchiveFileName = "tables.dat";
inline constexpr int32_t minimumWavetables = 85;
inline constexpr int32_t minimumNoiseTables = 12;
inline constexpr int32_t minimumPerformerShapes = 16;
inline constexpr int32_t minimumLfoShapes = 31; // the 4 standard shapes included
inline constexpr int32_t minimumEnvelopeShapes = 22;
// Envelope shape names begin with a four-character prefix ("01. ", "02. ", ...) that keeps the name
// order stored sounds rely on; the morph menus show the names without it.
inline constexpr size_t envelopeShapePrefixLength = 4;
// LFO curve names carry the same kind of prefix; the shape menus drop it.
inline constexpr size_t lfoShapePrefixLength = 4;
inline constexpr int32_t standardLfoShapeCount = 4;

// What the application tells the user when the worker's answer is false.
inline constexpr const char* staticTablesMissingMessage =
    "Halvion couldn't find resource files. Please reinstall the application.";

// The thresholds of the oscillators' special kinds -8 to -4, each in four lanes; set when the
// wavetables load.
alignas(16) extern float specialKindConstants[5][4];

// Builds every static table from folder / "tables.dat"; true only when every step succeeded. Stops
// at the first failure; what loaded before it stays.
bool loadStaticTables(const std::filesystem::path& folder);
// Runs loadStaticTables on a worker of its own; the future answers its result.
std::future<bool> startStaticTableLoad(std::filesystem::path folder);
// Waits for the worker; on false shows staticTablesMissingMessage and answers false.
bool finishStaticTableLoad(std::future<bool>& loading);
// Empties every list and frees its entries. Answers true.
bool releaseStaticTables();

// The shape lists from their archive entries below the root directory: "pt" for the performer,
// "lfot" for the LFO (behind the four standard shapes, which lead the list) and "envt" for the
// envelope shapes. Each list is refilled with every 512-frame "*.wav" file of its entry, sorted by
// name in byte order; other files are skipped. A missing entry, or fewer shapes than the list's
// minimum, shows the loader's message with the entry's path and answers false; the shapes read
// stay in the list.
bool loadPerformerShapes(MonolythArchive& archive, const MonolythDirectory& root);
bool loadLfoShapes(MonolythArchive& archive, const MonolythDirectory& root);
bool loadEnvelopeShapes(MonolythArchive& archive, const MonolythDirectory& root);

inline constexpr const char* performerShapesFailedMessage = "Error loading performer shapes ";
inline constexpr const char* lfoShapesFailedMessage = "Error loading LFO shapes ";
inline constexpr const char* envelopeShapesFailedMessage = "Error loading envelope shapes ";

int32_t wavetableCount();
int32_t noiseTableCount();
int32_t performerShapeCount();
int32_t lfoShapeCount();
int32_t envelopeShapeCount();
// Null for an index outside the loaded list.
const Wavetable* wavetableAt(int32_t id);
const NoiseTable* noiseTableAt(int32_t index);
const MotionShape* performerShapeAt(int32_t index);
const MotionShape* lfoShapeAt(int32_t index);
const MotionShape* envelopeShapeAt(int32_t index);
// The vibrato's sine, made by the last loading step; null before.
const MotionShape* vibratoSineShape();

// The oscillator parameters (the rows of the oscillator setter): the oscillator and the kind (0 pitch,
// 1 position, 2 second parameter, 3 amplitude, 4 filter routing). False for any other id or before
// the tables load.
bool lookupOscillatorParameter(int32_t id, int32_t& oscillator, int32_t& kind);

// The wavetable menus: 88 ids in five groups, id 86 in none.
struct WavetableOrder {
    static constexpr int32_t idCount = 88;
    static constexpr int32_t groupCount = 5;
    static constexpr int32_t groupCapacity = 30;

    struct Place {
        int32_t group = -1;
        int32_t position = -1;
    };

    Place places[idCount];
    std::vector<int32_t> order;
    int32_t groupSizes[groupCount] = {};

    // Index in `order`, -1 for an id without a place.
    int32_t orderIndexOf(int32_t id) const;
};

void buildWavetableOrder();
const WavetableOrder& wavetableOrder();
// The wavetable id an oscillator wavetable parameter value (0..1) selects: entry floor(87 v),
// clamped to 0..86, of the display order; -1 before the order is built.
int32_t wavetableIdForParameter(float value);

} // namespace OV::HALVION
