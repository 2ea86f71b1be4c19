/*
 * Exercises the main window as a whole: the size rule for a screen, routing between the device
 * list, file list and scan pages, the notice badge on the tabs, floating notices, theme and layout
 * artwork, the two size modes, titlebar geometry and the release of an opened device on close.
 * makeWindow builds and shows a fresh window and waits for the discovery it starts to end; cleanup
 * destroys the window and waits again, so no discovery carries into the next test. step turns
 * action words into tab clicks, slot calls or signals emitted as if by the scan page, so the data
 * tables can describe a route as a list of words. initTestCase writes m_sane with no entries and
 * sets no virtual cameras, and start shows that the window then finds no device; scanner() gives a
 * record the window can open directly.
 */
#include "testwait.h"
#include "windowfixture.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "windows/zvr/devicemanagerform_zvr.h"
#include "windows/zvr/filelistform_zvr.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/scanform_zvr.h"
#include "windows/zvr/setwindow_zvr.h"

#include <lbuttonbox.h>
#include <lbuttonboxbutton.h>
#include <lfloatingmessage.h>
#include <lguiapplicationhelper.h>
#include <liconbutton.h>
#include <lsysinfo.h>
#include <ltitlebar.h>
#include <ltoolbutton.h>
#include <lwindowbutton.h>

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "testwait.h"

#include <memory>

using namespace WindowFixture;

namespace {
// Every resource the windows of this family name.
const QStringList kResources = {
    ":/img/back.svg",
    ":/img/back_dark.svg",
    ":/img/title_scan.svg",
    ":/img/title_scan_light.svg",
    ":/img/title_files.svg",
    ":/img/title_files_light.svg",
    ":/img/title/grid.svg",
    ":/img/title/grid_night.svg",
    ":/img/title/list.svg",
    ":/img/title/list_night.svg",
    ":/img/title/iconLayout.svg",
    ":/img/title/iconLayout_night.svg",
    ":/img/title/listLayout.svg",
    ":/img/title/listLayout_night.svg",
    ":/img/scannerIcon.svg",
    ":/img/cameraIcon.svg",
    ":/img/refresh_device.svg",
    ":/img/refresh_device_dark.svg",
    ":/img/dialogWarnIcon.svg",
    ":/img/logo/logo-16.svg",
};

// A found scanner: the scan page takes it without opening it.
DeviceInfoData scanner()
{
    DeviceInfoData d;
    d.type = 0;
    d.name = "test:0";
    d.model = "frontend-tester";
    // The config is derived from the name by the same rule the device list tests use when they
    // store a device.
    d.config = DeviceInfoHelper::getDeviceInfoFilePath(d.name);
    return d;
}
} // namespace

// Holds one window at a time in m_window; every test that needs a window calls makeWindow first.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // The file list page's line edits fade their clear buttons in with animations
    // that free themselves when they stop; the last one must stop before exit.
    void cleanupTestCase() { QTest::qWait(300); }
    void initTestCase();
    void init();
    void cleanup();

    void resources();
    void start();
    void windowSize_data();
    void windowSize();
    void openedWindowSize();
    void routing_data();
    void routing();
    void badge();
    void badgeDrawnWhole();
    void notices();
    void noticeLetsClicksThrough();
    void theme_data();
    void theme();
    void layoutIcons_data();
    void layoutIcons();
    void layoutButtons();
    void sizeModes();
    void titlebarControlsNeverOverlap_data();
    void titlebarControlsNeverOverlap();
    void deviceRowsFollowSizeMode_data();
    void deviceRowsFollowSizeMode();
    void pageSignals();
    void settingsWindow();
    void closeReleasesOpenedDevice_data();
    void closeReleasesOpenedDevice();

private:
    void makeWindow();
    void step(const QString& action);

    // Written once in initTestCase and kept as a member for the whole run.
    SaneConfig m_sane;
    // Owns the window under test; it is reset in cleanup and in layoutButtons so that a new window
    // can be built.
    std::unique_ptr<MainWindow_ZVR> m_window;
};

void TestMainWindow::initTestCase()
{
    prepareProcess();
    // Must succeed before any window starts a discovery.
    QVERIFY(m_sane.write({}, QByteArray()));
    setVirtualCameras(0);
}

void TestMainWindow::init()
{
    clearConfig();
    // layoutIcons sets the minor version, so each test starts from the reset value.
    LSysInfo::resetMinorVersion();
    LGuiApplicationHelper::instance()->setThemeType(LGuiApplicationHelper::LightType);
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
    // True means no scan is running; the "scanning" step lowers it to test the back button.
    GlobalHelper::bIsScanOver = true;
}

