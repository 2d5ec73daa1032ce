// A control's hold on a picture or font: the resource id from its record and the resource acquired for it
// from the owner form's manager. The reference never releases on its own: its owner releases it through
// the manager (setResourceId) before the manager closes. Main thread.
#pragma once

#include "gp/Stream_GP.h"

#include <cstdint>

namespace OV::ZGL::DETAIL {

class ResourceRefBase {
public:
    static constexpr uint32_t recordVersion = 1;

    ResourceRefBase() = default;
    virtual ~ResourceRefBase() = default;

    // The record: uint32 version (ignored), uint32 id. The resource is acquired later, on attaching.
    bool read(GP::Stream& stream) {
        stream.readUInt32();
        id = stream.readUInt32();
        return !stream.hasFailed();
    }
    bool write(GP::Stream& stream) const {
        stream.writeUInt32(recordVersion);
        stream.writeUInt32(id);
        return !stream.hasFailed();
    }

    uint32_t id = 0;
};

template <typename R, typename M> class ResourceRef : public ResourceRefBase {
public:
    // Points the reference at another id: a different id gives the held resource back (when a manager is
    // given). True when a manager is given and nothing was held; then a non-zero id is acquired (the
    // result may still be null).
    bool setResourceId(uint32_t newId, M* manager, uint8_t option) {
        if (newId != id) {
            if (manager != nullptr && resource != nullptr) {
                manager->release(id);
                resource = nullptr;
            }
            id = newId;
        }
        if (resource != nullptr || manager == nullptr) return false;
        if (id != 0) resource = manager->acquire(id, option);
        return true;
    }

    // Gives the held resource back to the manager; the id stays.
    void release(M* manager) {
        if (manager != nullptr && resource != nullptr) {
            manager->release(id);
            resource = nullptr;
        }
    }

    R* get() const { return resource; }

    // Belongs to the manager.
    R* resource = nullptr;
};

} // namespace OV::ZGL::DETAIL
