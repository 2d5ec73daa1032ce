// Tests of the Linux system queries over /proc and /sys fixtures, and against the running system where
// an independent answer exists (getconf, uname).
#include "platform/sysinfo/SystemQueries.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace OV::PLATFORM;

using OV::TESTING::TempFolder;

std::string commandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[256];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        out += buffer;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

TEST(KernelRelease, ParsesTheLeadingNumbers) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t major, minor, patch;
    };
    const Case cases[] = {
        {"6.1.0-18-amd64", true, 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", true, 5, 15, 153},
        {"6.8", true, 6, 8, 0},
        {"4", true, 4, 0, 0},
        {"6.x", true, 6, 0, 0},
        {"", false, 0, 0, 0},
        {"linux", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KernelRelease release;
        EXPECT_EQ(parseKernelRelease(c.text, release), c.ok);
        EXPECT_EQ(release.major, c.major);
        EXPECT_EQ(release.minor, c.minor);
        EXPECT_EQ(release.patch, c.patch);
    }
}

TEST(KernelRelease, MatchesUname) {
    KernelRelease release;
    ASSERT_TRUE(readKernelRelease(release));
    EXPECT_EQ(release.machine, commandOutput("uname -m"));
    const std::string text = commandOutput("uname -r");
    EXPECT_EQ(text.rfind(std::to_string(release.major) + "." + std::to_string(release.minor), 0), 0u) << text;
}

// A processor folder as the kernel lays it out; online is "" for the boot processor, which has no switch.
void addCpu(const TempFolder& sys, int number, int package, int core, const std::string& online = "") {
    const std::string cpu = "devices/system/cpu/cpu" + std::to_string(number);
    sys.write(cpu + "/topology/physical_package_id", std::to_string(package) + "\n");
    sys.write(cpu + "/topology/core_id", std::to_string(core) + "\n");
    sys.write(cpu + "/topology/die_id", "0\n");
    if (!online.empty()) sys.write(cpu + "/online", online + "\n");
}

TEST(ProcessorTopology, CountsPackagesCoresAndThreads) {
    TempFolder sys;
    // Two packages of 8 cores with two threads each; the kernel numbers siblings 16 apart.
    for (int package = 0; package < 2; ++package)
        for (int thread = 0; thread < 2; ++thread)
            for (int core = 0; core < 8; ++core)
                addCpu(sys, package * 16 + thread * 8 + core, package, core,
                       package == 0 && thread == 0 && core == 0 ? "" : "1");
    // Not processors: the kernel's other entries in that folder.
    sys.write("devices/system/cpu/cpufreq/boost", "1\n");
    sys.write("devices/system/cpu/online", "0-31\n");
    ProcessorTopology topology;
    ASSERT_TRUE(readProcessorTopology(sys.path(), topology));
    EXPECT_EQ(topology.packages, 2u);
    EXPECT_EQ(topology.cores, 16u);
    EXPECT_EQ(topology.logical, 32u);
}

TEST(ProcessorTopology, SkipsOfflineProcessorsAndFailsWithoutAny) {
    TempFolder sys;
    addCpu(sys, 0, 0, 0);
    addCpu(sys, 1, 0, 1, "1");
    addCpu(sys, 2, 0, 2, "0");
    ProcessorTopology topology;
    ASSERT_TRUE(readProcessorTopology(sys.path(), topology));
    EXPECT_EQ(topology.logical, 2u);
    EXPECT_EQ(topology.cores, 2u);
    EXPECT_EQ(topology.packages, 1u);

    TempFolder empty;
    EXPECT_FALSE(readProcessorTopology(empty.path(), topology));
    EXPECT_EQ(topology.logical, 0u);
}

TEST(ProcessorTopology, OnTheRunningSystemMatchesGetconf) {
    ProcessorTopology topology;
    ASSERT_TRUE(readProcessorTopology("/sys", topology));
    EXPECT_EQ(std::to_string(topology.logical), commandOutput("getconf _NPROCESSORS_ONLN"));
    EXPECT_GE(topology.cores, topology.packages);
    EXPECT_GE(topology.logical, topology.cores);
}

TEST(ProcessorSpeed, PrefersTheHighestClockThenTheStatedOne) {
    TempFolder root;
    root.write("cpuinfo", "processor\t: 0\nmodel name\t: Test CPU\ncpu MHz\t\t: 2893.612\n\nprocessor\t: 1\n"
                          "cpu MHz\t\t: 1200.000\n");
    EXPECT_EQ(readProcessorMaxMHz(root.path() / "sys", root.path() / "cpuinfo"), 2894u);
    root.write("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "4700000\n");
    EXPECT_EQ(readProcessorMaxMHz(root.path() / "sys", root.path() / "cpuinfo"), 4700u);
    EXPECT_EQ(readProcessorMaxMHz(root.path() / "none", root.path() / "none"), 0u);
}

TEST(Memory, ReadsMemTotalInBytes) {
    TempFolder root;
    root.write("meminfo", "MemTotal:       16318480 kB\nMemFree:         1234 kB\n");
    EXPECT_EQ(readMemoryBytes(root.path() / "meminfo"), 16318480ull * 1024);
    root.write("meminfo", "MemFree:         1234 kB\n");
    EXPECT_EQ(readMemoryBytes(root.path() / "meminfo"), 0u);
    EXPECT_EQ(readMemoryBytes(root.path() / "missing"), 0u);
    EXPECT_GT(readMemoryBytes("/proc/meminfo"), 0u);
}

TEST(PortableHints, BatteriesOfTheSystemOrALidMakeAPortable) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        bool answered;
        bool portable;
    };
    const std::vector<Case> cases = {
        {"no power-supply class", {}, false, false},
        {"mains only", {{"class/power_supply/AC/type", "Mains\n"}}, true, false},
        {"system battery",
         {{"class/power_supply/BAT0/type", "Battery\n"}, {"class/power_supply/BAT0/scope", "System\n"}},
         true,
         true},
        {"battery without scope", {{"class/power_supply/BAT1/type", "Battery\n"}}, true, true},
        {"mouse battery",
         {{"class/power_supply/hidpp_battery_0/type", "Battery\n"},
          {"class/power_supply/hidpp_battery_0/scope", "Device\n"}},
         true,
         false},
        {"lid switch",
         {{"class/power_supply/AC/type", "Mains\n"}, {"bus/acpi/devices/PNP0C0D:00/status", "15\n"}},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder sys;
        for (const auto& [file, text] : c.files)
            sys.write(file, text);
        bool portable = true;
        EXPECT_EQ(readPortableHints(sys.path(), portable), c.answered);
        EXPECT_EQ(portable, c.portable);
    }
}

TEST(ProductNames, ReadsTheFirmwareNames) {
    TempFolder sys;
    std::string vendor = "x", name = "y";
    EXPECT_FALSE(readProductNames(sys.path(), vendor, name));
    EXPECT_EQ(vendor, "");
    EXPECT_EQ(name, "");
    sys.write("class/dmi/id/product_name", "ThinkPad X1 Carbon  \n");
    EXPECT_TRUE(readProductNames(sys.path(), vendor, name));
    EXPECT_EQ(vendor, "");
    EXPECT_EQ(name, "ThinkPad X1 Carbon");
    sys.write("class/dmi/id/sys_vendor", "LENOVO\n");
    EXPECT_TRUE(readProductNames(sys.path(), vendor, name));
    EXPECT_EQ(vendor, "LENOVO");
}

TEST(MachineIdentity, ReadsTheSystemUuid) {
    TempFolder sys;
    EXPECT_EQ(readSystemUuid(sys.path()), "");
    sys.write("class/dmi/id/product_uuid", "4C4C4544-0042-3510-8052-B4C04F4E3732\n");
    EXPECT_EQ(readSystemUuid(sys.path()), "4C4C4544-0042-3510-8052-B4C04F4E3732");
}

TEST(MachineIdentity, TheFirstWholeDiskGivesTheSerial) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files; // relative to block/, content
        const char* serial;
    };
    const Case cases[] = {
        {"no disks", {}, ""},
        {"virtual devices only", {{"loop0/size", "0"}, {"zram0/size", "0"}}, ""},
        {"nvme serial on the device",
         {{"loop0/size", "0"}, {"nvme0n1/device/serial", "  S4EWNX0R123456  \n"}},
         "S4EWNX0R123456"},
        {"name order decides", {{"sdb/device/serial", "B"}, {"sda/device/serial", "A"}}, "A"},
        {"serial on the block device", {{"sda/device/model", "X"}, {"sda/serial", "WD-123\n"}}, "WD-123"},
        {"first disk without serial", {{"sda/device/model", "X"}, {"sdb/device/serial", "B"}}, ""},
    };
    for (const Case& c : cases) {
        TempFolder sys;
        std::filesystem::create_directories(sys.path() / "block");
        for (const auto& [file, content] : c.files)
            sys.write(std::string("block/") + file, content);
        EXPECT_EQ(readFirstDiskSerial(sys.path()), c.serial) << c.name;
    }
}

