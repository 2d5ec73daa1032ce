// Building the constant table. The pitch table is computed in double precision and stored as float;
// the constants are the values the kernels were tuned with, in their stored order.
#include "synth/modules/ConstantTable_DSP.h"

#include <bit>
#include <cmath>

namespace OV::HALVION {

ConstantTable constantTable;

namespace {

struct Entry {
    enum Kind { real, integer, bits } kind;
    double value;
    uint32_t pattern;
};

constexpr Entry f(double v) {
    return {Entry::real, v, 0};
}
constexpr Entry n(int32_t v) {
    return {Entry::integer, static_cast<double>(v), 0};
}
constexpr Entry b(uint32_t pattern) {
    return {Entry::bits, 0.0, pattern};
}

// The first block (through 8.175799 and 2/15) is what exp2 and the oscillators need; buildExp2
// writes it, build the rest.
constexpr int32_t exp2BlockCount = 20;

constexpr Entry entries[ConstantTable::constantCount] = {
    f(0), f(1), f(-1), f(2), f(-2), f(3), f(-3), f(4), f(-4), f(1021), f(510.5), f(0.122312196),
    f(0.014960274), f(0.083333336), f(0.5), f(0.33333334), f(0.25), f(8.175799), f(0.13333334), f(0.1660964),
    // integers
    n(1), n(3), n(4), n(127), n(1023), n(23), n(7), n(-4), n(11),
    // sign bit, all ones
    b(0x80000000u), b(0xFFFFFFFFu), f(11.982), f(13), f(-0.5), n(15), f(0.125),
    // sine roots and scale
    f(0.924933), f(0.424933), f(1.05802), f(0.436501), f(2.05802), f(1.21551), f(60.2522), f(0.73), f(1.44),
    f(0.6),
    // ladder polynomial
    f(-0.5089), f(-0.6669), f(1.30092), f(-2.01992), f(2.6458), f(1.58154), f(1.68676), f(0.43785), f(-0.3),
    f(-0.09), f(-0.21), f(-0.15), f(-0.4), f(0.88), f(1e-8), f(1.9), f(2.5), f(0.27), f(0.06), f(0.7),
    f(0.02), f(1.2), f(0.8), f(1.6), f(16), f(-16), f(0.03125), f(-0.25), f(1.01), f(0.16666667),
    f(0.5833333), f(1.7142857), f(0.041666668), f(0.25), f(4), f(0.998), f(0.36), f(0.64), f(0.4),
    f(0.64285713), f(-120), f(120), f(0.008333334), f(-180), f(180), f(0.0027777778), f(-100), f(100),
    f(0.005),
    // sine series
    f(-2.39e-8), f(2.7526e-6), f(-1.98409e-4), f(0.008333334), f(-0.16666667),
    // cosine series
    f(-2.605e-7), f(2.47609e-5), f(-0.00138884), f(-0.499923), f(1.5), f(-144)};

void store(ConstantTable& table, int32_t index) {
    const Entry& e = entries[index];
    uint32_t word = e.pattern;
    if (e.kind == Entry::real) word = std::bit_cast<uint32_t>(static_cast<float>(e.value));
    if (e.kind == Entry::integer) word = static_cast<uint32_t>(static_cast<int32_t>(e.value));
    for (uint32_t& lane : table.constants[index])
        lane = word;
}

} // namespace

void ConstantTable::buildExp2() {
    for (int32_t i = 0; i <= pitchSteps; ++i)
        pitch[i] =
            static_cast<float>(noteZeroHz * std::exp(std::log(2.0) * (i * 0.0009794319294809011 - 0.5)));
    pitch[1022] = pitch[1021];
    pitch[1023] = pitch[0];
    pitch[1024] = pitch[0];
    for (int32_t i = 0; i < exp2BlockCount; ++i)
        store(*this, i);
}

void ConstantTable::build() {
    buildExp2();
    for (int32_t i = exp2BlockCount; i < constantCount; ++i)
        store(*this, i);
    for (int32_t i = 0; i < 8; ++i)
        laneMasks[i] = i < 4 ? 0 : -1;
}

OV::DSP::Float4 ConstantTable::constant(int32_t index) const {
    return OV::DSP::Float4::load(reinterpret_cast<const float*>(constants[index]));
}

OV::DSP::Int4 ConstantTable::integerConstant(int32_t index) const {
    return OV::DSP::Int4::load(reinterpret_cast<const int32_t*>(constants[index]));
}

OV::DSP::Mask4 ConstantTable::lastLanesMask(int32_t k) const {
    return OV::DSP::Mask4(OV::DSP::bitsAsFloat(OV::DSP::Int4::loadUnaligned(laneMasks + (k & 3))).v);
}

void initConstantTable() {
    constantTable.build();
}

namespace {
// The start-up initializer: every program that links a kernel reads the table, so this unit is linked
// and the table is complete before main and before any engine exists.
[[maybe_unused]] const bool constantTableBuilt = (initConstantTable(), true);
} // namespace

} // namespace OV::HALVION
