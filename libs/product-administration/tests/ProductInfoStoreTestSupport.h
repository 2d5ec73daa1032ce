// Shared pieces of the product-information store tests: a builder of product-hints documents, a store that
// records what it logs, and a fixture whose known folders (OV_FOLDER_*) point into a private folder.
#pragma once

#include "EngineTestSupport.h"

#include "product-administration/engine/UnitTestMode_RD3.h"
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace pa51test {

// One Product element, built by chained setters; empty texts leave their element out.
class Product {
public:
    Product& name(std::string text) { return set(name_, std::move(text)); }
    Product& upid(std::string text) { return set(upid_, std::move(text)); }
    Product& revision(unsigned number) {
        revision_ = number;
        return *this;
    }
    Product& type(std::string text) { return set(type_, std::move(text)); }
    Product& snpid(std::string text) { return set(snpid_, std::move(text)); }
    Product& regKey(std::string text) { return set(regKey_, std::move(text)); }
    // An AuthSystem value: a positive one puts the product numbers into the registry.
    Product& authSystem(std::string text) { return set(authSystem_, std::move(text)); }
    // Further attributes of the Product element and further child elements.
    Product& attributes(std::string text) { return set(attributes_, std::move(text)); }
    Product& children(std::string text) { return set(children_, std::move(text)); }

    std::string xml() const {
        std::string text = "<Product version=\"" + std::to_string(revision_) + "\"" + attributes_ + ">";
        text += "<Name>" + name_ + "</Name>";
        if (!upid_.empty()) text += "<UPID>" + upid_ + "</UPID>";
        if (!type_.empty()) text += "<Type>" + type_ + "</Type>";
        if (!snpid_.empty()) text += "<SNPID>" + snpid_ + "</SNPID>";
        if (!regKey_.empty()) text += "<RegKey>" + regKey_ + "</RegKey>";
        if (!authSystem_.empty()) text += "<AuthSystem>" + authSystem_ + "</AuthSystem>";
        return text + children_ + "</Product>";
    }

private:
    Product& set(std::string& field, std::string text) {
        field = std::move(text);
        return *this;
    }

    std::string name_ = "Product";
    std::string upid_;
    unsigned revision_ = 1;
    std::string type_ = "content";
    std::string snpid_;
    std::string regKey_;
    std::string authSystem_;
    std::string attributes_;
    std::string children_;
};

inline std::string hints(const std::vector<Product>& products,
                         const std::string& rootAttributes = " version=\"1\" spec=\"1.0\"") {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductHints" + rootAttributes + ">\n";
    for (const Product& product : products)
        text += "  " + product.xml() + "\n";
    return text + "</ProductHints>\n";
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const char* const kUpidA = "a0000000-0000-4000-8000-000000000001";
inline const char* const kUpidB = "b0000000-0000-4000-8000-000000000002";
inline const char* const kUpidC = "c0000000-0000-4000-8000-000000000003";

inline OV::PA::UPID upid(const char* text) {
    return OV::RD3::toUPID(text);
}

// A store that keeps every line it logs, whatever the configured log level.
class RecordingStore : public OV::RD3::ProductInfoDB {
public:
    using ProductInfoDB::ProductInfoDB;

    void log(const std::string& text, uint32_t level) override { lines.emplace_back(level, text); }
    void log(const char* text, uint32_t level) override { lines.emplace_back(level, text ? text : ""); }

    size_t count(const std::string& text) const {
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.second == text; }));
    }
    bool logged(const std::string& text, uint32_t level) const {
        return std::find(lines.begin(), lines.end(), std::make_pair(level, text)) != lines.end();
    }
    size_t countStartingWith(const std::string& prefix) const {
        return static_cast<size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const auto& line) { return line.second.rfind(prefix, 0) == 0; }));
    }

    // Reads a document text as a file of its own would be read.
    bool readText(const std::string& text, OV::RD3::ProductInfo** out = nullptr, bool singleProduct = false,
                  bool store = false) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(text.c_str())) << text;
        return readProductInfos(document, FileTime(), out, singleProduct, store);
    }

    std::vector<std::pair<uint32_t, std::string>> lines;
};

// Known folders inside a private folder (Documents, Local AppData, common program files) and unit-test mode
// off again after each test.
class StoreFixture : public EngineTestSupport::EngineFixture {
protected:
    void TearDown() override {
        OV::RD3::setUnitTestsEnabled(false);
        EngineFixture::TearDown();
    }

    std::filesystem::path installerFolder() const { return localAppData() / "Orvalis" / "Portalis"; }
    std::filesystem::path regdeskProgramFolder() const {
        return programFilesCommon() / "Orvalis" / "Regdesk";
    }
    std::filesystem::path scratch() const { return folder / "scratch"; }
};

inline bool haveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace pa51test
