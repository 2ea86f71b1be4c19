// The scan page as the main window uses it: built alone, handed devices
// (the virtual camera, parameter files as discovery writes them for SANE's
// test scanner), with its signals recorded and its dialogs answered.

#include "noframenotice.h"
#include "scanformfixture.h"
#include "testwait.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "testwait.h"
#include "windows/zvr/scanform_zvr.h"

#include <lapplication.h>
#include <lapplicationhelper.h>
#include <lfloatingwidget.h>
#include <lguiapplicationhelper.h>
#include <llabel.h>
#include <lslider.h>
#include <lsuggestbutton.h>
#include <ltoolbutton.h>
#include <morviksdk.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include "testwait.h"

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace scanformfixture;

namespace {

// Name of the section of a parameter file that the page's own choices go to; stored() reads back
// from it alone.
const QString kImgset = QStringLiteral("imgset");

// Reads one key back from the file rather than from a control, so a check sees what the page
// actually wrote. An empty result stands for a key the file has no value for.
QString stored(const QString& config, const QString& key)
{
    return DeviceInfoHelper::readValue(config, kImgset, key);
}

// The options SANE's test scanner offers, as discovery stores them.
QMap<QString, QString> scannerBase()
{
    // QMap keeps its keys sorted, and upper case sorts before lower case, so "Contrast" comes
    // before "brightness", "mode", "resolution" and "source". scannerColumn depends on that order.
    // Each list entry offers the values after its second field: source gives the items Flatbed,
    // ADF Front and ADF Duplex. Each range entry gives a minimum, a maximum and a starting value,
    // so brightness runs from -100 to 100 and starts at 1.
    return {{"mode", ";3;Color;Gray;Lineart"},
            {"resolution", ";2;300;150;600"},
            {"source", ";3;Flatbed;ADF Front;ADF Duplex"},
            {"brightness", ";1;-100,100,1"},
            {"Contrast", ";1;-100,100,0"}};
}

// The default format list includes upper-case MJPG, which cameraFormats shows the page needs
// before it starts a camera. Callers pass other lists to see the device refused.
QMap<QString, QString> cameraBase(const QString& formats = ";MJPG;YUYV")
{
    return {{"format", formats}, {"resolution", ";640x480;800x600;1280x720"}};
}

// Gathers the objectName of each combo box or slider that is a direct child of an option row, in
// row order. A row with neither adds no name, so the count can differ from the number of rows.
QStringList rowNames(const ScanForm_ZVR& page)
{
    QStringList names;
    for (const QPointer<QWidget>& row : page.vecsonParWidget) {
        for (QObject* child : row->children()) {
            if (qobject_cast<QComboBox*>(child) || qobject_cast<LSlider*>(child)) {
                names << child->objectName();
            }
        }
    }
    return names;
}

// The row must exist. findChild searches recursively and returns the first LLabel it meets, which
// is taken as the row's caption.
QString rowLabel(const ScanForm_ZVR& page, int row)
{
    return page.vecsonParWidget.at(row)->findChild<LLabel*>()->text();
}

// What a row's label and control need of its height.
int needed(const QWidget* row)
{
    // The minimum height of the row's layout is what its label and control need together. Size
    // checks compare a row against the larger of this and the size mode's row height.
    return row->layout()->minimumSize().height();
}

QImage iconImage(const QIcon& icon)
{
    // Both icons are rendered at 16x16 and converted to ARGB32, so two icons compare pixel by
    // pixel even if their sources differ in format.
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Frames as the camera library hands them over, from a thread of its own.
void sendFrames(int count, int w, int h, int firstRed)
{
    // The thread stands in for the camera library's capture thread. ReceiveImage is therefore
    // called off the GUI thread. Joining before returning means every frame has been handed over
    // when sendFrames returns, while the GUI thread has not yet run its event loop.
    std::thread camera([=] {
        // Three bytes per pixel. For example, 64x48 gives 9216 bytes, filled in red, green, blue
        // order.
        std::vector<unsigned char> data(size_t(w * h * 3));
        for (int i = 0; i < count; ++i) {
            for (size_t p = 0; p < data.size(); p += 3) {
                // The red byte rises by one for each frame, so a check can tell which frame was
                // presented. A burst of 40 starting at 10 runs from 10 to 49.
                data[p] = uchar(firstRed + i);
                data[p + 1] = 20;
                data[p + 2] = 30;
            }
            ScanForm_ZVR::ReceiveImage(data.data(), int(data.size()), w, h, 0);
        }
    });
    camera.join();
}

} // namespace

// Qt Test suite: each private slot is a test function, each *_data slot supplies the rows of the
// function of the same name, and init and cleanup run around every test function.
class TestScanForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void resourcesResolve();
    void showPage_data();
    void showPage();
    void sizeModes_data();
    void sizeModes();
    void sizeModeFollowsOnlyAfterTheFirstBuild();
    void themes_data();
    void themes();
    void captureButtonFollowsTheAccent();
    void previewToolsNameThemselves();
    void toolBandNeverOverlaps_data();
    void toolBandNeverOverlaps();

    void refusesADeviceThatIsNotIdle();
    void cameraFormats_data();
    void cameraFormats();
    void cameraResolution_data();
    void cameraResolution();
    void cameraStartFailures_data();
    void cameraStartFailures();
    void busyCameraAfterAScanner_data();
    void busyCameraAfterAScanner();
    void silentCameraIsTold_data();
    void silentCameraIsTold();

    void scannerColumn();
    void scannerResolutionRule_data();
    void scannerResolutionRule();
    void storedChoices();
    void writers_data();
    void writers();
    void sourceChangeRebuildsTheColumn();
    void missingParameterFileStartsFromDefaults();
    void longOptionListScrolls();
    void cameraResolutionChangeRestartsTheVideo();

    void framesLandOnTheGuiThread();
    void burstLeavesOneFrameWaiting();
    void badFramesAreDropped();
    void rotation();
    void zoom();
    void cropToolCycle();
    void releaseStopsTheCamera();
    void hiddenPageStopsThePreview();

    void scanRequestAndFinish();
    void destroyedPageStopsTheCamera();
    void screenshots_data();
    void screenshots();

private:
    // A fresh temporary directory for each test, holding the parameter files. Replacing it in init
    // deletes the previous one together with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The scan folder prepareHome sets up; capture attempts name their target file inside it.
    QString m_scanFolder;
    // Built lazily by page() and destroyed in cleanup, so each test function starts from a new
    // page.
    std::unique_ptr<ScanForm_ZVR> m_page;
    // For example, config("cam") gives "<temporary dir>/cam.ini".
    QString config(const QString& name) const { return m_dir->path() + "/" + name + ".ini"; }
    ScanForm_ZVR& page();
    // Returns once the page has presented at least one frame, or once the guard period has run out
    // with a recorded failure.
    void openCamera(const QString& configPath);
    // A running camera whose frames the test sends itself.
    void openSilentCamera();
};

void TestScanForm::initTestCase()
{
    // Registering the type by name lets signals that carry DeviceInfoData be queued and recorded.
    qRegisterMetaType<DeviceInfoData>("DeviceInfoData");
}

