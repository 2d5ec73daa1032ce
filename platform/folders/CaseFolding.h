// Simple case mapping of single Unicode code points, as the C library's UTF-8 locale gives it: the one
// place where names and texts are folded for comparisons that ignore case (registry keys, file types,
// searches). Without that locale only ASCII letters map. Any thread.
#pragma once

#include <cstdint>
#include <locale.h>

namespace OV::PLATFORM {

// The C library's UTF-8 character locale, made once for the process; null when the system has none.
locale_t utf8Locale();

uint32_t upperCaseOf(uint32_t codePoint);
uint32_t lowerCaseOf(uint32_t codePoint);

} // namespace OV::PLATFORM
