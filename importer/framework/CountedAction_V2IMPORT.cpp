// Nesting count and action of a batched change.
#include "importer/framework/CountedAction_V2IMPORT.h"

#include "importer/framework/AutomaticAction_V2IMPORT.h"

namespace OV::V2IMPORT::TOOLS {

// Pairs one raise of the caller's count with one lowering; released_ keeps the destructor from
// lowering it again after an explicit release.
CountedAction::CountedAction(std::int32_t* count, boost::function<void()> action)
    : count_(count), action_(std::move(action)) {
    if (!count_ || action_.empty()) DETAIL::refuseEmptyAction();
    ++*count_;
}

void CountedAction::release() {
    if (released_) return;
    released_ = true;
    --*count_;
    // The local owns the action, so return destroys it whether or not it ran.
    boost::function<void()> action;
    action.swap(action_);
    if (*count_ <= 0) action();
}

} // namespace OV::V2IMPORT::TOOLS
