// The default super properties from the system-information cache, the drive list, the identifiers and the
// shared tracking file.
#include "analytics/SuperProperties_URET.h"

#include "analytics/Event_URET.h"
#include "analytics/Identifiers_URET.h"
#include "analytics/Names_URET.h"
#include "analytics/Tracker_URET.h"
#include "gp/DriveInfo_GP.h"
#include "gp/FilePath_GP.h"
#include "gp/SystemInfo_GP.h"

#include <cpprest/json.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

namespace ov::uret {

namespace {

// The client library's version, packed as the version record's integer form.
constexpr int32_t kUretVersionNumber = 10300004;

// Decided by the preprocessor, so this names the target the code was built for. The operating
// system's architecture is a separate row that comes from SystemInfo at run time.
const std::string& appArchitecture() {
#if defined(__x86_64__)
    return kArchX64;
#elif defined(__aarch64__)
    return kArchArmV8;
#elif defined(__i386__)
    return kArchIa32;
#elif defined(__arm__)
    return kArchArmV7;
#else
    return kArchUnknown;
#endif
}

// The result is a reference, so the empty fallback has to be static to outlive the call. A mode
// outside 0 to 2, such as 3, yields that empty string and the flavour row is still written.
const std::string& flavour(int32_t mode) {
    static const std::string none;
    switch (mode) {
    case 0:
        return kFlavourProductive;
    case 1:
        return kFlavourBeta;
    case 2:
        return kFlavourTest;
    default:
        return none;
    }
}

int64_t sessionId() {
    std::random_device device;
    // Going through uint32_t first keeps the widened number between 0 and 4294967295, so it cannot
    // turn negative. Each call draws a new number, so building the rows twice gives two different
    // session ids.
    return static_cast<int64_t>(static_cast<uint32_t>(device()));
}

int64_t i64(uint64_t value) {
    return static_cast<int64_t>(value);
}

} // namespace

void DiskTotals::add(int32_t driveType, uint64_t freeKiB, uint64_t totalKiB) {
    if (driveType != OV::GP::DriveInfo::kindFixed) return;
    ++count;
    // Scaling by 2 to the power of -20 turns KiB into GiB and keeps the fraction: 524288 KiB adds
    // 0.5.
    freeGiB += std::ldexp(static_cast<double>(freeKiB), -20);
    totalGiB += std::ldexp(static_cast<double>(totalKiB), -20);
}

DiskTotals fixedDiskTotals() {
    DiskTotals totals;
    const uint32_t count = OV::GP::driveCount();
    for (uint32_t i = 0; i < count; ++i) {
        OV::GP::DriveInfo drive;
        // A drive that cannot be read is left out of the count as well as the sums, so the three
        // totals describe the same set of drives.
        if (!OV::GP::getDrive(i, drive)) continue;
        // Tested before the sizes are asked for; add repeats the test for callers that use it
        // directly.
        if (drive.type != OV::GP::DriveInfo::kindFixed) continue;
        totals.add(drive.type, drive.freeSpaceKiB(), drive.totalSpaceKiB());
    }
    return totals;
}

std::string readNativeId() {
    try {
        std::ifstream in(OV::GP::getPublicDocumentsMakerFolder() / kTrackingJsonFileName, std::ios::binary);
        if (!in) return {};
        // The extra parentheses around the first iterator make this a variable; without them the
        // line would declare a function.
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.empty()) return {};
        // Malformed text makes parse throw, and the handler below turns that into the empty
        // result.
        const web::json::value document = web::json::value::parse(content);
        if (!document.is_object() || !document.has_string_field("native-id")) return {};
        return document.at("native-id").as_string();
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::pair<std::string, PropertyValue>> superPropertyRows(const OV::GP::Version& version,
                                                                     int32_t mode) {
    namespace SI = OV::GP::SystemInfo;
    // The version and the graphics adapters are looked up only while their cached entries are
    // empty, so later calls reuse them. This has to happen before the rows below read the cache.
    if (SI::osVersion().isEmpty()) SI::refreshOsVersion();
    const OV::GP::Version os = SI::osVersion();
    SI::detectDeviceType();
    if (SI::gpuNames().empty()) SI::detectGraphicsAdapters();
    PropertyList gpuNames, gpuMemory;
    for (const std::string& name : SI::gpuNames())
        gpuNames.emplace_back(name);
    // Whole MiB, with any remainder dropped: 8589934592 bytes become 8192.
    for (uint64_t bytes : SI::gpuMemoryBytes())
        gpuMemory.emplace_back(i64(bytes / 1048576));
    const auto [hashing, distinct] = distinctId();
    const auto [glMajor, glMinor] = SI::openGLVersion();
    const DiskTotals disks = fixedDiskTotals();

    std::vector<std::pair<std::string, PropertyValue>> rows;
    const auto row = [&rows](const std::string& name, PropertyValue value) {
        rows.emplace_back(name, std::move(value));
    };
    row(kPropHashing, hashing);
    row(kPropDistinctId, distinct);
    row(kPropNativeId, readNativeId());
    row(kPropSessionId, sessionId());
    row(kPropUretVersion, OV::GP::Version::fromInteger(kUretVersionNumber).toText(3));
    row(kPropMachineId, storedIdentifier("uret-machine-id"));
    row(kPropAppName, std::string("Orvalis"));
    row(kPropAppVersionMajor, i64(version.major));
    row(kPropAppVersionMinor, i64(version.minor));
    row(kPropAppVersionMicro, i64(version.patch));
    row(kPropAppVersionBuild, i64(version.build));
    row(kPropAppFlavour, flavour(mode));
    row(kPropOsName, kOsLinux);
    row(kPropOsVersionMajor, i64(os.major));
    row(kPropOsVersionMinor, i64(os.minor));
    row(kPropOsVersionMicro, i64(os.patch));
    row(kPropOsVersionBuild, i64(os.build));
    row(kPropDeviceType, SI::deviceTypeName(SI::deviceType()));
    row(kPropModelIdentifier, SI::modelIdentifier());
    row(kPropOsArchitecture, SI::architectureName(SI::architectureCode()));
    row(kPropAppArchitecture, appArchitecture());
    row(kPropCpuName, SI::cpuName());
    row(kPropCpuSpeed, i64(SI::cpuSpeedMHz()));
    row(kPropCpuPacks, i64(SI::cpuPackageCount()));
    row(kPropCpuPhysicalCores, i64(SI::cpuCoreCount()));
    row(kPropCpuLogicalCores, i64(SI::cpuLogicalCount()));
    // Shifting by 20 bits gives whole MiB: 17179869184 bytes become 16384.
    row(kPropRamSize, i64(SI::installedMemoryBytes() >> 20));
    // Has to stay ahead of the next row, which moves the list away and would leave no reliable
    // size to count.
    row(kPropGpuCount, i64(gpuNames.size()));
    row(kPropGpuNames, std::move(gpuNames));
    row(kPropGpuMemorySizes, std::move(gpuMemory));
    row(kPropOpenGlVersionMajor, i64(glMajor));
    row(kPropOpenGlVersionMinor, i64(glMinor));
    row(kPropDiskCount, disks.count);
    row(kPropDiskFree, disks.freeGiB);
    row(kPropDiskTotal, disks.totalGiB);
    return rows;
}

void collectSuperProperties(Tracker& tracker, const OV::GP::Version& version, int32_t mode) {
    // A provider is called anew for each event as it is queued, so the time is that of the event,
    // whereas the rows below are fixed once here.
    tracker.addPropertyProvider(kPropTime, timeProvider);
    // The temporary vector lives until the loop ends, so its values can be moved out. setProperty
    // drops a provider of the same name, so a row named like the time property would replace the
    // provider installed above.
    for (auto& [name, value] : superPropertyRows(version, mode))
        tracker.setProperty(name, std::move(value));
}

} // namespace ov::uret
