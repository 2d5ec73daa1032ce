// Filter pack: type map, coefficients, the set-ups and lanes it keeps in the lane store, hand-over and
// record.
#include "synth/modules/FilterPack_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

struct MenuEntry {
    const char* name;
    int32_t type;
};

// The row number is the menu index, which the record stores, and the second value is the kernel
// kind. The two diverge from row 8 on: row 8 is Scream with kind 9, while Acid, kind 8, sits in
// row 12. Reordering or inserting rows would make saved states load a different filter.
constexpr MenuEntry menu[FilterPack::menuEntries] = {
    {"Lowpass 4", 0},    {"Lowpass 2", 1}, {"Highpass 4", 2}, {"Highpass 2", 3}, {"Allpass", 4},
    {"Double Notch", 5}, {"Bandpass", 6},  {"Bandreject", 7}, {"Scream", 9},     {"Daft", 10},
    {"Comb", 11},        {"None", 12},     {"Acid", 8},
};

// The slots of both filters lie in one flat array grouped by parameter: cutoffs at 0 and 1,
// bandwidths at 2 and 3, resonances at 4 and 5. The fixed offsets leave room for two filters only;
// a third cutoff would land on slot 2, the first filter's bandwidth.
constexpr int32_t cutoffSlot(int32_t i) {
    return i;
}
constexpr int32_t bandwidthSlot(int32_t i) {
    return 2 + i;
}
constexpr int32_t resonanceSlot(int32_t i) {
    return 4 + i;
}

// The key-tracking sources that feed a filter's cutoff and bandwidth slots.
constexpr int32_t cutoffTracking(int32_t i) {
    return 30 + i;
}
constexpr int32_t bandwidthTracking(int32_t i) {
    return 32 + i;
}

} // namespace

// Maps and coefficient formulas ---------------------------------------------------------------------------

int32_t FilterPack::typeForMenuIndex(int32_t menuIndex) {
    // An index outside the table gives -1, which setType() takes as a refusal.
    if (menuIndex < 0 || menuIndex >= menuEntries) return -1;
    return menu[menuIndex].type;
}

const char* FilterPack::menuName(int32_t menuIndex) {
    if (menuIndex < 0 || menuIndex >= menuEntries) return nullptr;
    return menu[menuIndex].name;
}

FilterPack::Range FilterPack::cutoffRange() {
    return {-3.0f, 10.0f, 0.0f, 142.0f / 12.0f};
}

// The range depends on the type, so applyBandwidthRange() has to follow each change of type. The
// values are octaves: 127 / 12 is 127 semitones, about 10.58.
FilterPack::Range FilterPack::bandwidthRange(int32_t type) {
    if (type == typeScream) return {0.0f, 8.6f, 0.0f, 8.6f};
    if (type == typeComb) return {0.0f, 127.0f / 12.0f, 0.0f, 142.0f / 12.0f};
    return {0.0f, 127.0f / 12.0f, 0.0f, 127.0f / 12.0f};
}

// Life cycle ------------------------------------------------------------------------------------------

void FilterPack::attach(EngineContext* owner) {
    // Set before init(), which binds the slots to the engine and fetches the key-tracking outputs
    // from it. A null owner is accepted and leaves those outputs unconnected.
    engine = owner;
    init();
}

void FilterPack::markForRefresh(uint32_t bits, int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(bits, origin);
}

// Used to bring the reader's working copy level with the slots the audio side plays from.
void FilterPack::fillFromLive(ReadData& data) const {
    for (int32_t i = 0; i < filterCount; ++i) {
        data.slots[cutoffSlot(i)].copyFrom(filters[i].cutoff);
        data.slots[bandwidthSlot(i)].copyFrom(filters[i].bandwidth);
        data.slots[resonanceSlot(i)].copyFrom(filters[i].resonance);
    }
}

