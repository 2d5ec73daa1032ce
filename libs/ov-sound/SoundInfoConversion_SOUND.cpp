// Converting between the structured and the flat sound-information record. The flat attributes
// carry the Type tree, the modes and the sampler item kind as plain table words or as marked
// texts ("\:" Type, "\:" Type "\:" SubType, "\:" Type "\:" SubType "\:" value, "\." mode); the
// typed fields travel as the fixed properties "\@" name. Whatever does not parse on the way in is
// kept verbatim and goes out again unchanged.
#include "ov-sound/AttributeTables_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"

#include "gp/TextConversion_GP.h"

#include <fmt/format.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace OV::SOUND {

namespace {

// Translates sound metadata to and from a flat record of attribute texts and key-value properties.
// assignFromItem writes plain words where the tables for the device kind know them and marked
// texts elsewhere. assignToMetadata first resets the metadata and sets defaults from the plain
// fields, then applies the properties and last the attributes. The apply functions answer false
// for text they cannot parse, and the caller then keeps it verbatim; true means dealt with, even
// if the value was dropped.
constexpr std::string_view kTypeMarker = "\\:";
constexpr std::string_view kModeMarker = "\\.";
constexpr std::string_view kFixedMarker = "\\@";

// These names are part of the stored record. A name after the fixed marker that is not among them
// is not lost: it is kept as an unparsed property and written out again.
constexpr const char* kDeviceTypeFlags = "devicetypeflags";
constexpr const char* kSoundType = "soundtype";
constexpr const char* kTempo = "tempo";
constexpr const char* kColour = "color";
constexpr const char* kVisibility = "visib";
constexpr const char* kLastWriter = "verl";
constexpr const char* kHighestWriter = "verm";

std::string fixedKey(const char* name) {
    return std::string(kFixedMarker) + name;
}

std::string versionValue(const GP::Version& version) {
    return GP::toAsciiString(version.toText(3));
}

// Hexadecimal as the standard conversion reads it: leading blanks, a sign, "0x", at least one digit,
// within 64 bits, trailing text ignored.
bool readHex(const std::string& text, uint64_t& value) {
    const char* start = text.c_str();
    char* end = nullptr;
    // Cleared first because strtoll sets errno on overflow but does not reset it on success.
    errno = 0;
    const long long parsed = std::strtoll(start, &end, 16);
    // On failure the caller's value is left alone. The conversion is signed, so FFFFFFFFFFFFFFFF
    // is out of range and refused, while any 32-bit pattern fits.
    if (errno != 0 || end == start) return false;
    value = static_cast<uint64_t>(parsed);
    return true;
}

// The whole text a decimal number with an optional sign. The magnitude must fit 64 bits; a minus
// negates modulo 2^64.
bool readWholeDecimal(std::string_view text, bool& negative, uint64_t& magnitude) {
    negative = false;
    // The sign is taken off by hand because from_chars accepts none for an unsigned number. A
    // second sign, as in "+-5", therefore fails.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Both tests are needed: "12x" converts without error but stops before the end, and a number
    // beyond 64 bits reports an error.
    return error == std::errc() && end == text.data() + text.size();
}

bool readInt32(std::string_view text, int32_t& value) {
    bool negative = false;
    uint64_t magnitude = 0;
    if (!readWholeDecimal(text, negative, magnitude)) return false;
    constexpr uint64_t kMaxPositive = std::numeric_limits<int32_t>::max();
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not. On
    // failure the value stays as the caller set it.
    if (negative ? magnitude > kMaxPositive + 1 : magnitude > kMaxPositive) return false;
    // Negated in 64 bits, because the magnitude 2147483648 does not fit an int32_t.
    value =
        negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
    return true;
}

uint32_t flagOfKind(int32_t kind) {
    // Kinds 1 to 4 map to one bit each, so kind 3 gives 0x4. flagsAgreeWithKind tests the same
    // pairs and must change together with this.
    switch (kind) {
    case 1:
        return 0x1;
    case 2:
        return 0x2;
    case 3:
        return 0x4;
    case 4:
        return 0x8;
    default:
        return 0;
    }
}

// Whether flags read from a record agree with its device kind.
bool flagsAgreeWithKind(uint32_t flags, int32_t kind) {
    // The lowest of the four kind bits decides: 0x3 agrees with kind 1 only. Higher bits are
    // ignored, so 0x10 agrees with kind 0 and 0x14 with kind 3.
    if (flags & 0x1) return kind == 1;
    if (flags & 0x2) return kind == 2;
    if (flags & 0x4) return kind == 3;
    if (flags & 0x8) return kind == 4;
    return kind == 0;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr cuts at the end of the text, so a text shorter than the prefix simply does not match.
    return text.substr(0, prefix.size()) == prefix;
}

// Not beginning with a single backslash: a plain word (or one beginning with a doubled backslash).
bool isPlain(std::string_view text) {
    // An empty text is plain; a lone backslash is not.
    return text.empty() || text[0] != '\\' || (text.size() > 1 && text[1] == '\\');
}

// A fixed property; false when the name is none of them.
bool applyFixedProperty(const std::string& name, const std::string& value, int32_t kind,
                        SoundMetadata& metadata) {
    if (name == kDeviceTypeFlags) {
        uint64_t read = 0;
        if (readHex(value, read)) {
            const uint32_t flags = static_cast<uint32_t>(read);
            // Lets a record add higher bits but not change its kind: for kind 1 the value "11"
            // (0x11) is taken, while "2" is ignored and the flags made from the kind remain.
            if (flagsAgreeWithKind(flags, kind)) metadata.setDeviceTypeFlags(flags);
        }
        return true;
    }
    if (name == kSoundType) {
        // The result is not needed: an unreadable number leaves the 0 that assignToMetadata set
        // beforehand.
        readInt32(value, metadata.soundType);
        return true;
    }
    if (name == kTempo) {
        uint64_t read = 0;
        if (readHex(value, read)) {
            // The property holds the bits of the float in hexadecimal, 42F00000 for 120.0. With a
            // count of 1200 a stored 120.04 differs by about 0.4 and is used; with a count of 1210
            // a stored 120.0 differs by 10, and the tempo becomes 121. The test below is a negated
            // "less than" because every comparison with NaN is false, which sends NaN to the count
            // as well.
            const float stored = std::bit_cast<float>(static_cast<uint32_t>(read));
            const double difference = std::fabs(static_cast<double>(stored) * 10.0 - metadata.tempoTimes10);
            // A tempo that does not agree with the count (or is no number) gives way to the count.
            if (!(difference < 0.75)) {
                metadata.tempo = static_cast<float>(metadata.tempoTimes10 * 0.1);
            } else {
                metadata.setTempo(stored);
            }
        }
        return true;
    }
    if (name == kColour) {
        readInt32(value, metadata.colour);
        return true;
    }
    if (name == kVisibility) {
        bool negative = false;
        uint64_t magnitude = 0;
        if (readWholeDecimal(value, negative, magnitude)) {
            // The subtraction wraps in 64 bits: "-1" gives 18446744073709551615.
            metadata.visibility = negative ? 0 - magnitude : magnitude;
        } else {
            // Set here because, unlike the colour and the sound type, the visibility gets no 0
            // before the properties are applied.
            metadata.visibility = 0;
        }
        return true;
    }
    if (name == kLastWriter) {
        metadata.lastWriterVersion = GP::parseVersionString(GP::toAsciiString(value));
        return true;
    }
    if (name == kHighestWriter) {
        metadata.highestWriterVersion = GP::parseVersionString(GP::toAsciiString(value));
        return true;
    }
    return false;
}

bool applyProperty(const std::string& key, const std::string& value, int32_t kind, SoundMetadata& metadata) {
    std::string token;
    if (startsWith(key, kFixedMarker)) {
        size_t position = kFixedMarker.size();
        readAttributeToken(key, position, token);
        // The token must use up the whole key; otherwise the property is kept verbatim.
        if (position != key.size()) return false;
        return applyFixedProperty(token, value, kind, metadata);
    }
    if (!isPlain(key)) return false;
    size_t position = 0;
    readAttributeToken(key, position, token);
    if (position != key.size()) return false;
    // If two keys come down to the same token, the first one applied stays.
    metadata.properties.try_emplace(token, value);
    return true;
}

bool applyPlainWord(const std::string& text, uint32_t kind, bool samplerSound, SoundMetadata& metadata) {
    std::string word;
    size_t position = 0;
    readAttributeToken(text, position, word);
    if (position != text.size()) return false;
    // A sampler's multi names instrument words without a device kind.
    if (kind == 0 && samplerSound) kind = 1;
    std::string parent;
    int32_t samplerKind = 0;
    // The first table that knows the word decides, so a word that is both a Type and a mode
    // becomes a Type.
    if (isKnownType(kind, word)) {
        metadata.addType(word);
    } else if (isKnownSubType(kind, word)) {
        // A plain SubType word does not name its Type, which has to be looked up; without a parent
        // the word is dropped.
        if (findParentType(kind, word, parent)) metadata.addSubType(parent, word);
    } else if (isKnownMode(kind, word)) {
        metadata.addMode(word);
    } else if (parseSamplerItemType(word, samplerKind)) {
        // Attributes are applied after the properties, so this word overrides the sound type from
        // the fixed property.
        metadata.soundType = samplerKind;
    }
    // Any other word is dropped.
    return true;
}

bool applyTypePath(const std::string& text, SoundMetadata& metadata) {
    size_t position = kTypeMarker.size();
    std::string type;
    readAttributeToken(text, position, type);
    // The number of parts decides: "\:A" adds Type A, "\:A\:B" adds SubType B under it, and
    // "\:A\:B\:C" adds value C under both.
    if (position == text.size()) {
        metadata.addType(type);
        return true;
    }
    if (text.compare(position, kTypeMarker.size(), kTypeMarker) != 0) return false;
    position += kTypeMarker.size();
    std::string subType;
    readAttributeToken(text, position, subType);
    if (position == text.size()) {
        metadata.addSubType(type, subType);
        return true;
    }
    if (text.compare(position, kTypeMarker.size(), kTypeMarker) != 0) return false;
    position += kTypeMarker.size();
    std::string value;
    readAttributeToken(text, position, value);
    // A value whose Type and SubType are not in the tree is not restored.
    const auto found = metadata.typeTree.find(type);
    // Looked up with find, so that a missing Type is not created by the question.
    if (found != metadata.typeTree.end() && found->second.count(subType) != 0) {
        metadata.addTypePath(type, subType, value);
    }
    return true;
}

bool applyAttribute(const std::string& text, uint32_t kind, bool samplerSound, SoundMetadata& metadata) {
    if (isPlain(text)) return applyPlainWord(text, kind, samplerSound, metadata);
    if (startsWith(text, kModeMarker)) {
        size_t position = kModeMarker.size();
        std::string mode;
        readAttributeToken(text, position, mode);
        if (position != text.size()) return false;
        metadata.addMode(mode);
        return true;
    }
    if (startsWith(text, kTypeMarker)) return applyTypePath(text, metadata);
    // A single backslash followed by any other character is an unknown marker; the text is kept as
    // it is.
    return false;
}

} // namespace

