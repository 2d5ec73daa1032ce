// Facts about the machine on Linux: the processor's identification instruction, the kernel release,
// the processor topology, speed and memory from /proc and /sys, the power supplies, the firmware's product
// names and the graphics devices. Every query reads the system afresh and reports failure by its result;
// the functions that take folders read those instead of /proc and /sys (tests hand in fixtures).
// Stateless; safe on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::PLATFORM {

struct CpuidRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// The registers of the given leaf (subleaf 0); all zero on a processor without the instruction.
CpuidRegisters cpuid(uint32_t leaf);

// The processor state the operating system saves and restores (XCR0: bit 1 SSE, bit 2 AVX, bits 5 to 7
// the AVX-512 registers); 0 when the system does not use XSAVE, so no wide register may be used.
uint64_t enabledStateComponents();

struct KernelRelease {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    std::string machine; // "x86_64", "aarch64", ...
};

// The numbers at the start of the kernel release text ("6.1.0-18-amd64" gives 6, 1, 0).
bool readKernelRelease(KernelRelease& release);
// The same parse for a given release text; missing numbers are 0, false when there is no first number.
bool parseKernelRelease(const std::string& text, KernelRelease& release);

// "/sys" unless the environment variable OV_SYSFS names another folder.
std::filesystem::path sysfsRoot();

struct ProcessorTopology {
    uint32_t packages = 0;
    uint32_t cores = 0;
    uint32_t logical = 0;
};

// Online logical processors and the distinct packages and cores they belong to, from
// <sysfs>/devices/system/cpu/cpuN/topology. False (all zero) when nothing is listed there.
bool readProcessorTopology(const std::filesystem::path& sysfs, ProcessorTopology& topology);

// The highest clock of the first processor in MHz (cpufreq's cpuinfo_max_freq), else the clock that
// the cpuinfo file states for it; 0 when neither is known.
uint32_t readProcessorMaxMHz(const std::filesystem::path& sysfs, const std::filesystem::path& cpuinfo);

// MemTotal of the meminfo file in bytes; 0 when it cannot be read.
uint64_t readMemoryBytes(const std::filesystem::path& meminfo);

// Whether the machine has a lid or a system battery (a power supply of type Battery that does not
// belong to a peripheral). False when the power-supply class is not there at all.
bool readPortableHints(const std::filesystem::path& sysfs, bool& lidOrBattery);

// The firmware's system vendor and product name (DMI); false when the machine exposes no DMI table.
// A field without a value is empty.
bool readProductNames(const std::filesystem::path& sysfs, std::string& vendor, std::string& name);

struct GraphicsDevice {
    std::string name;
    uint64_t memoryBytes = 0; // dedicated video memory when the driver reports it, else 0
};

// One entry per DRM card in card-number order. The name comes from the PCI id database when one is
// installed, otherwise it is the vendor and device id ("PCI 1002:73bf") or the driver's name.
std::vector<GraphicsDevice> readGraphicsDevices(const std::filesystem::path& sysfs,
                                                const std::vector<std::filesystem::path>& pciIdFiles);
std::vector<std::filesystem::path> defaultPciIdFiles();

// The firmware's system UUID (DMI product_uuid) as the file states it; empty when it cannot be read, which
// is usual: the kernel lets only root read it.
std::string readSystemUuid(const std::filesystem::path& sysfs);

// The serial number of the first whole disk (the first entry of <sysfs>/block, in name order, that is
// backed by a device: partitions, loop, RAM, zram, device-mapper and RAID devices have none), trimmed;
// empty when that disk states none or there is no disk.
std::string readFirstDiskSerial(const std::filesystem::path& sysfs);

// True when the process runs with the effective user id of root.
bool processIsPrivileged();

} // namespace OV::PLATFORM
