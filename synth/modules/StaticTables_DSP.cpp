// Start-up loading of the static tables and the lists that hold them.
#include "synth/modules/StaticTables_DSP.h"

#include "gp/MessageBox_GP.h"
#include "synth/modules/MonolythArchive_DSP.h"
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/NoiseTable_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/WaveEntry_DSP.h"
#include "synth/modules/WavetableFolder_DSP.h"
#include "synth/modules/Wavetable_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <unordered_map>
#include <utility>

namespace OV::HALVION {

// Row k holds one value repeated in four lanes. The 16-byte alignment carries over to every row,
// so a whole row can be loaded as one aligned vector. The rows are zero until
// setSpecialKindConstants has run.
alignas(16) float specialKindConstants[5][4];

namespace {

using ShapeList = std::vector<std::unique_ptr<MotionShape>>;

// The lists own their entries through unique_ptr, so a pointer handed out by an accessor survives
// the list growing, but dangles once its entry is cleared. `orderIndex` is the inverse of
// `order.order` and has to be rebuilt together with it.
struct Tables {
    std::vector<std::unique_ptr<Wavetable>> wavetables;
    std::vector<std::unique_ptr<NoiseTable>> noiseTables;
    ShapeList performerShapes;
    ShapeList lfoShapes;
    ShapeList envelopeShapes;
    std::unique_ptr<MotionShape> vibratoSine;
    // Parameter id to the pair (row index, kind); lookupOscillatorParameter hands the row index
    // out as the oscillator.
    std::map<int32_t, std::pair<int32_t, int32_t>> oscillatorParameters;
    WavetableOrder order;
    std::unordered_map<int32_t, int32_t> orderIndex;
};

// The instance is constructed at the first call, and the language makes that construction
// thread-safe. Access to the contents afterwards takes no lock.
Tables& tables() {
    static Tables instance;
    return instance;
}

// The result is borrowed from the list. It is null for an index outside the list and also for a
// slot that a failed load left unfilled.
template <typename T> const T* entryAt(const std::vector<std::unique_ptr<T>>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

// Counts slots, not filled entries: after a load that stopped half way, the wavetable and noise
// lists can include null ones.
template <typename T> int32_t countOf(const std::vector<std::unique_ptr<T>>& list) {
    return static_cast<int32_t>(list.size());
}

void setSpecialKindConstants() {
    const float values[5] = {-0.45f, -0.4f, -0.25f, -0.16666667f, 0.0f};
    for (int k = 0; k < 5; ++k)
        for (float& lane : specialKindConstants[k])
            lane = values[k];
}

// The position in the list is the wavetable id. Folders are looked up by their decimal number, so
// they must run from "0" to count - 1 without a gap; a missing one ends the load.
bool loadWavetables(MonolythArchive& archive, const MonolythDirectory& wt, Tables& t) {
    setSpecialKindConstants();
    const int32_t count = countNumberedFolders(archive, wt);
    // A negative count means failure and must be caught before the cast to size_t, which would
    // turn it into an enormous size.
    if (count < 0) return false;
    t.wavetables.clear();
    // All slots exist as null pointers from here on; an early return leaves those not yet reached
    // null.
    t.wavetables.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto table = std::make_unique<Wavetable>();
        MonolythDirectory folder;
        if (!archive.findDirectory(wt, std::to_string(i), folder)) return false;
        if (!loadWavetableFolder(archive, folder, *table)) return false;
        // Stored only after the whole folder was read, so a slot holds either null or a table
        // whose loader reported success.
        t.wavetables[static_cast<size_t>(i)] = std::move(table);
    }
    // Tested after loading: 84 folders are all read and stay in the list, yet the answer is false.
    return count >= minimumWavetables;
}

// Follows the same scheme as loadWavetables: number as index, null slots after an early return,
// and the minimum tested last.
bool loadNoiseTables(MonolythArchive& archive, const MonolythDirectory& nt, Tables& t) {
    const int32_t count = countNumberedFolders(archive, nt);
    if (count < 0) return false;
    t.noiseTables.clear();
    t.noiseTables.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto table = std::make_unique<NoiseTable>();
        MonolythDirectory folder;
        if (!archive.findDirectory(nt, std::to_string(i), folder)) return false;
        if (!loadNoiseFolder(archive, folder, *table)) return false;
        t.noiseTables[static_cast<size_t>(i)] = std::move(table);
    }
    return count >= minimumNoiseTables;
}

// Every 512-frame "*.wav" file of the directory as a shape, sorted by name (byte order) behind the
// `keepFront` entries already in the list, which stay as they are.
void loadShapeList(MonolythArchive& archive, const MonolythDirectory& directory, ShapeList& list,
                   int32_t keepFront) {
    // The cursor is given the filter's address, so the filter is declared first and thereby
    // outlives it.
    const MonolythSearchFilter::ExtFilter wav("wav");
    MonolythCursor cursor(directory, &wav);
    MonolythFile file;
    ShapeList loaded;
    // A null shape from readShape skips the file and the search goes on.
    while (cursor.nextFile(file))
        if (auto shape = readShape(archive, file)) loaded.push_back(std::move(shape));
    // Limiting the size to what the list holds keeps resize from appending null shapes: with
    // keepFront 4, a list of 2 stays at 2 and a list of 30 is cut to 4. A negative keepFront
    // counts as 0.
    list.resize(std::min(static_cast<size_t>(std::max(keepFront, 0)), list.size()));
    // Stored indexes mean positions in this order, so equal names keep their directory order.
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const auto& a, const auto& b) { return a->name < b->name; });
    // Only the loaded shapes were sorted, so the front shapes keep their indexes whatever their
    // names are.
    for (auto& shape : loaded)
        list.push_back(std::move(shape));
}