void TestScanForm::init()
{
    // Everything a test may change is reset here: the home, the virtual camera's behaviour, the
    // theme, the size mode and the page mode. The next test then does not inherit them.
    m_dir = std::make_unique<QTemporaryDir>();
    m_scanFolder = prepareHome(*m_dir);
    useVirtualCamera();
    LGuiApplicationHelper::instance()->setThemeType(LGuiApplicationHelper::LightType);
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
    // screenshots also resets this at its end, but a failed check returns before that line, so it
    // is reset here as well.
    ScanForm_ZVR::ScanFormZVRMode = 0;
}

void TestScanForm::cleanup()
{
    // The page goes before the capture is stopped, so a camera left running by one test cannot
    // feed the next one.
    m_page.reset();
    Cam_CameraCaptureStop();
}

ScanForm_ZVR& TestScanForm::page()
{
    // Built only once per test function; every later call returns the same page.
    if (!m_page) {
        m_page = std::make_unique<ScanForm_ZVR>();
        // QVERIFY returns from the function it sits in, and page() returns a value, so the checks
        // live in lambdas called at once. A failure there is recorded, and the page is still
        // returned.
        [this] { QVERIFY(paginortest::setNoFrameNotice(m_page.get(), PAGINOR_GUARD_MS)); }();
        // A fixed size, so the measured widget sizes are the same on every run;
        // toolBandNeverOverlaps narrows it later.
        m_page->resize(1100, 760);
        m_page->show();
        [this] { QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), PAGINOR_GUARD_MS)); }();
    }
    return *m_page;
}

void TestScanForm::openCamera(const QString& configPath)
{
    // Each call to page() returns the same page, so the device and the frame count below belong to
    // one widget.
    page().slotSetDeviceInfo(cameraDevice(configPath));
    QTRY_VERIFY_WITH_TIMEOUT(page().presentedFrameCount() > 0, PAGINOR_GUARD_MS);
}

void TestScanForm::openSilentCamera()
{
    // The virtual camera is started in a mode that delivers no frames, so the only pictures are
    // the ones sendFrames hands over.
    useVirtualCamera("page", "noframes");
    page().slotSetDeviceInfo(cameraDevice(writeParameterFile(config("silent"), cameraBase())));
    // No picture yet confirms the camera sent nothing of its own.
    QVERIFY(!_g_image);
}

void TestScanForm::resourcesResolve()
{
    // Fourteen fixed paths, plus a light and a _dark icon for each of the six preview tools, make
    // 26 files in all.
    const QStringList paths = {
        ":/img/scanpage_scan.svg",          ":/img/scanpage_code.svg",       ":/img/scanpage_id.svg",
        ":/img/scanpage_ocr.svg",           ":/img/scanpage_scan_night.svg", ":/img/scanpage_code_night.svg",
        ":/img/scanpage_id_night.svg",      ":/img/scanpage_ocr_night.svg",  ":/img/scanpage_scan_light.svg",
        ":/img/scanpage_scantip.svg",       ":/img/title/scan_new.svg",      ":/img/title/scanSetPath.svg",
        ":/img/title/scanSetPath_dark.svg", ":/img/dialogWarnIcon.svg",
    };
    QStringList all = paths;
    for (const char* tool : {"1t1", "zoomin", "zoomout", "rotateleft", "rotateright", "cut"}) {
        all << QStringLiteral(":/img/camera/%1.svg").arg(tool)
            << QStringLiteral(":/img/camera/%1_dark.svg").arg(tool);
    }
    for (const QString& path : all) {
        // QSvgRenderer reports invalid for a resource path that is missing or cannot be parsed;
        // the failure message names the path.
        QSvgRenderer renderer(path);
        QVERIFY2(renderer.isValid(), qPrintable(path));
    }
}

void TestScanForm::showPage_data()
{
    // Each row shows page "before" first and then "index". Only indexes 2 and 3 bring up the tip
    // page, and they hide or show the scanning widget. Indexes 0, 1 and -1 leave the scanning
    // widget as the previous call set it.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("tipPage");
    QTest::addColumn<bool>("scanningShown");
    QTest::newRow("2 hides Scanning") << 3 << 2 << true << false;
    QTest::newRow("3 shows Scanning") << 2 << 3 << true << true;
    QTest::newRow("0 leaves Scanning shown") << 3 << 0 << false << true;
    QTest::newRow("0 leaves Scanning hidden") << 2 << 0 << false << false;
    QTest::newRow("1 is the live preview") << 3 << 1 << false << true;
    QTest::newRow("-1 is the live preview") << 2 << -1 << false << false;
}

void TestScanForm::showPage()
{
    QFETCH(int, before);
    QFETCH(int, index);
    QFETCH(bool, tipPage);
    QFETCH(bool, scanningShown);
    page().slotShowPage(before);
    page().slotShowPage(index);
    QCOMPARE(page().previewSLayout->currentWidget() == page().scanTipWidget, tipPage);
    // isHidden reflects the widget's own flag and ignores whether its ancestors are shown.
    QCOMPARE(!page().scanningWidget->isHidden(), scanningShown);
}

void TestScanForm::sizeModes_data()
{
    // Mode 0 is normal and 1 is compact. The columns give the expected tool-button side,
    // capture-button size, tool-bar size and option-row height.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("tool");
    QTest::addColumn<QSize>("camera");
    QTest::addColumn<QSize>("toolBar");
    QTest::addColumn<int>("row");
    QTest::newRow("normal") << 0 << 40 << QSize(80, 60) << QSize(390, 70) << 48;
    QTest::newRow("compact") << 1 << 24 << QSize(60, 44) << QSize(374, 54) << 38;
}

void TestScanForm::sizeModes()
{
    QFETCH(int, mode);
    QFETCH(int, tool);
    QFETCH(QSize, camera);
    QFETCH(QSize, toolBar);
    QFETCH(int, row);
    const QString path = writeParameterFile(config("cam"), cameraBase());
    openCamera(path);
    // The mode is applied after the camera's column has been built, so rows built in normal mode
    // must follow it.
    page().SizeMode(mode);
    QCOMPARE(page().zoomInBtn->size(), QSize(tool, tool));
    QCOMPARE(page().scan_CameraBtn->size(), camera);
    QCOMPARE(page().toolBarWidget->size(), toolBar);
    // Each row the mode's height, unless its control needs more (a box under
    // its label).
    QCOMPARE(page().formatWidget->height(), std::max(row, needed(page().formatWidget)));
    QCOMPARE(page().colorModeWidget->height(), std::max(row, needed(page().colorModeWidget)));
    // The option rows are checked against the mode's height alone, with no allowance for their
    // content.
    for (const QPointer<QWidget>& r : page().vecsonParWidget) {
        QCOMPARE(r->height(), row);
    }
    QCOMPARE(page().repairWidget->height(), row);
    // The scanner button's height is 24 in compact mode and 36 in normal mode.
    QCOMPARE(page().scan_ScannerBtn->height(), mode ? 24 : 36);
}

void TestScanForm::sizeModeFollowsOnlyAfterTheFirstBuild()
{
    // With no device set, a change of size mode leaves the zoom button at its normal 40.
    page();
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::CompactMode);
    QCOMPARE(page().zoomInBtn->width(), 40);
    // Normal mode is restored before the scanner is set, so the column is built at normal sizes.
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);

    const QString path = writeParameterFile(config("scanner"), scannerBase());
    page().slotSetDeviceInfo(scannerDevice(path));
    QCOMPARE(page().zoomInBtn->width(), 40);
    // Row 1's normal height is kept, to show that the switch below leaves that row unchanged.
    const int laterRow = page().vecsonParWidget.at(1)->height();
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::CompactMode);
    QCOMPARE(page().zoomInBtn->width(), 24);
    // A scanner's first row follows, as high as its range needs (value above,
    // ticks below), more than a compact row; the later rows keep their build
    // heights.
    QVERIFY(needed(page().vecsonParWidget.at(0)) > 38);
    QCOMPARE(page().vecsonParWidget.at(0)->height(), needed(page().vecsonParWidget.at(0)));
    QCOMPARE(page().vecsonParWidget.at(1)->height(), laterRow);
}

