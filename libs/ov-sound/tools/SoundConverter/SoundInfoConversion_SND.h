// Conversions of older attribute sets to the database taxonomy, and the recognition of the files whose
// sound information can be read. Free functions on the calling thread; they only read the vocabulary.
#pragma once

#include "ov-sound/tools/SoundConverter/ConvertResult_SND.h"

#include <filesystem>
#include <set>
#include <string>

namespace OV::SND {

// Reduces the values to the database taxonomy: property values of the side "Instrument" or "Effect"
// names go, genres go unless "Multitrack" is there, and every sub-type brings its parent type. Input and
// output may be the same set.
ConvertResult normaliseForDatabaseTaxonomy(const std::set<std::string>& input, std::set<std::string>& output);
// Erases the property values of the version and side from the set; false unless version 3 has them.
bool removePropertyValues(int version, int side, std::set<std::string>& values);

// 0 no supported kind, 2 a file of the older formats (".vsd", ".hfxp", in any case), 3 a sound
// container file.
int classifySoundFile(const std::filesystem::path& path);
// Whether the path names a readable file that starts with a sound container's item header.
bool isSoundContainerPath(const std::filesystem::path& path);

} // namespace OV::SND
