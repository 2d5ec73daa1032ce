// The hybrid content manager ties the Qt Quick hybrid items of one Quick view to the object that owns
// the view (its content host) and carries the view's logical size and scale between them. The manager
// reaches QML through a dynamic property of the Quick window. Main thread.
#pragma once

#include <QMetaType>
#include <QSizeF>

#include <functional>
#include <vector>

class QObject;

namespace OV::UIA {

class HybridContentHost;
class QuickHybridItem;
class WindowBase;

class HybridContentManager {
public:
    HybridContentManager() = default;
    // Calls nobody: the items and the host only forget it, so that none of them is left pointing at a
    // manager that is gone.
    virtual ~HybridContentManager();
    HybridContentManager(const HybridContentManager&) = delete;
    HybridContentManager& operator=(const HybridContentManager&) = delete;

    // Nothing for an item that has a manager already (this one or another).
    void addItem(QuickHybridItem* item);
    // Only for an item of this manager; the others keep their order.
    void removeItem(QuickHybridItem* item);
    // True when the size changed and the attached host's sizeChanged answered true.
    bool setSize(const QSizeF& size);
    void setScale(float scale);
    void invalidateAllItems();
    void notifyContentChanged();

    HybridContentHost* host() const { return host_; }
    const QSizeF& size() const { return size_; }
    float scale() const { return scale_; }
    const std::vector<QuickHybridItem*>& items() const { return items_; }
    int requestDepth() const { return requestDepth_; }
    int resizeDepth() const { return resizeDepth_; }

    // Receives the sizes the host asks for; set by the manager's owner.
    std::function<QSizeF(const QSizeF&)> sizeRequestHandler;

private:
    friend class HybridContentHost;
    friend class QuickHybridItem;

    HybridContentHost* host_ = nullptr;
    QSizeF size_{0.0, 0.0};
    float scale_ = 1.0f;
    std::vector<QuickHybridItem*> items_;
    int requestDepth_ = 0;
    int resizeDepth_ = 0;
};

// The owner of a Quick view (the editor host): it attaches to one manager at a time.
class HybridContentHost {
public:
    virtual ~HybridContentHost() = default;
    // The content's idea of a size in the view; unchanged here.
    virtual QSizeF adjustSize(const QSizeF& size) { return size; }
    // The framework window that shows the view; drag and drop refuses other windows' internal drags.
    virtual WindowBase* window() = 0;
    // An item asked to be activated.
    virtual void activate() {}
    // The manager's size or scale changed; the host reads it from the manager.
    virtual bool sizeChanged() = 0;
    virtual void scaleChanged() = 0;
    // A manager was attached or detached (hosts usually publish it with setHybridContentManagerProperty).
    virtual void managerChanged() = 0;

    // Nothing at all when the current manager belongs to another host.
    void setManager(HybridContentManager* manager);
    // Passes the size to the manager's request handler unless a setSize of the manager is running.
    QSizeF requestSize(const QSizeF& size);

    HybridContentManager* manager() const { return manager_; }

protected:
    HybridContentHost() = default;

private:
    friend class HybridContentManager;
    HybridContentManager* manager_ = nullptr;
};

// The dynamic property of the Quick window that carries the manager to QML.
inline constexpr const char* hybridContentManagerProperty = "uia_private_hybridContentManager";

// Sets the property to the manager, or removes it for null.
void setHybridContentManagerProperty(QObject* object, HybridContentManager* manager);

} // namespace OV::UIA

Q_DECLARE_METATYPE(OV::UIA::HybridContentManager*)