bool FilterPack::init() {
    for (int32_t i = 0; i < filterCount; ++i) {
        Filter& f = filters[i];
        f.cutoff.bind(engine, SaturnOwner::filterCutoff, i);
        f.bandwidth.bind(engine, SaturnOwner::filterBandwidth, i);
        f.resonance.bind(engine, SaturnOwner::filterResonance, i);
        f.cutoff.setRange(cutoffRange());
        if (engine) {
            f.cutoff.setOffsetInput(engine->sourceOutput(cutoffTracking(i)));
            f.bandwidth.setOffsetInput(engine->sourceOutput(bandwidthTracking(i)));
            engine->setKeyTrackingScale(cutoffTracking(i), cutoffRange().scale);
        }
        if (f.menuType.load() != menuNone) {
            f.menuType.store(menuNone);
            f.type.store(typeForMenuIndex(menuNone));
            changed.fetch_or(typeChanged(i), std::memory_order_release);
            markForRefresh(refreshSettings, originAnyThread);
        }
        // Reads the stored type, so it comes after the type has been put back to none.
        applyBandwidthRange(i);
        f.store.forEach([](FilterLanes& lanes) { lanes.clear(); });
    }
    // Init does not configure the set-ups itself; both bits are raised so that the next
    // controlUpdate() does it. A plain store replaces whatever was pending before.
    changed.store(typeChanged(0) | typeChanged(1), std::memory_order_release);
    reader.resetWorking([&](ReadData& data) { fillFromLive(data); });
    return true;
}

// Only the view is replaced. The set-up stays as it is until the next applyType(), which is also
// when a comb that had no lines so far can start to play.
void FilterPack::attachLanes(int32_t filter, LaneView<FilterLanes> lanes) {
    if (validFilter(filter)) filters[filter].store = lanes;
}

float FilterPack::voiceRate() const {
    return usableRate(engine && engine->filterRate > 0.0f ? engine->filterRate : sampleRate);
}

void FilterPack::setSampleRate() {
    for (int32_t i = 0; i < filterCount; ++i)
        applyType(i);
}

void FilterPack::setLaneCount(int32_t n) {
    // Rounds up to whole groups of four and keeps at least one group: 5 gives 8, while 0 and
    // negative counts give 4.
    lanes = std::clamp((std::max(n, 0) + 3) / 4 * 4, 4, voiceLanes);
}

void FilterPack::refreshRate() {
    for (int32_t i = 0; i < filterCount; ++i)
        applyType(i);
}

// Lanes -----------------------------------------------------------------------------------------------

int32_t FilterPack::effectiveType(int32_t filter) const {
    // The type that is really played, as opposed to the stored one: an invalid filter, a
    // switched-off filter and a comb without delay lines all play as none. The stored type is left
    // alone, so the filter returns to it once the reason has gone.
    if (!validFilter(filter)) return typeNone;
    const Filter& f = filters[filter];
    if (f.off.load()) return typeNone;
    const int32_t type = f.type.load();
    // No kernel ever plays a comb without its lines (the store could not have them).
    if (type == typeComb && (f.store.empty() || f.store[0].comb.lanes[0] == nullptr)) return typeNone;
    return type;
}

void FilterPack::applyType(int32_t i) {
    Filter& f = filters[i];
    const int32_t effective = effectiveType(i);
    // Compared before configure() is given the new kind. Since it is the effective type that
    // counts, switching a Scream filter off (9 to 12) and on again clears the lanes both times.
    const bool kindChanged = effective != f.setup.kind;
    f.rate = voiceRate();
    f.setup.configure(effective, f.rate);
    // Types 0 to 5 are the six ladder responses. Acid, type 8, is outside this range and gets 1.
    f.damping = effective >= 0 && effective <= 5 ? 0.998f : 1.0f;
    // A new kind starts every lane afresh; the same kind at a new rate or from a reloaded state plays
    // on without a click.
    if (kindChanged) f.store.forEach([](FilterLanes& lanes) { lanes.clear(); });
}

// The slot's range and the key-tracking scale are set together, so that tracking keeps matching
// the range of the stored type.
void FilterPack::applyBandwidthRange(int32_t i) {
    const Range r = bandwidthRange(filters[i].type.load());
    filters[i].bandwidth.setRange(r);
    if (engine) engine->setKeyTrackingScale(bandwidthTracking(i), r.scale);
}

