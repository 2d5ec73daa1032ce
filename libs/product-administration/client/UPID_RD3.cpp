// Text forms of the product identifier.
#include "product-administration/client/UPID_RD3.h"

#include <boost/uuid/uuid_io.hpp>

#include <stdexcept>

namespace OV::RD3 {

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string toString(const UPID& upid) {
    return boost::uuids::to_string(upid);
}

UPID toUPID(const std::string& text) {
    UPID upid{};
    size_t digits = 0;
    for (char c : text) {
        const int value = hexDigitValue(c);
        if (value < 0) continue;
        // Counting on past 32 digits only to reject the text; nothing more is stored.
        if (digits < 32) {
            uint8_t& byte = upid.data[digits / 2];
            byte = static_cast<uint8_t>(digits % 2 == 0 ? value << 4 : byte | value);
        }
        ++digits;
    }
    if (digits != 32)
        throw std::invalid_argument(
            "input string cannot be interpreted as UUID (must contain exactly 32 hex digits)");
    return upid;
}

} // namespace OV::RD3
