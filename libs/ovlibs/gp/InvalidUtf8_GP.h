// The error raised by the strict UTF-8 walker when it meets a malformed sequence.
#pragma once

namespace OV::GP {

// Throws std::out_of_range (wrapped by boost::throw_exception) with the text
// "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character".
[[noreturn]] void throwInvalidUtf8();

} // namespace OV::GP
