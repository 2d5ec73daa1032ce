// The Quick view inside its native parent window. Main thread.
#include "framework/NativeParentBinding_UIA.h"

#include "framework/WindowImplQt_UIA.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace ov::qt {

namespace {

// One of this program's windows with that handle (only windows that have one are asked: winId would
// make one).
QWindow* ownWindowOf(WId handle) {
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() != nullptr && window->winId() == handle) return window;
    return nullptr;
}

int nearest(qreal value) {
    return static_cast<int>(std::lround(value));
}

} // namespace

NativeParentBinding::~NativeParentBinding() {
    disconnectChild();
    // The child belongs to its owner: it must not go down with a wrapper or placeholder of ours.
    for (QWindow* child : {child_.data(), detachedChild_.data()}) {
        if (child != nullptr && child->parent() != nullptr &&
            (child->parent() == foreignParent_.get() || child->parent() == placeholderParent_.get())) {
            child->hide();
            child->setParent(nullptr);
        }
    }
}

void NativeParentBinding::disconnectChild() {
    QObject::disconnect(widthConnection_);
    QObject::disconnect(heightConnection_);
}

void NativeParentBinding::attach(WId parent, QWindow* child, bool resizeParent) {
    disconnectChild();
    child_ = child;
    detachedChild_ = nullptr;
    QWindow* own = ownWindowOf(parent);
    std::unique_ptr<QWindow> previous = std::move(foreignParent_);
    if (own == nullptr) foreignParent_.reset(QWindow::fromWinId(parent));
    parent_ = own != nullptr ? own : foreignParent_.get();
    if (child == nullptr) return;
    child->setParent(parent_);
    // The old wrapper goes once nothing lives in it any more.
    previous.reset();
    if (resizeParent) {
        widthConnection_ = QObject::connect(child, &QWindow::widthChanged, [this] { this->resizeParent(); });
        heightConnection_ =
            QObject::connect(child, &QWindow::heightChanged, [this] { this->resizeParent(); });
    }
    // Mixed DPI hosting has nothing to switch here: Qt scales the child with its parent's screen.
    child->show();
    if (resizeParent) this->resizeParent();
}

void NativeParentBinding::resizeParent() {
    if (child_ == nullptr || parent_ == nullptr || child_->handle() == nullptr) return;
    const qreal ratio = child_->devicePixelRatio();
    const OV::UIA::Size wanted{nearest(child_->width() * ratio), nearest(child_->height() * ratio)};
    if (OV::UIA::DETAIL::WindowImplQt* impl = OV::UIA::DETAIL::WindowImplQt::of(parent_)) {
        // A framework window keeps its frame and restored geometry in step.
        if (impl->getSizePhysical(true) != wanted) impl->setSizePhysical(wanted, true);
        return;
    }
    // The child may sit below something the parent shows above it (a frame's menu bar): the parent
    // is as large as the child's place and size.
    const qreal parentRatio = parent_->devicePixelRatio();
    const OV::UIA::Size current{nearest(parent_->width() * parentRatio),
                                nearest(parent_->height() * parentRatio)};
    const OV::UIA::Size outer{wanted.width + nearest(std::max(0, child_->x()) * ratio),
                              wanted.height + nearest(std::max(0, child_->y()) * ratio)};
    if (current != outer)
        parent_->resize(nearest(outer.width / parentRatio), nearest(outer.height / parentRatio));
}

void NativeParentBinding::detach() {
    disconnectChild();
    if (child_ != nullptr) {
        auto placeholder = std::make_unique<QWindow>();
        placeholder->create();
        child_->setParent(placeholder.get());
        placeholderParent_ = std::move(placeholder);
        detachedChild_ = child_;
    }
    child_ = nullptr;
    parent_ = nullptr;
    foreignParent_.reset();
}

} // namespace ov::qt
