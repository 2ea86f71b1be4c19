#pragma once

#include "thread/getscannerinfothread.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

// Receives a scanner worker's signals in the test's thread, queued as the
// main window receives them, in the order sent. Events: "none", "info",
// "par", "parOver", "saved", "error", "scanOver", "openError".
class ScannerJobRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList events;
    QList<QVariant> values; // of "info" and "par", in order
    QStringList tags;       // of "info" and "par", in order
    QStringList errors;     // texts of "error", in order

    void watch(GetScannerInfoThread* worker, Qt::ConnectionType type = Qt::QueuedConnection);
    int count(const QString& event) const { return events.count(event); }

public slots:
    void noScanner() { events << "none"; }
    void scannerInfo(QVariant value, const QString& tag) { record("info", value, tag); }
    void scannerParInfo(QVariant value, const QString& tag) { record("par", value, tag); }
    void parOver() { events << "parOver"; }
    void picIsSave() { events << "saved"; }
    void scanError(QString message)
    {
        events << "error";
        errors << message;
    }
    void scanOver() { events << "scanOver"; }
    void openError() { events << "openError"; }

private:
    void record(const QString& event, const QVariant& value, const QString& tag)
    {
        events << event;
        values << value;
        tags << tag;
    }
};

// Runs one job as the main window does: the worker (made without parent) is
// moved to a new thread, started() runs entrySlot, finished() deletes the
// worker later. Returns when one of lastEvents arrived (false when the hang
// guard, at least timeoutMs, runs out),
// after stopping the thread with quit() and wait().
bool runScannerJob(GetScannerInfoThread* worker, const char* entrySlot, ScannerJobRecorder& recorder,
                   const QStringList& lastEvents, int timeoutMs = 60000);
