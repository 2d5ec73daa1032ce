// Starts the XML layer once for every test of this program.
#include "ovxml/v1/Init_OVXML.h"

#include <gtest/gtest.h>

namespace {

class XmlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
    }
    void TearDown() override { OV::OVXML::terminate(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new XmlEnvironment);

} // namespace
