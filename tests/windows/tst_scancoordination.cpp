/*
 * Drives the main window's scan coordinator against the SANE test backend and checks each outcome
 * through signal spies, visible dialogs and the files left in a temporary save folder.
 * initTestCase writes the backend configuration once. Before each test, init wipes the settings,
 * empties the save folder and builds a new window that has finished device discovery; cleanup
 * destroys that window. Each test stores scanner choices with prepareScanner and builds a
 * ScanRecord before starting the scan, so that no signal from the scan is missed. The cases are a
 * feeder batch, a scanner status, a save failure mid-batch, an unopenable device, a scan refused
 * during discovery and closing the window mid-batch.
 */
#include "testwait.h"
#include "windowfixture.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "thread/getscannerinfothread.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/scancoordinator.h"

#include <ldialog.h>
#include <lfloatingmessage.h>

#include <QAbstractButton>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace WindowFixture;

namespace {
// Tests that pick this source expect a batch of ten files from the test backend.
const QString kFeeder = QStringLiteral("Automatic Document Feeder");

// What a scan told the window and the scan page.
struct ScanRecord
{
    // The spies connect here, so only signals emitted after construction are counted. notices and
    // succeeded watch the coordinator rather than the window.
    explicit ScanRecord(MainWindow_ZVR* window)
        : refreshes(window, &MainWindow_ZVR::signalRefreshFileList),
          finished(window, &MainWindow_ZVR::signalScanFinished),
          scanPages(window, &MainWindow_ZVR::signalSetScanPage),
          openFailures(window, &MainWindow_ZVR::signalOpenScannerErrorToClose_EnableScanBtn),
          notices(window->scanCoordinator(), &ScanCoordinator::signalShowToolTip),
          succeeded(window->scanCoordinator(), &ScanCoordinator::signalScanSucceeded)
    {
    }
    // One entry per saved page; a full feeder batch gives ten.
    QSignalSpy refreshes;
    QSignalSpy finished;
    // Argument 0 is a page index; a finished feeder scan sets it once, to 2.
    QSignalSpy scanPages;
    QSignalSpy openFailures;
    // Arguments are a kind, a text and a flag. After a feeder batch they are kind 0 with the batch
    // summary; when a scan is refused during discovery, the kind is 1.
    QSignalSpy notices;
    QSignalSpy succeeded;
};

// Only visible dialogs count, so a confirmed dialog drops out even before it is deleted; the list
// is empty when none show.
QList<LDialog*> openDialogs(QWidget* window)
{
    QList<LDialog*> dialogs;
    for (LDialog* d : window->findChildren<LDialog*>()) {
        if (d->isVisible()) {
            dialogs << d;
        }
    }
    return dialogs;
}
} // namespace

class TestScanCoordination : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savedFilesRaiseTheBadge();
    void feederScan();
    void scannerStatus();
    void saveFailureMidBatch();
    void openFailure();
    void refusedWhileDiscovering();
    void closeDuringFeederScan();

private:
    // The first test scanner with its choices stored, named the default device.
    DeviceInfoData prepareScanner(const QString& source, const QString& readReturn = QString());
    // Sorted by name, with hidden files included, so stray hidden files in the folder are counted
    // as well.
    QStringList scannedFiles() const;
    // A status ends the frame at once, and the test backend then cancels a
    // reader thread that may still be allocating its buffer: the worker waits
    // a moment inside the status report, before that cancel.
    void slowStatusReports();

    SaneConfig m_sane;
    QTemporaryDir m_scanFolder;
    // Reset in cleanup, so every test gets a window it alone has used.
    std::unique_ptr<MainWindow_ZVR> m_window;
};

void TestScanCoordination::initTestCase()
{
    prepareProcess();
    // QVERIFY aborts the whole run if the backend configuration cannot be written.
    QVERIFY(m_sane.write({"test"}, testBackendConf(2)));
    setVirtualCameras(0);
    // The scan page's own modal warnings are confirmed at once.
    LDialog::setTestResponder([](LDialog*) { return 0; });
}

void TestScanCoordination::init()
{
    // Drops the previous test's settings, including the default device that prepareScanner stored.
    clearConfig();
    // removeRecursively deletes the folder itself, so mkpath recreates it empty at the same path.
    QDir(m_scanFolder.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_scanFolder.path()));
    GlobalHelper::writeSettingValue("set", "savepath", m_scanFolder.path());
    GlobalHelper::writeSettingValue("set", "finishbeep", "1");
    // The test backend's status option, so that a scan can end in a status.
    GlobalHelper::writeSettingValue("show", "read-return-value", "1");
    m_window = std::make_unique<MainWindow_ZVR>();
    m_window->show();
    // A scan started during discovery is refused (see refusedWhileDiscovering), so tests begin
    // only once discovery has ended.
    QVERIFY(waitForDiscoveryEnd());
}

void TestScanCoordination::cleanup()
{
    m_window.reset();
}

