// DPI awareness: the five awareness contexts a window can be created in, the per-window choice, the
// process window context and the creation report of the "uia.hidpi" category. On this platform a
// context only decides whether a window scales its content itself (its scale is Qt's device pixel
// ratio) or lets Qt stretch it (scale 1.0); thread contexts and hosting behaviours have no counterpart
// and stay untouched. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OV::UIA {

struct WindowCreationInfo;

namespace DETAIL {
class WindowImpl;
}

// `none` is the null context ("no change").
enum class DpiAwarenessContext {
    none,
    unaware,
    unawareGdiScaled,
    systemAware,
    perMonitorAware,
    perMonitorAwareV2,
};

// The constant's name, or "Could not retrieve awareness context!".
const char* dpiAwarenessContextName(DpiAwarenessContext context);

// True for the system-aware and both per-monitor contexts.
bool isHiDpiScalingContext(DpiAwarenessContext context);

// First rule that applies: the owner's context when dpiFromOwner (none without owner); a top-level
// window: per-monitor v2 with hiDpi, else unaware; a child of an owner without mixed hosting: the owner's
// context; a child of a mixed-hosting owner: per-monitor v2 with hiDpi when the owner is per-monitor
// aware (else the owner's context), unaware without hiDpi.
DpiAwarenessContext chooseDpiAwarenessContext(bool hiDpi, bool dpiFromOwner, const DETAIL::WindowImpl* owner,
                                              bool child);

// The context of the calling thread: the process is per-monitor aware (version 2) throughout.
DpiAwarenessContext threadDpiAwarenessContext();

// Sets the process window context once the Qt GUI application exists (nothing without one): with
// Qt::AA_PluginApplication it follows the thread's context (unaware and system aware stay, anything else
// becomes per-monitor v2), else per-monitor v2.
void initProcessDpiContext();
// `none` until initProcessDpiContext ran.
DpiAwarenessContext processDpiContext();
bool isProcessDpiContextInitialised();

// The lines of a window's creation report (title line included), as "uia.hidpi" gets them.
// `kind` is "Top Level", "Child" or empty for a dialog; `size` is what the native creation was given.
std::vector<std::string> windowCreationReport(const char* kind, const WindowCreationInfo& info,
                                              const DETAIL::WindowImpl* owner, DpiAwarenessContext context,
                                              float scale, int32_t width, int32_t height);
// Writes the report at trace level when the category has a logger.
void logWindowCreation(const char* kind, const WindowCreationInfo& info, const DETAIL::WindowImpl* owner,
                       DpiAwarenessContext context, float scale, int32_t width, int32_t height);
// Writes lines at trace level to "uia.hidpi" when it has a logger.
void logHiDpi(const std::vector<std::string>& lines);
bool hiDpiLogAttached();

namespace DETAIL {
// Back to the state before initProcessDpiContext (tests).
void resetProcessDpiContext();
} // namespace DETAIL

} // namespace OV::UIA
