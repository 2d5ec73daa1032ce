// Joining of numbered part storages: reads and writes that cross part ends, seeks that walk the
// parts, sizes summed over the parts.
#include "gp/MultiPartStorage_GP.h"

#include "gp/FileStorage_GP.h"

#include <algorithm>

namespace OV::GP {

// Presents a row of part storages as one byte sequence. `currentPart` names the part in use and
// `currentStart` its offset in the whole; `selectPart` sets both, opening the part if its slot is
// empty. Reads and writes loop over the current part and move on through `selectPart` when it runs
// out, while seeks walk the parts from the first, adding up sizes. Those sizes come from
// `partSize`, which relies on `writtenFlag` to know when buffered bytes must be flushed before
// measuring.
template <typename P> MultiPartStorage<P>::~MultiPartStorage() {
    // A virtual call in a destructor reaches no subclass override; the qualified name makes plain
    // that this class's close runs, and its closePart calls stay in this class too.
    MultiPartStorage<P>::close();
}

template <typename P> void MultiPartStorage<P>::closePart(int32_t index) {
    if (validIndex(index)) parts[index].reset();
}

template <typename P> void MultiPartStorage<P>::close() {
    for (size_t i = 0; i < parts.size(); ++i)
        closePart(static_cast<int32_t>(i));
    // `isOpen` looks at `parts`, not at `state`, so emptying the vector is what closes the
    // storage. `maxPartSize` is left as set and applies to the next use.
    parts.clear();
    currentPart = -1;
    currentStart = 0;
    writtenFlag = 0;
    mode = ModeNone;
    state = StateClosed;
}

// The slot must be filled: it is dereferenced unchecked, and `partSize` makes that check first.
template <typename P> int64_t MultiPartStorage<P>::storedPartSize(int32_t index) {
    P& part = *parts[index];
    if ((part.mode & ModeWrite) != 0 && (writtenFlag & 1) != 0) {
        // Buffered bytes count: the part's size is what the file will hold once they are out.
        part.flush();
    }
    return static_cast<int64_t>(part.getSizeAtOpen());
}

// An empty slot counts as 0 bytes and is not opened just to be measured, so `size` and `partStart`
// add up opened parts only.
template <typename P> int64_t MultiPartStorage<P>::partSize(int32_t index) {
    if (!validIndex(index) || !parts[index]) return 0;
    return storedPartSize(index);
}

template <typename P> int64_t MultiPartStorage<P>::partCapacity(int32_t index) {
    if (!writing()) return partSize(index);
    // A part that another part follows keeps its size: growing it would move every later byte.
    if (validIndex(index + 1)) {
        // With a largest size of 100, a 60-byte part that has a successor holds 60, while a
        // 60-byte last part may grow to 100. A successor does not pin a part that is still empty.
        const int64_t bytes = partSize(index);
        if (bytes > 0) return bytes;
    }
    return maxPartSize;
}

template <typename P> int64_t MultiPartStorage<P>::partStart(int32_t count) {
    int64_t sum = 0;
    // A count past the last slot gives the full sum and a negative one gives 0. For parts of 100,
    // 100 and 40 bytes, `partStart(2)` is 200.
    const int32_t end = std::min<int64_t>(count, static_cast<int64_t>(parts.size()));
    for (int32_t i = 0; i < end; ++i)
        sum += partSize(i);
    return sum;
}

template <typename P> int64_t MultiPartStorage<P>::size() {
    int64_t sum = 0;
    for (size_t i = 0; i < parts.size(); ++i)
        sum += partSize(static_cast<int32_t>(i));
    // Cleared only after the loop: `storedPartSize` flushes while the bit is set, so clearing it
    // sooner would leave later parts measured without their buffered bytes.
    writtenFlag &= ~1;
    return sum;
}

// A filled slot is rewound, an empty one is opened, and an index past the slots is tried only
// while writing. `openPart` must have filled the slot when it returns true, since the part is used
// at once.
template <typename P> bool MultiPartStorage<P>::selectPart(int32_t index) {
    if (validIndex(index)) {
        currentPart = 0;
        currentStart = 0;
        if (!parts[index]) {
            if (!openPart(index)) {
                closePart(index);
                currentPart = 0;
                currentStart = 0;
                state = StateError;
                return false;
            }
            currentPart = index;
            currentStart = partStart(index);
            parts[index]->seek64(0, FromStart);
            return true;
        }
        currentPart = index;
        currentStart = partStart(index);
        parts[index]->seek64(0, FromStart);
        return parts[index]->isUsable();
    }
    // This refusal leaves `state` alone, so the caller has to set it. It is also how a reader
    // learns that no part follows.
    if (index < 0 || !writing()) return false;
    if (!openPart(index)) {
        closePart(index);
        return false;
    }
    currentPart = index;
    currentStart = partStart(index);
    parts[index]->seek64(0, FromStart);
    return true;
}

// Lets a successful seek recover from an earlier error: if the part is usable, an error state here
// becomes good again.
template <typename P> void MultiPartStorage<P>::settleAfterSeek(const P& part) {
    if (!part.isUsable()) {
        state = StateError;
    } else if (state != StateGood && state != StateEnd) {
        state = StateGood;
    }
}

// A request larger than what the part has left is split. With parts of 100 and 50 bytes and the
// position at 90, a read of 20 takes 10 bytes, selects part 1 and takes the other 10 there.
template <typename P> uint64_t MultiPartStorage<P>::read(void* buffer, uint64_t n) {
    if (!isUsable() || n == 0) return 0;
    if (!validIndex(currentPart) || !parts[currentPart]) {
        if (!selectPart(validIndex(currentPart) ? currentPart : 0)) {
            currentPart = -1;
            state = StateError;
            return 0;
        }
    }
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    while (validIndex(currentPart)) {
        P& part = *parts[currentPart];
        const int64_t position = part.tell64();
        if (position < 0) {
            state = StateError;
            return total;
        }
        const int64_t partBytes = partSize(currentPart);
        // The position may lie beyond the part's size; taking the larger of the two makes `left` 0
        // then, where a plain subtraction would wrap to a huge unsigned count.
        const uint64_t left = static_cast<uint64_t>(std::max(partBytes, position) - position);
        const bool lastPart = static_cast<size_t>(currentPart) + 1 == parts.size();
        // A request that ends exactly on a part boundary stays in this part; the next read finds
        // `left` at 0 and crosses over.
        if (left >= n) {
            const uint64_t got = part.read(out, n);
            if (got < n) {
                state = StateError;
            } else if (left == n && lastPart) {
                // End only at the end of the last part: a part boundary is not the end of the bytes.
                state = StateEnd;
            } else if (part.isUsable()) {
                state = StateGood;
            }
            return total + got;
        }
        if (left == 0) {
            if (lastPart) {
                state = StateEnd;
                return total;
            }
            // Exactly at a part boundary: the bytes go on in the next part.
            if (!selectPart(currentPart + 1)) {
                currentPart = -1;
                state = StateError;
                return total;
            }
            continue;
        }
        const uint64_t got = part.read(out, left);
        total += got;
        out += got;
        n -= got;
        if (got < left) {
            state = StateError;
            return total;
        }
        // When reading, the last part has no successor, so asking for 60 bytes with 50 left
        // returns 50, sets the error state and leaves no current part; `tell64` then gives -1.
        if (!selectPart(currentPart + 1)) {
            currentPart = -1;
            state = StateError;
            return total;
        }
    }
    return total;
}

// Fills the current part up to its capacity, then goes on in the next. With a largest size of 100
// and the last part at 90, a write of 30 puts 10 bytes there and 20 in a new part.
template <typename P> uint64_t MultiPartStorage<P>::write(const void* buffer, uint64_t n) {
    if (!isUsable() || n == 0) return 0;
    if (currentPart < 0) {
        if (!selectPart(0)) {
            state = StateError;
            return 0;
        }
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint64_t total = 0;
    while (n > 0) {
        if (!validIndex(currentPart) || !parts[currentPart]) {
            if (!openPart(currentPart)) {
                closePart(currentPart);
                state = StateError;
                return 0;
            }
            parts[currentPart]->seek64(0, FromStart);
        }
        P& part = *parts[currentPart];
        const int64_t position = part.tell64();
        if (position < 0) {
            state = StateError;
            return total;
        }
        const uint64_t room = static_cast<uint64_t>(std::max(partCapacity(currentPart), position) - position);
        if (room >= n) {
            writtenFlag |= 1;
            const uint64_t put = part.write(in, n);
            state = put == n ? StateGood : StateError;
            return total + put;
        }
        if (room > 0) {
            const uint64_t put = part.write(in, room);
            // Must be set before the next part is selected: `selectPart` computes the new start
            // with `partStart`, which has to flush and count the bytes just written.
            writtenFlag |= 1;
            total += put;
            if (put < room) {
                state = StateError;
                return total;
            }
            in += room;
            n -= room;
            // Some bytes are still left, so the next turn finds no room and selects the following
            // part.
            continue;
        }
        if (!selectPart(currentPart + 1)) {
            currentPart = -1;
            state = StateError;
            return 0;
        }
    }
    if (total != 0) {
        writtenFlag |= 1;
        state = StateGood;
        return total;
    }
    state = StateError;
    return 0;
}

template <typename P> int64_t MultiPartStorage<P>::tell64() {
    if (!isOpen()) return -1;
    if (!validIndex(currentPart)) {
        state = StateError;
        return -1;
    }
    if (!parts[currentPart]) return 0;
    const int64_t position = parts[currentPart]->tell64();
    if (position < 0) {
        state = StateError;
        return -1;
    }
    return position + currentStart;
}

template <typename P> void MultiPartStorage<P>::seek64(int64_t offset, int32_t origin) {
    if (!isOpen()) return;
    int64_t target = 0;
    switch (origin) {
    case FromStart:
        target = offset;
        break;
    case FromCurrent: {
        if (!isUsable()) return;
        int64_t here = tell64();
        if (here < 0) here = 0;
        // Only a positive offset can overflow, because `here` is never negative at this point.
        if ((offset > 0 && here > std::numeric_limits<int64_t>::max() - offset)) {
            state = StateError;
            return;
        }
        target = here + offset;
        break;
    }
    case FromEnd:
        // The offset is subtracted: with 250 bytes in all, an offset of 10 lands on 240.
        target = size() - offset;
        break;
    default:
        return;
    }
    if (target < 0) {
        state = StateError;
        return;
    }
    if (target == 0) {
        if (!selectPart(0)) {
            currentPart = -1;
            state = StateError;
            return;
        }
        settleAfterSeek(*parts[0]);
        return;
    }
    int64_t sum = 0;
    for (int32_t index = 0;; ++index) {
        if (!validIndex(index)) {
            if (!writing()) {
                currentPart = -1;
                state = StateError;
                return;
            }
            // Adds just an empty slot; `selectPart` below then opens it like any part not yet
            // touched.
            parts.emplace_back();
        }
        currentPart = index;
        currentStart = sum;
        if (!parts[index] && !selectPart(index)) {
            currentPart = -1;
            state = StateError;
            return;
        }
        const int64_t partBytes = partSize(index);
        const bool lastPart = static_cast<size_t>(index) + 1 == parts.size();
        // While writing, the last part reaches as far as it may grow; a seek there leaves a gap
        // that a write fills, and no further part is made for it.
        const int64_t reach = writing() && lastPart ? std::max(partBytes, partCapacity(index)) : partBytes;
        // A target on a boundary stays at the end of the earlier part. With parts of 100, 100 and
        // 40 bytes, 100 is the end of part 0 and 230 is byte 30 of part 2.
        if (target - sum <= reach) {
            currentPart = index;
            currentStart = sum;
            parts[index]->seek64(target - sum, FromStart);
            settleAfterSeek(*parts[index]);
            return;
        }
        // Going on would leave a hole in the sequence, as this part is not full. An empty part
        // ends the walk too, so a far target cannot keep adding parts.
        if (partBytes == 0 || (lastPart && partBytes < reach)) {
            currentPart = -1;
            state = StateError;
            return;
        }
        sum += partBytes;
    }
}

// The member bodies are in this file, so another part type needs its own instantiation here to
// link.
template class MultiPartStorage<FileStorage>;

} // namespace OV::GP
