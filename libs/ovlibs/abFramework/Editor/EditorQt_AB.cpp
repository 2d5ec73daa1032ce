// The Qt Quick editor: engines, loads, the root item's size, reloads on file changes, parameter lookup.
#include "abFramework/Editor/EditorQt_AB.h"

#include "framework/LocalQmlModules_UIA.h"
#include "framework/QuickWindow_UIA.h"
#include "framework/Window_UIA.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QtDebug>

#include <cmath>
#include <vector>

namespace OV::AB {

// ---------------------------------------------------------------------------------------------------------
// EditorQtHybridContentHost

UIA::WindowBase* EditorQtHybridContentHost::window() {
    EditorController* controller = editor_->controller();
    // The cast yields null for a host window that is not a UIA::WindowBase, so callers must expect
    // null even with a controller attached.
    return controller != nullptr ? dynamic_cast<UIA::WindowBase*>(controller->hostWindow()) : nullptr;
}

void EditorQtHybridContentHost::activate() {
    if (EditorController* controller = editor_->controller()) controller->setFocus(true);
}

// Takes over the size the manager holds, rounded to whole units (1023.5 becomes 1024). It goes
// through the QSize overload of setSize, which applies a size; the UIA::Size overload would only
// ask the manager again.
bool EditorQtHybridContentHost::sizeChanged() {
    if (manager() == nullptr) return false;
    const QSizeF logical = manager()->size();
    const int width = int(std::lround(logical.width()));
    const int height = int(std::lround(logical.height()));
    // Only 0 x 0 counts as no size yet; a size with a single zero side is still passed on.
    if (width == 0 && height == 0) return false;
    editor_->setSize(QSize(width, height));
    return true;
}

void EditorQtHybridContentHost::scaleChanged() {
    if (manager() != nullptr) editor_->setViewScale(manager()->scale());
}

// Without a window there is nothing to update: setQuickWindow hands the manager over when a window
// arrives. The manager may be null here, and the window then gets null.
void EditorQtHybridContentHost::managerChanged() {
    if (editor_->quickWindow() != nullptr)
        UIA::setHybridContentManagerProperty(editor_->quickWindow(), manager());
}

// ---------------------------------------------------------------------------------------------------------
// EditorQt

EditorQt::EditorQt(void* owner) : Editor(owner), watcher_(new QFileSystemWatcher), reloadTimer_(new QTimer) {}

EditorQt::~EditorQt() {
    // Disconnected first, because hiding and deleting the window below could otherwise run the
    // lambdas of setQuickWindow on a half-destroyed editor.
    QObject::disconnect(widthConnection_);
    QObject::disconnect(heightConnection_);
    QObject::disconnect(destroyedConnection_);
    // The guard is null when someone else has already deleted the window. Deleting it here also
    // deletes the root item, its QObject child (see attachRootItem), while the engine still
    // exists.
    if (guardedQuickWindow_ != nullptr) {
        guardedQuickWindow_->hide();
        delete guardedQuickWindow_.data();
    }
    quickWindow_ = nullptr;
    reloadTimer_->stop();
    delete reloadTimer_;
    delete watcher_;
    urlInterceptor_.reset();
    contentHost_.setManager(nullptr);
    if (engine_ != nullptr) engine_->deleteLater();
}

// Answers true whatever becomes of the load; a QML error shows up only through showLoadError and
// its signal.
bool EditorQt::open() {
    openQuickView();
    return true;
}

// A size that arrived before there was a window was only remembered by setSize; this is where it
// gets applied.
void EditorQt::onShown() {
    applyPendingSize();
}

void EditorQt::close() {
    releaseQuickView();
}

// Only asks. size_ stays as it is until a QSize arrives through the other overload, for instance
// from sizeChanged.
void EditorQt::setSize(UIA::Size size) {
    // The manager's size delegate decides; the host passes the size on.
    contentHost_.requestSize(QSizeF(size.width, size.height));
}

UIA::Size EditorQt::size() const {
    // A negative side marks a size that was never set; the caller then gets a default-constructed
    // Size instead of negative numbers.
    if (size_.width() < 0 || size_.height() < 0) return {};
    return {size_.width(), size_.height()};
}

bool EditorQt::minimumSize(UIA::Size& out) const {
    const QSize limit = quickWindow_ != nullptr ? quickWindow_->minimumSize() : QSize(10, 10);
    if (limit.width() < 0 || limit.height() < 0) return false;
    out = {limit.width(), limit.height()};
    return true;
}

bool EditorQt::maximumSize(UIA::Size& out) const {
    const QSize limit = quickWindow_ != nullptr ? quickWindow_->maximumSize() : QSize(10000, 10000);
    if (limit.width() < 0 || limit.height() < 0) return false;
    out = {limit.width(), limit.height()};
    return true;
}

bool EditorQt::preferredSize(UIA::Size& out) const {
    out = size();
    return true;
}

// Searches the item tree depth first with its own stack and returns the parameter number of the
// first visible item under the scene point that carries one, or -1.
int32_t EditorQt::parameterAt(double x, double y) const {
    QQuickItem* root = rootItem();
    if (root == nullptr) return -1;
    const QPointF scenePoint(x, y);
    std::vector<QQuickItem*> stack{root};
    while (!stack.empty()) {
        QQuickItem* item = stack.back();
        stack.pop_back();
        // Skipping an invisible item also skips its whole subtree, since its children are never
        // pushed.
        if (item == nullptr || !item->isVisible()) continue;
        const QVariant parameter = item->property("automationParameter");
        // An item is tested before its children, so a tagged parent wins over tagged items inside
        // it. A value that is not a number ends the search with -1 rather than falling through to
        // items below.
        if (parameter.isValid() && item->contains(item->mapFromScene(scenePoint))) {
            bool ok = false;
            const int value = parameter.toInt(&ok);
            return ok ? value : -1;
        }
        // The last child is on top: pushed last, taken first.
        for (QQuickItem* child : item->childItems())
            stack.push_back(child);
    }
    return -1;
}

void EditorQt::updateHybridContent() {
    if (UIA::HybridContentManager* manager = hybridContentManager()) manager->notifyContentChanged();
}

QQuickItem* EditorQt::rootItem() const {
    // Null also when the loaded root is a QObject that is not a QQuickItem, which createRoot
    // permits; callers have to check.
    return qobject_cast<QQuickItem*>(rootObject_.data());
}

void EditorQt::setUrlInterceptor(std::unique_ptr<QQmlAbstractUrlInterceptor> interceptor) {
    // The interceptor reaches an engine only at its creation, and the engine keeps a plain pointer
    // without owning it, so set it before a view is opened.
    urlInterceptor_ = std::move(interceptor);
}

bool EditorQt::keyboardGrabEnabled() const {
    // The window test matters because releaseQuickView drops the window without resetting the
    // flag.
    return quickWindow_ != nullptr && keyboardGrab_;
}

void EditorQt::setKeyboardGrabEnabled(bool enabled) {
    if (quickWindow_ == nullptr) return;
    keyboardGrab_ = enabled;
    // The grab gives the system's keyboard focus to the view.
    if (enabled) quickWindow_->requestActivate();
    emit keyboardGrabEnabledChanged(enabled);
}

void EditorQt::setSize(QSize size) {
    // An unchanged size still notifies the controller but emits no signal and resizes nothing.
    // This also ends the loop in which applySize resizes the root item and the root's change
    // signals lead back here through sizeFromRootItem.
    if (size == size_) {
        if (controller() != nullptr) controller()->contentSizeChanged();
        return;
    }
    // Stored before anything is emitted or resized, so a nested call with the same size takes the
    // early return above.
    size_ = size;
    emit sizeChanged(size_);
    if (quickWindow_ != nullptr)
        applySize();
    else
        pendingSize_ = true;
}

void EditorQt::applySize() {
    if (quickWindow_ == nullptr) return;
    if (size_.width() >= 0 && size_.height() >= 0 && quickWindow_->size() != size_)
        quickWindow_->resize(size_);
    if (QQuickItem* root = rootItem()) {
        // Without a manager the root item follows the window, in its own unscaled units: 800 x 600
        // at scale 2 gives an item of 400 x 300. A scale of 0 counts as 1 to avoid dividing by
        // zero.
        if (hybridContentManager() == nullptr) {
            const qreal scale = root->scale() != 0.0 ? root->scale() : 1.0;
            root->setSize(QSizeF(size_.width() / scale, size_.height() / scale));
        }
    }
    if (UIA::HybridContentManager* manager = hybridContentManager()) manager->invalidateAllItems();
}

void EditorQt::applyPendingSize() {
    if (!pendingSize_) return;
    pendingSize_ = false;
    applySize();
    if (controller() != nullptr) controller()->contentSizeChanged();
}

void EditorQt::setViewScale(float scale) {
    // Kept even when no root item exists yet; attachRootItem applies it to the next one.
    viewScale_ = scale;
    if (QQuickItem* root = rootItem()) root->setScale(scale);
}

void EditorQt::openQuickViewWithUrlAndInitialProperties(const QUrl& url, const QVariantMap& properties,
                                                        const QList<QUrl>& watchedUrls) {
    // The window must exist before the component is loaded: attachRootItem needs it for the root
    // item and showLoadError for its display. A reload keeps this window and runs only the second
    // step, with the url and properties captured by value.
    setQuickWindow(new ov::qt::QuickWindow);
    instantiateComponentWithInitialProperties(url, properties);
    watchForReload(watchedUrls,
                   [this, url, properties] { instantiateComponentWithInitialProperties(url, properties); });
}

void EditorQt::checkControllerSize() {
    if (controller() != nullptr) controller()->checkSize(false);
}

void EditorQt::setQuickWindow(ov::qt::QuickWindow* window) {
    quickWindow_ = window;
    guardedQuickWindow_ = window;
    keyboardGrab_ = false;
    if (UIA::HybridContentManager* manager = hybridContentManager()) {
        viewScale_ = manager->scale();
        UIA::setHybridContentManagerProperty(window, manager);
    }
    // With no size set, the size of a window that already has a platform window is adopted;
    // otherwise size_ stays unset until the root item or the manager supplies one. A size that is
    // already known wins over the window's own.
    if (size_.width() < 0 || size_.height() < 0) {
        if (window->handle() != nullptr) size_ = window->size();
    } else {
        window->resize(size_);
    }
    // Connections to an earlier window are dropped before the members are reused. The resize above
    // happens before the new ones exist, hence the single explicit size check below.
    QObject::disconnect(widthConnection_);
    QObject::disconnect(heightConnection_);
    QObject::disconnect(destroyedConnection_);
    widthConnection_ = connect(window, &QWindow::widthChanged, this, [this] { checkControllerSize(); });
    heightConnection_ = connect(window, &QWindow::heightChanged, this, [this] { checkControllerSize(); });
    checkControllerSize();
    destroyedConnection_ = connect(window, &QObject::destroyed, this, [this, window] {
        // Compared with the captured pointer, so that the end of a replaced window cannot clear
        // its successor.
        if (quickWindow_ == window) quickWindow_ = nullptr;
        QObject::disconnect(widthConnection_);
        QObject::disconnect(heightConnection_);
    });
}

void EditorQt::instantiateComponentWithInitialProperties(const QUrl& url, const QVariantMap& properties) {
    // Each load gets an engine of its own, so a reload reads the changed files instead of
    // components cached by the previous engine. engine_ keeps pointing at the old one until
    // createRoot succeeds.
    auto* engine = new QQmlEngine;
    if (urlInterceptor_ != nullptr) engine->addUrlInterceptor(urlInterceptor_.get());
    // Runs before the import paths are set: entries the hook adds to importPaths_ take effect,
    // while paths it sets on the engine itself are replaced below.
    engineCreated(engine);
    // The list is set, not added to: Qt's default list starts with the program's own folder (and takes
    // QML_IMPORT_PATH), so a qmldir placed beside the program would be read before Qt's own modules.
    QStringList paths{QLibraryInfo::path(QLibraryInfo::QmlImportsPath)};
    const QString localModules = qEnvironmentVariable(ov::qt::qmlModulesDirVariable);
    if (!localModules.isEmpty()) paths.append(localModules);
    paths.append(importPaths_);
    engine->setImportPathList(paths);
    connect(engine, &QQmlEngine::warnings, this, [](const QList<QQmlError>& warnings) {
        for (const QQmlError& warning : warnings)
            qWarning().noquote() << warning.toString();
    });

    // The component is a child of the engine and goes with it, so the error paths delete only the
    // engine.
    auto* component = new QQmlComponent(engine, engine);
    component->loadUrl(url);
    switch (component->status()) {
    case QQmlComponent::Ready:
        createRoot(component, engine, properties);
        break;
    case QQmlComponent::Loading:
        // A url that loads asynchronously, such as one from the network, finishes here later. With
        // this editor as context, the connection ends when the editor is destroyed.
        connect(component, &QQmlComponent::statusChanged, this,
                [this, component, engine, properties](QQmlComponent::Status status) {
                    if (status == QQmlComponent::Ready) {
                        createRoot(component, engine, properties);
                    } else if (status == QQmlComponent::Error) {
                        showLoadError(component);
                        engine->deleteLater();
                    }
                });
        break;
    default:
        showLoadError(component);
        // Deferred, so the component stays valid while receivers of onQMLLoadError read its
        // errors; they must not keep the pointer.
        engine->deleteLater();
        break;
    }
}

void EditorQt::createRoot(QQmlComponent* component, QQmlEngine* engine, const QVariantMap& properties) {
    // The old root is queued for deletion before its engine is queued further down, so it goes
    // first.
    if (rootObject_ != nullptr) rootObject_->deleteLater();
    QObject* root = component->createWithInitialProperties(properties);
    if (root == nullptr) {
        // A component that loaded but failed to create is a load error as well.
        showLoadError(component);
        engine->deleteLater();
        // Cleared because the old root is already on its way out, and rootItem must not return it.
        rootObject_ = nullptr;
        return;
    }
    rootObject_ = root;
    if (qobject_cast<QQuickItem*>(root) == nullptr) {
        // Not shown: no root item. The engine keeps the object until it goes.
        root->setParent(engine);
    }
    QQmlEngine* previous = engine_;
    engine_ = engine;
    if (previous != nullptr) previous->deleteLater();
    componentCreated(engine);
    attachRootItem();
    emit onQMLLoadComplete();
}

void EditorQt::attachRootItem() {
    QQuickItem* root = rootItem();
    if (root == nullptr || quickWindow_ == nullptr) return;
    // The parent item places the root in the window's scene; the QObject parent set next makes the
    // window its owner. Neither call implies the other.
    root->setParentItem(quickWindow_->contentItem());
    root->setParent(quickWindow_);
    // Set before the signals are connected, so it causes no extra size pass. Without a manager, a
    // view scale of 1 leaves a scale written in the QML alone.
    if (hybridContentManager() != nullptr || viewScale_ != 1.0f) root->setScale(viewScale_);
    connect(root, &QQuickItem::widthChanged, this, [this] { sizeFromRootItem(); });
    connect(root, &QQuickItem::heightChanged, this, [this] { sizeFromRootItem(); });
    connect(root, &QQuickItem::scaleChanged, this, [this] { sizeFromRootItem(); });
    sizeFromRootItem();
}

void EditorQt::sizeFromRootItem() {
    // With a manager the size comes from sizeChanged, and the root item has no say.
    if (hybridContentManager() != nullptr) return;
    QQuickItem* root = rootItem();
    if (root == nullptr) return;
    // The scaled size is cut, not rounded: a width of 401 at scale 1.5 is 601.5 and becomes 601.
    setSize(QSize(int(root->width() * root->scale()), int(root->height() * root->scale())));
}

void EditorQt::showLoadError(QQmlComponent* component) {
    if (quickWindow_ != nullptr) {
        quickWindow_->resize(800, 600);
        quickWindow_->setColor(Qt::red);
    }
    emit onQMLLoadError(component);
}

void EditorQt::watchForReload(const QList<QUrl>& urls, std::function<void()> reload) {
    const QStringList held = watcher_->files() + watcher_->directories();
    // QFileSystemWatcher warns about an empty list, hence the test.
    if (!held.isEmpty()) watcher_->removePaths(held);
    watcher_->disconnect(this);
    // Each change restarts the 100 ms timer, so a burst gives one reload: changes at 0, 40 and 90
    // ms reload once, at about 190 ms.
    reloadTimer_->setSingleShot(true);
    reloadTimer_->setInterval(100);
    for (const QUrl& url : urls) {
        if (url.isEmpty()) continue;
        if (!url.isLocalFile()) {
            qWarning("reloadOnChange=true specified but Url is not a local file.");
            continue;
        }
        const QString path = url.toLocalFile();
        QStringList paths{path};
        if (QFileInfo(path).isDir()) {
            // A watched directory reports only its own entries, so everything below it is added
            // path by path.
            QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                paths.append(it.next());
        }
        watcher_->addPaths(paths);
    }
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { reloadTimer_->start(); });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // An editor's save that replaces the file drops it from the watch: it is watched again.
        if (!watcher_->files().contains(path) && QFileInfo::exists(path)) watcher_->addPath(path);
        reloadTimer_->start();
    });
    // Removes the reload of an earlier call, which would otherwise run along with the new one.
    reloadTimer_->disconnect();
    connect(reloadTimer_, &QTimer::timeout, this, std::move(reload));
}

// Deletes the window at once, together with the root item it owns, but leaves the engine alive,
// unlike releaseQuickView.
void EditorQt::detachQuickWindow() {
    QObject::disconnect(widthConnection_);
    QObject::disconnect(heightConnection_);
    if (guardedQuickWindow_ != nullptr) {
        guardedQuickWindow_->hide();
        delete guardedQuickWindow_.data();
    }
    quickWindow_ = nullptr;
}

void EditorQt::releaseQuickView() {
    // Deletion waits for the event loop, so this may be called from a handler of the window
    // itself. The pointers are cleared right away, and the other methods treat the view as closed
    // from here on.
    if (guardedQuickWindow_ != nullptr) guardedQuickWindow_->deleteLater();
    quickWindow_ = nullptr;
    if (engine_ != nullptr) {
        engine_->deleteLater();
        engine_ = nullptr;
    }
}

} // namespace OV::AB
