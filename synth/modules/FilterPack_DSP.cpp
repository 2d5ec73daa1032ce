// Filter pack: type map, coefficients, lane memories, comb delay lines, hand-over and record.
#include "synth/modules/FilterPack_DSP.h"

#include "gp/Stream_GP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/Relaxed_DSP.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace OV::HALVION {

using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::Mask4;
using OV::DSP::relaxedLoad;
using OV::DSP::relaxedStore;

namespace {

constexpr float twoPi = 6.28318531f;

// A sane ceiling on the rate the delay lines are sized for (1/8 s per lane each).
constexpr float maxBufferRate = 1000000.0f;

struct MenuEntry {
    const char* name;
    int32_t type;
};

constexpr MenuEntry menu[FilterPack::menuEntries] = {
    {"Lowpass 4", 0},    {"Lowpass 2", 1}, {"Highpass 4", 2}, {"Highpass 2", 3}, {"Allpass", 4},
    {"Double Notch", 5}, {"Bandpass", 6},  {"Bandreject", 7}, {"Scream", 9},     {"Daft", 10},
    {"Comb", 11},        {"None", 12},     {"Acid", 8},
};

// Input mix and the weights of stages 1-4 of the ladder family.
constexpr float ladder[6][5] = {
    {0.0f, 0.0f, 0.0f, 0.0f, 2.0f},  {0.0f, 0.0f, 1.5f, 0.0f, 0.0f},    {1.52f, -6.08f, 9.12f, -6.08f, 1.52f},
    {1.0f, -2.0f, 1.0f, 0.0f, 0.0f}, {0.58f, -1.16f, 0.0f, 0.0f, 0.0f}, {0.6f, -2.4f, 7.2f, -9.6f, 4.8f},
};

constexpr uint32_t bits(int32_t first, int32_t last) {
    uint32_t m = 0;
    for (int32_t k = first; k <= last; ++k)
        m |= 1u << k;
    return m;
}

// m11 (the frequency-modulation input) and m12 belong to every type.
constexpr uint32_t sharedValues = bits(11, 12);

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
    if (menuIndex < 0 || menuIndex >= menuEntries) return -1;
    return menu[menuIndex].type;
}

const char* FilterPack::menuName(int32_t menuIndex) {
    if (menuIndex < 0 || menuIndex >= menuEntries) return nullptr;
    return menu[menuIndex].name;
}

uint32_t FilterPack::laneValueMask(int32_t effectiveType) {
    switch (effectiveType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return bits(0, 5) | sharedValues;
    case 6:
    case 7:
        return bits(3, 8) | sharedValues;
    case typeAcid:
        return bits(0, 8) | sharedValues;
    case typeScream:
        return bits(4, 8) | sharedValues;
    case typeDaft:
        return bits(2, 6) | sharedValues;
    case typeComb:
        return bits(3, 10) | sharedValues;
    default:
        return sharedValues;
    }
}

FilterPack::Range FilterPack::cutoffRange() {
    return {-3.0f, 10.0f, 0.0f, 142.0f / 12.0f};
}

FilterPack::Range FilterPack::bandwidthRange(int32_t type) {
    if (type == typeScream) return {0.0f, 8.6f, 0.0f, 8.6f};
    if (type == typeComb) return {0.0f, 127.0f / 12.0f, 0.0f, 142.0f / 12.0f};
    return {0.0f, 127.0f / 12.0f, 0.0f, 127.0f / 12.0f};
}

const float (&FilterPack::ladderWeights(int32_t type))[5] {
    return ladder[std::clamp(type, 0, 5)];
}

