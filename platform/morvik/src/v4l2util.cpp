/*
 * Repeats ioctl while it fails with EINTR and returns any other result unchanged.
 */
#include "v4l2util.h"

#include <cerrno>

#include <sys/ioctl.h>

namespace morvik {

int xioctl(int fd, unsigned long request, void* argument)
{
    int r;
    do {
        r = ioctl(fd, request, argument);
    } while (r == -1 && errno == EINTR);
    return r;
}

} // namespace morvik
