// The content manifests in resources/tables: one entry per line, "#" starts a comment,
// whitespace-separated fields, the first ones positional, the rest key=value. Values containing
// spaces are written with "_" in their place ("Shape_Name" reads as "Shape Name").
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace OV::TABLEGEN {

struct ManifestEntry {
    int line = 0;
    std::vector<std::string> fields;
    std::map<std::string, std::string> values;

    std::string field(size_t index) const { return index < fields.size() ? fields[index] : std::string(); }
    bool has(const std::string& key) const { return values.count(key) != 0; }
    double number(const std::string& key, double fallback) const;
    int integer(const std::string& key, int fallback) const;
    std::string text(const std::string& key, const std::string& fallback) const;
};

// False, with a message naming file and line, for an unreadable file or a malformed line.
bool readManifest(const std::filesystem::path& path, std::vector<ManifestEntry>& entries, std::string& error);

} // namespace OV::TABLEGEN
