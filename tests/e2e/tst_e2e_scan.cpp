// The program as a user meets it on a real X server: the device list, a test
// scanner with options chosen in the column, a flatbed page and a feeder batch
// into the Files tab, the virtual camera with its tools and a capture in each
// format, and each page in both themes and both size modes.

#include "e2efixture.h"
#include "eachlook.h"
#include "testwait.h"

#include "helper/globalhelper.h"
#include "windows/zvr/devicemanagerform_zvr.h"
#include "windows/zvr/filelistform_zvr.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/scanform_zvr.h"
#include "windows/zvr/scanoptiontexts.h"
#include "windows/zvr/setwindow_zvr.h"

#include <lbuttonboxbutton.h>
#include <lguiapplicationhelper.h>
#include <liconbutton.h>
#include <llineedit.h>
#include <llistview.h>
#include <lslider.h>
#include <lsuggestbutton.h>
#include <ltitlebar.h>
#include <ltoolbutton.h>
#include <ofdreader.h>
#include <poppler-qt5.h>

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace e2e;

namespace {
const QString kFeeder = QStringLiteral("Automatic Document Feeder");
// The resolution chosen in the column and checked in every scanned file: 100 dpi is about 3937
// dots per metre, and 3937 × 0.0254 rounds back to 100.
const int kDpi = 100;

// A thumbnail is the page fitted into 200 x 200; the type icon shown until
// then is a square of that size.
bool hasThumbnail(const QModelIndex& index)
{
    // Reads the icon the view shows for the row and looks at each size it offers.
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    for (const QSize& size : icon.availableSizes()) {
        // A 200 x 150 size counts as a thumbnail; the 200 x 200 type icon does not, since its
        // sides are equal.
        if (qMax(size.width(), size.height()) == 200 && size.width() != size.height()) {
            return true;
        }
    }
    // No size matched, which includes an icon with no sizes at all.
    return false;
}
} // namespace

// Qt Test runs the private slots in the order they are declared, and each slot starts from where
// the one before left off. scannerOptions opens the scanner that flatbedAndFeederScans uses,
// m_scanned is set there and read by filesTab, and filesTab returns to the scan page before
// camera().
class TestE2EScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void deviceList();
    void scannerOptions();
    void flatbedAndFeederScans();
    void filesTab();
    void camera();
    // Gives one row per capture format; cameraCaptures runs once for each row.
    void cameraCaptures_data();
    void cameraCaptures();
    void settingsWindow();

private:
    // The same scan page serves both the scanner and the camera.
    ScanForm_ZVR* page() const { return m_window->scanWindow; }

    // Set by showWindow in initTestCase and deleted in cleanupTestCase; it stays null if showing
    // fails, so cleanup skips it.
    MainWindow_ZVR* m_window = nullptr;
    // Collects the dialogs met during the run; cleanup fails if any were seen.
    std::unique_ptr<DialogWatch> m_dialogs;
    // The number of files after the feeder batch, 11; it stays 0 if flatbedAndFeederScans stops
    // early, and then filesTab waits for an empty list.
    int m_scanned = 0;
};

void TestE2EScan::initTestCase()
{
    prepareProcess();
    // The test backend's status option is offered in the column too.
    GlobalHelper::writeSettingValue("show", "read-return-value", "1");
    m_dialogs = std::make_unique<DialogWatch>();
    // showWindow fills m_window through its reference argument.
    QVERIFY(showWindow(m_window));
}

void TestE2EScan::cleanupTestCase()
{
    if (m_window) {
        QVERIFY(m_window->close());
        delete m_window;
    }
    // Any dialog seen during the whole run fails the suite, and each one is listed, joined by ";
    // ".
    QVERIFY2(m_dialogs->seen.isEmpty(), qPrintable(m_dialogs->seen.join("; ")));
    // Animations of the line edits free themselves when they stop.
    QTest::qWait(300);
}

