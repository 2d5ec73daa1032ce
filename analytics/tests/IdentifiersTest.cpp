// Tests of the analytics identifiers over registry hives and a sysfs tree of the test's own; digests are
// checked against coreutils' md5sum and sha256sum.
#include "analytics/ClientSettings_URET.h"
#include "analytics/Identifiers_URET.h"

#include "gp/RegistryKey_GP.h"
#include "gp/SystemInfo_GP.h"
#include "libs/ovlibs/gp/tests/RegistryTestTools.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

using namespace ov::uret;
using OV::TESTING::TempFolder;

class Identifiers : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("OV_SYSFS", sys.path().c_str(), 1);
        std::filesystem::create_directories(sys.path() / "block");
    }
    void TearDown() override {
        unsetenv("OV_SYSFS");
        clientSettings().productKey = "Shared";
    }

    static bool put(const std::string& subKey, const std::string& name, const std::string& value) {
        OV::GP::RegistryKey key;
        return key.open("Software\\Orvalis\\" + subKey,
                        OV::GP::RegistryKey::kRead | OV::GP::RegistryKey::kReadWrite |
                            OV::GP::RegistryKey::kCreate | OV::GP::RegistryKey::kUserRoot) &&
               key.writeString(name, value);
    }
    static std::string get(const std::string& subKey, const std::string& name) {
        OV::GP::RegistryKey key;
        std::string text;
        if (!key.open("Software\\Orvalis\\" + subKey,
                      OV::GP::RegistryKey::kRead | OV::GP::RegistryKey::kUserRoot))
            return "<no key>";
        return key.readString(name, text) ? text : "<no value>";
    }
    // The digest of the text by the coreutils tool ("md5sum", "sha256sum").
    std::string tool(const std::string& program, const std::string& text) const {
        const auto file = scratch.write("digest-input", text);
        std::string hex =
            RegistryTestTools::commandOutput(program + " '" + file.string() + "' | cut -d' ' -f1");
        while (!hex.empty() && hex.back() == '\n')
            hex.pop_back();
        return hex;
    }
    // The salted hash of the text as the machine id carries it.
    std::string salted(const std::string& text) const {
        const std::string hex = tool("sha256sum", distinctIdSalt() + text);
        return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
               "-" + hex.substr(20, 12);
    }
    std::string expectedFingerprint(const std::string& serial) const {
        OV::GP::SystemInfo::detectDeviceType();
        return salted(OV::GP::SystemInfo::modelIdentifier() + "; HD:" + serial);
    }

    RegistryTestTools::TestHives hives;
    TempFolder sys{"uret-sysfs"};
    TempFolder scratch{"uret-ids"};
};

