// The library's start and stop, and the process-wide objects that exist from before main to after it.
#include "gp/Init_GP.h"

#include "gp/DebugTrace_GP.h"
#include "gp/DeviceNotification_GP.h"
#include "gp/DriveInfo_GP.h"
#include "gp/FatalError_GP.h"
#include "gp/FileType_GP.h"
#include "gp/LibraryState_GP.h"
#include "gp/LogCategory_GP.h"
#include "gp/Registry_GP.h"
#include "gp/SystemInfo_GP.h"
#include "platform/sysinfo/SystemQueries.h"

#include <cstring>

namespace OV::GP {

bool libraryInitialised = false;
bool deviceNotificationsEnabled = true;

namespace {

// Source line that the fatal error of a second start names, as the library has always reported it.
constexpr int32_t kSecondStartLine = 65;

// Each piece of process-wide state lives in a function-local static of its owner. Asking each owner once
// during static initialisation creates them before main in this order, so they are destroyed after main
// in the reverse order, and objects with static storage that use the library while they are being
// destroyed still find the lists alive.
struct LibraryStatics {
    LibraryStatics() {
        DETAIL::deviceNotificationListenerCount();
        DETAIL::volumeManagerListenerCount();
        driveCount();
        wellKnownFileType(0);
        traceChannelEnabled("-");
        Registry::flush();
        SystemInfo::architectureName(0);
        SystemInfo::deviceTypeName(0);
        SystemInfo::cpuFeatures();
        findLogger(InternedName());
        logCategoryGP();
        logCategoryResourceTracker();
    }
};

const LibraryStatics libraryStatics;

} // namespace

bool Init_GP(const char* name) {
    if (libraryInitialised) reportFatalError("Init_GP", kSecondStartLine, nullptr);
    std::strncpy(applicationName, name != nullptr ? name : "", sizeof applicationName);
    applicationName[sizeof applicationName - 1] = '\0';

    bool started = true;
    try {
        // Its result is not needed here: the application's own start refuses processors without SSE2.
        SystemInfo::initialize();
        initFileTypeNames();
        if (deviceNotificationsEnabled && !createDeviceNotificationWindow()) started = false;
        if (started) startDeviceNotifications();
    } catch (...) {
        started = false;
    }
    if (!started) {
        Exit_GP();
        return false;
    }
    // Machine-wide settings are written directly by a process that runs as root; there is no elevated
    // writer to start on this platform.
    processIsElevated = OV::PLATFORM::processIsPrivileged();
    libraryInitialised = true;
    return true;
}

void Exit_GP() {
    Registry::terminate();
    clearFileTypes();
    stopDeviceNotifications();
    destroyDeviceNotificationWindow();
    DETAIL::clearTraceChannels();
    libraryInitialised = false;
}

} // namespace OV::GP
