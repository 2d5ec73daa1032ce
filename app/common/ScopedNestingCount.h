// A guard that counts how deeply a section is entered: raised on construction, lowered on every exit.
// The counter belongs to the caller's thread of use.
#pragma once

#include <cstdint>

namespace OV {

class ScopedNestingCount {
public:
    explicit ScopedNestingCount(int32_t& counter) : counter_(counter) { ++counter_; }
    ~ScopedNestingCount() { --counter_; }
    ScopedNestingCount(const ScopedNestingCount&) = delete;
    ScopedNestingCount& operator=(const ScopedNestingCount&) = delete;

private:
    int32_t& counter_;
};

} // namespace OV
