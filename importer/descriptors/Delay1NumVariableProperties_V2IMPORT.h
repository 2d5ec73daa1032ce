// A Delay1 time: the numerator or denominator of one channel's musical fraction, 1..64. The index
// picks the names (1 numerator left, 2 numerator right, 3 denominator left, 4 denominator right;
// any other index leaves them empty). Every Delay1 module holds its own four; the right-hand two
// point back at their module and tell it when a stored value was read for them. Conversions on
// any thread; reading on the owner thread.
#pragma once

#include "importer/descriptors/IntFamilies_V2IMPORT.h"

#include <cstdint>

namespace OV::V2IMPORT::DESC {
class Delay1Module;
}

namespace OV::V2IMPORT::DESC::DETAIL {

class Delay1NumVariableProperties : public IntTypeVariableProperties<std::int32_t, 1, 64, 4> {
public:
    // Without an index (the catalogue's probe): the left numerator.
    explicit Delay1NumVariableProperties(std::int32_t index = 1);

    std::int32_t index() const { return index_; }
    Delay1Module* owner() const { return owner_; }
    void setOwner(Delay1Module* owner) { owner_ = owner; }

    // A signed 32-bit value; for the right-hand numerator and denominator the module also keeps
    // the value read and the mark that it was read (not when the stream has failed).
    bool readValue(std::int32_t& value, GP::Stream& stream, std::int32_t storedVersion) const override;

private:
    std::int32_t index_;
    Delay1Module* owner_ = nullptr;
};

} // namespace OV::V2IMPORT::DESC::DETAIL
