// Virtual base of every object of the importer's graph that is stored in the older host's
// documents. Its destruction does nothing.
#pragma once

namespace OV::V2IMPORT::TOOLS {

class StreamableObject {
public:
    virtual ~StreamableObject() = default;
};

} // namespace OV::V2IMPORT::TOOLS
