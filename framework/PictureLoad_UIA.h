// Picture loading: the helper of the JPEG decoder that joins an embedded ICC profile. The decoders
// themselves are members of Picture (Picture_UIA.h). Main thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace OV::UIA {

// Joins the ICC profile carried in the saved APP2 markers of a JPEG header ("ICC_PROFILE\0", a
// sequence number from 1 and the chunk count, then the chunk). False when there is none, when the
// chunks disagree on their count, repeat or miss a sequence number (the profile is then empty).
bool readJpegIccProfile(const jpeg_decompress_struct* info, std::vector<uint8_t>& profile);

} // namespace OV::UIA
