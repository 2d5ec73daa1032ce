// Qt Quick hybrid items: the back buffer handed to Qt's painter, the update rectangles and Qt's input
// events as framework events. Main thread.
#include "framework/QuickHybridItem_UIA.h"

#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DeviceContext_UIA.h"
#include "framework/DragDrop_UIA.h"
#include "framework/HybridContentManager_UIA.h"
#include "framework/InputMethodQt_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "framework/TextInputBase_UIA.h"
#include "framework/TransferData_UIA.h"
#include "platform/ui/KeyState.h"

#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickWindow>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace OV::UIA {

namespace {

int32_t nearest(qreal value) {
    return static_cast<int32_t>(std::lround(value));
}

// Keys that only change modifiers, with the code that goes with their 1103.
bool modifierKeyCode(int key, uint32_t& code) {
    switch (key) {
    case Qt::Key_Shift:
        code = KeyCode::shift;
        return true;
    case Qt::Key_Control:
        code = KeyCode::ctrl;
        return true;
    case Qt::Key_CapsLock:
        code = KeyCode::capsLock;
        return true;
    case Qt::Key_NumLock:
        code = KeyCode::numLock;
        return true;
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        code = 0;
        return true;
    default:
        return false;
    }
}

KeyEventData keyData(const QKeyEvent* event) {
    const KeyPress press =
        keyPressCodes(event->nativeScanCode(), event->nativeVirtualKey(), static_cast<uint32_t>(event->key()),
                      event->modifiers().testFlag(Qt::KeypadModifier));
    KeyEventData data;
    data.keyCode = press.keyCode | modifiersFromQt(event->modifiers());
    data.positionCode = press.positionCode;
    return data;
}

} // namespace

QuickHybridItem::QuickHybridItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), dragTarget_(std::make_unique<DragAndDropTarget>(this)) {
    setAntialiasing(false);
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
    setOpaquePainting(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setFlag(QQuickItem::ItemAcceptsDrops);
    setFlag(QQuickItem::ItemIsFocusScope);
    setCursor(Qt::ArrowCursor);
    // An item made inside a window gets its focus event at once, before the subclass that would take
    // it exists: that one is not delivered.
    constructing_ = true;
    forceActiveFocus();
    constructing_ = false;
}

QuickHybridItem::~QuickHybridItem() {
    if (manager_ == nullptr) return;
    std::vector<QuickHybridItem*>& items = manager_->items_;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
}

void QuickHybridItem::paint(QPainter* painter) {
    if (fullRepaint_) {
        GP::Region whole;
        whole.addRect({0, 0, backBuffer_.width, backBuffer_.height});
        dirtyRegion_.moveFrom(whole);
    }
    if (!dirtyRegion_.isEmpty()) renderDirty();
    // The picture's own pixels: Qt reads them while it paints, nothing is copied. A back buffer with
    // larger pixels shows those over the item's area (the texture has their size: one to one).
    if (const Picture* large = backBuffer_.scaled.get()) {
        const QImage image = wrapPicture(*large);
        if (!image.isNull()) painter->drawImage(QRectF(0, 0, backBuffer_.width, backBuffer_.height), image);
    } else {
        const QImage image = wrapPicture(backBuffer_);
        if (!image.isNull()) painter->drawImage(QPointF(0, 0), image);
    }
    fullRepaint_ = false;
    GP::Region none;
    dirtyRegion_.moveFrom(none);
}

void QuickHybridItem::updateTextureSize(qreal devicePixelRatio) {
    (void)devicePixelRatio;
    const QSize size(nearest(width()), nearest(height()));
    if (size == textureSize()) return;
    setTextureSize(size);
    invalidateAll();
}

void QuickHybridItem::invalidateAll() {
    fullRepaint_ = true;
    update();
}

void QuickHybridItem::requestActivation(bool takeFocus) {
    if (buttonPressed_) {
        // Activating now would take the press's window away from it; the release does it.
        activationPending_ = true;
        return;
    }
    if (manager_ != nullptr && manager_->host() != nullptr) manager_->host()->activate();
    if (takeFocus) forceActiveFocus();
}

void QuickHybridItem::updateFromContent() {
    GP::Region fresh;
    contentDirtyRegion(fresh);
    if (fullRepaint_ || fresh.isEmpty()) return;
    dirtyRegion_.unite(dirtyRegion_, fresh);
    const int32_t bufferWidth = backBuffer_.width, bufferHeight = backBuffer_.height;
    // Each change grows by a pixel to the left and upwards; its right and bottom edges stay.
    auto schedule = [&](const GP::Rect& r) {
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        update(QRect(std::max(r.left - 1, 0), std::max(r.top - 1, 0),
                     (r.left >= 1 && w < bufferWidth) ? w + 1 : w,
                     (r.top >= 1 && h < bufferHeight) ? h + 1 : h));
    };
    if (fresh.getHead() == nullptr) {
        schedule(fresh.getBounds());
        return;
    }
    for (const GP::Region::Node* node = fresh.getHead(); node != nullptr; node = node->next)
        schedule(node->rect);
}

void QuickHybridItem::setTextureSizeAndInvalidate(const QSize& size) {
    setTextureSize(size);
    invalidateAll();
}

void QuickHybridItem::setItemSize(double width, double height) {
    setSize(QSizeF(width, height));
    if (manager_ != nullptr && window() != nullptr) updateTextureSize(window()->effectiveDevicePixelRatio());
}

WindowBase* QuickHybridItem::hostWindow() const {
    if (manager_ == nullptr || manager_->host() == nullptr) return nullptr;
    return manager_->host()->window();
}

void QuickHybridItem::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemSceneChange && value.window != nullptr)
        updateTextureSize(value.window->effectiveDevicePixelRatio());
    else if (change == ItemDevicePixelRatioHasChanged)
        updateTextureSize(value.realValue);
    QQuickPaintedItem::itemChange(change, value);
}

