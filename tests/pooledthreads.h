#pragma once

#include "testwait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QThreadPool>

namespace paginortest {

// The threads the system runs for this process, the main thread included.
inline int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Qt's global thread pool keeps its threads until the application object
// goes, which waits for the last of them just before the process exits: the
// leak check at exit can then run while that thread is still giving back its
// thread data, and report the data as leaked. A suite that uses the pool ends
// its threads while the suite still runs and waits until the system has let
// them go (back to the threads it had at its start).
inline void endPooledThreads(int threadsAtStart)
{
    QThreadPool::globalInstance()->waitForDone();
    const QDeadlineTimer guard(PAGINOR_GUARD_MS);
    while (threadCount() > threadsAtStart && !guard.hasExpired()) {
        QThread::msleep(10);
    }
}

} // namespace paginortest
