/*
 * Checks the device discovery of the main window end to end. Each test writes a SANE backend list
 * and virtual cameras, builds a MainWindow_ZVR and waits for its discovery to end, then reads the
 * device store and the per-device parameter files it wrote. Other tests feed DeviceStoreWriter or
 * OptionStartValue directly with hand-made reports and stored groups. init clears the
 * configuration before each test, and cleanup destroys the window and then requires the discovery
 * flag to be set, so no test leaves a running discovery behind.
 */
#include "testwait.h"
#include "windowfixture.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "helper/optionstartvalue.h"
#include "windows/zvr/devicediscoverycoordinator.h"
#include "windows/zvr/devicemanagerform_zvr.h"
#include "windows/zvr/devicestorewriter.h"
#include "windows/zvr/mainwindow_zvr.h"

#include "eachlook.h"
#include <lbuttonboxbutton.h>
#include <lguiapplicationhelper.h>
#include <liconbutton.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace WindowFixture;

namespace {
// Reads one key of one group from the device store, the file that lists every known device by
// group.
QString value(const QString& group, const QString& key)
{
    return DeviceInfoHelper::readValue(storePath(), group, key);
}

// Reads from any parameter file, such as the path that a store group's "config" key names.
QString par(const QString& config, const QString& group, const QString& key)
{
    return DeviceInfoHelper::readValue(config, group, key);
}

// The test backend's first scanner, stored under another SANE name with the given parameter file.
void storeScannerUnderOldName(const QString& config)
{
    // The vendor, model and device type match the test backend's scanners while the SANE name
    // differs. The tests that use this expect discovery to find the device under "test:0" and keep
    // group device0.
    const QString store = storePath();
    DeviceInfoHelper::writeValue(store, "device0", "type", "0");
    DeviceInfoHelper::writeValue(store, "device0", "name", "oldport:0");
    DeviceInfoHelper::writeValue(store, "device0", "vendor", "Noname");
    DeviceInfoHelper::writeValue(store, "device0", "model", "frontend-tester");
    DeviceInfoHelper::writeValue(store, "device0", "devType", "virtual device");
    DeviceInfoHelper::writeValue(store, "device0", "config", config);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, so a comparison with expected content
    // fails instead of erroring.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Succeeds only if every byte was written. A short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// 0 for a path that names nothing.
ino_t inodeOf(const QString& path)
{
    struct stat facts = {};
    // stat follows symbolic links, so a path that is a link gives the inode of its target. That
    // lets the tests see whether a user's file was replaced rather than rewritten in place.
    return stat(QFile::encodeName(path).constData(), &facts) == 0 ? facts.st_ino : 0;
}
} // namespace

class TestDeviceDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endToEnd();
    void firstStartShowsStoredDevicesAbsent();
    void deviceKinds_data();
    void deviceKinds();
    void refusedSecondStart();
    void renamedScannerKeepsItsGroup();
    void renamedScannerBesideItsTwin();
    void foreignConfigStaysPut_data();
    void foreignConfigStaysPut();
    void linkedParameterFile();
    void showFilter_data();
    void showFilter();
    void baseFollowsTheCurrentReport();
    void cameraOptionsOfTheReportedCamera();
    void heldClickOpensAfterTheWholeDiscovery();
    void closeDuringDiscovery();
    void startValues_data();
    void startValues();

private:
    void startWindow(int scanners, int cameras);

    // Writes the SANE backend list and the test backend's configuration that the window's
    // discovery reads.
    SaneConfig m_sane;
    // Held by pointer so that tests can destroy the window and build a new one, and so cleanup can
    // end it before checking the discovery flag.
    std::unique_ptr<MainWindow_ZVR> m_window;
};

void TestDeviceDiscovery::initTestCase()
{
    prepareProcess();
}

void TestDeviceDiscovery::init()
{
    clearConfig();
}

void TestDeviceDiscovery::cleanup()
{
    // The window is destroyed first, so the check below sees the flag as the window's teardown
    // leaves it.
    m_window.reset();
    QVERIFY(GlobalHelper::bGetDeviceThreadIsEnd);
}

