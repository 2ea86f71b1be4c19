#pragma once

#include "thread/endingthreads.h"

#include <QObject>
#include <QString>
#include <QVariant>

class GetCameraInfoThread;
class GetScannerInfoThread;
class QThread;

// The device discovery chain of the main window: camera enumeration, then
// scanner enumeration, then the camera and scanner option queries at once,
// each a worker on a thread of its own. Everything the workers report is
// written into the device store and the parameter files here, on the GUI
// thread; one discovery runs at a time.
class DeviceDiscoveryCoordinator : public QObject
{
    Q_OBJECT
public:
    explicit DeviceDiscoveryCoordinator(QObject* parent = nullptr);
    // Waits for a job that still runs.
    ~DeviceDiscoveryCoordinator() override;

    // Starts a discovery, or only logs when one runs.
    void startGetDeviceThread();
    bool isRunning() const;
    // Ends a discovery that runs: waits for its workers, drops what they have
    // not reported yet, and starts nothing more. Used when the window closes
    // for good.
    void stopAll();
    // Ends a discovery that runs without waiting for it: its workers are let
    // go (deleted once their threads have finished, their reports dropped),
    // nothing more is started, and signalJobsEnded tells when the last
    // thread has finished. Used when the window goes while a worker may be
    // inside a device.
    void letGo();
    // A worker thread of a discovery has not finished yet.
    bool hasRunningJobs() const;

    int cameraDeviceCount = 0;
    int scannerDeviceCount = 0;

signals:
    // The device list can be rebuilt from the store: at the start of the
    // first discovery and at the end of every one.
    void signalGetDeviceInfoOver();
    // A later discovery started: the device list shows page 0.
    void signalSetDevicePage(int pageIndex);
    // The last thread let go has finished.
    void signalJobsEnded();

public slots:
    void slotNoCamera();
    void slotCameraInfo(QVariant qv, const QString& str);
    void slotNoScanner();
    void slotScannerInfo(QVariant qv, const QString& str);
    void slotCameraParInfo(QVariant qv, const QString& str);
    void slotScannerParInfo(QVariant qv, const QString& str);
    void slotScannerCurrentValues(QVariantMap values, const QString& str);
    void slotCameraParOver();
    void slotDeviceParOver();

    void slotOpenCameraThread();
    void slotCloseCameraThread();
    void slotOpenScannerThread();
    void slotCloseScannerThread();
    void slotGetDevicePar();

private:
    // The discovery itself, once no scan worker uses the scanner library.
    void beginDiscovery();
    void stopCameraJob();
    void stopScannerJob();
    template <typename Worker> void letGoJob(Worker*& worker, QThread*& thread);
    void endingThreadFinished();

    bool bIsFirstRunApp = true;
    GetCameraInfoThread* getCameraInfoThread = nullptr;
    QThread* _getCameraInfoThread = nullptr;
    GetScannerInfoThread* getScannerInfoThread = nullptr;
    QThread* _getScannerInfoThread = nullptr;
    // The option queries of the running discovery that have not ended yet.
    bool m_bCameraParRunning = false;
    bool m_bScannerParRunning = false;
    bool m_bScannerParQueried = false;
    bool m_bStopped = false;
    bool m_bWaitingForScanner = false;
    // Threads let go until they have finished.
    EndingThreads m_endingThreads;
};
