// Tests of the default super properties: their names and order, the values that come from the start-up
// mode and the version, the shared tracking file, the drive list (a mount table and sysfs of the test's
// own) and the system, checked against /proc and uname; and one upload that carries them all.
#include "analytics/Names_URET.h"
#include "analytics/SuperProperties_URET.h"

#include "ClientSessionSupport.h"
#include "libs/ovlibs/gp/tests/DriveTestSupport.h"

#include "gp/DriveInfo_GP.h"
#include "gp/SystemInfo_GP.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cmath>

namespace {

using namespace ov::uret;
using namespace AnalyticsTest;

// The 36 names in the order they are installed ("time" is the provider, first).
const std::vector<std::string> kNames = {"time",
                                         "Hashing",
                                         "distinct_id",
                                         "URET native id",
                                         "Session ID",
                                         "URET version",
                                         "URET machine id",
                                         "App name",
                                         "App version major",
                                         "App version minor",
                                         "App version micro",
                                         "App version build",
                                         "App flavour",
                                         "OS name",
                                         "OS version major",
                                         "OS version minor",
                                         "OS version micro",
                                         "OS version build",
                                         "Device type",
                                         "Model identifier",
                                         "OS architecture",
                                         "App architecture",
                                         "CPU name",
                                         "CPU speed (MHz)",
                                         "CPU packs",
                                         "CPU physical cores",
                                         "CPU logical cores",
                                         "RAM size (MiB)",
                                         "GPU count",
                                         "GPU names",
                                         "GPU memory sizes (MiB)",
                                         "OpenGL version major",
                                         "OpenGL version minor",
                                         "Disk count",
                                         "Disk free (GiB)",
                                         "Disk total (GiB)"};

const PropertyValue& rowValue(const std::vector<std::pair<std::string, PropertyValue>>& rows,
                              const std::string& name) {
    for (const auto& [rowName, value] : rows)
        if (rowName == name) return value;
    static const PropertyValue none;
    ADD_FAILURE() << "no row " << name;
    return none;
}

template <typename T>
T rowAs(const std::vector<std::pair<std::string, PropertyValue>>& rows, const std::string& name) {
    const T* value = boost::get<T>(&rowValue(rows, name));
    EXPECT_NE(value, nullptr) << name << " has another kind";
    return value ? *value : T{};
}

// The system information is detected once per process; detecting it before any test points OV_SYSFS at a
// fixture keeps the running machine's values, whatever order the tests run in.
class RealSystemInformation : public ::testing::Environment {
public:
    void SetUp() override {
        namespace SI = OV::GP::SystemInfo;
        SI::refreshOsVersion();
        SI::detectProcessors();
        SI::detectMemory();
        SI::detectDeviceType();
        if (SI::gpuNames().empty()) SI::detectGraphicsAdapters();
    }
};
const auto* const realSystemInformation = ::testing::AddGlobalTestEnvironment(new RealSystemInformation);

class SuperProperties : public ClientSessionTest {
protected:
    void SetUp() override {
        ClientSessionTest::SetUp();
        setenv("OV_FOLDER_PUBLIC_DOCUMENTS", (folder.path() / "public").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("OV_FOLDER_PUBLIC_DOCUMENTS");
        ClientSessionTest::TearDown();
    }
};

TEST_F(SuperProperties, RowsComeInOrderWithTheVersionAndMode) {
    const auto rows = superPropertyRows(OV::GP::Version(1, 7, 3, 9), 0);
    std::vector<std::string> names{"time"};
    for (const auto& row : rows)
        names.push_back(row.first);
    EXPECT_EQ(names, kNames);
    EXPECT_EQ(rowAs<int64_t>(rows, "App version major"), 1);
    EXPECT_EQ(rowAs<int64_t>(rows, "App version minor"), 7);
    EXPECT_EQ(rowAs<int64_t>(rows, "App version micro"), 3);
    EXPECT_EQ(rowAs<int64_t>(rows, "App version build"), 9);
    EXPECT_EQ(rowAs<std::string>(rows, "App name"), "Orvalis");
    EXPECT_EQ(rowAs<std::string>(rows, "URET version"), "1.3.4");
    EXPECT_EQ(rowAs<std::string>(rows, "OS name"), "linux");
    EXPECT_EQ(rowAs<int64_t>(rows, "OpenGL version major"), 2);
    EXPECT_EQ(rowAs<int64_t>(rows, "OpenGL version minor"), 0);
    const int64_t session = rowAs<int64_t>(rows, "Session ID");
    EXPECT_GE(session, 0);
    EXPECT_LE(session, int64_t{0xFFFFFFFF});

    struct ModeCase {
        int32_t mode;
        const char* flavour;
    };
    for (const ModeCase& c : {ModeCase{0, "Productive"}, {1, "Beta"}, {2, "Test"}, {7, ""}, {-1, ""}})
        EXPECT_EQ(rowAs<std::string>(superPropertyRows(OV::GP::Version(), c.mode), "App flavour"), c.flavour)
            << c.mode;
}

TEST_F(SuperProperties, SystemValuesAgreeWithTheSystem) {
    const auto rows = superPropertyRows(OV::GP::Version(), 0);
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const std::string release = names.release;
    const std::string stated = std::to_string(rowAs<int64_t>(rows, "OS version major")) + "." +
                               std::to_string(rowAs<int64_t>(rows, "OS version minor")) + "." +
                               std::to_string(rowAs<int64_t>(rows, "OS version micro"));
    EXPECT_EQ(release.rfind(stated, 0), 0u) << release << " vs " << stated;
    EXPECT_EQ(rowAs<int64_t>(rows, "OS version build"), 0);
    const std::string ram =
        RegistryTestTools::commandOutput("awk '/^MemTotal:/ {print int($2 / 1024)}' /proc/meminfo");
    EXPECT_EQ(std::to_string(rowAs<int64_t>(rows, "RAM size (MiB)")) + "\n", ram);
    EXPECT_EQ(std::to_string(rowAs<int64_t>(rows, "CPU logical cores")) + "\n",
              RegistryTestTools::commandOutput("getconf _NPROCESSORS_ONLN"));
    const std::string machine = names.machine;
    if (machine == "x86_64") {
        EXPECT_EQ(rowAs<std::string>(rows, "OS architecture"), "x64");
        EXPECT_EQ(rowAs<std::string>(rows, "App architecture"), "x64");
    }
    const PropertyList gpuNames = rowAs<PropertyList>(rows, "GPU names");
    EXPECT_EQ(rowAs<int64_t>(rows, "GPU count"), static_cast<int64_t>(gpuNames.size()));
    EXPECT_EQ(rowAs<PropertyList>(rows, "GPU memory sizes (MiB)").size(), gpuNames.size());
    const std::string kind = rowAs<std::string>(rows, "Hashing");
    EXPECT_EQ(kind, "machine"); // the test hives hold no user name
    EXPECT_EQ(rowAs<std::string>(rows, "distinct_id").size(), 67u);
    EXPECT_EQ(rowAs<std::string>(rows, "URET machine id").size(), 36u);
}

TEST_F(SuperProperties, NativeIdComesFromTheSharedTrackingFile) {
    struct Case {
        const char* content; // nullptr: no file
        const char* nativeId;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"{\"native-id\": \"a1b2-c3\"}", "a1b2-c3"},
        {"{\"native-id\": 5}", ""},
        {"{\"other\": \"x\"}", ""},
        {"[\"native-id\"]", ""},
        {"{\"native-id\": \"unterminated", ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder.path() / "public" / "Orvalis" / "tracking.json");
        if (c.content) folder.write("public/Orvalis/tracking.json", c.content);
        EXPECT_EQ(readNativeId(), c.nativeId) << (c.content ? c.content : "no file");
    }
    folder.write("public/Orvalis/tracking.json", "{\"native-id\": \"N-1\"}");
    EXPECT_EQ(rowAs<std::string>(superPropertyRows(OV::GP::Version(), 0), "URET native id"), "N-1");
}

TEST_F(SuperProperties, OnlyFixedDrivesCountTowardsTheDisks) {
    using OV::GP::DriveInfo;
    struct Case {
        int32_t type;
        uint64_t freeKiB, totalKiB;
    };
    const struct {
        const char* name;
        std::vector<Case> drives;
        int64_t count;
        double freeGiB, totalGiB;
    } cases[] = {
        // 10^12 free bytes are 976,562,500 KiB.
        {"one fixed drive",
         {{DriveInfo::kindFixed, 976562500, 1953125000}},
         1,
         931.32257461547852,
         1862.6451492309570},
        {"optical, removable, network and floppy",
         {{DriveInfo::kindOptical, 0, 700000},
          {DriveInfo::kindRemovable, 1000, 2000},
          {DriveInfo::kindNetwork, 0, 1 << 30},
          {DriveInfo::kindFloppy, 1, 1440},
          {DriveInfo::kindFixed | DriveInfo::kindRemovable, 5, 5}},
         0,
         0.0,
         0.0},
        {"two fixed drives",
         {{DriveInfo::kindFixed, 1 << 20, 2 << 20}, {DriveInfo::kindFixed, 1 << 19, 1 << 20}},
         2,
         1.5,
         3.0},
    };
    for (const auto& c : cases) {
        DiskTotals totals;
        for (const Case& d : c.drives)
            totals.add(d.type, d.freeKiB, d.totalKiB);
        EXPECT_EQ(totals.count, c.count) << c.name;
        EXPECT_NEAR(totals.freeGiB, c.freeGiB, 1e-9) << c.name;
        EXPECT_NEAR(totals.totalGiB, c.totalGiB, 1e-9) << c.name;
    }
}

TEST_F(SuperProperties, TheDriveListGivesTheDiskRows) {
    using DriveTestSupport::FakeMachine;
    std::string data;
    {
        FakeMachine machine;
        data = machine.mountPoint("data");
        machine.setTable(FakeMachine::line(1, "8:1", data, "ext4") +
                         FakeMachine::line(2, "11:0", machine.mountPoint("cd"), "iso9660") +
                         FakeMachine::line(3, "0:40", machine.mountPoint("net"), "nfs4"));
        {
            std::lock_guard lock(OV::GP::driveListMutex());
            OV::GP::scanDrives();
        }
        const auto rows = superPropertyRows(OV::GP::Version(), 0);
        struct statvfs fs {};
        ASSERT_EQ(statvfs(data.c_str(), &fs), 0);
        EXPECT_EQ(rowAs<int64_t>(rows, "Disk count"), 1);
        const double total = std::ldexp(static_cast<double>(uint64_t{fs.f_blocks} * fs.f_frsize / 1024), -20);
        EXPECT_DOUBLE_EQ(rowAs<double>(rows, "Disk total (GiB)"), total);
        const double free = std::ldexp(static_cast<double>(uint64_t{fs.f_bfree} * fs.f_frsize / 1024), -20);
        EXPECT_NEAR(rowAs<double>(rows, "Disk free (GiB)"), free, 0.5); // other programs write meanwhile
    }
    std::lock_guard lock(OV::GP::driveListMutex());
    OV::GP::scanDrives();
}

TEST_F(SuperProperties, OneUploadCarriesThemAll) {
    startServers();
    Client::initialize("Halvion", OV::GP::Version(1, 7, 0, 0), 0, true);
    web::json::value start;
    ASSERT_TRUE(eventually([&] {
        for (const auto& batch : batches())
            if (batch.is_array() && batch.size() > 0) start = batch.at(0);
        return !start.is_null();
    }));
    const auto& properties = start.at("properties");
    for (const std::string& name : kNames)
        EXPECT_TRUE(properties.has_field(name)) << name;
    EXPECT_EQ(properties.at("App flavour").as_string(), "Productive");
    EXPECT_EQ(properties.at("App version minor").as_number().to_int64(), 7);
    EXPECT_EQ(properties.at("OS name").as_string(), "linux");
    EXPECT_EQ(properties.at("GPU names").is_array(), true);
    EXPECT_NEAR(static_cast<double>(properties.at("time").as_number().to_int64()),
                static_cast<double>(std::time(nullptr)), 60.0);
}

} // namespace
