// Conversions of older attribute sets to the database taxonomy, and the recognition of the files whose
// sound information can be read. Free functions on the calling thread; they only read the vocabulary.
#pragma once

#include "ov-sound/tools/SoundConverter/ConvertResult_SND.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OV::SOUND {
class SoundInfoData;
}

namespace OV::SND {

struct SoundInfo;

// Reduces the values to the database taxonomy: property values of the side "Instrument" or "Effect"
// names go, genres go unless "Multitrack" is there, and every sub-type brings its parent type. Input and
// output may be the same set.
ConvertResult normaliseForDatabaseTaxonomy(const std::set<std::string>& input, std::set<std::string>& output);
// Erases the property values of the version and side from the set; false unless version 3 has them.
bool removePropertyValues(int version, int side, std::set<std::string>& values);

// The container's flat record of the sound information: texts, counts (-1 when not given), the tempo
// times 10 (0 when not given), the first three banks from entry 0, the normalised attributes with their user
// sets, and the device kind (1 "Instrument", 2 "Effect", 0 neither) in place of those two words. Colour,
// modules and components are not carried.
ConvertResult convertSoundInfoToData(const SoundInfo& info, OV::SOUND::SoundInfoData& data);

// The sound information of a file of any supported kind, one record per sound (an older document
// has one, a container one per preset that has sound information). On success the list is replaced by
// the records; otherwise it is left as it was: 4 the file cannot be opened, 3 no supported kind, 5 its
// sound information cannot be read, or the conversion's code.
ConvertResult readSoundInfoDataFromFile(const std::filesystem::path& path,
                                        std::vector<std::unique_ptr<OV::SOUND::SoundInfoData>>& list);

// 0 no supported kind, 2 a file of the older formats (".vsd", ".hfxp", in any case), 3 a sound
// container file.
int classifySoundFile(const std::filesystem::path& path);
// Whether the path names a readable file that starts with a sound container's item header.
bool isSoundContainerPath(const std::filesystem::path& path);

} // namespace OV::SND
