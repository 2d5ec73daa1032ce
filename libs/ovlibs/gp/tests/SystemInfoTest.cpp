// Tests of the system information: the feature bits and brand text decoded from scripted processor
// answers, the name tables, and the running machine's values against /proc/cpuinfo, uname and getconf.
#include "gp/SystemInfo_GP.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

using namespace OV::GP;
using namespace OV::GP::SystemInfo;
using OV::PLATFORM::CpuidRegisters;

// A processor that answers the given leaves and zero for any other.
class ScriptedCpu {
public:
    // A second call for the same number replaces the first answer. Returning the object lets the
    // tests chain their leaves.
    ScriptedCpu& leaf(uint32_t number, CpuidRegisters registers) {
        leaves_[number] = registers;
        return *this;
    }
    // The 12 vendor bytes go to EBX, EDX and ECX, in that order.
    ScriptedCpu& vendor(const std::string& text, uint32_t highestLeaf) {
        // The highest standard leaf goes to EAX. The text must hold at least 12 bytes, as the
        // copies read that many: "GenuineIntel" becomes "Genu" in EBX, "ineI" in EDX and "ntel" in
        // ECX.
        CpuidRegisters registers{highestLeaf, 0, 0, 0};
        std::memcpy(&registers.ebx, text.data(), 4);
        std::memcpy(&registers.edx, text.data() + 4, 4);
        std::memcpy(&registers.ecx, text.data() + 8, 4);
        return leaf(0, registers);
    }
    // The 48 brand bytes in leaves 0x80000002 to 0x80000004.
    ScriptedCpu& brand(const std::string& bytes) {
        // Zero-filled, so a shorter text is followed by NULs, while a text of 48 bytes has no
        // terminator at all.
        char padded[48] = {};
        std::memcpy(padded, bytes.data(), std::min<size_t>(bytes.size(), 48));
        // Sixteen bytes per leaf in the order EAX, EBX, ECX, EDX, unlike the vendor text. Byte 20,
        // for example, is the first byte of EBX in leaf 0x80000003.
        for (uint32_t i = 0; i < 3; ++i) {
            CpuidRegisters registers;
            std::memcpy(&registers.eax, padded + 16 * i, 4);
            std::memcpy(&registers.ebx, padded + 16 * i + 4, 4);
            std::memcpy(&registers.ecx, padded + 16 * i + 8, 4);
            std::memcpy(&registers.edx, padded + 16 * i + 12, 4);
            leaf(0x80000002 + i, registers);
        }
        return *this;
    }
    // The returned function refers to this object instead of copying the leaves, so the
    // ScriptedCpu must outlive it.
    DETAIL::CpuidFunction function() const {
        return [this](uint32_t number) {
            const auto found = leaves_.find(number);
            return found != leaves_.end() ? found->second : CpuidRegisters{};
        };
    }

private:
    std::map<uint32_t, CpuidRegisters> leaves_;
};

// The leaf 1 bits of the eight base features: MMX, SSE and SSE2 here, then SSE3, SSSE3, SSE4.1,
// SSE4.2 and AVX in the ECX mask.
constexpr uint32_t kAllLeaf1Edx = (1u << 23) | (1u << 25) | (1u << 26);
constexpr uint32_t kAllLeaf1Ecx = (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20) | (1u << 28);
constexpr uint32_t kAmdExtras = kFeature3DNowExt | kFeatureSSE4a;
// XCR0 with the SSE, AVX, opmask and both ZMM state components saved by the system.
constexpr uint64_t kAllState = 0xE7;

TEST(CpuFeatures, DecodeEachBitFromItsLeaf) {
    struct Bit {
        bool edx;
        int index;
        uint32_t feature;
    };
    const Bit bits[] = {{true, 23, kFeatureMMX},    {true, 25, kFeatureSSE},   {true, 26, kFeatureSSE2},
                        {false, 0, kFeatureSSE3},   {false, 9, kFeatureSSSE3}, {false, 19, kFeatureSSE41},
                        {false, 20, kFeatureSSE42}, {false, 28, kFeatureAVX}};
    // One bit is set per pass and the whole result is compared, so a bit that is read from the
    // wrong register or sets a second feature fails.
    for (const Bit& b : bits) {
        SCOPED_TRACE(b.feature);
        ScriptedCpu cpu;
        cpu.vendor("GenuineIntel", 1).leaf(1, {0, 0, b.edx ? 0u : 1u << b.index, b.edx ? 1u << b.index : 0u});
        EXPECT_EQ(DETAIL::decodeCpuFeatures(cpu.function(), kAllState), b.feature);
    }
}

