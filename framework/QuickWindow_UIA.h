// The Quick window that shows the editor inside a framework window: keys stay with Qt only while one of
// its items holds the focus and takes them, the others go on to the window around the view; the window
// takes the system's keyboard focus when a Qt item gets it.
// Main thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace ov::qt {

class QuickWindow : public QQuickWindow {
    Q_OBJECT
public:
    explicit QuickWindow(QWindow* parent = nullptr);

    // A hybrid item takes the system focus only when no Qt item had it before (force false); any other
    // item every time (force true).
    void setItemFocus(bool focused, bool forceNativeFocus);
    bool itemFocus() const { return itemFocus_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Gives the window the system's keyboard focus: Qt's activation request.
    virtual void takeNativeFocus() { requestActivate(); }

private:
    void trackFocusItem();
    // A key that neither an item nor the view takes goes to the window the view is embedded in.
    void passToParent(QKeyEvent* event);
    bool itemFocus_ = false;
    QPointer<QQuickItem> focusItem_;
};

// Known to Qt's meta-types for the QML side; the program makes none.
class GlobalTransformListener : public QObject {
    Q_OBJECT
signals:
    void globalTransformChanged();
};

} // namespace ov::qt