void TestScanForm::themes_data()
{
    // Each row gives the expected band stylesheet, tool-button icon and tool-button stylesheet for
    // its theme.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("toolIcon");
    QTest::addColumn<QString>("toolStyle");
    QTest::newRow("light") << false << "background-color:rgb(249,249,249);"
                           << ":/img/camera/zoomin.svg"
                           << "QToolButton{background-color: white;border: none;border-radius: 8px;}";
    QTest::newRow("dark") << true << "background-color:rgb(38,38,38);"
                          << ":/img/camera/zoomin_dark.svg"
                          << "QToolButton{background-color: rgb(50,50,50);border: none;border-radius: 8px;}";
}

void TestScanForm::themes()
{
    QFETCH(bool, dark);
    QFETCH(QString, band);
    QFETCH(QString, toolIcon);
    QFETCH(QString, toolStyle);
    const QString path = writeParameterFile(config("scanner"), scannerBase());
    page().slotSetDeviceInfo(scannerDevice(path));
    // The theme signal alone restyles the page.
    LGuiApplicationHelper::instance()->setThemeType(dark ? LGuiApplicationHelper::DarkType
                                                         : LGuiApplicationHelper::LightType);
    // The slot is called with the theme the helper now reports, exactly as a theme signal would
    // deliver it.
    page().slotThemeTypeChanged(LGuiApplicationHelper::instance()->themeType());
    QCOMPARE(page().isDarkType(), dark);
    QCOMPARE(page().leftNullLbl->styleSheet(), band);
    QCOMPARE(page().lblBottomBackground->styleSheet(), band);
    QCOMPARE(page().lblTabBackground->styleSheet(), "QLabel{" + band + "}");
    QCOMPARE(page().zoomInBtn->styleSheet(), toolStyle);
    QCOMPARE(iconImage(page().zoomInBtn->icon()), iconImage(QIcon(toolIcon)));
    // A press tints the icon with the accent colour; the release restores it.
    page().toolBarWidget->show();
    QTest::mousePress(page().zoomInBtn, Qt::LeftButton);
    QVERIFY(iconImage(page().zoomInBtn->icon()) != iconImage(QIcon(toolIcon)));
    QTest::mouseRelease(page().zoomInBtn, Qt::LeftButton);
    QCOMPARE(iconImage(page().zoomInBtn->icon()), iconImage(QIcon(toolIcon)));
}

void TestScanForm::captureButtonFollowsTheAccent()
{
    page();
    // The accent in effect before the test is kept, so it can be restored afterwards.
    const QColor before = LGuiApplicationHelper::instance()->accentColor();
    LGuiApplicationHelper::instance()->setAccentColor(QColor("#d03030"));
    // Repainting first lets the button pick up the new accent before its stylesheet is read.
    page().scan_CameraBtn->repaint();
    // The expected colour is the Highlight of the palette the page actually gets, not the literal
    // red that was set.
    const QColor accent = LApplicationHelper::instance()->palette(&page()).color(QPalette::Highlight);
    const QString sheet = page().scan_CameraBtn->styleSheet();
    // The accent is restored before any check, because a failing check returns early and would
    // otherwise leave the red accent for later tests.
    LGuiApplicationHelper::instance()->setAccentColor(before);
    QVERIFY2(sheet.contains("background-color:" + accent.name() + ";}"), qPrintable(sheet));
    // Hover and pressed are the accent moved by +10 and -20 in the third adjustment that
    // adjustColor takes.
    const QColor hover = LGuiApplicationHelper::adjustColor(accent, 0, 0, 10, 0, 0, 0, 0);
    const QColor pressed = LGuiApplicationHelper::adjustColor(accent, 0, 0, -20, 0, 0, 0, 0);
    QVERIFY(sheet.contains("QPushButton:hover{background-color:" + hover.name() + ";}"));
    QVERIFY(sheet.contains("QPushButton:pressed{background-color:" + pressed.name() + ";}"));
    QVERIFY(sheet.startsWith("QPushButton{border-radius:18px;padding:2px 4px;"));
}

void TestScanForm::previewToolsNameThemselves()
{
    // Each preview tool paired with the tooltip it must carry.
    const QList<QPair<LToolButton*, QString>> tools = {
        {page().oneToOneBtn, "Fit"},
        {page().zoomInBtn, "Zoom in"},
        {page().zoomOutBtn, "Zoom out"},
        {page().rotateLeftBtn, "Rotate left"},
        {page().rotateRightBtn, "Rotate right"},
        {page().cropCutBtn, "Crop"},
    };
    for (const auto& tool : tools) {
        QCOMPARE(tool.first->toolTip(), tool.second);
    }
}

void TestScanForm::toolBandNeverOverlaps_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("mode");
    // Five widths in each of two modes make ten rows, tagged for example "686 compact".
    for (const int width : {686, 768, 800, 891, 1366}) {
        for (const int mode : {0, 1}) {
            QTest::addRow("%d %s", width, mode ? "compact" : "normal") << width << mode;
        }
    }
}

void TestScanForm::toolBandNeverOverlaps()
{
    QFETCH(int, width);
    QFETCH(int, mode);
    openCamera(writeParameterFile(config("cam"), cameraBase()));
    // The size mode is set before the narrowing resize, so the layout is measured in that mode.
    page().SizeMode(mode);
    // The page spans the main window, which can be as narrow as this.
    page().resize(width, 450);
    // Lets the resize and its relayout take effect before any geometry is read.
    QApplication::processEvents();
    const QList<QWidget*> controls = {page().oneToOneBtn,   page().zoomInBtn,      page().zoomOutBtn,
                                      page().rotateLeftBtn, page().rotateRightBtn, page().cropCutBtn,
                                      page().scan_CameraBtn};
    // The page's actual height is used rather than 450, because the resize is bounded by the
    // page's minimum size.
    const QRect visible(0, 0, width, page().height());
    QList<QRect> rects;
    for (QWidget* w : controls) {
        QVERIFY(w->isVisible());
        // The control's rectangle in page coordinates, found by mapping its top-left corner up to
        // the page.
        const QRect r(w->mapTo(&page(), QPoint(0, 0)), w->size());
        QVERIFY2(visible.contains(r), qPrintable(w->objectName() + " lies beyond the page"));
        // Not cut by the bar it sits in either.
        for (QWidget* holder = w->parentWidget(); holder && holder != &page();
             holder = holder->parentWidget()) {
            const QRect inPage(holder->mapTo(&page(), QPoint(0, 0)), holder->size());
            QVERIFY2(inPage.contains(r), qPrintable(w->objectName() + " is cut by its holder"));
        }
        rects << r;
    }
    // Each pair is checked once: seven controls give 21 pairs.
    for (int i = 0; i < rects.size(); ++i) {
        for (int j = i + 1; j < rects.size(); ++j) {
            QVERIFY2(!rects.at(i).intersects(rects.at(j)),
                     qPrintable(controls.at(i)->objectName() + " covers " + controls.at(j)->objectName()));
        }
    }
    // Where the page has room the bar keeps its full width.
    if (width >= 1366) {
        // Matches the tool-bar widths that sizeModes expects, 390 in normal mode and 374 in
        // compact mode.
        QCOMPARE(page().toolBarWidget->width(), mode ? 374 : 390);
    }
}

