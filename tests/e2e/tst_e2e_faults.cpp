// What goes wrong, as a user meets it on a real X server: a paper jam in the
// feeder, a scan folder that fills up in the middle of a batch, a camera that
// does not start, and the window closed while the feeder runs. Each shows its
// message, keeps every file saved before, and the program ends cleanly.

#include "e2efixture.h"
#include "noframenotice.h"
#include "testwait.h"

#include "helper/globalhelper.h"
#include "testwait.h"
#include "thread/getscannerinfothread.h"
#include "windows/zvr/devicemanagerform_zvr.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/scancoordinator.h"
#include "windows/zvr/scanform_zvr.h"
#include "windows/zvr/scanoptiontexts.h"
#include "windows/zvr/setwindow_zvr.h"

#include <lbuttonboxbutton.h>
#include <ldialog.h>
#include <lfloatingmessage.h>
#include <liconbutton.h>
#include <llineedit.h>
#include <lsuggestbutton.h>
#include <ltitlebar.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace e2e;

namespace {
const QString kFeeder = QStringLiteral("Automatic Document Feeder");

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

bool allPictures(const QString& folder)
{
    for (const QString& name : filesIn(folder)) {
        if (QImage(folder + "/" + name).isNull()) {
            qWarning() << "not a whole picture:" << name << QFileInfo(folder + "/" + name).size();
            return false;
        }
    }
    return true;
}

bool succeeds(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(PAGINOR_GUARD_MS) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
} // namespace

class TestE2EFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void paperJam();
    void scanFolderFull();
    void cameraDoesNotStart();
    void cameraGivesNoPicture();
    void closeDuringAScan();

private:
    ScanForm_ZVR* page() const { return m_window->scanWindow; }
    // Chooses the scan folder in the settings window, through its folder chooser.
    void chooseScanFolder(const QString& folder);
    // Waits for the scan's failure dialog, checks its message and confirms it.
    void confirmFailure(const QString& message, const QString& shot);

    MainWindow_ZVR* m_window = nullptr;
    std::unique_ptr<DialogWatch> m_dialogs;
    QTemporaryDir m_small;
    bool m_mounted = false;
};

void TestE2EFaults::initTestCase()
{
    prepareProcess();
    // The test backend's status option is offered in the column.
    GlobalHelper::writeSettingValue("show", "read-return-value", "1");
    m_dialogs = std::make_unique<DialogWatch>();
    QVERIFY(showWindow(m_window));
}

void TestE2EFaults::cleanupTestCase()
{
    delete m_window;
    if (m_mounted) {
        QVERIFY(succeeds("umount", {m_small.path()}));
    }
    QTest::qWait(300);
}

void TestE2EFaults::chooseScanFolder(const QString& folder)
{
    QAction* settings = m_window->titlebar()->menu()->actions().value(0);
    QVERIFY(settings);
    settings->trigger();
    SetWindow_ZVR* set = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((set = m_window->findChild<SetWindow_ZVR*>()) && set->isVisible(),
                             PAGINOR_GUARD_MS);
    m_dialogs->answerNext("11-scan-folder-chooser", folder);
    click(set->selectSavePathBtn);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs->pending(), PAGINOR_GUARD_MS);
    QTRY_COMPARE_WITH_TIMEOUT(set->savePathText->text(), folder, PAGINOR_GUARD_MS);
    shootScreen("11-settings-small-folder");
    QVERIFY(set->close());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<SetWindow_ZVR*>(), PAGINOR_GUARD_MS);
    QCOMPARE(scanFolder(), folder);
}

void TestE2EFaults::confirmFailure(const QString& message, const QString& shot)
{
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->unanswered(), paginortest::guardMs(60000));
    auto* dialog = qobject_cast<LDialog*>(m_dialogs->unanswered());
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QString("Scan failed"));
    QVERIFY2(dialog->message().startsWith(message), qPrintable(dialog->message()));
    shootScreen(shot);
    click(dialog->getButton(0));
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs->unanswered(), PAGINOR_GUARD_MS);
}