void TestDeviceDiscovery::startWindow(int scanners, int cameras)
{
    // With no scanners the backend list is empty, so SANE offers no test devices at all.
    QVERIFY(m_sane.write(scanners > 0 ? QStringList{"test"} : QStringList(), testBackendConf(scanners)));
    setVirtualCameras(cameras);
    m_window = std::make_unique<MainWindow_ZVR>();
    // The window starts its discovery while it is being built, and every caller relies on it
    // having finished here.
    QVERIFY(waitForDiscoveryEnd());
}

void TestDeviceDiscovery::endToEnd()
{
    startWindow(2, 1);
    // The camera takes the first group and the two scanners follow, in the order the backend
    // reports them.
    QCOMPARE(deviceGroups(), (QStringList{"device0", "device1", "device2"}));

    // The camera, with its name in every language.
    QCOMPARE(value("device0", "type"), QString("1"));
    QCOMPARE(value("device0", "index"), QString("0"));
    QCOMPARE(value("device0", "status"), QString("0"));
    QCOMPARE(value("device0", "name"), QString("Capture 1"));
    QCOMPARE(value("device0", "name_EN"), QString("Capture 1"));
    QCOMPARE(value("device0", "name_CN"), QString("拍摄仪 1"));
    QCOMPARE(value("device0", "name_HK"), QString("拍攝儀 1"));
    QCOMPARE(value("device0", "name_TW"), QString("拍攝儀 1"));
    QCOMPARE(value("device0", "name_BO"), QString("པར་ལེན་ཆས། 1"));
    QCOMPARE(value("device0", "name_UG"), QString("ئاپپارات 1"));
    const QString cameraName = value("device0", "model");
    QVERIFY(!cameraName.isEmpty());
    const QString cameraConfig = value("device0", "config");
    // A camera's parameter file is named after its model.
    QCOMPARE(cameraConfig, DeviceInfoHelper::getDeviceInfoFilePath(cameraName));
    // The stored value is a ';'-led list, so a contained ";MJPG" means MJPG is one of the offered
    // formats.
    QVERIFY(par(cameraConfig, "base", "format").contains(";MJPG"));
    QVERIFY(par(cameraConfig, "base", "resolution").contains("x"));

    // The two test scanners are of one model and keep a group each.
    for (int i = 0; i < 2; ++i) {
        const QString group = QStringLiteral("device%1").arg(i + 1);
        const QString saneName = QStringLiteral("test:%1").arg(i);
        QCOMPARE(value(group, "type"), QString("0"));
        QCOMPARE(value(group, "name"), saneName);
        QCOMPARE(value(group, "vendor"), QString("Noname"));
        QCOMPARE(value(group, "model"), QString("frontend-tester"));
        QCOMPARE(value(group, "devType"), QString("virtual device"));
        QCOMPARE(value(group, "index"), QString::number(i));
        QCOMPARE(value(group, "status"), QString("0"));
        const QString config = value(group, "config");
        // A scanner's parameter file is named after its SANE name. The two scanners share a model,
        // yet each gets its own file.
        QCOMPARE(config, DeviceInfoHelper::getDeviceInfoFilePath(saneName));
        QCOMPARE(par(config, "base", "mode"), QString(";3;Gray;Color"));
        QCOMPARE(par(config, "base", "resolution"), QString(";1;1,1200,1"));
        QCOMPARE(par(config, "base", "source"), QString(";3;Flatbed;Automatic Document Feeder"));
        QCOMPARE(par(config, "baseorder", "order"), QString("mode;resolution;source;"));
        // The order indexes must rise in the same order as the "baseorder" list, mode before
        // resolution before source.
        const int mode = par(config, "baseorderindex", "mode").toInt();
        QVERIFY(mode < par(config, "baseorderindex", "resolution").toInt());
        QVERIFY(par(config, "baseorderindex", "resolution").toInt() <
                par(config, "baseorderindex", "source").toInt());
        // Options not asked for in group "show" are not stored.
        QVERIFY(par(config, "base", "depth").isEmpty());
        // A new device starts as it stands, at a document resolution: the test scanner has 50 dpi,
        // too coarse for a page, and 1 dpi, its range's minimum, is nobody's choice.
        QCOMPARE(par(config, "imgset", "mode"), QString("Gray"));
        // The test scanner reports 50 dpi as its current value. The start value is replaced by
        // 300, the value the startValues rows derive for the same range.
        QCOMPARE(par(config, "imgset", "resolution"), QString("300"));
        QCOMPARE(par(config, "imgset", "source"), QString("Flatbed"));
    }

    // The list shows the three devices, each ready to open.
    DeviceManagerForm_ZVR* page = m_window->deviceManagerWindow;
    QCOMPARE(page->currentPage(), int(DeviceManagerForm_ZVR::DeviceListPage));
    QCOMPARE(page->scanButtons().size(), 3);
    for (QPushButton* b : page->scanButtons()) {
        QVERIFY(b->isEnabled());
    }

    // Refresh runs a discovery and rebuilds the list.
    QSignalSpy pages(m_window.get(), &MainWindow_ZVR::signalSetDevicePage);
    QSignalSpy rebuilt(m_window.get(), &MainWindow_ZVR::signalGetDeviceInfoOver);
    page->refreshDevice_Button->click();
    // The page switch happens during the click itself, before any waiting.
    QCOMPARE(pages.count(), 1);
    QCOMPARE(page->currentPage(), int(DeviceManagerForm_ZVR::DetectingPage));
    QVERIFY(waitForDiscoveryEnd());
    // The rebuild signal arrives exactly once per discovery, and the list page returns with the
    // same three groups.
    QCOMPARE(rebuilt.count(), 1);
    QCOMPARE(page->currentPage(), int(DeviceManagerForm_ZVR::DeviceListPage));
    QCOMPARE(deviceGroups().size(), 3);

    // How the list looks in each theme and size.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), PAGINOR_GUARD_MS));
    m_window->slotShowBubblelTip(true, 3);
    m_window->slotToolTip(0, "Scan finished, please view files in the \"Files\" tab", false);
    // The lambda names each screenshot after the dark and compact flags it is given.
    paginortest::inEachLook([&](bool dark, bool compact) {
        saveScreenshot(
            m_window.get(),
            QStringLiteral("devicelist-%1-%2").arg(dark ? "dark" : "light", compact ? "compact" : "normal"));
    });
    // The detecting page is shown by hand, since the discovery has already ended.
    page->slotShowPage(DeviceManagerForm_ZVR::DetectingPage);
    saveScreenshot(m_window.get(), "devicelist-detecting");
    m_window->fileTabBtn->click();
    saveScreenshot(m_window.get(), "files-tab");
}

