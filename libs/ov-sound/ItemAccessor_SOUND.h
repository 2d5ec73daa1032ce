// The common base of the objects through which the rest of the system reaches a document's items
// (the repository, the preset iterator).
#pragma once

namespace OV::SOUND {

class ItemAccessor {
public:
    virtual ~ItemAccessor() = default;
};

} // namespace OV::SOUND
