// The accessor behind every shared descriptor instance: one object per type in the process, built
// on first use. Concurrent first callers wait for the one construction; a constructor that throws
// leaves nothing behind, and the next call tries again. Destroyed at exit in reverse order.
#pragma once

namespace OV::V2IMPORT::DESC {

template <class T> T& sharedInstance() {
    static T object;
    return object;
}

} // namespace OV::V2IMPORT::DESC
