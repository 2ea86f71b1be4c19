#include "windowfixture.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "testwait.h"
#include "windows/zvr/closinginstancenotice.h"
#include "windows/zvr/devicediscoverycoordinator.h"
#include "windows/zvr/devicemanagerform_zvr.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/scancoordinator.h"

#include "eachlook.h"
#include <lapplication.h>
#include <ldialog.h>
#include <lguiapplicationhelper.h>
#include <liconbutton.h>
#include <linstancechannel.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <unistd.h>

using namespace WindowFixture;

namespace {
const QString kDevice = QStringLiteral("fakescan:slow");

// The scanner of these cases, from the tests' own SANE backend: closing it
// after a scan takes 1.5 s, as a real scanner parks its carriage, and every
// sheet of its feeder takes pageMs to come in. Every open, close and SANE
// restart reaching the backend is written to events.
QByteArray slowScannerConf(const QString& events, int sheets, int pageMs)
{
    return "[slow]\nvendor=Fake\nmodel=Slow\ntype=flatbed scanner\n"
           "source=Flatbed|ADF\nmode=Color|Gray\nresolution=75|150\n"
           "format=color\nwidth=64\nlines=48\n"
           "sheets=" +
           QByteArray::number(sheets) + "\npage-ms=" + QByteArray::number(pageMs) +
           "\nclose-ms=1500\nevents=" + events.toUtf8() + "\n";
}

// The socket on which a later start of the program knocks on this one.
QString instanceSocket()
{
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    const QStringList sockets = runtime.entryList({QStringLiteral("ltk-instance-*.sock")}, QDir::System);
    return sockets.size() == 1 ? runtime.filePath(sockets.first()) : QString();
}

// Everything that arrived on a non-blocking connection so far.
QByteArray readAvailable(int fd)
{
    QByteArray got;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            got.append(buffer, int(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return got;
        }
    }
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}
} // namespace

class TestSlowDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nextJobAfterTheClose_data();
    void nextJobAfterTheClose();
    void closeDuringAFeederBatch();
    void noticeSaysWhatIsFinished_data();
    void noticeSaysWhatIsFinished();

private:
    void startWindow(int sheets, int pageMs);
    DeviceInfoData prepareScanner(const QString& source);
    QStringList scannedFiles() const;
    QString eventsPath() const { return m_sane.path("events"); }

    SaneConfig m_sane;
    QTemporaryDir m_scanFolder;
    std::unique_ptr<MainWindow_ZVR> m_window;
};

void TestSlowDevice::initTestCase()
{
    prepareProcess();
    setVirtualCameras(0);
    LDialog::setTestResponder([](LDialog*) { return 0; });
}

void TestSlowDevice::init()
{
    clearConfig();
    QFile::remove(eventsPath());
    QDir(m_scanFolder.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_scanFolder.path()));
    GlobalHelper::writeSettingValue("set", "savepath", m_scanFolder.path());
    GlobalHelper::writeSettingValue("set", "finishbeep", "1");
}

void TestSlowDevice::cleanup()
{
    m_window.reset();
}

void TestSlowDevice::startWindow(int sheets, int pageMs)
{
    QVERIFY(m_sane.write({"fakescan"}, QByteArray(), slowScannerConf(eventsPath(), sheets, pageMs)));
    m_window = std::make_unique<MainWindow_ZVR>();
    m_window->show();
    QVERIFY(waitForDiscoveryEnd(PAGINOR_GUARD_MS));
}

DeviceInfoData TestSlowDevice::prepareScanner(const QString& source)
{
    DeviceInfoData device;
    for (const DeviceInfoData& d : DeviceInfoHelper::getDeviceListInfo()) {
        if (d.type == 0 && d.name == kDevice) {
            device = d;
        }
    }
    DeviceInfoHelper::writeValue(device.config, "imgset", "mode", "Color");
    DeviceInfoHelper::writeValue(device.config, "imgset", "resolution", "75");
    DeviceInfoHelper::writeValue(device.config, "imgset", "source", source);
    DeviceInfoHelper::writeValue(device.config, "imgset", "imgFormat", "");
    DeviceInfoHelper::writeValue(storePath(), "default", "config", device.config);
    return device;
}

