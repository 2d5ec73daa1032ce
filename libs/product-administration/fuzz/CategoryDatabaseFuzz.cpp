// Fuzz entry: arbitrary bytes as the maker's categories.db, opened by the category cache the way it is
// built (the consistency check, the enciphered item names deciphered once, every device type's items and
// categories imported), then the four category queries. Seeds are databases our own connection writes, with
// plain rows and rows enciphered under their positions. Any crash, leak, hang or exception is a finding.
#include "product-administration/db/JSONDistDBCategoryCache_RD3.h"
#include "product-administration/engine/TextCipher_RD3.h"
#include "product-administration/resources/ResourceFinder_RD3.h"
#include "product-administration/resources/ResourceSeed_RD3.h"

#include "testing/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OV::FUZZ::CategoryDatabaseFuzz {

namespace {

const OV::TESTING::TempFolder& scratch() {
    static const OV::TESTING::TempFolder folder("pa-fuzz-categorydb");
    return folder;
}

std::string enciphered(const std::string& text, int64_t seqidx) {
    const uint32_t key =
        *OV::RD3::randomSequenceValue(OV::RD3::categoryItemPosition(seqidx), OV::RD3::resourceCipherSeed);
    return OV::RD3::cipherText(text, OV::RD3::BlowfishKey::fromText(std::to_string(key)), false);
}

std::vector<uint8_t> database(const std::string& rows) {
    const std::filesystem::path file = scratch() / "seed.db";
    std::filesystem::remove(file);
    {
        OV::RD3::SQLiteConnection connection;
        if (!connection.open(file,
                             OV::RD3::SQLiteConnection::kReadWrite | OV::RD3::SQLiteConnection::kCreate))
            return {};
        // Small pages keep the seeds small: the replay runs every prefix of each.
        std::string script =
            "PRAGMA page_size = 512;CREATE TABLE Categories (CategoryID INTEGER, CategoryName TEXT);";
        for (const char* table :
             {"Projects", "Groups", "Instruments", "FX", "Sounds", "Samples", "Loops", "Oneshots"})
            script +=
                "CREATE TABLE [" + std::string(table) + "] (Item TEXT, CategoryID INTEGER, seqidx INTEGER);";
        // One statement at a time (no text here holds a semicolon).
        script += rows;
        for (size_t start = 0, end = 0; start < script.size(); start = end + 1) {
            end = script.find(';', start);
            if (end == std::string::npos) end = script.size();
            if (end > start) connection.execute(script.substr(start, end - start));
        }
    }
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    const std::filesystem::path file =
        scratch().write("categories.db", std::string(reinterpret_cast<const char*>(data), size));
    OV::RD3::JSONDistDBCategoryCache cache(scratch().path(), file);
    std::vector<std::string> out;
    for (uint32_t type = 0; type < 8; ++type) {
        cache.getCategories(type, out);
        cache.getVendorProducts(type, out, false);
        for (const std::string& product : std::vector<std::string>(out))
            cache.getCategoriesForProduct(product, type, out);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    return {
        database("INSERT INTO Categories VALUES (1, 'Bass'), (2, 'Keys'), (3, 'Pad'), (4, 'Rock''n''Roll');"
                 "INSERT INTO Instruments VALUES ('River Keys', 2, 0), ('Deep Bass', 3, 0), ('" +
                 enciphered("Deep Bass", 5) +
                 "', 1, 5);"
                 "INSERT INTO Sounds VALUES ('O''Brien Pad', 4, 0), ('" +
                 enciphered("Warm Pad", 9) + "', 3, 9);"),
        database("INSERT INTO Categories VALUES (1, 'Bass'), (1, 'Twice');"
                 "INSERT INTO Loops VALUES ('Beat', 7, 0);"),
    };
}

} // namespace OV::FUZZ::CategoryDatabaseFuzz