// What differs between the shape lists: the directory below the root, the least number of shapes
// accepted, and the start of the error text.
struct ShapeEntry {
    const char* name;
    int32_t minimum;
    const char* failedMessage;
};

// Looks up the list's entry below the root and fills the list behind its first `keepFront` shapes.
bool loadShapeEntry(MonolythArchive& archive, const MonolythDirectory& root, const ShapeEntry& entry,
                    ShapeList& list, int32_t keepFront) {
    MonolythDirectory directory;
    if (!archive.findDirectory(root, entry.name, directory))
        return showErrorMessageWith(entry.failedMessage, (root.path() / entry.name).string());
    loadShapeList(archive, directory, list, keepFront);
    // The count includes the shapes kept in front. The LFO list needs 31 with 4 standard shapes
    // leading it, so its directory must supply at least 27.
    if (countOf(list) < entry.minimum) return showErrorMessageWith(entry.failedMessage, directory.pathText());
    return true;
}

// Kind 0 pitch, 1 wavetable position, 2 second parameter, 3 amplitude, 4 filter routing.
int32_t oscillatorParameterKind(const ParameterRow& row) {
    // The default takes every owner not named above it, so a row with a new owner is filed as
    // filter routing until it gets a case of its own.
    switch (row.owner) {
    case SaturnOwner::oscillatorPitch:
        return 0;
    case SaturnOwner::oscillatorPosition:
        return 1;
    case SaturnOwner::oscillatorIntensity:
        return 2;
    case SaturnOwner::oscillatorAmp:
        return 3;
    default:
        return 4;
    }
}

// Assigning through the subscript means that of two rows with the same id the later one counts.
void fillOscillatorParameters(Tables& t) {
    t.oscillatorParameters.clear();
    for (const ParameterRow& row : ParameterRows::all)
        if (row.setter == ParameterSetter::oscillatorParameter)
            t.oscillatorParameters[idNumber(row.id)] = {row.index, oscillatorParameterKind(row)};
}

} // namespace

bool loadPerformerShapes(MonolythArchive& archive, const MonolythDirectory& root) {
    static constexpr ShapeEntry entry{"pt", minimumPerformerShapes, performerShapesFailedMessage};
    ShapeList& list = tables().performerShapes;
    // Cleared before the lookup, so a missing archive entry leaves the list empty instead of
    // keeping former shapes.
    list.clear();
    return loadShapeEntry(archive, root, entry, list, 0);
}