TEST(CpuFeatures, TheAmdExtrasNeedTheAmdVendorAndAnExtendedRange) {
    struct Case {
        const char* vendor;
        uint32_t highestExtended;
        uint32_t extras;
    };
    // Leaf 0x80000001 carries both extra bits in every row. What differs is the vendor and the
    // highest extended leaf; with 0 there, the leaf lies outside the range and must not count,
    // even for AuthenticAMD.
    const Case cases[] = {
        {"AuthenticAMD", 0x80000008, kAmdExtras},
        {"GenuineIntel", 0x80000008, 0},
        {"HygonGenuine", 0x80000008, 0},
        {"AuthenticAMD", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        ScriptedCpu cpu;
        cpu.vendor(c.vendor, 1)
            .leaf(1, {0, 0, kAllLeaf1Ecx, kAllLeaf1Edx})
            .leaf(0x80000000, {c.highestExtended, 0, 0, 0})
            .leaf(0x80000001, {0, 0, 1u << 6, 1u << 30});
        EXPECT_EQ(DETAIL::decodeCpuFeatures(cpu.function(), kAllState) & kAmdExtras, c.extras);
        // 0x3BB has eight bits set, one for each base feature, and they must come through whatever
        // the vendor.
        EXPECT_EQ(DETAIL::decodeCpuFeatures(cpu.function(), kAllState) & ~kAmdExtras, 0x3BBu);
    }
}

// The wide sets come from leaf 7 (and FMA from leaf 1), and only when the system saves their registers: an
// AVX-512 processor under a system that saves the 256-bit state alone answers up to AVX2.
TEST(CpuFeatures, TheWideSetsNeedTheirLeafBitsAndTheSavedState) {
    constexpr uint32_t kAvx = 1u << 28, kFma = 1u << 12;
    // EBX bits of leaf 7: 5 is AVX2, 16 is AVX-512F, 17 is DQ, 30 is BW and 31 is VL.
    constexpr uint32_t kLeaf7All = (1u << 5) | (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);
    constexpr uint32_t kAvx512All = kFeatureAVX512F | kFeatureAVX512DQ | kFeatureAVX512BW | kFeatureAVX512VL;
    // Plain AVX is left out of this mask, so the rows need not list it although most of them set
    // its bit.
    constexpr uint32_t kWide = kFeatureAVX2 | kFeatureFMA | kAvx512All;
    struct Case {
        const char* name;
        uint32_t highestLeaf;
        uint32_t leaf1Ecx;
        uint32_t leaf7Ebx;
        uint64_t state;
        uint32_t wide;
    };
    // State 0x07 covers x87, SSE and AVX; 0xC7 adds both ZMM parts but lacks bit 5, the opmask, so
    // AVX-512 still goes while AVX2 and FMA stay. The subsets count only together with AVX-512F,
    // and a missing AVX bit takes FMA and the leaf 7 sets with it. In the last row leaf 7 is
    // scripted but above the highest leaf, so the decoder has to check the range itself; FMA
    // survives because it comes from leaf 1.
    const Case cases[] = {
        {"everything", 7, kAvx | kFma, kLeaf7All, kAllState, kWide},
        {"AVX2 and FMA only", 7, kAvx | kFma, 1u << 5, kAllState, kFeatureAVX2 | kFeatureFMA},
        {"AVX-512F alone", 0x16, kAvx, 1u << 16, kAllState, kFeatureAVX512F},
        {"the subsets without AVX-512F", 7, kAvx, (1u << 17) | (1u << 30) | (1u << 31), kAllState, 0},
        {"256-bit state only", 7, kAvx | kFma, kLeaf7All, 0x07, kFeatureAVX2 | kFeatureFMA},
        {"ZMM state without opmask", 7, kAvx | kFma, kLeaf7All, 0xC7, kFeatureAVX2 | kFeatureFMA},
        {"no saved state", 7, kAvx | kFma, kLeaf7All, 0, 0},
        {"no AVX bit", 7, kFma, kLeaf7All, kAllState, 0},
        {"leaf 7 beyond the highest leaf", 6, kAvx | kFma, kLeaf7All, kAllState, kFeatureFMA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedCpu cpu;
        cpu.vendor("GenuineIntel", c.highestLeaf)
            .leaf(1, {0, 0, c.leaf1Ecx, 0})
            .leaf(7, {0, c.leaf7Ebx, 0, 0});
        EXPECT_EQ(DETAIL::decodeCpuFeatures(cpu.function(), c.state) & kWide, c.wide);
    }
}

TEST(CpuFeatures, NoStandardLeafGivesNoBits) {
    ScriptedCpu cpu;
    // Leaf 1 is filled, but the highest leaf is 0, so its bits must be ignored.
    cpu.vendor("GenuineIntel", 0).leaf(1, {0, 0, kAllLeaf1Ecx, kAllLeaf1Edx});
    EXPECT_EQ(DETAIL::decodeCpuFeatures(cpu.function(), kAllState), 0u);
}

TEST(CpuName, TrimsThe48BytesAndCutsAtTheFirstNul) {
    struct Case {
        std::string bytes;
        uint32_t highestExtended;
        std::string name;
    };
    // Trimming covers the full 48 bytes and comes before the cut at the NUL. The Ryzen text is 35
    // characters plus 13 blanks, so its blanks are at the very end and go. The Intel text is
    // followed by NULs, which stop the trimming from the right, so its trailing blanks stay. The
    // highest extended leaf must reach 0x80000004; with 0x80000003 the name is empty.
    const Case cases[] = {
        {"  Intel(R) Core(TM) i7  ", 0x80000008, "Intel(R) Core(TM) i7  "},
        {"AMD Ryzen 9 7950X 16-Core Processor" + std::string(13, ' '), 0x80000008,
         "AMD Ryzen 9 7950X 16-Core Processor"},
        {"\t\vname\n", 0x80000004, "name\n"},
        {"", 0x80000008, ""},
        {"Some CPU", 0x80000003, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ScriptedCpu cpu;
        cpu.leaf(0x80000000, {c.highestExtended, 0, 0, 0}).brand(c.bytes);
        EXPECT_EQ(DETAIL::decodeCpuName(cpu.function()), c.name);
    }
}

TEST(SystemInfoNames, CodesOutsideTheTablesAreUnknown) {
    const std::pair<int32_t, const char*> architectures[] = {
        {0, "unknown"}, {1, "ia32"}, {2, "x64"}, {3, "armv7"}, {4, "armv8"}, {7, "unknown"}, {-1, "unknown"}};
    for (const auto& [code, name] : architectures)
        EXPECT_EQ(architectureName(code), name) << code;
    const std::pair<int32_t, const char*> devices[] = {
        {0, "unknown"}, {1, "Desktop"}, {2, "Laptop"}, {3, "Mobile"}, {4, "unknown"}};
    for (const auto& [code, name] : devices)
        EXPECT_EQ(deviceTypeName(code), name) << code;
    EXPECT_EQ(openGLVersion(), (std::pair<uint32_t, uint32_t>{2, 0}));
}

std::string commandOutput(const std::string& command) {
    // The command runs through the shell, so pipes work in it. The pointer closes the stream on
    // return; if popen fails, it is null and the result is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[512];
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        out += buffer;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

TEST(SystemInfoOfThisMachine, AgreesWithTheSystemsOwnTools) {
    ASSERT_TRUE(initialize());
    // Flags as the kernel lists them for the first processor.
    std::istringstream flagList(commandOutput("grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2"));
    // Whole words are compared, as a plain text search would find "sse" inside "ssse3".
    std::set<std::string> flags;
    for (std::string flag; flagList >> flag;)
        flags.insert(flag);
    // The kernel's names differ from the usual ones in places: SSE3 is listed as "pni".
    const std::pair<const char*, uint32_t> named[] = {
        {"mmx", kFeatureMMX},
        {"sse", kFeatureSSE},
        {"sse2", kFeatureSSE2},
        {"pni", kFeatureSSE3},
        {"ssse3", kFeatureSSSE3},
        {"sse4_1", kFeatureSSE41},
        {"sse4_2", kFeatureSSE42},
        // The kernel lists the wide sets only when it saves their registers, as the bits require.
        {"avx2", kFeatureAVX2},
        {"fma", kFeatureFMA},
        {"avx512f", kFeatureAVX512F},
        {"avx512dq", kFeatureAVX512DQ},
        {"avx512bw", kFeatureAVX512BW},
        {"avx512vl", kFeatureAVX512VL}};
    // Checked in both directions: a feature bit without its kernel flag fails just like a flag
    // without its bit.
    for (const auto& [flag, bit] : named)
        EXPECT_EQ((cpuFeatures() & bit) != 0, flags.count(flag) != 0) << flag;

    const std::string release = commandOutput("uname -r");
    const Version version = osVersion();
    // rfind with position 0 tests for a prefix. The closing dot matters: without it, version 6.1
    // would also match a release 6.10.
    EXPECT_EQ(release.rfind(std::to_string(version.major) + "." + std::to_string(version.minor) + ".", 0), 0u)
        << release;
    EXPECT_EQ(version.build, 0u);
    EXPECT_EQ(osMajorVersion(), version.major);
    EXPECT_EQ(osMinorVersion(), version.minor);
    if (commandOutput("uname -m") == "x86_64") {
        EXPECT_EQ(architectureName(architectureCode()), "x64");
    }

    std::string model = commandOutput("grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2-");
    // cut leaves the blank after the colon in place, and commandOutput trims the end only.
    model.erase(0, model.find_first_not_of(' '));
    std::string name = cpuName();
    // For a name of blanks alone the search gives npos, and npos + 1 is 0, so everything is
    // erased.
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(name, model);
    // The count is of processors online now, which can be lower than the number configured.
    EXPECT_EQ(std::to_string(cpuLogicalCount()), commandOutput("getconf _NPROCESSORS_ONLN"));
    EXPECT_GE(cpuCoreCount(), cpuPackageCount());
    EXPECT_GE(cpuPackageCount(), 1u);
    EXPECT_GT(installedMemoryBytes(), 0u);
    EXPECT_EQ(installedMemoryBytes() % 1024, 0u);
}

TEST(SystemInfoOfThisMachine, DeviceTypeIsUnknownUntilDetected) {
    // These two checks hold only while nothing in the process has called detectDeviceType, so a
    // test that calls it must not run earlier.
    EXPECT_EQ(deviceTypeName(deviceType()), "unknown");
    EXPECT_EQ(modelIdentifier(), "");
    detectDeviceType();
    bool portable = false;
    // The hints are read here directly and compared with what the detection stored. If they can't
    // be read, the type must still be 0.
    if (OV::PLATFORM::readPortableHints(OV::PLATFORM::sysfsRoot(), portable)) {
        EXPECT_EQ(deviceTypeName(deviceType()), portable ? "Laptop" : "Desktop");
        EXPECT_EQ(modelIdentifier(), computerProductText());
    } else {
        EXPECT_EQ(deviceType(), 0);
    }
    std::string vendor, product;
    const bool hasFirmwareNames = OV::PLATFORM::readProductNames(OV::PLATFORM::sysfsRoot(), vendor, product);
    EXPECT_EQ(computerProductText(), hasFirmwareNames ? vendor + " " + product : std::string("unknown"));
}

TEST(SystemInfoOfThisMachine, GraphicsAdaptersAppendOnEachDetection) {
    // The adapter lists are shared by the whole process and may already hold entries, so the test
    // counts differences instead of totals.
    const size_t before = gpuNames().size();
    detectGraphicsAdapters();
    const size_t found = gpuNames().size() - before;
    detectGraphicsAdapters();
    // Nothing is cleared or merged between detections: the same adapters are added again, so a
    // caller who wants each one once must detect once.
    EXPECT_EQ(gpuNames().size(), before + 2 * found);
    EXPECT_EQ(gpuMemoryBytes().size(), gpuNames().size());
}

} // namespace