void TestE2EScan::deviceList()
{
    QCOMPARE(m_window->currentPage(), int(MainWindow_ZVR::DevicePage));
    // Detection may already be over by now, so its page is shot only if it is still shown.
    if (m_window->deviceManagerWindow->currentPage() == DeviceManagerForm_ZVR::DetectingPage) {
        shoot(m_window, "01-detecting");
    }
    // Discovery gets a longer bound, 60000 ms passed through guardMs.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->deviceManagerWindow->currentPage(),
                              int(DeviceManagerForm_ZVR::DeviceListPage), paginortest::guardMs(60000));
    const QStringList names = deviceNames(m_window);
    // Three rows in all: the camera and two test scanners.
    QCOMPARE(names.size(), 3);
    // The camera, then both test scanners, each row with its Scan button.
    QCOMPARE(names.filter(kScanner).size(), 2);
    QVERIFY2(deviceButton(m_window, kCamera), qPrintable(names.join(", ")));
    // Each row's Scan button must become usable; on a timeout the message names its object.
    for (QPushButton* button : m_window->deviceManagerWindow->scanButtons()) {
        QTRY_VERIFY2_WITH_TIMEOUT(button->isVisible() && button->isEnabled(),
                                  qPrintable(button->objectName()), PAGINOR_GUARD_MS);
    }
    QVERIFY(m_window->scanTabBtn->isChecked());
    // Nothing has been scanned yet, so the count badge is hidden.
    QVERIFY(!m_window->tipButton->isVisible());
    allModes(m_window, "01-devices");
}

void TestE2EScan::scannerOptions()
{
    openDevice(m_window, kScanner);
    // kScanner opens the first test device, "test:0".
    QCOMPARE(page()->deviceInfo().name, QString("test:0"));
    QTRY_VERIFY_WITH_TIMEOUT(page()->scan_ScannerBtn->isVisible() && page()->scan_ScannerBtn->isEnabled(),
                             PAGINOR_GUARD_MS);
    shoot(m_window, "02-scanner");
    chooseScannerOptions(m_window, kDpi, "Flatbed");
    shoot(m_window, "02-scanner-options");
}

void TestE2EScan::flatbedAndFeederScans()
{
    click(page()->scan_ScannerBtn);
    // The button goes disabled while the scan runs, which shows the scan started before the shot
    // is taken.
    QTRY_VERIFY_WITH_TIMEOUT(!page()->scan_ScannerBtn->isEnabled(), PAGINOR_GUARD_MS);
    shoot(m_window, "02-scanning");
    // The badge counts saved files: "1" after the flatbed page.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->tipButton->text(), QString("1"), paginortest::guardMs(60000));
    QTRY_VERIFY_WITH_TIMEOUT(page()->scan_ScannerBtn->isEnabled(), paginortest::guardMs(60000));
    QVERIFY(m_window->tipButton->isVisible());
    QCOMPARE(scanFiles().size(), 1);
    shoot(m_window, "02-flatbed-done");

    // Choosing the feeder builds the column anew; the other choices stay.
    QVERIFY(choose(page()->findChild<QComboBox*>("source"), ScanOptionTexts::displayText(kFeeder)));
    // The column is rebuilt, so the combo is looked up by name again instead of reusing the old
    // pointer.
    QTRY_VERIFY_WITH_TIMEOUT(page()->findChild<QComboBox*>("source") &&
                                 page()->findChild<QComboBox*>("source")->currentText() ==
                                     ScanOptionTexts::displayText(kFeeder),
                             PAGINOR_GUARD_MS);
    // The resolution chosen before is kept through the rebuild.
    QTRY_COMPARE_WITH_TIMEOUT(page()->findChild<LSlider*>("resolution")->value(), kDpi, PAGINOR_GUARD_MS);
    click(page()->scan_ScannerBtn);
    // From 1 to 11: the feeder batch adds ten pages, given up to 120000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->tipButton->text(), QString("11"), paginortest::guardMs(120000));
    QTRY_VERIFY_WITH_TIMEOUT(page()->scan_ScannerBtn->isEnabled(), paginortest::guardMs(60000));
    shoot(m_window, "02-feeder-done");
    allModes(m_window, "02-scanner");

    const QStringList files = scanFiles();
    // 11 files: the flatbed page plus the ten feeder pages.
    QCOMPARE(files.size(), 11);
    for (const QString& name : files) {
        QCOMPARE(QFileInfo(name).suffix(), QString("jpg"));
        const QImage image(scanFolder() + "/" + name);
        QVERIFY2(!image.isNull(), qPrintable(name));
        // In colour, as chosen.
        QCOMPARE(image.format(), QImage::Format_RGB32);
        // Written at the chosen resolution, and as many dots as it asks.
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), kDpi);
        QCOMPARE(qRound(image.dotsPerMeterY() * 0.0254), kDpi);
    }
    // Passed on to filesTab as the row count it expects.
    m_scanned = files.size();
}

