// What clients learn about the applications a content product belongs to: per range of the content's
// versions, the applications with their optional version bounds. Plain values.
#pragma once

#include "gp/Version_GP.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace OV::PA {

struct ApplicationEntry {
    uint32_t application = 0;
    std::optional<GP::Version> minVersion;
    std::optional<GP::Version> maxVersion;
    bool nativeContent = false;
};

struct ApplicationRelevance {
    std::optional<GP::Version> minProductVersion;
    std::optional<GP::Version> maxProductVersion;
    std::vector<ApplicationEntry> entries;
};

} // namespace OV::PA
