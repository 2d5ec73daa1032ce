// Places a Qt window (the Quick view) inside a parent window given by its native handle and keeps the
// parent's client area as large as the Qt window. A parent that is one of this program's windows is
// used as it is; only a handle of another program's window is wrapped with QWindow::fromWinId.
// Main thread.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace ov::qt {

class NativeParentBinding {
public:
    NativeParentBinding() = default;
    ~NativeParentBinding();
    NativeParentBinding(const NativeParentBinding&) = delete;
    NativeParentBinding& operator=(const NativeParentBinding&) = delete;

    // The child becomes the parent's child; with resizeParent the parent's client area follows the
    // child's size in pixels.
    void attach(WId parent, QWindow* child, bool resizeParent);
    // The child leaves the parent for a parentless placeholder window, without being destroyed. The
    // binding's end leaves the child (hidden, without parent) to its owner.
    void detach();

    QWindow* parentWindow() const { return parent_; }
    bool parentIsForeign() const { return foreignParent_ != nullptr; }

private:
    void resizeParent();
    void disconnectChild();

    std::unique_ptr<QWindow> placeholderParent_;
    std::unique_ptr<QWindow> foreignParent_;
    QPointer<QWindow> child_;
    // The child last moved into the placeholder.
    QPointer<QWindow> detachedChild_;
    // The window the child lives in: one of ours, or foreignParent_.
    QPointer<QWindow> parent_;
    QMetaObject::Connection widthConnection_;
    QMetaObject::Connection heightConnection_;
};

} // namespace ov::qt
