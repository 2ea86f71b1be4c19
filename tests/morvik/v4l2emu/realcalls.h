#pragma once

#include <cstddef>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/types.h>

namespace v4l2emu {

// The C library's own functions behind the ones this library puts in their
// place, looked up as the next definition after it (RTLD_NEXT). Under
// AddressSanitizer the sanitizer's interceptors come first, then these
// wrappers, then the C library, so both see every call.
struct RealCalls
{
    int (*open)(const char*, int, ...);
    int (*open64)(const char*, int, ...);
    int (*openat)(int, const char*, int, ...);
    int (*openat64)(int, const char*, int, ...);
    int (*close)(int);
    int (*ioctl)(int, unsigned long, ...);
    void* (*mmap)(void*, std::size_t, int, int, int, off_t);
    void* (*mmap64)(void*, std::size_t, int, int, int, off64_t);
    int (*munmap)(void*, std::size_t);
    int (*poll)(pollfd*, nfds_t, int);
    int (*ppoll)(pollfd*, nfds_t, const timespec*, const sigset_t*);
    int (*select)(int, fd_set*, fd_set*, fd_set*, timeval*);
    DIR* (*opendir)(const char*);
    int (*closedir)(DIR*);
    dirent* (*readdir)(DIR*);
    dirent64* (*readdir64)(DIR*);
    void (*rewinddir)(DIR*);

    static const RealCalls& get();
};

} // namespace v4l2emu
