// The process-wide list of screens with their work areas and the bounds of the whole desktop, and the
// lookups that bring a window back onto a screen that exists. Built on first use, by the application's
// init and again when Qt reports a change of the screens (then the application gets event 10005).
// Everything is in physical pixels: Qt's device-independent geometry times the screen's pixel ratio.
// Main thread only.
#pragma once

#include "framework/WindowPlacement_UIA.h"
#include "gp/Rect_GP.h"

#include <QPoint>
#include <QPointF>

#include <functional>
#include <vector>

class QScreen;

namespace OV::UIA {

struct Screen {
    GP::Rect monitor;
    GP::Rect work;
    // True for every screen of the list; false in the empty record a failed lookup returns.
    bool valid = false;
};

// One screen as the system reports it, in the system's order (the primary screen first).
struct ScreenRecord {
    GP::Rect monitor;
    GP::Rect work;
};

// Where the list comes from; tests replace it. An empty source (the default) reads Qt's screens.
using ScreenSource = std::function<std::vector<ScreenRecord>()>;
void setScreenSource(ScreenSource source);
// Qt's screens: geometry and available geometry of every QScreen, multiplied by its pixel ratio.
std::vector<ScreenRecord> qtScreens();

// Rebuilds the list and the desktop bounds from the source.
void enumerateScreens();
// Drops the list (the application's exit); the next lookup builds it again.
void forgetScreens();
bool screensBuilt();
// The list, built first when it is empty.
const std::vector<Screen>& screens();
bool screensVertical();
GP::Rect desktopBounds();

// The screen whose monitor rectangle holds the point, else a record with valid false.
Screen findScreenAt(int32_t x, int32_t y);
// A screen for any point: the one that holds it, else the nearest along the arrangement's axis.
Screen findNearestScreen(int32_t x, int32_t y);
// Moves a window's top-left corner so that at least 250 pixels of its width and its top edge lie inside
// a work area, with the top at least 50 pixels above the work area's bottom.
void fitPositionToScreens(int32_t& x, int32_t& y, int32_t width);
// The placement with a size that cannot fit the desktop (negative or larger) dropped to 0 x 0.
WindowPlacement clampPlacementSize(const WindowPlacement& placement);
// The work area of the primary screen.
GP::Rect getWorkArea();

namespace DETAIL {
// Between Qt's device-independent desktop coordinates and physical ones: Qt keeps each screen's top-left
// corner in physical pixels and divides the rest by the screen's ratio. The screen that holds the point
// decides (the primary one when none does).
GP::Rect physicalScreenRect(const QScreen* screen);
QPoint toPhysicalDesktop(const QPointF& deviceIndependent);
QPointF toDeviceIndependentDesktop(const QPoint& physical);
// The Qt screen that shows the physical point, else the primary one.
QScreen* qtScreenAtPhysical(const QPoint& physical);

// Watches Qt's screens: a change rebuilds a list that was built and sends 10005 to the application.
// Init_UIA starts it, Exit_UIA stops it.
void startScreenWatch();
void stopScreenWatch();
// What a change of the screens does (also what the watch calls).
void screensChanged();
} // namespace DETAIL

} // namespace OV::UIA
