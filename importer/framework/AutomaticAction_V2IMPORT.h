// Scope actions: an object that runs an enter action when made and its leave action when deleted,
// so a scope gives back what it changed on every exit, also when an exception leaves it. Users make
// one on the heap and hold it as AutomaticActionBase until their scope ends. Runs on the thread of
// the scope that made it.
#pragma once

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace OV::V2IMPORT::TOOLS {

class AutomaticActionBase {
public:
    virtual ~AutomaticActionBase() = default;
};

namespace DETAIL {
template <class F> struct IsStdFunction : std::false_type {};
template <class R, class... A> struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

// True for an action wrapper that holds nothing to call.
template <class F> bool isEmptyAction(const F& action) {
    if constexpr (requires { action.empty(); })
        return action.empty(); // boost::function
    else if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>)
        return action == nullptr;
    else if constexpr (IsStdFunction<F>::value)
        return !action;
    else
        return false; // bound calls and lambdas always hold their action
}

inline void refuseEmptyAction() {
    throw std::invalid_argument("empty scope action");
}
} // namespace DETAIL

template <class Enter, class Leave> class AutomaticAction : public AutomaticActionBase {
public:
    // An empty action is refused here, before enter runs, so that the scope's end cannot fail on it.
    AutomaticAction(Enter enter, Leave leave) : leave_(std::move(leave)) {
        if (DETAIL::isEmptyAction(enter) || DETAIL::isEmptyAction(leave_)) DETAIL::refuseEmptyAction();
        enter();
    }
    AutomaticAction(const AutomaticAction&) = delete;
    AutomaticAction& operator=(const AutomaticAction&) = delete;
    ~AutomaticAction() override { leave_(); }

private:
    Leave leave_;
};

} // namespace OV::V2IMPORT::TOOLS