void FilterPack::acidCoefficients(float rate, Float4& first, Float4& second) {
    // The fourth section (5 Hz) rides along in the spare lane and is not used.
    const Float4 w = Float4(2125.0f, 314.0f, 60.0f, 5.0f) * (twoPi / rate);
    const Float4 t = tanSeries(w);
    const Float4 g = OV::DSP::reciprocal(t + 1.0f);
    first = Float4(t.lane(0) - 1.0f, g.lane(0), t.lane(0) * -0.0232457f, t.lane(1) - 1.0f);
    second = Float4(g.lane(1), t.lane(1) * 0.124678f, t.lane(2) - 1.0f, g.lane(2));
}

float FilterPack::dcBlockCoefficient(float rate) {
    return twoPi * 6.5f / rate;
}

void FilterPack::computeCoefficients(Filter& f, int32_t effective) {
    Coefficients& c = f.coefficients;
    const float rate = c.rate;
    c.damping = 1.0f;
    if (effective >= 0 && effective <= 5) {
        const float(&w)[5] = ladder[effective];
        c.input = Float4(w[0], twoPi * 3.0f / rate, twoPi * 466.0f / rate, 0.0f);
        c.stageMix = Float4(w[1], w[2], w[3], w[4]);
        c.damping = 0.998f;
    } else if (effective == typeAcid) {
        acidCoefficients(rate, c.input, c.stageMix);
    } else if (effective == typeComb) {
        c.input = twoPi * 10.0f / rate;
    }
    c.type = effective;
}

void FilterPack::setRateCoefficients(Filter& f, float rate) {
    f.coefficients.rate = rate;
    f.coefficients.dcBlock = dcBlockCoefficient(rate);
}

// Life cycle ------------------------------------------------------------------------------------------

void FilterPack::attach(EngineContext* owner) {
    engine = owner;
    init();
}

void FilterPack::markForRefresh(uint32_t bits, int32_t origin) const {
    if (engine && engine->instrument) engine->instrument->markForRefresh(bits, origin);
}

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
        f.cutoff.setup(engine, 33 + 3 * i, 3);
        f.bandwidth.setup(engine, 34 + 3 * i, 3);
        f.resonance.setup(engine, 35 + 3 * i, 2);
        f.cutoff.setRange(cutoffRange());
        if (engine) {
            f.cutoff.setOffsetInput(engine->sourceOutput(cutoffTracking(i)));
            f.bandwidth.setOffsetInput(engine->sourceOutput(bandwidthTracking(i)));
            engine->setKeyTrackingScale(cutoffTracking(i), cutoffRange().scale);
        }
        if (relaxedLoad(f.menuType) != menuNone) {
            relaxedStore(f.menuType, menuNone);
            relaxedStore(f.type, typeForMenuIndex(menuNone));
            changed.fetch_or(typeChanged(i), std::memory_order_release);
            markForRefresh(refreshSettings, originAnyThread);
        }
        applyBandwidthRange(i);
        for (LaneGroup& g : f.lanes) {
            float* comb[4];
            std::copy(std::begin(g.comb), std::end(g.comb), comb);
            g = LaneGroup{};
            std::copy(std::begin(comb), std::end(comb), g.comb);
        }
    }
    changed.store(typeChanged(0) | typeChanged(1), std::memory_order_release);
    reader.resetWorking([&](ReadData& data) { fillFromLive(data); });
    return true;
}

