#include "threadunwinder.h"

#include <QLoggingCategory>

#include <pthread.h>

#include <cstring>
#include <mutex>

namespace {
Q_LOGGING_CATEGORY(lcUnwinder, "braviksdk.unwinder")

void* endThroughExit(void*)
{
    pthread_exit(nullptr);
}
} // namespace

// glibc loads its unwinder (libgcc_s) the first time a thread of the process
// ends through pthread_exit or is cancelled, and holds the dynamic loader's
// locks while it does. SANE's thread-based readers run with asynchronous
// cancellation, end through pthread_exit, and are cancelled by their backend
// when the next page starts: a cancel that lands while the first reader loads
// the unwinder kills it with those locks held, and every later thread start,
// library load or unload of the process waits for them for good (about one
// fresh feeder scan in twenty). A thread of our own that ends through
// pthread_exit, joined before any backend runs, has the unwinder loaded
// before the first reader exists.
void ensureThreadUnwinder()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_t thread;
        const int created = pthread_create(&thread, nullptr, endThroughExit, nullptr);
        if (created != 0) {
            qCWarning(lcUnwinder) << "no thread to load the unwinder with:" << std::strerror(created);
            return;
        }
        pthread_join(thread, nullptr);
        qCDebug(lcUnwinder) << "the unwinder is loaded";
    });
}
