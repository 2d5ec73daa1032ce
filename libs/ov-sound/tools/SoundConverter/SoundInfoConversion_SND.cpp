// Conversions of older attribute sets and the recognition of readable sound files.
#include "ov-sound/tools/SoundConverter/SoundInfoConversion_SND.h"

#include "gp/FileStream_GP.h"
#include "gp/TextConversion_GP.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"
#include "ov-sound/tools/SoundConverter/NumberText_SND.h"
#include "ov-sound/tools/SoundConverter/SoundInfoReader_SND.h"
#include "ov-sound/tools/SoundConverter/SoundInfo_SND.h"

#include <algorithm>
#include <limits>

namespace OV::SND {
namespace {

// Turns the sound information of files into flat database records and tells the readable kinds of
// file apart. readSoundInfoDataFromFile opens the file, classifies it and takes one of two paths:
// an older document is read into SoundInfo and converted, while a container already delivers
// finished records. The conversion normalises the attributes first and derives the device kind
// from the result. The vocabulary must be built beforehand, because a set naming "Instrument" or
// "Effect" cannot be normalised without its property values.
bool contains(const std::vector<std::string>* list, const std::string& value) {
    return list && std::find(list->begin(), list->end(), value) != list->end();
}

// Whether the file opens for reading and an item header starts it. Only a regular file opens: a FIFO
// is never waited on, a device never read.
bool startsWithItemHeader(const std::filesystem::path& path) {
    try {
        GP::FileStream file;
        if (!file.fileStorage.openRegularFile(path) || file.hasFailed()) return false;
        return OV::SOUND::peekItemUuid(file);
    } catch (const std::filesystem::filesystem_error&) {
        // The file went away between its opening and the size query.
        return false;
    }
}

// A count text as the container's count: -1 when not given, 0 when it holds no number. A number beyond
// the signed range is kept at its top rather than wrapping into a negative "no count".
int32_t countOf(const std::string& text) {
    if (text.empty()) return -1;
    uint32_t value = 0;
    // The number at the start counts even when other text follows: "12 x" gives 12. "5000000000"
    // overflows, leaves the largest uint32_t and so ends as 2147483647.
    textToUint(text, value);
    return static_cast<int32_t>(std::min<uint32_t>(value, std::numeric_limits<int32_t>::max()));
}

bool pathExists(const std::filesystem::path& path) {
    // The error_code form reports a failed lookup without throwing; a missing path answers false.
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
    // In-place use skips the copy. With two sets, the output is already overwritten when a missing
    // property set ends the call below.
    if (&input != &output) output = input;
    // "Instrument" wins when both words are present. With neither word no property values are
    // removed, and their absence from the vocabulary is no error.
    if (output.count(wordInstrument) != 0) {
        if (!removePropertyValues(kDatabaseTaxonomy, kInstrumentSide, output))
            return {ConvertResult::PropertySetsMissing};
    } else if (output.count(wordEffect) != 0) {
        if (!removePropertyValues(kDatabaseTaxonomy, kEffectSide, output))
            return {ConvertResult::PropertySetsMissing};
    }
    // Done before the parents are collected, so a genre erased here cannot bring a category back.
    // The instrument side's table is used for effects too.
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
    // Collected apart and inserted after the loop: values added to the set during the iteration
    // could be visited as well, and a parent would then be searched for a parent of its own.
    std::vector<std::string> parents;
    for (const std::string& value : output) {
        if (!contains(instrumentSubTypes, value) && !contains(effectSubTypes, value)) continue;
        // The instrument side is asked first, so a value registered on both sides brings its
        // instrument category.
        const std::string* parent = findValueCategory(kDatabaseTaxonomy, kInstrumentSide, value);
        if (!parent) parent = findValueCategory(kDatabaseTaxonomy, kEffectSide, value);
        if (parent) parents.push_back(*parent);
    }
    output.insert(parents.begin(), parents.end());
    return {ConvertResult::Success};
}

ConvertResult convertSoundInfoToData(const SoundInfo& info, OV::SOUND::SoundInfoData& data) {
    data.clear();
    data.name = info.name;
    data.author = info.author;
    data.vendor = info.vendor;
    data.comment = info.comment;
    data.numInputs = countOf(info.inputs);
    data.numOutputs = countOf(info.outputs);
    // Both records hold the tempo times 10; none stays 0. The database keeps it in a signed column.
    if (!info.tempo.empty()) {
        uint32_t tempo = 0;
        textToUint(info.tempo, tempo);
        data.tempoTimes10 = std::min<uint32_t>(tempo, std::numeric_limits<int32_t>::max());
    }
    int index = 0;
    for (auto bank = info.banks.begin(); bank != info.banks.end() && index < 3; ++bank, ++index)
        data.setBankPathItem(index, *bank);

    std::set<std::string> attributes;
    const ConvertResult normalised = normaliseForDatabaseTaxonomy(info.attributes, attributes);
    // On this path the record already holds texts, counts, tempo and banks, but no attributes or
    // device kind; the caller has to discard it.
    if (!normalised.isOk()) return normalised;
    // Has to be read before the two words are erased below. "Instrument" comes first here as well,
    // matching the side whose property values were removed.
    data.deviceKind = attributes.count(wordInstrument) != 0 ? 1 : attributes.count(wordEffect) != 0 ? 2 : 0;
    attributes.erase(wordInstrument);
    attributes.erase(wordEffect);
    for (const std::string& attribute : attributes)
        data.addAttribute(attribute);
    for (const auto& [attribute, userSet] : info.attributeUserSets)
        data.setAttribute(attribute, userSet);
    return {ConvertResult::Success};
}

ConvertResult readSoundInfoDataFromFile(const std::filesystem::path& path,
                                        std::vector<std::unique_ptr<OV::SOUND::SoundInfoData>>& list) {
    // Held open until the records are read, so the file the classification saw is the one read.
    GP::FileStream file;
    try {
        if (!file.fileStorage.openRegularFile(path) || file.hasFailed())
            return {ConvertResult::FileNotOpened};
    } catch (const std::filesystem::filesystem_error&) {
        return {ConvertResult::FileNotOpened};
    }
    std::vector<std::unique_ptr<OV::SOUND::SoundInfoData>> records;
    switch (classifySoundFile(path)) {
    case 2: {
        std::vector<SoundInfo> infos;
        if (readSoundInfoFromDocument(path, infos) != 0) return {ConvertResult::SoundInfoUnreadable};
        for (const SoundInfo& info : infos) {
            auto data = std::make_unique<OV::SOUND::SoundInfoData>();
            const ConvertResult converted = convertSoundInfoToData(info, *data);
            // One failed conversion gives up the whole file; the records so far are local, and the
            // caller's list is still untouched.
            if (!converted.isOk()) return converted;
            records.push_back(std::move(data));
        }
        break;
    }
    case 3: {
        std::vector<OV::SOUND::SoundInfoData> found;
        if (readSoundInfoFromContainer(path, found) != 0) return {ConvertResult::SoundInfoUnreadable};
        for (OV::SOUND::SoundInfoData& data : found)
            records.push_back(std::make_unique<OV::SOUND::SoundInfoData>(std::move(data)));
        break;
    }
    default:
        return {ConvertResult::UnsupportedFile};
    }
    // Replaces what the list held. A container without sound information in its presets succeeds
    // with an empty list.
    list = std::move(records);
    return {ConvertResult::Success};
}

int classifySoundFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    GP::toLowerUtf8(extension);
    // Decided by the name alone, before the disk is looked at: "A.VSD" answers 2 even if no such
    // file exists.
    if (extension == ".vsd" || extension == ".hfxp") return 2;
    if (!pathExists(path)) return 0;
    return startsWithItemHeader(path) ? 3 : 0;
}

bool isSoundContainerPath(const std::filesystem::path& path) {
    // The extension plays no part, so a container named "a.vsd" is true here while
    // classifySoundFile answers 2 for it.
    return pathExists(path) && startsWithItemHeader(path);
}

} // namespace OV::SND
