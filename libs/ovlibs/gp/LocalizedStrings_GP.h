// Translation tables of the user interface: English source texts mapped to
// the current language's texts, read from GNU gettext MO catalogues that the
// program carries as "LOCA" resources named <table>_<language>.
// The language code is set once during start-up; the shared tables load on
// first use and their translate caches belong to the user-interface thread.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace OV::GP {

class Stream;

// Stores code (cut to 15 characters) as the process-wide language code; null
// or empty takes the user's interface language ("DEU", "FRA", "ITA", "JPN",
// "SPA", else "ENG"). Returns the stored code.
const char* setLanguageCode(const char* code);
const char* languageCode();

class LocalizedStrings {
public:
    LocalizedStrings() = default;
    // Loads name_<language> when a language code is set.
    explicit LocalizedStrings(const char* name);
    virtual ~LocalizedStrings() = default;

    // Resource name + "_" + language, or just name without a language.
    bool load(const char* name, const char* language);
    // The catalogue's entries are added to the table; answers false when
    // nothing could be taken from it (wrong magic or revision, no entries).
    bool parse(Stream& stream);
    bool parse(const void* bytes, size_t size);

    // The translation, or the key itself when the table has none.
    std::string_view find(const char* key) const;
    size_t size() const { return table.size(); }
    bool empty() const { return table.empty(); }

private:
    std::map<std::string, std::string> table;
};

// One of the process-wide tables. Callers pass string literals to translate,
// which caches by the literal's address so repeated painting costs one
// pointer lookup; the returned reference lives as long as the program.
class SharedStringTable {
public:
    explicit SharedStringTable(const char* name) : strings(name) {}

    const std::string& translate(const char* key);
    std::string_view find(const char* key) const { return strings.find(key); }

    std::map<const char*, std::string> cache;
    LocalizedStrings strings;
};

SharedStringTable& applicationStrings();
SharedStringTable& libStrings();
SharedStringTable& resourceStrings();

} // namespace OV::GP
