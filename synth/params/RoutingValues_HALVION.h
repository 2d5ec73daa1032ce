// The values of the routing parameters as the routing page writes them: the bypass path's source and
// target, the feedback tap, an insert's place in the insert chain and the modulation oscillator's
// targets, each a choice of a few spread
// evenly over 0 to 1 (the engine takes them back with the same counts).
#pragma once

#include <cstdint>

namespace OV::HALVION {

struct RoutingValues {
    // Bypass sources 0-3, bypass targets 0-2.
    static constexpr int32_t bypassSourceLast = 3;
    static constexpr int32_t bypassTargetLast = 2;
    // Feedback taps 1-4, 0 for none.
    static constexpr int32_t feedbackTapLast = 4;
    // Insert chain positions 1-7, 0 out of the chain.
    static constexpr int32_t insertPositionLast = 7;
};

constexpr float bypassSourceToValue(int32_t source) {
    return static_cast<float>(source) / static_cast<float>(RoutingValues::bypassSourceLast);
}
constexpr float bypassTargetToValue(int32_t target) {
    return static_cast<float>(target) / static_cast<float>(RoutingValues::bypassTargetLast);
}
constexpr float feedbackTapToValue(int32_t tap) {
    return static_cast<float>(tap) / static_cast<float>(RoutingValues::feedbackTapLast);
}
constexpr float insertPositionToValue(int32_t position) {
    return static_cast<float>(position) / static_cast<float>(RoutingValues::insertPositionLast);
}
// A routing row of the modulation oscillator: 0 off, else target 1 to `targets` (its oscillators or
// filters); the engine takes the target back as the value times the count, rounded.
constexpr float modOscRoutingToValue(int32_t target, int32_t targets) {
    return static_cast<float>(target) / static_cast<float>(targets);
}
// The position (0-7) an insert position's value selects: floor(8 x) held within 0 and 7.
constexpr int32_t insertPositionOf(float value) {
    const float scaled = static_cast<float>(RoutingValues::insertPositionLast + 1) * value;
    if (!(scaled >= 0.0f)) return 0;
    const auto position = static_cast<int32_t>(scaled);
    return position > RoutingValues::insertPositionLast ? RoutingValues::insertPositionLast : position;
}

} // namespace OV::HALVION