void TestDeviceDiscovery::firstStartShowsStoredDevicesAbsent()
{
    startWindow(2, 0);
    // Destroying the window after a complete discovery leaves the store holding two scanners for
    // the next start.
    m_window.reset();
    // The next start lists the stored devices at once, all absent until found again.
    m_window = std::make_unique<MainWindow_ZVR>();
    DeviceManagerForm_ZVR* page = m_window->deviceManagerWindow;
    // The new window's discovery is still running, yet the page is already built from the store.
    QVERIFY(!GlobalHelper::bGetDeviceThreadIsEnd);
    QCOMPARE(page->currentPage(), int(DeviceManagerForm_ZVR::DeviceListPage));
    QCOMPARE(page->scanButtons().size(), 2);
    for (QPushButton* b : page->scanButtons()) {
        QVERIFY(!b->isEnabled());
    }
    // A stored device not yet found again carries these status and index values. Its button stays
    // disabled until the discovery ends.
    QCOMPARE(value("device1", "status"), QString("2"));
    QCOMPARE(value("device1", "index"), QString("999"));
    QVERIFY(waitForDiscoveryEnd());
    for (QPushButton* b : page->scanButtons()) {
        QVERIFY(b->isEnabled());
    }
}

void TestDeviceDiscovery::deviceKinds_data()
{
    QTest::addColumn<int>("scanners");
    QTest::addColumn<int>("cameras");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<int>("page");
    // With no device at all the window shows its no-device page instead of an empty list.
    QTest::newRow("none") << 0 << 0 << QStringList() << int(DeviceManagerForm_ZVR::NoDevicePage);
    QTest::newRow("only cameras") << 0 << 2 << QStringList{"1", "1"}
                                  << int(DeviceManagerForm_ZVR::DeviceListPage);
    QTest::newRow("only scanners") << 1 << 0 << QStringList{"0"}
                                   << int(DeviceManagerForm_ZVR::DeviceListPage);
    // A camera takes a group ahead of a scanner, so the types read "1" then "0".
    QTest::newRow("both") << 1 << 1 << QStringList{"1", "0"} << int(DeviceManagerForm_ZVR::DeviceListPage);
}