MouseEventData QuickHybridItem::mouseData(const QPointF& position, Qt::KeyboardModifiers modifiers) const {
    MouseEventData data;
    data.x = nearest(position.x());
    data.y = nearest(position.y());
    data.modifiers = modifiersFromQt(modifiers);
    return data;
}

// --- Mouse and wheel ----------------------------------------------------------------------------------

void QuickHybridItem::mousePressEvent(QMouseEvent* event) {
    markQtInput();
    buttonPressed_ = true;
    // Qt sends the second press of a double click too; the double-click event speaks for it.
    if (event->flags().testFlag(Qt::MouseEventCreatedDoubleClick)) return;
    MouseEventData data = mouseData(event->position(), event->modifiers());
    data.buttonOrDelta = static_cast<int32_t>(event->button()) & 7;
    data.actionOrVertical = 1;
    deliverEvent(EventId::mouseButton, &data);
}

void QuickHybridItem::mouseMoveEvent(QMouseEvent* event) {
    markQtInput();
    MouseEventData data = mouseData(event->position(), event->modifiers());
    const bool held = event->buttons() != Qt::NoButton && reportButtonMoves_;
    deliverEvent(held ? EventId::mouseCaptureMove : EventId::mouseMove, &data);
}

void QuickHybridItem::mouseReleaseEvent(QMouseEvent* event) {
    markQtInput();
    const bool pending = activationPending_;
    buttonPressed_ = false;
    activationPending_ = false;
    if (pending) requestActivation(true);
    MouseEventData data = mouseData(event->position(), event->modifiers());
    data.buttonOrDelta = static_cast<int32_t>(event->button()) & 7;
    data.actionOrVertical = 2;
    deliverEvent(EventId::mouseButton, &data);
}

void QuickHybridItem::mouseDoubleClickEvent(QMouseEvent* event) {
    markQtInput();
    MouseEventData data = mouseData(event->position(), event->modifiers());
    data.buttonOrDelta = static_cast<int32_t>(event->button()) & 7;
    data.actionOrVertical = 3;
    deliverEvent(EventId::mouseButton, &data);
}

