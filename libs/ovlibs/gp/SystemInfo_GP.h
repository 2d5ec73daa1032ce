// Facts about the machine: the processor's instruction-set features, the operating system's version
// (the kernel release here), the processor counts, name and speed, the device type and model, installed
// memory and graphics adapters. The library start runs `initialize`; the other values are computed on
// first request, or by their detect function, and kept for the life of the process. A value the system
// cannot give stays 0 or empty ("unknown" for the model text and for codes outside the name tables).
// Safe on any thread; nothing here belongs on the audio thread.
#pragma once

#include "gp/Version_GP.h"
#include "platform/sysinfo/SystemQueries.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace OV::GP::SystemInfo {

// Bits of cpuFeatures.
inline constexpr uint32_t kFeatureMMX = 0x001;
inline constexpr uint32_t kFeatureSSE = 0x002;
inline constexpr uint32_t kFeature3DNowExt = 0x004; // AMD processors only
inline constexpr uint32_t kFeatureSSE2 = 0x008;
inline constexpr uint32_t kFeatureSSE3 = 0x010;
inline constexpr uint32_t kFeatureSSSE3 = 0x020;
inline constexpr uint32_t kFeatureSSE4a = 0x040; // AMD processors only
inline constexpr uint32_t kFeatureSSE41 = 0x080;
inline constexpr uint32_t kFeatureSSE42 = 0x100;
inline constexpr uint32_t kFeatureAVX = 0x200;
// The wider sets: each only when the system also saves the registers it uses (AVX2 and FMA the 256-bit
// state, the AVX-512 sets the mask and 512-bit state as well).
inline constexpr uint32_t kFeatureAVX2 = 0x400;
inline constexpr uint32_t kFeatureFMA = 0x800;
inline constexpr uint32_t kFeatureAVX512F = 0x1000;
inline constexpr uint32_t kFeatureAVX512DQ = 0x2000;
inline constexpr uint32_t kFeatureAVX512BW = 0x4000;
inline constexpr uint32_t kFeatureAVX512VL = 0x8000;

// Reads the system version and the processor's features and counts. False (features left 0) when the
// system version cannot be read.
bool initialize();

uint32_t cpuFeatures();
// Major, minor and patch number of the kernel in the first three numbers; the fourth stays 0.
Version osVersion();
uint32_t osMajorVersion();
uint32_t osMinorVersion();
// Rereads the version; also sets the architecture code.
void refreshOsVersion();

// 1 ia32, 2 x64, 3 armv7, 4 armv8; 0 until the version has been read.
int32_t architectureCode();
const std::string& architectureName(int32_t code);

// Once per process: 2 (Laptop) with a lid or system battery, else 1 (Desktop), and the model text.
// When the power supplies cannot be asked both stay as they were.
void detectDeviceType();
int32_t deviceType();
const std::string& deviceTypeName(int32_t code);
std::string modelIdentifier();
// The firmware's vendor and product name joined by a blank; "unknown" without firmware tables.
std::string computerProductText();

// Once per process (initialize runs it); the accessors run it when it has not run yet.
void detectProcessors();
std::string cpuName();
uint32_t cpuSpeedMHz();
uint32_t cpuPackageCount();
uint32_t cpuCoreCount();
uint32_t cpuLogicalCount();

// Once per process; installedMemoryBytes runs it when it has not run yet.
void detectMemory();
uint64_t installedMemoryBytes();

// Appends every adapter to both lists (same order); callers run it while the names are empty.
void detectGraphicsAdapters();
std::vector<std::string> gpuNames();
std::vector<uint64_t> gpuMemoryBytes();

// {2, 0} on every machine; no graphics interface is asked.
std::pair<uint32_t, uint32_t> openGLVersion();

namespace DETAIL {

using CpuidFunction = std::function<OV::PLATFORM::CpuidRegisters(uint32_t leaf)>;

// The feature bits that the given identification answers and enabled state components (XCR0) describe,
// and the brand text.
uint32_t decodeCpuFeatures(const CpuidFunction& cpuid, uint64_t stateComponents);
std::string decodeCpuName(const CpuidFunction& cpuid);

} // namespace DETAIL

} // namespace OV::GP::SystemInfo
