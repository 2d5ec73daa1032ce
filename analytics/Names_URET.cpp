// The one definition of the analytics' texts (see Names_URET.h).
#include "analytics/Names_URET.h"

namespace ov::uret {

const std::string kEventApplicationStart = "Application start";
const std::string kEventApplicationEnd = "Application end";
const std::string kEventOptOut = "Opt out";
const std::string kEventEditorOpen = "Editor open";
const std::string kEventEditorClose = "Editor close";
const std::string kEventContentLoad = "Content load";
const std::string kEventContentSave = "Content save";
const std::string kEventChunkLoad = "Chunk load";
const std::string kEventChunkSave = "Chunk save";

const std::string kPropAbnormalTermination = "Abnormal termination";
const std::string kPropWasCached = "Was cached";
const std::string kPropToken = "token";
const std::string kPropTime = "time";
const std::string kPropTimeSinceAppStart = "Time since app start (seconds)";
const std::string kPropDistinctId = "distinct_id";
const std::string kPropHashing = "Hashing";
const std::string kPropSessionId = "Session ID";
const std::string kPropMachineId = "URET machine id";
const std::string kPropNativeId = "URET native id";
const std::string kPropUretVersion = "URET version";
const std::string kPropAppName = "App name";
const std::string kPropAppVersionMajor = "App version major";
const std::string kPropAppVersionMinor = "App version minor";
const std::string kPropAppVersionMicro = "App version micro";
const std::string kPropAppVersionBuild = "App version build";
const std::string kPropAppFlavour = "App flavour";
const std::string kPropAppArchitecture = "App architecture";
const std::string kPropOsName = "OS name";
const std::string kPropOsVersionMajor = "OS version major";
const std::string kPropOsVersionMinor = "OS version minor";
const std::string kPropOsVersionMicro = "OS version micro";
const std::string kPropOsVersionBuild = "OS version build";
const std::string kPropOsArchitecture = "OS architecture";
const std::string kPropDeviceType = "Device type";
const std::string kPropModelIdentifier = "Model identifier";
const std::string kPropCpuName = "CPU name";
const std::string kPropCpuSpeed = "CPU speed (MHz)";
const std::string kPropCpuPacks = "CPU packs";
const std::string kPropCpuPhysicalCores = "CPU physical cores";
const std::string kPropCpuLogicalCores = "CPU logical cores";
const std::string kPropRamSize = "RAM size (MiB)";
const std::string kPropGpuCount = "GPU count";
const std::string kPropGpuNames = "GPU names";
const std::string kPropGpuMemorySizes = "GPU memory sizes (MiB)";
const std::string kPropOpenGlVersionMajor = "OpenGL version major";
const std::string kPropOpenGlVersionMinor = "OpenGL version minor";
const std::string kPropDiskCount = "Disk count";
const std::string kPropDiskFree = "Disk free (GiB)";
const std::string kPropDiskTotal = "Disk total (GiB)";

const std::string kPropHostName = "Host name";
const std::string kPropHostVersion = "Host version";
const std::string kPropInstanceCount = "Instance count";
const std::string kPropEditorsOpenCount = "Editors open count";
const std::string kPropSampleRate = "Sample rate";
const std::string kPropBufferSize = "Buffer size";
const std::string kPropPlugInType = "PlugIn Type";
const std::string kPropScreenCount = "Screen count";
const std::string kPropScreenResolutions = "Screen resolutions (x, y)";
const std::string kPropBundleSnpid = "Bundle SNPID";

const std::string kPropInstanceId = "Instance ID";
const std::string kPropContentType = "Content type";
const std::string kPropUndoCount = "Undo count";
const std::string kPropRedoCount = "Redo count";
const std::string kPropActiveDevices = "Active devices";
const std::string kPropConnectedDevices = "Connected devices";
const std::string kPropUsedDevices = "Used devices";
const std::string kPropInputChannelCount = "Input channel count";
const std::string kPropOutputChannelCount = "Output channel count";
const std::string kPropSidechainChannelCount = "Sidechain channel count";

const std::string kFlavourProductive = "Productive";
const std::string kFlavourBeta = "Beta";
const std::string kFlavourTest = "Test";

const std::string kArchX64 = "x64";
const std::string kArchIa32 = "IA32";
const std::string kArchArmV7 = "ARM v7";
const std::string kArchArmV8 = "ARM v8";
const std::string kArchUnknown = "unknown";

const std::string kOsWindows = "windows";
const std::string kOsOsx = "osx";
const std::string kOsIos = "ios";
const std::string kOsLinux = "linux";
const std::string kOsFreebsd = "freebsd";
const std::string kOsTalvaos = "talvaos";
const std::string kOsUnknown = "unknown";

const std::string kDeviceDesktop = "Desktop";
const std::string kDeviceLaptop = "Laptop";
const std::string kDeviceMobile = "Mobile";
const std::string kDeviceUnknown = "Unknown";

const std::string kPlugInStandalone = "Standalone";
const std::string kPlugInVst = "VST";
const std::string kPlugInVst3 = "VST3";
const std::string kPlugInAu = "AU";
const std::string kPlugInAax = "AAX";
const std::string kPlugInUndefined = "undefined";

const std::string kJsonEvent = "event";
const std::string kJsonProperties = "properties";
const std::string kSharedKey = "Shared";
const std::string kTrackingJsonFileName = "tracking.json";

} // namespace ov::uret
