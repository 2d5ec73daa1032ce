// The result codes of every container read and write routine. Only 0 and 1 mean success; a caller
// goes on after a child's code only when it is one of those.
#pragma once

#include <cstdint>

namespace OV::SOUND {

enum ResultCode : uint32_t {
    ResultSuccess = 0,
    // Success; the depth limit stopped the walk at the top item, whose children block was skipped.
    ResultDepthLimited = 1,
    ResultSoundInfoFailed = 2,
    ResultBadHeaderMagic = 4,
    ResultBadVersion = 6,
    // A read or write failed, or the bytes cannot be what they claim (a length or count beyond what
    // remains, nesting too deep).
    ResultReadWriteFailed = 8,
    ResultCannotOpen = 9,
    ResultCannotCreateClass = 11,
    ResultNotLoaded = 12,
    ResultPayloadSizeMismatch = 13,
    ResultNoDeferredEntry = 14,
    // The file to be replaced is read-only; it is left as it is.
    ResultReadOnly = 15,
};

constexpr bool isSuccessCode(uint32_t code) {
    return code == ResultSuccess || code == ResultDepthLimited;
}

} // namespace OV::SOUND
