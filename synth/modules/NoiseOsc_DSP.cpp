// Noise source: table selection and the per-lane read state.
#include "synth/modules/NoiseOsc_DSP.h"

#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/NoiseTable_DSP.h"

namespace OV::HALVION {

namespace {
// One silent sample between its two guards: what the kernel reads while no table is loaded.
const float silentTable[3] = {0.0f, 0.0f, 0.0f};
} // namespace

NoiseOsc::NoiseOsc() {
    // Pointing at the middle of the three zeros makes samples[-1] and samples[1] valid guards for
    // a length of 1.
    tableDescriptor.samples = silentTable + 1;
    tableDescriptor.length = 1;
}

void NoiseOsc::attach(EngineContext* owner) {
    engine = owner;
    init();
}

void NoiseOsc::selectTable(int32_t index) {
    const NoiseTable* table = engine && engine->findNoiseTable ? engine->findNoiseTable(index) : nullptr;
    // The buffer must hold exactly the samples plus two guards, for example 1002 floats for 1000
    // samples; any other size falls back to silence, because guard reads could leave the buffer.
    if (table && table->size() > 0 && table->buffer.size() == static_cast<size_t>(table->size()) + 2) {
        tableDescriptor.samples = table->samples();
        tableDescriptor.length = OV::DSP::Int4::loadUnaligned(table->length);
    } else {
        tableDescriptor.samples = silentTable + 1;
        tableDescriptor.length = 1;
    }
    // Stored even when the silent table stands in.
    type = index;
}

bool NoiseOsc::init() {
    // Calls selectTable directly because setType refuses index 0 while no tables are loaded, which
    // would leave the old descriptor in place.
    selectTable(0);
    lanes.forEach([](LaneGroup& g) { g = LaneGroup{}; });
    return true;
}

bool NoiseOsc::setType(int32_t index) {
    const int32_t count = engine && engine->countNoiseTables ? engine->countNoiseTables() : 0;
    // Refused before anything changes, so the current table and read positions carry on.
    if (index < 0 || index >= count) return false;
    selectTable(index);
    // An old read index could lie past the end of a shorter new table. The colour memory is left
    // running.
    lanes.forEach([](LaneGroup& g) {
        g.readIndex = OV::DSP::Int4();
        g.readFraction = OV::DSP::Float4::zero();
    });
    return true;
}

void NoiseOsc::copyVoice(int32_t to, int32_t from) {
    if (to < 0 || to >= voiceLanes || from < 0 || from >= voiceLanes || to == from) return;
    // The attached view may hold fewer groups than voiceLanes needs, or none.
    if (laneGroupOf(to) >= lanes.groups() || laneGroupOf(from) >= lanes.groups()) return;
    LaneGroup& t = lanes[laneGroupOf(to)];
    const LaneGroup& f = lanes[laneGroupOf(from)];
    copyLane(t.readIndex, laneIndexOf(to), f.readIndex, laneIndexOf(from));
    copyLane(t.readFraction, laneIndexOf(to), f.readFraction, laneIndexOf(from));
}

} // namespace OV::HALVION