void QuickHybridItem::wheelEvent(QWheelEvent* event) {
    markQtInput();
    const QPoint pixels = event->pixelDelta();
    const QPoint delta = pixels.isNull() ? event->angleDelta() : pixels * wheelPixelFactor_;
    bool handled = false;
    if (delta.x() != 0) {
        MouseEventData data = mouseData(event->position(), event->modifiers());
        data.buttonOrDelta = delta.x();
        data.actionOrVertical = 0;
        handled = deliverEvent(EventId::mouseWheel, &data) || handled;
    }
    if (delta.y() != 0) {
        MouseEventData data = mouseData(event->position(), event->modifiers());
        data.buttonOrDelta = delta.y();
        data.actionOrVertical = 1;
        handled = deliverEvent(EventId::mouseWheel, &data) || handled;
    }
    event->setAccepted(handled);
}

// --- Hover ----------------------------------------------------------------------------------------------

void QuickHybridItem::hoverEnterEvent(QHoverEvent* event) {
    markQtInput();
    MouseEventData data = mouseData(event->position(), event->modifiers());
    event->setAccepted(deliverEvent(EventId::mouseEnter, &data));
}

void QuickHybridItem::hoverMoveEvent(QHoverEvent* event) {
    markQtInput();
    // Qt Quick repeats hover events while the scene changes under a resting pointer.
    const QPointF at = event->position(), before = event->oldPosF();
    if (std::abs(at.x() - before.x()) <= 1e-12 && std::abs(at.y() - before.y()) <= 1e-12) return;
    MouseEventData data = mouseData(at, event->modifiers());
    deliverEvent(EventId::mouseMove, &data);
}

void QuickHybridItem::hoverLeaveEvent(QHoverEvent* event) {
    markQtInput();
    MouseEventData data = mouseData(event->position(), event->modifiers());
    event->setAccepted(deliverEvent(EventId::mouseLeave, &data));
}

// --- Keys and focus -------------------------------------------------------------------------------------

void QuickHybridItem::keyPressEvent(QKeyEvent* event) {
    markQtInput();
    uint32_t code = 0;
    if (modifierKeyCode(event->key(), code)) {
        ModifierEventData data;
        data.modifiers = modifiersFromQt(event->modifiers()) | code;
        data.code = static_cast<int32_t>(event->nativeScanCode());
        event->setAccepted(deliverEvent(EventId::modifiersChanged, &data));
        return;
    }
    KeyEventData data = keyData(event);
    data.firstPress = !event->isAutoRepeat();
    bool handled = deliverEvent(EventId::keyDown, &data);
    if (!handled) {
        QString printable = event->text();
        printable.removeIf([](QChar c) { return !c.isPrint(); });
        if (!printable.isEmpty()) {
            TextEventData text;
            text.text = printable.toStdString();
            handled = deliverEvent(EventId::text, &text);
        }
    }
    event->setAccepted(handled);
}

void QuickHybridItem::keyReleaseEvent(QKeyEvent* event) {
    markQtInput();
    // A repeat's release: Qt marks it only when the repeat's press has arrived already, the server's key
    // state always.
    if (event->isAutoRepeat() || PLATFORM::keyHeldDown(event->nativeScanCode())) {
        event->accept();
        return;
    }
    KeyEventData data = keyData(event);
    data.firstPress = false;
    event->setAccepted(deliverEvent(EventId::keyUp, &data));
}

void QuickHybridItem::focusInEvent(QFocusEvent* event) {
    markQtInput();
    focusLossPending_ = false;
    if (event->type() == QEvent::FocusIn && !constructing_) {
        EventData none;
        deliverEvent(EventId::focusGained, &none);
    }
    QQuickPaintedItem::focusInEvent(event);
}

