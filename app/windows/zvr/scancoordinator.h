#pragma once

#include "listview/listviewitemdata.h"
#include "thread/endingthreads.h"

#include <QObject>
#include <QString>

class GetScannerInfoThread;
class QThread;
class QWidget;

// Runs a scanner scan for the main window: the scanner worker on a thread of
// its own, started once the scanner library is free (ScannerJobGate), each
// saved file turned into a file list refresh and one more on the count badge,
// a scanner status into the "Scan failed" dialog, and the end of the scan into
// one notice with the number of files, the scan page's ready state and the
// finish sound.
class ScanCoordinator : public QObject
{
    Q_OBJECT
public:
    // Dialogs are shown over window, which also parents this object.
    explicit ScanCoordinator(QWidget* window);
    // Waits for a scan that still runs.
    ~ScanCoordinator() override;

    // A scan runs, or waits for the previous scan's worker to close its scanner.
    bool isScanning() const { return _getScannerInfoThread != nullptr || m_bWaitingForScanner; }
    // A scan runs or waits, or an ended scan's worker still closes its scanner.
    bool isUsingScanner() const;
    // Ends a running feeder batch after the page being acquired (every page
    // scanned is saved) and drops a scan that waits; nothing is reported from
    // then on. The GUI thread does not wait for it.
    void stopAfterPage();
    // Lets a running scan end on its own (every page it scans is saved) and
    // waits for its thread; nothing is reported from then on. Used when the window goes.
    void stopAll();

signals:
    void signalRefreshFileList();
    void signalSetScanPage(int pageIndex);
    void signalScanFinished();
    void signalOpenScannerErrorToClose_EnableScanBtn();
    void signalShowToolTip(int msgType, QString txt, bool bIsTrue);
    void signalShowBubblelTip(bool isShow, int showCount);
    // A scan ended without any failure; the finish sound follows.
    void signalScanSucceeded();

public slots:
    void slotDoScan(DeviceInfoData currentDeviceInfo);
    void slotPicIsOver();
    void slotScanError(QString message);
    void slotCloseScanThread();
    void slotOpenScannerErrorToClose();

private:
    // Starts the worker; the scanner library is free.
    void startScan(const DeviceInfoData& device);
    // The end steps of a scan, once per scan.
    void endScan(bool finished);

    QWidget* m_window;
    GetScannerInfoThread* getScannerInfoThread = nullptr;
    QThread* _getScannerInfoThread = nullptr;
    // Threads of ended scans until they have finished.
    EndingThreads m_endingThreads;
    bool m_bScanFailed = false;
    bool m_bStopped = false;
    bool m_bWaitingForScanner = false;
    // Files the running scan saved.
    int m_savedFiles = 0;
};