void TestDeviceDiscovery::deviceKinds()
{
    QFETCH(int, scanners);
    QFETCH(int, cameras);
    QFETCH(QStringList, types);
    QFETCH(int, page);
    startWindow(scanners, cameras);
    QStringList stored;
    // The stored types are read in group order, so the comparison checks both the kinds and their
    // order.
    for (const QString& group : deviceGroups()) {
        stored << value(group, "type");
    }
    QCOMPARE(stored, types);
    QCOMPARE(m_window->discovery()->cameraDeviceCount, cameras);
    QCOMPARE(m_window->discovery()->scannerDeviceCount, scanners);
    QCOMPARE(m_window->deviceManagerWindow->currentPage(), page);
    if (cameras > 1) {
        // Each camera's options reach its own file.
        QVERIFY(value("device0", "config") != value("device1", "config"));
        QVERIFY(!par(value("device1", "config"), "base", "format").isEmpty());
    }
}

void TestDeviceDiscovery::refusedSecondStart()
{
    startWindow(1, 1);
    QSignalSpy pages(m_window.get(), &MainWindow_ZVR::signalSetDevicePage);
    // The first refresh starts a discovery and switches the page once.
    m_window->slotRefreshDevice();
    QVERIFY(!GlobalHelper::bGetDeviceThreadIsEnd);
    // The store is snapshotted while the first discovery runs, so the refused start can be shown
    // to have written nothing.
    const QByteArray store = fileBytes(storePath());
    // ignoreMessage also makes the test fail if this warning is never logged, so the refusal must
    // log it.
    QTest::ignoreMessage(QtWarningMsg, "获取设备信息线程正在执行中，不能再次执行线程");
    m_window->slotRefreshDevice();
    // The refused start switches no page, so the count stays at the first refresh's one.
    QCOMPARE(pages.count(), 1);
    QCOMPARE(fileBytes(storePath()), store);
    // The first discovery is still awaited so the test ends with no running discovery.
    QVERIFY(waitForDiscoveryEnd());
}

void TestDeviceDiscovery::renamedScannerKeepsItsGroup()
{
    // A scanner stored under another SANE name, with the user's choices.
    const QString oldConfig = DeviceInfoHelper::getDeviceInfoFilePath("oldport:0");
    // The user's choice is kept in the old file, so the test can see it survive the move.
    DeviceInfoHelper::writeValue(oldConfig, "imgset", "mode", "Gray");
    storeScannerUnderOldName(oldConfig);

    startWindow(1, 0);
    QCOMPARE(deviceGroups(), QStringList{"device0"});
    QCOMPARE(value("device0", "name"), QString("test:0"));
    const QString config = value("device0", "config");
    QCOMPARE(config, DeviceInfoHelper::getDeviceInfoFilePath("test:0"));
    // The old parameter file is moved rather than copied, and the choice it held carries over.
    QVERIFY(!QFile::exists(oldConfig));
    QCOMPARE(par(config, "imgset", "mode"), QString("Gray"));
}

void TestDeviceDiscovery::foreignConfigStaysPut_data()
{
    // NOTES: the user's file; UP: the same through the parameter folder and ..;
    // INFO: the parameter folder
    QTest::addColumn<QString>("storedConfig");
    // Rows say how the stored "config" path points outside the program's own parameter files:
    // directly, through "..", or through a symbolic link.
    QTest::addColumn<bool>("link"); // storedConfig is made a link to the user's file

    QTest::newRow("a file of the user") << "NOTES" << false;
    QTest::newRow("out of the folder by ..") << "UP" << false;
    QTest::newRow("a link in the folder") << "INFO/oldport-0.ini" << true;
}

