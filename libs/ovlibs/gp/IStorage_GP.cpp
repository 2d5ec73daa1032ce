// Shared 32-bit position operations of every storage.
#include "gp/IStorage_GP.h"

#include <limits>

namespace OV::GP {

int32_t IStorage::tell() {
    const int64_t position = tell64();
    if (position > std::numeric_limits<int32_t>::max()) {
        // Marking a closed storage failed would make isOpen() answer true.
        if (state != StateClosed) state = StateError;
        return -1;
    }
    return static_cast<int32_t>(position);
}

void IStorage::seek(int32_t offset, int32_t origin) {
    // An offset from the start is already 32-bit and cannot land past the limit, so it needs no
    // check.
    if (origin == FromStart || state == StateClosed) {
        seek64(offset, origin);
        return;
    }
    const int64_t before = tell64();
    seek64(offset, origin);
    const int64_t after = tell64();
    if (after > std::numeric_limits<int32_t>::max()) {
        // Goes back first, so StateError is the final state whatever seek64 leaves; a negative
        // earlier position is not restored.
        if (before >= 0) seek64(before, FromStart);
        state = StateError;
    }
}

} // namespace OV::GP
