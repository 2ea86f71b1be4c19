/*
 * Runs device discovery on the GUI thread as a chain of worker threads: camera enumeration, then
 * scanner enumeration, then option queries for the collected devices, with the camera and scanner
 * queries running side by side. GlobalHelper::bGetDeviceThreadIsEnd is the shared flag that tells
 * whether a discovery is under way; it is cleared at the start and set again at the end or on a
 * stop. Once stopAll or letGo sets m_bStopped, every later report is dropped and no new discovery
 * starts. A job is ended either by waiting for its thread (stopJob) or by handing the thread to
 * m_endingThreads (letGoJob).
 */
#include "devicediscoverycoordinator.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "thread/getcamerainfothread.h"
#include "thread/getscannerinfothread.h"
#include "thread/scannerjobgate.h"
#include "windows/zvr/devicestorewriter.h"

#include <QLoggingCategory>
#include <QThread>

namespace {
Q_LOGGING_CATEGORY(lcDiscovery, "paginor.discovery")

// Stops one job as every job is stopped: the thread's loop ends once the
// worker's entry slot has returned, the worker is deleted as the thread
// finishes, and the thread object is not used again.
template <typename Worker> void stopJob(Worker*& worker, QThread*& thread)
{
    // A thread that never ran or has already finished is deleted without waiting; quit ends the
    // loop only after the worker's current slot returns, so wait blocks the GUI thread as long as
    // the worker is inside a device. The worker pointer is only cleared here; deleteLater on
    // finished removes the worker itself.
    if (thread) {
        if (thread->isRunning()) {
            thread->quit();
            thread->wait();
        }
        delete thread;
    }
    thread = nullptr;
    worker = nullptr;
}
} // namespace

DeviceDiscoveryCoordinator::DeviceDiscoveryCoordinator(QObject* parent) : QObject(parent) {}

DeviceDiscoveryCoordinator::~DeviceDiscoveryCoordinator()
{
    stopAll();
}

bool DeviceDiscoveryCoordinator::isRunning() const
{
    return !GlobalHelper::bGetDeviceThreadIsEnd;
}

void DeviceDiscoveryCoordinator::stopAll()
{
    // Threads let go earlier are waited for first, so none is still running when the destructor
    // returns.
    m_endingThreads.waitAll();
    // A discovery still waiting for ScannerJobGate has no threads yet; clearing the flag makes the
    // pending whenFree callback return without starting anything.
    if (m_bWaitingForScanner) {
        m_bWaitingForScanner = false;
        m_bStopped = true;
        GlobalHelper::bGetDeviceThreadIsEnd = true;
    }
    // With nothing waiting or running, m_bStopped is left as it was, so stopAll on an idle
    // coordinator does not block later discoveries.
    if (!_getCameraInfoThread && !_getScannerInfoThread) {
        return;
    }
    m_bStopped = true;
    qCDebug(lcDiscovery) << "the discovery is ended before its time";
    stopCameraJob();
    stopScannerJob();
    GlobalHelper::bGetDeviceThreadIsEnd = true;
}

void DeviceDiscoveryCoordinator::letGo()
{
    // The flags are set before the threads are handed off, so reports these workers have already
    // queued are dropped by the m_bStopped checks in the slots.
    m_bWaitingForScanner = false;
    m_bStopped = true;
    GlobalHelper::bGetDeviceThreadIsEnd = true;
    if (_getCameraInfoThread || _getScannerInfoThread) {
        qCDebug(lcDiscovery) << "the discovery is let go before its end";
    }
    letGoJob(getCameraInfoThread, _getCameraInfoThread);
    letGoJob(getScannerInfoThread, _getScannerInfoThread);
}

template <typename Worker> void DeviceDiscoveryCoordinator::letGoJob(Worker*& worker, QThread*& thread)
{
    if (thread) {
        // The worker goes with its thread's end (deleteLater on finished).
        connect(thread, &QThread::finished, this, &DeviceDiscoveryCoordinator::endingThreadFinished,
                Qt::QueuedConnection);
        m_endingThreads.add(thread);
    }
    thread = nullptr;
    worker = nullptr;
}

void DeviceDiscoveryCoordinator::endingThreadFinished()
{
    // signalJobsEnded fires only once no current job holds a thread and every thread that was let
    // go has finished.
    if (!hasRunningJobs()) {
        emit signalJobsEnded();
    }
}

