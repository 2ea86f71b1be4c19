#pragma once

#include <QList>
#include <QPointer>

class QThread;

// The threads of jobs that were let go: each is told to quit and is deleted
// once it has finished, so that the GUI thread never waits for a worker that
// may still be inside a device.
class EndingThreads
{
public:
    // Asks thread to quit; it deletes itself once it has finished.
    void add(QThread* thread);
    // A thread let go has not finished yet.
    bool anyRunning() const;
    // Waits for every thread let go and deletes it: only for the end, once
    // none can be inside a device any more.
    void waitAll();

private:
    QList<QPointer<QThread>> m_threads;
};