void TestScanForm::refusesADeviceThatIsNotIdle()
{
    // Collects the texts of the dialogs opened while it exists, for comparison below.
    DialogLog dialogs;
    PageSignals signals_(&page());
    const QString first = writeParameterFile(config("scanner"), scannerBase());
    page().slotSetDeviceInfo(scannerDevice(first));
    DeviceInfoData absent = cameraDevice(writeParameterFile(config("cam"), cameraBase()));
    // Status 2 on the camera makes it the device the page must turn down.
    absent.status = 2;
    page().slotSetDeviceInfo(absent);
    QCOMPARE(dialogs.messages, QStringList{"The scanner is not connected, please select another one"});
    QCOMPARE(signals_.events, QStringList{"backToDeviceList"});
    // The refused device does not replace the scanner that was already set.
    QCOMPARE(page().deviceInfo().config, first);
    QVERIFY(!page().scan_ScannerBtn->isEnabled());
}

void TestScanForm::cameraFormats_data()
{
    // Only an exact upper-case MJPG is accepted; lower case and an empty list are refused.
    QTest::addColumn<QString>("formats");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("YUYV only") << ";YUYV" << false;
    QTest::newRow("YUYV and MJPG") << ";YUYV;MJPG" << true;
    QTest::newRow("mjpg in lower case") << ";mjpg;YUYV" << false;
    QTest::newRow("none stored") << "" << false;
}

void TestScanForm::cameraFormats()
{
    QFETCH(QString, formats);
    QFETCH(bool, accepted);
    PageSignals signals_(&page());
    const QString path = writeParameterFile(config("cam"), cameraBase(formats));
    page().slotSetDeviceInfo(cameraDevice(path));
    if (accepted) {
        QTRY_VERIFY_WITH_TIMEOUT(page().presentedFrameCount() > 0, PAGINOR_GUARD_MS);
        QVERIFY(page().scan_CameraBtn->isEnabled());
        QVERIFY(signals_.events.isEmpty());
    } else {
        QCOMPARE(signals_.events,
                 (QStringList{"showMainWindow", "toolTip:1:Unable to scan with the unsupported device:1"}));
        // No camera was started: a capture call finds none.
        char buffer[MORVIK_PATH_SIZE] = "/tmp/x.jpg";
        QCOMPARE(Cam_CameraCaptureFile(0, buffer, IMAGEPARAM{}), long(MORVIK_FAILED));
    }
    // The column is built either way.
    QVERIFY(page().formatWidget);
    QVERIFY(page().colorModeWidget);
}

void TestScanForm::cameraResolution_data()
{
    // Rows give the offered list, the stored choice and the frame size expected. With nothing
    // stored the last offered size is used; a stored size without an "x", or an empty list, falls
    // back to 640x480.
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("the last offered") << ";640x480;1280x720"
                                      << "" << QSize(1280, 720);
    QTest::newRow("none offered") << ""
                                  << "" << QSize(640, 480);
    QTest::newRow("the stored one") << ";640x480;1280x720"
                                    << "800x600" << QSize(800, 600);
    QTest::newRow("stored without x") << ";640x480;1280x720"
                                      << "800*600" << QSize(640, 480);
}

void TestScanForm::cameraResolution()
{
    QFETCH(QString, offered);
    QFETCH(QString, chosen);
    QFETCH(QSize, frame);
    QMap<QString, QString> imgset;
    // The format is stored only alongside a chosen resolution, so in rows with no choice the file
    // has no imgset values at all.
    if (!chosen.isEmpty()) {
        imgset.insert("resolution", chosen);
        imgset.insert("format", "YUYV");
    }
    const QString path =
        writeParameterFile(config("cam"), {{"format", ";MJPG;YUYV"}, {"resolution", offered}}, imgset);
    openCamera(path);
    QVERIFY(_g_image);
    QCOMPARE(_g_image->size(), frame);
}

void TestScanForm::cameraStartFailures_data()
{
    // A failure code given to the virtual camera's start. -1 is reported as error 7, and 7 as
    // itself; both open a dialog and return to the device list. 5 gives only a notice and no
    // dialog.
    QTest::addColumn<QByteArray>("failure");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("0 starts") << QByteArray() << QStringList{} << QStringList{};
    QTest::newRow("-1 is told as 7") << QByteArray("start:-1") << QStringList{"Scan failed, error:7"}
                                     << QStringList{"backToDeviceList"};
    QTest::newRow("7") << QByteArray("start:7") << QStringList{"Scan failed, error:7"}
                       << QStringList{"backToDeviceList"};
    QTest::newRow("5 is a notice") << QByteArray("start:5") << QStringList{}
                                   << QStringList{"toolTip:1:Scan failed, error:5:0"};
}

void TestScanForm::cameraStartFailures()
{
    QFETCH(QByteArray, failure);
    QFETCH(QStringList, dialogs);
    QFETCH(QStringList, events);
    useVirtualCamera("page", failure);
    DialogLog log;
    PageSignals signals_(&page());
    // The stored "png" checks afterwards that releasing after a refused start keeps the file's
    // choice.
    const QString path = writeParameterFile(config("cam"), cameraBase(), {{"imgFormat", "png"}});
    page().slotSetDeviceInfo(cameraDevice(path));
    QCOMPARE(log.messages, dialogs);
    QCOMPARE(signals_.events, events);
    if (failure.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(page().presentedFrameCount() > 0, PAGINOR_GUARD_MS);
        QVERIFY(page().toolBarWidget->isEnabled());
    } else {
        // A refused start leaves no picture.
        QVERIFY(!_g_image);
        QVERIFY(!page().scan_CameraBtn->isEnabled() || !_g_image);
    }
    // The release after a refused start writes the choices and leaves the column usable.
    QVERIFY(page().rightParWidget->isEnabled());
    QCOMPARE(stored(path, "imgFormat"), QStringLiteral("png"));
}

void TestScanForm::busyCameraAfterAScanner_data()
{
    QTest::addColumn<QByteArray>("failure");
    QTest::newRow("-1") << QByteArray("start:-1");
    QTest::newRow("7") << QByteArray("start:7");
}

// The page still shows the scanner's column when the camera refuses to
// start: the camera's file keeps its own choices, the scanner's keeps its.
void TestScanForm::busyCameraAfterAScanner()
{
    QFETCH(QByteArray, failure);
    // The scanner's file holds choices that differ from the camera's below, so any crossing of
    // values between the two files would show.
    const QString scanner =
        writeParameterFile(config("scanner"), scannerBase(),
                           {{"imgFormat", "pdf"}, {"isCut", "2"}, {"docType", "3"}, {"isRepair", "0"}});
    page().slotSetDeviceInfo(scannerDevice(scanner));
    // The scanner is released before the camera is set.
    page().slotUnInitSDK();
    useVirtualCamera("page", failure);
    DialogLog log;
    const QMap<QString, QString> own = {
        {"imgFormat", "png"}, {"isCut", "0"}, {"docType", "1"}, {"isRepair", "1"}};
    const QString camera = writeParameterFile(config("cam"), cameraBase(), own);
    page().slotSetDeviceInfo(cameraDevice(camera));
    QCOMPARE(log.messages, QStringList{"Scan failed, error:7"});
    // QMap iterates in key order; each of the camera's four choices must still be in its own file.
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        QCOMPARE(stored(camera, it.key()), it.value());
    }
    // The scanner's file keeps its own values too.
    QCOMPARE(stored(scanner, "imgFormat"), QStringLiteral("pdf"));
    QCOMPARE(stored(scanner, "isCut"), QStringLiteral("2"));
}

