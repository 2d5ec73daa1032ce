// Streams that carry their own memory storage; the storage is opened by the user with one of the
// memory open operations (owned and growing, or over a caller's buffer).
#pragma once

#include "gp/MemoryStorage_GP.h"
#include "gp/Stream_GP.h"

namespace OV::GP {

template <typename StreamType> class MemoryStreamBase : public StreamType {
public:
    MemoryStreamBase() {
        if (this->storage == nullptr) this->storage = &memoryStorage;
    }
    ~MemoryStreamBase() override {
        // A compressed document ends into the buffer before the buffer is freed.
        if (this->storage != nullptr && this->storage->isOpen()) StreamType::finishStorage();
        memoryStorage.close();
    }

    MemoryStorage memoryStorage;
};

class MemoryStream : public MemoryStreamBase<Stream> {};

} // namespace OV::GP