void TestMainWindow::cleanup()
{
    // The window is destroyed first and the wait follows, so a discovery the window started ends
    // before the next test clears the configuration.
    m_window.reset();
    QVERIFY(waitForDiscoveryEnd());
}

void TestMainWindow::makeWindow()
{
    // A QVERIFY failure here returns from makeWindow only; the calling test still records the
    // failure.
    m_window = std::make_unique<MainWindow_ZVR>();
    m_window->show();
    // Waits, up to PAGINOR_GUARD_MS, for the window to be exposed, so geometry and visibility
    // checks read real values.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), PAGINOR_GUARD_MS));
    // The new window starts a discovery; waiting for its end keeps it from racing the test's own
    // steps.
    QVERIFY(waitForDiscoveryEnd());
}

void TestMainWindow::resources()
{
    for (const QString& path : kResources) {
        // The path is printed on failure, so a missing or unloadable image is named.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
    // The device icons are shown unscaled in a 64 x 64 label.
    QCOMPARE(QImage(":/img/scannerIcon.svg").size(), QSize(64, 64));
    QCOMPARE(QImage(":/img/cameraIcon.svg").size(), QSize(64, 64));
}

void TestMainWindow::start()
{
    makeWindow();
    // Page 0 is the device list, 1 the file list and 2 the scan page, as the routing table uses
    // them.
    QCOMPARE(m_window->currentPage(), 0);
    QVERIFY(m_window->scanTabBtn->isChecked());
    QVERIFY(!m_window->fileTabBtn->isChecked());
    QVERIFY(!m_window->iconLayoutButton->isVisible());
    QVERIFY(!m_window->listLayoutButton->isVisible());
    QVERIFY(!m_window->backButton->isVisible());
    QVERIFY(!m_window->tipButton->isVisible());
    // -1 means no page is remembered yet.
    QCOMPARE(m_window->rememberedPage(), -1);
    QCOMPARE(m_window->windowTitle(), QString("Paginor"));
    // The menu holds the one entry.
    QMenu* menu = m_window->titlebar()->menu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QString("Settings"));
    // No device was found: the device list says so.
    QCOMPARE(m_window->deviceManagerWindow->currentPage(), int(DeviceManagerForm_ZVR::NoDevicePage));
}

void TestMainWindow::windowSize_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");
    // Worked cases of windowSizeFor: each expected size fits inside the available size, and the
    // portrait screen keeps its full 768 width while its height is cut to 1266.
    QTest::newRow("1920 x 1040") << QSize(1920, 1040) << QSize(891, 650);
    QTest::newRow("1366 x 728") << QSize(1366, 728) << QSize(861, 628);
    QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(916, 668);
    QTest::newRow("portrait 768 x 1366 is clamped") << QSize(768, 1366) << QSize(768, 1266);
    QTest::newRow("narrow 800 x 600") << QSize(800, 600) << QSize(686, 500);
}

void TestMainWindow::windowSize()
{
    QFETCH(QSize, available);
    QFETCH(QSize, expected);
    QCOMPARE(MainWindow_ZVR::windowSizeFor(available), expected);
}

void TestMainWindow::openedWindowSize()
{
    makeWindow();
    // Checked against the real primary screen, so the expected value depends on the machine
    // running the test.
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize expected = MainWindow_ZVR::windowSizeFor(available);
    QCOMPARE(m_window->size(), expected);
    // The opened size is also the minimum, which is why titlebarControlsNeverOverlap must lower
    // the minimum before it shrinks the window.
    QCOMPARE(m_window->minimumSize(), expected);
    QVERIFY(m_window->width() <= available.width());
}

void TestMainWindow::step(const QString& action)
{
    // An unknown word fails the test through QFAIL, which, like QVERIFY, returns only from step.
    if (action == "scan") {
        m_window->scanTabBtn->click();
    } else if (action == "files") {
        m_window->fileTabBtn->click();
    } else if (action == "open") {
        m_window->slotShowScanForm(scanner());
    } else if (action == "back") {
        m_window->backButton->click();
    } else if (action == "showMain") {
        // Emitted as if the scan page itself had asked, without going through its own buttons.
        emit m_window->scanWindow->signalShowMainWindow();
    } else if (action == "backToList") {
        // Going back to the list starts a discovery, so its end is awaited before the next step.
        emit m_window->scanWindow->signalBackToDeviceList();
        QVERIFY(waitForDiscoveryEnd());
    } else if (action == "scanning") {
        // Only the flag changes; no scan is started.
        GlobalHelper::bIsScanOver = false;
    } else {
        QFAIL(qPrintable("unknown step " + action));
    }
}

