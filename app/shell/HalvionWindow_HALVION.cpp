// The main window: placement from the registry, the editor's size, the icon, the position kept on close.
#include "app/shell/HalvionWindow_HALVION.h"

#include "app/shell/QtLook_HALVION.h"

#include "framework/Screen_UIA.h"
#include "gp/Registry_GP.h"
#include "synth/panels/HalvionEditor_HALVION.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace OV::HALVION {

namespace {

// Registry scopes: the user's key; the user's, then the machine's.
constexpr int32_t userScope = 0;
constexpr int32_t userThenMachine = 2;

// A record flag of the main window's creation, as the framework knows it.
constexpr uint32_t mainWindowRecordFlag = 0x8;

int32_t toInt(double v) {
    return int32_t(std::lround(v));
}

// What a frame may add to its content: a menu bar and a window manager's decorations. A frame that adds
// less, or far more, has not yet taken the content's new size.
bool frameFitsContent(int32_t extraWidth, int32_t extraHeight) {
    constexpr int32_t most = 400;
    return extraWidth >= 0 && extraHeight >= 0 && extraWidth < most && extraHeight < most;
}

} // namespace

HalvionWindow::HalvionWindow(AB::IInstrument* instrument) : EditorWindow(new HalvionEditor(instrument)) {}

HalvionWindow::~HalvionWindow() = default;

HalvionEditor* HalvionWindow::halvionEditor() const {
    return static_cast<HalvionEditor*>(editor_.get());
}

ZGL::FormManager* HalvionWindow::formManager() const {
    return editor_ != nullptr ? &halvionEditor()->formManager() : nullptr;
}

UIA::Point HalvionWindow::placement(UIA::Size size) {
    uint32_t x = noPosition, y = noPosition;
    GP::Registry::readUInt(xValue, noPosition, x, userThenMachine);
    GP::Registry::readUInt(yValue, noPosition, y, userThenMachine);
    // One value without the other is no position: the window would open at -1.
    if (x == noPosition || y == noPosition) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 0, 0);
        // The work area's origin counts: panels and docks stay uncovered.
        return {work.x() + (work.width() - size.width) / 2, work.y() + (work.height() - size.height) / 2};
    }
    // A place stored on a screen that is gone is brought onto the nearest one (the lookups are physical).
    const QPoint physical = UIA::DETAIL::toPhysicalDesktop(QPointF(int32_t(x), int32_t(y)));
    int32_t px = physical.x(), py = physical.y();
    UIA::fitPositionToScreens(px, py, std::max(size.width, 1));
    if (px == physical.x() && py == physical.y()) return {int32_t(x), int32_t(y)};
    const QPointF dip = UIA::DETAIL::toDeviceIndependentDesktop(QPoint(px, py));
    return {toInt(dip.x()), toInt(dip.y())};
}

bool HalvionWindow::create(const UIA::WindowCreationInfo& info) {
    // A right press raises the window and nothing else of the option word is on.
    setWindowOption(UIA::WindowOption::bringToTopOnRightClick);
    HalvionEditor* editor = halvionEditor();
    if (editor != nullptr) editor->sizeFromForms();
    // Before the frame and its menu bar are made, so that the bar has its height at once.
    if (editor != nullptr) QtLook::apply(editor->viewSize());
    const UIA::Size size = editor != nullptr ? editor->size() : UIA::Size{};
    const UIA::Point at = placement(size);

    UIA::WindowCreationInfo record = info;
    const QPoint physical = UIA::DETAIL::toPhysicalDesktop(QPointF(at.x, at.y));
    // The client area is the editor's: a record with its size keeps the window's own style (a fixed
    // size stays fixed; the editor's size changes still resize it).
    record.rect = {physical.x(), physical.y(), physical.x() + size.width, physical.y() + size.height};
    record.contentFlags |= UIA::ContentFlag::position | mainWindowRecordFlag;
    if (size.width > 0 && size.height > 0)
        record.contentFlags |= UIA::ContentFlag::size | UIA::ContentFlag::clientSize;
    if (!createImpl(record)) return false;
    setIcon(1);
    // Top-level positions of the framework's windows are physical.
    setPosition(UIA::Point{physical.x(), physical.y()}, false);
    keepOnWorkArea();
    // A view size chosen later resizes the frame from the editor, and the frame's window takes the size
    // when the window system has made the change, without a size-state event: then it must still fit.
    // Queued, out of the window system's geometry handling; the editor goes with the window, and a call
    // still queued goes with it.
    if (QWindow* frame = implementation() != nullptr ? implementation()->nativeHandle() : nullptr;
        frame != nullptr && editor != nullptr) {
        const auto refit = [this] { keepOnWorkArea(); };
        QObject::connect(frame, &QWindow::widthChanged, editor, refit, Qt::QueuedConnection);
        QObject::connect(frame, &QWindow::heightChanged, editor, refit, Qt::QueuedConnection);
    }
    return true;
}

