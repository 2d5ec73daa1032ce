// Shared set-up of the installed-product tests: the engine tests' registry hives with the product keys the
// tests use cleared before each test, the machine data folder (installed-products cache) and common program
// files inside the test's folder, product information read from XML, and the sqlite3 tool's view of values.
#pragma once

#include "EngineTestSupport.h"
#include "product-administration/engine/InstalledProductsCache_RD3.h"
#include "product-administration/engine/Product_RD3.h"
#include "product-administration/engine/UnitTestMode_RD3.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace InstalledProductTestSupport {

using OV::PLATFORM::RegistryHive;

// The product keys the tests use; each test starts without them.
inline const char* const kProductKeys[] = {"PaLib",     "PaApp",   "PaPlugin", "PaBundle",
                                           "PaBundle2", "PaThing", "PaDriver", "PaSystem"};

inline std::string makerKey(const std::string& productKey) {
    return "Software\\Orvalis\\" + productKey;
}
inline std::string makerKey32(const std::string& productKey) {
    return "Software\\WOW6432Node\\Orvalis\\" + productKey;
}
inline const std::string kUninstallRoot =
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

inline void putText(RegistryHive hive, const std::string& key, const std::string& name,
                    const std::string& text) {
    std::u16string units(text.begin(), text.end()); // the tests' texts are ASCII
    RegistryTestTools::TestHives::put(hive, key, name, EngineTestSupport::kRegSz,
                                      RegistryTestTools::utf16z(units));
}

inline std::string registryText(RegistryHive hive, const std::string& key, const std::string& name) {
    const OV::PLATFORM::RegistryValue value = RegistryTestTools::TestHives::get(hive, key, name);
    std::string text;
    for (size_t i = 0; i + 1 < value.data.size(); i += 2)
        if (value.data[i] != 0 || value.data[i + 1] != 0) text.push_back(static_cast<char>(value.data[i]));
    return text;
}

// The hexadecimal data of a value as the sqlite3 tool reads it from the hive file (keys joined by "/").
inline std::string sqliteValueHex(const std::filesystem::path& hiveFile, const std::string& keyPath,
                                  const std::string& name) {
    std::string path = keyPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    const std::string sql =
        "WITH RECURSIVE p(id, path) AS (SELECT id, name FROM keys WHERE parent = 1 UNION ALL "
        "SELECT k.id, p.path || '/' || k.name FROM keys k JOIN p ON k.parent = p.id) "
        "SELECT hex(v.data) FROM vals v JOIN p ON v.key = p.id WHERE lower(p.path) = lower('" +
        path + "') AND v.name = '" + name + "';";
    std::string out = RegistryTestTools::sqliteTool(hiveFile, sql);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

inline std::string utf16zHex(const std::string& text) {
    std::u16string units(text.begin(), text.end());
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : RegistryTestTools::utf16z(units)) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A product information read from the inner XML of a Product element.
inline std::unique_ptr<OV::RD3::ProductInfo> makeInfo(const std::string& body) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(("<Product version=\"1\">" + body + "</Product>").c_str())) << body;
    auto info = std::make_unique<OV::RD3::ProductInfo>();
    EXPECT_TRUE(*info << doc.child("Product")) << body;
    return info;
}

class InstalledProductFixture : public EngineTestSupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        OV::RD3::setUnitTestsEnabled(false);
        setenv("OV_FOLDER_PUBLIC_DOCUMENTS", publicDocuments().c_str(), 1);
        for (RegistryHive hive : {RegistryHive::User, RegistryHive::Machine}) {
            auto store = OV::PLATFORM::RegistryStore::forHive(hive);
            for (const char* key : kProductKeys) {
                store->deleteTree(makerKey(key));
                store->deleteTree(makerKey32(key));
            }
            store->deleteTree("Software\\RD3UnitTests");
            store->deleteTree(kUninstallRoot);
        }
    }
    void TearDown() override {
        OV::RD3::setUnitTestsEnabled(false);
        unsetenv("OV_FOLDER_PUBLIC_DOCUMENTS");
        EngineFixture::TearDown();
    }

    std::filesystem::path publicDocuments() const { return folder.path() / "Public"; }
    std::filesystem::path cacheFolder() const { return publicDocuments() / "Orvalis" / "installed_products"; }
    std::filesystem::path cacheFile(const std::string& key) const { return cacheFolder() / (key + ".json"); }
    const std::filesystem::path& machineHive() const { return EngineTestSupport::hives().machineFile(); }
};

} // namespace InstalledProductTestSupport