void FilterPack::reset() {
    for (Filter& f : filters)
        f.store.forEach([](FilterLanes& lanes) { lanes.clear(); });
}

// The bound is tested per filter because each has its own view, which may be empty or hold fewer
// groups than voiceLanes would need.
void FilterPack::resetLane(int32_t lane) {
    if (lane < 0 || lane >= voiceLanes) return;
    for (Filter& f : filters)
        if (laneGroupOf(lane) < f.store.groups())
            clearFilterLane(f.store[laneGroupOf(lane)], laneIndexOf(lane));
}

void FilterPack::copyVoice(int32_t to, int32_t from) {
    // Equal lanes must stop here, since moveFilterLane() exchanges the comb lines. For the same
    // reason the source lane is not intact afterwards: it holds the target's former line.
    if (to < 0 || to >= voiceLanes || from < 0 || from >= voiceLanes || to == from) return;
    for (Filter& f : filters) {
        if (laneGroupOf(to) >= f.store.groups() || laneGroupOf(from) >= f.store.groups()) continue;
        moveFilterLane(f.store[laneGroupOf(to)], laneIndexOf(to), f.store[laneGroupOf(from)],
                       laneIndexOf(from));
    }
}

// Editing side ----------------------------------------------------------------------------------------

bool FilterPack::setType(int32_t filter, int32_t menuIndex, bool deferred) {
    if (!validFilter(filter)) return false;
    Filter& f = filters[filter];
    const int32_t type = typeForMenuIndex(menuIndex);
    if (type < 0 || menuIndex == f.menuType.load()) return false;
    f.menuType.store(menuIndex);
    f.type.store(type);
    // Deferred changes only store the type and raise a bit for controlUpdate(). The immediate path
    // rewrites the set-up and may clear the lanes, so it belongs to the thread that runs the
    // kernels; readState() takes it for the audio origin only.
    if (deferred) {
        // The release comes after the type has been stored and pairs with the exchange in
        // controlUpdate(), so whoever sees the bit also sees the new type.
        changed.fetch_or(typeChanged(filter), std::memory_order_release);
    } else {
        applyType(filter);
        applyBandwidthRange(filter);
    }
    markForRefresh(refreshSettings, originAnyThread);
    return true;
}

