// Language codes and MO catalogues: catalogues compiled by msgfmt, and
// hand-built ones for the cases msgfmt will not write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "gp/EmbeddedResource_GP.h"
#include "gp/InternedName_GP.h"
#include "gp/LocalizedStrings_GP.h"
#include "gp/MemoryStream_GP.h"
#include "testing/TempFolder.h"

using OV::GP::LocalizedStrings;
using OV::TESTING::TempFolder;

namespace {

// A file that cannot be opened gives an empty string, because the iterator is at its end at once;
// callers see a failure as empty text.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compiles a .po text with gettext's msgfmt.
std::string compileWithMsgfmt(const std::string& po, bool bigEndian = false) {
    TempFolder tmp("gp-loca");
    // The stream is a temporary, destroyed at the end of the statement. That flushes and closes
    // the file before msgfmt opens it.
    std::ofstream(tmp.path() / "t.po", std::ios::binary) << po;
    // The quotes keep a path with spaces together as one shell argument.
    const std::string cmd = std::string("msgfmt ") +
                            (bigEndian ? "--endianness=big " : "--endianness=little ") + "-o '" +
                            (tmp.path() / "t.mo").string() + "' '" + (tmp.path() / "t.po").string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return readFile(tmp.path() / "t.mo");
}

// Holds one entry of each kind the reader has to handle: the header under the empty key, plain
// texts, a text with a context, a plural and one without a translation. Only four of the six are
// expected in the table; the header and the untranslated text do not count.
const char* kPo = R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

msgid "Open"
msgstr "Öffnen"

msgid "Save As..."
msgstr "Speichern unter..."

msgctxt "menu"
msgid "File"
msgstr "Datei"

msgid "One sound"
msgid_plural "%d sounds"
msgstr[0] "Ein Klang"
msgstr[1] "%d Klänge"

msgid "Untranslated"
msgstr ""
)";

// A catalogue in the layout msgfmt writes, for entries msgfmt refuses.
std::string buildCatalogue(const std::vector<std::pair<std::string, std::string>>& entries,
                           bool bigEndian = false, uint32_t magic = 0x950412DE, uint32_t revision = 0) {
    // The layout is seven 32-bit words, the source table, the translation table, then the texts.
    // With three entries the tables start at 28 and 28 + 24 = 52, and the texts at 76. The tests
    // that damage a catalogue patch it at offsets worked out from this, so a change of layout has
    // to be carried over to them.
    std::string out;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
    };
    const uint32_t n = uint32_t(entries.size());
    const uint32_t sources = 28, translations = sources + 8 * n;
    uint32_t textAt = translations + 8 * n;
    put(magic);
    put(revision);
    put(n);
    put(sources);
    put(translations);
    // The last two header words are the size and offset of the optional hash table; zero means
    // there is none.
    put(0);
    put(0);
    std::string texts;
    for (int table = 0; table < 2; ++table) {
        for (const auto& e : entries) {
            const std::string& s = table == 0 ? e.first : e.second;
            // The length leaves out the closing zero, though the zero is stored. The offset has to
            // be taken before the text is appended: for entries a/A, b/B, c/C the sources lie at
            // 76, 78, 80 and the translations at 82, 84, 86.
            put(uint32_t(s.size()));
            put(textAt + uint32_t(texts.size()));
            texts += s;
            texts.push_back('\0');
        }
    }
    return out + texts;
}

// Registers a catalogue as the embedded resource name; the bytes live for the process.
void registerCatalogue(const std::string& name, const std::string& bytes) {
    // The registry keeps the address of the bytes, so they must never move. A deque leaves its
    // existing elements in place when it grows at the end; a vector could relocate the strings,
    // and short ones carry their bytes inside the object.
    static std::deque<std::string> blocks;
    const std::string* kept = &blocks.emplace_back(bytes);
    OV::GP::registerResource(OV::GP::internName("LOCA"), OV::GP::internName(name),
                             int32_t(std::hash<std::string>{}(name)&0x7FFFFFFF),
                             {reinterpret_cast<const uint8_t*>(kept->data()), uint32_t(kept->size())});
}

// Writes the low byte first, so it fits only catalogues built in the default little-endian order.
// The four bytes from the offset on must exist.
void putU32At(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(v >> (8 * i));
}

} // namespace