void TestE2EFaults::paperJam()
{
    openDevice(m_window, kScanner);
    chooseScannerOptions(m_window, 75, "Flatbed");
    click(page()->scan_ScannerBtn);
    QTRY_COMPARE_WITH_TIMEOUT(scanFiles().size(), 1, paginortest::guardMs(60000));
    QTRY_VERIFY_WITH_TIMEOUT(page()->scan_ScannerBtn->isEnabled(), paginortest::guardMs(60000));
    const QStringList saved = scanFiles();

    QVERIFY(choose(page()->findChild<QComboBox*>("source"), ScanOptionTexts::displayText(kFeeder)));
    QTRY_VERIFY_WITH_TIMEOUT(page()->findChild<QComboBox*>("read-return-value"), PAGINOR_GUARD_MS);
    QVERIFY(choose(page()->findChild<QComboBox*>("read-return-value"),
                   ScanOptionTexts::displayText("SANE_STATUS_JAMMED")));
    shoot(m_window, "10-jam-chosen");
    click(page()->scan_ScannerBtn);
    // A status ends the frame at once, and SANE's test backend then cancels a
    // reader thread that may still be allocating its buffer: the worker waits
    // a moment inside the status report, before that cancel.
    GetScannerInfoThread* worker = GetScannerInfoThread::g_doScanThread;
    QVERIFY(worker);
    connect(
        worker, &GetScannerInfoThread::signalScanError, worker, [] { QThread::msleep(50); },
        Qt::DirectConnection);
    confirmFailure("Paper jam in the document feeder", "10-jam");
    QTRY_VERIFY_WITH_TIMEOUT(page()->scan_ScannerBtn->isEnabled(), PAGINOR_GUARD_MS);
    QVERIFY(!m_window->scanCoordinator()->isScanning());
    QCOMPARE(scanFiles(), saved);
    QVERIFY(allPictures(scanFolder()));
    QVERIFY(
        choose(page()->findChild<QComboBox*>("read-return-value"), ScanOptionTexts::displayText("Default")));
}

void TestE2EFaults::scanFolderFull()
{
    // A file system of three small pages when this machine lets the suite
    // mount one; else a folder that cannot be made, below a plain file.
    const QString small = m_small.path() + "/scans";
    m_mounted = succeeds("mount", {"-t", "tmpfs", "-o", "size=12k", "tmpfs", m_small.path()});
    if (m_mounted) {
        QVERIFY(QDir().mkpath(small));
        chooseScanFolder(small);
    } else {
        QFile blocker(m_small.path() + "/plain-file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // No folder chooser offers a path that cannot exist: the settings file names it.
        GlobalHelper::writeSettingValue("set", "savepath", blocker.fileName() + "/scans");
    }
    const QString folder = scanFolder();
    click(page()->scan_ScannerBtn);
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->unanswered(), paginortest::guardMs(60000));
    const QString message = qobject_cast<LDialog*>(m_dialogs->unanswered())->message();
    const int saved = filesIn(folder).size();
    confirmFailure(QString("The scanned page could not be saved in \"%1\".").arg(folder), "11-folder-full");
    QVERIFY2(message.contains(QString("Pages saved before: %1.").arg(saved)), qPrintable(message));
    // The sheets the feeder let through unsaved: the failed one and at most the one it was scanning.
    QVERIFY2(message.contains(
                 QRegularExpression("Sheets that went through the feeder without being saved: [12]\\.")),
             qPrintable(message));
    QTRY_VERIFY_WITH_TIMEOUT(page()->scan_ScannerBtn->isEnabled(), paginortest::guardMs(60000));
    QVERIFY(!m_window->scanCoordinator()->isScanning());
    // Every page saved before the folder filled up is whole; no empty file is left.
    QVERIFY(saved < 10);
    QCOMPARE(filesIn(folder).size(), saved);
    QVERIFY(allPictures(folder));
    if (m_mounted) {
        QVERIFY(saved > 0);
        chooseScanFolder(QDir::homePath() + "/Downloads/scanner");
    } else {
        GlobalHelper::writeSettingValue("set", "savepath", QDir::homePath() + "/Downloads/scanner");
    }
}