QStringList TestSlowDevice::scannedFiles() const
{
    return QDir(m_scanFolder.path()).entryList(QDir::Files, QDir::Name);
}

void TestSlowDevice::nextJobAfterTheClose_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("files");

    const QString open = "open slow";
    const QString close = "close slow";
    const QString closed = "closed slow";
    QTest::newRow("scan again") << "scan" << QStringList{open, close, closed, open, close, closed} << 2;
    // The refresh restarts SANE and queries the scanner's options (a close
    // without a scan is quick).
    QTest::newRow("back then refresh")
        << "refresh" << QStringList{open, close, closed, "exit", "init", open, close, closed} << 1;
    QTest::newRow("close the window") << "close" << QStringList{open, close, closed} << 1;
}

// The button comes back as soon as the scan has reported its end, while its
// worker still closes the scanner: whatever the user does next reaches the
// scanner only once it is closed, and it is closed once.
void TestSlowDevice::nextJobAfterTheClose()
{
    QFETCH(QString, next);
    QFETCH(QStringList, events);
    QFETCH(int, files);

    startWindow(50, 0);
    const DeviceInfoData device = prepareScanner("Flatbed");
    QFile::remove(eventsPath());
    QSignalSpy finished(m_window.get(), &MainWindow_ZVR::signalScanFinished);
    QSignalSpy listed(m_window.get(), &MainWindow_ZVR::signalGetDeviceInfoOver);
    QSignalSpy closedForGood(m_window.get(), &MainWindow_ZVR::signalClosed);
    m_window->slotDoScan(device);
    QVERIFY(finished.wait(PAGINOR_GUARD_MS));

    if (next == "scan") {
        m_window->slotDoScan(device);
        QVERIFY(m_window->scanCoordinator()->isScanning());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, PAGINOR_GUARD_MS);
    } else if (next == "refresh") {
        m_window->slotBackButtonClicked();
        m_window->deviceManagerWindow->refreshDevice_Button->click();
        QCOMPARE(m_window->deviceManagerWindow->currentPage(), int(DeviceManagerForm_ZVR::DetectingPage));
        QVERIFY(listed.wait(PAGINOR_GUARD_MS));
        QCOMPARE(m_window->deviceManagerWindow->currentPage(), int(DeviceManagerForm_ZVR::DeviceListPage));
        QCOMPARE(m_window->deviceManagerWindow->scanButtons().size(), 1);
        QVERIFY(m_window->deviceManagerWindow->scanButtons().first()->isEnabled());
    } else {
        // The window goes at once and closes for good once the scanner is.
        QVERIFY(!m_window->close());
        QVERIFY(!m_window->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(closedForGood.count(), 1, PAGINOR_GUARD_MS);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->scanCoordinator()->isUsingScanner(), PAGINOR_GUARD_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->discovery()->isRunning(), PAGINOR_GUARD_MS);
    QCOMPARE(readLines(eventsPath()), events);
    QCOMPARE(scannedFiles().size(), files);
    for (const QString& name : scannedFiles()) {
        QVERIFY2(!QImage(m_scanFolder.filePath(name)).isNull(), qPrintable(name));
    }
}

