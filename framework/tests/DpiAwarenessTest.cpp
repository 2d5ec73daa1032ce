/*
 * Checks how a window's DPI awareness context is chosen and named, and how the choice is reported
 * as text. Tables of cases feed plain functions, and small owner objects with fixed answers take
 * the place of real owner windows. The process context is state that outlasts a test, so the test
 * using it resets it before, between and after its two initialisations. The last test builds
 * creation reports from a filled and a nearly empty description and compares them by text and
 * position.
 */
#include "framework/DpiAwareness_UIA.h"

#include "framework/WindowCreationInfo_UIA.h"
#include "framework/WindowImpl_UIA.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace OV::UIA;
using Ctx = DpiAwarenessContext;

// An owner window as the choice sees it: its context and whether it hosts mixed.
class OwnerImpl : public DETAIL::WindowImpl {
public:
    OwnerImpl(Ctx context, bool mixed) : WindowImpl(nullptr), context_(context), mixed_(mixed) {}
    DpiAwarenessContext dpiAwarenessContext() const override { return context_; }
    bool isMixedHosting() const override { return mixed_; }
    // Both awareness answers come from the stored context, so an owner cannot contradict itself:
    // systemAware gives true for both, unaware gives false for both.
    bool isDpiAware() const override { return isHiDpiScalingContext(context_); }
    bool isHiDpiScaled() const override { return isHiDpiScalingContext(context_); }

private:
    Ctx context_;
    bool mixed_;
};

TEST(DpiAwareness, ContextNamesAndWhichOnesScale) {
    struct Case {
        Ctx context;
        const char* name;
        bool scales;
    };
    const Case cases[] = {
        {Ctx::unaware, "DPI_AWARENESS_CONTEXT_UNAWARE", false},
        {Ctx::unawareGdiScaled, "DPI_AWARENESS_CONTEXT_UNAWARE_GDISCALED", false},
        {Ctx::systemAware, "DPI_AWARENESS_CONTEXT_SYSTEM_AWARE", true},
        {Ctx::perMonitorAware, "DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE", true},
        {Ctx::perMonitorAwareV2, "DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2", true},
        {Ctx::none, "Could not retrieve awareness context!", false},
    };
    for (const Case& c : cases) {
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare their
        // addresses.
        EXPECT_STREQ(dpiAwarenessContextName(c.context), c.name);
        EXPECT_EQ(isHiDpiScalingContext(c.context), c.scales) << c.name;
    }
}

TEST(DpiAwareness, TheChoiceFollowsTheFirstRuleThatApplies) {
    // The two per-monitor owners differ in mixed hosting alone, so different results for a child
    // must come from that flag.
    const OwnerImpl perMonitorMixed(Ctx::perMonitorAwareV2, true);
    const OwnerImpl perMonitorPlain(Ctx::perMonitorAwareV2, false);
    const OwnerImpl systemMixed(Ctx::systemAware, true);
    const OwnerImpl unawarePlain(Ctx::unaware, false);
    struct Case {
        const char* what;
        bool hiDpi, fromOwner;
        const DETAIL::WindowImpl* owner;
        bool child;
        Ctx want;
    };
    // The from-owner request wins over hiDpi and child, and gives none when the owner is missing.
    // Next, a top-level window looks at hiDpi alone. A child of a plain owner takes the owner's
    // context whatever hiDpi says, while a child of a mixed owner takes it with hiDpi and is
    // unaware without.
    const Case cases[] = {
        {"from owner", false, true, &systemMixed, false, Ctx::systemAware},
        {"from owner, child", true, true, &unawarePlain, true, Ctx::unaware},
        {"from a missing owner", true, true, nullptr, false, Ctx::none},
        {"top level, hiDpi", true, false, &unawarePlain, false, Ctx::perMonitorAwareV2},
        {"top level", false, false, &perMonitorPlain, false, Ctx::unaware},
        {"top level without owner", true, false, nullptr, false, Ctx::perMonitorAwareV2},
        {"child of a plain owner", false, false, &perMonitorPlain, true, Ctx::perMonitorAwareV2},
        {"child of a plain unaware owner, hiDpi", true, false, &unawarePlain, true, Ctx::unaware},
        {"child of a mixed owner", false, false, &perMonitorMixed, true, Ctx::unaware},
        {"child of a mixed per-monitor owner, hiDpi", true, false, &perMonitorMixed, true,
         Ctx::perMonitorAwareV2},
        {"child of a mixed system-aware owner, hiDpi", true, false, &systemMixed, true, Ctx::systemAware},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseDpiAwarenessContext(c.hiDpi, c.fromOwner, c.owner, c.child), c.want) << c.what;
}