void TestE2EFaults::cameraDoesNotStart()
{
    qputenv("MORVIK_VIRTUAL_FAIL", "start:7");
    click(m_window->backButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->currentPage(), int(MainWindow_ZVR::DevicePage), PAGINOR_GUARD_MS);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->deviceManagerWindow->currentPage(),
                              int(DeviceManagerForm_ZVR::DeviceListPage), paginortest::guardMs(60000));
    // Found anew, as the refresh button does it.
    click(m_window->deviceManagerWindow->refreshDevice_Button);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->deviceManagerWindow->currentPage(),
                              int(DeviceManagerForm_ZVR::DeviceListPage), paginortest::guardMs(60000));
    m_dialogs->answerNext("12-camera-fails", "OK");
    QPushButton* camera = deviceButton(m_window, kCamera);
    QVERIFY(camera);
    click(camera);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs->pending(), PAGINOR_GUARD_MS);
    QVERIFY2(m_dialogs->seen.last().endsWith("Scan failed, error:7"), qPrintable(m_dialogs->seen.last()));
    // Back on the device list, ready for another device.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->currentPage(), int(MainWindow_ZVR::DevicePage), PAGINOR_GUARD_MS);
    shoot(m_window, "12-after-camera-failure");
    qunsetenv("MORVIK_VIRTUAL_FAIL");
}

void TestE2EFaults::cameraGivesNoPicture()
{
    qputenv("MORVIK_VIRTUAL_FAIL", "noframes");
    QVERIFY(paginortest::setNoFrameNotice(page(), 1000));
    QTRY_COMPARE(m_window->currentPage(), int(MainWindow_ZVR::DevicePage));
    click(m_window->deviceManagerWindow->refreshDevice_Button);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->deviceManagerWindow->currentPage(),
                              int(DeviceManagerForm_ZVR::DeviceListPage), PAGINOR_GUARD_MS);
    QPushButton* camera = deviceButton(m_window, kCamera);
    QVERIFY(camera);
    click(camera);
    QTRY_COMPARE(m_window->currentPage(), int(MainWindow_ZVR::ScanPage));
    // The preview stays empty; a few seconds on, the user is told why.
    const auto notice = [this]() {
        for (LFloatingMessage* message : m_window->findChildren<LFloatingMessage*>()) {
            if (message->isVisible() && message->message().startsWith("The camera sends no picture:")) {
                return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(notice(), PAGINOR_GUARD_MS);
    QVERIFY(!page()->scan_CameraBtn->isEnabled());
    allModes(m_window, "12-camera-no-picture");
    click(m_window->backButton);
    QTRY_COMPARE(m_window->currentPage(), int(MainWindow_ZVR::DevicePage));
    qunsetenv("MORVIK_VIRTUAL_FAIL");
}

void TestE2EFaults::closeDuringAScan()
{
    openDevice(m_window, kScanner);
    const QStringList before = scanFiles();
    QTRY_VERIFY_WITH_TIMEOUT(page()->scan_ScannerBtn->isEnabled(), PAGINOR_GUARD_MS);
    QCOMPARE(page()->findChild<QComboBox*>("source")->currentText(), ScanOptionTexts::displayText(kFeeder));
    click(page()->scan_ScannerBtn);
    QTRY_VERIFY_WITH_TIMEOUT(scanFiles().size() > before.size(), paginortest::guardMs(60000));
    shoot(m_window, "13-closing-while-scanning");
    auto* close = m_window->titlebar()->findChild<QAbstractButton*>("window_close");
    QSignalSpy closed(m_window, &MainWindow_ZVR::signalClosed);
    if (close) {
        click(close);
    } else {
        // The close waits for the batch to end after the page being acquired.
        // On a quick machine the test scanner's short batch may be over
        // already; then the window closes at once. Both are read on this
        // thread, so nothing can change between the two.
        const bool busy = m_window->scanCoordinator()->isUsingScanner();
        QCOMPARE(!m_window->close(), busy);
    }
    // The window went at once; the batch ends, the scanner is closed, then
    // the window closes for good, and every page is whole.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), PAGINOR_GUARD_MS);
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, paginortest::guardMs(60000));
    QVERIFY(!m_window->scanCoordinator()->isUsingScanner());
    QVERIFY(scanFiles().size() > before.size());
    for (const QString& name : before) {
        QVERIFY(scanFiles().contains(name));
    }
    QVERIFY(allPictures(scanFolder()));
}

int main(int argc, char** argv)
{
    TestE2EFaults suite;
    return e2e::run(argc, argv, &suite);
}

#include "tst_e2e_faults.moc"
