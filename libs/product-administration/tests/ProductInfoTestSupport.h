// Loading the product-information fixture documents: each Case element holds one Product element; the
// messages a reading reports are collected through the notification hook.
#pragma once

#include "product-administration/productinfo/ProductInfo_RD3.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pa50test {

inline std::string fixturePath(const std::string& file) {
    return std::string(OV_TEST_DATA_DIR) + "/productinfo/" + file;
}

// Loaded with pugixml's default options, as the product-information store loads its documents.
inline std::shared_ptr<pugi::xml_document> loadFixture(const std::string& file) {
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result = doc->load_file(fixturePath(file).c_str());
    EXPECT_TRUE(result) << file << ": " << result.description();
    return doc;
}

inline pugi::xml_node productOf(const pugi::xml_document& doc, const char* id) {
    const pugi::xml_node node = doc.child("Cases").find_child_by_attribute("Case", "id", id).child("Product");
    EXPECT_TRUE(node) << id;
    return node;
}

struct Reading {
    OV::RD3::ProductInfo info;
    bool result = false;
    std::vector<std::pair<int, std::string>> messages;

    bool reported(const std::string& text) const {
        for (const auto& [level, message] : messages)
            if (message == text) return true;
        return false;
    }
    bool reportedContaining(const std::string& part) const {
        for (const auto& [level, message] : messages)
            if (message.find(part) != std::string::npos) return true;
        return false;
    }
};

inline std::unique_ptr<Reading> readCase(const std::string& file, const char* id) {
    static std::vector<std::shared_ptr<pugi::xml_document>> keep; // nodes stay valid for the program
    keep.push_back(loadFixture(file));
    auto reading = std::make_unique<Reading>();
    Reading* r = reading.get();
    r->info.notification = [r](int level, const std::string& text) { r->messages.emplace_back(level, text); };
    r->result = r->info << productOf(*keep.back(), id);
    return reading;
}

// Times of addition are local times: the tests fix the zone.
inline void useUtc() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

} // namespace pa50test
