#include "EngineTestSupport.h"

#include "product-administration/engine/Engine_RD3.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace EngineTestSupport;
using OV::PLATFORM::RegistryHive;
using OV::RD3::Engine;

namespace {

class EngineLocation : public EngineFixture {
protected:
    std::optional<std::filesystem::path> location(int32_t kind) {
        return Engine::instance().getLocation(kind);
    }
};

} // namespace

TEST(Engine, VersionIsZeroElevenSixteen) {
    const OV::GP::Version& v = Engine::instance().getVersion();
    EXPECT_EQ(v.toText(4), "0.11.16.0");
    EXPECT_TRUE(v.preRelease.empty());
    EXPECT_TRUE(v == OV::GP::Version(0, 11, 16, {}, {}));
}

TEST_F(EngineLocation, FixedKinds) {
    const std::filesystem::path regdeskProgram = programFilesCommon() / "Orvalis" / "Regdesk";
    EXPECT_EQ(location(0), regdeskProgram);
    EXPECT_EQ(location(1), regdeskProgram);
    EXPECT_FALSE(std::filesystem::exists(regdeskProgram)); // not made
    EXPECT_EQ(location(6), programFilesCommon() / "Orvalis");
    EXPECT_EQ(location(7), std::filesystem::temp_directory_path());
    for (int32_t kind : {3, 9, -1, 1000})
        EXPECT_FALSE(location(kind).has_value()) << kind;

    EXPECT_FALSE(std::filesystem::exists(regdeskFolder()));
    EXPECT_EQ(location(2), regdeskFolder());
    EXPECT_TRUE(std::filesystem::is_directory(regdeskFolder())); // made with its parents

    const std::filesystem::path installer = localAppData() / "Orvalis" / "Portalis";
    EXPECT_FALSE(location(8).has_value());
    std::filesystem::create_directories(installer);
    EXPECT_EQ(location(8), installer);
}

TEST_F(EngineLocation, LogFileAndDatabaseFromRegdeskOrTheRegdeskFolder) {
    EXPECT_EQ(location(4), regdeskFolder());
    EXPECT_EQ(location(5), regdeskFolder() / "Products.db");
    EXPECT_EQ(Engine::instance().getEngineDBPath(), regdeskFolder() / "pal.db");

    putText(RegistryHive::User, "LogFile", "/var/log/regdesk");
    putText(RegistryHive::User, "Database", "/srv/regdesk/Products.db");
    // The machine key's values are not the user's.
    putText(RegistryHive::Machine, "Database", "/machine/Products.db");
    EXPECT_EQ(location(4), std::filesystem::path("/var/log/regdesk"));
    EXPECT_EQ(location(5), std::filesystem::path("/srv/regdesk/Products.db"));
    EXPECT_EQ(Engine::instance().getEngineDBPath(), std::filesystem::path("/srv/regdesk/pal.db"));

    std::string text;
    EXPECT_TRUE(Engine::instance().readRegdeskValue("Database", text, true));
    EXPECT_EQ(text, "/machine/Products.db");
    EXPECT_TRUE(Engine::instance().readRegdeskValue("Database", text, false));
    EXPECT_EQ(text, "/srv/regdesk/Products.db");
    EXPECT_FALSE(Engine::instance().readRegdeskValue("Missing", text, false));

    // Empty values count as missing.
    putText(RegistryHive::User, "LogFile", "");
    putText(RegistryHive::User, "Database", "");
    EXPECT_EQ(location(4), regdeskFolder());
    EXPECT_EQ(location(5), regdeskFolder() / "Products.db");
}

TEST_F(EngineLocation, WithoutDocumentsTheEngineDatabaseStaysInTheUsersDataFolder) {
    setenv("OV_FOLDER_DOCUMENTS", "", 1); // the folder cannot be determined
    EXPECT_FALSE(location(2).has_value());
    EXPECT_FALSE(location(4).has_value());
    EXPECT_FALSE(location(5).has_value());
    const std::filesystem::path path = Engine::instance().getEngineDBPath();
    EXPECT_EQ(path, localAppData() / "Orvalis" / "Regdesk" / "pal.db");
    EXPECT_TRUE(std::filesystem::is_directory(path.parent_path()));

    setenv("OV_FOLDER_LOCAL_APPDATA", "", 1);
    EXPECT_EQ(Engine::instance().getEngineDBPath(), std::filesystem::path());
    EXPECT_FALSE(location(8).has_value());
    setenv("OV_FOLDER_PROGRAM_FILES_COMMON", "", 1);
    EXPECT_FALSE(location(0).has_value());
    EXPECT_FALSE(location(6).has_value());
}

TEST_F(EngineLocation, RegdeskFolderThatCannotBeMadeIsNoLocation) {
    // A file where the maker folder should be.
    std::filesystem::create_directories(documents());
    std::ofstream(documents() / "Orvalis") << "x";
    EXPECT_FALSE(location(2).has_value());
    EXPECT_FALSE(location(5).has_value());
}
