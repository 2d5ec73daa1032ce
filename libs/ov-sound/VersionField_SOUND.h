// The version field of the item classes that store a version: a 32-bit 1, then the version's
// four-component text as a string.
#pragma once

#include "gp/Version_GP.h"

#include <string>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

// The version as text with `components` parts: major, then ".minor", ".patch", and as the fourth
// either "-" with the pre-release identifiers joined by "." (and as a fifth "+" with the build
// metadata) or "." with the build number.
std::string versionText(const GP::Version& version, int components);
// False when the first word is not 1 or the stream fails; otherwise the text is parsed into the
// version.
bool readVersionField(GP::Stream& stream, GP::Version& version);
// Answers whether the stream is still good afterwards.
bool writeVersionField(GP::Stream& stream, const GP::Version& version);

} // namespace OV::SOUND
