// The awareness contexts, the per-window choice and the "uia.hidpi" creation report.
#include "framework/DpiAwareness_UIA.h"

#include "framework/Init_UIA.h"
#include "framework/WindowCreationInfo_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "gp/DebugTrace_GP.h"
#include "gp/LogCategory_GP.h"

#include <QGuiApplication>

#include <fmt/format.h>

namespace OV::UIA {

namespace {

// Decides which DPI awareness context a window is created in, keeps one such context for the whole
// process, and formats a report of each decision for a log category. The per-window choice depends
// only on its arguments and the owner's state; it does not read the process context. That context
// lives in one static record, which stays at none until initProcessDpiContext runs with a GUI
// application present. The report is built as a list of lines first, so it can be examined without
// a logger, and logWindowCreation builds it only when a logger is attached.
struct ProcessContext {
    DpiAwarenessContext context = DpiAwarenessContext::none;
    bool initialised = false;
};

ProcessContext& processContext() {
    static ProcessContext instance;
    return instance;
}

const char* yesNo(bool value) {
    return value ? "true" : "false";
}

// A missing owner counts as the null context, which lets the chooser below pass an owner on
// without testing it first.
DpiAwarenessContext ownerContext(const DETAIL::WindowImpl* owner) {
    return owner != nullptr ? owner->dpiAwarenessContext() : DpiAwarenessContext::none;
}

} // namespace

const char* dpiAwarenessContextName(DpiAwarenessContext context) {
    switch (context) {
    case DpiAwarenessContext::unaware:
        return "DPI_AWARENESS_CONTEXT_UNAWARE";
    case DpiAwarenessContext::unawareGdiScaled:
        return "DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED";
    case DpiAwarenessContext::systemAware:
        return "DPI_AWARENESS_CONTEXT_SYSTEM_AWARE";
    case DpiAwarenessContext::perMonitorAware:
        return "DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE";
    case DpiAwarenessContext::perMonitorAwareV2:
        return "DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2";
    case DpiAwarenessContext::none:
        // The null context leaves the switch and shares the fallback text with values outside the
        // enumeration.
        break;
    }
    return "Could not retrieve awareness context!";
}

// Both unaware contexts and the null context give false, so GDI scaling does not count as the
// window scaling itself.
bool isHiDpiScalingContext(DpiAwarenessContext context) {
    return context == DpiAwarenessContext::systemAware || context == DpiAwarenessContext::perMonitorAware ||
           context == DpiAwarenessContext::perMonitorAwareV2;
}

DpiAwarenessContext chooseDpiAwarenessContext(bool hiDpi, bool dpiFromOwner, const DETAIL::WindowImpl* owner,
                                              bool child) {
    // The order of these tests matters: this one wins over hiDpi and over the child rule, so a
    // window without an owner that asks for its owner's context gets none.
    if (dpiFromOwner) return ownerContext(owner);
    if (!child) return hiDpi ? DpiAwarenessContext::perMonitorAwareV2 : DpiAwarenessContext::unaware;
    // An owner without mixed hosting imposes its context on the child even when the child asks for
    // hiDpi.
    if (owner == nullptr || !owner->isMixedHosting()) return ownerContext(owner);
    if (!hiDpi) return DpiAwarenessContext::unaware;
    const DpiAwarenessContext ofOwner = ownerContext(owner);
    const bool perMonitor =
        ofOwner == DpiAwarenessContext::perMonitorAware || ofOwner == DpiAwarenessContext::perMonitorAwareV2;
    // A per-monitor owner of either version leads to version 2, while a system-aware owner with
    // mixed hosting gives a hiDpi child system awareness.
    return perMonitor ? DpiAwarenessContext::perMonitorAwareV2 : ofOwner;
}

DpiAwarenessContext threadDpiAwarenessContext() {
    return DpiAwarenessContext::perMonitorAwareV2;
}

void initProcessDpiContext() {
    // Returning before anything is written leaves the record uninitialised, so a later call, once
    // the application exists, can still set it.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    ProcessContext& p = processContext();
    if (QCoreApplication::testAttribute(Qt::AA_PluginApplication)) {
        const DpiAwarenessContext thread = threadDpiAwarenessContext();
        // Only these two thread contexts are kept for a plug-in; the null context and GDI-scaled
        // unawareness would both turn into per-monitor version 2.
        p.context = thread == DpiAwarenessContext::unaware || thread == DpiAwarenessContext::systemAware
                        ? thread
                        : DpiAwarenessContext::perMonitorAwareV2;
    } else {
        p.context = DpiAwarenessContext::perMonitorAwareV2;
    }
    p.initialised = true;
}

DpiAwarenessContext processDpiContext() {
    return processContext().context;
}

bool isProcessDpiContextInitialised() {
    return processContext().initialised;
}

std::vector<std::string> windowCreationReport(const char* kind, const WindowCreationInfo& info,
                                              const DETAIL::WindowImpl* owner, DpiAwarenessContext context,
                                              float scale, int32_t width, int32_t height) {
    std::vector<std::string> lines;
    // Null and empty kinds are treated alike and select the dialog heading.
    if (kind != nullptr && kind[0] != '\0')
        lines.push_back(fmt::format("---------- {} Window ----------", kind));
    else
        lines.emplace_back("---------- Dialog ----------");
    lines.push_back(fmt::format("HiDPI requested: {}", yesNo(info.hiDpi)));
    lines.push_back(fmt::format("Mixed Hosting behavior requested: {}", yesNo(info.mixedHosting)));
    lines.push_back(fmt::format("DPI from owner requested: {}", yesNo(info.dpiFromOwner)));
    const char* noOwner = "no owner";
    // The three owner lines are written even without an owner, so the report has the same eleven
    // lines in either case.
    lines.push_back(fmt::format("Owner is DPI aware: {}", owner ? yesNo(owner->isDpiAware()) : noOwner));
    lines.push_back(
        fmt::format("Owner supports HiDPI scaling: {}", owner ? yesNo(owner->isHiDpiScaled()) : noOwner));
    lines.push_back(fmt::format("Has owner mixed behavior enabled: {}",
                                owner ? yesNo(owner->isMixedHosting()) : noOwner));
    lines.push_back(fmt::format("Try to create window with awareness: {}", dpiAwarenessContextName(context)));
    lines.push_back(fmt::format("Apply pixel ratio: {}", scale));
    const bool sizeGiven = (info.contentFlags & ContentFlag::size) != 0;
    // The size comes from the rectangle's edges: left 100, right 500, top 50 and bottom 350 are
    // reported as (400, 300). Without the size flag the rectangle is not consulted and (-1, -1)
    // stands in.
    lines.push_back(fmt::format("Requested physicalSize {}: is size given {} size ({}, {})",
                                yesNo((info.contentFlags & ContentFlag::physicalSize) != 0), yesNo(sizeGiven),
                                sizeGiven ? info.rect.right - info.rect.left : -1,
                                sizeGiven ? info.rect.bottom - info.rect.top : -1));
    lines.push_back(fmt::format("Applied physical window size: ({}, {})", width, height));
    return lines;
}

bool hiDpiLogAttached() {
    return GP::findLogger(logCategoryHiDpi()) != nullptr;
}

void logHiDpi(const std::vector<std::string>& lines) {
    // Each line becomes a log entry of its own, in list order.
    for (const std::string& line : lines)
        GP::logToCategory(logCategoryHiDpi(), 0, line);
}

void logWindowCreation(const char* kind, const WindowCreationInfo& info, const DETAIL::WindowImpl* owner,
                       DpiAwarenessContext context, float scale, int32_t width, int32_t height) {
    // The lines are only formatted for a logger that takes them.
    if (!hiDpiLogAttached()) return;
    logHiDpi(windowCreationReport(kind, info, owner, context, scale, width, height));
}

namespace DETAIL {
void resetProcessDpiContext() {
    // Assigning a fresh record restores both the null context and the uninitialised flag in one
    // step.
    processContext() = ProcessContext{};
}
} // namespace DETAIL

} // namespace OV::UIA