// Each row is a route of step words and the state after it: the page, the remembered page the scan
// tab returns to, and which title controls are shown. For example, open, files, scan ends on the
// scan page because opening a device made 2 the remembered page, while open, back sets it to 0, so
// the scan tab then shows the list. The layout buttons show only on the files page, and a running
// scan keeps the back button hidden on the scan page.
void TestMainWindow::routing_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("remembered");
    QTest::addColumn<bool>("backVisible");
    QTest::addColumn<bool>("layoutVisible");
    // Whichever tab was clicked last, the checked tab is the page's.
    QTest::addColumn<bool>("filesChecked");

    QTest::newRow("scan tab") << QStringList{"scan"} << 0 << -1 << false << false << false;
    QTest::newRow("files tab") << QStringList{"files"} << 1 << -1 << false << true << true;
    QTest::newRow("device opened") << QStringList{"open"} << 2 << 2 << true << false << false;
    QTest::newRow("files after opening") << QStringList{"open", "files"} << 1 << 2 << false << true << true;
    QTest::newRow("files then scan return to the device")
        << QStringList{"open", "files", "scan"} << 2 << 2 << true << false << false;
    QTest::newRow("back") << QStringList{"open", "back"} << 0 << 0 << false << false << false;
    QTest::newRow("back, then the scan tab shows the list")
        << QStringList{"open", "back", "scan"} << 0 << 0 << false << false << false;
    QTest::newRow("show main window") << QStringList{"open", "showMain"} << 0 << 0 << false << false << false;
    QTest::newRow("files after back")
        << QStringList{"open", "back", "files"} << 1 << 0 << false << true << true;
    QTest::newRow("a running scan leaves the back button")
        << QStringList{"scanning", "open"} << 2 << 2 << false << false << false;
    QTest::newRow("files tab, then the scan page shows the main window")
        << QStringList{"files", "open", "showMain"} << 0 << 0 << false << false << false;
    QTest::newRow("files tab, then the scan page goes back to the list")
        << QStringList{"files", "open", "backToList"} << 0 << 0 << false << false << false;
    QTest::newRow("files tab, then a device opened")
        << QStringList{"files", "open"} << 2 << 2 << true << false << false;
    QTest::newRow("files tab while the scan page is remembered, then show main window")
        << QStringList{"open", "files", "showMain"} << 0 << 0 << false << false << false;
}

void TestMainWindow::routing()
{
    QFETCH(QStringList, steps);
    QFETCH(int, page);
    QFETCH(int, remembered);
    QFETCH(bool, backVisible);
    QFETCH(bool, layoutVisible);
    QFETCH(bool, filesChecked);

    makeWindow();
    // One hand-over to the scan page is expected per "open" step, so the spy count is compared
    // with that count.
    QSignalSpy handOver(m_window.get(), &MainWindow_ZVR::signalSendDeviceInfoToScanForm);
    for (const QString& s : steps) {
        step(s);
    }
    QCOMPARE(m_window->currentPage(), page);
    QCOMPARE(m_window->rememberedPage(), remembered);
    QCOMPARE(m_window->backButton->isVisible(), backVisible);
    QCOMPARE(m_window->iconLayoutButton->isVisible(), layoutVisible);
    QCOMPARE(m_window->listLayoutButton->isVisible(), layoutVisible);
    QCOMPARE(handOver.count(), steps.count("open"));
    QCOMPARE(m_window->fileTabBtn->isChecked(), filesChecked);
    QCOMPARE(m_window->scanTabBtn->isChecked(), !filesChecked);
    // The light theme marks the checked tab with the light artwork.
    QVERIFY(sameIcon(m_window->scanTabBtn->icon(),
                     filesChecked ? ":/img/title_scan.svg" : ":/img/title_scan_light.svg"));
    QVERIFY(sameIcon(m_window->fileTabBtn->icon(),
                     filesChecked ? ":/img/title_files_light.svg" : ":/img/title_files.svg"));
}

void TestMainWindow::badge()
{
    makeWindow();
    QPushButton* badge = m_window->tipButton;
    for (int i = 0; i < 3; ++i) {
        // Three calls with -1 add one each, giving 3.
        m_window->slotShowBubblelTip(true, -1);
    }
    QVERIFY(badge->isVisible());
    QCOMPARE(badge->text(), QString("3"));
    // true with 4 adds four: 3 becomes 7.
    m_window->slotShowBubblelTip(true, 4);
    QCOMPARE(badge->text(), QString("7"));
    // false clears the count to 0 whatever the number, and the badge stays shown.
    m_window->slotShowBubblelTip(false, 4);
    QCOMPARE(badge->text(), QString("0"));
    QVERIFY(badge->isVisible());

    m_window->slotShowBubblelTip(true, -1);
    m_window->fileTabBtn->click();
    // Showing the files tab hides the badge and restarts the count at 0, so the next call shows 1.
    QVERIFY(!badge->isVisible());
    QCOMPARE(m_window->bubbleCount(), 0);
    m_window->scanTabBtn->click();
    m_window->slotShowBubblelTip(true, -1);
    QCOMPARE(badge->text(), QString("1"));
}

