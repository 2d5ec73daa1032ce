// Streams that carry their own file storage. A document inside a container file is read through
// an item storage that the owner hands to the stream; the stream owns it from then on.
#pragma once

#include "gp/FileStorage_GP.h"
#include "gp/Stream_GP.h"

#include <memory>

namespace OV::GP {

template <typename StreamType> class FileStreamBase : public StreamType {
public:
    FileStreamBase() {
        if (this->storage == nullptr) this->storage = &fileStorage;
    }
    ~FileStreamBase() override {
        // A compressed document ends (writing its last chunk header) while its file is still open.
        if (this->storage != nullptr && this->storage->isOpen()) StreamType::finishStorage();
        itemStorage.reset();
        fileStorage.close();
    }

    // Takes ownership of an item storage; the caller points the stream (or a document) at it.
    IStorage* setItemStorage(std::unique_ptr<IStorage> item) {
        itemStorage = std::move(item);
        return itemStorage.get();
    }
    IStorage* getItemStorage() const { return itemStorage.get(); }

    FileStorage fileStorage;

private:
    std::unique_ptr<IStorage> itemStorage;
};

// The plain stream's storage needs nothing done before its file closes.
class FileStream : public FileStreamBase<Stream> {};

} // namespace OV::GP
