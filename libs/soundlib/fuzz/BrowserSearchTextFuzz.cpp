// Fuzz entry: arbitrary bytes as the text typed into the browser's search field, turned into the request
// the browser sends (tokens cut, folded and bound, through the rows' kept search texts and, for a token
// holding the texts' separator, through the searched columns) and run on a small sound database sorted by
// name both ways, the first rows' texts read. The database holds rows with hostile texts: quotes and
// wildcards, and text that is not UTF-8. Seeds are typed texts: words, commas and full stops, SQL and LIKE
// characters, the separator, a NUL, bytes that are not UTF-8 and a text past the length the request keeps.
// Any crash, leak, hang or exception is a finding.
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBPresetQueryRequest_SND.h"
#include "soundlib/DBPresetQueryResult_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "soundlib/VeskSQLite_SND.h"
#include "testing/TempFolder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::FUZZ::BrowserSearchTextFuzz {

namespace {

// The database of every input, built once the way the program builds it on its first start.
OV::SND::DBPresetMaster* searchedMaster() {
    static const OV::TESTING::TempFolder folder("soundlib-fuzz-search");
    static OV::SND::DBPresetMaster* master = [] {
        std::optional<std::string> saved;
        if (const char* old = std::getenv("OV_FOLDER_LOCAL_APPDATA")) saved = old;
        ::setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "appdata").c_str(), 1);
        OV::SND::PresetManagerDB::setProductName("Halvion");
        auto* made = new OV::SND::DBPresetMaster;
        if (made->openDatabase(false) == 6 || made->getDatabase() == nullptr) {
            delete made;
            made = nullptr;
        }
        if (saved)
            ::setenv("OV_FOLDER_LOCAL_APPDATA", saved->c_str(), 1);
        else
            ::unsetenv("OV_FOLDER_LOCAL_APPDATA");
        if (made == nullptr) return made;
        OV::SND::VeskSQLite& connection = made->getDatabase()->getVeskSQLite();
        try {
            connection.execDML(
                "INSERT INTO OVPresetMgrTable (DocPath, doc_name, Author, Bankname, Comment) VALUES "
                "('/a/Warm Bass.ohsv', 'Warm Bass', 'Ann', 'Factory', '100% _x_'), "
                "('/a/O''Brien.ohsv', 'O''Brien', 'x''; DROP TABLE Color; --', 'Bank 7', '\\'), "
                "('/a/\xC3\x9C"
                "ber.ohsv', '\xC3\x9C"
                "ber Pad', '\xC3\x98"
                "degaard', 'Bank', 'stra\xC3\x9F"
                "e'), "
                "('/a/' || CAST(X'C3' AS TEXT) || '.ohsv', 'Bad' || CAST(X'80' AS TEXT) || 'Lead', "
                "CAST(X'EDA080' AS TEXT), CAST(X'FF' AS TEXT), CAST(X'F8808080' AS TEXT));");
            made->getDatabase()->prepareSearchText();
        } catch (const OV::SND::CppSQLite3Exception&) {
        }
        return made;
    }();
    return master;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    OV::SND::DBPresetMaster* master = searchedMaster();
    if (master == nullptr) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<OV::SND::DBPresetQueryRequest> request = master->createSearchRequest(text);
    if (request == nullptr) return 0;
    for (const bool descending : {false, true}) {
        OV::SND::DBPresetQueryResult result = request->execute("doc_name", descending);
        const size_t shown = std::min<size_t>(result.getIds().size(), 20);
        for (size_t row = 0; row < shown; ++row) {
            std::string value;
            if (!result.selectEntry(static_cast<int32_t>(row))) continue;
            for (const char* column : {"DocPath", "doc_name", "Author", "Bankname", "Comment"})
                result.getText(column, value);
        }
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    const std::string separator(1, OV::SND::kSearchTextSeparator);
    const std::vector<std::string> texts = {
        "",
        "Velvet",
        "bank 7",
        "warm,bass.pad",
        "100% _ \\ ' \" ; --",
        "\xC3\xBC"
        "ber \xC3\x98",
        "a" + separator + "b",
        std::string("nul\0inside", 10),
        // Not UTF-8: a lone continuation byte, a cut sequence, a surrogate, a five-byte lead.
        "bad\x80lead \xC3 \xED\xA0\x80 \xF8\x80\x80\x80",
        // Past the bytes and the words the request keeps, cut inside a character.
        std::string(1020, 'w') + "\xC3\xA9\xC3\xA9",
        [] {
            std::string many;
            for (int i = 0; i < 40; ++i)
                many += "w" + std::to_string(i) + " ";
            return many;
        }(),
    };
    std::vector<std::vector<uint8_t>> out;
    for (const std::string& text : texts)
        out.emplace_back(text.begin(), text.end());
    return out;
}

} // namespace OV::FUZZ::BrowserSearchTextFuzz
