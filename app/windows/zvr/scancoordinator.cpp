#include "scancoordinator.h"

#include "helper/globalhelper.h"
#include "thread/getscannerinfothread.h"
#include "thread/scannerjobgate.h"

#include <ldialog.h>

#include <QLoggingCategory>
#include <QThread>
#include <QWidget>

namespace {
Q_LOGGING_CATEGORY(lcScan, "paginor.scan.coordinator")
} // namespace

ScanCoordinator::ScanCoordinator(QWidget* window) : QObject(window), m_window(window) {}

ScanCoordinator::~ScanCoordinator()
{
    stopAll();
}

bool ScanCoordinator::isUsingScanner() const
{
    return isScanning() || ScannerJobGate::instance()->isHeld();
}

void ScanCoordinator::stopAfterPage()
{
    m_bStopped = true;
    m_bWaitingForScanner = false;
    if (getScannerInfoThread) {
        qCDebug(lcScan) << "the running scan ends after the page being acquired";
        getScannerInfoThread->stopAfterPage();
    }
}

void ScanCoordinator::stopAll()
{
    m_bStopped = true;
    m_bWaitingForScanner = false;
    if (_getScannerInfoThread) {
        qCDebug(lcScan) << "waiting for the running scan to save its pages";
        // The thread's loop ends as soon as the scan has returned.
        _getScannerInfoThread->quit();
        _getScannerInfoThread->wait();
        delete _getScannerInfoThread;
        _getScannerInfoThread = nullptr;
        getScannerInfoThread = nullptr;
    }
    m_endingThreads.waitAll();
}

void ScanCoordinator::slotDoScan(DeviceInfoData currentDeviceInfo)
{
    if (m_bStopped) {
        return;
    }
    if (isScanning()) {
        qCWarning(lcScan) << "a scan runs already; the request for" << currentDeviceInfo.name << "is dropped";
        return;
    }
    if (!GlobalHelper::bGetDeviceThreadIsEnd) {
        // The scanner library serves one job at a time, and the discovery is using it.
        qCWarning(lcScan) << "a device discovery runs; the scan of" << currentDeviceInfo.name << "is refused";
        emit signalShowToolTip(1, tr("Scanners are being detected, please scan again when it is done"),
                               false);
        emit signalSetScanPage(2);
        emit signalScanFinished();
        return;
    }
    // The worker of the scan before may still be closing the scanner: this
    // scan starts once it has, and the scan page stays busy meanwhile.
    m_bWaitingForScanner = true;
    ScannerJobGate::instance()->whenFree(this, [this, currentDeviceInfo]() {
        if (!m_bWaitingForScanner) {
            return;
        }
        m_bWaitingForScanner = false;
        startScan(currentDeviceInfo);
    });
}

void ScanCoordinator::startScan(const DeviceInfoData& currentDeviceInfo)
{
    m_bScanFailed = false;
    m_savedFiles = 0;
    getScannerInfoThread = new GetScannerInfoThread(QList<DeviceInfoData>());
    _getScannerInfoThread = new QThread;
    getScannerInfoThread->setCurrentDeviceInfoData(currentDeviceInfo);
    getScannerInfoThread->moveToThread(_getScannerInfoThread);
    connect(_getScannerInfoThread, &QThread::started, getScannerInfoThread,
            &GetScannerInfoThread::slotStartScan, Qt::UniqueConnection);
    connect(_getScannerInfoThread, &QThread::finished, getScannerInfoThread, &QObject::deleteLater,
            Qt::UniqueConnection);
    GetScannerInfoThread* worker = GetScannerInfoThread::g_doScanThread;
    connect(worker, &GetScannerInfoThread::signalPicIsSave, this, &ScanCoordinator::slotPicIsOver,
            Qt::UniqueConnection);
    connect(worker, &GetScannerInfoThread::signalScanError, this, &ScanCoordinator::slotScanError,
            Qt::UniqueConnection);
    connect(worker, &GetScannerInfoThread::signalScanOver, this, &ScanCoordinator::slotCloseScanThread,
            Qt::UniqueConnection);
    connect(worker, &GetScannerInfoThread::signalOpenScannerErrorToClose, this,
            &ScanCoordinator::slotOpenScannerErrorToClose, Qt::UniqueConnection);
    qCDebug(lcScan) << "scan of" << currentDeviceInfo.name << "starts";
    ScannerJobGate::instance()->hold(_getScannerInfoThread);
    _getScannerInfoThread->start(QThread::InheritPriority);
}

void ScanCoordinator::slotPicIsOver()
{
    if (m_bStopped) {
        return;
    }
    ++m_savedFiles;
    emit signalRefreshFileList();
    emit signalShowBubblelTip(true, -1);
}

void ScanCoordinator::slotScanError(QString message)
{
    m_bScanFailed = true;
    qCWarning(lcScan) << "the scan reported:" << message;
    if (m_bStopped) {
        return;
    }
    auto* dialog = new LDialog(m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr(" "));
    dialog->setIcon(QIcon(QStringLiteral(":/img/dialogWarnIcon.svg")));
    dialog->setTitle(tr("Scan failed"));
    dialog->setMessage(message);
    dialog->addButton(tr("Confirm"), true, LDialog::ButtonNormal);
    if (m_window) {
        dialog->move(m_window->geometry().center() - dialog->rect().center());
    }
    // Not exec(): the scan goes on (a page that could not be saved does not
    // stop the feeder) and ends only by its own report.
    dialog->open();
}

void ScanCoordinator::slotCloseScanThread()
{
    if (!_getScannerInfoThread) {
        return;
    }
    endScan(!m_bScanFailed);
}

void ScanCoordinator::slotOpenScannerErrorToClose()
{
    if (!_getScannerInfoThread) {
        return;
    }
    endScan(false);
    if (!m_bStopped) {
        emit signalOpenScannerErrorToClose_EnableScanBtn();
    }
}

void ScanCoordinator::endScan(bool finished)
{
    // The worker's report is its last step but one (it still closes the
    // device): the thread is let go and deleted once it has finished, so the
    // GUI thread never waits on the scanner.
    m_endingThreads.add(_getScannerInfoThread);
    _getScannerInfoThread = nullptr;
    getScannerInfoThread = nullptr;
    if (m_bStopped) {
        // The window is going: nothing is shown any more.
        return;
    }
    emit signalSetScanPage(2);
    emit signalScanFinished();
    qCDebug(lcScan) << "scan ended" << (finished ? "without failure" : "with a failure") << "files saved"
                    << m_savedFiles;
    if (m_savedFiles > 0) {
        // Once a batch, when it is over: a notice per page would cover the
        // page for as long as the feeder runs.
        emit signalShowToolTip(0,
                               tr("Scan finished, %n file(s) saved, please view them in the \"Files\" tab",
                                  nullptr, m_savedFiles),
                               false);
    }
    if (finished) {
        emit signalScanSucceeded();
        GlobalHelper::playSound(QStringLiteral(":/sound/finishSound.wav"));
    }
}
