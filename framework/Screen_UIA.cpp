// The screen list over Qt's screens, its lookups and the watch that rebuilds it on screen changes.
#include "framework/Screen_UIA.h"

#include "framework/Application_UIA.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace OV::UIA {

namespace {

// Keeps one process-wide list of monitors and work areas, sorted along the axis they are arranged
// on, and answers point, position and size questions from it. Lookups reach it through accessors
// that build it on demand, so they need no set-up call, while getWorkArea asks the source
// directly. The DETAIL functions convert between Qt's coordinates and physical pixels and tie Qt's
// screen signals to a rebuild. That rebuild happens only for a list already built, and the
// application hears of it afterwards.
struct ScreenList {
    std::vector<Screen> screens;
    bool vertical = false;
    bool built = false;
    GP::Rect bounds{0, 0, 1, 1};
};

ScreenList& list() {
    static ScreenList instance;
    return instance;
}

ScreenSource& source() {
    static ScreenSource instance;
    return instance;
}

// A desktop without any screen still gets one, so that every lookup has an answer.
constexpr GP::Rect fallbackMonitor{0, 0, 1920, 1080};

std::vector<ScreenRecord> readSource() {
    return source() ? source()() : qtScreens();
}

// False before an application object exists and also under a plain QCoreApplication, where there
// are no screens to ask for.
bool haveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Stacked screens: some screen's horizontal span holds the centre of the screen enumerated before it.
bool detectScreenArrangement(const std::vector<Screen>& screens) {
    int32_t previousCentre = -1;
    for (const Screen& s : screens) {
        if (previousCentre >= s.monitor.left && previousCentre <= s.monitor.right) return true;
        // With 0..1920 first, the centre is 960: a second screen at 1920..3840 misses it (side by
        // side), one at 200..1480 holds it (stacked).
        previousCentre = s.monitor.left + (s.monitor.right - s.monitor.left) / 2;
    }
    return false;
}

void ensureBuilt() {
    if (list().screens.empty()) enumerateScreens();
}

} // namespace

// A list already built stays as it is until the next enumerateScreens or forgetScreens;
// getWorkArea uses the new source at once.
void setScreenSource(ScreenSource newSource) {
    source() = std::move(newSource);
}

std::vector<ScreenRecord> qtScreens() {
    std::vector<ScreenRecord> out;
    if (!haveGui()) return out;
    QList<QScreen*> all = QGuiApplication::screens();
    // The primary screen first, as the system enumerates it.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        // getWorkArea relies on the front record being the primary's; removing before prepending
        // keeps that screen from being listed twice.
        all.removeAll(primary);
        all.prepend(primary);
    }
    for (QScreen* screen : all) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect g = screen->geometry(), a = screen->availableGeometry();
        const GP::Rect monitor = DETAIL::physicalScreenRect(screen);
        // The work area keeps its offsets from the screen's corner, in physical pixels.
        const auto at = [ratio](int dip, int origin, int32_t physicalOrigin) {
            return physicalOrigin + static_cast<int32_t>(std::lround((dip - origin) * ratio));
        };
        // The far edges are computed as origin plus size because QRect's right() and bottom() lie
        // one short of them. At ratio 1.5, a 30-unit bar on top of a 720-unit screen at 0 gives a
        // work area from 45 to 1080.
        const GP::Rect work{at(a.left(), g.left(), monitor.left), at(a.top(), g.top(), monitor.top),
                            at(a.left() + a.width(), g.left(), monitor.left),
                            at(a.top() + a.height(), g.top(), monitor.top)};
        out.push_back(ScreenRecord{monitor, work});
    }
    return out;
}

// Refills the same vector, so references to its elements must not be kept across a call. The list
// is never empty afterwards, which the front() and back() calls of the lookups depend on.
void enumerateScreens() {
    ScreenList& l = list();
    l.screens.clear();
    // The union grows from this unit square, so the bounds contain the origin: a lone monitor at
    // 1920..3840 still gives a left bound of 0.
    l.bounds = GP::Rect{0, 0, 1, 1};
    l.vertical = false;
    for (const ScreenRecord& r : readSource()) {
        l.screens.push_back(Screen{r.monitor, r.work, true});
        l.bounds.left = std::min(l.bounds.left, r.monitor.left);
        l.bounds.top = std::min(l.bounds.top, r.monitor.top);
        l.bounds.right = std::max(l.bounds.right, r.monitor.right);
        l.bounds.bottom = std::max(l.bounds.bottom, r.monitor.bottom);
    }
    if (!l.screens.empty()) {
        // Must run before the sort, since it compares each screen with the one the source listed
        // before it.
        l.vertical = detectScreenArrangement(l.screens);
        // Stable, so screens that share an edge, such as mirrored ones, keep the source's order.
        std::stable_sort(l.screens.begin(), l.screens.end(), [&](const Screen& a, const Screen& b) {
            return l.vertical ? a.monitor.top < b.monitor.top : a.monitor.left < b.monitor.left;
        });
    } else {
        l.screens.push_back(Screen{fallbackMonitor, fallbackMonitor, true});
        l.bounds = fallbackMonitor;
    }
    l.built = true;
}

