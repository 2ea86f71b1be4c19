#pragma once

#include "listview/listviewitemdata.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class GetScannerInfoThread;
class QThread;
class QWidget;

// Runs a scanner scan for the main window: the scanner worker on a thread of
// its own, each saved file turned into a file list refresh, a notice and one
// more on the count badge, a scanner status into the "Scan failed" dialog, and
// the end of the scan into the scan page's ready state and the finish sound.
class ScanCoordinator : public QObject
{
    Q_OBJECT
public:
    // Dialogs are shown over window, which also parents this object.
    explicit ScanCoordinator(QWidget* window);
    // Waits for a scan that still runs.
    ~ScanCoordinator() override;

    bool isScanning() const { return _getScannerInfoThread != nullptr; }
    // Lets a running scan end on its own (every page it scans is saved) and
    // waits for its thread; nothing is reported from then on. Used when the window closes.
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
    // The end steps of a scan, once per scan.
    void endScan(bool finished);

    QWidget* m_window;
    GetScannerInfoThread* getScannerInfoThread = nullptr;
    QThread* _getScannerInfoThread = nullptr;
    // Threads of ended scans until they have finished; deleted then.
    QList<QPointer<QThread>> m_endingThreads;
    bool m_bScanFailed = false;
    bool m_bStopped = false;
};