TEST(LocalizedStrings, CatalogueCompiledByMsgfmt) {
    for (bool bigEndian : {false, true}) {
        const std::string mo = compileWithMsgfmt(kPo, bigEndian);
        ASSERT_FALSE(mo.empty());
        LocalizedStrings table;
        ASSERT_TRUE(table.parse(mo.data(), mo.size()));
        EXPECT_EQ(table.find("Open"), "Öffnen");
        EXPECT_EQ(table.find("Save As..."), "Speichern unter...");
        // The key of an entry with a context is the context, byte 4, then the text. The literal is
        // split because F is a hex digit and would otherwise be read as part of the escape.
        EXPECT_EQ(table.find("menu\x04"
                             "File"),
                  "Datei");
        EXPECT_EQ(table.find("File"), "File");
        // A plural entry is found by its singular text alone and gives the first plural form.
        EXPECT_EQ(table.find("One sound"), "Ein Klang");
        EXPECT_EQ(table.find("Untranslated"), "Untranslated");
        EXPECT_EQ(table.size(), 4u) << "big endian: " << bigEndian;
    }
}

TEST(LocalizedStrings, CatalogueReadFromAStream) {
    const std::string mo = compileWithMsgfmt(kPo, true);
    OV::GP::MemoryStream in;
    in.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, mo.data(), mo.size());
    // Moves the position into the header first: the parse must succeed all the same, so it may not
    // depend on where the stream stands.
    in.storage->seek64(10, OV::GP::IStorage::FromStart);
    LocalizedStrings table;
    ASSERT_TRUE(table.parse(in));
    EXPECT_EQ(table.find("Save As..."), "Speichern unter...");

    OV::GP::MemoryStream closed;
    EXPECT_FALSE(table.parse(closed));
}

// The result views the caller's own characters when nothing is found, as the pointer comparison
// shows. Such a view is valid only as long as the key it was asked with.
TEST(LocalizedStrings, FindOfAnAbsentKeyIsTheKeyItself) {
    LocalizedStrings table;
    const char* key = "Not in any table";
    const std::string_view found = table.find(key);
    EXPECT_EQ(found.data(), key);
    EXPECT_EQ(found.size(), std::strlen(key));
}

TEST(LocalizedStrings, LaterEntryOfTheSameKeyWins) {
    const std::string mo = buildCatalogue({{"", "header"}, {"Cut", "first"}, {"Cut", "second"}});
    LocalizedStrings table;
    ASSERT_TRUE(table.parse(mo.data(), mo.size()));
    EXPECT_EQ(table.find("Cut"), "second");
    EXPECT_EQ(table.size(), 1u);
}

