// Resource finders: for one resource type, the value a resource name has for a location — the path of a file
// below the resource roots, or a text of the type's content database or of a distributed JSON file. Finders
// take no lock; the resource manager serialises every use, including the process-wide generator table of
// the deciphering keys.
#pragma once

#include "product-administration/client/ResourceTypeDescriptor_PA.h"
#include "product-administration/engine/SQLiteConnection_RD3.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::RD3 {

class ResourceFinder {
public:
    ResourceFinder(std::string typeName, std::filesystem::path firstRoot, std::filesystem::path secondRoot);
    virtual ~ResourceFinder() = default;

    // 0 with the value, 18 when nothing matched, 25 when a database query failed or matched several rows.
    virtual int findResource(const std::string& location, const std::string& name, std::string& value,
                             bool withFallbacks) = 0;
    virtual bool isCachedValueValid(const std::string& value);
    // Cache key to value, for the rows that are read once and answered from the manager's cache.
    virtual std::map<std::string, std::string> getPreloadedResources();

    const std::string& getTypeName() const { return typeName; }

protected:
    std::string typeName;
    std::filesystem::path firstRoot;
    std::filesystem::path secondRoot;
};

class FileResourceFinder : public ResourceFinder {
public:
    FileResourceFinder(const PA::ResourceTypeDescriptor& descriptor, std::filesystem::path baseFolder,
                       std::filesystem::path sharedFolder);

    int findResource(const std::string& location, const std::string& name, std::string& value,
                     bool withFallbacks) override;
    // An existing regular file.
    bool isCachedValueValid(const std::string& value) override;

    // Tried from the last one back to the first.
    std::deque<std::filesystem::path> collectCandidateFolders(const std::string& location,
                                                              bool withFallbacks) const;

private:
    std::vector<std::string> extensions;
};

class DatabaseResourceFinder : public ResourceFinder {
public:
    DatabaseResourceFinder(const PA::ResourceTypeDescriptor& descriptor, std::filesystem::path baseFolder);

    int findResource(const std::string& location, const std::string& name, std::string& value,
                     bool withFallbacks) override;
    // The enciphered rows (seqidx above 0), deciphered, each under its key with both flag endings.
    std::map<std::string, std::string> getPreloadedResources() override;

    std::filesystem::path getDatabasePath() const;
    // Read-only; the file must exist. A failed open keeps a closed connection, so later queries answer 25.
    bool openDatabase();
    // Tried from the last one back to the first.
    static std::deque<std::string> collectCandidateLocations(const std::string& location, bool withFallbacks);

private:
    int queryValue(const std::string& location, const std::string& name, std::string& value);

    std::unique_ptr<SQLiteConnection> connection;
};

class JSONDistDBResourceFinder : public ResourceFinder {
public:
    JSONDistDBResourceFinder(const PA::ResourceTypeDescriptor& descriptor, std::filesystem::path baseFolder,
                             std::filesystem::path sharedFolder);

    // The text member of <type>.json below the "dist_database" folders, else the database's answer.
    int findResource(const std::string& location, const std::string& name, std::string& value,
                     bool withFallbacks) override;
    std::map<std::string, std::string> getPreloadedResources() override;

private:
    DatabaseResourceFinder database;
    FileResourceFinder files;
};

// The location's parts: "\|" keeps a bar inside a part (held as the placeholder), empty parts are dropped.
std::vector<std::string> splitLocationParts(const std::string& location);

// A type name names a table and a folder: letters, digits and "_" only, not empty.
bool isValidResourceTypeName(const std::string& name);

// The highest generator position whose output may key a stored text; beyond it the table would grow without
// bound for one bad row.
inline constexpr uint32_t maxRandomSequencePosition = 3000000;

// The mt19937 output at the position (from 0) for the seed, drawn once per seed and position and kept for the
// process; nothing above maxRandomSequencePosition.
std::optional<uint32_t> randomSequenceValue(uint64_t position, uint32_t seed);

// A content database's stored text deciphered under the key of its generator position (the decimal output
// and a zero byte); nothing when the position is refused.
std::optional<std::string> decipherStoredText(const std::string& storedText, uint64_t position);

// Positions of a resource row's columns and of a category item row.
inline uint64_t locationPosition(int64_t seqidx) {
    return 3 * static_cast<uint64_t>(seqidx);
}
inline uint64_t namePosition(int64_t seqidx) {
    return 3 * static_cast<uint64_t>(seqidx) + 1;
}
inline uint64_t valuePosition(int64_t seqidx) {
    return 3 * static_cast<uint64_t>(seqidx) + 2;
}
inline uint64_t categoryItemPosition(int64_t seqidx) {
    return static_cast<uint64_t>(seqidx);
}

// The entry `name` of the folder: the exact one when it exists, else the first (in byte order) whose name is
// the same without regard to ASCII case, else the exact one that does not exist.
std::filesystem::path entryIgnoringCase(const std::filesystem::path& folder, const std::string& name);

} // namespace OV::RD3
