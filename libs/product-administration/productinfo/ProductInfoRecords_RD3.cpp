// Readers and lookups of the records a product information holds.
#include "product-administration/productinfo/ProductInfoRecords_RD3.h"

#include "product-administration/productinfo/PlatformCondition_RD3.h"
#include "product-administration/productinfo/ProductFamilyTable_RD3.h"

#include "gp/Base64_GP.h"
#include "gp/StringUtilities_GP.h"
#include "gp/TextConversion_GP.h"
#include "gp/Uuid_GP.h"

#include <fmt/format.h>

#include <cstring>
#include <ctime>
#include <stdexcept>

namespace OV::RD3 {

namespace {

bool equalsNoCase(const char* text, const char* word) {
    return GP::equalsIgnoreCaseAscii(text, word);
}

// Application numbers end at 2^31: larger counts are names (or nothing).
constexpr uint32_t maxApplicationNumber = 2147483648u;

} // namespace

// Accepts one optional sign and then digits only, so white space or a lone "+" fails. On false,
// out keeps the value the caller gave it.
bool parseIntegerText(std::string_view text, int32_t& out) {
    size_t pos = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        pos = 1;
    }
    if (pos == text.size()) return false;
    int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Stopping at 2^31 inside the loop keeps the 64-bit value from overflowing on long digit
        // strings. 2147483648 itself must pass here because "-2147483648" is valid; without the
        // minus, the INT32_MAX check after the loop rejects it.
        if (value > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return false;
    out = static_cast<int32_t>(value);
    return true;
}

// Unsigned counterpart of parseIntegerText: digits only, no sign. "4294967295" is the largest text
// accepted, and out is written only on success, which readRelevance relies on for its zero
// default.
bool parseCountText(std::string_view text, uint32_t& out) {
    if (text.empty()) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
        if (value > UINT32_MAX) return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

GP::Version parseVersionText(const std::string& text) {
    return GP::parseVersionString(GP::asciiOrEmpty(text));
}

UPID newRandomUPID() {
    const GP::Uuid bytes = GP::newUuid();
    UPID upid{};
    // The length comes from the generated uuid, so upid.data must hold at least that many bytes.
    std::memcpy(upid.data, bytes.data(), bytes.size());
    return upid;
}

// --- VersionRange --------------------------------------------------------------------------------------

bool VersionRange::contains(const GP::Version& version) const {
    // An unknown version counts as inside every range. Callers for which that is too generous must
    // test isEmpty themselves, as supersedes does.
    if (version.isEmpty()) return true;
    // Both bounds are inclusive and an empty bound is open: 2 to 5 holds 2 and 5, and a range with
    // only a minimum of 2 holds everything from 2 up.
    return (minVersion.isEmpty() || minVersion <= version) && (maxVersion.isEmpty() || version <= maxVersion);
}

bool VersionRange::endsBefore(const GP::Version& version) const {
    // Strict comparison: a range ending at 5 has not ended before 5, and one without a maximum
    // never ends.
    return !maxVersion.isEmpty() && maxVersion < version;
}

bool VersionRange::normalise() {
    // Reversed bounds, say 5 to 3, are both cleared and reported as false. The range is then
    // unlimited, so readers that must not apply it everywhere skip the element on false.
    if (!minVersion.isEmpty() && !maxVersion.isEmpty() && maxVersion < minVersion) {
        minVersion = GP::Version();
        maxVersion = GP::Version();
        return false;
    }
    return true;
}

bool VersionRange::readXml(const pugi::xml_node& element) {
    // An absent attribute leaves the bound as it was, so a freshly made range stays open on that
    // side.
    if (const pugi::xml_attribute a = element.attribute("minVersion"))
        minVersion = parseVersionText(a.value());
    if (const pugi::xml_attribute a = element.attribute("maxVersion"))
        maxVersion = parseVersionText(a.value());
    return normalise();
}

bool VersionRange::operator<(const VersionRange& other) const {
    // Ordering by minimum and then maximum lets the range serve as a map key: two ranges are the
    // same key only when both bounds agree.
    if (minVersion != other.minVersion) return minVersion < other.minVersion;
    return maxVersion < other.maxVersion;
}

// --- Family and picture references ---------------------------------------------------------------------

bool ProductFamilyRef::readXml(const pugi::xml_node& element) {
    const pugi::xml_node nameNode = element.child("Name");
    if (!nameNode) return false;
    // The name is stored before the version is checked, so after a false return the name may be
    // new while the version is still the old one.
    name = nameNode.child_value();
    const pugi::xml_node versionNode = element.child("Version");
    if (!versionNode) return false;
    uint32_t count = 0;
    if (!parseCountText(versionNode.child_value(), count)) return false;
    version = count;
    return true;
}

void ImageRef::readXml(const pugi::xml_node& element) {
    // A ProductFamily child takes precedence over Data, and plain element text is used only when
    // neither exists. kind records the outcome: 3 for a family reference, 2 for decoded data, 1
    // for text, 0 for data that failed to decode.
    if (const pugi::xml_node family = element.child("ProductFamily")) {
        ProductFamilyRef ref;
        ref.readXml(family);
        source = std::move(ref);
        data.clear();
        kind = 3;
    } else if (const pugi::xml_node dataNode = element.child("Data")) {
        setData(dataNode.child_value());
    } else {
        kind = 1;
        source = std::string(element.child_value());
    }
}

void ImageRef::setData(const std::string& base64Text) {
    // A decoding error is contained here, so one bad picture leaves empty data and kind 0 instead
    // of ending the whole read.
    try {
        data = GP::base64Decode(base64Text);
        kind = 2;
    } catch (const std::exception&) {
        data.clear();
        kind = 0;
    }
}

// --- Relevance -----------------------------------------------------------------------------------------

void addRelevanceEntry(RelevanceMap& relevance, const VersionRange& range, const ApplicationEntry& entry) {
    relevance[range].push_back(entry);
}

void readRelevance(RelevanceMap& relevance, const pugi::xml_node& element) {
    for (const pugi::xml_node& group : element.children("Relevance")) {
        VersionRange range;
        if (!range.readXml(group)) continue;
        // Creates the group before its applications are read. A group without any usable
        // application therefore stays as an empty list and still answers for its versions, while a
        // repeated range appends to the existing list.
        ApplicationList& entries = relevance[range];
        for (const pugi::xml_node& application : group.children("Application")) {
            ApplicationEntry entry;
            if (!entry.range.readXml(application)) continue;
            if (const pugi::xml_attribute native = application.attribute("nativeContent"))
                entry.nativeContent = equalsNoCase(native.value(), "true");
            const std::string text = application.child_value();
            uint32_t number = 0;
            // Numbers from 1 to 2^31 are taken directly; anything else is looked up as a name. "7"
            // gives 7, whereas "0", "3000000000" and a word all go to the family table, whose
            // answer 0 skips the entry.
            if (!parseCountText(text, number) || number == 0 || number > maxApplicationNumber)
                number = productFamilyTable().numberFor(text);
            if (number == 0) continue;
            entry.application = number;
            entries.push_back(entry);
        }
    }
}

namespace {

RelevanceMap::const_iterator groupFor(const RelevanceMap& relevance, const GP::Version& version) {
    // The first matching range in map order wins, so overlapping groups are not merged. An empty
    // version matches the first group.
    for (auto it = relevance.begin(); it != relevance.end(); ++it)
        if (it->first.contains(version)) return it;
    return relevance.end();
}

} // namespace

const ApplicationList& getApplicationEntries(const RelevanceMap& relevance, const GP::Version& version) {
    static const ApplicationList none;
    const auto it = groupFor(relevance, version);
    // The reference points into the map or to the shared empty list, so it must not be kept once
    // the group is removed.
    return it == relevance.end() ? none : it->second;
}

const VersionRange& relevanceRangeFor(const RelevanceMap& relevance, const GP::Version& version) {
    static const VersionRange none;
    const auto it = groupFor(relevance, version);
    // Uses the same search as getApplicationEntries, so for one version both functions speak of
    // the same group.
    return it == relevance.end() ? none : it->first;
}

// --- Factory libraries ---------------------------------------------------------------------------------

void SupportsFactoryLibrary::readFactoryLibraries(const pugi::xml_node& element) {
    for (const pugi::xml_node& library : element.children("FactoryLibrary")) {
        VersionRange range;
        if (!range.readXml(library)) continue;
        FactoryLibraryEntry entry;
        const pugi::xml_node nameNode = library.child("Name");
        // Without a Name child the element's own text is the library name and only the range is
        // kept with it. With one, the entry also carries a UPID, a directory and its own relevance
        // groups.
        if (!nameNode) {
            entry.name = library.child_value();
            GP::trimWhitespace(entry.name, true, true, true, true);
            if (entry.name.empty()) continue;
            entry.range = range;
        } else {
            entry.longForm = true;
            // Reads the same attributes as the map key, so the entry's range and its key agree.
            if (!entry.range.readXml(library)) continue;
            entry.upid = UPID{};
            if (const pugi::xml_node upidNode = admittedChild(library, "UPID")) {
                const std::string text = upidNode.child_value();
                if (!text.empty()) {
                    try {
                        entry.upid = toUPID(text);
                    } catch (const std::invalid_argument&) {
                        entry.upid = UPID{};
                    }
                }
            }
            // A missing, empty or malformed UPID ends up nil here and is replaced, so a long-form
            // entry has an id. Such an id is generated anew on each read and must not be used to
            // recognise the library later.
            if (entry.upid.is_nil()) entry.upid = newRandomUPID();
            entry.name = nameNode.child_value();
            if (entry.name.empty()) continue;
            if (const pugi::xml_node directory = library.child("Directory")) {
                entry.directory = directory.child_value();
                // A missing mode attribute reads as empty text, which means an ordinary directory.
                // A registry entry with no text to look up is skipped.
                entry.registry = equalsNoCase(directory.attribute("mode").value(), "registry");
                if (entry.registry && entry.directory.empty()) continue;
            }
            readRelevance(entry.relevance, library);
        }
        // One entry per range: a later library with exactly the same bounds replaces the earlier
        // one.
        factoryLibraries.insert_or_assign(range, std::move(entry));
    }
}

const FactoryLibraryEntry& SupportsFactoryLibrary::entryForVersion(const GP::Version& version) const {
    static const FactoryLibraryEntry fallback;
    // Overlapping ranges are settled by map order, and an empty version takes the first entry. No
    // match yields the shared default entry, never a dangling reference.
    for (const auto& [range, entry] : factoryLibraries)
        if (range.contains(version)) return entry;
    return fallback;
}

// --- Supersessions -------------------------------------------------------------------------------------

void SupportsSupersession::readSupersessions(const pugi::xml_node& element) {
    for (const pugi::xml_node& supersession : element.children("Supersession")) {
        VersionRange ownRange;
        if (!ownRange.readXml(supersession)) continue;
        for (const pugi::xml_node& upidNode : supersession.children("UPID")) {
            VersionRange otherRange;
            // A reversed range, or below a malformed or nil UPID, ends this Supersession's list.
            // UPIDs already read from it are kept, and the next Supersession is still read.
            if (!otherRange.readXml(upidNode)) break;
            UPID upid{};
            try {
                upid = toUPID(GP::asciiOrEmpty(upidNode.child_value()));
            } catch (const std::invalid_argument&) {
                break;
            }
            if (upid.is_nil()) break;
            // The order of the pair matters: this product's range first, the superseded product's
            // second, as supersedes unpacks them.
            supersessions.emplace(upid, std::make_pair(ownRange, otherRange));
        }
    }
}

bool SupportsSupersession::supersedes(const UPID& upid, const GP::Version& ownVersion,
                                      const GP::Version& otherVersion) const {
    const auto [first, last] = supersessions.equal_range(upid);
    for (auto it = first; it != last; ++it) {
        const VersionRange& own = it->second.first;
        const VersionRange& other = it->second.second;
        // contains accepts an empty version, so without these two tests an unknown version would
        // satisfy a limited range. The answer is false as soon as a record needs a version that is
        // not known.
        if (ownVersion.isEmpty() && !own.isUnset()) return false;
        if (otherVersion.isEmpty() && !other.isUnset()) return false;
        if (own.contains(ownVersion) && other.contains(otherVersion)) return true;
    }
    return false;
}

// --- QBX flag and product-specific values --------------------------------------------------------------

void QBXEnabled::operator<<(const pugi::xml_node& element) {
    const std::string text = element.child_value();
    // Exact, lower-case comparison. Other text leaves both the flag and the range unchanged and is
    // only logged.
    if (text == "true" || text == "false") {
        enabled = text == "true";
        range.readXml(element);
        return;
    }
    // Formatting and logging may throw; swallowing that keeps a bad tag from interrupting the
    // read.
    try {
        log(fmt::format(
                "QBXEnabled::operator<< : Invalid QBXEnabled Tag: {} should be either 'true' or 'false'",
                text),
            LogStep);
    } catch (...) {
    }
}

void ProductSpecificValues::readXml(const pugi::xml_node& element) {
    for (const pugi::xml_node& child : element.children()) {
        const pugi::xml_attribute type = child.attribute("type");
        const std::string name = child.name();
        // A child without a type attribute counts as a String. The child's element name is the
        // key, so a repeated name overwrites the earlier value.
        if (!type || std::strcmp(type.value(), "String") == 0) {
            values[name] = std::string(child.child_value());
        } else if (std::strcmp(type.value(), "Number") == 0) {
            int32_t number = 0;
            if (!parseIntegerText(child.child_value(), number)) {
                number = 0;
                log("Cannot parse integer tag to number!", LogWarning);
            }
            // Stored even when the text did not parse, so the name is then present with the value
            // 0.
            values[name] = number;
        } else {
            log("Invalid type attribute in product specific tag!", LogWarning);
        }
    }
}

// --- Bundle members ------------------------------------------------------------------------------------

BundleMember::BundleMember(std::string text) : key(std::move(text)), snpid(key.substr(0, 3)) {}

bool BundleMemberEntry::operator<(const BundleMemberEntry& other) const {
    if (member < other.member) return true;
    // Needed because only less-than is used on the members: without it, a greater member with an
    // earlier time would sort first and the order would contradict itself.
    if (other.member < member) return false;
    return addedAt < other.addedAt; // none first
}

int64_t parseAddedAt(const char* text) {
    std::tm fields{};
    ::strptime(text != nullptr ? text : "", "%Y-%m-%dT%H:%M:%S", &fields);
    static const std::tm zero{};
    // Fields still all zero mean that nothing was read, as with null or empty text, and -1 stands
    // for no time.
    if (std::memcmp(&fields, &zero, sizeof fields) == 0) return -1;
    // mktime reads the fields as local time, so the result depends on the process's time zone; 0
    // makes it treat summer dates as standard time too. Under UTC, "1970-01-02T00:00:00" gives
    // 86400.
    fields.tm_isdst = 0;
    return static_cast<int64_t>(std::mktime(&fields));
}

} // namespace OV::RD3
