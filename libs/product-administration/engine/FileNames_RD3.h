// Names that the engine turns into files of its own folders.
#pragma once

#include <string>

namespace OV::RD3 {

// A name that stays one entry of its folder: not empty, no separator ("/" or "\"), no NUL, not "." or "..".
bool isPlainFileName(const std::string& name);

// A folder or file name made from a resource location part or a product name: the location-separator
// placeholder becomes a bar, only blanks, "+", "-", ASCII letters, digits and "_" are kept, and a name that
// this changed gets "_" and the MD5 digest (lower-case hex) of the name with its bars, so distinct names stay
// distinct; the result is lower-cased.
std::string makeSafeFileName(const std::string& name);

} // namespace OV::RD3
