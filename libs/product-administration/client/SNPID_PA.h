// The product number (SNPID): the short identifier that people, older files and sound documents use for a
// product, written as a text of three characters ("140"). A plain value, safe on any thread.
#pragma once

#include <cstdint>
#include <string>

namespace OV::GP {
class Stream;
}

namespace OV::PA {

class SNPID {
public:
    // The number of "ZZZ", the largest that a product-number text can denote.
    static constexpr uint32_t maxValue = 50735;

    SNPID() = default;
    // A number above maxValue gives the empty product number 0.
    explicit SNPID(unsigned number) : value(number <= maxValue ? number : 0) {}
    // Text that is not a product number gives 0.
    explicit SNPID(const std::string& text);
    static SNPID fromString(const std::string& text) { return SNPID(text); }

    // Lower-case hexadecimal up to "fff" (4095); above, the number less 4080 in upper-case base 36.
    std::string toString() const;
    bool isValid() const { return value != 0; }
    uint32_t getValue() const { return value; }

    bool operator==(const SNPID& other) const { return value == other.value; }

    // The text as the stream's wide string (a uint32 count of UTF-16 units, then the units). False, with the
    // value or the stream untouched, when the stream has no open, usable storage of the right mode; false
    // as well when the read or write itself fails, the value then left as it was.
    bool read(GP::Stream& stream);
    bool write(GP::Stream& stream) const;

private:
    uint32_t value = 0;
};

inline bool operator<(SNPID a, SNPID b) {
    return a.getValue() < b.getValue();
}

} // namespace OV::PA
