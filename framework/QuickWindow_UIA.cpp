// The Quick window's focus tracking and key rules. Main thread.
#include "framework/QuickWindow_UIA.h"

#include "framework/ClipBoardFormat_UIA.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>

#include <cstring>

namespace ov::qt {

namespace {

// The hybrid items and every class derived from them carry "HybridItem" in their class names.
bool isHybridItem(const QObject* item) {
    for (const QMetaObject* meta = item->metaObject(); meta != nullptr; meta = meta->superClass())
        if (std::strstr(meta->className(), "HybridItem") != nullptr) return true;
    return false;
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

} // namespace

QuickWindow::QuickWindow(QWindow* parent) : QQuickWindow(parent), focusItem_(activeFocusItem()) {
    connect(this, &QQuickWindow::activeFocusItemChanged, this, &QuickWindow::trackFocusItem);
}

void QuickWindow::trackFocusItem() {
    QQuickItem* item = activeFocusItem();
    if (item == nullptr) {
        itemFocus_ = false;
        return;
    }
    if (item == focusItem_) return;
    focusItem_ = item;
    if (isHybridItem(item))
        setItemFocus(true, false);
    else
        setItemFocus(true, true);
}

void QuickWindow::setItemFocus(bool focused, bool forceNativeFocus) {
    const bool before = itemFocus_;
    itemFocus_ = focused;
    if (focused && (!before || forceNativeFocus) && handle() != nullptr) takeNativeFocus();
}

void QuickWindow::keyPressEvent(QKeyEvent* event) {
    OV::UIA::markQtInput();
    if (itemFocus_ && activeFocusItem() != contentItem()) {
        QQuickWindow::keyPressEvent(event);
        // Modifier keys go on to the window around the view whatever Qt's items made of them.
        if (isModifierKey(event->key())) event->ignore();
    } else {
        event->ignore();
    }
    if (!event->isAccepted()) passToParent(event);
}

void QuickWindow::keyReleaseEvent(QKeyEvent* event) {
    OV::UIA::markQtInput();
    if (itemFocus_ && activeFocusItem() != contentItem())
        QQuickWindow::keyReleaseEvent(event);
    else
        event->ignore();
    if (!event->isAccepted()) passToParent(event);
}

void QuickWindow::passToParent(QKeyEvent* event) {
    // The window system gives the keyboard to the view once it is clicked or activated, and Qt passes a
    // key a window leaves to no other window: the window around the view, whose keys are the program's
    // (notes, shortcuts), gets it as if it had the keyboard itself.
    QWindow* around = parent();
    if (around == nullptr) return;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<quint16>(event->count()), event->device());
    copy.setTimestamp(event->timestamp());
    copy.setAccepted(false);
    QCoreApplication::sendEvent(around, &copy);
    event->setAccepted(copy.isAccepted());
}

void QuickWindow::mousePressEvent(QMouseEvent* event) {
    OV::UIA::markQtInput();
    QQuickWindow::mousePressEvent(event);
}

void QuickWindow::mouseReleaseEvent(QMouseEvent* event) {
    OV::UIA::markQtInput();
    QQuickWindow::mouseReleaseEvent(event);
}

} // namespace ov::qt
