// The editor as a Qt Quick scene: it owns a QML engine (a new one for every load), shows the QML root
// in an ov::qt::QuickWindow that the hosting window embeds, follows the root item's size and can reload
// the QML when local source files change. Stock Qt 6.4 has no per-window scale, so the scale of the
// view is the root item's scale. Main thread.
#pragma once

#include "abFramework/Editor/Editor_AB.h"
#include "framework/HybridContentManager_UIA.h"

#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

// The interface name a cast by name answers.
Q_DECLARE_INTERFACE(OV::AB::Editor, "Editor")

class QQmlAbstractUrlInterceptor;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;

namespace ov::qt {
class QuickWindow;
}

namespace OV::AB {

class EditorQt;

// The editor's side of its hybrid content manager: sizes and scale of the manager reach the editor.
class EditorQtHybridContentHost : public UIA::HybridContentHost {
public:
    explicit EditorQtHybridContentHost(EditorQt* editor) : editor_(editor) {}
    UIA::WindowBase* window() override;
    void activate() override;
    // The manager's logical size, rounded, becomes the editor's size unless both are 0.
    bool sizeChanged() override;
    void scaleChanged() override;
    void managerChanged() override;

private:
    EditorQt* editor_;
};

class EditorQt : public QObject, public Editor {
    Q_OBJECT
    Q_INTERFACES(OV::AB::Editor)
    Q_PROPERTY(QSize size READ qsize WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool keyboardGrabEnabled READ keyboardGrabEnabled WRITE setKeyboardGrabEnabled NOTIFY
                   keyboardGrabEnabledChanged)
public:
    explicit EditorQt(void* owner);
    ~EditorQt() override;

    // Editor
    bool open() override;
    void onShown() override;
    void close() override;
    void setSize(UIA::Size size) override;
    bool isResizable() const override { return true; }
    UIA::Size size() const override;
    bool minimumSize(UIA::Size& out) const override;
    bool maximumSize(UIA::Size& out) const override;
    bool preferredSize(UIA::Size& out) const override;
    int32_t kind() const override { return quickKind; }
    // Depth first from the root item: the top-most visible item with "automationParameter" that holds
    // the point; an invisible item hides its children.
    int32_t parameterAt(double x, double y) const override;

    virtual int32_t spare() { return 0; }
    virtual void updateHybridContent();
    virtual void openQuickView() = 0;
    virtual void engineCreated(QQmlEngine* engine) { (void)engine; }
    virtual void componentCreated(QQmlEngine* engine) { (void)engine; }

    // Loads (or reloads) the QML into the existing quick window.
    void instantiateComponentWithInitialProperties(const QUrl& url, const QVariantMap& properties);

    QSize qsize() const { return size_; }
    bool keyboardGrabEnabled() const;
    ov::qt::QuickWindow* quickWindow() const { return quickWindow_; }
    QQuickItem* rootItem() const;
    QQmlEngine* engine() const { return engine_; }
    EditorQtHybridContentHost& contentHost() { return contentHost_; }
    UIA::HybridContentManager* hybridContentManager() const { return contentHost_.manager(); }
    // Added to every new engine.
    void setUrlInterceptor(std::unique_ptr<QQmlAbstractUrlInterceptor> interceptor);
    // Every engine imports from Qt's own module folder, the folder of OV_QML_MODULES_DIR when it is set,
    // and the folders added here, nothing else.
    void addImportPath(const QString& path) { importPaths_.append(path); }

    // Resizes the quick window and the root item to the size (the latter unless a manager sizes it).
    void applySize();
    // Sets the root item's scale (the view's scale on a Qt without window scale).
    void setViewScale(float scale);
    float viewScale() const { return viewScale_; }
    // The quick window leaves the editor: hidden and deleted when it still exists.
    void detachQuickWindow();
    void releaseQuickView();

public Q_SLOTS:
    void setSize(QSize size);
    void setKeyboardGrabEnabled(bool keyboardGrabEnabled);

signals:
    void sizeChanged(QSize newSize);
    void keyboardGrabEnabledChanged(bool keyboardGrabEnabled);
    void onQMLLoadComplete();
    void onQMLLoadError(QQmlComponent* component);

protected:
    void openQuickViewWithUrlAndInitialProperties(const QUrl& url, const QVariantMap& properties,
                                                  const QList<QUrl>& watchedUrls);

private:
    void setQuickWindow(ov::qt::QuickWindow* window);
    void createRoot(QQmlComponent* component, QQmlEngine* engine, const QVariantMap& properties);
    void attachRootItem();
    void sizeFromRootItem();
    void applyPendingSize();
    void showLoadError(QQmlComponent* component);
    void watchForReload(const QList<QUrl>& urls, std::function<void()> reload);
    void checkControllerSize();

    QQmlEngine* engine_ = nullptr;
    EditorQtHybridContentHost contentHost_{this};
    ov::qt::QuickWindow* quickWindow_ = nullptr;
    QPointer<ov::qt::QuickWindow> guardedQuickWindow_;
    QPointer<QObject> rootObject_;
    QSize size_{-1, -1};
    std::unique_ptr<QQmlAbstractUrlInterceptor> urlInterceptor_;
    QStringList importPaths_;
    QFileSystemWatcher* watcher_;
    QTimer* reloadTimer_;
    QMetaObject::Connection widthConnection_;
    QMetaObject::Connection heightConnection_;
    QMetaObject::Connection destroyedConnection_;
    bool pendingSize_ = false;
    bool keyboardGrab_ = false;
    float viewScale_ = 1.0f;
};

} // namespace OV::AB