void TestMainWindow::badgeDrawnWhole()
{
    makeWindow();
    // Both size modes are checked in the same window, normal first.
    for (const bool compact : {false, true}) {
        LGuiApplicationHelper::instance()->setSizeMode(compact ? LGuiApplicationHelper::CompactMode
                                                               : LGuiApplicationHelper::NormalMode);
        m_window->slotShowBubblelTip(true, -1);
        QApplication::processEvents();
        QPushButton* badge = m_window->tipButton;
        // Nothing of the badge is cut off by the widgets it sits in.
        QCOMPARE(badge->visibleRegion().boundingRect(), badge->rect());
        const QRect inBar(badge->mapTo(m_window->titlebar(), QPoint(0, 0)), badge->size());
        QVERIFY2(m_window->titlebar()->rect().contains(inBar), compact ? "compact" : "normal");
        // Neither is the widget it rides in taller than the bar.
        QWidget* overlay = badge->parentWidget();
        const QRect overlayInBar(overlay->mapTo(m_window->titlebar(), QPoint(0, 0)), overlay->size());
        QVERIFY2(m_window->titlebar()->rect().contains(overlayInBar), compact ? "compact" : "normal");
        // It rides on the tabs' upper right corner.
        const QRect tabs(m_window->tabBox->mapTo(m_window->titlebar(), QPoint(0, 0)),
                         m_window->tabBox->size());
        QVERIFY(inBar.intersects(tabs));
        QVERIFY(inBar.top() < tabs.top());
        QVERIFY(inBar.right() > tabs.right());
    }
}

void TestMainWindow::notices()
{
    makeWindow();
    m_window->slotToolTip(0, "saved", false);
    QPointer<LFloatingMessage> first = m_window->currentNotice();
    QVERIFY(first);
    QCOMPARE(first->message(), QString("saved"));
    // A notice whose third argument is false lasts 4000 ms; with true it lasts 5000 whatever the
    // first argument, as kind 0 from the scan page in pageSignals shows.
    QCOMPARE(first->duration(), 4000);
    QCOMPARE(first->objectName(), QString("_l_message_float_lumetra_music"));
    QVERIFY(first->isVisible());

    m_window->slotToolTip(1, "warned", true);
    // The QPointer is null because the earlier notice was deleted when the next one was shown, not
    // merely hidden.
    QVERIFY(!first);
    QCOMPARE(m_window->currentNotice()->message(), QString("warned"));
    QCOMPARE(m_window->currentNotice()->duration(), 5000);
    // A batch of saved files leaves one notice, not one hidden widget per file.
    for (int i = 0; i < 20; ++i) {
        m_window->slotToolTip(0, QString::number(i), false);
    }
    QCOMPARE(m_window->findChildren<LFloatingMessage*>().size(), 1);

    // Opening a device hides the notice.
    m_window->slotShowScanForm(scanner());
    // Either no notice remains or the one left is hidden.
    QVERIFY(!m_window->currentNotice() || !m_window->currentNotice()->isVisible());
}

// The notice after a scan lies over the Scan button for seconds: a click
// there still reaches the button.
void TestMainWindow::noticeLetsClicksThrough()
{
    makeWindow();
    m_window->slotShowScanForm(scanner());
    QPushButton* scan = m_window->scanWindow->scan_ScannerBtn;
    // The button is polled, up to PAGINOR_GUARD_MS, until it is visible and enabled.
    QTRY_VERIFY_WITH_TIMEOUT(scan->isVisible() && scan->isEnabled(), PAGINOR_GUARD_MS);
    m_window->slotToolTip(0, "Scan finished, please view files in the \"Files\" tab", false);
    LFloatingMessage* notice = m_window->currentNotice();
    QVERIFY(notice && notice->isVisible());
    const QRect button(scan->mapTo(m_window.get(), QPoint(0, 0)), scan->size());
    const QRect over = QRect(notice->mapTo(m_window.get(), QPoint(0, 0)), notice->size()).intersected(button);
    // Without an overlap, the click below would say nothing about the notice.
    QVERIFY2(!over.isEmpty(), "the notice does not cover the button");
    // The page's request itself is what counts; no scan is run.
    disconnect(m_window->scanWindow, &ScanForm_ZVR::signalScan, m_window.get(), nullptr);
    QSignalSpy requests(m_window->scanWindow, &ScanForm_ZVR::signalScan);
    // Sent to the window at the overlap's centre, a point inside both the notice and the button.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier, over.center());
    QCOMPARE(requests.count(), 1);
    // The request disables the button; slotScanFinished then ends the scan state the request
    // began, before the window is destroyed.
    QVERIFY(!scan->isEnabled());
    m_window->scanWindow->slotScanFinished();
}