void FilterPack::rebuildDelayLines(Filter& f, float rate) {
    const float r = std::min(usableRate(rate), maxBufferRate);
    // An eighth of a second plus one sample.
    const int32_t c = static_cast<int32_t>(std::lround(r / 8.0f + 0.5f));
    f.delayLength = (c + 7) & ~3;
    f.delayStride = f.delayLength + 8;
    f.delayLengthLanes = f.delayLength;
    f.delayReadLimit = f.delayLength - 4;
    f.delayMaximum = static_cast<float>(c + 3);
    f.delayMinimum = 4;
    f.maxDelay = std::min(r / 8.0f, static_cast<float>(c + 3));

    f.delayBuffer.reset();
    f.delayBufferFloats = 0;
    // Room for every lane's region, the four floats before the first region and the alignment.
    const size_t floats = static_cast<size_t>(lanes) * static_cast<size_t>(f.delayStride) + 8;
    f.delayBuffer.reset(allocateDelayBuffer(floats));
    if (!f.delayBuffer) {
        f.silent = 1;
        for (LaneGroup& g : f.lanes)
            std::fill(std::begin(g.comb), std::end(g.comb), nullptr);
        return;
    }
    f.silent = 0;
    f.delayBufferFloats = floats;
    void* start = f.delayBuffer.get();
    size_t space = floats * sizeof(float);
    float* aligned = static_cast<float*>(std::align(16, sizeof(float), start, space));
    for (int32_t g = 0; g < laneGroups; ++g) {
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t lane = 4 * g + k;
            f.lanes[g].comb[k] =
                lane < lanes ? aligned + 4 + static_cast<size_t>(lane) * static_cast<size_t>(f.delayStride)
                             : nullptr;
        }
    }
}

float* FilterPack::allocateDelayBuffer(size_t floats) {
    return new (std::nothrow) float[floats]();
}

void FilterPack::setSampleRate() {
    for (int32_t i = 0; i < filterCount; ++i) {
        Filter& f = filters[i];
        setRateCoefficients(f, usableRate(sampleRate));
        rebuildDelayLines(f, sampleRate);
        applyType(i);
    }
}

void FilterPack::setLaneCount(int32_t n) {
    const int32_t rounded = std::clamp((std::max(n, 0) + 3) / 4 * 4, 4, voiceLanes);
    if (rounded == lanes) return;
    lanes = rounded;
    setSampleRate();
}

void FilterPack::refreshRate() {
    const float rate = engine && engine->filterRate > 0.0f ? engine->filterRate : sampleRate;
    for (int32_t i = 0; i < filterCount; ++i) {
        setRateCoefficients(filters[i], usableRate(rate));
        applyType(i);
    }
}

// Lanes -----------------------------------------------------------------------------------------------

void FilterPack::clearLaneValues(Filter& f, int32_t group, int32_t laneMask) {
    const uint32_t values = laneValueMask(f.coefficients.type);
    const Mask4 keep = ~Mask4::fromBits(laneMask);
    LaneGroup& g = f.lanes[group];
    for (int32_t k = 0; k < memoryCount; ++k)
        if (values & (1u << k)) g.m[k] = OV::DSP::onlyWhere(keep, g.m[k]);
}

void FilterPack::clearCombLane(Filter& f, int32_t lane) {
    float* region = f.lanes[laneGroupOf(lane)].comb[laneIndexOf(lane)];
    if (region) std::fill(region, region + f.delayStride, 0.0f);
}

int32_t FilterPack::effectiveType(int32_t filter) const {
    if (!validFilter(filter)) return typeNone;
    const Filter& f = filters[filter];
    if (relaxedLoad(f.off) || f.silent) return typeNone;
    return relaxedLoad(f.type);
}

void FilterPack::applyType(int32_t i) {
    Filter& f = filters[i];
    computeCoefficients(f, effectiveType(i));
    for (int32_t g = 0; g < laneGroups; ++g)
        clearLaneValues(f, g, 0xF);
    if (f.coefficients.type == typeComb) {
        // Lanes that start later clear their own lines.
        const int32_t inUse = engine ? std::clamp(engine->voiceCount, 0, lanes) : lanes;
        for (int32_t lane = 0; lane < inUse; ++lane)
            clearCombLane(f, lane);
    }
    if (engine) engine->setFilterDamping(i, f.coefficients.damping);
}

void FilterPack::applyBandwidthRange(int32_t i) {
    const Range r = bandwidthRange(relaxedLoad(filters[i].type));
    filters[i].bandwidth.setRange(r);
    if (engine) engine->setKeyTrackingScale(bandwidthTracking(i), r.scale);
}