DeviceInfoData TestScanCoordination::prepareScanner(const QString& source, const QString& readReturn)
{
    DeviceInfoData device;
    for (const DeviceInfoData& d : DeviceInfoHelper::getDeviceListInfo()) {
        // The last entry of type 0 named test:0 wins if several match.
        if (d.type == 0 && d.name == "test:0") {
            device = d;
        }
    }
    DeviceInfoHelper::writeValue(device.config, "imgset", "mode", "Color");
    DeviceInfoHelper::writeValue(device.config, "imgset", "resolution", "100");
    DeviceInfoHelper::writeValue(device.config, "imgset", "source", source);
    DeviceInfoHelper::writeValue(device.config, "imgset", "read-return-value",
                                 readReturn.isEmpty() ? QString("Default") : readReturn);
    DeviceInfoHelper::writeValue(device.config, "imgset", "imgFormat", "");
    // Points the default entry at this scanner's config, making it the default device.
    DeviceInfoHelper::writeValue(storePath(), "default", "config", device.config);
    return device;
}

QStringList TestScanCoordination::scannedFiles() const
{
    return QDir(m_scanFolder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void TestScanCoordination::slowStatusReports()
{
    // Read after slotDoScan, so this is the worker of the scan just started.
    GetScannerInfoThread* worker = GetScannerInfoThread::g_doScanThread;
    // With a direct connection the sleep runs in the emitting worker thread, inside the status
    // report, which delays the worker's cancel.
    connect(
        worker, &GetScannerInfoThread::signalScanError, worker, []() { QThread::msleep(50); },
        Qt::DirectConnection);
}

void TestScanCoordination::savedFilesRaiseTheBadge()
{
    ScanRecord record(m_window.get());
    for (int i = 0; i < 3; ++i) {
        // Called directly, as if three pages were saved, with no scanner running.
        m_window->scanCoordinator()->slotPicIsOver();
    }
    QCOMPARE(record.refreshes.count(), 3);
    // The notice waits for the end of the batch.
    QCOMPARE(record.notices.count(), 0);
    QCOMPARE(m_window->tipButton->text(), QString("3"));
    QVERIFY(m_window->tipButton->isVisible());
    // No batch ended, so no floating summary is shown.
    QCOMPARE(m_window->findChildren<LFloatingMessage*>().size(), 0);
    // No scan runs: an end report finds nothing to end.
    m_window->scanCoordinator()->slotCloseScanThread();
    QCOMPARE(record.finished.count(), 0);
}

void TestScanCoordination::feederScan()
{
    const DeviceInfoData device = prepareScanner(kFeeder);
    ScanRecord record(m_window.get());
    m_window->slotDoScan(device);
    // The coordinator reports a scan as soon as slotDoScan returns; the pages arrive later.
    QVERIFY(m_window->scanCoordinator()->isScanning());
    QTRY_COMPARE_WITH_TIMEOUT(record.finished.count(), 1, paginortest::guardMs(120000));
    QCOMPARE(scannedFiles().size(), 10);
    QCOMPARE(record.refreshes.count(), 10);
    // One notice for the batch, once it is over.
    QCOMPARE(record.notices.count(), 1);
    QCOMPARE(record.notices.first().at(0).toInt(), 0);
    QCOMPARE(record.notices.first().at(1).toString(),
             QString("Scan finished, 10 file(s) saved, please view them in the \"Files\" tab"));
    QCOMPARE(record.notices.first().at(2).toBool(), false);
    QCOMPARE(m_window->findChildren<LFloatingMessage*>().size(), 1);
    QCOMPARE(m_window->tipButton->text(), QString("10"));
    QCOMPARE(record.scanPages.count(), 1);
    QCOMPARE(record.scanPages.first().first().toInt(), 2);
    QCOMPARE(record.succeeded.count(), 1);
    QCOMPARE(record.openFailures.count(), 0);
    QVERIFY(openDialogs(m_window.get()).isEmpty());
    QVERIFY(!m_window->scanCoordinator()->isScanning());
    // Every file must load as an image, which fails on a truncated or empty file.
    for (const QString& name : scannedFiles()) {
        QVERIFY2(!QImage(m_scanFolder.filePath(name)).isNull(), qPrintable(name));
    }
}

void TestScanCoordination::scannerStatus()
{
    const DeviceInfoData device = prepareScanner("Flatbed", "SANE_STATUS_JAMMED");
    ScanRecord record(m_window.get());
    m_window->slotDoScan(device);
    // Hooked only after slotDoScan, because the worker pointer is set by then.
    slowStatusReports();
    QTRY_COMPARE_WITH_TIMEOUT(record.finished.count(), 1, paginortest::guardMs(60000));
    // The dialog can appear after the finish signal, so it gets its own wait.
    QTRY_COMPARE_WITH_TIMEOUT(openDialogs(m_window.get()).size(), 1, PAGINOR_GUARD_MS);
    // QPointer becomes null once the dialog is deleted, which the wait after the click relies on.
    QPointer<LDialog> dialog = openDialogs(m_window.get()).first();
    QCOMPARE(dialog->title(), QString("Scan failed"));
    QCOMPARE(dialog->message(), QString("Paper jam in the document feeder"));
    QCOMPARE(dialog->buttonCount(), 1);
    QCOMPARE(dialog->buttonText(0), QString("Confirm"));
    QCOMPARE(dialog->defaultButtonIndex(), 0);
    // The scan page is ready again; the end steps ran once and played no sound.
    QCOMPARE(record.succeeded.count(), 0);
    dialog->getButton(0)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, PAGINOR_GUARD_MS);
    // Gives late events time to arrive, so that the recheck proves confirming the dialog caused no
    // second finish or page switch.
    QTest::qWait(100);
    QCOMPARE(record.finished.count(), 1);
    QCOMPARE(record.scanPages.count(), 1);
    QCOMPARE(record.succeeded.count(), 0);
    QVERIFY(!m_window->scanCoordinator()->isScanning());
}

void TestScanCoordination::saveFailureMidBatch()
{
    const DeviceInfoData device = prepareScanner(kFeeder);
    ScanRecord record(m_window.get());
    m_window->slotDoScan(device);
    GetScannerInfoThread* worker = GetScannerInfoThread::g_doScanThread;
    QTRY_VERIFY_WITH_TIMEOUT(record.refreshes.count() >= 1, paginortest::guardMs(60000));
    // The worker's report of a page it could not save, while the feeder goes on.
    emit worker->signalScanError("The file could not be saved");
    QCOMPARE(openDialogs(m_window.get()).size(), 1);
    QCOMPARE(openDialogs(m_window.get()).first()->message(), QString("The file could not be saved"));
    QVERIFY(m_window->scanCoordinator()->isScanning());
    QCOMPARE(record.finished.count(), 0);
    openDialogs(m_window.get()).first()->getButton(0)->click();
    // Confirming the error leaves the batch running.
    QVERIFY(m_window->scanCoordinator()->isScanning());

    QTRY_COMPARE_WITH_TIMEOUT(record.finished.count(), 1, paginortest::guardMs(120000));
    QCOMPARE(scannedFiles().size(), 10);
    QCOMPARE(record.refreshes.count(), 10);
    // All pages were still saved, but the reported error keeps the success signal from firing.
    QCOMPARE(record.succeeded.count(), 0);
}

void TestScanCoordination::openFailure()
{
    DeviceInfoData device = prepareScanner("Flatbed");
    // No device has this name, so opening it fails.
    device.name = "test:99";
    ScanRecord record(m_window.get());
    m_window->slotDoScan(device);
    QTRY_COMPARE_WITH_TIMEOUT(record.openFailures.count(), 1, paginortest::guardMs(60000));
    // An open failure still emits the finish signal once, and shows no dialog.
    QCOMPARE(record.finished.count(), 1);
    QCOMPARE(record.succeeded.count(), 0);
    QVERIFY(openDialogs(m_window.get()).isEmpty());
    QVERIFY(!m_window->scanCoordinator()->isScanning());
    QVERIFY(scannedFiles().isEmpty());
}

void TestScanCoordination::refusedWhileDiscovering()
{
    const DeviceInfoData device = prepareScanner("Flatbed");
    ScanRecord record(m_window.get());
    m_window->slotRefreshDevice();
    // Requested while the refresh is still discovering, so it is refused at once, with no wait
    // needed.
    m_window->slotDoScan(device);
    QVERIFY(!m_window->scanCoordinator()->isScanning());
    QCOMPARE(record.finished.count(), 1);
    QCOMPARE(record.notices.count(), 1);
    QCOMPARE(record.notices.first().at(0).toInt(), 1);
    // Lets the refresh finish, so that discovery is not still running when cleanup destroys the
    // window.
    QVERIFY(waitForDiscoveryEnd());
}

void TestScanCoordination::closeDuringFeederScan()
{
    const DeviceInfoData device = prepareScanner(kFeeder);
    ScanRecord record(m_window.get());
    m_window->slotDoScan(device);
    QTRY_VERIFY_WITH_TIMEOUT(record.refreshes.count() >= 1, paginortest::guardMs(60000));
    // Created after the first page, so it sees only the close that follows.
    QSignalSpy closed(m_window.get(), &MainWindow_ZVR::signalClosed);
    // The window goes at once; the batch ends after the page being acquired,
    // then the window closes for good, every file whole.
    QVERIFY(!m_window->close());
    QVERIFY(!m_window->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, PAGINOR_GUARD_MS);
    QVERIFY(!m_window->scanCoordinator()->isUsingScanner());
    // The batch stopped early, and no summary notice was sent for it.
    QVERIFY(scannedFiles().size() < 10);
    QCOMPARE(record.notices.count(), 0);
    for (const QString& name : scannedFiles()) {
        QVERIFY2(!QImage(m_scanFolder.filePath(name)).isNull(), qPrintable(name));
    }
    m_window.reset();
    // Lets pending events run after the window is destroyed, before the next test starts.
    QTest::qWait(100);
}

QTEST_MAIN(TestScanCoordination)
#include "tst_scancoordination.moc"
