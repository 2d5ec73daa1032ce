// Whole-file locks on open file descriptions (F_OFD_SETLK): they belong to the open file, not to the
// process, so two opens of one file in the same process exclude each other as two processes do, and
// closing the descriptor releases the lock. Any thread.
#pragma once

namespace OV::PLATFORM {

// Locks the whole file of `fd`, however far it grows: exclusive (the descriptor must be writable) or
// shared. With `wait` the call blocks until the lock is granted, else it answers false at once when
// another holder excludes it. Interrupted waits are resumed.
bool lockWholeFile(int fd, bool exclusive, bool wait);

// Releases the lock that lockWholeFile took on `fd`.
void unlockWholeFile(int fd);

} // namespace OV::PLATFORM
