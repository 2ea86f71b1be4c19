/*
 * Resolves the next definition after this library of each C library function it replaces, and
 * hands out that one table through RealCalls::get. A name that cannot be resolved aborts the
 * process while the table is built.
 */
#include "realcalls.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace v4l2emu {

namespace {

template <typename Function> void bind(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (!function) {
        // Without the C library's own function every call of it would fail.
        std::fprintf(stderr, "v4l2emu: %s not found after this library\n", name);
        std::abort();
    }
}

RealCalls lookUp()
{
    RealCalls calls;
    bind(calls.open, "open");
    bind(calls.open64, "open64");
    bind(calls.openat, "openat");
    bind(calls.openat64, "openat64");
    bind(calls.close, "close");
    bind(calls.ioctl, "ioctl");
    bind(calls.mmap, "mmap");
    bind(calls.mmap64, "mmap64");
    bind(calls.munmap, "munmap");
    bind(calls.poll, "poll");
    bind(calls.ppoll, "ppoll");
    bind(calls.select, "select");
    bind(calls.opendir, "opendir");
    bind(calls.closedir, "closedir");
    bind(calls.readdir, "readdir");
    bind(calls.readdir64, "readdir64");
    bind(calls.rewinddir, "rewinddir");
    return calls;
}

} // namespace

const RealCalls& RealCalls::get()
{
    // A function-local static is built on the first call of get and only once even when threads
    // race, so every interceptor shares one lookup.
    static const RealCalls calls = lookUp();
    return calls;
}

} // namespace v4l2emu
