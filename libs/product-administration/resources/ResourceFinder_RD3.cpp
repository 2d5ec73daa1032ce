// The three resource finders, the location parts and the deciphering of stored texts.
#include "product-administration/resources/ResourceFinder_RD3.h"

#include "product-administration/client/Constants_PA.h"
#include "product-administration/engine/FileNames_RD3.h"
#include "product-administration/engine/TextCipher_RD3.h"
#include "product-administration/productinfo/JSONValue_RD3.h"
#include "product-administration/resources/ResourceSeed_RD3.h"

#include "gp/TextConversion_GP.h"

#include <random>
#include <system_error>

namespace OV::RD3 {

namespace fs = std::filesystem;

namespace {

bool sameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool existsAt(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// A relative text of path elements joined below the folder, each element matched as entryIgnoringCase does;
// nothing for an element that is empty, "." or "..", or a text that starts at a root.
std::optional<fs::path> joinBelow(fs::path folder, const fs::path& relative) {
    if (relative.empty() || relative.has_root_path()) return std::nullopt;
    for (const fs::path& element : relative) {
        const std::string text = element.string();
        if (text.empty() || text == "." || text == "..") return std::nullopt;
        folder = entryIgnoringCase(folder, text);
    }
    return folder;
}

std::string restoreEscapedBar(const std::string& part) {
    std::string out;
    const std::string_view placeholder = PA::locationSeparatorPlaceholder;
    for (size_t at = 0; at < part.size();) {
        if (part.compare(at, placeholder.size(), placeholder) == 0) {
            out += "\\|";
            at += placeholder.size();
        } else {
            out += part[at++];
        }
    }
    return out;
}

std::string lowerCased(std::string text) {
    GP::toLowerUtf8(text);
    return text;
}

} // namespace

fs::path entryIgnoringCase(const fs::path& folder, const std::string& name) {
    const fs::path exact = folder / fs::path(name);
    if (existsAt(exact) || !isFolder(folder)) return exact;
    std::optional<std::string> best;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (sameIgnoringAsciiCase(entry, name) && (!best || entry < *best)) best = entry;
    }
    return best ? folder / fs::path(*best) : exact;
}

std::vector<std::string> splitLocationParts(const std::string& location) {
    std::string marked;
    for (size_t at = 0; at < location.size(); ++at) {
        if (location[at] == '\\' && at + 1 < location.size() && location[at + 1] == '|') {
            marked += PA::locationSeparatorPlaceholder;
            ++at;
        } else {
            marked += location[at];
        }
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= marked.size()) {
        size_t bar = marked.find('|', start);
        if (bar == std::string::npos) bar = marked.size();
        if (bar > start) parts.push_back(marked.substr(start, bar - start));
        start = bar + 1;
    }
    return parts;
}

bool isValidResourceTypeName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

std::optional<uint32_t> randomSequenceValue(uint64_t position, uint32_t seed) {
    if (position > maxRandomSequencePosition) return std::nullopt;
    struct Sequence {
        std::mt19937 generator;
        std::vector<uint32_t> drawn;
    };
    static std::map<uint32_t, Sequence> sequences;
    auto found = sequences.find(seed);
    if (found == sequences.end()) found = sequences.emplace(seed, Sequence{std::mt19937(seed), {}}).first;
    Sequence& sequence = found->second;
    while (sequence.drawn.size() <= position)
        sequence.drawn.push_back(static_cast<uint32_t>(sequence.generator()));
    return sequence.drawn[position];
}

std::optional<std::string> decipherStoredText(const std::string& storedText, uint64_t position) {
    const std::optional<uint32_t> key = randomSequenceValue(position, resourceCipherSeed);
    if (!key) return std::nullopt;
    if (storedText.empty()) return std::string();
    return cipherText(storedText, BlowfishKey::fromText(std::to_string(*key)), true);
}

// --- ResourceFinder

ResourceFinder::ResourceFinder(std::string typeName, fs::path firstRoot, fs::path secondRoot)
    : typeName(std::move(typeName)), firstRoot(std::move(firstRoot)), secondRoot(std::move(secondRoot)) {}

bool ResourceFinder::isCachedValueValid(const std::string&) {
    return true;
}

std::map<std::string, std::string> ResourceFinder::getPreloadedResources() {
    return {};
}

// --- FileResourceFinder

FileResourceFinder::FileResourceFinder(const PA::ResourceTypeDescriptor& descriptor, fs::path baseFolder,
                                       fs::path sharedFolder)
    : ResourceFinder(descriptor.name, std::move(baseFolder), std::move(sharedFolder)),
      extensions(descriptor.extensions) {}

std::deque<fs::path> FileResourceFinder::collectCandidateFolders(const std::string& location,
                                                                 bool withFallbacks) const {
    std::deque<fs::path> candidates;
    const std::vector<std::string> parts = splitLocationParts(location);
    if (parts.empty()) return candidates;
    for (const fs::path* root : {&firstRoot, &secondRoot}) {
        if (root->empty()) continue;
        const fs::path typeFolder = entryIgnoringCase(*root, typeName);
        if (!withFallbacks) {
            // The location's bars are folder separators; its parts are not made safe.
            std::string relative = location;
            for (char& c : relative)
                if (c == '|') c = '/';
            if (auto folder = joinBelow(typeFolder, fs::path(relative))) candidates.push_back(*folder);
            continue;
        }
        fs::path folder = typeFolder;
        for (const std::string& part : parts) {
            const fs::path fallback = entryIgnoringCase(folder, "default");
            if (isFolder(fallback)) candidates.push_back(fallback);
            folder = entryIgnoringCase(folder, makeSafeFileName(part));
            if (!isFolder(folder)) break;
            candidates.push_back(folder);
        }
    }
    return candidates;
}

int FileResourceFinder::findResource(const std::string& location, const std::string& name, std::string& value,
                                     bool withFallbacks) {
    const std::deque<fs::path> candidates = collectCandidateFolders(location, withFallbacks);
    for (auto candidate = candidates.rbegin(); candidate != candidates.rend(); ++candidate) {
        for (const std::string& extension : extensions) {
            fs::path file = fs::path(name);
            file.replace_extension(fs::path("." + lowerCased(extension)));
            const std::optional<fs::path> path = joinBelow(*candidate, file);
            if (path && existsAt(*path)) {
                value = path->string();
                return 0;
            }
        }
    }
    return 18;
}

bool FileResourceFinder::isCachedValueValid(const std::string& value) {
    std::error_code error;
    return fs::is_regular_file(fs::path(value), error);
}

// --- DatabaseResourceFinder

DatabaseResourceFinder::DatabaseResourceFinder(const PA::ResourceTypeDescriptor& descriptor,
                                               fs::path baseFolder)
    : ResourceFinder(descriptor.name, std::move(baseFolder), {}) {}

fs::path DatabaseResourceFinder::getDatabasePath() const {
    const fs::path folder =
        entryIgnoringCase(entryIgnoringCase(firstRoot, std::string(PA::databaseResourcesSuffix)), typeName);
    return entryIgnoringCase(folder, typeName + ".db");
}

bool DatabaseResourceFinder::openDatabase() {
    auto fresh = std::make_unique<SQLiteConnection>();
    fresh->open(getDatabasePath(), SQLiteConnection::kReadOnly);
    connection = std::move(fresh);
    return connection->isOpen();
}

std::deque<std::string> DatabaseResourceFinder::collectCandidateLocations(const std::string& location,
                                                                          bool withFallbacks) {
    std::deque<std::string> candidates;
    if (!withFallbacks) {
        candidates.push_back(location);
        return candidates;
    }
    std::string prefix;
    for (const std::string& marked : splitLocationParts(location)) {
        const std::string part = restoreEscapedBar(marked);
        candidates.push_back(prefix + "default");
        candidates.push_back(prefix + part);
        prefix += part + "|";
    }
    return candidates;
}

int DatabaseResourceFinder::queryValue(const std::string& location, const std::string& name,
                                       std::string& value) {
    // The type name is checked to be a plain identifier when the type is registered; the texts are bound.
    const std::string sql =
        "\n    SELECT Value\n    FROM [" + typeName + "]\n    WHERE Location = ?1\n    AND Name = ?2;\n    ";
    std::vector<std::string> rows;
    if (!connection->queryTexts(sql, rows, {location, name})) return 25;
    if (rows.empty()) return 18;
    if (rows.size() > 1) return 25;
    value = rows.front();
    return 0;
}

int DatabaseResourceFinder::findResource(const std::string& location, const std::string& name,
                                         std::string& value, bool withFallbacks) {
    value.clear();
    if (!connection && !openDatabase()) return 18;
    const std::deque<std::string> candidates = collectCandidateLocations(location, withFallbacks);
    for (auto candidate = candidates.rbegin(); candidate != candidates.rend(); ++candidate) {
        const int result = queryValue(*candidate, name, value);
        if (result != 18) return result;
    }
    return 18;
}

std::map<std::string, std::string> DatabaseResourceFinder::getPreloadedResources() {
    std::map<std::string, std::string> entries;
    if (!connection) openDatabase();
    if (!connection->isOpen()) return entries;
    std::vector<SQLiteConnection::Row> rows;
    if (!connection->queryRows(
            "SELECT Location, Name, Value, seqidx FROM [" + typeName + "] WHERE seqidx > 0;", rows))
        return entries;
    const std::string typeKey = lowerCased(typeName);
    for (const SQLiteConnection::Row& row : rows) {
        const auto location = decipherStoredText(row.first, locationPosition(row.number));
        const auto name = decipherStoredText(row.second, namePosition(row.number));
        const auto text = decipherStoredText(row.third, valuePosition(row.number));
        if (!location || !name || !text) continue;
        // Query keys are lower-cased whole, so these are too; otherwise a row with a capital would never
        // match.
        const std::string key = lowerCased(typeKey + "|" + *location + "|" + *name + "|");
        entries[key + "0"] = *text;
        entries[key + "1"] = *text;
    }
    return entries;
}

// --- JSONDistDBResourceFinder

JSONDistDBResourceFinder::JSONDistDBResourceFinder(const PA::ResourceTypeDescriptor& descriptor,
                                                   fs::path baseFolder, fs::path sharedFolder)
    : ResourceFinder(descriptor.name, baseFolder, sharedFolder),
      database(PA::ResourceTypeDescriptor(PA::ResourceTypeDescriptor::StorageDatabase, descriptor.name),
               baseFolder),
      files(PA::ResourceTypeDescriptor(PA::ResourceTypeDescriptor::StorageFiles, "dist_database", {"json"}),
            baseFolder, sharedFolder) {}

int JSONDistDBResourceFinder::findResource(const std::string& location, const std::string& name,
                                           std::string& value, bool withFallbacks) {
    std::string file;
    if (files.findResource(location, typeName, file, withFallbacks) == 0) {
        JSON::Root root;
        if (JSON::readFile(root, fs::path(file))) {
            std::string text;
            if (const auto* object = dynamic_cast<const JSON::Object*>(root.get());
                object && object->get(name, text)) {
                value = text;
                return 0;
            }
        }
    }
    return database.findResource(location, name, value, withFallbacks);
}

std::map<std::string, std::string> JSONDistDBResourceFinder::getPreloadedResources() {
    return database.getPreloadedResources();
}

} // namespace OV::RD3
