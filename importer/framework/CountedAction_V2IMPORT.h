// A batched change: making one raises a shared nesting count; releasing it (explicitly or when the
// scope ends, also by an exception) lowers the count and runs the action once the count is 0 or
// below, so nested changes run it once, when the outermost one ends. Owner-thread only.
#pragma once

#include <boost/function.hpp>

#include <cstdint>

namespace OV::V2IMPORT::TOOLS {

class CountedAction {
public:
    // An empty action (or no count) is refused here, before the count is raised, so that the
    // scope's end cannot fail on it. The action should not throw: it may run while an exception
    // is leaving the scope.
    CountedAction(std::int32_t* count, boost::function<void()> action);
    CountedAction(const CountedAction&) = delete;
    CountedAction& operator=(const CountedAction&) = delete;
    ~CountedAction() { release(); }

    // Only the first call counts; the stored action is destroyed afterwards in every case.
    void release();

private:
    std::int32_t* count_;
    boost::function<void()> action_;
    bool released_ = false;
};

} // namespace OV::V2IMPORT::TOOLS