TEST(DpiAwareness, TheProcessContextIsPerMonitorV2EitherWay) {
    // An earlier test in the same process may have initialised the context, so the uninitialised
    // state has to be forced first.
    DETAIL::resetProcessDpiContext();
    EXPECT_FALSE(isProcessDpiContextInitialised());
    EXPECT_EQ(processDpiContext(), Ctx::none);
    initProcessDpiContext();
    EXPECT_TRUE(isProcessDpiContextInitialised());
    EXPECT_EQ(processDpiContext(), Ctx::perMonitorAwareV2);
    // A plug-in process follows the thread's context, which is per-monitor v2 throughout.
    DETAIL::resetProcessDpiContext();
    // The attribute belongs to the whole application, so it is set just for this one
    // initialisation and cleared before the check, where a failure could not leave it on.
    QCoreApplication::setAttribute(Qt::AA_PluginApplication, true);
    initProcessDpiContext();
    QCoreApplication::setAttribute(Qt::AA_PluginApplication, false);
    EXPECT_EQ(processDpiContext(), threadDpiAwarenessContext());
    DETAIL::resetProcessDpiContext();
}

TEST(DpiAwareness, TheCreationReportLines) {
    WindowCreationInfo info;
    info.hiDpi = true;
    info.dpiFromOwner = true;
    info.contentFlags = ContentFlag::size | ContentFlag::clientSize;
    // The rectangle holds edges, not a size: 410 - 10 and 320 - 20 give the reported 400 by 300.
    // The applied 600 by 450 passed below is that size times the ratio 1.5.
    info.rect = {10, 20, 410, 320};
    const OwnerImpl owner(Ctx::perMonitorAwareV2, true);
    // The expected vector has its own parentheses because the preprocessor would otherwise split
    // the brace list at its commas into extra macro arguments.
    EXPECT_EQ(windowCreationReport("Top Level", info, &owner, Ctx::perMonitorAwareV2, 1.5f, 600, 450),
              (std::vector<std::string>{
                  "---------- Top Level Window ----------",
                  "HiDPI requested: true",
                  "Mixed Hosting behavior requested: false",
                  "DPI from owner requested: true",
                  "Owner is DPI aware: true",
                  "Owner supports HiDPI scaling: true",
                  "Has owner mixed behavior enabled: true",
                  "Try to create window with awareness: DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2",
                  "Apply pixel ratio: 1.5",
                  "Requested physicalSize false: is size given true size (400, 300)",
                  "Applied physical window size: (600, 450)",
              }));
    // No owner, no size, a dialog, a context that is none.
    WindowCreationInfo bare;
    // With physicalSize as the single flag, the report answers true for physical size, false for a
    // given size, and prints (-1, -1). The empty title turns the heading into the dialog form.
    bare.contentFlags = ContentFlag::physicalSize;
    const std::vector<std::string> lines = windowCreationReport("", bare, nullptr, Ctx::none, 1.0f, 640, 480);
    // A fatal check, because the lines below index the vector and would read past its end if the
    // report were shorter.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "---------- Dialog ----------");
    EXPECT_EQ(lines[4], "Owner is DPI aware: no owner");
    EXPECT_EQ(lines[5], "Owner supports HiDPI scaling: no owner");
    EXPECT_EQ(lines[6], "Has owner mixed behavior enabled: no owner");
    EXPECT_EQ(lines[7], "Try to create window with awareness: Could not retrieve awareness context!");
    EXPECT_EQ(lines[8], "Apply pixel ratio: 1");
    EXPECT_EQ(lines[9], "Requested physicalSize true: is size given false size (-1, -1)");
    // Nothing is attached to the category, so nothing is formatted or written.
    EXPECT_FALSE(hiDpiLogAttached());
}

} // namespace