// Clearing the built flag also makes screensChanged do nothing until some lookup builds the list
// again.
void forgetScreens() {
    ScreenList& l = list();
    l.screens.clear();
    l.vertical = false;
    l.built = false;
    l.bounds = GP::Rect{0, 0, 1, 1};
}

bool screensBuilt() {
    return list().built;
}

const std::vector<Screen>& screens() {
    ensureBuilt();
    return list().screens;
}

bool screensVertical() {
    ensureBuilt();
    return list().vertical;
}

GP::Rect desktopBounds() {
    ensureBuilt();
    return list().bounds;
}

Screen findScreenAt(int32_t x, int32_t y) {
    for (const Screen& s : screens()) {
        if (s.monitor.isEmpty()) continue;
        // Right and bottom are exclusive: with screens at 0..1920 and 1920..3840, x 1920 belongs
        // to the second alone.
        if (s.monitor.left <= x && x < s.monitor.right && s.monitor.top <= y && y < s.monitor.bottom)
            return s;
    }
    return Screen{};
}

Screen findNearestScreen(int32_t x, int32_t y) {
    const Screen hit = findScreenAt(x, y);
    if (hit.valid) return hit;
    const std::vector<Screen>& all = screens();
    // Only the arrangement's axis counts from here on. Side by side at 0..1920 and 1920..3840, the
    // point (2500, -300) gets the second screen although y lies above both.
    if (screensVertical()) {
        for (const Screen& s : all)
            if (s.monitor.top <= y && y <= s.monitor.bottom) return s;
        return y > all.back().work.bottom ? all.back() : all.front();
    }
    for (const Screen& s : all)
        if (s.monitor.left <= x && x <= s.monitor.right) return s;
    return x > all.back().work.right ? all.back() : all.front();
}

void fitPositionToScreens(int32_t& x, int32_t& y, int32_t width) {
    // 64-bit sums: stored positions come from settings and may lie anywhere.
    int64_t bestH = INT_MAX, bestV = INT_MAX;
    for (const Screen& s : screens()) {
        const GP::Rect& w = s.work;
        int64_t h = 0, v = 0;
        // h and v are signed shifts. For a work area 0..1920 and width 800, x -700 gives h 150 and
        // ends at -550, leaving 250 pixels showing; x 1800 gives -130 and ends at 1670.
        if (int64_t(x) + width - 250 < w.left)
            h = int64_t(w.left) - x - width + 250;
        else if (int64_t(w.right) - 250 < x)
            h = int64_t(w.right) - x - 250;
        if (y < w.top)
            v = int64_t(w.top) - y;
        else if (int64_t(w.bottom) - 50 < y)
            v = int64_t(w.bottom) - y - 50;
        // One screen that already shows enough of the window settles it, and x and y stay
        // untouched.
        if (h == 0 && v == 0) return;
        // A screen replaces the best so far only if neither of its shifts is larger; on a tie the
        // later one wins.
        if (std::llabs(h) <= std::llabs(bestH) && std::llabs(v) <= std::llabs(bestV)) {
            bestH = h;
            bestV = v;
        }
    }
    if (bestH == INT_MAX && bestV == INT_MAX) return;
    x = static_cast<int32_t>(std::clamp<int64_t>(x + bestH, INT_MIN, INT_MAX));
    y = static_cast<int32_t>(std::clamp<int64_t>(y + bestV, INT_MIN, INT_MAX));
}