void QuickHybridItem::focusOutEvent(QFocusEvent* event) {
    markQtInput();
    if (event->type() == QEvent::FocusOut && !constructing_) {
        if (event->reason() == Qt::ActiveWindowFocusReason) {
            // The window lost the input. A window manager that grabs the pointer for its own click
            // bindings (focus, raise) takes it for the length of a click and hands it back at the release:
            // the loss is told only once it has lasted, so that an open menu survives the click that
            // chooses from it.
            focusLossPending_ = true;
            QTimer::singleShot(focusLossSettleMs, this, [this] { settleFocusLoss(); });
        } else {
            tellFocusLoss();
        }
    }
    QQuickPaintedItem::focusOutEvent(event);
}

void QuickHybridItem::settleFocusLoss() {
    if (!focusLossPending_) return;
    // A press under way ends first: its release comes before the input does.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(focusLossSettleMs, this, [this] { settleFocusLoss(); });
        return;
    }
    focusLossPending_ = false;
    if (!hasActiveFocus()) tellFocusLoss();
}

void QuickHybridItem::tellFocusLoss() {
    EventData none;
    deliverEvent(EventId::focusLost, &none);
    deliverEvent(EventId::captureLost, &none);
}

// --- Input method ----------------------------------------------------------------------------------------

void QuickHybridItem::textInputTargetChanged() {
    setFlag(QQuickItem::ItemAcceptsInputMethod, textInputTarget() != nullptr);
    textInputChanged();
}

QVariant QuickHybridItem::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The target's corner comes in the global coordinates that the frame's client-to-screen gives.
    const QVariant answer = inputMethodAnswer(
        query, textInputTarget(), [this](const QPoint& screen) { return mapFromGlobal(QPointF(screen)); });
    return answer.isValid() ? answer : QQuickPaintedItem::inputMethodQuery(query);
}

void QuickHybridItem::inputMethodEvent(QInputMethodEvent* event) {
    markQtInput();
    event->accept();
    TextEventData data;
    if (committedText(*event, data)) deliverEvent(EventId::text, &data);
}

// --- Drag and drop --------------------------------------------------------------------------------------

void QuickHybridItem::handleDragOver(QDropEvent* event) {
    TransferData transfer(event->mimeData());
    DragOverEventData payload;
    const QPointF at = event->position();
    payload.x = nearest(at.x());
    payload.y = nearest(at.y());
    payload.modifiers = modifiersFromQt(event->modifiers());
    payload.data = &transfer;
    payload.allowedEffects = static_cast<uint32_t>(event->possibleActions().toInt()) & 7;
    if (DETAIL::dispatchDragOver(hostWindow(), &payload, dragTarget_.get())) {
        event->setDropAction(DETAIL::firstDropAction(payload.effect));
        event->accept();
    } else {
        event->ignore();
    }
}

void QuickHybridItem::dragEnterEvent(QDragEnterEvent* event) {
    markQtInput();
    handleDragOver(event);
    // Accepted in every case, so that Qt keeps sending moves.
    event->accept();
}

void QuickHybridItem::dragMoveEvent(QDragMoveEvent* event) {
    markQtInput();
    handleDragOver(event);
}

void QuickHybridItem::dragLeaveEvent(QDragLeaveEvent* event) {
    markQtInput();
    DragEventData payload;
    event->setAccepted(DETAIL::dispatchDragLeave(&payload));
}

void QuickHybridItem::dropEvent(QDropEvent* event) {
    markQtInput();
    TransferData transfer(event->mimeData());
    DragEventData payload;
    const QPointF at = event->position();
    payload.x = nearest(at.x());
    payload.y = nearest(at.y());
    payload.modifiers = modifiersFromQt(event->modifiers());
    payload.data = &transfer;
    const bool taken = DETAIL::dispatchDrop(&payload);
    if (taken) event->setDropAction(DETAIL::firstDropAction(payload.effect));
    event->setAccepted(taken);
}

} // namespace OV::UIA