void SoundInfoData::assignFromItem(const SoundMetadata& metadata) {
    clear();
    name = metadata.name;
    author = metadata.author;
    vendor = metadata.vendor;
    comment = metadata.comment;
    bankPath = metadata.bankPath;
    icon = metadata.icon;
    formatMajor = metadata.formatMajor;
    formatMinor = metadata.formatMinor;
    numInputs = metadata.numInputs;
    numOutputs = metadata.numOutputs;
    deviceKind = static_cast<int32_t>(metadata.deviceKind);
    tempoTimes10 = metadata.tempoTimes10;
    cpuUsage = metadata.cpuUsage;
    memUsage = metadata.memUsage;
    loadTime = metadata.loadTime;

    const uint32_t kind = static_cast<uint32_t>(deviceKind);
    for (const auto& [type, subTypes] : metadata.typeTree) {
        const bool knownType = isKnownType(kind, type);
        // With Type T and SubType S both known, the record gets "T", "S" and "\:T\:S\:V" for a
        // value V. With T unknown it gets "\:T" and "\:T\:S", even if S is a known word, because a
        // plain S would be read back under whatever parent the tables give.
        attributes.insert(knownType ? type : escapeAttributeText(kTypeMarker, type));
        const std::string typePart = escapeAttributeText(kTypeMarker, type);
        for (const auto& [subType, values] : subTypes) {
            const std::string path = typePart + escapeAttributeText(kTypeMarker, subType);
            attributes.insert(knownType && isKnownSubType(kind, subType) ? subType : path);
            for (const std::string& value : values)
                attributes.insert(path + escapeAttributeText(kTypeMarker, value));
        }
    }
    for (const std::string& mode : metadata.modes)
        attributes.insert(isKnownMode(kind, mode) ? mode : escapeAttributeText(kModeMarker, mode));
    for (const std::string& kept : metadata.keptAttributes)
        attributes.insert(kept);
    // A sound type without a sampler name adds no word and travels only in its fixed property.
    if (const char* samplerName = samplerItemTypeName(metadata.soundType)) attributes.insert(samplerName);

    for (const auto& [key, value] : metadata.properties)
        properties.try_emplace(escapeAttributeText("", key), value);
    // Kept keys are already in their flat form and must not be escaped again. try_emplace leaves
    // an entry alone if its key is already there.
    for (const auto& [key, value] : metadata.keptProperties)
        properties.try_emplace(key, value);
    properties.try_emplace(fixedKey(kDeviceTypeFlags), fmt::format("{:X}", metadata.deviceTypeFlags));
    properties.try_emplace(fixedKey(kSoundType), fmt::format("{}", metadata.soundType));
    // The bits are written rather than a decimal text, so the tempo comes back exactly.
    properties.try_emplace(fixedKey(kTempo), fmt::format("{:X}", std::bit_cast<uint32_t>(metadata.tempo)));
    properties.try_emplace(fixedKey(kColour), fmt::format("{}", metadata.colour));
    properties.try_emplace(fixedKey(kVisibility), fmt::format("{}", metadata.visibility));
    properties.try_emplace(fixedKey(kLastWriter), versionValue(metadata.lastWriterVersion));
    properties.try_emplace(fixedKey(kHighestWriter), versionValue(metadata.highestWriterVersion));
}

