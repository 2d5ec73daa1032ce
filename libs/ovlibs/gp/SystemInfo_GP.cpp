// System information over the platform's queries, cached for the process.
#include "gp/SystemInfo_GP.h"

#include <array>
#include <cctype>
#include <cstring>
#include <mutex>

namespace OV::GP::SystemInfo {

namespace {

// The one cache behind all functions here, guarded by its mutex. The mutex is recursive because
// installedMemoryBytes calls detectMemory while already holding it. The Done flags are separate
// from the values since 0 or an empty string is also what a failed query leaves. A version of all
// zeros plays that role for osVersion.
struct State {
    std::recursive_mutex mutex;
    uint32_t features = 0;
    Version osVersion;
    uint32_t osMajor = 0;
    uint32_t osMinor = 0;
    int32_t architecture = 0;

    bool processorsDone = false;
    uint32_t packages = 0;
    uint32_t cores = 0;
    uint32_t logical = 0;
    std::string cpuName;
    uint32_t cpuMHz = 0;

    bool deviceTypeDone = false;
    int32_t deviceType = 0;
    std::string model;

    bool memoryDone = false;
    uint64_t memoryBytes = 0;

    // Parallel lists: entry i of both describes the same adapter, so they must grow together under
    // one lock.
    std::vector<std::string> gpuNames;
    std::vector<uint64_t> gpuMemory;
    std::pair<uint32_t, uint32_t> openGL{0, 0};
};

// A function-local static is built on first use and thread-safely, so callers running during
// static initialization also find it ready.
State& state() {
    static State s;
    return s;
}

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr uint32_t kExtendedBase = 0x80000000;
// The vendor whose extended leaf carries the 3DNow! extensions and SSE4a bits.
constexpr std::string_view kAmdVendor = "AuthenticAMD";
// XCR0 bits the wider sets need: SSE and AVX state (1, 2); with AVX-512 also opmask, upper ZMM halves
// and the high sixteen ZMM registers (5, 6, 7).
constexpr uint64_t kAvxState = 0x06;
constexpr uint64_t kAvx512State = 0xE6;
constexpr const char* kCpuInfoFile = "/proc/cpuinfo";
constexpr const char* kMemInfoFile = "/proc/meminfo";

// An all-zero version counts as not yet read. A failed read is therefore tried again on the next
// request, unlike the values behind a Done flag.
bool isZero(const Version& version) {
    return version.major == 0 && version.minor == 0 && version.patch == 0 && version.build == 0;
}

bool bit(uint32_t value, int index) {
    return ((value >> index) & 1U) != 0;
}

// rfind with position 0 is a prefix test, so "armv7l" gives 3 and "armv8l" gives 4. Unknown names
// give 0.
int32_t architectureFromMachine(const std::string& machine) {
    if (machine == "x86_64") return 2;
    if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return 1;
    if (machine.rfind("armv7", 0) == 0) return 3;
    if (machine == "aarch64" || machine == "arm64" || machine.rfind("armv8", 0) == 0) return 4;
    return 0;
}

// The caller holds the mutex. On failure the version is left zero, but the architecture keeps its
// earlier value. osMajor and osMinor are not touched here; only initialize sets them.
void refreshOsVersionLocked(State& s) {
    s.osVersion = Version();
    OV::PLATFORM::KernelRelease release;
    if (!OV::PLATFORM::readKernelRelease(release)) return;
    s.architecture = architectureFromMachine(release.machine);
    s.osVersion = Version(release.major, release.minor, release.patch, 0);
}

void detectProcessorsLocked(State& s) {
    // Set before the queries, so a failed detection is kept as zeros instead of being repeated by
    // each accessor.
    s.processorsDone = true;
    s.packages = s.cores = s.logical = 0;
    OV::PLATFORM::ProcessorTopology topology;
    const std::filesystem::path sysfs = OV::PLATFORM::sysfsRoot();
    if (OV::PLATFORM::readProcessorTopology(sysfs, topology)) {
        s.packages = topology.packages;
        s.cores = topology.cores;
        s.logical = topology.logical;
    }
    s.cpuName = DETAIL::decodeCpuName(OV::PLATFORM::cpuid);
    // Needs the logical count from the topology above: without one the speed stays 0 and is not
    // queried.
    s.cpuMHz = s.logical != 0 ? OV::PLATFORM::readProcessorMaxMHz(sysfs, kCpuInfoFile) : 0;
}

// Callers must hold the mutex, and keep holding it while they copy a value out of the returned
// reference.
State& processors() {
    State& s = state();
    if (!s.processorsDone) detectProcessorsLocked(s);
    return s;
}

} // namespace

namespace DETAIL {

// Works only on its arguments, without touching the shared state, so given answers always decode
// to the same bits. Leaf 0 tells the highest basic leaf, which decides whether leaves 1 and 7 may
// be asked.
uint32_t decodeCpuFeatures(const CpuidFunction& cpuid, uint64_t stateComponents) {
    const OV::PLATFORM::CpuidRegisters leaf0 = cpuid(0);
    char vendor[12];
    // The vendor text is spread over EBX, EDX, ECX in that order: "Genu", "ineI", "ntel". It has
    // no terminating zero, hence the explicit length in the comparison below.
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    const uint32_t highestExtended = cpuid(kExtendedBase).eax;

    uint32_t features = 0;
    if (leaf0.eax >= 1) {
        const OV::PLATFORM::CpuidRegisters leaf1 = cpuid(1);
        if (bit(leaf1.edx, 23)) features |= kFeatureMMX;
        if (bit(leaf1.edx, 25)) features |= kFeatureSSE;
        if (bit(leaf1.edx, 26)) features |= kFeatureSSE2;
        if (bit(leaf1.ecx, 0)) features |= kFeatureSSE3;
        if (bit(leaf1.ecx, 9)) features |= kFeatureSSSE3;
        if (bit(leaf1.ecx, 19)) features |= kFeatureSSE41;
        if (bit(leaf1.ecx, 20)) features |= kFeatureSSE42;
        if (bit(leaf1.ecx, 28)) features |= kFeatureAVX;
        // Both bits must be set: components 0x07 pass, while 0x03 masks to 0x02 and fails. The AVX
        // bit above follows the processor's answer alone; this test gates FMA, AVX2 and the
        // AVX-512 sets.
        const bool avxState = (stateComponents & kAvxState) == kAvxState;
        if (avxState && bit(leaf1.ecx, 12) && bit(leaf1.ecx, 28)) features |= kFeatureFMA;
        if (avxState && bit(leaf1.ecx, 28) && leaf0.eax >= 7) {
            const uint32_t leaf7 = cpuid(7).ebx;
            if (bit(leaf7, 5)) features |= kFeatureAVX2;
            // Components 0x07 stop here with AVX2 at most; 0xE7 passes. The DQ, BW and VL bits are
            // looked at only once the foundation bit is present.
            if ((stateComponents & kAvx512State) == kAvx512State && bit(leaf7, 16)) {
                features |= kFeatureAVX512F;
                if (bit(leaf7, 17)) features |= kFeatureAVX512DQ;
                if (bit(leaf7, 30)) features |= kFeatureAVX512BW;
                if (bit(leaf7, 31)) features |= kFeatureAVX512VL;
            }
        }
    }
    if (highestExtended != 0 && std::string_view(vendor, sizeof vendor) == kAmdVendor) {
        const OV::PLATFORM::CpuidRegisters extended = cpuid(kExtendedBase + 1);
        if (bit(extended.edx, 30)) features |= kFeature3DNowExt;
        if (bit(extended.ecx, 6)) features |= kFeatureSSE4a;
    }
    return features;
}

std::string decodeCpuName(const CpuidFunction& cpuid) {
    // The brand text takes the leaves base+2 to base+4, so the highest extended leaf must be at
    // least 0x80000004.
    if (cpuid(kExtendedBase).eax <= kExtendedBase + 3) return {};
    std::array<char, 48> brand{};
    for (uint32_t i = 0; i < 3; ++i) {
        const OV::PLATFORM::CpuidRegisters leaf = cpuid(kExtendedBase + 2 + i);
        const uint32_t words[4] = {leaf.eax, leaf.ebx, leaf.ecx, leaf.edx};
        // Each leaf supplies 16 characters in the order EAX, EBX, ECX, EDX, filling offsets 0, 16
        // and 32.
        std::memcpy(brand.data() + 16 * i, words, sizeof words);
    }
    // Trimmed as 48 bytes first, then cut at the first NUL: padding NULs at the end therefore keep the
    // blanks in front of them.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t begin = 0, end = brand.size();
    while (begin < end && isSpace(brand[begin]))
        ++begin;
    while (end > begin && isSpace(brand[end - 1]))
        --end;
    std::string name(brand.data() + begin, end - begin);
    // Without a NUL find returns npos and substr keeps the whole text, so a brand using all 48
    // bytes survives.
    return name.substr(0, name.find('\0'));
}

} // namespace DETAIL

// The kernel release is read first, so a failure returns before anything cached changes. Calling
// it again decodes the features anew but keeps a version and processor data already found.
bool initialize() {
    State& s = state();
    Lock lock(s.mutex);
    OV::PLATFORM::KernelRelease release;
    if (!OV::PLATFORM::readKernelRelease(release)) return false;
    if (isZero(s.osVersion)) refreshOsVersionLocked(s);
    // refreshOsVersionLocked reads the release a second time; if that attempt leaves the version
    // zero, the numbers come from the first read.
    s.osMajor = isZero(s.osVersion) ? release.major : s.osVersion.major;
    s.osMinor = isZero(s.osVersion) ? release.minor : s.osVersion.minor;
    s.features = DETAIL::decodeCpuFeatures(OV::PLATFORM::cpuid, OV::PLATFORM::enabledStateComponents());
    if (!s.processorsDone) detectProcessorsLocked(s);
    return true;
}

uint32_t cpuFeatures() {
    Lock lock(state().mutex);
    return state().features;
}

Version osVersion() {
    State& s = state();
    Lock lock(s.mutex);
    if (isZero(s.osVersion)) refreshOsVersionLocked(s);
    return s.osVersion;
}

// Stays 0 until initialize has succeeded; neither osVersion nor refreshOsVersion fills it.
uint32_t osMajorVersion() {
    Lock lock(state().mutex);
    return state().osMajor;
}

uint32_t osMinorVersion() {
    Lock lock(state().mutex);
    return state().osMinor;
}

void refreshOsVersion() {
    State& s = state();
    Lock lock(s.mutex);
    refreshOsVersionLocked(s);
}

int32_t architectureCode() {
    Lock lock(state().mutex);
    return state().architecture;
}

// Returns a reference to a static table, so it stays valid after the call. Codes such as -1 or 5
// fall back to entry 0.
const std::string& architectureName(int32_t code) {
    static const std::string names[] = {"unknown", "ia32", "x64", "armv7", "armv8"};
    return code >= 1 && code <= 4 ? names[code] : names[0];
}

void detectDeviceType() {
    State& s = state();
    Lock lock(s.mutex);
    if (s.deviceTypeDone) return;
    // Marked done before the query, so a failure is final: the type stays 0 and the model empty.
    s.deviceTypeDone = true;
    bool lidOrBattery = false;
    if (!OV::PLATFORM::readPortableHints(OV::PLATFORM::sysfsRoot(), lidOrBattery)) return;
    s.deviceType = lidOrBattery ? 2 : 1;
    s.model = computerProductText();
}

// Does not start the detection itself; before detectDeviceType has run the answer is 0.
int32_t deviceType() {
    Lock lock(state().mutex);
    return state().deviceType;
}

const std::string& deviceTypeName(int32_t code) {
    static const std::string names[] = {"unknown", "Desktop", "Laptop", "Mobile"};
    return code >= 1 && code <= 3 ? names[code] : names[0];
}

std::string modelIdentifier() {
    Lock lock(state().mutex);
    return state().model;
}

// Neither locks nor caches: each call queries the system again, and detectDeviceType can call it
// while holding the mutex.
std::string computerProductText() {
    std::string vendor, name;
    if (!OV::PLATFORM::readProductNames(OV::PLATFORM::sysfsRoot(), vendor, name)) return "unknown";
    return vendor + " " + name;
}

void detectProcessors() {
    State& s = state();
    Lock lock(s.mutex);
    if (!s.processorsDone) detectProcessorsLocked(s);
}

std::string cpuName() {
    Lock lock(state().mutex);
    // The result is copied while the lock is still held, since the return value is built before
    // lock is destroyed.
    return processors().cpuName;
}

uint32_t cpuSpeedMHz() {
    Lock lock(state().mutex);
    return processors().cpuMHz;
}

uint32_t cpuPackageCount() {
    Lock lock(state().mutex);
    return processors().packages;
}

uint32_t cpuCoreCount() {
    Lock lock(state().mutex);
    return processors().cores;
}

uint32_t cpuLogicalCount() {
    Lock lock(state().mutex);
    return processors().logical;
}

void detectMemory() {
    State& s = state();
    Lock lock(s.mutex);
    if (s.memoryDone) return;
    s.memoryDone = true;
    s.memoryBytes = OV::PLATFORM::readMemoryBytes(kMemInfoFile);
}

uint64_t installedMemoryBytes() {
    State& s = state();
    Lock lock(s.mutex);
    // Takes the same mutex a second time on this thread, which a plain mutex would not allow.
    detectMemory();
    return s.memoryBytes;
}

void detectGraphicsAdapters() {
    // The devices are read before the lock is taken, so other threads are not held up by the
    // query. No flag guards this function: a second call appends the adapters again.
    std::vector<OV::PLATFORM::GraphicsDevice> devices =
        OV::PLATFORM::readGraphicsDevices(OV::PLATFORM::sysfsRoot(), OV::PLATFORM::defaultPciIdFiles());
    State& s = state();
    Lock lock(s.mutex);
    for (OV::PLATFORM::GraphicsDevice& device : devices) {
        s.gpuNames.push_back(std::move(device.name));
        s.gpuMemory.push_back(device.memoryBytes);
    }
}

std::vector<std::string> gpuNames() {
    Lock lock(state().mutex);
    return state().gpuNames;
}

// Locks separately from gpuNames, so the two copies match in length only if no detection runs
// between the calls.
std::vector<uint64_t> gpuMemoryBytes() {
    Lock lock(state().mutex);
    return state().gpuMemory;
}

std::pair<uint32_t, uint32_t> openGLVersion() {
    State& s = state();
    Lock lock(s.mutex);
    if (s.openGL.first == 0 && s.openGL.second == 0) s.openGL = {2, 0};
    return s.openGL;
}

} // namespace OV::GP::SystemInfo