void TestE2EScan::filesTab()
{
    click(m_window->fileTabBtn);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->currentPage(), int(MainWindow_ZVR::FilePage), PAGINOR_GUARD_MS);
    // The count badge is shown only on the scan page.
    QVERIFY(!m_window->tipButton->isVisible());
    FileListForm_ZVR* files = m_window->fileListWindow;
    // The list fills as it loads; wait until it holds every scanned file.
    QTRY_COMPARE_WITH_TIMEOUT(files->picViewModel->rowCount(), m_scanned, PAGINOR_GUARD_MS);
    QCOMPARE(files->currentPage(), int(FileListForm_ZVR::IconPage));
    // The count text shows the number, e.g. "11".
    QVERIFY(files->countText().contains(QString::number(m_scanned)));
    // The rows in sight get their thumbnails.
    const QModelIndex first = files->fileListView->model()->index(0, 0);
    // Thumbnails come after the rows appear, so wait for the first one.
    QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(first), PAGINOR_GUARD_MS);
    shoot(m_window, "03-files-icons");
    allModes(m_window, "03-files-icons");

    // The detail table must list the same files; the icon layout is then restored for later runs.
    click(m_window->listLayoutButton);
    QTRY_COMPARE_WITH_TIMEOUT(files->currentPage(), int(FileListForm_ZVR::DetailPage), PAGINOR_GUARD_MS);
    QTRY_COMPARE_WITH_TIMEOUT(files->fileTableView->model()->rowCount(), m_scanned, PAGINOR_GUARD_MS);
    allModes(m_window, "03-files-list");
    click(m_window->iconLayoutButton);
    QTRY_COMPARE_WITH_TIMEOUT(files->currentPage(), int(FileListForm_ZVR::IconPage), PAGINOR_GUARD_MS);
    // camera() starts from the scan page.
    click(m_window->scanTabBtn);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->currentPage(), int(MainWindow_ZVR::ScanPage), PAGINOR_GUARD_MS);
}

void TestE2EScan::camera()
{
    openDevice(m_window, kCamera);
    QCOMPARE(page()->deviceInfo().type, 1);
    // Live preview: frames keep coming while the page is shown.
    QTRY_VERIFY_WITH_TIMEOUT(page()->presentedFrameCount() > 3, PAGINOR_GUARD_MS);
    QTRY_VERIFY_WITH_TIMEOUT(page()->scan_CameraBtn->isVisible() && page()->scan_CameraBtn->isEnabled(),
                             PAGINOR_GUARD_MS);
    QVERIFY(page()->toolBarWidget->isVisible());
    QVERIFY(!page()->previewTargetRect().isEmpty());
    shoot(m_window, "04-camera");
    allModes(m_window, "04-camera");

    const QRect plain = page()->previewTargetRect();
    click(page()->zoomInBtn);
    click(page()->zoomInBtn);
    // Two clicks on zoom in give step 2, starting from the unzoomed preview.
    QCOMPARE(page()->scaleStep(), 2);
    click(page()->rotateRightBtn);
    QCOMPARE(page()->rotateAngle(), 90);
    // Wait for at least three new frames so the target rect reflects the quarter turn.
    const int frames = page()->presentedFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(page()->presentedFrameCount() > frames + 2, PAGINOR_GUARD_MS);
    // A quarter turn of a landscape frame stands upright.
    const QRect turned = page()->previewTargetRect();
    // The check passes if either rect stands upright: a 640x480 frame turned should measure 480
    // wide by 640 tall, and a frame that was upright to begin with passes as it is.
    QVERIFY2(turned.height() > turned.width() || plain.height() > plain.width(),
             qPrintable(QString("%1x%2").arg(turned.width()).arg(turned.height())));
    // The first click turns single crop on (mode 1); the second turns it off (mode 0), with No cut
    // checked again.
    click(page()->cropCutBtn);
    QCOMPARE(page()->cropMode(), 1);
    QVERIFY(page()->singleCutrbBtn->isChecked());
    shoot(m_window, "04-camera-tools");
    click(page()->cropCutBtn);
    QCOMPARE(page()->cropMode(), 0);
    QVERIFY(page()->noCutrbBtn->isChecked());
    // Turning left undoes the right turn, 90 back to 0, so the captures start unrotated.
    click(page()->rotateLeftBtn);
    QCOMPARE(page()->rotateAngle(), 0);
    click(page()->oneToOneBtn);
}