WindowPlacement clampPlacementSize(const WindowPlacement& placement) {
    WindowPlacement out = placement;
    const GP::Rect bounds = desktopBounds();
    const int64_t desktopWidth = int64_t(bounds.right) - bounds.left;
    const int64_t desktopHeight = int64_t(bounds.bottom) - bounds.top;
    // One bad dimension drops both, while the rest of the placement is kept. The limit is the
    // whole desktop, not one screen: on 3840 x 1080, a width of 3840 stays, but 800 x 1200 becomes
    // 0 x 0.
    if (out.width < 0 || out.width > desktopWidth || out.height < 0 || out.height > desktopHeight) {
        out.width = 0;
        out.height = 0;
    }
    return out;
}

GP::Rect getWorkArea() {
    // The sorted list cannot serve here: its front is the leftmost or topmost screen, which need
    // not be the primary.
    const std::vector<ScreenRecord> records = readSource();
    return records.empty() ? fallbackMonitor : records.front().work;
}

namespace DETAIL {

// Only the size is scaled, never the corner: 1280 x 720 at (1920, 0) with ratio 1.5 gives
// 1920..3840 by 0..1080.
GP::Rect physicalScreenRect(const QScreen* screen) {
    const QRect g = screen->geometry();
    const qreal r = screen->devicePixelRatio();
    return GP::Rect{g.left(), g.top(), g.left() + static_cast<int32_t>(std::lround(g.width() * r)),
                    g.top() + static_cast<int32_t>(std::lround(g.height() * r))};
}

QScreen* qtScreenAtPhysical(const QPoint& physical) {
    if (!haveGui()) return nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        const GP::Rect r = physicalScreenRect(screen);
        if (r.left <= physical.x() && physical.x() < r.right && r.top <= physical.y() &&
            physical.y() < r.bottom)
            return screen;
    }
    // Points outside all screens end here; the result can still be null when Qt has no screen, so
    // callers check it.
    return QGuiApplication::primaryScreen();
}

QPoint toPhysicalDesktop(const QPointF& deviceIndependent) {
    QScreen* screen = haveGui() ? QGuiApplication::screenAt(deviceIndependent.toPoint()) : nullptr;
    if (screen == nullptr && haveGui()) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return deviceIndependent.toPoint();
    const QPointF origin = screen->geometry().topLeft();
    // Scales the distance from the screen's corner: with the corner at (1920, 0) and ratio 1.5,
    // (2020, 100) becomes (2070, 150).
    const QPointF p = origin + (deviceIndependent - origin) * screen->devicePixelRatio();
    return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

// The inverse of toPhysicalDesktop, but the screen is looked up by its physical rectangle and the
// result keeps its fractions.
QPointF toDeviceIndependentDesktop(const QPoint& physical) {
    QScreen* screen = qtScreenAtPhysical(physical);
    if (screen == nullptr) return QPointF(physical);
    const QPointF origin = screen->geometry().topLeft();
    return origin + (QPointF(physical) - origin) / screen->devicePixelRatio();
}

namespace {

// Context object of all the connections below: destroying it cuts them, and its existence marks
// the watch as running.
std::unique_ptr<QObject>& watch() {
    static std::unique_ptr<QObject> instance;
    return instance;
}

void watchScreen(QScreen* screen) {
    QObject* context = watch().get();
    QObject::connect(screen, &QScreen::geometryChanged, context, [] { screensChanged(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, context, [] { screensChanged(); });
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, context, [] { screensChanged(); });
}

} // namespace

void screensChanged() {
    if (!screensBuilt()) return;
    // Rebuilt before the event goes out, so that handlers asking for screens already get the new
    // ones.
    enumerateScreens();
    if (Application* application = Application::instance()) {
        EventData none;
        application->handleEvent(EventId::displayChanged, &none, 0);
    }
}

void startScreenWatch() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui == nullptr || watch() != nullptr) return;
    // Has to exist before watchScreen is called, which takes it as the context of its connections.
    watch() = std::make_unique<QObject>();
    QObject* context = watch().get();
    QObject::connect(gui, &QGuiApplication::screenAdded, context, [](QScreen* screen) {
        // The loop below reaches only the screens present at the start; later ones get their
        // connections here.
        watchScreen(screen);
        screensChanged();
    });
    QObject::connect(gui, &QGuiApplication::screenRemoved, context, [] { screensChanged(); });
    QObject::connect(gui, &QGuiApplication::primaryScreenChanged, context, [] { screensChanged(); });
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

// The list itself stays as last built, and the watch can be started again.
void stopScreenWatch() {
    watch().reset();
}

} // namespace DETAIL

} // namespace OV::UIA