// Closing the window during a slow feeder batch: the batch ends after the
// page being acquired, every page scanned is saved whole, the scanner is
// closed and the window closes for good. A later start of the program is
// told truly what is still finished meanwhile: the page, then the scanner's
// close, then nothing in particular.
void TestSlowDevice::closeDuringAFeederBatch()
{
    constexpr int kSheets = 40;
    startWindow(kSheets, 300);
    auto* app = qobject_cast<LApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    // The key the program claims its single instance under.
    QVERIFY(app->setSingleInstance(QStringLiteral("FendoApp")));
    const DeviceInfoData device = prepareScanner("ADF");
    QSignalSpy refreshes(m_window.get(), &MainWindow_ZVR::signalRefreshFileList);
    QSignalSpy closedForGood(m_window.get(), &MainWindow_ZVR::signalClosed);
    m_window->slotDoScan(device);
    QVERIFY(refreshes.wait(PAGINOR_GUARD_MS));
    const int savedAtClose = scannedFiles().size();
    QVERIFY(!m_window->close());
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->isEnding());

    // A later start knocks, and stays connected to hear every change.
    int connection = -1;
    const LInstanceAnswer atClose = LInstanceChannel::knock(instanceSocket(), &connection);
    QCOMPARE(int(atClose.state), int(LInstanceAnswer::Closing));
    QCOMPARE(atClose.tasks, ClosingInstanceNotice::taskNames({ClosingInstanceNotice::PageScan}));
    QVERIFY(connection >= 0);
    QByteArray told;
    QVERIFY(QTest::qWaitFor(
        [&] {
            told += readAvailable(connection);
            return closedForGood.count() == 1 && told.endsWith("closing\n");
        },
        PAGINOR_GUARD_MS));
    ::close(connection);
    // The scanner takes 1.5 s to close: long enough to be told of.
    QCOMPARE(QString::fromUtf8(told).split('\n', Qt::SkipEmptyParts),
             QStringList({"closing ScannerClose", "closing"}));

    QVERIFY(!m_window->scanCoordinator()->isUsingScanner());
    // At most the page in the image pipeline and the one being acquired came after the close.
    const QStringList files = scannedFiles();
    QVERIFY2(files.size() <= savedAtClose + 2, qPrintable(files.join(' ')));
    QVERIFY(files.size() < kSheets);
    for (const QString& name : files) {
        QVERIFY2(!QImage(m_scanFolder.filePath(name)).isNull(), qPrintable(name));
    }
    const QStringList events = readLines(eventsPath());
    QCOMPARE(events.filter("overlap").size(), 0);
    QCOMPARE(events.last(), QString("closed slow"));
}

void TestSlowDevice::noticeSaysWhatIsFinished_data()
{
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QStringList>("lines");
    const QString opens = "Paginor opens as soon as it has finished.";
    QTest::newRow("page") << QStringList{"PageScan"}
                          << QStringList{"The page being scanned is saved.", "", opens};
    QTest::newRow("scanner") << QStringList{"ScannerClose"}
                             << QStringList{"The scanner is being closed.", "", opens};
    QTest::newRow("search-and-merges")
        << QStringList{"DeviceSearch", "PdfMerge", "OfdMerge"}
        << QStringList{"The device search is ending.", "A PDF document is being combined.",
                       "An OFD document is being combined.", "", opens};
    QTest::newRow("nothing-in-particular") << QStringList() << QStringList{opens};
    // A closing program of another version may name what this one does not know.
    QTest::newRow("unknown-task") << QStringList{"Calibration", "PdfMerge"}
                                  << QStringList{"A PDF document is being combined.", "", opens};
}

// What a later start shows while the program before it closes.
void TestSlowDevice::noticeSaysWhatIsFinished()
{
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, lines);
    ClosingInstanceNotice notice;
    notice.setTasks(tasks);
    QCOMPARE(notice.title(), QString("Paginor is still closing"));
    QCOMPARE(notice.message().split('\n'), lines);
    QCOMPARE(notice.buttonCount(), 1);
    QCOMPARE(notice.buttonText(0), QString("Cancel"));
    notice.show();
    paginortest::inEachLook([&](bool dark, bool compact) {
        saveScreenshot(&notice,
                       QStringLiteral("closing-notice-%1%2%3")
                           .arg(QTest::currentDataTag(), dark ? "-dark" : "", compact ? "-compact" : ""));
    });
}

int main(int argc, char** argv)
{
    // The program's claim on its single instance is made in a runtime folder
    // of this suite's own, so that no other suite's program meets it; the
    // folder outlives the application object that holds the claim.
    QTemporaryDir runtime;
    if (!runtime.isValid()) {
        return 1;
    }
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    LApplication app(argc, argv);
    TestSlowDevice suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_slowdevice.moc"