void TestMainWindow::theme_data()
{
    // In the light theme the checked tab takes the light artwork and the other tab the plain one;
    // in the dark theme both tabs take the light artwork whichever is checked, and the back and
    // refresh buttons take their dark variants.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("filesTab");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("scanIcon");
    QTest::addColumn<QString>("filesIcon");
    QTest::newRow("light, scan tab") << false << false << ":/img/back.svg"
                                     << ":/img/title_scan_light.svg"
                                     << ":/img/title_files.svg";
    QTest::newRow("light, files tab") << false << true << ":/img/back.svg"
                                      << ":/img/title_scan.svg"
                                      << ":/img/title_files_light.svg";
    QTest::newRow("dark, scan tab") << true << false << ":/img/back_dark.svg"
                                    << ":/img/title_scan_light.svg"
                                    << ":/img/title_files_light.svg";
    QTest::newRow("dark, files tab") << true << true << ":/img/back_dark.svg"
                                     << ":/img/title_scan_light.svg"
                                     << ":/img/title_files_light.svg";
}

void TestMainWindow::theme()
{
    QFETCH(bool, dark);
    QFETCH(bool, filesTab);
    QFETCH(QString, back);
    QFETCH(QString, scanIcon);
    QFETCH(QString, filesIcon);

    makeWindow();
    if (filesTab) {
        m_window->fileTabBtn->click();
    }
    // The change of theme comes after the tab was chosen.
    LGuiApplicationHelper::instance()->setThemeType(dark ? LGuiApplicationHelper::DarkType
                                                         : LGuiApplicationHelper::LightType);
    QVERIFY(sameIcon(m_window->backButton->icon(), back));
    QVERIFY(sameIcon(m_window->scanTabBtn->icon(), scanIcon));
    QVERIFY(sameIcon(m_window->fileTabBtn->icon(), filesIcon));
    QVERIFY(sameIcon(m_window->deviceManagerWindow->refreshDevice_Button->icon(),
                     dark ? ":/img/refresh_device_dark.svg" : ":/img/refresh_device.svg"));
}

void TestMainWindow::layoutIcons_data()
{
    // release is fed to LSysInfo as the minor version: 1059 and the unparsable "10x0" give the
    // listLayout artwork, 1060 gives the list artwork, and the dark theme gives the _night
    // variants.
    QTest::addColumn<QString>("release");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("listIcon");
    QTest::newRow("1059") << "1059" << false << ":/img/title/listLayout.svg";
    QTest::newRow("1060") << "1060" << false << ":/img/title/list.svg";
    QTest::newRow("not a number") << "10x0" << false << ":/img/title/listLayout.svg";
    QTest::newRow("1059, dark") << "1059" << true << ":/img/title/listLayout_night.svg";
    QTest::newRow("1060, dark") << "1060" << true << ":/img/title/list_night.svg";
}

void TestMainWindow::layoutIcons()
{
    QFETCH(QString, release);
    QFETCH(bool, dark);
    QFETCH(QString, listIcon);
    LSysInfo::setMinorVersion(release);
    LGuiApplicationHelper::instance()->setThemeType(dark ? LGuiApplicationHelper::DarkType
                                                         : LGuiApplicationHelper::LightType);
    makeWindow();
    // The icon view is chosen at start; the list view button shows its plain artwork.
    QVERIFY(m_window->iconLayoutButton->isChecked());
    QVERIFY(sameIcon(m_window->listLayoutButton->icon(), listIcon));
}