bool loadLfoShapes(MonolythArchive& archive, const MonolythDirectory& root) {
    static constexpr ShapeEntry entry{"lfot", minimumLfoShapes, lfoShapesFailedMessage};
    ShapeList& list = tables().lfoShapes;
    list.clear();
    // The order of these four calls fixes indexes 0 to 3: sine, decline, square, triangle. Shapes
    // from files start at index 4. The number of calls must match standardLfoShapeCount, since
    // loadShapeList cuts the list to that length before appending.
    list.push_back(makeStandardSineShape());
    list.push_back(makeStandardDeclineShape());
    list.push_back(makeStandardSquareShape());
    list.push_back(makeStandardTriangleShape());
    return loadShapeEntry(archive, root, entry, list, standardLfoShapeCount);
}

bool loadEnvelopeShapes(MonolythArchive& archive, const MonolythDirectory& root) {
    static constexpr ShapeEntry entry{"envt", minimumEnvelopeShapes, envelopeShapesFailedMessage};
    ShapeList& list = tables().envelopeShapes;
    list.clear();
    // An index is a position in name order, so a new file whose name sorts before the others
    // shifts all of them up by one.
    return loadShapeEntry(archive, root, entry, list, 0);
}

bool loadStaticTables(const std::filesystem::path& folder) {
    Tables& t = tables();
    // The parameter map and the oversampling tables need no archive, so they are built even when
    // the archive cannot be opened.
    fillOscillatorParameters(t);
    buildOversamplingTables();

    MonolythArchive archive;
    MonolythDirectory root;
    if (!archive.open(folder / tableArchiveFileName) || !archive.rootDirectory(root)) return false;

    MonolythDirectory directory;
    if (!archive.findDirectory(root, "wt", directory) || !loadWavetables(archive, directory, t)) return false;
    if (!archive.findDirectory(root, "nt", directory) || !loadNoiseTables(archive, directory, t))
        return false;
    if (!loadPerformerShapes(archive, root) || !loadLfoShapes(archive, root) ||
        !loadEnvelopeShapes(archive, root))
        return false;
    // Set last, so a non-null sine also tells that all the loading steps before it succeeded.
    t.vibratoSine = makeStandardSineShape();
    return true;
}

std::future<bool> startStaticTableLoad(std::filesystem::path folder) {
    // The async policy forces a separate thread; a deferred task would not start until get(). The
    // path is moved into the closure, so the worker does not depend on the caller's copy. The
    // destructor of such a future waits for the task, so a caller that drops it blocks until
    // loading ends.
    return std::async(std::launch::async, [folder = std::move(folder)]() {
        try {
            return loadStaticTables(folder);
        } catch (const std::exception&) {
            // Out of memory or a failing file system call: the tables did not load.
            return false;
        }
    });
}

bool finishStaticTableLoad(std::future<bool>& loading) {
    // valid() is tested first because get() on a future without a state is undefined. get() also
    // uses the future up, so a second call with the same one answers false and shows the message
    // again.
    const bool loaded = loading.valid() && loading.get();
    if (!loaded) OV::GP::showMessageBox(staticTablesMissingMessage, 0, 7, 1, nullptr);
    return loaded;
}

// Pointers obtained from the accessors dangle after this, so the worker and all readers must have
// finished. The parameter map and the wavetable order are kept, and their lookups go on answering.
bool releaseStaticTables() {
    Tables& t = tables();
    t.wavetables.clear();
    t.noiseTables.clear();
    t.performerShapes.clear();
    t.lfoShapes.clear();
    t.envelopeShapes.clear();
    t.vibratoSine.reset();
    return true;
}

int32_t wavetableCount() {
    return countOf(tables().wavetables);
}
int32_t noiseTableCount() {
    return countOf(tables().noiseTables);
}
int32_t performerShapeCount() {
    return countOf(tables().performerShapes);
}
int32_t lfoShapeCount() {
    return countOf(tables().lfoShapes);
}
int32_t envelopeShapeCount() {
    return countOf(tables().envelopeShapes);
}

