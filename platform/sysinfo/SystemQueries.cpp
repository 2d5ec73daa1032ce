// Linux system queries over cpuid, uname, /proc and /sys.
#include "platform/sysinfo/SystemQueries.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sys/utsname.h>
#include <tuple>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace OV::PLATFORM {

namespace {

std::string trimmed(std::string text) {
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    return text.substr(start);
}

// The first line of a small attribute file, without surrounding white space; empty when unreadable.
std::string attribute(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    return trimmed(line);
}

template <typename T> bool parseNumber(std::string_view text, T& value, int base = 10) {
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

// The number N of a directory entry named prefix followed by decimal digits only, or -1.
long numberedEntry(const std::string& name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    long value = 0;
    return parseNumber(std::string_view(name).substr(prefix.size()), value) ? value : -1;
}

// The entries of a folder; a folder that cannot be read, or stops being readable, ends the list
// instead of throwing.
std::vector<std::filesystem::path> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        entries.push_back(it->path());
    return entries;
}

struct PciNames {
    std::string vendor;
    std::string device;
};

// Looks the ids up in the pci.ids format: vendor lines "vvvv  Name", device lines "\tdddd  Name".
bool findPciNames(const std::filesystem::path& file, uint32_t vendorId, uint32_t deviceId, PciNames& names) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    bool inVendor = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] != '\t') {
            if (inVendor) return true;
            uint32_t id = 0;
            // The device classes that end the file use lines of another form ("C 00  ...").
            if (line.size() < 6 || !parseNumber(std::string_view(line).substr(0, 4), id, 16)) continue;
            if (id == vendorId) {
                inVendor = true;
                names.vendor = trimmed(line.substr(4));
            }
        } else if (inVendor && line.size() > 6 && line[1] != '\t') {
            uint32_t id = 0;
            if (parseNumber(std::string_view(line).substr(1, 4), id, 16) && id == deviceId) {
                names.device = trimmed(line.substr(5));
                return true;
            }
        }
    }
    return inVendor;
}

std::string hex4(uint32_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = digits[value & 0xF];
    return text;
}

} // namespace

CpuidRegisters cpuid(uint32_t leaf) {
    CpuidRegisters registers;
#if defined(__x86_64__) || defined(__i386__)
    __cpuid_count(leaf, 0, registers.eax, registers.ebx, registers.ecx, registers.edx);
#else
    (void)leaf;
#endif
    return registers;
}

uint64_t enabledStateComponents() {
#if defined(__x86_64__) || defined(__i386__)
    // xgetbv faults unless the system has turned XSAVE on (OSXSAVE, leaf 1 ECX bit 27).
    if (cpuid(0).eax < 1 || ((cpuid(1).ecx >> 27) & 1U) == 0) return 0;
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t(high) << 32) | low;
#else
    return 0;
#endif
}

bool parseKernelRelease(const std::string& text, KernelRelease& release) {
    uint32_t* const numbers[3] = {&release.major, &release.minor, &release.patch};
    release.major = release.minor = release.patch = 0;
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        const auto result = std::from_chars(p, end, *numbers[i]);
        if (result.ec != std::errc()) return i > 0;
        p = result.ptr;
        if (p == end || *p != '.') return true;
        ++p;
    }
    return true;
}

bool readKernelRelease(KernelRelease& release) {
    utsname names{};
    if (::uname(&names) != 0) return false;
    release.machine = names.machine;
    return parseKernelRelease(names.release, release);
}

std::filesystem::path sysfsRoot() {
    const char* folder = std::getenv("OV_SYSFS");
    return folder != nullptr && folder[0] != '\0' ? std::filesystem::path(folder)
                                                  : std::filesystem::path("/sys");
}

bool readProcessorTopology(const std::filesystem::path& sysfs, ProcessorTopology& topology) {
    topology = {};
    std::set<long> packages;
    std::set<std::tuple<long, long, long>> cores;
    for (const std::filesystem::path& entry : folderEntries(sysfs / "devices" / "system" / "cpu")) {
        if (numberedEntry(entry.filename().string(), "cpu") < 0) continue;
        // The boot processor often has no "online" switch: it is always on.
        const std::string online = attribute(entry / "online");
        if (!online.empty() && online != "1") continue;
        const std::filesystem::path folder = entry / "topology";
        long package = 0, die = 0, core = 0;
        if (!parseNumber(attribute(folder / "physical_package_id"), package) ||
            !parseNumber(attribute(folder / "core_id"), core))
            continue;
        parseNumber(attribute(folder / "die_id"), die);
        ++topology.logical;
        packages.insert(package);
        cores.emplace(package, die, core);
    }
    topology.packages = static_cast<uint32_t>(packages.size());
    topology.cores = static_cast<uint32_t>(cores.size());
    return topology.logical != 0;
}