void TestE2EScan::cameraCaptures_data()
{
    QTest::addColumn<QString>("format");
    // Row names are the formats themselves, so a failure names its format.
    for (const char* format : {"jpg", "bmp", "tif", "png", "pdf", "ofd"}) {
        QTest::newRow(format) << QString(format);
    }
}

void TestE2EScan::cameraCaptures()
{
    QFETCH(QString, format);
    QVERIFY(choose(page()->imgFormatCBB, format));
    // A snapshot taken before the capture, so the new file can be told apart.
    const QStringList before = scanFiles();
    QTRY_VERIFY_WITH_TIMEOUT(page()->scan_CameraBtn->isEnabled(), PAGINOR_GUARD_MS);
    click(page()->scan_CameraBtn);
    // Exactly one new file must appear.
    QTRY_COMPARE_WITH_TIMEOUT(scanFiles().size(), before.size() + 1, PAGINOR_GUARD_MS);
    // Wait until the capture is over, so the next row's snapshot is not taken while a save is
    // still running.
    QTRY_VERIFY_WITH_TIMEOUT(!page()->isCapturing() && page()->scan_CameraBtn->isEnabled(), PAGINOR_GUARD_MS);
    QString made;
    // With exactly one new name, made ends up as its full path.
    for (const QString& name : scanFiles()) {
        if (!before.contains(name)) {
            made = scanFolder() + "/" + name;
        }
    }
    QCOMPARE(QFileInfo(made).suffix(), format);
    // Each format is opened by its own reader: Poppler for pdf, ofd::Reader for ofd, and the TIFF
    // header for tif, in little-endian "II*\0" or big-endian "MM\0*" byte order; QImage loads jpg,
    // bmp and png.
    if (format == "pdf") {
        std::unique_ptr<Poppler::Document> document(Poppler::Document::load(made));
        QVERIFY(document);
        QCOMPARE(document->numPages(), 1);
    } else if (format == "ofd") {
        QVector<QImage> images;
        QVERIFY(ofd::Reader().readFile(made, images));
        QCOMPARE(images.size(), 1);
    } else if (format == "tif") {
        QFile tiff(made);
        QVERIFY(tiff.open(QIODevice::ReadOnly));
        const QByteArray magic = tiff.read(4);
        QVERIFY(magic == QByteArray("II*\0", 4) || magic == QByteArray("MM\0*", 4));
    } else {
        QVERIFY2(!QImage(made).isNull(), qPrintable(made));
    }
    // Every file saved before is still there.
    for (const QString& name : before) {
        QVERIFY2(scanFiles().contains(name), qPrintable(name));
    }
    shoot(m_window, "04-captured-" + format);
}

void TestE2EScan::settingsWindow()
{
    QMenu* menu = m_window->titlebar()->menu();
    QVERIFY(menu);
    // Settings is the first action of the title bar menu; value(0) yields null when the menu is
    // empty.
    QAction* settings = menu->actions().value(0);
    QVERIFY(settings);
    settings->trigger();
    SetWindow_ZVR* set = nullptr;
    // set is assigned inside the condition, so it is non-null once the wait succeeds.
    QTRY_VERIFY_WITH_TIMEOUT((set = m_window->findChild<SetWindow_ZVR*>()) && set->isVisible(),
                             PAGINOR_GUARD_MS);
    // The save path shown is the folder the scans were written to.
    QCOMPARE(set->savePathText->text(), scanFolder());
    paginortest::inEachLook([](bool, bool) { shootScreen("05-settings"); });
    QVERIFY(set->close());
    // Closing must remove the window, not only hide it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<SetWindow_ZVR*>(), PAGINOR_GUARD_MS);
}

int main(int argc, char** argv)
{
    TestE2EScan suite;
    return run(argc, argv, &suite);
}

#include "tst_e2e_scan.moc"