TEST_F(Identifiers, StoredValuesLiveInShared) {
    clientSettings().productKey = "Halvion";
    // Only in the product key: copied into "Shared".
    ASSERT_TRUE(put("Halvion", "uret-machine-id", "11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(storedIdentifier("uret-machine-id"), "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(get("Shared", "uret-machine-id"), "11111111-2222-3333-4444-555555555555");
    // "Shared" wins over the product key from then on.
    ASSERT_TRUE(put("Halvion", "uret-machine-id", "99999999-2222-3333-4444-555555555555"));
    EXPECT_EQ(storedIdentifier("uret-machine-id"), "11111111-2222-3333-4444-555555555555");
    // Any other name is created as a random lower-case UUID, stored, and kept.
    const std::string made = storedIdentifier("uret-distinct-id");
    EXPECT_TRUE(std::regex_match(
        made, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << made;
    EXPECT_EQ(get("Shared", "uret-distinct-id"), made);
    EXPECT_EQ(storedIdentifier("uret-distinct-id"), made);
    EXPECT_EQ(get("Halvion", "uret-distinct-id"), "<no value>");
}

TEST_F(Identifiers, MachineIdIsTheSaltedSystemUuidOrTheSaltedFingerprint) {
    sys.write("block/loop0/size", "0\n");
    sys.write("block/nvme0n1/device/serial", "  S4EWNX0R123456 \n");
    const std::string fingerprint = expectedFingerprint("S4EWNX0R123456");
    struct Case {
        const char* uuidFile; // nullptr: unreadable
        std::string machineId;
    };
    const Case cases[] = {
        {"4C4C4544-0042-3510-8052-B4C04F4E3732\n", salted("4C4C4544-0042-3510-8052-B4C04F4E3732")},
        {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF\n", fingerprint},
        {"4C4C4544-0042-3510-8052-B4C04F4E373\n", fingerprint}, // 35 characters
        {nullptr, fingerprint},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(sys.path() / "class/dmi/id/product_uuid");
        if (c.uuidFile != nullptr) sys.write("class/dmi/id/product_uuid", c.uuidFile);
        EXPECT_EQ(machineIdFromHardware(), c.machineId) << (c.uuidFile ? c.uuidFile : "none");
    }
    EXPECT_EQ(primaryDiskSerialNumber(), "S4EWNX0R123456");
    EXPECT_EQ(nativeHardwareId(), fingerprint);
    EXPECT_EQ(nativeHardwareId().find("S4EWNX0R123456"), std::string::npos);
    // First use stores it for the account.
    EXPECT_EQ(storedIdentifier("uret-machine-id"), fingerprint);
    EXPECT_EQ(get("Shared", "uret-machine-id"), fingerprint);
}

TEST_F(Identifiers, AStoredMachineIdThatIsTheSystemUuidAsItIsIsReplacedByItsHash) {
    const std::string uuid = "4C4C4544-0042-3510-8052-B4C04F4E3732";
    sys.write("class/dmi/id/product_uuid", uuid + "\n");
    struct Case {
        const char* where;
        std::string stored;
        std::string sent;
    } cases[] = {
        {"Shared", uuid, salted(uuid)},
        {"Shared", "4c4c4544-0042-3510-8052-b4c04f4e3732", salted(uuid)}, // in either case
        {"Halvion", uuid, salted(uuid)},
        {"Shared", "11111111-2222-3333-4444-555555555555", "11111111-2222-3333-4444-555555555555"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where + (" " + c.stored));
        RegistryTestTools::TestHives fresh;
        clientSettings().productKey = "Halvion";
        ASSERT_TRUE(put(c.where, "uret-machine-id", c.stored));
        EXPECT_EQ(storedIdentifier("uret-machine-id"), c.sent);
        EXPECT_EQ(get("Shared", "uret-machine-id"), c.sent);
    }
}

TEST_F(Identifiers, WithoutADiskTheFingerprintHashesTheModelAlone) {
    EXPECT_EQ(primaryDiskSerialNumber(), "");
    EXPECT_EQ(nativeHardwareId(), expectedFingerprint(""));
}

TEST_F(Identifiers, DistinctIdHashesTheSaltAndTheLowerCasedName) {
    struct Case {
        const char* portalis; // nullptr: no value
        const char* regdesk;
        const char* kind;
        const char* hashedName; // nullptr: the stored "uret-distinct-id"
    };
    const Case cases[] = {
        {"Jane.DOE", "Other", "user", "jane.doe"},
        {nullptr, "BOB Ärger", "user", "bob Ärger"}, // only A to Z change
        {"", "Carl", "user", "carl"},
        {nullptr, nullptr, "machine", nullptr},
    };
    for (const Case& c : cases) {
        RegistryTestTools::TestHives fresh;
        if (c.portalis) {
            ASSERT_TRUE(put("Portalis", "LastLoggedInUsername", c.portalis));
        }
        if (c.regdesk) {
            ASSERT_TRUE(put("Regdesk", "Username", c.regdesk));
        }
        const auto [kind, id] = distinctId();
        EXPECT_EQ(kind, c.kind);
        const std::string name = c.hashedName ? c.hashedName : get("Shared", "uret-distinct-id");
        EXPECT_EQ(id, "UID" + tool("sha256sum", distinctIdSalt() + name)) << c.kind;
        EXPECT_EQ(id.size(), 67u);
        EXPECT_EQ(distinctId().second, id) << "stable";
    }
    EXPECT_EQ(distinctIdSalt().size(), 24u);
}

TEST_F(Identifiers, AnUnwritableUserHiveGivesRandomIds) {
    // A hive file whose folder is a plain file can be neither read nor created, also by root.
    scratch.write("blocker", "x");
    setenv("OV_REGISTRY_USER", (scratch.path() / "blocker" / "registry.db").c_str(), 1);
    EXPECT_EQ(storedIdentifier("uret-machine-id"), "");
    const auto first = distinctId();
    const auto second = distinctId();
    EXPECT_EQ(first.first, "random");
    EXPECT_EQ(first.second.size(), 67u);
    EXPECT_NE(first.second, second.second);
}

} // namespace