void TestDeviceDiscovery::foreignConfigStaysPut()
{
    QFETCH(QString, storedConfig);
    QFETCH(bool, link);
    const QString notes = QDir::homePath() + "/notes.txt";
    const QByteArray text = "first line of my notes\nsecond line\n";
    {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Scope ends here so the file is closed and flushed before discovery runs.
        file.write(text);
    }
    const QString info = QFileInfo(DeviceInfoHelper::getDeviceInfoFilePath("test:0")).absolutePath();
    if (storedConfig == "NOTES") {
        storedConfig = notes;
    } else if (storedConfig == "UP") {
        // A relative path from the parameter folder to the notes file is appended to that folder.
        // If the folder lay directly under home this would give "<folder>/../notes.txt", a path
        // that starts inside the folder but names the user's file.
        storedConfig = info + '/' + QDir(info).relativeFilePath(notes);
    } else {
        storedConfig.replace("INFO", info);
    }
    if (link) {
        // The link is made under the name the old group stored, inside the parameter folder.
        QVERIFY(QFile::link(notes, storedConfig));
    }
    storeScannerUnderOldName(storedConfig);

    startWindow(1, 0);
    QCOMPARE(value("device0", "name"), QString("test:0"));
    // Whichever way the stored path reached it, the user's file keeps its bytes.
    QCOMPARE(fileBytes(notes), text);
    const QString config = value("device0", "config");
    QCOMPARE(config, DeviceInfoHelper::getDeviceInfoFilePath("test:0"));
    // The device gets a regular file of its own under its SANE name, and the options are written
    // there.
    QVERIFY(!QFileInfo(config).isSymLink());
    QCOMPARE(par(config, "base", "mode"), QString(";3;Gray;Color"));
    QVERIFY(QFile::remove(notes));
}

// A parameter file that is a link to a file of the user's: neither the discovery nor the scan page
// writes through it. The link gives way to a parameter file of the program's own, and the user's
// file keeps its content and its inode.
void TestDeviceDiscovery::linkedParameterFile()
{
    const QString notes = QDir::homePath() + "/notes2.txt";
    const QByteArray text = "first line of my notes\nsecond line\n";
    QVERIFY(writeFile(notes, text));
    // Taken before discovery. An unchanged inode afterwards shows the file was neither deleted nor
    // replaced under the same name.
    const ino_t inode = inodeOf(notes);
    QVERIFY(inode != 0);
    const QString config = DeviceInfoHelper::getDeviceInfoFilePath("test:0");
    // The device's own parameter path is made a link to the user's file before discovery starts.
    QVERIFY(QFile::link(notes, config));

    startWindow(1, 0);
    QCOMPARE(value("device0", "config"), config);
    QCOMPARE(fileBytes(notes), text);
    QCOMPARE(inodeOf(notes), inode);
    // Discovery replaced the link with a regular file, so the writes never went through it.
    QVERIFY(!QFileInfo(config).isSymLink());
    QVERIFY(QFileInfo(config).isFile());
    QCOMPARE(par(config, "base", "mode"), QString(";3;Gray;Color"));
    QCOMPARE(par(config, "baseorder", "order"), QString("mode;resolution;source;"));
    QCOMPARE(par(config, "imgset", "mode"), QString("Gray"));
    // The new file does not inherit the user's content.
    QVERIFY(!fileBytes(config).contains("my notes"));

    // The link is back by the time the device is opened, now to a file holding the parameters.
    const QByteArray parameters = fileBytes(config);
    // The user's file now holds the parameters, so the checks below can only tell a write-through
    // by a changed inode or changed bytes.
    QVERIFY(writeFile(notes, parameters));
    QVERIFY(QFile::remove(config));
    QVERIFY(QFile::link(notes, config));
    DeviceManagerForm_ZVR* page = m_window->deviceManagerWindow;
    // The first button belongs to the only device, the scanner at device0.
    page->scanButtons().first()->click();
    QCOMPARE(m_window->currentPage(), int(MainWindow_ZVR::ScanPage));
    // The page has written its choices by the time it shows.
    QCOMPARE(inodeOf(notes), inode);
    QCOMPARE(fileBytes(notes), parameters);
    QVERIFY(!QFileInfo(config).isSymLink());
    QVERIFY(QFileInfo(config).isFile());
    QCOMPARE(par(config, "base", "mode"), QString(";3;Gray;Color"));
    QCOMPARE(par(config, "baseorder", "order"), QString("mode;resolution;source;"));
    QCOMPARE(par(config, "imgset", "resolution"), QString("300"));
    QVERIFY(QFile::remove(notes));
}

