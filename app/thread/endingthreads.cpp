/*
 * Holds threads that were told to quit, each deleting itself once finished, so the GUI thread
 * waits for them only in waitAll().
 */
#include "thread/endingthreads.h"

#include <QThread>

#include <algorithm>

void EndingThreads::add(QThread* thread)
{
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->quit();
    // Drops the pointers QPointer nulled when their thread deleted itself.
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
}

bool EndingThreads::anyRunning() const
{
    return std::any_of(m_threads.cbegin(), m_threads.cend(),
                       [](const QPointer<QThread>& thread) { return thread && !thread->isFinished(); });
}

void EndingThreads::waitAll()
{
    for (const QPointer<QThread>& thread : qAsConst(m_threads)) {
        if (thread) {
            thread->wait();
            delete thread.data();
        }
    }
    m_threads.clear();
}