bool DeviceDiscoveryCoordinator::hasRunningJobs() const
{
    return _getCameraInfoThread || _getScannerInfoThread || m_endingThreads.anyRunning();
}

void DeviceDiscoveryCoordinator::stopCameraJob()
{
    stopJob(getCameraInfoThread, _getCameraInfoThread);
}

void DeviceDiscoveryCoordinator::stopScannerJob()
{
    stopJob(getScannerInfoThread, _getScannerInfoThread);
}

void DeviceDiscoveryCoordinator::startGetDeviceThread()
{
    // A second call during a discovery, or during its wait for the scanner library, only logs.
    if (!GlobalHelper::bGetDeviceThreadIsEnd) {
        qCWarning(lcDiscovery) << "获取设备信息线程正在执行中，不能再次执行线程";
        return;
    }
    if (m_bStopped) {
        qCWarning(lcDiscovery) << "the window is closing; no discovery is started";
        return;
    }
    DeviceInfoHelper::setAllDeviceIsNoCollec();
    // Under way from now on, so no scan starts meanwhile.
    GlobalHelper::bGetDeviceThreadIsEnd = false;
    // The first discovery has the list built from the store at once, before any worker reports;
    // later ones reset the list to page 0 instead.
    if (bIsFirstRunApp) {
        emit signalGetDeviceInfoOver();
        bIsFirstRunApp = false;
    } else {
        emit signalSetDevicePage(0);
    }
    // The enumeration restarts the scanner library: it waits for a scan's
    // worker still closing its scanner.
    m_bWaitingForScanner = true;
    // The flag is checked again because stopAll or letGo may have run while the gate was busy; in
    // that case nothing starts.
    ScannerJobGate::instance()->whenFree(this, [this]() {
        if (!m_bWaitingForScanner) {
            return;
        }
        m_bWaitingForScanner = false;
        beginDiscovery();
    });
}

void DeviceDiscoveryCoordinator::beginDiscovery()
{
    // The counts are reset so a discovery that finds nothing leaves zeros, which slotGetDevicePar
    // reads as nothing to query.
    cameraDeviceCount = 0;
    scannerDeviceCount = 0;
    m_bCameraParRunning = false;
    m_bScannerParRunning = false;
    m_bScannerParQueried = false;
    slotOpenCameraThread();
}

void DeviceDiscoveryCoordinator::slotOpenCameraThread()
{
    // An empty index list with slotStartCameraThread as the entry slot is the enumeration; the
    // later option query passes indexes and enters through slotGetCameraPar.
    getCameraInfoThread = new GetCameraInfoThread(QStringList());
    _getCameraInfoThread = new QThread;
    getCameraInfoThread->moveToThread(_getCameraInfoThread);
    connect(_getCameraInfoThread, &QThread::started, getCameraInfoThread,
            &GetCameraInfoThread::slotStartCameraThread, Qt::UniqueConnection);
    connect(_getCameraInfoThread, &QThread::finished, getCameraInfoThread, &QObject::deleteLater,
            Qt::UniqueConnection);
    // With UniqueConnection alone the connection type is automatic, which is queued across
    // threads, so these slots also run on the GUI thread.
    connect(getCameraInfoThread, &GetCameraInfoThread::signalNoCamera, this,
            &DeviceDiscoveryCoordinator::slotNoCamera, Qt::UniqueConnection);
    connect(getCameraInfoThread, &GetCameraInfoThread::signalCameraInfo, this,
            &DeviceDiscoveryCoordinator::slotCameraInfo, Qt::QueuedConnection);
    _getCameraInfoThread->start(QThread::InheritPriority);
}

void DeviceDiscoveryCoordinator::slotNoCamera()
{
    if (m_bStopped) {
        return;
    }
    qCDebug(lcDiscovery) << "no camera found";
    cameraDeviceCount = 0;
    slotCloseCameraThread();
}

void DeviceDiscoveryCoordinator::slotCameraInfo(QVariant qv, const QString& str)
{
    if (m_bStopped) {
        return;
    }
    const auto cameras = qv.value<DeviceStoreWriter::DeviceList>();
    qCDebug(lcDiscovery) << "cameras found:" << cameras.size() << "tag" << str;
    // The number written decides whether slotGetDevicePar starts a camera option query at all.
    cameraDeviceCount = DeviceStoreWriter::writeCameras(cameras);
    slotCloseCameraThread();
}

