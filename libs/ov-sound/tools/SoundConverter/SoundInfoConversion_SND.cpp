// Conversions of older attribute sets and the recognition of readable sound files.
#include "ov-sound/tools/SoundConverter/SoundInfoConversion_SND.h"

#include "gp/FileStream_GP.h"
#include "gp/TextConversion_GP.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"

#include <algorithm>
#include <vector>

namespace OV::SND {
namespace {

bool contains(const std::vector<std::string>* list, const std::string& value) {
    return list && std::find(list->begin(), list->end(), value) != list->end();
}

// Whether the file opens for reading and an item header starts it. A directory does not open.
bool startsWithItemHeader(const std::filesystem::path& path) {
    try {
        GP::FileStream file;
        if (!file.fileStorage.open(path, GP::IStorage::ModeRead) || file.hasFailed()) return false;
        return OV::SOUND::peekItemUuid(file);
    } catch (const std::filesystem::filesystem_error&) {
        // The file went away between its opening and the size query.
        return false;
    }
}

bool pathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::status(path, error));
}

} // namespace

bool removePropertyValues(int version, int side, std::set<std::string>& values) {
    if (version != kDatabaseTaxonomy) return false;
    const std::set<std::string>* properties = getPropertyValues(version, side);
    if (!properties) return false;
    for (const std::string& value : *properties)
        values.erase(value);
    return true;
}

ConvertResult normaliseForDatabaseTaxonomy(const std::set<std::string>& input,
                                           std::set<std::string>& output) {
    if (&input != &output) output = input;
    if (output.count(wordInstrument) != 0) {
        if (!removePropertyValues(kDatabaseTaxonomy, kInstrumentSide, output))
            return {ConvertResult::PropertySetsMissing};
    } else if (output.count(wordEffect) != 0) {
        if (!removePropertyValues(kDatabaseTaxonomy, kEffectSide, output))
            return {ConvertResult::PropertySetsMissing};
    }
    if (output.count("Multitrack") == 0) {
        if (const std::vector<std::string>* genres =
                getCategoryValues(kDatabaseTaxonomy, kInstrumentSide, "Multitrack"))
            for (const std::string& genre : *genres)
                output.erase(genre);
    }
    const std::vector<std::string>* instrumentSubTypes =
        getCategoryValues(kDatabaseTaxonomy, kInstrumentSide, "SubType");
    const std::vector<std::string>* effectSubTypes =
        getCategoryValues(kDatabaseTaxonomy, kEffectSide, "SubType");
    std::vector<std::string> parents;
    for (const std::string& value : output) {
        if (!contains(instrumentSubTypes, value) && !contains(effectSubTypes, value)) continue;
        const std::string* parent = findValueCategory(kDatabaseTaxonomy, kInstrumentSide, value);
        if (!parent) parent = findValueCategory(kDatabaseTaxonomy, kEffectSide, value);
        if (parent) parents.push_back(*parent);
    }
    output.insert(parents.begin(), parents.end());
    return {ConvertResult::Success};
}

int classifySoundFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    GP::toLowerUtf8(extension);
    if (extension == ".vsd" || extension == ".hfxp") return 2;
    if (!pathExists(path)) return 0;
    return startsWithItemHeader(path) ? 3 : 0;
}

bool isSoundContainerPath(const std::filesystem::path& path) {
    return pathExists(path) && startsWithItemHeader(path);
}

} // namespace OV::SND