void TestMainWindow::layoutButtons()
{
    makeWindow();
    QSignalSpy viewChanges(m_window.get(), &MainWindow_ZVR::signalViewChange);
    m_window->fileTabBtn->click();
    // Showing the files tab emits one view change before any layout button is used.
    QCOMPARE(viewChanges.count(), 1);
    m_window->listLayoutButton->click();
    // A user click stores the choice under set/iconList, 1 for the list view and 0 for icons, and
    // emits one more view change.
    QCOMPARE(GlobalHelper::readSettingValue("set", "iconList"), QString("1"));
    QVERIFY(m_window->listLayoutButton->isChecked());
    QVERIFY(!m_window->iconLayoutButton->isChecked());
    QCOMPARE(viewChanges.count(), 2);
    m_window->iconLayoutButton->click();
    QCOMPARE(GlobalHelper::readSettingValue("set", "iconList"), QString("0"));
    QVERIFY(m_window->iconLayoutButton->isChecked());
    QCOMPARE(viewChanges.count(), 3);

    // The page's own report applies the view and writes nothing.
    emit m_window->fileListWindow->signalFileListShowTypeChanged(1);
    QVERIFY(m_window->listLayoutButton->isChecked());
    QCOMPARE(GlobalHelper::readSettingValue("set", "iconList"), QString("0"));
    QCOMPARE(viewChanges.count(), 3);

    // A new window shows the stored view.
    GlobalHelper::writeSettingValue("set", "iconList", "1");
    m_window.reset();
    makeWindow();
    QVERIFY(m_window->listLayoutButton->isChecked());
}

void TestMainWindow::sizeModes()
{
    makeWindow();
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::CompactMode);
    // processEvents lets the window apply the change before any size is read.
    QApplication::processEvents();
    // sizeMode 1 is compact, and the scan page's static ScanFormZVRMode follows the same value.
    QCOMPARE(m_window->sizeMode(), 1);
    QCOMPARE(ScanForm_ZVR::ScanFormZVRMode, 1);
    QCOMPARE(m_window->scanTabBtn->size(), QSize(120, 26));
    QCOMPARE(m_window->scanTabBtn->iconSize(), QSize(18, 16));
    QCOMPARE(m_window->tabBox->width(), 240);
    QCOMPARE(m_window->backButton->size(), QSize(24, 24));
    QCOMPARE(m_window->iconLayoutButton->size(), QSize(26, 26));
    QCOMPARE(m_window->iconLayoutButton->iconSize(), QSize(14, 14));
    QCOMPARE(m_window->deviceManagerWindow->refreshDevice_Button->size(), QSize(24, 24));
    QCOMPARE(m_window->deviceManagerWindow->refreshDevice_Button->iconSize(), QSize(18, 15));

    // A resize in the compact mode keeps the compact sizes and tells the device list.
    m_window->resize(m_window->size() + QSize(20, 20));
    QApplication::processEvents();
    QCOMPARE(DeviceManagerForm_ZVR::DeviceMode, 1);
    QCOMPARE(m_window->scanTabBtn->size(), QSize(120, 26));

    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
    QApplication::processEvents();
    QCOMPARE(m_window->sizeMode(), 0);
    QCOMPARE(ScanForm_ZVR::ScanFormZVRMode, 0);
    QCOMPARE(m_window->scanTabBtn->size(), QSize(120, 36));
    QCOMPARE(m_window->scanTabBtn->iconSize(), QSize(20, 18));
    QCOMPARE(m_window->backButton->size(), QSize(36, 36));
    QCOMPARE(m_window->iconLayoutButton->size(), QSize(36, 36));
    QCOMPARE(m_window->deviceManagerWindow->refreshDevice_Button->size(), QSize(44, 44));
    // DeviceMode is static and this file's init does not reset it, so it is put back to 0 here.
    DeviceManagerForm_ZVR::DeviceMode = 0;
}

void TestMainWindow::titlebarControlsNeverOverlap_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("page");
    // 5 widths by 2 modes by 2 pages makes 20 rows, named like "686 compact files"; 686 and 891
    // are widths windowSizeFor gives in windowSize_data.
    for (const int width : {686, 768, 800, 891, 1366}) {
        for (const bool compact : {false, true}) {
            for (const char* page : {"files", "scan"}) {
                QTest::addRow("%d %s %s", width, compact ? "compact" : "normal", page)
                    << width << compact << QString(page);
            }
        }
    }
}

