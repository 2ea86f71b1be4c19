// The C library entry points libv4l2emu puts in front of the C library's own.
// A call concerns the emulated camera only when it names one of its two node
// paths, one of the descriptors those opens returned, a mapping of its
// buffers or the folder that lists them; everything else goes straight on.
//
// Under AddressSanitizer: the sanitizer's runtime must be the first library
// of the process, so the tests preload it first
// (LD_PRELOAD=libasan.so:libv4l2emu.so). The sanitizer intercepts ioctl, mmap,
// poll, ppoll, opendir and readdir itself and passes each call on to the next
// definition after its own, which is this library's; this library passes it on
// to the C library (RealCalls). Preloading this library alone, or first, makes
// the sanitizer refuse to start.

#include "emulatedcamera.h"
#include "realcalls.h"
#include "v4l2emu.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/select.h>

#define V4L2EMU_EXPORT extern "C" __attribute__((visibility("default")))

using v4l2emu::EmulatedCamera;
using v4l2emu::RealCalls;

namespace {

EmulatedCamera* cameraFor(const char* path)
{
    EmulatedCamera* camera = EmulatedCamera::instance();
    return camera && camera->isNode(path) ? camera : nullptr;
}

EmulatedCamera* cameraForHandle(int fd)
{
    EmulatedCamera* camera = EmulatedCamera::instance();
    return camera && camera->hasHandles() && camera->isHandle(fd) ? camera : nullptr;
}

bool needsMode(int flags)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

// poll over a mix of emulated and real descriptors. An emulated handle's
// state comes from the camera; waiting is done by the real poll on the
// handle's own descriptor, which turns readable when the camera has news.
template <typename Wait> int emulatedPoll(pollfd* fds, nfds_t count, int timeoutMs, Wait wait)
{
    EmulatedCamera* camera = EmulatedCamera::instance();
    if (!camera || !camera->hasHandles() || !fds)
        return wait(fds, count, timeoutMs);
    std::vector<bool> emulated(count);
    bool any = false;
    for (nfds_t i = 0; i < count; ++i) {
        emulated[i] = fds[i].fd >= 0 && camera->isHandle(fds[i].fd);
        any = any || emulated[i];
    }
    if (!any)
        return wait(fds, count, timeoutMs);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    const auto remainingMs = [&] {
        if (timeoutMs < 0)
            return -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return int(std::max<long long>(0, left.count()));
    };
    std::vector<pollfd> waited(count);
    for (;;) {
        int ready = 0;
        for (nfds_t i = 0; i < count; ++i) {
            waited[i] = fds[i];
            fds[i].revents = 0;
            if (!emulated[i])
                continue;
            // Ready now: the real poll must not wait on it; else it waits for
            // the handle's descriptor to turn readable.
            fds[i].revents = camera->readyEvents(fds[i].fd, fds[i].events);
            if (fds[i].revents) {
                ++ready;
                waited[i].fd = -1;
            } else {
                waited[i].events = (fds[i].events & (POLLIN | POLLRDNORM)) ? POLLIN : 0;
            }
        }
        const int remaining = ready > 0 ? 0 : remainingMs();
        const int result = wait(waited.data(), count, remaining);
        if (result < 0)
            return ready > 0 ? ready : result;
        for (nfds_t i = 0; i < count; ++i) {
            if (!emulated[i]) {
                fds[i].revents = waited[i].revents;
                ready += fds[i].revents != 0;
            } else if (!fds[i].revents && waited[i].revents) {
                fds[i].revents = camera->readyEvents(fds[i].fd, fds[i].events);
                ready += fds[i].revents != 0;
            }
        }
        // A handle turned readable but another thread took the frame first:
        // wait on for what is left of the time.
        if (ready > 0 || remaining == 0)
            return ready;
    }
}

int pollWithTimespec(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
    const int timeoutMs = timeout ? int(timeout->tv_sec * 1000 + timeout->tv_nsec / 1000000) : -1;
    return emulatedPoll(fds, count, timeoutMs, [mask](pollfd* f, nfds_t n, int ms) {
        timespec left{ms / 1000, long(ms % 1000) * 1000000};
        return RealCalls::get().ppoll(f, n, ms < 0 ? nullptr : &left, mask);
    });
}

// Entries the folder listing adds: the nodes of the camera, plugged in.
struct Listing
{
    std::vector<std::string> names;
    std::size_t next = 0;
    dirent64 entry;
};

static_assert(sizeof(dirent) == sizeof(dirent64) && offsetof(dirent, d_name) == offsetof(dirent64, d_name),
              "readdir and readdir64 share one entry layout");

std::mutex g_listingsMutex;
std::map<DIR*, Listing>* g_listings = nullptr;

template <typename Entry> Entry* listedEntry(DIR* dir, Entry* (*next)(DIR*))
{
    EmulatedCamera* camera = EmulatedCamera::instance();
    {
        std::lock_guard<std::mutex> lock(g_listingsMutex);
        if (!g_listings || !g_listings->count(dir))
            return next(dir);
    }
    // A real node of the same name is the emulated one's: listed once.
    while (Entry* entry = next(dir)) {
        if (!camera->isNodeName(entry->d_name))
            return entry;
    }
    std::lock_guard<std::mutex> lock(g_listingsMutex);
    Listing& listing = (*g_listings)[dir];
    if (listing.next >= listing.names.size())
        return nullptr;
    const std::string& name = listing.names[listing.next];
    std::memset(&listing.entry, 0, sizeof listing.entry);
    listing.entry.d_ino = 0x7645000 + listing.next;
    listing.entry.d_off = long(listing.next + 1);
    listing.entry.d_reclen = sizeof listing.entry;
    listing.entry.d_type = DT_CHR;
    std::strncpy(listing.entry.d_name, name.c_str(), sizeof listing.entry.d_name - 1);
    ++listing.next;
    return reinterpret_cast<Entry*>(&listing.entry);
}

} // namespace

