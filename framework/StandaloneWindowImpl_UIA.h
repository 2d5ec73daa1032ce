// The application's main frame: a top-level QWidget holding the application's QMenuBar and, below it,
// the content window (a framework window embedded with QWidget::createWindowContainer). Full screen on
// the chosen screen and back; a new width of the frame goes to the content window, which keeps its own
// height. Main thread.
#pragma once

#include "framework/WindowImplQt_UIA.h"

#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace OV::UIA::DETAIL {

class StandaloneWindowImpl;

// The frame widget; its events go to the implementation first.
class FrameWidget : public QWidget {
public:
    explicit FrameWidget(StandaloneWindowImpl* impl) : impl_(impl) {}
    void detach() { impl_ = nullptr; }

protected:
    bool event(QEvent* event) override;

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

    // The bar becomes the frame's menu bar; a previous bar is destroyed; a first bar does not shrink the
    // area below it.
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

protected:
    QWindow* geometryWindow() const override;
    void applyTitle(const QString& text) override;
    void applyIcon(const QIcon& icon) override;
    void resizeClient(const QSize& size) override;
    void applyVisible(bool visible) override;
    void moveFrame(const QPoint& position) override;
    QWindow* newSurface(const WindowCreationInfo& info, Kind kind, QWindow* ownerSurface) override;
    void releaseSurface() override;

private:
    // Menu bar on top, the content below it at the frame's width.
    void layoutFrame();
    int32_t menuBarHeight() const;

    QPointer<FrameWidget> frame_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QWidget> container_;
    Window* content_ = nullptr;
    QPointer<QWindow> contentSurface_;
    GP::Rect savedClient_;
    bool fullScreen_ = false;
    bool fixedSize_ = false;
};

} // namespace OV::UIA::DETAIL
