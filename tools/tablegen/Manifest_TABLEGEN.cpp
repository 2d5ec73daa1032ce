// Manifest lines are few and hand-written; a mistake stops the build with its line number.
#include "tools/tablegen/Manifest_TABLEGEN.h"

#include <fstream>
#include <sstream>

namespace OV::TABLEGEN {

// Turns manifest text into entries and reads typed settings back out of them. readManifest splits
// a line into positional fields and key=value pairs, and the accessors look those pairs up on
// request. A fallback covers only an absent key: text that is present but does not begin with a
// number makes std::stod or std::stoi throw.
double ManifestEntry::number(const std::string& key, double fallback) const {
    const auto found = values.find(key);
    return found == values.end() ? fallback : std::stod(found->second);
}

int ManifestEntry::integer(const std::string& key, int fallback) const {
    const auto found = values.find(key);
    return found == values.end() ? fallback : std::stoi(found->second);
}

std::string ManifestEntry::text(const std::string& key, const std::string& fallback) const {
    const auto found = values.find(key);
    return found == values.end() ? fallback : found->second;
}

// Entries are appended, so those read before a failing line stay in the vector.
bool readManifest(const std::filesystem::path& path, std::vector<ManifestEntry>& entries,
                  std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        ManifestEntry entry;
        entry.line = number;
        std::string word;
        while (words >> word) {
            // Runs before the split at "=", so keys lose their underscores too: "a_b=1" is stored
            // under "a b".
            for (char& c : word)
                if (c == '_') c = ' ';
            const size_t equals = word.find('=');
            if (equals == std::string::npos) {
                if (!entry.values.empty()) {
                    error =
                        path.string() + ":" + std::to_string(number) + ": positional field after key=value";
                    return false;
                }
                entry.fields.push_back(word);
            } else {
                // Only the first "=" splits, and a repeated key keeps its last value.
                entry.values[word.substr(0, equals)] = word.substr(equals + 1);
            }
        }
        if (!entry.fields.empty()) entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace OV::TABLEGEN