void FilterPack::reset() {
    for (int32_t i = 0; i < filterCount; ++i) {
        Filter& f = filters[i];
        for (int32_t g = 0; g < laneGroups; ++g)
            clearLaneValues(f, g, 0xF);
        if (f.coefficients.type == typeComb) {
            const int32_t inUse = engine ? std::clamp(engine->voiceCount, 0, lanes) : lanes;
            for (int32_t lane = 0; lane < inUse; ++lane)
                clearCombLane(f, lane);
        }
    }
}

void FilterPack::resetLane(int32_t lane) {
    if (lane < 0 || lane >= voiceLanes) return;
    for (Filter& f : filters) {
        clearLaneValues(f, laneGroupOf(lane), 1 << laneIndexOf(lane));
        // A new voice never hears the echo of the lane's previous one.
        if (f.coefficients.type == typeComb) clearCombLane(f, lane);
    }
}

void FilterPack::copyVoice(int32_t to, int32_t from) {
    if (to < 0 || to >= voiceLanes || from < 0 || from >= voiceLanes || to == from) return;
    const int32_t kt = laneIndexOf(to), kf = laneIndexOf(from);
    for (Filter& f : filters) {
        LaneGroup& t = f.lanes[laneGroupOf(to)];
        LaneGroup& s = f.lanes[laneGroupOf(from)];
        const uint32_t values = laneValueMask(f.coefficients.type);
        for (int32_t k = 0; k < memoryCount; ++k)
            if (values & (1u << k)) copyLane(t.m[k], kt, s.m[k], kf);
        // The delayed signal moves with the voice; the freed lane keeps a region of its own.
        std::swap(t.comb[kt], s.comb[kf]);
    }
}

// Editing side ----------------------------------------------------------------------------------------

bool FilterPack::setType(int32_t filter, int32_t menuIndex, bool deferred) {
    if (!validFilter(filter)) return false;
    Filter& f = filters[filter];
    const int32_t type = typeForMenuIndex(menuIndex);
    if (type < 0 || menuIndex == relaxedLoad(f.menuType)) return false;
    relaxedStore(f.menuType, menuIndex);
    relaxedStore(f.type, type);
    if (deferred) {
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
    if (v == relaxedLoad(filters[filter].off)) return;
    relaxedStore(filters[filter].off, v);
    changed.fetch_or(typeChanged(filter), std::memory_order_release);
    markForRefresh(refreshSettings, originAnyThread);
}

// Audio side ------------------------------------------------------------------------------------------

bool FilterPack::controlUpdate() {
    if (changed.load(std::memory_order_relaxed) == 0) return false;
    const uint32_t old = changed.exchange(0, std::memory_order_acq_rel);
    if (old == 0) return false;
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
        reader.recycle(block);
        markForRefresh(refreshModulation, originAnyThread);
    }
    return true;
}

// Record ----------------------------------------------------------------------------------------------

bool FilterPack::writeState(OV::GP::Stream& stream) {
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
            newest.slots[bandwidthSlot(i)].setRange(bandwidthRange(relaxedLoad(f.type)));
        }
        stream.writeInt32(relaxedLoad(f.menuType));
        ok = (pending ? newest.slots[cutoffSlot(i)] : f.cutoff).writeState(stream) && ok;
        ok = (pending ? newest.slots[bandwidthSlot(i)] : f.bandwidth).writeState(stream) && ok;
        ok = (pending ? newest.slots[resonanceSlot(i)] : f.resonance).writeState(stream) && ok;
    }
    return ok && !stream.hasFailed();
}

bool FilterPack::readState(OV::GP::Stream& stream, int32_t origin) {
    (void)stream.readUInt32(); // every version holds the same fields
    if (stream.hasFailed()) return false;
    bool ok = true;
    int32_t menuIndex[filterCount] = {menuNone, menuNone};
    bool menuRead[filterCount] = {};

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
    changed.fetch_or(typeChanged(0) | typeChanged(1), std::memory_order_release);
    return ok;
}

} // namespace OV::HALVION
