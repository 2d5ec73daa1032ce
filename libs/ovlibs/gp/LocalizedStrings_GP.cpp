// Translation tables read from GNU gettext MO catalogues.
#include "gp/LocalizedStrings_GP.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "gp/EmbeddedResource_GP.h"
#include "gp/IStorage_GP.h"
#include "gp/InternedName_GP.h"
#include "gp/Stream_GP.h"

namespace OV::GP {
namespace {

char currentLanguage[16] = {};

// The primary language of the user's interface language, from the POSIX
// locale variables in the order the C library consults them.
const char* systemLanguageCode() {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string locale;
    for (const char* name : names) {
        const char* v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    const std::string language = locale.substr(0, locale.find_first_of("_.@"));
    if (language == "de") return "DEU";
    if (language == "es") return "SPA";
    if (language == "fr") return "FRA";
    if (language == "it") return "ITA";
    if (language == "ja") return "JPN";
    return "ENG";
}

constexpr uint32_t kMoMagic = 0x950412DE;
// Translation catalogues of a user interface are a few hundred kilobytes.
constexpr uint64_t kMaxCatalogueBytes = 64u << 20;
constexpr uint32_t kMoMagicSwapped = 0xDE120495;

// Bounds-checked little-endian reads of a catalogue, byte-swapped when the
// catalogue was written on a machine of the other order.
class CatalogueReader {
public:
    CatalogueReader(const uint8_t* bytes, size_t size) : bytes(bytes), size(size) {}

    bool u32(uint64_t offset, uint32_t& out) const {
        if (offset > size || size - offset < 4) return false;
        uint32_t v;
        std::memcpy(&v, bytes + offset, 4);
        out = swapped ? __builtin_bswap32(v) : v;
        return true;
    }

    bool text(uint64_t offset, uint32_t length, std::string& out) const {
        if (offset > size || size - offset < length) return false;
        const char* p = reinterpret_cast<const char*>(bytes + offset);
        // A plural entry holds its forms separated by zero bytes; only the
        // first is kept.
        out.assign(p, strnlen(p, length));
        return true;
    }

    bool swapped = false;

private:
    const uint8_t* bytes;
    size_t size;
};

} // namespace

const char* setLanguageCode(const char* code) {
    if (!code || !*code) code = systemLanguageCode();
    std::strncpy(currentLanguage, code, sizeof currentLanguage - 1);
    currentLanguage[sizeof currentLanguage - 1] = '\0';
    return currentLanguage;
}

const char* languageCode() {
    return currentLanguage;
}

LocalizedStrings::LocalizedStrings(const char* name) {
    if (static_cast<unsigned char>(currentLanguage[0]) > 0x01) load(name, currentLanguage);
}

bool LocalizedStrings::load(const char* name, const char* language) {
    if (!name) return false;
    std::string resource = name;
    if (language && *language) resource += std::string("_") + language;
    // The program has no module resources of its own on this platform; its
    // catalogues are blocks of the embedded-resource registry.
    EmbeddedResource block;
    try {
        block = findResourceByName(internName(resource));
    } catch (const std::runtime_error&) {
        std::fprintf(stderr, "cannot resolve resource: %s\n", resource.c_str());
        return false;
    }
    return parse(block.data, block.size);
}

bool LocalizedStrings::parse(Stream& stream) {
    // Catalogue offsets count from the start of the storage; the whole
    // catalogue is read once and parsed from memory.
    IStorage* storage = stream.storage;
    if (!storage || stream.hasFailed()) return false;
    storage->seek64(0, IStorage::FromEnd);
    const int64_t size = storage->tell64();
    storage->seek64(0, IStorage::FromStart);
    if (size <= 0 || uint64_t(size) > kMaxCatalogueBytes || stream.hasFailed()) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (storage->read(bytes.data(), bytes.size()) != bytes.size()) return false;
    return parse(bytes.data(), bytes.size());
}

bool LocalizedStrings::parse(const void* data, size_t size) {
    CatalogueReader in(static_cast<const uint8_t*>(data), size);
    uint32_t magic = 0;
    if (!in.u32(0, magic)) return false;
    if (magic == kMoMagicSwapped)
        in.swapped = true;
    else if (magic != kMoMagic)
        return false;
    uint32_t revision = 0, count = 0, sources = 0, translations = 0;
    if (!in.u32(4, revision) || revision != 0) return false;
    if (!in.u32(8, count) || !in.u32(12, sources) || !in.u32(16, translations)) return false;
    if (count == 0) return false;
    // An entry that points outside the catalogue ends the parse; what was
    // read before it stays in the table.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0, offset = 0;
        const uint64_t entry = uint64_t(8) * i;
        if (!in.u32(sources + entry, length) || !in.u32(sources + entry + 4, offset)) return false;
        if (length == 0) continue; // the catalogue's header entry
        std::string key, value;
        if (!in.text(offset, length, key)) return false;
        uint32_t tLength = 0, tOffset = 0;
        if (!in.u32(translations + entry, tLength) || !in.u32(translations + entry + 4, tOffset))
            return false;
        if (!in.text(tOffset, tLength, value)) return false;
        table[std::move(key)] = std::move(value);
    }
    return true;
}

std::string_view LocalizedStrings::find(const char* key) const {
    if (!key) return {};
    const auto it = table.find(key);
    if (it == table.end()) return std::string_view(key);
    return it->second;
}

const std::string& SharedStringTable::translate(const char* key) {
    const auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    return cache.emplace(key, std::string(strings.find(key))).first->second;
}

SharedStringTable& applicationStrings() {
    static SharedStringTable table("application");
    return table;
}

SharedStringTable& libStrings() {
    static SharedStringTable table("lib");
    return table;
}

SharedStringTable& resourceStrings() {
    static SharedStringTable table("resources");
    return table;
}

} // namespace OV::GP
