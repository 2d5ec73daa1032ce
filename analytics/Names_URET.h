// The texts the analytics write into events: event names, property names and the fixed words used as
// property values, plus the member and key names of the client module. One definition for the whole
// program (Names_URET.cpp), so every module compares the same bytes.
#pragma once

#include <string>

namespace ov::uret {

// Event names. Only the first three are sent by this program.
extern const std::string kEventApplicationStart; // "Application start"
extern const std::string kEventApplicationEnd;   // "Application end"
extern const std::string kEventOptOut;           // "Opt out"
extern const std::string kEventEditorOpen;
extern const std::string kEventEditorClose;
extern const std::string kEventContentLoad;
extern const std::string kEventContentSave;
extern const std::string kEventChunkLoad;
extern const std::string kEventChunkSave;

// Properties the client sets itself.
extern const std::string kPropAbnormalTermination;
extern const std::string kPropWasCached;
extern const std::string kPropToken;
extern const std::string kPropTime;
extern const std::string kPropTimeSinceAppStart;
extern const std::string kPropDistinctId;
extern const std::string kPropHashing;
extern const std::string kPropSessionId;
extern const std::string kPropMachineId;
extern const std::string kPropNativeId;
extern const std::string kPropUretVersion;
extern const std::string kPropAppName;
extern const std::string kPropAppVersionMajor;
extern const std::string kPropAppVersionMinor;
extern const std::string kPropAppVersionMicro;
extern const std::string kPropAppVersionBuild;
extern const std::string kPropAppFlavour;
extern const std::string kPropAppArchitecture;
extern const std::string kPropOsName;
extern const std::string kPropOsVersionMajor;
extern const std::string kPropOsVersionMinor;
extern const std::string kPropOsVersionMicro;
extern const std::string kPropOsVersionBuild;
extern const std::string kPropOsArchitecture;
extern const std::string kPropDeviceType;
extern const std::string kPropModelIdentifier;
extern const std::string kPropCpuName;
extern const std::string kPropCpuSpeed;
extern const std::string kPropCpuPacks;
extern const std::string kPropCpuPhysicalCores;
extern const std::string kPropCpuLogicalCores;
extern const std::string kPropRamSize;
extern const std::string kPropGpuCount;
extern const std::string kPropGpuNames;
extern const std::string kPropGpuMemorySizes;
extern const std::string kPropOpenGlVersionMajor;
extern const std::string kPropOpenGlVersionMinor;
extern const std::string kPropDiskCount;
extern const std::string kPropDiskFree;
extern const std::string kPropDiskTotal;

// Properties the application sets.
extern const std::string kPropHostName;
extern const std::string kPropHostVersion;
extern const std::string kPropInstanceCount;
extern const std::string kPropEditorsOpenCount;
extern const std::string kPropSampleRate;
extern const std::string kPropBufferSize;
extern const std::string kPropPlugInType;
extern const std::string kPropScreenCount;
extern const std::string kPropScreenResolutions;
extern const std::string kPropBundleSnpid;

// Defined for the tracking service's schema; not sent by this program.
extern const std::string kPropInstanceId;
extern const std::string kPropContentType;
extern const std::string kPropUndoCount;
extern const std::string kPropRedoCount;
extern const std::string kPropActiveDevices;
extern const std::string kPropConnectedDevices;
extern const std::string kPropUsedDevices;
extern const std::string kPropInputChannelCount;
extern const std::string kPropOutputChannelCount;
extern const std::string kPropSidechainChannelCount;

// Value words of "App flavour" (start-up modes 0, 1, 2).
extern const std::string kFlavourProductive;
extern const std::string kFlavourBeta;
extern const std::string kFlavourTest;

// Value words of "App architecture" and "OS architecture".
extern const std::string kArchX64;
extern const std::string kArchIa32;
extern const std::string kArchArmV7;
extern const std::string kArchArmV8;
extern const std::string kArchUnknown; // "unknown", not the device type word "Unknown"

// Value words of "OS name".
extern const std::string kOsWindows;
extern const std::string kOsOsx;
extern const std::string kOsIos;
extern const std::string kOsLinux;
extern const std::string kOsFreebsd;
extern const std::string kOsTalvaos;
extern const std::string kOsUnknown;

// Value words of "Device type".
extern const std::string kDeviceDesktop;
extern const std::string kDeviceLaptop;
extern const std::string kDeviceMobile;
extern const std::string kDeviceUnknown;

// Value words of "PlugIn Type".
extern const std::string kPlugInStandalone;
extern const std::string kPlugInVst;
extern const std::string kPlugInVst3;
extern const std::string kPlugInAu;
extern const std::string kPlugInAax;
extern const std::string kPlugInUndefined;

// Names of the client module.
extern const std::string kJsonEvent;      // member "event" of an event's JSON form
extern const std::string kJsonProperties; // member "properties"
extern const std::string kSharedKey;      // registry sub-key shared by all of the maker's applications
extern const std::string kTrackingJsonFileName;

} // namespace ov::uret
