// Ordering of UTF-8 texts by code point, optionally ignoring case: the sort order of names in trees,
// object-box matches and list text cells. Any thread.
#pragma once

#include <string_view>

namespace OV::GP {

// -1, 0 or 1. Code point by code point; without caseSensitive each differing pair is compared again after
// the simple upper-case mapping. A text that is a prefix of the other sorts first. A malformed sequence
// throws std::out_of_range (throwInvalidUtf8).
int compareUtf8Strings(std::string_view a, std::string_view b, bool caseSensitive);

} // namespace OV::GP