void DeviceDiscoveryCoordinator::slotCloseCameraThread()
{
    // The camera thread is waited for before the scanner enumeration starts, so the two
    // enumerations never run at once.
    stopCameraJob();
    slotOpenScannerThread();
}

void DeviceDiscoveryCoordinator::slotOpenScannerThread()
{
    qCDebug(lcDiscovery) << "slotOpenScannerThread into";
    getScannerInfoThread = new GetScannerInfoThread(QList<DeviceInfoData>());
    _getScannerInfoThread = new QThread;
    getScannerInfoThread->moveToThread(_getScannerInfoThread);
    connect(_getScannerInfoThread, &QThread::started, getScannerInfoThread,
            &GetScannerInfoThread::slotStartThread, Qt::UniqueConnection);
    connect(_getScannerInfoThread, &QThread::finished, getScannerInfoThread, &QObject::deleteLater,
            Qt::UniqueConnection);
    connect(getScannerInfoThread, &GetScannerInfoThread::signalNoScanner, this,
            &DeviceDiscoveryCoordinator::slotNoScanner, Qt::UniqueConnection);
    connect(getScannerInfoThread, &GetScannerInfoThread::signalScannerInfo, this,
            &DeviceDiscoveryCoordinator::slotScannerInfo, Qt::QueuedConnection);
    _getScannerInfoThread->start(QThread::InheritPriority);
}

void DeviceDiscoveryCoordinator::slotNoScanner()
{
    if (m_bStopped) {
        return;
    }
    qCDebug(lcDiscovery) << "no scanner found";
    scannerDeviceCount = 0;
    slotCloseScannerThread();
}

void DeviceDiscoveryCoordinator::slotScannerInfo(QVariant qv, const QString& str)
{
    if (m_bStopped) {
        return;
    }
    const auto scanners = qv.value<DeviceStoreWriter::DeviceList>();
    qCDebug(lcDiscovery) << "scanners found:" << scanners.size() << "tag" << str;
    scannerDeviceCount = DeviceStoreWriter::writeScanners(scanners);
    slotCloseScannerThread();
}

void DeviceDiscoveryCoordinator::slotCloseScannerThread()
{
    stopScannerJob();
    slotGetDevicePar();
}

