// Read filter, deferred table and the stream bound of one read.
#include "ov-sound/ReadContext_SOUND.h"

#include "ov-sound/Item_SOUND.h"

#include "gp/Stream_GP.h"

#include <limits>

namespace OV::SOUND {

ReadContext::ReadContext() : deferred(new DeferredTable), ownsDeferred(true) {}

ReadContext::~ReadContext() {
    if (ownsDeferred) delete deferred;
}

void ReadContext::useDeferredTable(DeferredTable* table) {
    if (ownsDeferred) delete deferred;
    deferred = table;
    ownsDeferred = false;
}

bool ReadContext::addWantedClass(uint32_t classId, uint32_t magic) {
    if (filterMode == ReadAll) return false;
    wanted.emplace(classId, magic);
    return true;
}

void ReadContext::clearFilter() {
    wanted.clear();
    filterMode = ReadAll;
}

bool ReadContext::wants(const Item& item) const {
    if (filterMode != SkipWanted && filterMode != ReadWantedOnly) return true;
    bool matches = false;
    for (const auto& [classId, magic] : wanted) {
        if (item.isClass(classId, magic)) {
            matches = true;
            break;
        }
    }
    return filterMode == SkipWanted ? !matches : matches;
}

int64_t ReadContext::streamEnd(GP::Stream& stream) {
    if (stream.storage == nullptr) return 0;
    // Outside a read (a caller reading one item's frames on its own) the stream may be another one
    // at the same address, so the end is measured afresh.
    if (currentDepth != 0 && measuredStorage == stream.storage) return measuredEnd;
    GP::IStorage& storage = *stream.storage;
    const int32_t state = storage.state;
    const int64_t position = storage.tell64();
    storage.seek64(0, GP::IStorage::FromEnd);
    int64_t end = storage.tell64();
    storage.seek64(position, GP::IStorage::FromStart);
    storage.state = state;
    // A storage that cannot tell its end is only held to what the reads themselves find.
    if (end < position) end = std::numeric_limits<int64_t>::max();
    measuredStorage = stream.storage;
    measuredEnd = end;
    return end;
}

uint64_t ReadContext::bytesLeft(GP::Stream& stream) {
    if (stream.storage == nullptr) return 0;
    const int64_t end = streamEnd(stream);
    const int64_t here = stream.storage->tell64();
    return here >= 0 && end > here ? static_cast<uint64_t>(end - here) : 0;
}

} // namespace OV::SOUND