void TestScanForm::silentCameraIsTold_data()
{
    // The virtual camera either runs its video without sending a frame, or sends frames that carry
    // no data.
    QTest::addColumn<QByteArray>("failure");
    QTest::newRow("the video runs, no frame comes") << QByteArray("noframes");
    QTest::newRow("every frame without data") << QByteArray("nullframes");
}

// A camera whose video starts but never gives a picture: the user hears of it
// after a few seconds instead of facing an empty preview.
void TestScanForm::silentCameraIsTold()
{
    QFETCH(QByteArray, failure);
    useVirtualCamera("page", failure);
    // The notice is shortened to 1000 ms, so the wait below can see it.
    QVERIFY(paginortest::setNoFrameNotice(&page(), 1000));
    PageSignals signals_(&page());
    page().slotSetDeviceInfo(cameraDevice(writeParameterFile(config("silent"), cameraBase())));
    // Right after the device is set nothing has been reported; the notice comes only once time has
    // passed.
    QVERIFY(signals_.events.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!signals_.events.isEmpty(), PAGINOR_GUARD_MS);
    // Exactly one notice is expected, even while the wait goes on.
    QCOMPARE(signals_.events.size(), 1);
    QVERIFY2(signals_.events.first().startsWith("toolTip:1:The camera sends no picture:"),
             qPrintable(signals_.events.first()));
    QVERIFY(!_g_image);
    // The capture button is off, and is seen to be off: not in the colour it
    // has when a click captures.
    LSuggestButton* capture = page().scan_CameraBtn;
    QVERIFY(!capture->isEnabled());
    // A point on the button's background, half-way across and four pixels below the top edge.
    const QPoint background(capture->width() / 2, 4);
    const QColor off = capture->grab().toImage().pixelColor(background);
    // The button is enabled only for a grab of its enabled look and then disabled again, so the
    // page's state is unchanged.
    capture->setEnabled(true);
    const QColor on = capture->grab().toImage().pixelColor(background);
    capture->setEnabled(false);
    QCOMPARE(on, LApplicationHelper::instance()->palette(&page()).color(QPalette::Highlight));
    QVERIFY2(off != on, qPrintable(off.name()));
}

void TestScanForm::scannerColumn()
{
    const QString path = writeParameterFile(config("scanner"), scannerBase());
    page().slotSetDeviceInfo(scannerDevice(path));
    // Key order of the file: capitals first.
    QCOMPARE(rowNames(page()), (QStringList{"Contrast", "brightness", "mode", "resolution", "source"}));
    // The page gives mode, resolution and source their own captions; brightness keeps its raw key
    // as its label.
    QCOMPARE(rowLabel(page(), 2), QStringLiteral("Color mode"));
    QCOMPARE(rowLabel(page(), 3), QStringLiteral("Resolution"));
    QCOMPARE(rowLabel(page(), 4), QStringLiteral("Scan mode"));
    QCOMPARE(rowLabel(page(), 1), QStringLiteral("brightness"));

    auto* source = page().findChild<QComboBox*>("source");
    QCOMPARE(source->count(), 3);
    QCOMPARE(source->itemText(1), QStringLiteral("ADF Front"));
    // Sliders are found by their option key, which rowNames shows is also their objectName.
    auto* brightness = page().findChild<LSlider*>("brightness");
    QCOMPARE(brightness->minimum(), -100);
    QCOMPARE(brightness->maximum(), 100);
    QCOMPARE(brightness->value(), 1);
    // Five tick labels: the two ends with three blanks between them.
    QCOMPARE(brightness->belowTicks(), (QStringList{"-100", " ", " ", " ", "100"}));
    QCOMPARE(brightness->tipValue(), QStringLiteral("1"));
    // The values the sliders show are what the scan sends.
    QCOMPARE(stored(path, "brightness"), QStringLiteral("1"));
    QCOMPARE(stored(path, "Contrast"), QStringLiteral("0"));
    // No colour mode box for a scanner; the scanner tip page is shown.
    QVERIFY(!page().colorModeWidget);
    QVERIFY(page().scan_ScannerBtn->isVisibleTo(&page()));
    QVERIFY(!page().toolBarWidget->isVisibleTo(&page()));
    QCOMPARE(page().previewSLayout->currentWidget(), page().scanTipWidget);
    QVERIFY(page().scanningWidget->isHidden());
}

void TestScanForm::scannerResolutionRule_data()
{
    // The page picks the smallest value. It writes that value only when it is not the first one
    // offered; an empty expected value means nothing was written. "auto" reads as 0, the smallest,
    // and is first, so nothing is written. Of 300;100;100 the first 100, at position 1, is chosen
    // and written.
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("written");
    QTest::newRow("smallest later") << ";2;300;150;600"
                                    << "150"
                                    << "150";
    QTest::newRow("smallest first") << ";2;150;300;600"
                                    << "150"
                                    << "";
    QTest::newRow("first of equal ones") << ";2;300;100;100"
                                         << "100"
                                         << "100";
    QTest::newRow("first reads as 0") << ";3;auto;150;300"
                                      << "auto"
                                      << "";
}

void TestScanForm::scannerResolutionRule()
{
    QFETCH(QString, values);
    QFETCH(QString, selected);
    QFETCH(QString, written);
    // A file with the resolution option alone, so no other option affects the choice.
    const QString path = writeParameterFile(config("scanner"), {{"resolution", values}});
    page().slotSetDeviceInfo(scannerDevice(path));
    auto* box = page().findChild<QComboBox*>("resolution");
    QCOMPARE(box->currentText(), selected);
    QCOMPARE(stored(path, "resolution"), written);
}

void TestScanForm::storedChoices()
{
    // Each stored value is either outside what the control offers (docType 7, isCut 5) or a plain
    // choice. isRepair 0 shows as a ticked box, and a tick is written back as 0.
    const QString path = writeParameterFile(config("cam"), cameraBase(),
                                            {{"docType", "7"},
                                             {"isCut", "5"},
                                             {"isRepair", "0"},
                                             {"imgType", "2"},
                                             {"imgFormat", "tif"},
                                             {"resolution", "800x600"}});
    openCamera(path);
    // A position outside the list selects the first entry; nothing invalid is written.
    QCOMPARE(page().docTypeCBB->currentIndex(), 0);
    // isCut 5 ticks the single-crop button, while cropMode still reports the stored 5.
    QVERIFY(page().singleCutrbBtn->isChecked());
    QCOMPARE(page().cropMode(), 5);
    QVERIFY(page().repairCKB->isChecked());
    QCOMPARE(page().imgTypeCBB->currentIndex(), 2);
    QCOMPARE(page().imgFormatCBB->currentText(), QStringLiteral("tif"));
    QCOMPARE(page().findChild<QComboBox*>("resolution")->currentText(), QStringLiteral("800x600"));
    // Writes the controls' states back to the file. The out-of-range values become what the
    // controls show: docType 0 and isCut 1.
    page().GetDevicePar(0);
    QCOMPARE(stored(path, "docType"), QStringLiteral("0"));
    QCOMPARE(stored(path, "isCut"), QStringLiteral("1"));
    QCOMPARE(stored(path, "isRepair"), QStringLiteral("0"));
    QCOMPARE(stored(path, "imgType"), QStringLiteral("2"));
}

