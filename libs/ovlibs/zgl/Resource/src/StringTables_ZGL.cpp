// The English string tables "keys_ENG" (key names) and "resources_ENG" (texts of the forms and menus):
// message catalogues that hold only their header entry, since the program's built-in texts are English.
// A translation adds its own tables ("keys_DEU", ...) beside them. Main thread, during start-up.
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include "gp/EmbeddedResource_GP.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace OV::ZGL {

namespace {

constexpr uint32_t catalogueMagic = 0x950412DE;
constexpr std::string_view catalogueHeader = "Content-Type: text/plain; charset=UTF-8\nLanguage: en\n";

void put32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// One entry, the header: the empty source text and the header as its translation. Layout: the seven
// header words, the source and translation tables (one length-offset pair each), then the texts.
const std::vector<uint8_t>& englishCatalogue() {
    static const std::vector<uint8_t> bytes = [] {
        constexpr uint32_t sources = 28, translations = 36, texts = 44;
        std::vector<uint8_t> out;
        for (const uint32_t word : {catalogueMagic, 0u, 1u, sources, translations, 0u, 0u})
            put32(out, word);
        put32(out, 0);
        put32(out, texts);
        put32(out, static_cast<uint32_t>(catalogueHeader.size()));
        put32(out, texts + 1);
        out.push_back(0);
        out.insert(out.end(), catalogueHeader.begin(), catalogueHeader.end());
        out.push_back(0);
        return out;
    }();
    return bytes;
}

} // namespace

bool registerEnglishStringTables() {
    static const bool registered = [] {
        const std::vector<uint8_t>& catalogue = englishCatalogue();
        const GP::EmbeddedResource block{catalogue.data(), static_cast<uint32_t>(catalogue.size())};
        int32_t id = 1;
        for (const char* name : {"keys_ENG", "resources_ENG"})
            GP::registerResource(GP::internName("LOCA", 4), GP::internName(name, std::strlen(name)), id++,
                                 block);
        return true;
    }();
    return registered;
}

} // namespace OV::ZGL