void FilterPack::setOff(int32_t filter, bool value) {
    if (!validFilter(filter)) return;
    const uint8_t v = value ? 1 : 0;
    if (v == filters[filter].off.load()) return;
    filters[filter].off.store(v);
    changed.fetch_or(typeChanged(filter), std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

// Audio side ------------------------------------------------------------------------------------------

bool FilterPack::controlUpdate() {
    // A cheap way out for the usual case of no change; the ordering comes from the exchange below,
    // which takes and clears all bits in one step. A bit raised after it stays for the next call.
    if (changed.load(std::memory_order_relaxed) == 0) return false;
    const uint32_t old = changed.exchange(0, std::memory_order_acq_rel);
    if (old == 0) return false;
    // Null when no block was published, as after a mere change of type; the live slots then keep
    // their values.
    ReadData* block = reader.takeLatest();
    for (int32_t i = 0; i < filterCount; ++i) {
        Filter& f = filters[i];
        if (block) {
            f.cutoff.copyFrom(block->slots[cutoffSlot(i)]);
            f.bandwidth.copyFrom(block->slots[bandwidthSlot(i)]);
            f.resonance.copyFrom(block->slots[resonanceSlot(i)]);
            // A block carries the ranges its producer saw; the type applied here decides them.
            f.cutoff.setRange(cutoffRange());
            applyBandwidthRange(i);
        }
        if (old & filterBits(i)) {
            applyType(i);
            applyBandwidthRange(i);
        }
    }
    if (block) {
        // Handed back only after both filters have copied their slots; the block must not be
        // touched from here on.
        reader.recycle(block);
        markForRefresh(refreshModulation, originAnyThread);
    }
    return true;
}

// Record ----------------------------------------------------------------------------------------------

bool FilterPack::writeState(OV::GP::Stream& stream) {
    // A state loaded off the audio thread may still wait in the reader while the live slots hold
    // the older values. The record is then written from the working copy, so that saving right
    // after loading does not lose the load.
    ReadData newest;
    const bool pending = reader.hasPending();
    if (pending) reader.readWorking([&](const ReadData& working) { newest.copyFrom(working); });
    stream.writeUInt32(recordVersion);
    bool ok = true;
    for (int32_t i = 0; i < filterCount; ++i) {
        Filter& f = filters[i];
        if (pending) {
            // The ranges the slots will have once the stored type is applied.
            newest.slots[cutoffSlot(i)].setRange(cutoffRange());
            newest.slots[bandwidthSlot(i)].setRange(bandwidthRange(f.type.load()));
        }
        stream.writeInt32(f.menuType.load());
        // The write stands to the left of the && so that it runs even after an earlier failure,
        // which keeps the fields of the record in their places.
        ok = (pending ? newest.slots[cutoffSlot(i)] : f.cutoff).writeState(stream) && ok;
        ok = (pending ? newest.slots[bandwidthSlot(i)] : f.bandwidth).writeState(stream) && ok;
        ok = (pending ? newest.slots[resonanceSlot(i)] : f.resonance).writeState(stream) && ok;
    }
    return ok && !stream.hasFailed();
}

bool FilterPack::readState(OV::GP::Stream& stream, int32_t origin) {
    (void)stream.readUInt32(); // every version holds the same fields
    // Nothing has been changed at this point, so a stream that fails here leaves both filters as
    // they were.
    if (stream.hasFailed()) return false;
    bool ok = true;
    int32_t menuIndex[filterCount] = {menuNone, menuNone};
    bool menuRead[filterCount] = {};

    // On the audio side the values go straight into the live slots and each type is applied at
    // once. The loop ends at the first failure, and a filter that was not read completely keeps
    // its type.
    if (origin == originAudio) {
        for (int32_t i = 0; i < filterCount && ok; ++i) {
            Filter& f = filters[i];
            menuIndex[i] = stream.readInt32();
            ok = f.cutoff.readState(stream, origin) != 0 && ok;
            ok = f.bandwidth.readState(stream, origin) != 0 && ok;
            ok = f.resonance.readState(stream, origin) != 0 && ok;
            if (stream.hasFailed()) ok = false;
            if (ok) setType(i, menuIndex[i], false);
        }
        // The loaded state supersedes every pending change: both filters are applied as they now
        // stand and what was pending is dropped.
        changed.store(0, std::memory_order_release);
        for (int32_t i = 0; i < filterCount; ++i) {
            applyType(i);
            applyBandwidthRange(i);
            filters[i].cutoff.setRange(cutoffRange());
        }
        reader.discardPending();
        reader.tryResetWorking([&](ReadData& data) { fillFromLive(data); });
        markForRefresh(refreshModulation, originAudio);
        return ok;
    }

    // Fills either the published block or the scratch one below. It also notes which menu indices
    // were read, so a stream that ends within the second filter still lets the first one's type
    // through.
    const auto readInto = [&](ReadData& node) {
        for (int32_t i = 0; i < filterCount; ++i) {
            menuIndex[i] = stream.readInt32();
            ok = node.slots[cutoffSlot(i)].readState(stream, origin) != 0 && ok;
            ok = node.slots[bandwidthSlot(i)].readState(stream, origin) != 0 && ok;
            ok = node.slots[resonanceSlot(i)].readState(stream, origin) != 0 && ok;
            if (stream.hasFailed()) {
                ok = false;
                return;
            }
            menuRead[i] = true;
        }
    };
    if (!reader.publish(readInto)) {
        // The slots are lost without a block, but the stream still moves past the record.
        ReadData scratch;
        readInto(scratch);
        ok = false;
    }
    for (int32_t i = 0; i < filterCount; ++i)
        if (menuRead[i]) setType(i, menuIndex[i], true);
    // Raised after publishing, because controlUpdate() looks for a block only when a bit is set.
    // setType() raises none when the menu index is unchanged, so without this line a state with
    // the same types and new cutoffs would stay in the reader.
    changed.fetch_or(typeChanged(0) | typeChanged(1), std::memory_order_release);
    return ok;
}

} // namespace OV::HALVION
