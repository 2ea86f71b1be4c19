#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QThread;

// The scanner library serves one worker at a time, and a scan worker still
// closes its device after it has reported the end of the scan. The gate
// holds the thread of the worker that uses the library; a job asked for
// meanwhile starts on the GUI thread once that thread has finished, so no one
// waits and the device is never opened or closed under a closing worker.
class ScannerJobGate : public QObject
{
    Q_OBJECT
public:
    // The one gate of the process: the scanner library is one per process too.
    static ScannerJobGate* instance();

    // Marks the library used by the worker of thread until the thread has finished.
    void hold(QThread* thread);
    bool isHeld() const;
    // Runs job at once when no worker uses the library, else once the one
    // that does has finished; jobs run in the order they were asked for, and
    // a job whose context is gone by then is dropped.
    void whenFree(QObject* context, std::function<void()> job);

private:
    explicit ScannerJobGate(QObject* parent = nullptr);
    void threadFinished(QThread* thread);
    void runWaiting();

    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> job;
    };
    QPointer<QThread> m_holder;
    QList<Waiting> m_waiting;
};