const Wavetable* wavetableAt(int32_t id) {
    const Wavetable* table = entryAt(tables().wavetables, id);
    // An empty table is answered as null, so one null test covers both cases for the caller;
    // wavetableCount still counts its slot.
    return table != nullptr && !table->isEmpty() ? table : nullptr;
}
const NoiseTable* noiseTableAt(int32_t index) {
    return entryAt(tables().noiseTables, index);
}
const MotionShape* performerShapeAt(int32_t index) {
    return entryAt(tables().performerShapes, index);
}
const MotionShape* lfoShapeAt(int32_t index) {
    return entryAt(tables().lfoShapes, index);
}
const MotionShape* envelopeShapeAt(int32_t index) {
    return entryAt(tables().envelopeShapes, index);
}
const MotionShape* vibratoSineShape() {
    return tables().vibratoSine.get();
}

bool lookupOscillatorParameter(int32_t id, int32_t& oscillator, int32_t& kind) {
    const auto& map = tables().oscillatorParameters;
    const auto found = map.find(id);
    // Both outputs stay untouched when the id is unknown.
    if (found == map.end()) return false;
    oscillator = found->second.first;
    kind = found->second.second;
    return true;
}

int32_t WavetableOrder::orderIndexOf(int32_t id) const {
    // Reads the process-wide index rather than this object's own `order`, so a copy of the struct
    // answers for the order built last.
    const auto& index = tables().orderIndex;
    const auto found = index.find(id);
    return found == index.end() ? -1 : found->second;
}

void buildWavetableOrder() {
    // The menu groups in display order; -1 ends a group early.
    static constexpr int32_t groups[WavetableOrder::groupCount][WavetableOrder::groupCapacity] = {
        {85, 87, -1},
        {0,  73, 31, 1,  51, 44, 46, 35, 41, 50, 47, 57, 52,
         36, 76, 34, 37, 38, 39, 45, 77, 48, 49, 56, 83, -1},
        {9, 63, 21, 22, 23, 27, 28, 2, 3, 19, 16, 70, 29, 69, 68, 60, 8, 72, 6, 14, 59, 62, 7, 81, -1},
        {54, 4,  18, 12, 53, 65, 66, 5,  17, 11, 71, 20, 24, 25, 80,
         26, 32, 33, 43, 10, 30, 40, 42, 58, 74, 67, 64, 75, 78, 79},
        {15, 61, 13, 55, 82, 84, -1},
    };
    Tables& t = tables();
    WavetableOrder& order = t.order;
    // Starting from a fresh object makes a repeated call replace the order instead of appending to
    // it, and leaves id 86 with group and position -1.
    order = WavetableOrder{};
    for (int32_t g = 0; g < WavetableOrder::groupCount; ++g) {
        int32_t i = 0;
        // The capacity is tested before the entry is read, because the fourth group fills all 30
        // places and has no -1. In shorter groups the -1 is essential: the places behind it are
        // zero and would read as id 0.
        for (; i < WavetableOrder::groupCapacity && groups[g][i] != -1; ++i) {
            const int32_t id = groups[g][i];
            // `places` is indexed without a check, so an id in the table must stay below idCount.
            // It must also appear only once, or the later place replaces the earlier one.
            order.places[id] = {g, i};
            order.order.push_back(id);
        }
        // The sizes come out as 2, 25, 24, 30 and 6, together 87.
        order.groupSizes[g] = i;
    }
    t.orderIndex.clear();
    // Id 85 gets index 0, id 87 index 1, and id 0, which opens the second group, index 2.
    for (size_t k = 0; k < order.order.size(); ++k)
        t.orderIndex[order.order[k]] = static_cast<int32_t>(k);
}

const WavetableOrder& wavetableOrder() {
    return tables().order;
}

int32_t wavetableIdForParameter(float value) {
    const std::vector<int32_t>& order = tables().order.order;
    if (order.empty()) return -1;
    const int32_t last = static_cast<int32_t>(order.size()) - 1;
    // With 87 entries, 0.5 gives 43.5 and thus index 43, the 17th entry of the third group, id 8.
    // A value of 1 gives 87, which is limited to index 86, id 84.
    const float scaled = std::floor(static_cast<float>(last + 1) * value);
    int32_t index = 0;
    // The limits are compared as floats before the cast, since converting a float outside the
    // int32_t range is undefined. Negative values and NaN fall through to index 0.
    if (scaled >= static_cast<float>(last))
        index = last;
    else if (scaled > 0.0f) // false for NaN as well
        index = static_cast<int32_t>(scaled);
    return order[static_cast<size_t>(index)];
}

} // namespace OV::HALVION