V4L2EMU_EXPORT void v4l2emu_set_faults(unsigned int faults)
{
    if (EmulatedCamera* camera = EmulatedCamera::instance())
        camera->setFaults(faults);
}

V4L2EMU_EXPORT void v4l2emu_get_state(V4l2EmuState* state)
{
    EmulatedCamera* camera = EmulatedCamera::instance();
    if (!state)
        return;
    if (camera)
        *state = camera->state();
    else
        std::memset(state, 0, sizeof *state);
}

V4L2EMU_EXPORT int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if (EmulatedCamera* camera = cameraFor(path))
        return camera->open(path, flags);
    return RealCalls::get().open(path, flags, mode);
}

V4L2EMU_EXPORT int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if (EmulatedCamera* camera = cameraFor(path))
        return camera->open(path, flags);
    return RealCalls::get().open64(path, flags, mode);
}

// The fortified forms _FORTIFY_SOURCE builds call instead of open.
V4L2EMU_EXPORT int __open_2(const char* path, int flags)
{
    if (needsMode(flags)) {
        std::fprintf(stderr, "v4l2emu: open with O_CREAT and no mode\n");
        std::abort();
    }
    return open(path, flags);
}

V4L2EMU_EXPORT int __open64_2(const char* path, int flags)
{
    return __open_2(path, flags);
}

V4L2EMU_EXPORT int openat(int dirfd, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if (EmulatedCamera* camera = cameraFor(path))
        return camera->open(path, flags);
    return RealCalls::get().openat(dirfd, path, flags, mode);
}

V4L2EMU_EXPORT int openat64(int dirfd, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (needsMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if (EmulatedCamera* camera = cameraFor(path))
        return camera->open(path, flags);
    return RealCalls::get().openat64(dirfd, path, flags, mode);
}

V4L2EMU_EXPORT int close(int fd)
{
    if (EmulatedCamera* camera = cameraForHandle(fd))
        return camera->close(fd);
    return RealCalls::get().close(fd);
}

V4L2EMU_EXPORT int ioctl(int fd, unsigned long request, ...)
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (EmulatedCamera* camera = cameraForHandle(fd))
        return camera->ioctl(fd, request, argument);
    return RealCalls::get().ioctl(fd, request, argument);
}

V4L2EMU_EXPORT void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    if (!(flags & MAP_ANONYMOUS) && fd >= 0)
        if (EmulatedCamera* camera = cameraForHandle(fd))
            return camera->mmap(address, length, protection, flags, fd, offset);
    return RealCalls::get().mmap(address, length, protection, flags, fd, offset);
}

V4L2EMU_EXPORT void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset)
{
    if (!(flags & MAP_ANONYMOUS) && fd >= 0)
        if (EmulatedCamera* camera = cameraForHandle(fd))
            return camera->mmap(address, length, protection, flags, fd, off_t(offset));
    return RealCalls::get().mmap64(address, length, protection, flags, fd, offset);
}