void DeviceDiscoveryCoordinator::slotGetDevicePar()
{
    // Example: no camera and no scanner found, so the discovery ends here without any option
    // query.
    if (cameraDeviceCount == 0 && scannerDeviceCount == 0) {
        slotDeviceParOver();
        return;
    }
    QStringList cameraIndexes;
    QList<DeviceInfoData> scanners;
    // Only devices with status 0 are queried; a non-zero type is a camera passed by its index,
    // type 0 a scanner passed whole.
    for (const DeviceInfoData& d : DeviceInfoHelper::getDeviceListInfo()) {
        if (d.status != 0) {
            continue;
        }
        if (d.type != 0) {
            cameraIndexes << QString::number(d.index);
        } else {
            scanners << d;
        }
    }
    m_bCameraParRunning = !cameraIndexes.isEmpty();
    m_bScannerParRunning = !scanners.isEmpty();
    // m_bScannerParQueried stays true after m_bScannerParRunning is cleared, so slotDeviceParOver
    // can tell a scanner query's end from a camera-only one.
    m_bScannerParQueried = m_bScannerParRunning;
    if (m_bCameraParRunning) {
        getCameraInfoThread = new GetCameraInfoThread(cameraIndexes);
        _getCameraInfoThread = new QThread;
        getCameraInfoThread->moveToThread(_getCameraInfoThread);
        connect(_getCameraInfoThread, &QThread::started, getCameraInfoThread,
                &GetCameraInfoThread::slotGetCameraPar, Qt::UniqueConnection);
        connect(_getCameraInfoThread, &QThread::finished, getCameraInfoThread, &QObject::deleteLater,
                Qt::UniqueConnection);
        connect(getCameraInfoThread, &GetCameraInfoThread::signalCameraParInfo, this,
                &DeviceDiscoveryCoordinator::slotCameraParInfo, Qt::QueuedConnection);
        // With both queries running, the camera's end goes to slotCameraParOver, which waits for
        // the scanner; with cameras only, the camera's end finishes the discovery directly.
        if (m_bScannerParRunning) {
            connect(getCameraInfoThread, &GetCameraInfoThread::signalParOver, this,
                    &DeviceDiscoveryCoordinator::slotCameraParOver, Qt::UniqueConnection);
        } else {
            connect(getCameraInfoThread, &GetCameraInfoThread::signalParOver, this,
                    &DeviceDiscoveryCoordinator::slotDeviceParOver, Qt::UniqueConnection);
        }
        _getCameraInfoThread->start(QThread::InheritPriority);
    }
    if (m_bScannerParRunning) {
        getScannerInfoThread = new GetScannerInfoThread(scanners);
        _getScannerInfoThread = new QThread;
        getScannerInfoThread->moveToThread(_getScannerInfoThread);
        connect(_getScannerInfoThread, &QThread::started, getScannerInfoThread,
                &GetScannerInfoThread::slotGetDevicePar, Qt::UniqueConnection);
        connect(_getScannerInfoThread, &QThread::finished, getScannerInfoThread, &QObject::deleteLater,
                Qt::UniqueConnection);
        connect(getScannerInfoThread, &GetScannerInfoThread::signalScannerParInfo, this,
                &DeviceDiscoveryCoordinator::slotScannerParInfo, Qt::QueuedConnection);
        connect(getScannerInfoThread, &GetScannerInfoThread::signalScannerCurrentValues, this,
                &DeviceDiscoveryCoordinator::slotScannerCurrentValues, Qt::QueuedConnection);
        connect(getScannerInfoThread, &GetScannerInfoThread::signalParOver, this,
                &DeviceDiscoveryCoordinator::slotDeviceParOver, Qt::UniqueConnection);
        _getScannerInfoThread->start(QThread::InheritPriority);
    }
    // Non-zero counts but no device with status 0 leaves nothing to query, so the discovery ends
    // at once.
    if (!m_bCameraParRunning && !m_bScannerParRunning) {
        slotDeviceParOver();
    }
}

void DeviceDiscoveryCoordinator::slotCameraParInfo(QVariant qv, const QString& str)
{
    if (m_bStopped) {
        return;
    }
    DeviceStoreWriter::writeCameraOptions(qv.value<DeviceStoreWriter::OptionReport>(), str);
}

void DeviceDiscoveryCoordinator::slotScannerParInfo(QVariant qv, const QString& str)
{
    if (m_bStopped) {
        return;
    }
    DeviceStoreWriter::writeScannerOptions(qv.value<DeviceStoreWriter::OptionReport>(), str);
}

void DeviceDiscoveryCoordinator::slotScannerCurrentValues(QVariantMap values, const QString& str)
{
    if (m_bStopped) {
        return;
    }
    DeviceStoreWriter::writeScannerStartValues(values, str);
}

void DeviceDiscoveryCoordinator::slotCameraParOver()
{
    if (m_bStopped) {
        return;
    }
    // If the scanner query is still running, its own end report through slotDeviceParOver finishes
    // the discovery.
    m_bCameraParRunning = false;
    stopCameraJob();
    qCDebug(lcDiscovery) << "the camera option query ended";
    if (!m_bScannerParRunning) {
        slotDeviceParOver();
    }
}

void DeviceDiscoveryCoordinator::slotDeviceParOver()
{
    if (m_bStopped) {
        return;
    }
    // The scanner query's end, or the camera query's when no scanner was
    // queried, or nothing to query at all.
    if (!m_bScannerParQueried) {
        m_bCameraParRunning = false;
    }
    m_bScannerParRunning = false;
    if (m_bCameraParRunning) {
        // The camera's reports are still on their way; its own end report
        // finishes the discovery, so the list is rebuilt from the whole result.
        return;
    }
    // Both jobs are ended by waiting for their threads before the shared flag allows a new
    // discovery or a scan to start.
    stopCameraJob();
    stopScannerJob();
    GlobalHelper::bGetDeviceThreadIsEnd = true;
    qCDebug(lcDiscovery) << "设备参数停止线程,发送信号通知刷新UI";
    emit signalGetDeviceInfoOver();
}
