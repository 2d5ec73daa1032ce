// Window storage over an inner storage, positioned through the inner storage's 32-bit tell.
#include "gp/RangeLimitingStorage_GP.h"

#include <cstdint>

namespace OV::GP {

// Shows a window of an inner storage as a storage that starts at 0; a length of 0 means the window
// has no upper end. No position is kept here: it is taken from the inner storage and checked with
// `insideWindow`, so moving the inner storage moves this one too. Reads and seeks then derive
// `state` from where the inner storage ended up.
RangeLimitingStorage::~RangeLimitingStorage() {
    close();
}

// The end itself counts as inside, since it is where a full read stops: with start 100 and length
// 50, 150 is accepted and 151 is not.
bool RangeLimitingStorage::insideWindow(int64_t p) const {
    if (p < 0 || static_cast<uint64_t>(p) < start) return false;
    return length == 0 || static_cast<uint64_t>(p) <= start + length;
}

// The inner storage must already be positioned inside the window. If opening fails, an owned inner
// storage is deleted, so the caller must not use it again.
bool RangeLimitingStorage::open(uint64_t newStart, uint64_t newLength, IStorage* newInner, bool owns) {
    close();
    start = newStart;
    length = newLength;
    inner = newInner;
    ownsInner = owns;
    const bool endFits = newLength <= UINT64_MAX - newStart;
    // `endFits` is tested before `insideWindow`, whose `start + length` would otherwise wrap.
    if (inner == nullptr || !endFits || !insideWindow(inner->tell())) {
        if (ownsInner) delete inner;
        inner = nullptr;
        ownsInner = false;
        mode = ModeNone;
        state = StateClosed;
        return false;
    }
    mode = inner->mode;
    state = StateGood;
    return true;
}

void RangeLimitingStorage::close() {
    if (ownsInner) delete inner;
    inner = nullptr;
    ownsInner = false;
    mode = ModeNone;
    state = StateClosed;
}

uint64_t RangeLimitingStorage::read(void* buffer, uint64_t size) {
    if (!isUsable() || inner == nullptr) return 0;
    if (length == 0) {
        const uint64_t got = inner->read(buffer, size);
        // A closed inner storage shows as an error, because this storage has not been closed
        // itself.
        state = inner->state == StateClosed ? StateError : inner->state;
        return got;
    }
    const int64_t p = inner->tell();
    if (!insideWindow(p)) {
        state = StateError;
        return 0;
    }
    const uint64_t end = start + length;
    const uint64_t available = end - static_cast<uint64_t>(p);
    const uint64_t wanted = size < available ? size : available;
    const uint64_t got = wanted != 0 ? inner->read(buffer, wanted) : 0;
    // With 10 bytes left in the window, a read of 20 returns 10 and is an error, while a read of
    // 10 ends in the end state.
    if (got < size || inner->state == StateError) {
        state = StateError;
    } else {
        state = static_cast<uint64_t>(p) + got == end ? StateEnd : StateGood;
    }
    return got;
}

uint64_t RangeLimitingStorage::write(const void* buffer, uint64_t size) {
    if (!isUsable() || inner == nullptr) return 0;
    return inner->write(buffer, size);
}

int64_t RangeLimitingStorage::tell64() {
    if (!isOpen() || inner == nullptr) return -1;
    const int64_t p = inner->tell();
    if (!insideWindow(p)) return -1;
    return p - static_cast<int64_t>(start);
}

void RangeLimitingStorage::seek64(int64_t offset, int32_t origin) {
    if (state == StateClosed || inner == nullptr) return;
    if (origin == FromCurrent && !isUsable()) return;
    if (origin != FromStart && origin != FromCurrent && origin != FromEnd) return;
    if (offset < 0 && origin != FromCurrent) {
        state = StateError;
        return;
    }
    // Keeps `start + offset` within 64 signed bits. The subtraction cannot wrap, as `open` accepts
    // only a start at or below a signed position.
    if (origin == FromStart && static_cast<uint64_t>(offset) > static_cast<uint64_t>(INT64_MAX) - start) {
        state = StateError;
        return;
    }
    switch (origin) {
    case FromStart:
        inner->seek64(static_cast<int64_t>(start) + offset, FromStart);
        break;
    case FromCurrent:
        inner->seek64(offset, FromCurrent);
        break;
    default:
        if (length != 0) {
            if (static_cast<uint64_t>(offset) > length) {
                state = StateError;
                return;
            }
            // Counts back from the window's end, not the inner storage's: start 100, length 50 and
            // offset 10 give 140.
            inner->seek64(static_cast<int64_t>(start + length) - offset, FromStart);
        } else {
            inner->seek64(offset, FromEnd);
        }
        break;
    }
    if (inner->state != StateGood) {
        state = inner->state;
        return;
    }
    const int64_t p = inner->tell();
    if (!insideWindow(p)) {
        // The inner storage has already moved and is not put back, so `tell64` gives -1 while it
        // stays outside.
        state = StateError;
    } else if (length != 0 && static_cast<uint64_t>(p) == start + length) {
        state = StateEnd;
    } else {
        state = StateGood;
    }
}

} // namespace OV::GP
