// The bridge between framework-drawn content and Qt Quick: a painted item that keeps a back-buffer
// picture, lets its content draw the dirty parts of it, hands it to Qt's painter without a copy, and
// turns Qt's mouse, wheel, hover, key, input-method, focus and drag events into framework events. Main thread
// (Qt's software and basic render loops paint there too).
#pragma once

#include "framework/EventTarget_UIA.h"
#include "framework/Picture_UIA.h"
#include "gp/Region_GP.h"

#include <QPointF>
#include <QQuickPaintedItem>

#include <cstdint>
#include <memory>

namespace OV::UIA {

class HybridContentManager;
class TextInputBase;
class WindowBase;

class QuickHybridItem : public QQuickPaintedItem {
    Q_OBJECT
public:
    // The event target through which drag events reach the item.
    class DragAndDropTarget : public EventTarget {
    public:
        explicit DragAndDropTarget(QuickHybridItem* item) : item_(item) {}
        bool onEvent(uint32_t id, EventData* data) override { return item_->deliverEvent(id, data); }
        QuickHybridItem* item() const { return item_; }

    private:
        QuickHybridItem* item_;
    };

    explicit QuickHybridItem(QQuickItem* parent = nullptr);
    // Owners remove the item from its manager first; an item that is still registered only leaves the
    // manager's list (no hook runs: the subclass is gone), so that the manager never calls a deleted item.
    ~QuickHybridItem() override;

    void paint(QPainter* painter) override;
    // Qt's texture size follows the item's size, in whole units (the ratio is not used).
    virtual void updateTextureSize(qreal devicePixelRatio);
    // The next paint redraws the whole back buffer.
    virtual void invalidateAll();
    // The content may have changed; subclasses pull its dirty area with updateFromContent.
    virtual void contentChanged() {}
    // Activates the host's view (deferred while a button is held); takeFocus also takes Qt's focus.
    virtual void requestActivation(bool takeFocus);
    // Hands a framework event to the content; true = handled.
    virtual bool deliverEvent(uint32_t id, EventData* data) = 0;
    // Hooks without behaviour here; the GUI library's frame forwards two of its operations to the
    // first two.
    virtual void firstHook() {}
    virtual void secondHook() {}
    virtual void thirdHook() {}
    virtual void managerAttached() {}
    virtual void managerDetached() {}
    // The text field editing in the content, which answers the input method; null when none edits.
    virtual TextInputBase* textInputTarget() const { return nullptr; }
    // The target came, went or moved: the item accepts the input method while there is one, and the input
    // method asks again.
    void textInputTargetChanged();
    // The content's dirty rectangles in back-buffer coordinates.
    virtual void contentDirtyRegion(GP::Region& region) = 0;
    // Draws the content inside dirtyRegion() into the back buffer.
    virtual void renderDirty() = 0;

    // Takes the content's dirty area and asks Qt to repaint it, grown by a pixel to the left and up.
    void updateFromContent();
    void setTextureSizeAndInvalidate(const QSize& size);
    // Qt's size, then the texture size when the item has a manager and a window.
    void setItemSize(double width, double height);
    // The framework window of the manager's host, or null.
    WindowBase* hostWindow() const;

    HybridContentManager* manager() const { return manager_; }
    GP::Region& dirtyRegion() { return dirtyRegion_; }
    Picture& backBuffer() { return backBuffer_; }
    const Picture& backBuffer() const { return backBuffer_; }
    int wheelPixelFactor() const { return wheelPixelFactor_; }
    void setWheelPixelFactor(int factor) { wheelPixelFactor_ = factor; }
    bool reportButtonMoves() const { return reportButtonMoves_; }
    void setReportButtonMoves(bool report) { reportButtonMoves_ = report; }
    bool fullRepaintPending() const { return fullRepaint_; }
    bool buttonPressed() const { return buttonPressed_; }
    bool activationPending() const { return activationPending_; }
    DragAndDropTarget* dragTarget() const { return dragTarget_.get(); }

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // The input method's questions go to the text-input target, its committed text arrives as typed text.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class HybridContentManager;

    MouseEventData mouseData(const QPointF& position, Qt::KeyboardModifiers modifiers) const;
    void handleDragOver(QDropEvent* event);
    // The window's loss of the input, told once it has lasted focusLossSettleMs with no button held.
    void settleFocusLoss();
    void tellFocusLoss();
    static constexpr int focusLossSettleMs = 250;

    HybridContentManager* manager_ = nullptr;
    GP::Region dirtyRegion_;
    Picture backBuffer_;
    int wheelPixelFactor_ = 5;
    bool reportButtonMoves_ = true;
    bool fullRepaint_ = false;
    bool buttonPressed_ = false;
    bool activationPending_ = false;
    std::unique_ptr<DragAndDropTarget> dragTarget_;
    bool constructing_ = false;
    bool focusLossPending_ = false;
};

} // namespace OV::UIA
