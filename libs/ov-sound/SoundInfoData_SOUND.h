// A sound's descriptive metadata in its two forms: the structured record a sound-information item
// holds (a Type > SubType > value tree of category attributes, modes, named properties and typed
// fields), and the flat record that goes into documents and to the sound database (one set of
// attribute texts, one property map). The conversion between them encodes the tree, the modes and
// the typed fields as marked texts. Plain values; one thread at a time.
#pragma once

#include "gp/Version_GP.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

class ItemDescription;

struct SoundMetadata {
    using TextSet = std::set<std::string>;
    using SubTypeMap = std::map<std::string, TextSet>;
    using TypeTree = std::map<std::string, SubTypeMap>;
    using TextMap = std::map<std::string, std::string>;

    // Bits of deviceTypeFlags.
    static constexpr uint32_t kInstrumentFlag = 0x1;
    static constexpr uint32_t kEffectFlag = 0x2;

    std::string name;
    std::string author;
    std::string vendor;
    std::string comment;
    std::vector<std::string> bankPath;
    // Attribute texts that did not parse when a flat record was converted in, kept verbatim.
    TextSet keptAttributes;
    TypeTree typeTree;
    TextSet modes;
    TextMap properties;
    // Properties whose key did not parse when converted in, kept verbatim.
    TextMap keptProperties;
    uint32_t deviceTypeFlags = 0;
    // The sampler item kind (5 to 9), 0 for none.
    int32_t soundType = 0;
    float tempo = 0.0f;
    int32_t colour = 0;
    uint64_t visibility = 0;
    // The container library versions that last wrote the item and the highest that ever did.
    GP::Version lastWriterVersion;
    GP::Version highestWriterVersion;
    std::string icon;
    uint32_t formatMajor = 1;
    uint32_t formatMinor = 0;
    // 1 instrument, 2 effect, 3 and 4 two further kinds, 0 none; follows deviceTypeFlags.
    uint32_t deviceKind = 0;
    // -1 means no count.
    int32_t numInputs = -1;
    int32_t numOutputs = -1;
    uint32_t tempoTimes10 = 0;
    uint32_t cpuUsage = 0;
    uint32_t memUsage = 0;
    uint32_t loadTime = 0;

    // The kind that the flags name: the lowest of the four kind bits that is set, else 0.
    static uint32_t deviceKindOfFlags(uint32_t flags);
    // Sets the flags and the device kind with them.
    void setDeviceTypeFlags(uint32_t flags);
    // Sets the tempo and tempoTimes10 with it (ties to even).
    void setTempo(float value);

    void addType(const std::string& type);
    void addSubType(const std::string& type, const std::string& subType);
    void addTypePath(const std::string& type, const std::string& subType, const std::string& value);
    void addMode(const std::string& mode);
    void getTypes(TextSet& out) const;
    void getSubTypes(const std::string& type, TextSet& out) const;
    void getModes(TextSet& out) const;

    // Field by field; the versions compare by precedence.
    bool operator==(const SoundMetadata& other) const;
};

class SoundInfoData {
public:
    using TextSet = std::set<std::string>;
    using TextMap = std::map<std::string, std::string>;

    // The layout version of the record in a stream.
    static constexpr uint32_t kRecordVersion = 2;
    // Bank path entries that setting by index and reading keep.
    static constexpr size_t kMaxBankPathEntries = 3;

    uint32_t formatMajor = 1;
    uint32_t formatMinor = 0;
    std::string name;
    std::string author;
    std::string vendor;
    std::string comment;
    std::string icon;
    int32_t numInputs = -1;
    int32_t numOutputs = -1;
    uint32_t tempoTimes10 = 0;
    uint32_t cpuUsage = 0;
    uint32_t memUsage = 0;
    uint32_t loadTime = 0;
    int32_t deviceKind = 0;
    std::vector<std::string> bankPath;
    TextSet attributes;
    // Per attribute, the user set that assigned it.
    TextMap attributeUserSets;
    TextMap properties;

    void clear();
    // False for an empty text; otherwise whether it was new.
    bool addAttribute(const std::string& attribute);
    // Inserts the attribute and sets (non-empty) or erases (empty) its user set; whether anything
    // changed. False for an empty attribute.
    bool setAttribute(const std::string& attribute, const std::string& userSet);
    bool eraseAttribute(const std::string& attribute);
    bool clearProperties();
    // Replaces entry `index` (0 to 2) or appends at the end; false for an empty text or another index.
    bool setBankPathItem(int index, const std::string& text);
    bool getBankPathItem(int index, std::string& out) const;
    // An existing key keeps its value; an empty value erases the key (whether it was there).
    bool setProperty(const std::string& key, const std::string& value);

    // The record in a stream: 0, 2 when it cannot be what it claims (a count the bytes left cannot
    // hold, a short stream, an exception while reading), 6 for another record version. The record
    // changes only when the answer is 0.
    uint32_t read(GP::Stream& stream);
    // As read, with the bytes the record may take (a frame's rest).
    uint32_t read(GP::Stream& stream, uint64_t bytesAvailable);
    // Version 2 with one bank-path list; answers 0.
    uint32_t write(GP::Stream& stream) const;

    void describe(ItemDescription& description) const;
    void applyDescription(const ItemDescription& description);

    // The flat record of the metadata (attribute user sets empty).
    void assignFromItem(const SoundMetadata& metadata);
    // The metadata of the flat record; what does not parse is kept verbatim in the metadata.
    void assignToMetadata(SoundMetadata& metadata) const;

    bool operator==(const SoundInfoData& other) const = default;

private:
    uint32_t readRecord(GP::Stream& stream, uint64_t bytesAvailable);
};

} // namespace OV::SOUND