void TestDeviceDiscovery::renamedScannerBesideItsTwin()
{
    startWindow(1, 0);
    // Ending the window after the first discovery leaves device0 stored with the first scanner's
    // file.
    m_window.reset();
    // A choice that differs from the device's own current value, Gray, so the checks can tell
    // whose value each file holds.
    DeviceInfoHelper::writeValue(value("device0", "config"), "imgset", "mode", "Color");
    // Now two of that model: the first keeps its group by its own name.
    startWindow(2, 0);
    QCOMPARE(deviceGroups(), (QStringList{"device0", "device1"}));
    QCOMPARE(value("device0", "name"), QString("test:0"));
    QCOMPARE(value("device1", "name"), QString("test:1"));
    QCOMPARE(par(value("device0", "config"), "imgset", "mode"), QString("Color"));
    // The second starts as it stands itself, not with the first one's choice.
    QCOMPARE(par(value("device1", "config"), "imgset", "mode"), QString("Gray"));
    // Found again, nobody moves.
    m_window.reset();
    // A third start with the same two scanners must leave both names in their groups.
    startWindow(2, 0);
    QCOMPARE(value("device0", "name"), QString("test:0"));
    QCOMPARE(value("device1", "name"), QString("test:1"));
}

void TestDeviceDiscovery::showFilter_data()
{
    QTest::addColumn<QString>("option");
    // An empty value leaves the "show" group without an entry for the option.
    QTest::addColumn<QString>("show"); // empty: no entry
    QTest::addColumn<bool>("stored");
    // Only the value "1" stores depth. "0", a missing entry or a non-number leaves it out.
    QTest::newRow("asked for") << "depth"
                               << "1" << true;
    QTest::newRow("not listed") << "depth"
                                << "" << false;
    QTest::newRow("switched off") << "depth"
                                  << "0" << false;
    QTest::newRow("not a number") << "depth"
                                  << "yes" << false;
    // mode, ScanMode, resolution and source are stored whatever "show" says, even when switched
    // off.
    QTest::newRow("mode always") << "mode"
                                 << "0" << true;
    QTest::newRow("ScanMode always") << "ScanMode"
                                     << "" << true;
    QTest::newRow("resolution always") << "resolution"
                                       << "" << true;
    QTest::newRow("source always") << "source"
                                   << "" << true;
}

void TestDeviceDiscovery::showFilter()
{
    QFETCH(QString, option);
    QFETCH(QString, show);
    QFETCH(bool, stored);
    if (!show.isEmpty()) {
        GlobalHelper::writeSettingValue("show", option, show);
    }
    const QString store = storePath();
    // A stored scanner with index 3 is set up by hand, so the writer can be driven without a
    // discovery.
    DeviceInfoHelper::writeValue(store, "device0", "type", "0");
    DeviceInfoHelper::writeValue(store, "device0", "status", "0");
    DeviceInfoHelper::writeValue(store, "device0", "index", "3");
    const QString config = DeviceInfoHelper::getDeviceInfoFilePath("fake:3");
    DeviceInfoHelper::writeValue(store, "device0", "config", config);

    DeviceStoreWriter::OptionReport report;
    // The entry at key 0 has an empty name, and nothing is expected of it.
    report[0] = {{QString(), QStringList()}};
    // Of the offered list, only Lineart and Halftone are expected in the stored value, with the
    // same leading "3".
    report[4] = {{option, QStringList{"3", "Lineart", "ATEII", "Error Diffusion", "Halftone"}}};
    // The index "3" matches device0's stored index, so the options go to that device's file.
    DeviceStoreWriter::writeScannerOptions(report, "3");
    QCOMPARE(par(config, "base", option), stored ? QString(";3;Lineart;Halftone") : QString());
    // The order index stored is the report's key for the option, 4 here.
    QCOMPARE(par(config, "baseorderindex", option), stored ? QString("4") : QString());
    QCOMPARE(par(config, "baseorder", "order"), stored ? option + ";" : QString());
    // A report of a scanner that did not open, or of no scanner found now, stores nothing.
    const QByteArray before = fileBytes(config);
    DeviceStoreWriter::writeScannerOptions(report, "-1");
    // Neither "-1" nor "5" matches a stored scanner index, so the file must stay byte for byte the
    // same.
    DeviceStoreWriter::writeScannerOptions(report, "5");
    QCOMPARE(fileBytes(config), before);
}