void HalvionWindow::keepOnWorkArea() {
    if (implementation() == nullptr || fitting_) return;
    fitting_ = true;
    // Physical pixels, as the screens' work areas are.
    GP::Rect outer;
    implementation()->getRect(outer, false, true);
    const UIA::Screen screen =
        UIA::findNearestScreen((outer.left + outer.right) / 2, (outer.top + outer.bottom) / 2);
    const GP::Rect& work = screen.work;
    HalvionEditor* editor = halvionEditor();
    const int32_t width = outer.right - outer.left, height = outer.bottom - outer.top;
    const int32_t workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    if (editor != nullptr && (width > workWidth || height > workHeight)) {
        // Too large for the work area at this view size: the largest view size that fits (the smallest
        // when none does). The frame around the editor keeps its own size: what the frame adds to the
        // editor's size, once the frame has taken the editor's size (the window system makes a change
        // later than it is asked; its geometry change brings us back then).
        const QWindow* frame = implementation()->nativeHandle();
        const double ratio = frame != nullptr ? frame->devicePixelRatio() : 1.0;
        const UIA::Size content{toInt(editor->size().width * ratio), toInt(editor->size().height * ratio)};
        const int32_t now = editor->viewSize();
        const int32_t extraWidth = width - content.width, extraHeight = height - content.height;
        if (!frameFitsContent(extraWidth, extraHeight) || now <= 0) {
            fitting_ = false;
            return;
        }
        const int32_t best =
            largestFittingViewSize(content, now, {extraWidth, extraHeight}, {workWidth, workHeight});
        if (best != now) {
            editor->setViewSize(best);
            editor->sizeFromForms();
            // The new size is placed when the frame has it.
            fitting_ = false;
            return;
        }
    }
    fitting_ = false;
    // The menu bar, menus and dialogs follow the view size the editor settled on; the frame then takes
    // the bar's new height (its geometry change brings us back to place it).
    if (editor != nullptr && QtLook::apply(editor->viewSize())) {
        editor->sizeFromForms();
        return;
    }
    // The whole frame on the work area, its top-left corner first when it is larger still.
    int32_t x = std::max(work.left, std::min(outer.left, work.right - (outer.right - outer.left)));
    int32_t y = std::max(work.top, std::min(outer.top, work.bottom - (outer.bottom - outer.top)));
    if (x != outer.left || y != outer.top) setPosition(UIA::Point{x, y}, false);
}

int32_t HalvionWindow::largestFittingViewSize(UIA::Size content, int32_t now, UIA::Size frame,
                                              UIA::Size work) {
    int32_t best = HalvionEditor::viewSizes.front();
    if (now <= 0) return best;
    for (const int32_t percent : HalvionEditor::viewSizes) {
        const int32_t w = frame.width + toInt(double(content.width) * percent / now);
        const int32_t h = frame.height + toInt(double(content.height) * percent / now);
        if (w <= work.width && h <= work.height) best = percent;
    }
    return best;
}

bool HalvionWindow::onEvent(uint32_t id, UIA::EventData* data) {
    if (id == UIA::EventId::sizeState) {
        const bool answer = EditorWindow::onEvent(id, data);
        // A new view size may leave the window partly off its screen.
        keepOnWorkArea();
        return answer;
    }
    if (id == UIA::EventId::windowDestroyed) {
        UIA::Point at{-1, -1};
        if (implementation() != nullptr) {
            const UIA::Point physical = getPosition(false);
            const QPointF dip = UIA::DETAIL::toDeviceIndependentDesktop(QPoint(physical.x, physical.y));
            at = {toInt(dip.x()), toInt(dip.y())};
        }
        GP::Registry::writeUInt(xValue, uint32_t(at.x), userScope);
        GP::Registry::writeUInt(yValue, uint32_t(at.y), userScope);
    }
    return EditorWindow::onEvent(id, data);
}

} // namespace OV::HALVION
