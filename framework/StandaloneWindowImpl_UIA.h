// The application's main frame: a top-level QWidget holding the application's QMenuBar and, below it,
// the content window (a framework window embedded with QWidget::createWindowContainer) or the windows
// embedded straight into the frame's window. The client area is the part below the menu bar. Full screen
// on the chosen screen and back; a new width of the frame goes to the content window, which keeps its own
// height. Main thread.
#pragma once

#include "framework/WindowImplQt_UIA.h"

#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace OV::UIA::DETAIL {

class StandaloneWindowImpl;

// The frame widget; its events go to the implementation first. It watches its own window for windows
// embedded into it, which the implementation then places below the menu bar.
class FrameWidget : public QWidget {
public:
    explicit FrameWidget(StandaloneWindowImpl* impl) : impl_(impl) {}
    void detach() { impl_ = nullptr; }
    // The implementation the frame belongs to; null once the window has ended.
    StandaloneWindowImpl* owner() const { return impl_; }
    // Starts the watch; the frame's window must exist.
    void watchChildWindows();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StandaloneWindowImpl* impl_;
};

class StandaloneWindowImpl : public MainWindowImplQt {
public:
    explicit StandaloneWindowImpl(Window* window) : MainWindowImplQt(window) {}
    ~StandaloneWindowImpl() override;

    // Frameless (style 0x80) or with caption, system menu and minimise button; resizable with a maximise
    // button unless style 0x1 (fixed size).
    bool create(const WindowCreationInfo& info);

    // The bar becomes the frame's menu bar; a previous bar is destroyed; the area below the bar keeps its
    // size.
    void setMenu(const HMenuBar& bar) override;
    void setContentWindow(Window* content);
    Window* contentWindow() const { return content_; }
    void enterFullScreen() override;
    bool isFullScreen() const override { return fullScreen_; }
    void leaveFullScreen() override;
    // The content window takes the width and keeps its height; the frame's window then gets 1000003 with
    // zeros. False without a visible content window.
    bool resizeContent(int32_t width) override;
    bool isVisible() const override;

    FrameWidget* frame() const { return frame_; }
    QMenuBar* menuBar() const { return menuBar_; }
    QWidget* contentContainer() const { return container_; }

    // The frame widget's events.
    bool handleFrameEvent(QEvent* event);
    // A key the frame has goes first to the item that holds the focus in the view embedded in it (a text
    // field of the editor edits there): under a window manager the frame keeps the keyboard, and Qt
    // never makes the embedded view its focus window. True when the item took the key.
    bool forwardKeyToContent(QEvent* event);
    // Menu bar on top, the content below it at the frame's width.
    void layoutFrame();

protected:
    QWindow* geometryWindow() const override;
    // The menu bar's height: the client area is the part of the frame below it.
    int32_t clientTop() const override;
    void applyTitle(const QString& text) override;
    void applyIcon(const QIcon& icon) override;
    void resizeClient(const QSize& size) override;
    void applyVisible(bool visible) override;
    void moveFrame(const QPoint& position) override;
    QWindow* newSurface(const WindowCreationInfo& info, Kind kind, QWindow* ownerSurface) override;
    void releaseSurface() override;

private:
    int32_t menuBarHeight() const;
    // Puts the frame's corner at the position once the window manager has framed the shown window (Qt
    // knows the frame only then); tries again shortly until it has.
    void placeFrameOnceFramed(QPoint position, int attempt);

    QPointer<FrameWidget> frame_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QWidget> container_;
    Window* content_ = nullptr;
    QPointer<QWindow> contentSurface_;
    GP::Rect savedClient_;
    bool fullScreen_ = false;
    bool fixedSize_ = false;
    // Where the frame's corner goes when the frame first shows.
    std::optional<QPoint> pendingFramePosition_;
    // Counts the placements: a later one ends the tries of an earlier one.
    uint32_t placing_ = 0;
};

} // namespace OV::UIA::DETAIL