V4L2EMU_EXPORT int munmap(void* address, size_t length)
{
    const int result = RealCalls::get().munmap(address, length);
    EmulatedCamera* camera = EmulatedCamera::instance();
    if (result == 0 && camera)
        camera->unmapped(address);
    return result;
}

V4L2EMU_EXPORT int poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    return emulatedPoll(fds, count, timeoutMs, RealCalls::get().poll);
}

V4L2EMU_EXPORT int __poll_chk(pollfd* fds, nfds_t count, int timeoutMs, size_t size)
{
    if (size / sizeof(pollfd) < count) {
        std::fprintf(stderr, "v4l2emu: poll given more entries than its array holds\n");
        std::abort();
    }
    return poll(fds, count, timeoutMs);
}

V4L2EMU_EXPORT int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask)
{
    EmulatedCamera* camera = EmulatedCamera::instance();
    if (!camera || !camera->hasHandles())
        return RealCalls::get().ppoll(fds, count, timeout, mask);
    return pollWithTimespec(fds, count, timeout, mask);
}

V4L2EMU_EXPORT int select(int count, fd_set* readable, fd_set* writable, fd_set* failed, timeval* timeout)
{
    EmulatedCamera* camera = EmulatedCamera::instance();
    if (!camera || !camera->hasHandles())
        return RealCalls::get().select(count, readable, writable, failed, timeout);
    bool any = false;
    std::vector<pollfd> fds;
    for (int fd = 0; fd < count && fd < FD_SETSIZE; ++fd) {
        short events = 0;
        if (readable && FD_ISSET(fd, readable))
            events |= POLLIN;
        if (writable && FD_ISSET(fd, writable))
            events |= POLLOUT;
        if (failed && FD_ISSET(fd, failed))
            events |= POLLPRI;
        if (!events)
            continue;
        fds.push_back({fd, events, 0});
        any = any || camera->isHandle(fd);
    }
    if (!any)
        return RealCalls::get().select(count, readable, writable, failed, timeout);

    const int timeoutMs = timeout ? int(timeout->tv_sec * 1000 + timeout->tv_usec / 1000) : -1;
    const int result = poll(fds.data(), fds.size(), timeoutMs);
    if (result < 0)
        return result;
    for (fd_set* set : {readable, writable, failed})
        if (set)
            FD_ZERO(set);
    int ready = 0;
    for (const pollfd& entry : fds) {
        // Like the kernel: an error or hang-up wakes a reader and a writer.
        const bool broken = entry.revents & (POLLERR | POLLHUP);
        const auto mark = [&](fd_set* set, bool yes) {
            if (set && yes) {
                FD_SET(entry.fd, set);
                ++ready;
            }
        };
        mark(readable, (entry.events & POLLIN) && (entry.revents & (POLLIN | POLLHUP | POLLERR)));
        mark(writable, (entry.events & POLLOUT) && ((entry.revents & POLLOUT) || broken));
        mark(failed, (entry.events & POLLPRI) && (entry.revents & POLLPRI));
    }
    return ready;
}

V4L2EMU_EXPORT DIR* opendir(const char* path)
{
    DIR* dir = RealCalls::get().opendir(path);
    EmulatedCamera* camera = EmulatedCamera::instance();
    if (dir && camera && camera->isFolder(path)) {
        std::lock_guard<std::mutex> lock(g_listingsMutex);
        if (!g_listings)
            g_listings = new std::map<DIR*, Listing>;
        (*g_listings)[dir].names = camera->listedNames();
    }
    return dir;
}

V4L2EMU_EXPORT int closedir(DIR* dir)
{
    {
        std::lock_guard<std::mutex> lock(g_listingsMutex);
        if (g_listings)
            g_listings->erase(dir);
    }
    return RealCalls::get().closedir(dir);
}

V4L2EMU_EXPORT void rewinddir(DIR* dir)
{
    {
        std::lock_guard<std::mutex> lock(g_listingsMutex);
        if (g_listings && g_listings->count(dir))
            (*g_listings)[dir].next = 0;
    }
    RealCalls::get().rewinddir(dir);
}

V4L2EMU_EXPORT dirent* readdir(DIR* dir)
{
    return listedEntry(dir, RealCalls::get().readdir);
}

V4L2EMU_EXPORT dirent64* readdir64(DIR* dir)
{
    return listedEntry(dir, RealCalls::get().readdir64);
}
