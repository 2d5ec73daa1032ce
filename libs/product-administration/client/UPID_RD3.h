// The product identifier (UPID): a 16-byte UUID, the engine's key for a product, and its text forms. Plain
// values, safe on any thread.
#pragma once

#include <boost/uuid/uuid.hpp>

#include <string>

namespace OV::PA {

// The 16 bytes in the order they are written in the text; the nil UPID (all zero) means no product.
using UPID = boost::uuids::uuid;

} // namespace OV::PA

namespace OV::RD3 {

using PA::UPID;

// 36 characters: lower-case hexadecimal pairs in byte order, hyphens after bytes 4, 6, 8 and 10.
std::string toString(const UPID& upid);

// Takes the hexadecimal digits of the text in order and skips everything else, so braces and hyphens are
// optional. Throws std::invalid_argument "input string cannot be interpreted as UUID (must contain exactly
// 32 hex digits)" unless there are exactly 32 digits.
UPID toUPID(const std::string& text);

} // namespace OV::RD3
