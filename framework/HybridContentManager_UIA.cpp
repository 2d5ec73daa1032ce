// The hybrid content manager and its host. Main thread.
#include "framework/HybridContentManager_UIA.h"

#include "framework/QuickHybridItem_UIA.h"

#include <QObject>
#include <QVariant>

#include <algorithm>

namespace OV::UIA {

HybridContentManager::~HybridContentManager() {
    for (QuickHybridItem* item : items_)
        item->manager_ = nullptr;
    // The host's own pointer is checked first, so a host that points to another manager by now
    // keeps it.
    if (host_ != nullptr && host_->manager_ == this) host_->manager_ = nullptr;
}

void HybridContentManager::addItem(QuickHybridItem* item) {
    if (item == nullptr || item->manager() != nullptr) return;
    item->manager_ = this;
    items_.push_back(item);
    // Runs last, so the hook already finds the item in the list and its manager set.
    item->managerAttached();
}

void HybridContentManager::removeItem(QuickHybridItem* item) {
    const auto at = std::find(items_.begin(), items_.end(), item);
    if (at == items_.end()) return;
    // The hook runs while the item is still listed and still has its manager, so it can reach both
    // for its clean-up.
    item->managerDetached();
    // The hook may have changed the list.
    const auto still = std::find(items_.begin(), items_.end(), item);
    if (still != items_.end()) items_.erase(still);
    item->manager_ = nullptr;
}

// The depth stays raised through the host's sizeChanged, so a requestSize made from there returns
// at once instead of starting another resize. The guard lowers it on an exception too.
bool HybridContentManager::setSize(const QSizeF& size) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(resizeDepth_);
    const QSizeF previous = size_;
    // Stored before the comparison: a difference too small for Qt to count still replaces the
    // value, but the host is not told.
    size_ = size;
    // Qt's fuzzy comparison of sizes.
    if (previous == size) return false;
    return host_ != nullptr && host_->sizeChanged();
}

void HybridContentManager::setScale(float scale) {
    const QSizeF before = size_;
    // A host that changes the size while it takes the new scale hears of the size too, even when it
    // leaves by an exception.
    struct SizeCheck {
        HybridContentManager& manager;
        const QSizeF& before;
        ~SizeCheck() {
            if (manager.size_ != before && manager.host_ != nullptr) manager.host_->sizeChanged();
        }
    } check{*this, before};
    // Stored before the call, because the host reads the new scale back from the manager.
    if (scale != scale_) {
        scale_ = scale;
        if (host_ != nullptr) host_->scaleChanged();
    }
}

void HybridContentManager::invalidateAllItems() {
    // A copy: an item's repaint may not change the list, but a subclass's might.
    const std::vector<QuickHybridItem*> items = items_;
    for (QuickHybridItem* item : items)
        item->invalidateAll();
}

void HybridContentManager::notifyContentChanged() {
    // A copy again, so an item that joins during the round is not called until the next one.
    const std::vector<QuickHybridItem*> items = items_;
    for (QuickHybridItem* item : items)
        item->contentChanged();
}

void HybridContentHost::setManager(HybridContentManager* manager) {
    if (manager_ != nullptr) {
        // This holds for a null argument too: the host then keeps its old pointer.
        if (manager_->host_ != this) return;
        manager_->host_ = nullptr;
        manager_ = nullptr;
        // The host hears of the detachment with a null manager(). Moving from one manager to
        // another, or setting the same one again, therefore gives two managerChanged calls.
        managerChanged();
    }
    manager_ = manager;
    if (manager == nullptr) return;
    manager->host_ = this;
    managerChanged();
    // A manager may have had its scale and size before the host came, so both are handed over now,
    // scale first.
    scaleChanged();
    sizeChanged();
}

QSizeF HybridContentHost::requestSize(const QSizeF& size) {
    // The empty braces make Qt's invalid size (-1 by -1), not a size of zero.
    if (manager_ == nullptr || manager_->resizeDepth_ >= 1) return {};
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(manager_->requestDepth_);
    if (!manager_->sizeRequestHandler) return {};
    return manager_->sizeRequestHandler(size);
}

void setHybridContentManagerProperty(QObject* object, HybridContentManager* manager) {
    if (object == nullptr) return;
    object->setProperty(hybridContentManagerProperty,
                        manager != nullptr ? QVariant::fromValue(manager) : QVariant());
}

} // namespace OV::UIA
