// Shared set-up of the product-database tests: a product-information store, an engine database (pal.db)
// whose inst_state rows the sqlite3 tool writes, and the product database over both, on the installed-product
// tests' registry hives and cache folder; product informations from XML, and the engine log deciphered by the
// independent tool.
#pragma once

#include "InstalledProductTestSupport.h"

#include "product-administration/engine/EngineDB_RD3.h"
#include "product-administration/engine/ProductDB_RD3.h"
#include "product-administration/engine/StandardLogger_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace ProductDatabaseTestSupport {

namespace fs = std::filesystem;
using OV::RD3::ProductDB;
using OV::RD3::ProductInfo;

// The UPID whose last byte is n: UPID order is the order of n.
inline std::string upidText(int n) {
    return fmt::format("00000000-0000-4000-8000-0000000000{:02x}", n);
}
inline OV::RD3::UPID upid(int n) {
    return OV::RD3::toUPID(upidText(n));
}

inline size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The engine log of the code between construction and text(), at the highest level.
class LogCapture {
public:
    explicit LogCapture(fs::path file) : file(std::move(file)) {
        EXPECT_TRUE(OV::RD3::StandardLogger::defaultLogger().openLog(this->file, 8, "\n\n"));
    }
    ~LogCapture() { OV::RD3::StandardLogger::defaultLogger().endLog(); }
    std::string text() {
        OV::RD3::StandardLogger::defaultLogger().endLog();
        std::string all;
        for (const auto& record : EngineTestSupport::decipherLog(file).records)
            all += record.plain + "\n";
        return all;
    }

private:
    fs::path file;
};

class ProductDatabaseFixture : public InstalledProductTestSupport::InstalledProductFixture {
protected:
    void SetUp() override {
        InstalledProductFixture::SetUp();
        store = std::make_shared<OV::RD3::ProductInfoDB>();
        engineDB = std::make_shared<OV::RD3::EngineDB>(palDb());
        db = std::make_shared<ProductDB>(store, engineDB);
    }
    void TearDown() override {
        db.reset();
        engineDB.reset();
        store.reset();
        owned.clear();
        InstalledProductFixture::TearDown();
    }

    fs::path palDb() const { return folder.path() / "pal.db"; }
    fs::path logFile() const { return folder.path() / "rd3.log"; }

    // Runs SQL on pal.db with the sqlite3 tool (through a file, so that nothing needs quoting).
    std::string sqlite(const std::string& sql) const {
        const fs::path script = folder.path() / "statement.sql";
        InstalledProductTestSupport::writeFile(script, sql + "\n");
        return RegistryTestTools::commandOutput("sqlite3 '" + palDb().string() + "' < '" + script.string() +
                                                "' 2>&1");
    }
    void putInstalledRow(int n, const std::string& version) const {
        EXPECT_EQ(sqlite("INSERT INTO inst_state (upid, version) VALUES ('" + upidText(n) + "', '" + version +
                         "');"),
                  "");
    }

    // An information of the store (its pool and indexes), read from the inner XML of a Product element.
    ProductInfo* storedInfo(const std::string& body) {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(("<Product version=\"1\">" + body + "</Product>").c_str())) << body;
        ProductInfo* info = store->allocateProductInfo();
        EXPECT_TRUE(*info << doc.child("Product")) << body;
        EXPECT_TRUE(store->addProductInfo(info, false)) << body;
        return info;
    }
    // An information that only the test owns (so two may carry one product number).
    ProductInfo* ownInfo(const std::string& body) {
        owned.push_back(InstalledProductTestSupport::makeInfo(body));
        return owned.back().get();
    }
    ProductDB::ProductPtr product(ProductInfo* info, uint32_t state) {
        ProductDB::ProductPtr p = db->newProduct(info);
        p->setInstallationState(state);
        return p;
    }

    std::shared_ptr<OV::RD3::ProductInfoDB> store;
    std::shared_ptr<OV::RD3::EngineDB> engineDB;
    std::shared_ptr<ProductDB> db;
    std::vector<std::unique_ptr<ProductInfo>> owned;
};

// The inner XML of a product: name, internal name (none: the name), type, UPID n and more.
inline std::string productXml(int n, const std::string& name, const std::string& type,
                              const std::string& more = {}, const std::string& internalName = {}) {
    std::string xml = "<Name>" + name + "</Name><Type>" + type + "</Type><UPID>" + upidText(n) + "</UPID>";
    if (!internalName.empty()) xml += "<InternalName>" + internalName + "</InternalName>";
    return xml + more;
}

} // namespace ProductDatabaseTestSupport
