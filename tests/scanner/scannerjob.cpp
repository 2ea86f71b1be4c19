/*
 * Drives a scanner worker the way the main window does and records its signals. The worker is
 * moved to a fresh thread, and its signals are queued to the recorder. The test thread pumps its
 * own event loop until an awaited event shows up or the deadline passes.
 */
#include "scannerjob.h"
#include "testwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Every worker signal is bound to a recorder slot. With the default queued type, the slots run in
// the recorder's thread, but only while that thread processes events.
void ScannerJobRecorder::watch(GetScannerInfoThread* worker, Qt::ConnectionType type)
{
    connect(worker, &GetScannerInfoThread::signalNoScanner, this, &ScannerJobRecorder::noScanner, type);
    connect(worker, &GetScannerInfoThread::signalScannerInfo, this, &ScannerJobRecorder::scannerInfo, type);
    connect(worker, &GetScannerInfoThread::signalScannerParInfo, this, &ScannerJobRecorder::scannerParInfo,
            type);
    connect(worker, &GetScannerInfoThread::signalParOver, this, &ScannerJobRecorder::parOver, type);
    connect(worker, &GetScannerInfoThread::signalPicIsSave, this, &ScannerJobRecorder::picIsSave, type);
    connect(worker, &GetScannerInfoThread::signalScanError, this, &ScannerJobRecorder::scanError, type);
    connect(worker, &GetScannerInfoThread::signalScanOver, this, &ScannerJobRecorder::scanOver, type);
    connect(worker, &GetScannerInfoThread::signalOpenScannerErrorToClose, this,
            &ScannerJobRecorder::openError, type);
}

bool runScannerJob(GetScannerInfoThread* worker, const char* entrySlot, ScannerJobRecorder& recorder,
                   const QStringList& lastEvents, int timeoutMs)
{
    QThread* thread = new QThread;
    worker->moveToThread(thread);
    // The string form of SIGNAL and SLOT is needed because entrySlot arrives as a SLOT() string.
    QObject::connect(thread, SIGNAL(started()), worker, entrySlot, Qt::UniqueConnection);
    QObject::connect(thread, SIGNAL(finished()), worker, SLOT(deleteLater()), Qt::UniqueConnection);
    recorder.watch(worker);
    thread->start();

    // Ends the wait as soon as any one of lastEvents has been recorded, whatever came before it.
    const auto done = [&]() {
        for (const QString& event : lastEvents) {
            if (recorder.events.contains(event)) {
                return true;
            }
        }
        return false;
    };
    QDeadlineTimer deadline(paginortest::guardMs(timeoutMs));
    while (!done() && !deadline.hasExpired()) {
        // Queued worker signals reach the recorder only here. The short sleep keeps the loop from
        // spinning at full speed.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    // Sampled before the thread is stopped, so events delivered by the final processEvents can
    // fill the recorder but cannot change the result.
    const bool arrived = done();
    thread->quit();
    // wait() makes sure the thread has ended before the QThread is deleted.
    thread->wait();
    delete thread;
    // Whatever the worker sent before it finished arrives now.
    QCoreApplication::processEvents();
    return arrived;
}