void TestScanForm::writers_data()
{
    // The value is an index for combo boxes, a position for sliders, and unused for the buttons
    // that are clicked.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("image format") << "imgFormatCBB" << 3 << "imgFormat"
                                  << "png";
    QTest::newRow("optimisation") << "docTypeCBB" << 4 << "docType"
                                  << "4";
    // Clicking the repair box ticks it, and a ticked box is written as "0".
    QTest::newRow("repair ticked") << "repairCKB" << 1 << "isRepair"
                                   << "0";
    QTest::newRow("several areas") << "mulCutrbBtn" << 1 << "isCut"
                                   << "2";
    QTest::newRow("no crop") << "noCutrbBtn" << 1 << "isCut"
                             << "0";
    // For the option rows, the index picks from the list in file order: mode index 1 is Gray, and
    // resolution index 2 is 600 of 300;150;600.
    QTest::newRow("list option") << "mode" << 1 << "mode"
                                 << "Gray";
    QTest::newRow("range option") << "brightness" << 50 << "brightness"
                                  << "50";
    QTest::newRow("resolution") << "resolution" << 2 << "resolution"
                                << "600";
}

void TestScanForm::writers()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // isCut 1 starts with single crop, so clicking "no crop" is a change, and the optimisation box
    // starts enabled, so disabling it can be seen.
    const QString path = writeParameterFile(config("scanner"), scannerBase(), {{"isCut", "1"}});
    page().slotSetDeviceInfo(scannerDevice(path));
    if (control == "imgFormatCBB") {
        page().imgFormatCBB->setCurrentIndex(value);
    } else if (control == "docTypeCBB") {
        page().docTypeCBB->setCurrentIndex(value);
    } else if (control == "repairCKB") {
        page().repairCKB->click();
    } else if (control == "mulCutrbBtn") {
        page().mulCutrbBtn->click();
    } else if (control == "noCutrbBtn") {
        page().noCutrbBtn->click();
        QVERIFY(!page().docTypeCBB->isEnabled());
    } else if (auto* slider = page().findChild<LSlider*>(control)) {
        slider->setValue(value);
        QCOMPARE(slider->tipValue(), QString::number(value));
    } else {
        page().findChild<QComboBox*>(control)->setCurrentIndex(value);
    }
    QCOMPARE(stored(path, key), expected);
}

void TestScanForm::sourceChangeRebuildsTheColumn()
{
    const QString path = writeParameterFile(config("scanner"), scannerBase());
    page().slotSetDeviceInfo(scannerDevice(path));
    QPointer<QComboBox> before = page().findChild<QComboBox*>("source");
    QPointer<QComboBox> formatBefore = page().imgFormatCBB.data();
    // Compact mode is set before the change, to show that the rebuild keeps the build sizes
    // instead of following the mode.
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::CompactMode);
    // Choosing ADF Duplex writes both the source and its position, "Index" 2, and replaces the
    // whole column, the image format box included.
    before->setCurrentIndex(2);
    QCOMPARE(stored(path, "source"), QStringLiteral("ADF Duplex"));
    QCOMPARE(stored(path, "Index"), QStringLiteral("2"));
    auto* after = page().findChild<QComboBox*>("source");
    QVERIFY(after && after != before);
    QCOMPARE(after->currentIndex(), 2);
    QVERIFY(page().imgFormatCBB != formatBefore);
    // The old controls go once the signal that rebuilt the column has returned.
    QTRY_VERIFY_WITH_TIMEOUT(before.isNull(), PAGINOR_GUARD_MS);
    QVERIFY(formatBefore.isNull());
    QCOMPARE(rowNames(page()).size(), 5);
    // The rebuild keeps the build sizes, also in compact mode: a list row 48
    // high, a range row as high as its tick labels need.
    QCOMPARE(page().vecsonParWidget.at(2)->maximumHeight(), 48);
    QCOMPARE(page().vecsonParWidget.at(0)->maximumHeight(), needed(page().vecsonParWidget.at(0)));
}

void TestScanForm::missingParameterFileStartsFromDefaults()
{
    const QString first = writeParameterFile(config("scanner"), scannerBase(),
                                             {{"imgFormat", "png"}, {"isCut", "2"}, {"docType", "3"}});
    page().slotSetDeviceInfo(scannerDevice(first));
    QCOMPARE(page().imgFormatCBB->currentText(), QStringLiteral("png"));

    // A parameter file that was never written. The page must start from its defaults and create
    // the file with them.
    const QString missing = config("never-discovered");
    QVERIFY(!QFile::exists(missing));
    page().slotSetDeviceInfo(scannerDevice(missing));
    // No option rows come from a file that does not exist.
    QVERIFY(page().vecsonParWidget.isEmpty());
    QCOMPARE(page().imgFormatCBB->currentText(), QStringLiteral("jpg"));
    QVERIFY(page().noCutrbBtn->isChecked());
    QCOMPARE(stored(missing, "imgFormat"), QStringLiteral("jpg"));
    QCOMPARE(stored(missing, "isCut"), QStringLiteral("0"));
    QCOMPARE(stored(missing, "docType"), QStringLiteral("0"));
    QCOMPARE(stored(missing, "isRepair"), QStringLiteral("1"));
    // The first device keeps its own choices.
    QCOMPARE(stored(first, "imgFormat"), QStringLiteral("png"));
}

void TestScanForm::longOptionListScrolls()
{
    QMap<QString, QString> base = scannerBase();
    for (int i = 0; i < 20; ++i) {
        // Twenty extra list options, "option-00" to "option-19". The zero padding keeps their key
        // order numeric, and 25 rows overflow the column.
        base.insert(QStringLiteral("option-%1").arg(i, 2, 10, QLatin1Char('0')), ";3;one;two");
    }
    const QString path = writeParameterFile(config("scanner"), base);
    page().slotSetDeviceInfo(scannerDevice(path));
    auto* scroll = page().findChild<QScrollArea*>();
    QVERIFY(scroll);
    // The scroll bar gets a range only after the layout settles, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(scroll->verticalScrollBar()->maximum() > 0, PAGINOR_GUARD_MS);
    // A picture is saved only when the environment names a binary directory.
    const QString dir = QString::fromLocal8Bit(qgetenv("PAGINOR_BIN_DIR"));
    if (!dir.isEmpty()) {
        QDir().mkpath(dir + "/../scanform-screens");
        page().grab().save(dir + "/../scanform-screens/scanner-long-list.png");
    }
}