TEST(GraphicsDevices, NamesCardsFromThePciDatabase) {
    TempFolder root;
    root.write("pci.ids", "# comment\n"
                          "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                          "\t73bf  Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]\n"
                          "\t\t1002 0e3a  Radeon RX 6900 XT\n"
                          "8086  Intel Corporation\n"
                          "\t9a49  TigerLake-LP GT2 [Iris Xe Graphics]\n"
                          "C 03  Display controller\n");
    root.write("sys/class/drm/card0/device/vendor", "0x8086\n");
    root.write("sys/class/drm/card0/device/device", "0x9a49\n");
    root.write("sys/class/drm/card1/device/vendor", "0x1002\n");
    root.write("sys/class/drm/card1/device/device", "0x73bf\n");
    root.write("sys/class/drm/card1/device/mem_info_vram_total", "17163091968\n");
    root.write("sys/class/drm/card10/device/vendor", "0x10de\n");
    root.write("sys/class/drm/card10/device/device", "0x2684\n");
    root.write("sys/class/drm/card1-DP-1/status", "connected\n");
    root.write("sys/class/drm/renderD128/dev", "226:128\n");
    std::filesystem::create_directories(root.path() / "sys/class/drm/card2/device");
    std::filesystem::create_directories(root.path() / "sys/bus/drivers/virtio_gpu");
    std::filesystem::create_directory_symlink(root.path() / "sys/bus/drivers/virtio_gpu",
                                              root.path() / "sys/class/drm/card2/device/driver");

    const std::vector<GraphicsDevice> devices =
        readGraphicsDevices(root.path() / "sys", {root.path() / "missing.ids", root.path() / "pci.ids"});
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].name, "Intel Corporation TigerLake-LP GT2 [Iris Xe Graphics]");
    EXPECT_EQ(devices[0].memoryBytes, 0u);
    EXPECT_EQ(devices[1].name,
              "Advanced Micro Devices, Inc. [AMD/ATI] Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]");
    EXPECT_EQ(devices[1].memoryBytes, 17163091968ull);
    EXPECT_EQ(devices[2].name, "virtio_gpu");
    EXPECT_EQ(devices[3].name, "PCI 10de:2684");
}

TEST(Privileges, FollowTheEffectiveUser) {
    EXPECT_EQ(processIsPrivileged(), ::geteuid() == 0);
}

TEST(Cpuid, TheVendorLeafNamesAKnownVendor) {
#if defined(__x86_64__) || defined(__i386__)
    const CpuidRegisters leaf0 = cpuid(0);
    EXPECT_GE(leaf0.eax, 1u);
    char vendor[13] = {};
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    const std::string cpuinfo = commandOutput("grep -m1 '^vendor_id' /proc/cpuinfo");
    EXPECT_NE(cpuinfo.find(vendor), std::string::npos) << cpuinfo;
#else
    GTEST_SKIP() << "no identification instruction on this processor";
#endif
}

} // namespace
