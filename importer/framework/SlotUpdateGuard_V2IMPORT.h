// Closes a mixer edit that a scope opened when the scope is left by an exception. On the normal path
// the scope ends the edit itself and dismisses the guard. Handle is the facade's mixer handle:
// object() answers its mixer module, or null once it has none, and the module offers
// endEdit(keep). Owner-thread only.
#pragma once

namespace OV::V2IMPORT::DESC {

template <class Handle> class SlotUpdateGuard {
public:
    explicit SlotUpdateGuard(Handle* handle) : handle_(handle) {}
    SlotUpdateGuard(const SlotUpdateGuard&) = delete;
    SlotUpdateGuard& operator=(const SlotUpdateGuard&) = delete;
    ~SlotUpdateGuard() {
        if (!handle_) return;
        if (auto* module = handle_->object()) module->endEdit(keep_);
    }

    void dismiss() { handle_ = nullptr; }

private:
    Handle* handle_;
    bool keep_ = false;
};

} // namespace OV::V2IMPORT::DESC
