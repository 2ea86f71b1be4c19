#include "helper/heaprelease.h"

#include <QLoggingCategory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
Q_LOGGING_CATEGORY(lcHeapRelease, "paginor.heaprelease")
}

void HeapRelease::returnFreedMemory()
{
#ifdef __GLIBC__
    // Every arena, the other threads' too: a worker's blocks stay in the arena its thread used.
    const bool returned = malloc_trim(0) != 0;
    qCDebug(lcHeapRelease) << "freed memory returned to the system:" << returned;
#endif
}