void TestDeviceDiscovery::baseFollowsTheCurrentReport()
{
    GlobalHelper::writeSettingValue("show", "depth", "1");
    const QString store = storePath();
    DeviceInfoHelper::writeValue(store, "device0", "type", "0");
    DeviceInfoHelper::writeValue(store, "device0", "status", "0");
    DeviceInfoHelper::writeValue(store, "device0", "index", "0");
    const QString config = DeviceInfoHelper::getDeviceInfoFilePath("fake:0");
    DeviceInfoHelper::writeValue(store, "device0", "config", config);

    DeviceStoreWriter::OptionReport first;
    first[1] = {{"mode", QStringList{"3", "Gray", "Color"}}};
    first[2] = {{"depth", QStringList{"2", "8", "16"}}};
    DeviceStoreWriter::writeScannerOptions(first, "0");
    // Stands for a choice the user made for depth in an earlier session.
    DeviceInfoHelper::writeValue(config, "imgset", "depth", "16");
    QCOMPARE(par(config, "base", "depth"), QString(";2;8;16"));

    // The device no longer offers depth (another source, another firmware).
    DeviceStoreWriter::OptionReport second;
    second[1] = {{"mode", QStringList{"3", "Color"}}};
    second[3] = {{"resolution", QStringList{"1", "75,600,0"}}};
    // The second report replaces the base options wholly instead of merging with the first.
    DeviceStoreWriter::writeScannerOptions(second, "0");
    // depth is gone from base and from the order indexes, leaving only the options the current
    // report carries.
    QCOMPARE(DeviceInfoHelper::getAllKeys(config, "base"), (QStringList{"mode", "resolution"}));
    QCOMPARE(DeviceInfoHelper::getAllKeys(config, "baseorderindex"), (QStringList{"mode", "resolution"}));
    QCOMPARE(par(config, "base", "mode"), QString(";3;Color"));
    QCOMPARE(par(config, "baseorder", "order"), QString("mode;resolution;"));
    // The user's chosen depth in imgset is kept even though the device no longer offers it.
    QCOMPARE(par(config, "imgset", "depth"), QString("16"));
}

void TestDeviceDiscovery::cameraOptionsOfTheReportedCamera()
{
    const QString store = storePath();
    // Two stored cameras at indexes 0 and 1, each with its own parameter path.
    for (int i = 0; i < 2; ++i) {
        const QString group = QStringLiteral("device%1").arg(i);
        DeviceInfoHelper::writeValue(store, group, "type", "1");
        DeviceInfoHelper::writeValue(store, group, "status", "0");
        DeviceInfoHelper::writeValue(store, group, "index", QString::number(i));
        DeviceInfoHelper::writeValue(store, group, "config",
                                     DeviceInfoHelper::getDeviceInfoFilePath(QStringLiteral("cam%1").arg(i)));
    }
    // The report of the second camera repeats the first one's entries before its own.
    DeviceStoreWriter::OptionReport report;
    report[0] = {{"format", QStringList{"YUYV"}}};
    report[1] = {{"resolution", QStringList{"320x240"}}};
    report[2] = {{"format", QStringList{"MJPG", "YUYV"}}};
    report[3] = {{"resolution", QStringList{"640x480", "1280x720"}}};
    // With index "1" only the second camera's entries, keys 2 and 3, may reach device1's file.
    // Keys 0 and 1 belong to the first camera.
    DeviceStoreWriter::writeCameraOptions(report, "1");
    const QString config = value("device1", "config");
    // Had the repeated first entries been taken, format would read ";YUYV" and resolution
    // ";320x240".
    QCOMPARE(par(config, "base", "format"), QString(";MJPG;YUYV"));
    QCOMPARE(par(config, "base", "resolution"), QString(";640x480;1280x720"));
    // The first camera's file is never created by a report that belongs to the second.
    QVERIFY(!QFile::exists(value("device0", "config")));
}

void TestDeviceDiscovery::heldClickOpensAfterTheWholeDiscovery()
{
    startWindow(1, 1);
    const QString cameraConfig = value("device0", "config");
    DeviceManagerForm_ZVR* page = m_window->deviceManagerWindow;
    QVERIFY(page->scanButtons().first()->isEnabled());

    // What the camera query writes is gone until this discovery writes it again.
    QVERIFY(QFile::remove(cameraConfig));
    QStringList formatsAtOpen;
    QList<DeviceInfoData> opened;
    // Records each opened device together with the camera's stored formats at that very moment.
    connect(page, &DeviceManagerForm_ZVR::signalShowScanForm, this, [&](DeviceInfoData device) {
        opened << device;
        formatsAtOpen << par(cameraConfig, "base", "format");
    });
    // Starts a second discovery, during which the row's button can still be clicked.
    m_window->slotRefreshDevice();
    // The camera's row, clicked while the discovery runs.
    page->scanButtons().first()->click();
    // The click is held by group instead of opening the device at once.
    QCOMPARE(page->heldDeviceGroup(), QString("device0"));
    QVERIFY(opened.isEmpty());
    QVERIFY(waitForDiscoveryEnd());
    // The held device opens only after the discovery has ended, and it opens exactly once.
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, PAGINOR_GUARD_MS);
    QCOMPARE(opened.first().type, 1);
    QCOMPARE(opened.first().status, 0);
    // The formats were in the file at open time, so the open waited for the whole discovery,
    // camera query included.
    QVERIFY(formatsAtOpen.first().contains("MJPG"));
    QCOMPARE(m_window->currentPage(), int(MainWindow_ZVR::ScanPage));
    // Opening the device records it as the default device.
    QCOMPARE(value("default", "name"), QString("Capture 1"));
}