void SoundInfoData::assignToMetadata(SoundMetadata& metadata) const {
    metadata = SoundMetadata();
    metadata.name = name;
    metadata.author = author;
    metadata.vendor = vendor;
    metadata.comment = comment;
    metadata.bankPath = bankPath;
    metadata.icon = icon;
    metadata.numInputs = numInputs;
    metadata.numOutputs = numOutputs;
    metadata.tempoTimes10 = tempoTimes10;
    metadata.cpuUsage = cpuUsage;
    metadata.memUsage = memUsage;
    metadata.loadTime = loadTime;
    // Flags, tempo and the zeros below are fallbacks for properties that are missing or refused,
    // so they must be set before the properties are applied. The tempo property is also compared
    // with tempoTimes10, which has to be in place by then.
    metadata.setDeviceTypeFlags(flagOfKind(deviceKind));
    metadata.tempo = static_cast<float>(tempoTimes10 * 0.1);
    metadata.soundType = 0;
    metadata.colour = 0;

    for (const auto& [key, value] : properties) {
        if (!applyProperty(key, value, deviceKind, metadata)) metadata.keptProperties.try_emplace(key, value);
    }
    const uint32_t kind = static_cast<uint32_t>(deviceKind);
    // Looked up before the loop because it affects how every plain word is read, including those
    // that sort before it.
    const bool samplerSound = attributes.count("BrellinMulti") != 0;
    // Plain words sort before the marked texts, and a path before its longer forms, so a Type and
    // SubType are in the tree before their values come.
    for (const std::string& attribute : attributes) {
        if (!applyAttribute(attribute, kind, samplerSound, metadata))
            metadata.keptAttributes.insert(attribute);
    }
}

} // namespace OV::SOUND