void TestScanForm::cameraResolutionChangeRestartsTheVideo()
{
    const QString path = writeParameterFile(config("cam"), cameraBase(), {{"resolution", "1280x720"}});
    openCamera(path);
    QCOMPARE(_g_image->size(), QSize(1280, 720));
    auto* box = page().findChild<QComboBox*>("resolution");
    // Index 0 is 640x480, the first size offered.
    box->setCurrentIndex(0);
    QCOMPARE(stored(path, "resolution"), QStringLiteral("640x480"));
    // The preview is empty and the capture button off until the new video's first frame.
    QVERIFY(!_g_image);
    QVERIFY(!page().scan_CameraBtn->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(_g_image && _g_image->size() == QSize(640, 480), PAGINOR_GUARD_MS);
    QVERIFY(page().scan_CameraBtn->isEnabled());
}

void TestScanForm::framesLandOnTheGuiThread()
{
    openSilentCamera();
    // A count of the frames presented so far, not only a check for a picture, so a single new
    // frame can be seen.
    const int before = page().presentedFrameCount();
    sendFrames(1, 64, 48, 100);
    // The thread has finished, yet no picture has arrived: the frame waits in the GUI thread's
    // queue until events are processed.
    QVERIFY(!_g_image);
    QTRY_COMPARE_WITH_TIMEOUT(page().presentedFrameCount(), before + 1, PAGINOR_GUARD_MS);
    QCOMPARE(_g_image->size(), QSize(64, 48));
    // Red 100, green 20 and blue 30 show that the bytes are read in the order sendFrames wrote
    // them.
    QCOMPARE(_g_image->pixelColor(10, 10), QColor(100, 20, 30));
    QVERIFY(page().scan_CameraBtn->isEnabled());
}

void TestScanForm::burstLeavesOneFrameWaiting()
{
    openSilentCamera();
    const int before = page().presentedFrameCount();
    // The GUI thread is busy (it does not return to its event loop) while the camera sends.
    sendFrames(40, 64, 48, 10);
    // Two rounds of the event loop, after which the count must still have risen by one only.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(page().presentedFrameCount(), before + 1);
    // The frame presented is the last one sent: 10 + 39 = 49.
    QCOMPARE(_g_image->pixelColor(0, 0).red(), 49);
}

void TestScanForm::badFramesAreDropped()
{
    openSilentCamera();
    std::vector<unsigned char> data(64 * 48 * 3, 7);
    // Three bad frames: a buffer one byte short of 64x48x3, a width of 0, and a null data pointer.
    ScanForm_ZVR::ReceiveImage(data.data(), int(data.size()) - 1, 64, 48, 0);
    ScanForm_ZVR::ReceiveImage(data.data(), int(data.size()), 0, 48, 0);
    ScanForm_ZVR::ReceiveImage(nullptr, int(data.size()), 64, 48, 0);
    QCoreApplication::processEvents();
    // This camera sent nothing of its own, so the count starts at 0 and stays there.
    QCOMPARE(page().presentedFrameCount(), 0);
    QVERIFY(!_g_image);
    sendFrames(1, 64, 48, 1);
    QTRY_COMPARE_WITH_TIMEOUT(page().presentedFrameCount(), 1, PAGINOR_GUARD_MS);
    // A null frame leaves the last picture in place.
    ScanForm_ZVR::ReceiveImage(nullptr, 0, 64, 48, 0);
    QCoreApplication::processEvents();
    QVERIFY(_g_image);
}

void TestScanForm::rotation()
{
    openSilentCamera();
    // Turns go in steps of 90 degrees. Four right turns come back to 0, one left turn from 0 gives
    // 270, and two right turns from 270 pass 360 and give 90.
    for (int i = 0; i < 4; ++i) {
        page().rotateRightBtn->click();
    }
    QCOMPARE(page().rotateAngle(), 0);
    page().rotateLeftBtn->click();
    QCOMPARE(page().rotateAngle(), 270);
    page().rotateRightBtn->click();
    page().rotateRightBtn->click();
    QCOMPARE(page().rotateAngle(), 90);
    sendFrames(1, 640, 480, 1);
    QTRY_VERIFY_WITH_TIMEOUT(_g_image, PAGINOR_GUARD_MS);
    const QRect target = page().previewTargetRect();
    // After a quarter turn, the 640x480 frame lies on its side: 480 / 640 = 0.75.
    QCOMPARE(double(target.width()) / target.height(), 0.75);
    // Paints the turned frame once, so the painting path runs with a rotation in place.
    page().repaint();
}

void TestScanForm::zoom()
{
    openSilentCamera();
    sendFrames(1, 640, 480, 1);
    QTRY_VERIFY_WITH_TIMEOUT(_g_image, PAGINOR_GUARD_MS);
    const QRect full = page().previewTargetRect();
    // Nine clicks against a limit of 8: the last click must not go past it.
    for (int i = 0; i < 9; ++i) {
        page().zoomInBtn->click();
    }
    QCOMPARE(page().scaleStep(), 8);
    // At the largest step the target rectangle is the same as at step 0.
    QCOMPARE(page().previewTargetRect(), full);
    page().oneToOneBtn->click();
    QCOMPARE(page().scaleStep(), 0);
    for (int i = 0; i < 3; ++i) {
        page().zoomOutBtn->click();
    }
    // Three zoom-out clicks stop at -2.
    QCOMPARE(page().scaleStep(), -2);
    const QRect small = page().previewTargetRect();
    // The tighter of the two shrinks is 100 pixels.
    QCOMPARE(std::min(full.width() - small.width(), full.height() - small.height()), 100);
    // The picture stays centred in the preview band.
    QCOMPARE(small.center().x() / 2, full.center().x() / 2);
}

void TestScanForm::cropToolCycle()
{
    const QString path = writeParameterFile(config("scanner"), scannerBase(), {{"isCut", "0"}});
    page().slotSetDeviceInfo(scannerDevice(path));
    // With no crop the repair box is disabled; cropping enables it.
    QVERIFY(!page().repairCKB->isEnabled());
    // The crop tool turns crop on as single crop and turns any crop off. From multiple crop (mode
    // 2) it goes back to 0, not to 1.
    page().cropCutBtn->click();
    QCOMPARE(page().cropMode(), 1);
    QVERIFY(page().singleCutrbBtn->isChecked());
    QVERIFY(page().repairCKB->isEnabled());
    QCOMPARE(stored(path, "isCut"), QStringLiteral("1"));
    page().cropCutBtn->click();
    QCOMPARE(page().cropMode(), 0);
    QVERIFY(page().noCutrbBtn->isChecked());
    page().mulCutrbBtn->click();
    QCOMPARE(page().cropMode(), 2);
    page().cropCutBtn->click();
    QCOMPARE(page().cropMode(), 0);
    QVERIFY(page().noCutrbBtn->isChecked());
    // At no crop the optimisation box is disabled, and isCut 0 is written to the file.
    QVERIFY(!page().docTypeCBB->isEnabled());
    QCOMPARE(stored(path, "isCut"), QStringLiteral("0"));
}

void TestScanForm::releaseStopsTheCamera()
{
    const QString path = writeParameterFile(config("cam"), cameraBase());
    openCamera(path);
    // Signals are blocked so the combo box's own handler does not write index 5. The "ofd" in the
    // file therefore shows that the release itself wrote the current choices.
    page().imgFormatCBB->blockSignals(true);
    page().imgFormatCBB->setCurrentIndex(5);
    page().imgFormatCBB->blockSignals(false);
    page().slotUnInitSDK();
    QCOMPARE(stored(path, "imgFormat"), QStringLiteral("ofd"));
    QVERIFY(page().rightParWidget->isEnabled());
    char buffer[MORVIK_PATH_SIZE] = {};
    const QByteArray target = (m_scanFolder + "/after-release.jpg").toUtf8();
    std::memcpy(buffer, target.constData(), size_t(target.size()));
    // After the release no camera is running, so the capture fails.
    QCOMPARE(Cam_CameraCaptureFile(0, buffer, IMAGEPARAM{}), long(MORVIK_FAILED));
    // The last picture stays.
    QVERIFY(_g_image);
}

// Another tab shown over the page: the camera's video stops (the library has
// no frame to capture), and comes back when the page shows again.
void TestScanForm::hiddenPageStopsThePreview()
{
    openCamera(writeParameterFile(config("cam"), cameraBase()));
    char buffer[MORVIK_PATH_SIZE] = {};
    const QByteArray target = (m_scanFolder + "/while-hidden.jpg").toUtf8();
    std::memcpy(buffer, target.constData(), size_t(target.size()));
    // Hiding stops the preview, and a capture while the page is hidden fails.
    page().hide();
    QVERIFY(!page().isPreviewRunning());
    QCOMPARE(Cam_CameraCaptureFile(0, buffer, IMAGEPARAM{}), long(MORVIK_FAILED));

    // The count before showing, so that frames from the restarted video are told apart from the
    // old ones.
    const int frames = page().presentedFrameCount();
    page().show();
    QTRY_VERIFY_WITH_TIMEOUT(page().presentedFrameCount() > frames, PAGINOR_GUARD_MS);
    QVERIFY(page().isPreviewRunning());
    QVERIFY(page().scan_CameraBtn->isEnabled());
}

void TestScanForm::scanRequestAndFinish()
{
    PageSignals signals_(&page());
    const QString path = writeParameterFile(config("scanner"), scannerBase(), {{"isCut", "1"}});
    page().slotSetDeviceInfo(scannerDevice(path));
    // Index 4 is set with signals blocked. The "pdf" in the file then proves that the click wrote
    // the choices before the scan signal left.
    page().imgFormatCBB->blockSignals(true);
    page().imgFormatCBB->setCurrentIndex(4);
    page().imgFormatCBB->blockSignals(false);
    QTest::mouseClick(page().scan_ScannerBtn, Qt::LeftButton);
    // The back button is hidden first, then the scan is asked for, carrying this file's path.
    QCOMPARE(signals_.events, (QStringList{"backBtnVisible:0", "scan"}));
    QCOMPARE(signals_.scans.first().config, path);
    // The choices are in the file before the scan is asked for.
    QCOMPARE(stored(path, "imgFormat"), QStringLiteral("pdf"));
    // While the scan runs, the scan-over flag is clear, the button and the column are disabled,
    // and the tip page shows the scanning widget.
    QVERIFY(!GlobalHelper::bIsScanOver);
    QVERIFY(!page().scan_ScannerBtn->isEnabled());
    QVERIFY(!page().rightParWidget->isEnabled());
    QCOMPARE(page().previewSLayout->currentWidget(), page().scanTipWidget);
    QVERIFY(!page().scanningWidget->isHidden());

    // Finishing the scan sets the flag, shows the back button again and enables the controls.
    // isCut 1 keeps the optimisation box enabled.
    page().slotScanFinished();
    QVERIFY(GlobalHelper::bIsScanOver);
    QCOMPARE(signals_.events.last(), QStringLiteral("backBtnVisible:1"));
    QVERIFY(page().scan_ScannerBtn->isEnabled());
    QVERIFY(page().rightParWidget->isEnabled());
    QVERIFY(page().docTypeCBB->isEnabled());
    // Index 2 hides the scanning widget, as in showPage.
    page().slotShowPage(2);
    QVERIFY(page().scanningWidget->isHidden());
}

void TestScanForm::destroyedPageStopsTheCamera()
{
    const QString path = writeParameterFile(config("cam"), cameraBase());
    openCamera(path);
    // While the page lives, the global page pointer refers to it.
    QCOMPARE(_g_scanForm, m_page.get());
    // Destroying the page must clear both the page pointer and the picture, and stop the camera.
    m_page.reset();
    QVERIFY(!_g_scanForm);
    QVERIFY(!_g_image);
    char buffer[MORVIK_PATH_SIZE] = {};
    const QByteArray target = (m_scanFolder + "/after-close.jpg").toUtf8();
    std::memcpy(buffer, target.constData(), size_t(target.size()));
    QCOMPARE(Cam_CameraCaptureFile(0, buffer, IMAGEPARAM{}), long(MORVIK_FAILED));
    // Frames that still come find no page.
    sendFrames(3, 16, 16, 1);
    QCoreApplication::processEvents();
}

void TestScanForm::screenshots_data()
{
    // Two devices, two themes and two sizes make eight rows, tagged for example
    // "camera-dark-compact".
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("compact");
    for (const bool camera : {true, false}) {
        for (const bool dark : {false, true}) {
            for (const bool compact : {false, true}) {
                QTest::addRow("%s-%s-%s", camera ? "camera" : "scanner", dark ? "dark" : "light",
                              compact ? "compact" : "normal")
                    << camera << dark << compact;
            }
        }
    }
}

// The page as a user sees it, kept beside the build for a look; the checks
// are what a look found wrong once.
void TestScanForm::screenshots()
{
    QFETCH(bool, camera);
    QFETCH(bool, dark);
    QFETCH(bool, compact);
    LGuiApplicationHelper::instance()->setThemeType(dark ? LGuiApplicationHelper::DarkType
                                                         : LGuiApplicationHelper::LightType);
    // The page mode is set before the page is built; it is reset at the end and again in init.
    ScanForm_ZVR::ScanFormZVRMode = compact ? 1 : 0;
    QMap<QString, QString> base = scannerBase();
    // An extra list option in the scanner column only. Its capitalised key sorts before the
    // lower-case ones.
    base.insert("ScanMode", ";3;Simplex;Duplex");
    const QString path = camera ? writeParameterFile(config("cam"), cameraBase(), {{"isCut", "1"}})
                                : writeParameterFile(config("scanner"), base, {{"isCut", "1"}});
    // The application's themed palette with background filling, so the grab shows the theme and
    // not a transparent background.
    page().setPalette(LGuiApplicationHelper::instance()->applicationPalette());
    page().setAutoFillBackground(true);
    if (camera) {
        openCamera(path);
    } else {
        page().slotSetDeviceInfo(scannerDevice(path));
    }
    QCoreApplication::processEvents();
    const QString dir = QString::fromLocal8Bit(qgetenv("PAGINOR_BIN_DIR"));
    if (!dir.isEmpty()) {
        QDir().mkpath(dir + "/../scanform-screens");
        page().grab().save(dir + "/../scanform-screens/" + QString::fromLatin1(QTest::currentDataTag()) +
                           ".png");
    }
    // Every label of the column shows its whole text.
    for (LLabel* label : page().rightParWidget->findChildren<LLabel*>()) {
        QVERIFY2(label->displayedText() == label->text() || label->text().isEmpty(),
                 qPrintable(label->text()));
    }
    ScanForm_ZVR::ScanFormZVRMode = 0;
}

// The toolkit's application, as the program runs: its style and body font
// decide the sizes of the option column.
int main(int argc, char** argv)
{
    LApplication app(argc, argv);
    TestScanForm suite;
    // argc and argv go to qExec as well, so Qt Test's command-line options, such as picking
    // functions or rows, still work.
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_scanform.moc"