uint32_t readProcessorMaxMHz(const std::filesystem::path& sysfs, const std::filesystem::path& cpuinfo) {
    uint64_t kiloHertz = 0;
    if (parseNumber(attribute(sysfs / "devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"), kiloHertz) &&
        kiloHertz != 0)
        return static_cast<uint32_t>(kiloHertz / 1000);
    std::ifstream in(cpuinfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("cpu MHz", 0) != 0) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return 0;
        char* end = nullptr;
        const std::string value = trimmed(line.substr(colon + 1));
        const double mhz = std::strtod(value.c_str(), &end);
        return end != value.c_str() && mhz > 0 && mhz < 1e6 ? static_cast<uint32_t>(std::lround(mhz)) : 0;
    }
    return 0;
}

uint64_t readMemoryBytes(const std::filesystem::path& meminfo) {
    std::ifstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) != 0) continue;
        std::string value = trimmed(line.substr(9));
        if (value.size() > 2 && value.compare(value.size() - 2, 2, "kB") == 0)
            value = trimmed(value.substr(0, value.size() - 2));
        uint64_t kibibytes = 0;
        return parseNumber(value, kibibytes) && kibibytes < (UINT64_MAX >> 10) ? kibibytes * 1024 : 0;
    }
    return 0;
}

bool readPortableHints(const std::filesystem::path& sysfs, bool& lidOrBattery) {
    lidOrBattery = false;
    std::error_code error;
    const std::filesystem::path supplies = sysfs / "class" / "power_supply";
    if (!std::filesystem::is_directory(supplies, error)) return false;
    for (const std::filesystem::path& entry : folderEntries(supplies)) {
        // Mice and headsets report their batteries with the scope "Device".
        if (attribute(entry / "type") == "Battery" && attribute(entry / "scope") != "Device")
            lidOrBattery = true;
    }
    // PNP0C0D is the ACPI id of a lid switch.
    for (const std::filesystem::path& entry : folderEntries(sysfs / "bus" / "acpi" / "devices"))
        if (entry.filename().string().rfind("PNP0C0D:", 0) == 0) lidOrBattery = true;
    return true;
}

bool readProductNames(const std::filesystem::path& sysfs, std::string& vendor, std::string& name) {
    vendor.clear();
    name.clear();
    std::error_code error;
    const std::filesystem::path dmi = sysfs / "class" / "dmi" / "id";
    if (!std::filesystem::is_directory(dmi, error)) return false;
    vendor = attribute(dmi / "sys_vendor");
    name = attribute(dmi / "product_name");
    return true;
}

std::string readSystemUuid(const std::filesystem::path& sysfs) {
    return attribute(sysfs / "class" / "dmi" / "id" / "product_uuid");
}

std::string readFirstDiskSerial(const std::filesystem::path& sysfs) {
    std::vector<std::filesystem::path> disks = folderEntries(sysfs / "block");
    std::sort(disks.begin(), disks.end());
    std::error_code error;
    for (const std::filesystem::path& disk : disks) {
        // Only real disks have a device behind them; virtual block devices are skipped.
        if (!std::filesystem::exists(disk / "device", error)) continue;
        // NVMe and most USB bridges state the serial on the device; SCSI and SATA disks on the block
        // device's own "serial" file when the driver offers one.
        std::string serial = attribute(disk / "device" / "serial");
        if (serial.empty()) serial = attribute(disk / "serial");
        return serial;
    }
    return {};
}

std::vector<std::filesystem::path> defaultPciIdFiles() {
    return {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"};
}

std::vector<GraphicsDevice> readGraphicsDevices(const std::filesystem::path& sysfs,
                                                const std::vector<std::filesystem::path>& pciIdFiles) {
    std::map<long, std::filesystem::path> cards;
    for (const std::filesystem::path& entry : folderEntries(sysfs / "class" / "drm")) {
        const long number = numberedEntry(entry.filename().string(), "card");
        if (number >= 0) cards.emplace(number, entry);
    }
    std::error_code error;
    std::vector<GraphicsDevice> devices;
    for (const auto& [number, card] : cards) {
        const std::filesystem::path device = card / "device";
        GraphicsDevice adapter;
        parseNumber(attribute(device / "mem_info_vram_total"), adapter.memoryBytes);
        uint32_t vendorId = 0, deviceId = 0;
        if (parseNumber(attribute(device / "vendor"), vendorId, 16) &&
            parseNumber(attribute(device / "device"), deviceId, 16)) {
            PciNames names;
            for (const std::filesystem::path& file : pciIdFiles)
                if (findPciNames(file, vendorId, deviceId, names)) break;
            if (!names.device.empty())
                adapter.name = names.vendor.empty() ? names.device : names.vendor + " " + names.device;
            else
                adapter.name = "PCI " + hex4(vendorId) + ":" + hex4(deviceId);
        } else {
            const std::filesystem::path driver = std::filesystem::read_symlink(device / "driver", error);
            adapter.name = error ? card.filename().string() : driver.filename().string();
        }
        devices.push_back(std::move(adapter));
    }
    return devices;
}

bool processIsPrivileged() {
    return ::geteuid() == 0;
}

} // namespace OV::PLATFORM