// Faults in the header leave the table empty. A complete header that announces zero entries is
// refused as well.
TEST(LocalizedStrings, RefusedCatalogues) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", buildCatalogue({{"a", "b"}}).substr(0, 12)},
        {"wrong magic", buildCatalogue({{"a", "b"}}, false, 0x12345678)},
        {"revision 1", buildCatalogue({{"a", "b"}}, false, 0x950412DE, 1)},
        {"no entries", buildCatalogue({})},
    };
    for (const Case& c : cases) {
        LocalizedStrings table;
        EXPECT_FALSE(table.parse(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_TRUE(table.empty()) << c.what;
    }
}

TEST(LocalizedStrings, DamagedEntriesEndTheParseAndKeepWhatCameBefore) {
    // The catalogue is 88 bytes long. Offsets 36 and 40 are the length and offset of the second
    // source, 72 is the offset of the third translation, and 8 and 12 are the entry count and the
    // source table's offset. The last value, 0xFFFFFFFC, would wrap to 4 if 8 were added in 32
    // bits, so a bounds check has to be done in a wider type.
    const std::string good = buildCatalogue({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    struct Case {
        const char* what;
        size_t patchAt; // 0: no patch
        uint32_t value;
        size_t keepBytes;
        size_t wantEntries;
    } cases[] = {
        {"source offset beyond the end", 28 + 8 + 4, 0xFFFFFFF0u, 0, 1},
        {"source length beyond the end", 28 + 8, 0x7FFFFFFFu, 0, 1},
        {"translation offset beyond the end", 52 + 16 + 4, 0x80000000u, 0, 2},
        {"count far above the tables", 8, 0xFFFFFFFFu, 0, 3},
        {"table offset beyond the end", 12, 0xFFFFFFFCu, 0, 0},
        {"truncated texts", 0, 0, good.size() - 3, 2},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        // Zero means "leave alone" in both fields. Cutting to 85 bytes loses the third translation
        // at 86 but keeps the B at 84, hence two entries.
        if (c.patchAt) putU32At(bytes, c.patchAt, c.value);
        if (c.keepBytes) bytes.resize(c.keepBytes);
        LocalizedStrings table;
        EXPECT_FALSE(table.parse(bytes.data(), bytes.size())) << c.what;
        EXPECT_EQ(table.size(), c.wantEntries) << c.what;
    }
}

TEST(LanguageCode, StoredCutTo15Characters) {
    EXPECT_STREQ(OV::GP::setLanguageCode("DEU"), "DEU");
    EXPECT_STREQ(OV::GP::languageCode(), "DEU");
    EXPECT_STREQ(OV::GP::setLanguageCode("a-very-long-language-code"), "a-very-long-lan");
}

TEST(LanguageCode, EmptyCodeTakesTheUsersLanguage) {
    struct Case {
        const char* locale;
        const char* code;
    } cases[] = {
        {"de_DE.UTF-8", "DEU"}, {"fr_CA", "FRA"}, {"es", "SPA"},      {"it_IT@euro", "ITA"},
        {"ja_JP.UTF-8", "JPN"}, {"en_GB", "ENG"}, {"C.UTF-8", "ENG"}, {"", "ENG"},
    };
    const char* saved = std::getenv("LANG");
    // The value is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string savedLang = saved ? saved : "";
    // Both variables take precedence over LANG and would hide the cases below.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        setenv("LANG", c.locale, 1);
        EXPECT_STREQ(OV::GP::setLanguageCode(nullptr), c.code) << c.locale;
        EXPECT_STREQ(OV::GP::setLanguageCode(""), c.code) << c.locale;
    }
    // LANG is empty after the last case and gave ENG, so ITA can only come from LC_ALL.
    setenv("LC_ALL", "it_IT", 1);
    EXPECT_STREQ(OV::GP::setLanguageCode(nullptr), "ITA");
    unsetenv("LC_ALL");
    if (saved)
        setenv("LANG", savedLang.c_str(), 1);
    else
        unsetenv("LANG");
}

TEST(LocalizedStrings, TablesLoadTheCatalogueOfTheCurrentLanguage) {
    // The language code is joined to the table name with an underscore, so "dialogs" under DEU
    // loads dialogs_DEU. A null language passed to load() takes the bare name.
    registerCatalogue("dialogs_DEU", compileWithMsgfmt(kPo));
    registerCatalogue("dialogs", buildCatalogue({{"Open", "Open (default)"}}));

    OV::GP::setLanguageCode("DEU");
    LocalizedStrings german("dialogs");
    EXPECT_EQ(german.find("Open"), "Öffnen");

    LocalizedStrings plain;
    EXPECT_TRUE(plain.load("dialogs", nullptr));
    EXPECT_EQ(plain.find("Open"), "Open (default)");

    OV::GP::setLanguageCode("FRA");
    // The constructor does the loading, so capturing has to begin before it. A missing language
    // does not fall back to the bare "dialogs": the table stays empty, and find() returns its
    // keys.
    testing::internal::CaptureStderr();
    LocalizedStrings french("dialogs");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot resolve resource: dialogs_FRA\n");
    EXPECT_TRUE(french.empty());
    EXPECT_EQ(french.find("Open"), "Open");

    // With this code nothing is loaded and nothing is reported, unlike a language whose resource
    // is missing.
    OV::GP::setLanguageCode("\x01");
    testing::internal::CaptureStderr();
    LocalizedStrings none("dialogs");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(none.empty());
}

TEST(LocalizedStrings, SharedTablesTranslateOnceByAddress) {
    registerCatalogue("lib_TST", buildCatalogue({{"C-2", "Do-2"}, {"Cancel", "Abbrechen"}}));
    OV::GP::setLanguageCode("TST");
    OV::GP::SharedStringTable& lib = OV::GP::libStrings();
    EXPECT_EQ(&lib, &OV::GP::libStrings());
    // A static array gives both calls the same address, and the second call must return the very
    // same string object.
    static const char kNote[] = "C-2";
    const std::string& first = lib.translate(kNote);
    EXPECT_EQ(first, "Do-2");
    EXPECT_EQ(&lib.translate(kNote), &first);
    EXPECT_EQ(lib.translate("Cancel"), "Abbrechen");
    EXPECT_EQ(lib.translate("Missing"), "Missing");
    // Three texts were asked for, one of them twice. The text without a translation takes a cache
    // entry too.
    EXPECT_EQ(lib.cache.size(), 3u);
    EXPECT_EQ(lib.find("Cancel"), "Abbrechen");
}
