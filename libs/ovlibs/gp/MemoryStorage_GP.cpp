// Growable or fixed memory storage.
#include "gp/MemoryStorage_GP.h"

#include <cstring>
#include <limits>

namespace OV::GP {

namespace {

// Zeroed, so that bytes past the last write never expose earlier heap contents.
uint8_t* allocate(uint64_t size) {
    return size == 0 ? nullptr : new uint8_t[size]();
}

} // namespace

MemoryStorage::~MemoryStorage() {
    close();
}

bool MemoryStorage::open(int32_t newMode, uint64_t initialSize, uint64_t step) {
    const uint64_t size = initialSize != 0 ? initialSize : step;
    uint8_t* bytes = allocate(size);
    close();
    owned = true;
    buffer = bytes;
    capacity = size;
    growthStep = step;
    growthFactor = 0.0f;
    position = 0;
    mode = newMode;
    state = StateGood;
    return true;
}

bool MemoryStorage::openWithGrowthFactor(int32_t newMode, uint64_t initialSize, float factor) {
    uint8_t* bytes = allocate(initialSize);
    close();
    owned = true;
    buffer = bytes;
    capacity = initialSize;
    growthStep = 0;
    growthFactor = factor;
    position = 0;
    mode = newMode;
    state = StateGood;
    return true;
}

bool MemoryStorage::openBuffer(int32_t newMode, const void* data, uint64_t size) {
    close();
    owned = false;
    // Writes into the buffer are only allowed when the mode says so (see write), so a read-only
    // buffer is never written through this pointer.
    buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    capacity = size;
    growthStep = 0;
    growthFactor = 0.0f;
    position = 0;
    mode = newMode;
    state = StateGood;
    return true;
}

int32_t MemoryStorage::close() {
    if (owned) delete[] buffer;
    owned = false;
    buffer = nullptr;
    capacity = 0;
    growthStep = 0;
    growthFactor = 0.0f;
    position = 0;
    mode = ModeNone;
    state = StateClosed;
    return 0;
}

uint64_t MemoryStorage::read(void* out, uint64_t size) {
    if (!isUsable()) return 0;
    if (size > capacity - position) {
        state = StateError;
        size = capacity - position;
    }
    if (size != 0) std::memcpy(out, buffer + position, size);
    position += size;
    if (position == capacity && state != StateError) state = StateEnd;
    return size;
}

uint64_t MemoryStorage::write(const void* in, uint64_t size) {
    if (!isUsable()) return 0;
    if (!owned && (mode & ModeWrite) == 0) {
        state = StateError;
        return 0;
    }
    if (size > capacity - position) {
        const bool sizeOverflows = size > std::numeric_limits<uint64_t>::max() - position;
        if (sizeOverflows || !grow(position + size)) {
            state = StateError;
            size = capacity - position;
        }
    }
    if (size != 0) std::memcpy(buffer + position, in, size);
    position += size;
    if (position == capacity && state != StateError) state = StateEnd;
    return size;
}

bool MemoryStorage::grow(uint64_t needed) {
    if (!owned) return false;
    uint64_t newCapacity = capacity;
    if (growthStep != 0) {
        const uint64_t steps = needed / growthStep + (needed % growthStep != 0 ? 1 : 0);
        if (steps > std::numeric_limits<uint64_t>::max() / growthStep) return false;
        newCapacity = steps * growthStep;
    } else if (growthFactor > 0.0f) {
        while (newCapacity < needed) {
            // The increment is computed in single precision and truncated to 32 bits. When it
            // truncates to nothing (a tiny or empty buffer) growing to exactly the needed size keeps
            // the loop finite; an increment beyond 32 bits is held at the 32-bit maximum instead of
            // wrapping.
            const float increment = static_cast<float>(newCapacity) * growthFactor;
            const uint64_t add =
                increment >= 4294967295.0f ? 0xFFFFFFFFull : static_cast<uint64_t>(increment);
            if (add == 0 || add > std::numeric_limits<uint64_t>::max() - newCapacity) {
                newCapacity = needed;
                break;
            }
            newCapacity += add;
        }
    } else {
        return false;
    }
    uint8_t* bytes = allocate(newCapacity);
    // Everything from the position on is about to be overwritten by the write that grows.
    if (position != 0) std::memcpy(bytes, buffer, position);
    delete[] buffer;
    buffer = bytes;
    capacity = newCapacity;
    state = StateGood;
    return true;
}

int64_t MemoryStorage::tell64() {
    return isOpen() ? static_cast<int64_t>(position) : -1;
}

void MemoryStorage::seek64(int64_t offset, int32_t origin) {
    if (state == StateClosed) return;
    if (origin == FromCurrent && !isUsable()) return;
    // Positions are compared as 128-bit values so that no offset can wrap into range.
    __int128 target;
    switch (origin) {
    case FromStart:
        target = offset;
        break;
    case FromCurrent:
        target = static_cast<__int128>(position) + offset;
        break;
    case FromEnd:
        target = static_cast<__int128>(capacity) + offset;
        break;
    default:
        target = position;
        break;
    }
    if (target < 0 || target > static_cast<__int128>(capacity)) {
        state = StateError;
        return;
    }
    position = static_cast<uint64_t>(target);
    state = position == capacity ? StateEnd : StateGood;
}

} // namespace OV::GP
