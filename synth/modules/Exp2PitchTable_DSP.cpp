// Construction and lookups of the shared pitch table.
#include "synth/modules/Exp2PitchTable_DSP.h"

#include <cmath>

namespace OV::HALVION {

using OV::DSP::Float4;

namespace {

Exp2PitchTable buildTable() {
    Exp2PitchTable table{};
    table.entries[0].value = std::ldexp(1.0f, -20);
    for (int32_t i = 1; i <= Exp2PitchTable::lastIndex; ++i) {
        table.entries[i].value = static_cast<float>(std::exp2(static_cast<double>(i) / 60.0 - 20.0));
        table.entries[i - 1].step = table.entries[i].value - table.entries[i - 1].value;
    }
    table.entries[Exp2PitchTable::lastIndex].step = 0.0f;
    return table;
}

// Touched once during static initialisation, so that no audio-thread call ever builds it.
const bool tableBuiltBeforeMain = (exp2PitchTable(), true);

} // namespace

const Exp2PitchTable& exp2PitchTable() {
    static const Exp2PitchTable table = buildTable();
    return table;
}

float pitchTableAt(float a) {
    const Exp2PitchTable& table = exp2PitchTable();
    // NaN and values far beyond the table compare as out of range without converting.
    if (!(a < static_cast<float>(Exp2PitchTable::lastIndex))) {
        return std::isnan(a) ? 0.0f : table.entries[Exp2PitchTable::lastIndex].value;
    }
    if (!(a > -1.0f)) return 0.0f;
    const int32_t i = static_cast<int32_t>(a);
    const Exp2PitchTable::Entry& e = table.entries[i];
    return e.value + (a - static_cast<float>(i)) * e.step;
}

Float4 pitchTableAt(Float4 a) {
    const Exp2PitchTable& table = exp2PitchTable();
    constexpr float last = static_cast<float>(Exp2PitchTable::lastIndex);
    // The index of every lane, inside the table; lanes outside it are replaced below.
    const OV::DSP::Int4 index = OV::DSP::truncateToInt(OV::DSP::clamp(a, Float4(0.0f), Float4(last - 1.0f)));
    alignas(16) int32_t i[4];
    index.store(i);
    const Float4 value(table.entries[i[0]].value, table.entries[i[1]].value, table.entries[i[2]].value,
                       table.entries[i[3]].value);
    const Float4 step(table.entries[i[0]].step, table.entries[i[1]].step, table.entries[i[2]].step,
                      table.entries[i[3]].step);
    const Float4 inside = value + (a - OV::DSP::toFloat(index)) * step;
    // NaN compares false both ways and ends up 0, as in the one-lane form.
    const Float4 high =
        OV::DSP::select(a >= Float4(last), Float4(table.entries[Exp2PitchTable::lastIndex].value), inside);
    return OV::DSP::onlyWhere(a > Float4(-1.0f), high);
}

} // namespace OV::HALVION