void TestDeviceDiscovery::closeDuringDiscovery()
{
    // Written by hand instead of through startWindow, since this test must act before the
    // discovery ends.
    QVERIFY(m_sane.write({"test"}, testBackendConf(2)));
    setVirtualCameras(1);
    m_window = std::make_unique<MainWindow_ZVR>();
    m_window->show();
    QVERIFY(!GlobalHelper::bGetDeviceThreadIsEnd);
    QSignalSpy closedForGood(m_window.get(), &MainWindow_ZVR::signalClosed);
    // The window goes at once without waiting for the workers, which may be
    // inside a device; it closes for good once they have finished.
    QVERIFY(!m_window->close());
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_window->isEnding());
    // Nothing more is started, and nothing arrives later.
    QVERIFY(GlobalHelper::bGetDeviceThreadIsEnd);
    // signalClosed is emitted once, after the workers have finished.
    QTRY_COMPARE_WITH_TIMEOUT(closedForGood.count(), 1, PAGINOR_GUARD_MS);
    QVERIFY(!m_window->discovery()->hasRunningJobs());
    // A short pause lets any late queued event arrive before the window is destroyed.
    QTest::qWait(200);
    m_window.reset();
}

void TestDeviceDiscovery::startValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("start");
    // The offer splits on ';' with empty parts dropped, so ";1;1,1200,1" becomes {"1",
    // "1,1200,1"}.
    QTest::newRow("coarse resolution of a range") << "resolution"
                                                  << ";1;1,1200,1"
                                                  << "50"
                                                  << "300";
    QTest::newRow("a range that ends below 300") << "resolution"
                                                 << ";1;25,200,0"
                                                 << "25"
                                                 << "200";
    // Steps of 40 from 10 give 290 and 330 around 300. 290 is 10 away and 330 is 30, so 290 wins.
    QTest::newRow("on the range's steps") << "resolution"
                                          << ";1;10,1200,40"
                                          << "10"
                                          << "290";
    // 150 is 150 from 300 and 600 is 300 from it, so 150.
    QTest::newRow("the offered number nearest 300") << "resolution"
                                                    << ";2;50;150;600"
                                                    << "50"
                                                    << "150";
    // 200 and 400 are both 100 from 300, and the larger, 400, is taken.
    QTest::newRow("of two as near, the larger") << "resolution"
                                                << ";2;50;200;400"
                                                << "50"
                                                << "400";
    // 75 is kept as the device's current value, while 50 in the first row is replaced.
    QTest::newRow("a document resolution stays") << "resolution"
                                                 << ";1;75,1200,0"
                                                 << "75"
                                                 << "75";
    QTest::newRow("another option as it stands") << "mode"
                                                 << ";3;Gray;Color"
                                                 << "Color"
                                                 << "Color";
    // With no current value from the device the start value stays empty.
    QTest::newRow("no value from the device") << "resolution"
                                              << ";1;1,1200,1"
                                              << ""
                                              << "";
}

void TestDeviceDiscovery::startValues()
{
    QFETCH(QString, name);
    QFETCH(QString, offer);
    QFETCH(QString, current);
    QFETCH(QString, start);
    // Feeds the split offer and the current value straight to OptionStartValue::of, with no window
    // or store involved.
    QCOMPARE(OptionStartValue::of(name, offer.split(';', Qt::SkipEmptyParts), current), start);
}

QTEST_MAIN(TestDeviceDiscovery)
#include "tst_devicediscovery.moc"
