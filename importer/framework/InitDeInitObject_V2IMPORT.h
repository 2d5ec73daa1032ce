// The explicit four-state lifecycle of the importer's engine objects, beside their construction and
// destruction: 1 constructed, 2 initialised (attached to the graph), 3 deinitialising (detached,
// never initialised again), 4 gone. An object deriving from several InitDeInitObject<T> layers has
// one independent state word per layer. Lifecycle operations run on the importer's owner thread;
// the state word may be read from any thread (posting checks it).
#pragma once

#include <atomic>
#include <cstdint>

namespace OV::V2IMPORT::TOOLS {

class InitDeInitObjectBase {
public:
    enum State : std::int32_t { StateNew = 1, StateInitialised = 2, StateDeinitialising = 3, StateGone = 4 };

    InitDeInitObjectBase() = default;
    InitDeInitObjectBase(const InitDeInitObjectBase&) = delete;
    InitDeInitObjectBase& operator=(const InitDeInitObjectBase&) = delete;
    virtual ~InitDeInitObjectBase() { setState(StateGone); }

    virtual void deinit() = 0;
    // Called first when the object is handed over for release.
    virtual void markReleased() {}

    std::int32_t state() const { return state_.load(std::memory_order_acquire); }

protected:
    void setState(std::int32_t state) { state_.store(state, std::memory_order_release); }

private:
    std::atomic<std::int32_t> state_{StateNew};
};

// T names the class whose state word this layer is; it only keeps the layers of one object apart.
template <class T> class InitDeInitObject : public InitDeInitObjectBase {
public:
    ~InitDeInitObject() override { setState(StateGone); }

    void deinit() override { setState(StateDeinitialising); }
    void markReleased() override {}
    virtual void init() { setState(StateInitialised); }
};

} // namespace OV::V2IMPORT::TOOLS