void TestMainWindow::titlebarControlsNeverOverlap()
{
    QFETCH(int, width);
    QFETCH(bool, compact);
    QFETCH(QString, page);
    makeWindow();
    // The smallest window the size rule gives is 686 wide (a 1024 x 600 screen).
    m_window->setMinimumSize(686, 500);
    m_window->resize(width, 500);
    LGuiApplicationHelper::instance()->setSizeMode(compact ? LGuiApplicationHelper::CompactMode
                                                           : LGuiApplicationHelper::NormalMode);
    if (page == "files") {
        step("files");
    } else {
        step("open");
    }
    // The badge is shown with 3, so it takes part in the overlap check.
    m_window->slotShowBubblelTip(true, 3);
    LTitlebar* bar = m_window->titlebar();
    // The width is polled until the resize has taken effect, before any geometry is read.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->width(), width, PAGINOR_GUARD_MS);
    QApplication::processEvents();

    QList<QWidget*> controls = {m_window->scanTabBtn,       m_window->fileTabBtn,       m_window->backButton,
                                m_window->iconLayoutButton, m_window->listLayoutButton, m_window->tipButton};
    // The titlebar's own window buttons are checked too.
    for (LWindowButton* b : bar->findChildren<LWindowButton*>()) {
        controls << b;
    }
    for (QLabel* label : bar->findChildren<QLabel*>()) {
        // Labels with neither a pixmap nor text draw no content and are left out.
        if (!label->pixmap(Qt::ReturnByValue).isNull() || !label->text().isEmpty()) {
            controls << label;
        }
    }
    QList<QPair<QWidget*, QRect>> shown;
    for (QWidget* w : qAsConst(controls)) {
        // Hidden controls, such as the layout buttons on the scan page, take no part.
        if (!w->isVisible()) {
            continue;
        }
        const QRect r(w->mapTo(bar, QPoint(0, 0)), w->size());
        // The class name, tooltip and button text identify the control in failure messages.
        const QString name =
            w->metaObject()->className() + QStringLiteral(" ") + w->toolTip() + QStringLiteral(" ") +
            (qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text() : QString());
        // Whole: inside the bar and not cut by any widget it sits in.
        QVERIFY2(bar->rect().contains(r), qPrintable(name));
        // Every ancestor up to the bar must contain the control, not just its direct parent.
        for (QWidget* holder = w->parentWidget(); holder && holder != bar; holder = holder->parentWidget()) {
            const QRect inBar(holder->mapTo(bar, QPoint(0, 0)), holder->size());
            QVERIFY2(inBar.contains(r), qPrintable(name + " is cut by its holder"));
        }
        shown.append({w, r});
    }
    // At least seven visible controls must have been found, so a run that misses most of them
    // fails.
    QVERIFY(shown.size() >= 7);
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            QWidget* a = shown.at(i).first;
            QWidget* b = shown.at(j).first;
            // The badge rides on the tabs' corner on purpose.
            const bool badgeOnTabs = (a == m_window->tipButton || b == m_window->tipButton) &&
                                     (a == m_window->fileTabBtn || b == m_window->fileTabBtn ||
                                      a == m_window->scanTabBtn || b == m_window->scanTabBtn);
            if (badgeOnTabs) {
                continue;
            }
            // Every other pair must not intersect; the message names both classes.
            QVERIFY2(!shown.at(i).second.intersects(shown.at(j).second),
                     qPrintable(QStringLiteral("%1 and %2")
                                    .arg(a->metaObject()->className(), b->metaObject()->className())));
        }
    }
}

void TestMainWindow::deviceRowsFollowSizeMode_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("buttonHeight");
    // Each row lists the mode changes, with optional resizes, made before the device list is
    // rebuilt, and the Scan button height the rebuilt rows must have: 36 when the last change is
    // to normal and 24 when it is to compact.
    QTest::newRow("compact, resized, normal") << QStringList{"compact", "resize", "normal"} << 36;
    QTest::newRow("compact, normal") << QStringList{"compact", "normal"} << 36;
    QTest::newRow("normal to compact without a resize") << QStringList{"compact"} << 24;
    QTest::newRow("compact, normal, compact") << QStringList{"compact", "resize", "normal", "compact"} << 24;
}

void TestMainWindow::deviceRowsFollowSizeMode()
{
    QFETCH(QStringList, steps);
    QFETCH(int, buttonHeight);
    makeWindow();
    // Stored after the window's own discovery, which writes the store afresh.
    const QString path = storePath();
    for (const QString& group : {QString("device0"), QString("device1")}) {
        DeviceInfoHelper::writeValue(path, group, "type", "0");
        // Groups device0 and device1 give the names test:0 and test:1 from the group's last
        // character.
        DeviceInfoHelper::writeValue(path, group, "name", "test:" + group.right(1));
        DeviceInfoHelper::writeValue(path, group, "model", "frontend-tester");
        DeviceInfoHelper::writeValue(path, group, "status", "0");
        DeviceInfoHelper::writeValue(path, group, "config",
                                     DeviceInfoHelper::getDeviceInfoFilePath("test:" + group.right(1)));
    }
    for (const QString& s : steps) {
        if (s == "resize") {
            m_window->resize(m_window->size() + QSize(20, 20));
        } else {
            LGuiApplicationHelper::instance()->setSizeMode(
                s == "compact" ? LGuiApplicationHelper::CompactMode : LGuiApplicationHelper::NormalMode);
        }
        // Each change is processed before the next, so every intermediate mode is really applied.
        QApplication::processEvents();
    }
    // The rows built now take the mode shown now.
    m_window->deviceManagerWindow->slotGetDeviceList();
    const QVector<QPushButton*> buttons = m_window->deviceManagerWindow->scanButtons();
    // Both stored devices must appear as rows.
    QCOMPARE(buttons.size(), 2);
    for (QPushButton* b : buttons) {
        QCOMPARE(b->size(), QSize(140, buttonHeight));
    }
    // Resets the static mode that the compact steps may have left.
    DeviceManagerForm_ZVR::DeviceMode = 0;
}

