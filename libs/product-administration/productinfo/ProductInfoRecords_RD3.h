// The small records a product information holds (version ranges, relevance groups, factory libraries,
// supersessions, family and picture references, product-specific values, the QBX flag, plug-in and VST3
// identifiers, bundle members), their readers over pugixml nodes and the lookups by version. Plain values
// used by the thread that owns their product information; the process-wide defaults are made once.
#pragma once

#include "product-administration/client/SNPID_PA.h"
#include "product-administration/client/UPID_RD3.h"
#include "product-administration/engine/SupportsLogging_RD3.h"

#include "gp/Version_GP.h"

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace OV::RD3 {

// Optional sign and decimal digits filling the text, within 32 signed bits.
bool parseIntegerText(std::string_view text, int32_t& out);
// Decimal digits only filling the text, within 32 unsigned bits.
bool parseCountText(std::string_view text, uint32_t& out);
// A 7-bit text parsed as a version; any other text is the empty version.
GP::Version parseVersionText(const std::string& text);
// A fresh random version-4 identifier.
UPID newRandomUPID();

// A range of versions; an empty bound is open.
struct VersionRange {
    GP::Version minVersion;
    GP::Version maxVersion;

    bool contains(const GP::Version& version) const;
    bool endsBefore(const GP::Version& version) const;
    bool isUnset() const { return minVersion.isEmpty() && maxVersion.isEmpty(); }
    // Clears both bounds and answers false when a set maximum lies below a set minimum.
    bool normalise();
    // Reads the present "minVersion" and "maxVersion" attributes, then normalises.
    bool readXml(const pugi::xml_node& element);

    bool operator<(const VersionRange& other) const;
};

struct ProductFamilyRef {
    std::string name;
    uint32_t version = 0;

    // False without a first Name child, or without a first Version child holding a count.
    bool readXml(const pugi::xml_node& element);
};

// A picture: 0 none, 1 file name, 2 embedded base64 data, 3 the picture of a product family.
struct ImageRef {
    uint32_t kind = 0;
    std::variant<std::string, ProductFamilyRef> source;
    std::vector<uint8_t> data;

    void readXml(const pugi::xml_node& element);
    // Kind 2 with the decoded bytes; a text that is no base64 gives kind 0 and no bytes.
    void setData(const std::string& base64Text);
};

// An application that content belongs to, within a range of that application's versions.
struct ApplicationEntry {
    uint32_t application = 0;
    VersionRange range;
    bool nativeContent = false;
};

using ApplicationList = std::vector<ApplicationEntry>;
// Groups of applications by the range of the content's own versions.
using RelevanceMap = std::map<VersionRange, ApplicationList>;

// Appends the entry to the group of the range, making the group when there is none.
void addRelevanceEntry(RelevanceMap& relevance, const VersionRange& range, const ApplicationEntry& entry);
// Reads every Relevance child of the element.
void readRelevance(RelevanceMap& relevance, const pugi::xml_node& element);
// The entries of the first group whose range holds the version (an empty version: the first group), else
// a shared empty list.
const ApplicationList& getApplicationEntries(const RelevanceMap& relevance, const GP::Version& version);
// The range of that group, else a shared unset range.
const VersionRange& relevanceRangeFor(const RelevanceMap& relevance, const GP::Version& version);

struct FactoryLibraryEntry {
    VersionRange range;
    UPID upid = newRandomUPID();
    std::string name;
    // Kept as text: whoever turns it into a path checks that it stays inside its folder.
    std::string directory;
    bool registry = false;
    RelevanceMap relevance;
    bool longForm = false;
};

using FactoryLibraryList = std::map<VersionRange, FactoryLibraryEntry>;

class SupportsFactoryLibrary {
public:
    virtual ~SupportsFactoryLibrary() = default;

    // Every FactoryLibrary child in document order; an entry replaces an earlier one of the same range.
    void readFactoryLibraries(const pugi::xml_node& element);
    // The first entry whose range holds the version (an empty version: the first entry), else a
    // process-wide default entry.
    const FactoryLibraryEntry& entryForVersion(const GP::Version& version) const;

    FactoryLibraryList factoryLibraries;
};

struct SupersessionEntry {
    UPID upid{};
    VersionRange supersessionRange;
    VersionRange upidRange;
};

// By superseded product, entries of one product in reading order.
using SupersessionList = std::multimap<UPID, std::pair<VersionRange, VersionRange>>;

class SupportsSupersession {
public:
    virtual ~SupportsSupersession() = default;

    void readSupersessions(const pugi::xml_node& element);
    bool supersedes(const UPID& upid, const GP::Version& ownVersion, const GP::Version& otherVersion) const;

    SupersessionList supersessions;
};

// Whether content takes part in QBX, for the versions of its range (the opposite outside it).
class QBXEnabled : public SupportsLogging {
public:
    ~QBXEnabled() override = default;

    // Reads a QBXEnabled element: "true" or "false" with the element's range; any other text is logged
    // and leaves the defaults.
    void operator<<(const pugi::xml_node& element);

    VersionRange range;
    bool enabled = true;
};

class ProductSpecificValues : public SupportsLogging {
public:
    using Value = std::variant<int32_t, std::string>;
    ~ProductSpecificValues() override = default;

    // Every child node of a ProductSpecific element, keyed by its name; a later key replaces the value.
    void readXml(const pugi::xml_node& element);

    std::map<std::string, Value> values;
};

// Identifiers per effects flag (false: the plain variant, true: the effects variant).
using PluginIdMap = std::map<bool, uint32_t>;
using Vst3IdMap = std::map<bool, UPID>;

// A bundle member: its key text and the product number of its first three characters.
struct BundleMember {
    BundleMember() = default;
    explicit BundleMember(std::string text);

    std::string key;
    PA::SNPID snpid;

    // The first three bytes of the key (the whole key when shorter), unsigned; a prefix sorts first.
    std::string_view orderKey() const { return std::string_view(key).substr(0, 3); }
    bool operator<(const BundleMember& other) const { return orderKey() < other.orderKey(); }
};

// A member with the time it joined the bundle (seconds since 1970, local time), none first.
struct BundleMemberEntry {
    BundleMember member;
    std::optional<int64_t> addedAt;

    bool operator<(const BundleMemberEntry& other) const;
};

// The "addedAt" text read as "%Y-%m-%dT%H:%M:%S" local time; fields after the first mismatch stay 0, and
// a text of which nothing is read gives -1.
int64_t parseAddedAt(const char* text);

// The optional reporting hook of a product information.
class SupportsNotification {
public:
    virtual ~SupportsNotification() = default;
    void notify(int kind, const std::string& text) const {
        if (notification) notification(kind, text);
    }

    std::function<void(int, const std::string&)> notification;
};

} // namespace OV::RD3
