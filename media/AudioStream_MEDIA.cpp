// The abstract audio stream and its metadata base.
#include "media/AudioStream_MEDIA.h"

#include "gp/IStorage_GP.h"

namespace OV::MEDIA {

Metadata::~Metadata() {
    std::lock_guard<std::recursive_mutex> lock(entriesMutex);
    // Entries go one at a time under the lock, before the flag is set.
    while (!entries.empty())
        entries.erase(entries.begin());
    closing = true;
}

AudioStream::~AudioStream() = default;

bool AudioStream::attachStorage(GP::IStorage* newStorage, uint8_t newMode, bool owns) {
    storage = newStorage;
    mode = newMode;
    ownsStorage = owns;
    spare = 0;
    return true;
}

void AudioStream::detachStorage() {
    // A second call does nothing here even if ownsStorage is still true: storage is null by then,
    // and deleting null has no effect.
    if (ownsStorage) delete storage;
    storage = nullptr;
    mode = 0;
    spare = 0;
}

} // namespace OV::MEDIA
