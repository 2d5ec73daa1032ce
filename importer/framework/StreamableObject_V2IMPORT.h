// Virtual base of every object of the importer's graph that is stored in the older host's
// documents: whether it is stored as a sound of its own, and its object chunks read and written
// through a stream in the stream's byte order. The flags select parts of the state: 1 the
// structure, 2 the variables, 4 the connections. Its destruction does nothing. Owner thread.
#pragma once

#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::V2IMPORT {
struct SoundFile;
}

namespace OV::V2IMPORT::TOOLS {

enum eStreamFlags : std::uint32_t {
    eStreamStructure = 1,
    eStreamVariables = 2,
    eStreamConnections = 4,
};

class StreamableObject {
public:
    virtual ~StreamableObject() = default;

    virtual bool isStreamable() const { return false; }
    virtual void write(GP::Stream& stream, std::uint32_t flags) {
        (void)stream;
        (void)flags;
    }
    // Reads the object's own document from the context's current chunk; objects without one
    // answer false.
    virtual bool readFromDocument(SoundFile& context) {
        (void)context;
        return false;
    }
    // False at the first wrong tag, unsupported version or failed read.
    virtual bool read(GP::Stream& stream, std::uint32_t flags) = 0;
};

} // namespace OV::V2IMPORT::TOOLS
