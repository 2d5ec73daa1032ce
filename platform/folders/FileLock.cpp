// Whole-file locks on open file descriptions.
#include "platform/folders/FileLock.h"

#include <cerrno>
#include <fcntl.h>

namespace OV::PLATFORM {

bool lockWholeFile(int fd, bool exclusive, bool wait) {
    struct flock request {};
    request.l_type = exclusive ? F_WRLCK : F_RDLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0; // to the end of the file, however far it grows
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void unlockWholeFile(int fd) {
    struct flock request {};
    request.l_type = F_UNLCK;
    request.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &request);
}

} // namespace OV::PLATFORM