void TestMainWindow::pageSignals()
{
    makeWindow();
    ScanForm_ZVR* scanPage = m_window->scanWindow;

    // A notice from the scan page with true lasts 5000 ms, like the window's own.
    emit scanPage->signalShowToolTip(0, "from the scan page", true);
    QCOMPARE(m_window->currentNotice()->message(), QString("from the scan page"));
    QCOMPARE(m_window->currentNotice()->duration(), 5000);

    emit scanPage->signalShowBubblelTip(true, 2);
    QCOMPARE(m_window->tipButton->text(), QString("2"));

    m_window->slotShowScanForm(scanner());
    // The scan page decides the back button's visibility while it is shown.
    emit scanPage->signalSetBackBtnVisible(false);
    QVERIFY(!m_window->backButton->isVisible());
    emit scanPage->signalSetBackBtnVisible(true);
    QVERIFY(m_window->backButton->isVisible());

    // Back to the list without a discovery.
    QSignalSpy unInit(m_window.get(), &MainWindow_ZVR::signalUnInitSDK);
    emit scanPage->signalShowMainWindow();
    QCOMPARE(m_window->currentPage(), 0);
    QCOMPARE(m_window->rememberedPage(), 0);
    // showMainWindow starts no discovery, so the flag stays raised, and no signalUnInitSDK is
    // emitted.
    QVERIFY(GlobalHelper::bGetDeviceThreadIsEnd);
    QCOMPARE(unInit.count(), 0);

    // Back to the list with a discovery.
    QSignalSpy rebuilt(m_window.get(), &MainWindow_ZVR::signalSetDevicePage);
    m_window->slotShowScanForm(scanner());
    emit scanPage->signalBackToDeviceList();
    QCOMPARE(m_window->currentPage(), 0);
    // backToDeviceList asks for a rebuild through signalSetDevicePage, and that discovery is
    // awaited before signalRefreshDevice asks for another one.
    QCOMPARE(rebuilt.count(), 1);
    QVERIFY(waitForDiscoveryEnd());
    emit scanPage->signalRefreshDevice();
    QCOMPARE(rebuilt.count(), 2);
    QVERIFY(waitForDiscoveryEnd());
}

void TestMainWindow::settingsWindow()
{
    makeWindow();
    QSignalSpy refreshes(m_window.get(), &MainWindow_ZVR::signalRefreshFileList);
    // The menu's only entry, Settings, opens a SetWindow_ZVR as a child of the window.
    m_window->titlebar()->menu()->actions().first()->trigger();
    const QList<SetWindow_ZVR*> windows = m_window->findChildren<SetWindow_ZVR*>();
    QCOMPARE(windows.size(), 1);
    emit windows.first()->signalSetWindowClosed();
    // The settings window's closed signal makes the window ask the file list to refresh once.
    QCOMPARE(refreshes.count(), 1);
    windows.first()->close();
}

void TestMainWindow::closeReleasesOpenedDevice_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("releases");
    // signalUnInitSDK is expected once on close only while the scan page holds an opened device,
    // even when the files tab is showing; going back to the list first leaves nothing to release.
    QTest::newRow("nothing opened") << QStringList{"files"} << 0;
    QTest::newRow("device opened") << QStringList{"open"} << 1;
    QTest::newRow("device opened, files shown") << QStringList{"open", "files"} << 1;
    QTest::newRow("device opened and left") << QStringList{"open", "back"} << 0;
}

void TestMainWindow::closeReleasesOpenedDevice()
{
    QFETCH(QStringList, steps);
    QFETCH(int, releases);
    makeWindow();
    for (const QString& s : steps) {
        step(s);
    }
    QSignalSpy unInit(m_window.get(), &MainWindow_ZVR::signalUnInitSDK);
    // The close must be accepted; the spy is attached just before, so only the close's emissions
    // are counted.
    QVERIFY(m_window->close());
    QCOMPARE(unInit.count(), releases);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
