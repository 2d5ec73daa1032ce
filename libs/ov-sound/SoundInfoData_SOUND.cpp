// The two metadata records: the structured record's small operations, and the flat record's
// editing operations, stream layout and description keys.
#include "ov-sound/SoundInfoData_SOUND.h"

#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"

#include "gp/DebugTrace_GP.h"
#include "gp/Stream_GP.h"

#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <exception>
#include <limits>

namespace OV::SOUND {

// ---- SoundMetadata

uint32_t SoundMetadata::deviceKindOfFlags(uint32_t flags) {
    // The tests run from the lowest bit up and the first hit wins, so the order matters: 0x6 has
    // both 0x2 and 0x4 set and gives 2, while 0x10 matches no test and gives 0.
    if (flags & 0x1) return 1;
    if (flags & 0x2) return 2;
    if (flags & 0x4) return 3;
    if (flags & 0x8) return 4;
    return 0;
}

// The one place here that keeps deviceKind in step with the flags; assigning deviceTypeFlags
// directly leaves the old kind standing.
void SoundMetadata::setDeviceTypeFlags(uint32_t flags) {
    deviceTypeFlags = flags;
    deviceKind = deviceKindOfFlags(flags);
}

void SoundMetadata::setTempo(float value) {
    tempo = value;
    // Scaled in double, then rounded to the nearest whole number under the default rounding mode:
    // 120.25 becomes 1202.5, a tie, and so 1202; 0.04 becomes 0.4 and so 0.
    const double scaled = std::nearbyint(static_cast<double>(value) * 10.0);
    // A tempo no count can hold gives the nearest count (NaN none).
    if (!(scaled > 0.0)) {
        // The negated test sends zero, negative values and NaN here, since every comparison with
        // NaN is false. The cast below would be undefined for a NaN or an out-of-range value, so
        // both branches must come before it.
        tempoTimes10 = 0;
    } else if (scaled >= 4294967295.0) {
        tempoTimes10 = std::numeric_limits<uint32_t>::max();
    } else {
        tempoTimes10 = static_cast<uint32_t>(scaled);
    }
}

void SoundMetadata::addType(const std::string& type) {
    // try_emplace leaves a type that is already in the tree alone, with its subtypes; plain
    // assignment of an empty map would drop them.
    typeTree.try_emplace(type);
}

void SoundMetadata::addSubType(const std::string& type, const std::string& subType) {
    // operator[] creates the missing type on the way, so the caller need not call addType first. A
    // known subtype keeps its values.
    typeTree[type].try_emplace(subType);
}

void SoundMetadata::addTypePath(const std::string& type, const std::string& subType,
                                const std::string& value) {
    // Both levels above the value are created when missing, and a value that is already there
    // changes nothing because the leaf is a set.
    typeTree[type][subType].insert(value);
}

void SoundMetadata::addMode(const std::string& mode) {
    modes.insert(mode);
}

void SoundMetadata::getTypes(TextSet& out) const {
    out.clear();
    for (const auto& entry : typeTree)
        out.insert(entry.first);
}

void SoundMetadata::getSubTypes(const std::string& type, TextSet& out) const {
    out.clear();
    // Looked up with find, not operator[], which would insert the type and cannot be used on a
    // const tree. An unknown type gives an empty set, the same answer as a type without subtypes.
    const auto found = typeTree.find(type);
    if (found == typeTree.end()) return;
    for (const auto& entry : found->second)
        out.insert(entry.first);
}

void SoundMetadata::getModes(TextSet& out) const {
    out = modes;
}

// Written out by hand, so a field added to the struct takes part only once it is added here. The
// derived deviceKind and tempoTimes10 are compared too, because the fields are open and can be set
// apart from their sources.
bool SoundMetadata::operator==(const SoundMetadata& other) const {
    // Tempo by its bits, so that the same NaN or -0 is the same metadata.
    return name == other.name && author == other.author && vendor == other.vendor &&
           comment == other.comment && bankPath == other.bankPath && keptAttributes == other.keptAttributes &&
           typeTree == other.typeTree && modes == other.modes && properties == other.properties &&
           keptProperties == other.keptProperties && deviceTypeFlags == other.deviceTypeFlags &&
           soundType == other.soundType &&
           std::bit_cast<uint32_t>(tempo) == std::bit_cast<uint32_t>(other.tempo) && colour == other.colour &&
           visibility == other.visibility && lastWriterVersion == other.lastWriterVersion &&
           highestWriterVersion == other.highestWriterVersion && icon == other.icon &&
           formatMajor == other.formatMajor && formatMinor == other.formatMinor &&
           deviceKind == other.deviceKind && numInputs == other.numInputs && numOutputs == other.numOutputs &&
           tempoTimes10 == other.tempoTimes10 && cpuUsage == other.cpuUsage && memUsage == other.memUsage &&
           loadTime == other.loadTime;
}

// ---- SoundInfoData: editing

void SoundInfoData::clear() {
    *this = SoundInfoData();
}

bool SoundInfoData::addAttribute(const std::string& attribute) {
    if (attribute.empty()) return false;
    return attributes.insert(attribute).second;
}

// The answer covers both containers. A new attribute with an empty user set gives true through
// `added`; repeating the same call gives false, as neither the set nor the map changes.
bool SoundInfoData::setAttribute(const std::string& attribute, const std::string& userSet) {
    if (attribute.empty()) return false;
    const bool added = attributes.insert(attribute).second;
    if (userSet.empty()) {
        // Dropping a stored user set is a change in itself, even when the attribute was already
        // held.
        if (attributeUserSets.erase(attribute) != 0) return true;
        return added;
    }
    auto [entry, inserted] = attributeUserSets.try_emplace(attribute, userSet);
    if (inserted) return true;
    // The user set is the same as before, so only a newly inserted attribute counts as a change.
    if (entry->second == userSet) return added;
    entry->second = userSet;
    return true;
}

bool SoundInfoData::eraseAttribute(const std::string& attribute) {
    // Both containers are erased from before answering, so no user set stays behind for an
    // attribute that is gone. True when either of them held it.
    const bool held = attributes.erase(attribute) != 0;
    if (attributeUserSets.erase(attribute) != 0) return true;
    return held;
}

bool SoundInfoData::clearProperties() {
    properties.clear();
    // True even when there was nothing to clear.
    return true;
}

// The path can't get gaps: an index is accepted only inside the list or exactly at its end. With
// one entry held, index 0 replaces, index 1 appends and index 2 is refused.
bool SoundInfoData::setBankPathItem(int index, const std::string& text) {
    if (text.empty() || index < 0 || index >= static_cast<int>(kMaxBankPathEntries)) return false;
    const size_t at = static_cast<size_t>(index);
    if (at < bankPath.size()) {
        bankPath[at] = text;
        return true;
    }
    if (at == bankPath.size()) {
        bankPath.push_back(text);
        return true;
    }
    return false;
}

bool SoundInfoData::getBankPathItem(int index, std::string& out) const {
    if (index < 0 || static_cast<size_t>(index) >= bankPath.size()) {
        // Cleared on failure, so the caller never sees text left from an earlier call.
        out.clear();
        return false;
    }
    out = bankPath[static_cast<size_t>(index)];
    return true;
}

bool SoundInfoData::setProperty(const std::string& key, const std::string& value) {
    if (key.empty()) return false;
    if (value.empty()) return properties.erase(key) != 0;
    // The first value for a key wins. A second call with another non-empty value still answers
    // true but leaves the stored value; to change it, erase the key with an empty value first.
    properties.try_emplace(key, value);
    return true;
}

// ---- SoundInfoData: stream layout

namespace {

// The fewest bytes a stored element takes: a text is at least its count word.
constexpr uint64_t kMinTextBytes = 4;
// A key and a value, so two count words.
constexpr uint64_t kMinPairBytes = 8;

// -1 stands for a stream without storage; Budget takes any negative start as nothing left and as
// overrun.
int64_t position(GP::Stream& stream) {
    return stream.storage != nullptr ? stream.storage->tell64() : -1;
}

// Bytes the record may still take.
class Budget {
public:
    // The start is fixed at construction, so a Budget must be made before the first read that is
    // to count against it.
    Budget(GP::Stream& stream, uint64_t available)
        : stream(stream), start(position(stream)), available(available) {}
    // Worked out afresh from the stream position on each call. With start 100 and 40 bytes
    // available, position 116 leaves 24, so holds accepts 6 texts of at least 4 bytes and refuses
    // 7. It stops at 0 instead of wrapping once the reads are past the end.
    uint64_t left() const {
        const int64_t here = position(stream);
        if (start < 0 || here < start) return 0;
        const uint64_t used = static_cast<uint64_t>(here - start);
        return used < available ? available - used : 0;
    }
    // Whether `count` elements of at least `minBytes` each can still follow.
    bool holds(uint32_t count, uint64_t minBytes) const { return count <= left() / minBytes; }
    // Whether the reads went past the bytes the record may take (a text longer than its frame).
    bool overran() const {
        // left answers 0 both at the exact end and beyond it, so this separate test tells the two
        // apart: using all the available bytes is fine, one more is an overrun.
        const int64_t here = position(stream);
        return start < 0 || here < start || static_cast<uint64_t>(here - start) > available;
    }

private:
    GP::Stream& stream;
    int64_t start;
    uint64_t available;
};

} // namespace

// Without a frame to limit it, the record may take whatever ReadContext counts as left in the
// stream.
uint32_t SoundInfoData::read(GP::Stream& stream) {
    ReadContext measure;
    return read(stream, measure.bytesLeft(stream));
}

uint32_t SoundInfoData::read(GP::Stream& stream, uint64_t bytesAvailable) {
    // Exceptions end here as a result code. readRecord fills a local record and assigns it last,
    // so a throw while reading leaves this object as it was. The trace is written only when the
    // command line option is given.
    try {
        return readRecord(stream, bytesAvailable);
    } catch (const std::exception& error) {
        if (GP::hasCommandLineOption("-OVS")) {
            GP::debugTrace("+OVS", fmt::format("exception in SoundInfo::read ({})", error.what()));
        }
        return ResultSoundInfoFailed;
    }
}

uint32_t SoundInfoData::readRecord(GP::Stream& stream, uint64_t bytesAvailable) {
    // Made before the version word is read, so that word counts against the available bytes as
    // well.
    const Budget budget(stream, bytesAvailable);
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return ResultSoundInfoFailed;
    // Checked before anything else is read, since the field order below holds for this version
    // alone.
    if (version != kRecordVersion) return ResultBadVersion;

    // Filled apart from this object, so each early return below drops the half-read values.
    SoundInfoData record;
    record.formatMajor = stream.readUInt32();
    record.formatMinor = stream.readUInt32();
    record.name = stream.readWideString();
    record.author = stream.readWideString();
    record.vendor = stream.readWideString();
    record.comment = stream.readWideString();
    record.icon = stream.readWideString();
    record.numInputs = stream.readInt32();
    record.numOutputs = stream.readInt32();
    record.tempoTimes10 = stream.readUInt32();
    record.cpuUsage = stream.readUInt32();
    record.memUsage = stream.readUInt32();
    record.loadTime = stream.readUInt32();
    record.deviceKind = stream.readInt32();

    // Every count is held against the bytes left before it is looped over, so a forged count ends
    // the read at once.
    const uint32_t listCount = stream.readUInt32();
    // A list takes at least the word that holds its entry count, so the 4-byte minimum for texts
    // serves for lists too.
    if (stream.hasFailed() || !budget.holds(listCount, kMinTextBytes)) return ResultSoundInfoFailed;
    for (uint32_t list = 0; list < listCount; ++list) {
        const uint32_t entries = stream.readUInt32();
        if (stream.hasFailed() || !budget.holds(entries, kMinTextBytes)) return ResultSoundInfoFailed;
        for (uint32_t i = 0; i < entries; ++i) {
            std::string entry = stream.readWideString();
            if (stream.hasFailed()) return ResultSoundInfoFailed;
            // Entries past the third, and those of every list after the first, are still read,
            // because the attribute count follows them in the stream. With lists of 4 and 2
            // entries, the bank path gets the first three of the 4.
            if (list == 0 && record.bankPath.size() < kMaxBankPathEntries)
                record.bankPath.push_back(std::move(entry));
        }
    }
    // Fills in the kind only where the stream gave none; a stored kind other than 0 stands.
    if (!record.bankPath.empty() && record.bankPath.front() == "QS8" && record.deviceKind == 0)
        record.deviceKind = 1;

    const uint32_t attributeCount = stream.readUInt32();
    if (stream.hasFailed() || !budget.holds(attributeCount, kMinTextBytes)) return ResultSoundInfoFailed;
    for (uint32_t i = 0; i < attributeCount; ++i) {
        const std::string attribute = stream.readWideString();
        if (stream.hasFailed()) return ResultSoundInfoFailed;
        // Empty and repeated texts are dropped here without failing the read, so the record can
        // end up with fewer attributes than the stored count.
        record.addAttribute(attribute);
    }

    const uint32_t userSetCount = stream.readUInt32();
    if (stream.hasFailed() || !budget.holds(userSetCount, kMinPairBytes)) return ResultSoundInfoFailed;
    for (uint32_t i = 0; i < userSetCount; ++i) {
        const std::string attribute = stream.readWideString();
        const std::string userSet = stream.readWideString();
        if (stream.hasFailed()) return ResultSoundInfoFailed;
        // Also inserts the attribute, so a user set whose attribute was missing from the list
        // above brings it in.
        record.setAttribute(attribute, userSet);
    }

    const uint32_t propertyCount = stream.readUInt32();
    if (stream.hasFailed() || !budget.holds(propertyCount, kMinPairBytes)) return ResultSoundInfoFailed;
    for (uint32_t i = 0; i < propertyCount; ++i) {
        const std::string key = stream.readWideString();
        const std::string value = stream.readWideString();
        if (stream.hasFailed()) return ResultSoundInfoFailed;
        // The rules of setProperty apply in stream order: of two equal keys the first value stays,
        // and a later empty value removes the key.
        record.setProperty(key, value);
    }

    // The count checks assume minimum sizes only, so long texts can pass them and still run past
    // the available bytes. This last test catches that before the record is taken over.
    if (budget.overran()) return ResultSoundInfoFailed;
    *this = std::move(record);
    return ResultSuccess;
}

// The order and width of each write must match readRecord; a change to one needs the same change
// in the other.
uint32_t SoundInfoData::write(GP::Stream& stream) const {
    stream.writeUInt32(kRecordVersion);
    stream.writeUInt32(formatMajor);
    stream.writeUInt32(formatMinor);
    stream.writeWideString(name);
    stream.writeWideString(author);
    stream.writeWideString(vendor);
    stream.writeWideString(comment);
    stream.writeWideString(icon);
    stream.writeInt32(numInputs);
    stream.writeInt32(numOutputs);
    stream.writeUInt32(tempoTimes10);
    stream.writeUInt32(cpuUsage);
    stream.writeUInt32(memUsage);
    stream.writeUInt32(loadTime);
    stream.writeInt32(deviceKind);
    // The number of bank path lists, then the entry count of that one list. All entries are
    // written, though reading keeps at most kMaxBankPathEntries.
    stream.writeUInt32(1);
    stream.writeUInt32(static_cast<uint32_t>(bankPath.size()));
    for (const std::string& entry : bankPath)
        stream.writeWideString(entry);
    // Sets and maps iterate in key order, so equal records are written in the same order however
    // they were filled.
    stream.writeUInt32(static_cast<uint32_t>(attributes.size()));
    for (const std::string& attribute : attributes)
        stream.writeWideString(attribute);
    stream.writeUInt32(static_cast<uint32_t>(attributeUserSets.size()));
    for (const auto& [attribute, userSet] : attributeUserSets) {
        stream.writeWideString(attribute);
        stream.writeWideString(userSet);
    }
    stream.writeUInt32(static_cast<uint32_t>(properties.size()));
    for (const auto& [key, value] : properties) {
        stream.writeWideString(key);
        stream.writeWideString(value);
    }
    // Stream errors are not looked at here; the caller has to ask the stream, as
    // SoundInfoItem::write does.
    return ResultSuccess;
}

// ---- SoundInfoData: description keys

namespace {

constexpr const char* kBankPathKey = "sound-info-bank-path-1-item-";
constexpr const char* kAttributeKey = "sound-info-attribute-";
constexpr const char* kUserSetKey = "sound-info-attribute-user-set-";
constexpr const char* kPropertyKey = "sound-info-property-";

// A count of -1 becomes an empty text, which applyCount skips. Other counts go out as unsigned, so
// -2 appears as 4294967294 and applyCount casts it back to -2.
void addCount(ItemDescription& description, const char* key, int32_t count) {
    if (count == -1) {
        description.add(key, "");
    } else {
        description.add(key, static_cast<uint32_t>(count));
    }
}

void applyCount(const ItemDescription& description, const char* key, int32_t& count) {
    std::string text;
    // A missing or empty text leaves the count alone. Applying the description of a record with -1
    // to one that has 2 inputs therefore keeps the 2.
    if (!description.getString(key, text) || text.empty()) return;
    // Starts from the current count, so the count stays the same if getUInt sets nothing.
    uint32_t value = static_cast<uint32_t>(count);
    description.getUInt(key, value);
    count = static_cast<int32_t>(value);
}

} // namespace

void SoundInfoData::describe(ItemDescription& description) const {
    description.add("sound-info-sound-info-version", kRecordVersion);
    description.add("sound-info-major-version", formatMajor);
    description.add("sound-info-minor-version", formatMinor);
    description.add("sound-info-sound-name", name);
    description.add("sound-info-author", author);
    description.add("sound-info-vendor", vendor);
    description.add("sound-info-comment", comment);
    description.add("sound-info-icon", icon);
    description.add("sound-info-tempo", tempoTimes10);
    description.add("sound-info-cpu-usage", cpuUsage);
    description.add("sound-info-mem-usage", memUsage);
    description.add("sound-info-load-time", loadTime);
    addCount(description, "sound-info-num-inputs", numInputs);
    addCount(description, "sound-info-num-outputs", numOutputs);
    size_t n = 0;
    // Numbers in the keys start at 1 and have no gaps, which applyDescription relies on: its loops
    // stop at the first number they don't find.
    for (const std::string& entry : bankPath)
        description.add(fmt::format("{}{}", kBankPathKey, ++n), entry);
    n = 0;
    for (const std::string& attribute : attributes) {
        ++n;
        description.add(fmt::format("{}{}", kAttributeKey, n), attribute);
        // The user set takes the number of its attribute, so these keys may skip numbers: if only
        // the second of three attributes has one, only number 2 is written.
        const auto userSet = attributeUserSets.find(attribute);
        if (userSet != attributeUserSets.end())
            description.add(fmt::format("{}{}", kUserSetKey, n), userSet->second);
    }
    n = 0;
    for (const auto& [key, value] : properties) {
        ++n;
        description.add(fmt::format("{}{}-key", kPropertyKey, n), key);
        description.add(fmt::format("{}{}-value", kPropertyKey, n), value);
    }
}

void SoundInfoData::applyDescription(const ItemDescription& description) {
    uint32_t version = 0;
    description.getUInt("sound-info-sound-info-version", version);
    description.getUInt("sound-info-major-version", formatMajor);
    description.getUInt("sound-info-minor-version", formatMinor);
    description.getString("sound-info-sound-name", name);
    description.getString("sound-info-author", author);
    description.getString("sound-info-vendor", vendor);
    description.getString("sound-info-comment", comment);
    description.getString("sound-info-icon", icon);
    description.getUInt("sound-info-tempo", tempoTimes10);
    description.getUInt("sound-info-cpu-usage", cpuUsage);
    description.getUInt("sound-info-mem-usage", memUsage);
    description.getUInt("sound-info-load-time", loadTime);
    applyCount(description, "sound-info-num-inputs", numInputs);
    applyCount(description, "sound-info-num-outputs", numOutputs);

    // Entry n goes to position n - 1, so a record that takes back its own description keeps its
    // bank path instead of doubling it; on an empty list this appends.
    std::string text;
    for (size_t n = 1; description.getString(fmt::format("{}{}", kBankPathKey, n), text); ++n) {
        // Later entries are passed over, not stored. The loop still ends, as it stops at the first
        // missing number.
        if (n > kMaxBankPathEntries) continue;
        if (n - 1 < bankPath.size()) {
            bankPath[n - 1] = text;
        } else {
            bankPath.push_back(text);
        }
    }

    std::string attribute;
    // Adds to what the record holds: an attribute that the description does not name stays, with
    // its user set.
    for (size_t n = 1; description.getString(fmt::format("{}{}", kAttributeKey, n), attribute); ++n) {
        if (!attribute.empty()) attributes.insert(attribute);
        std::string userSet;
        // No user set key for this number means no statement about it, so a stored user set stays;
        // an empty text, handled below, erases it.
        if (!description.getString(fmt::format("{}{}", kUserSetKey, n), userSet) || attribute.empty())
            continue;
        attributes.insert(attribute);
        if (userSet.empty()) {
            attributeUserSets.erase(attribute);
        } else {
            attributeUserSets[attribute] = userSet;
        }
    }

    std::string key;
    std::string value;
    // Both halves of a pair must be present; the first number that lacks its key or its value ends
    // the loop.
    for (size_t n = 1; description.getString(fmt::format("{}{}-key", kPropertyKey, n), key) &&
                       description.getString(fmt::format("{}{}-value", kPropertyKey, n), value);
         ++n) {
        if (key.empty()) continue;
        if (value.empty()) {
            properties.erase(key);
        } else {
            // As in setProperty, a key already held keeps its value, so a description can add or
            // erase properties but not change one.
            properties.try_emplace(key, value);
        }
    }
}

} // namespace OV::SOUND
