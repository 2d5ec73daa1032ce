// Names that the engine turns into files of its own folders.
#pragma once

#include <string>

namespace OV::RD3 {

// A name that stays one entry of its folder: not empty, no separator ("/" or "\"), no NUL, not "." or "..".
bool isPlainFileName(const std::string& name);

} // namespace OV::RD3
