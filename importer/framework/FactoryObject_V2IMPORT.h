// The object type id by which the object factory created an engine object (1 main module, 11
// mixer, ...); 0 for an object made directly. Owner thread.
#pragma once

#include <cstdint>

namespace OV::V2IMPORT::DESC {

class FactoryObject {
public:
    virtual ~FactoryObject() = default;
    std::int32_t objectTypeId() const { return objectTypeId_; }
    void setObjectTypeId(std::int32_t id) { objectTypeId_ = id; }

private:
    std::int32_t objectTypeId_ = 0;
};

} // namespace OV::V2IMPORT::DESC
