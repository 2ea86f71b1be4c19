// Captures from the virtual camera into real files: the page's capture button
// for each output format and failure, and the capture itself for the naming
// and path rules, checked with the real PDF and OFD readers.

#include "noframenotice.h"
#include "scanformfixture.h"
#include "testwait.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "windows/zvr/cameracapture.h"
#include "windows/zvr/scanform_zvr.h"

#include <ofdreader.h>

#include <lfloatingwidget.h>
#include <lsuggestbutton.h>
#include <morviksdk.h>
#include <poppler-qt5.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace scanformfixture;

namespace {

// A frame callback that drops every frame: the camera runs without the page, and
// CameraCapture::run is tested on its own.
int ignoreFrame(void*, int, int, int, int)
{
    return 0;
}

// Hidden files count too, sorted by name, so a leftover file of any kind shows up in the
// comparisons.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Takes the first 17 characters, the length of a capture stamp.
QString stampOf(const QString& fileName)
{
    return fileName.left(17);
}

// Anchored at both ends: exactly 17 digits, nothing more.
bool isStamp(const QString& text)
{
    return QRegularExpression(QStringLiteral("^\\d{17}$")).match(text).hasMatch();
}

// Derived from HOME on each call; longPaths checks this folder both with the test's HOME and with
// a long one.
QString scannerTmp()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/scannerTmp");
}

} // namespace

class TestScanCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void captureButton_data();
    void captureButton();
    void captureRefusedWithoutAFrame();
    void backDuringACaptureThenAScan();
    void libraryFailures_data();
    void libraryFailures();
    void unwritableFolderKeepsTheCamera();
    void pdfNamesNeverReplace();
    void longPaths_data();
    void longPaths();
    void folderWithASemicolon_data();
    void folderWithASemicolon();

private:
    // A new temporary folder per test; m_scanFolder lies inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_scanFolder;
    std::unique_ptr<ScanForm_ZVR> m_page;
    // Writes camera.ini, opens the page and returns once the capture button is enabled.
    ScanForm_ZVR& openCamera(const QMap<QString, QString>& imgset);
    // Builds a capture job with a fixed 17-digit stamp, so the expected file names can be written
    // out in full.
    CameraCapture::Job job(const QString& folder, const QString& format) const;
};

void TestScanCapture::initTestCase()
{
    // Registering the type by name lets DeviceInfoData travel through queued signals.
    qRegisterMetaType<DeviceInfoData>("DeviceInfoData");
}

void TestScanCapture::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_scanFolder = prepareHome(*m_dir);
    useVirtualCamera();
}

void TestScanCapture::cleanup()
{
    // The page goes before the capture stops; the staging folder is removed so that each longPaths
    // row sees only its own files there.
    m_page.reset();
    Cam_CameraCaptureStop();
    QDir(scannerTmp()).removeRecursively();
}

ScanForm_ZVR& TestScanCapture::openCamera(const QMap<QString, QString>& imgset)
{
    // The resolution choice is always set to one of the listed values, whatever the caller passes.
    QMap<QString, QString> choices = imgset;
    choices.insert("resolution", "1280x720");
    const QString path =
        writeParameterFile(m_dir->path() + "/camera.ini",
                           {{"format", ";MJPG;YUYV"}, {"resolution", ";640x480;1280x720"}}, choices);
    m_page = std::make_unique<ScanForm_ZVR>();
    // QVERIFY returns from the function it sits in, so it runs inside a void lambda; a failed
    // check is recorded, and the page is still returned.
    [&] { QVERIFY(paginortest::setNoFrameNotice(m_page.get(), PAGINOR_GUARD_MS)); }();
    m_page->resize(1000, 700);
    m_page->show();
    m_page->slotSetDeviceInfo(cameraDevice(path));
    [&] { QTRY_VERIFY_WITH_TIMEOUT(m_page->scan_CameraBtn->isEnabled(), PAGINOR_GUARD_MS); }();
    return *m_page;
}

CameraCapture::Job TestScanCapture::job(const QString& folder, const QString& format) const
{
    CameraCapture::Job job;
    job.camera = 0;
    job.scanFolder = folder;
    job.stamp = QStringLiteral("20240102030405678");
    job.format = format;
    return job;
}

// isCut runs from "0" through "2"; only the "multi" scene at "2" gives three files and a badge of
// 3, while the other rows expect -1 in the bubble signal.
void TestScanCapture::captureButton_data()
{
    QTest::addColumn<QByteArray>("scene");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("isCut");
    QTest::addColumn<QStringList>("suffixes");
    QTest::addColumn<int>("badge");
    QTest::newRow("png, no crop") << QByteArray("page") << "png"
                                  << "0" << QStringList{"png"} << -1;
    QTest::newRow("jpg, one area") << QByteArray("page") << "jpg"
                                   << "1" << QStringList{"jpg"} << -1;
    QTest::newRow("bmp") << QByteArray("page") << "bmp"
                         << "0" << QStringList{"bmp"} << -1;
    QTest::newRow("tif") << QByteArray("page") << "tif"
                         << "0" << QStringList{"tif"} << -1;
    QTest::newRow("three areas") << QByteArray("multi") << "jpg"
                                 << "2" << QStringList{"jpg", "jpg", "jpg"} << 3;
    QTest::newRow("pdf") << QByteArray("page") << "pdf"
                         << "0" << QStringList{"pdf"} << -1;
    QTest::newRow("ofd of three areas") << QByteArray("multi") << "ofd"
                                        << "2" << QStringList{"ofd", "ofd", "ofd"} << 3;
}

void TestScanCapture::captureButton()
{
    QFETCH(QByteArray, scene);
    QFETCH(QString, format);
    QFETCH(QString, isCut);
    QFETCH(QStringList, suffixes);
    QFETCH(int, badge);
    useVirtualCamera(scene);
    ScanForm_ZVR& page = openCamera({{"imgFormat", format}, {"isCut", isCut}, {"isRepair", "1"}});
    PageSignals signals_(&page);
    // The click disables the column and the toolbar at once, before the capture has ended.
    QTest::mouseClick(page.scan_CameraBtn, Qt::LeftButton);
    QVERIFY(!page.rightParWidget->isEnabled());
    QVERIFY(!page.toolBarWidget->isEnabled());
    // The tooltip is the last entry expected, so once it has come the whole list can be compared.
    QTRY_VERIFY_WITH_TIMEOUT(signals_.contains("toolTip"), PAGINOR_GUARD_MS);
    QCOMPARE(signals_.events,
             (QStringList{"backBtnVisible:0", "backBtnVisible:1", QStringLiteral("bubble:1:%1").arg(badge),
                          "refreshFileList",
                          "toolTip:0:Scan finished, please view files in the \"Files\" tab:0"}));

    const QStringList files = filesIn(m_scanFolder);
    QStringList found;
    for (const QString& file : files) {
        // Every file name starts with the capture's stamp.
        QVERIFY2(isStamp(stampOf(file)), qPrintable(file));
        found << QFileInfo(file).suffix();
        const QString path = m_scanFolder + "/" + file;
        if (format == "pdf") {
            std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
            QVERIFY(document && !document->isLocked());
            QCOMPARE(document->numPages(), 1);
        } else if (format == "ofd") {
            QVector<QImage> images;
            QVERIFY(ofd::Reader().readFile(path, images));
            QCOMPARE(images.size(), 1);
        } else if (format == "tif") {
            // Qt reads no TIFF here; the file must at least be one.
            QFile tiff(path);
            QVERIFY(tiff.open(QIODevice::ReadOnly));
            const QByteArray magic = tiff.read(4);
            QVERIFY(magic == QByteArray("II*\0", 4) || magic == QByteArray("MM\0*", 4));
        } else {
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        }
    }
    // filesIn sorts by name, so the suffixes come in that order, e.g. three "jpg".
    QCOMPARE(found, suffixes);
    // The column comes back only after the capture, and the wait allows for that.
    QTRY_VERIFY_WITH_TIMEOUT(page.rightParWidget->isEnabled(), PAGINOR_GUARD_MS);
    QVERIFY(page.toolBarWidget->isEnabled());
    QVERIFY(page.scan_CameraBtn->isEnabled());
}

void TestScanCapture::captureRefusedWithoutAFrame()
{
    // The "noframes" failure gives a camera that delivers no frame; the page is never shown and
    // the scan is started through its slot.
    useVirtualCamera("page", "noframes");
    const QString path = writeParameterFile(m_dir->path() + "/camera.ini", {{"format", ";MJPG"}});
    m_page = std::make_unique<ScanForm_ZVR>();
    [&] { QVERIFY(paginortest::setNoFrameNotice(m_page.get(), PAGINOR_GUARD_MS)); }();
    PageSignals signals_(m_page.get());
    m_page->slotSetDeviceInfo(cameraDevice(path));
    // With no frame to capture, the click must neither start a capture nor emit any signal nor
    // write a file.
    m_page->slotScanBtnClicked();
    QVERIFY(!m_page->isCapturing());
    QVERIFY(signals_.events.isEmpty());
    QVERIFY(filesIn(m_scanFolder).isEmpty());
}

// A capture runs off the GUI thread: the page cannot be left through Back
// meanwhile, and should it be let go anyway and a scanner's scan started,
// the capture's end neither touches the scanner's column and page nor
// reports on them; its file is saved whole and listed.
void TestScanCapture::backDuringACaptureThenAScan()
{
    ScanForm_ZVR& page = openCamera({{"imgFormat", "jpg"}, {"isCut", "0"}});
    PageSignals signals_(&page);
    QTest::mouseClick(page.scan_CameraBtn, Qt::LeftButton);
    QVERIFY(page.isCapturing());
    // Only the back button's hiding has been emitted while the capture runs.
    QCOMPARE(signals_.events, QStringList{"backBtnVisible:0"});
    QVERIFY(!GlobalHelper::bIsScanOver);

    // The camera is let go in the middle of the capture, and a scanner is set and scanned on the
    // same page.
    page.slotUnInitSDK();
    const QString scanner = writeParameterFile(m_dir->path() + "/scanner.ini", {{"mode", ";3;Color;Gray"}},
                                               {{"imgFormat", "png"}});
    page.slotSetDeviceInfo(scannerDevice(scanner));
    page.slotScanBtnClicked();
    QVERIFY(!page.rightParWidget->isEnabled());
    QVERIFY(!page.scan_ScannerBtn->isEnabled());
    // The scanner's scan shows its own state: column and scanner button disabled, tip page shown.
    QCOMPARE(page.previewSLayout->currentWidget(), page.scanTipWidget);

    QTRY_VERIFY_WITH_TIMEOUT(!page.isCapturing() && signals_.contains("refreshFileList"), PAGINOR_GUARD_MS);
    // The second "backBtnVisible:0" and "scan" come from the scanner; the capture's end adds only
    // the bubble and the file list refresh, with no tooltip and no "backBtnVisible:1".
    QCOMPARE(signals_.events,
             (QStringList{"backBtnVisible:0", "backBtnVisible:0", "scan", "bubble:1:-1", "refreshFileList"}));
    QVERIFY(!page.rightParWidget->isEnabled());
    QVERIFY(!page.scan_ScannerBtn->isEnabled());
    QCOMPARE(page.previewSLayout->currentWidget(), page.scanTipWidget);
    // The scanner's page state is still as the scan set it after the capture's end.
    QVERIFY(page.scanningWidget->isVisible());
    // The page still holds the scanner, not the camera.
    QCOMPARE(page.deviceInfo().name, QString("test:0"));
    const QStringList files = filesIn(m_scanFolder);
    QCOMPARE(files.size(), 1);
    QVERIFY(!QImage(m_scanFolder + "/" + files.first()).isNull());
    // The scan's own end leaves the page ready again.
    page.slotScanFinished();
    QVERIFY(page.rightParWidget->isEnabled());
    // The scan flag stays false until the scanner's own end.
    QVERIFY(GlobalHelper::bIsScanOver);
}

void TestScanCapture::libraryFailures_data()
{
    QTest::addColumn<QByteArray>("failure");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("released");
    // The two failure codes give the same dialog but end differently: "-1" leaves the device list
    // and the camera, "-2" asks for a new discovery and keeps the camera.
    QTest::newRow("-1 releases the camera")
        << QByteArray("capture:-1") << QStringList{"backBtnVisible:0", "backBtnVisible:1", "backToDeviceList"}
        << true;
    QTest::newRow("-2 asks for a discovery")
        << QByteArray("capture:-2") << QStringList{"backBtnVisible:0", "backBtnVisible:1", "refreshDevice"}
        << false;
}

void TestScanCapture::libraryFailures()
{
    QFETCH(QByteArray, failure);
    QFETCH(QStringList, events);
    QFETCH(bool, released);
    useVirtualCamera("page", failure);
    // Created before the page, so the dialog raised by the failing capture is recorded.
    DialogLog dialogs;
    ScanForm_ZVR& page = openCamera({{"imgFormat", "jpg"}});
    PageSignals signals_(&page);
    page.scan_CameraBtn->click();
    // "backBtnVisible:1" comes last in both rows, so waiting for it covers every expected event.
    QTRY_VERIFY_WITH_TIMEOUT(!page.isCapturing() && signals_.contains("backBtnVisible:1"), PAGINOR_GUARD_MS);
    QCOMPARE(dialogs.messages, QStringList{"The scanner is not connected, please select another one"});
    QCOMPARE(signals_.events, events);
    QVERIFY(filesIn(m_scanFolder).isEmpty());
    // Never half-disabled: the column is usable again.
    QVERIFY(page.rightParWidget->isEnabled());
    if (released) {
        // Frames still on their way after the release do not bring the button back.
        QTest::qWait(300);
        // 300 ms gives late frames time to arrive; the button must stay disabled all the same.
        QVERIFY(!page.scan_CameraBtn->isEnabled());
    } else {
        QVERIFY(page.toolBarWidget->isEnabled());
    }
}

void TestScanCapture::unwritableFolderKeepsTheCamera()
{
    // A regular file as the parent of the save path makes the folder impossible to create.
    QFile blocker(m_dir->path() + "/a-file");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScanForm_ZVR& page = openCamera({{"imgFormat", "png"}});
    // Set after openCamera: the capture reads the save path when the button is clicked.
    GlobalHelper::writeSettingValue("set", "savepath", blocker.fileName() + "/scans");
    DialogLog dialogs;
    PageSignals signals_(&page);
    page.scan_CameraBtn->click();
    QTRY_VERIFY_WITH_TIMEOUT(signals_.contains("toolTip"), PAGINOR_GUARD_MS);
    QCOMPARE(
        signals_.events,
        (QStringList{
            "backBtnVisible:0", "backBtnVisible:1",
            "toolTip:1:The scan folder cannot be written, please choose another one in the settings:1"}));
    // The failure goes to a tooltip of type 1, not to a dialog.
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(page.rightParWidget->isEnabled());
    QVERIFY(page.toolBarWidget->isEnabled());
    // The camera stays open: frames keep coming and the button is back.
    const int frames = page.presentedFrameCount();
    QTRY_VERIFY_WITH_TIMEOUT(page.presentedFrameCount() > frames, PAGINOR_GUARD_MS);
    QVERIFY(page.scan_CameraBtn->isEnabled());
}

void TestScanCapture::pdfNamesNeverReplace()
{
    // Drives CameraCapture::run directly on a running camera, without the page.
    Cam_SetCameraResolution(0, 640, 480);
    QCOMPARE(Cam_CameraCaptureStart(0, &ignoreFrame), long(MORVIK_OK));
    const CameraCapture::Job first = job(m_scanFolder, "pdf");
    // Both names the capture would take first are already used, by files holding "kept".
    for (const QString& name : {first.stamp + ".pdf", first.stamp + "(1).pdf"}) {
        QFile taken(m_scanFolder + "/" + name);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("kept");
    }
    const CameraCapture::Outcome outcome = CameraCapture::run(first);
    QCOMPARE(outcome.status, CameraCapture::Status::Saved);
    QCOMPARE(outcome.files, QStringList{m_scanFolder + "/" + first.stamp + "(2).pdf"});
    // '(' sorts before '.', so "(1).pdf" and "(2).pdf" come before the plain ".pdf".
    QCOMPARE(filesIn(m_scanFolder),
             (QStringList{first.stamp + "(1).pdf", first.stamp + "(2).pdf", first.stamp + ".pdf"}));
    QFile kept(m_scanFolder + "/" + first.stamp + ".pdf");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(outcome.files.first()));
    QVERIFY(document);
    QCOMPARE(document->numPages(), 1);

    // The same capture again: its picture went into the first PDF, so the
    // name is free for the library, and the PDF takes the next counter.
    const CameraCapture::Outcome second = CameraCapture::run(first);
    QCOMPARE(second.files, QStringList{m_scanFolder + "/" + first.stamp + "(3).pdf"});
    // The second run adds one PDF, four files in all: "(1)", "(2)", "(3)" and the plain name.
    QCOMPARE(filesIn(m_scanFolder).size(), 4);
}

void TestScanCapture::longPaths_data()
{
    QTest::addColumn<QString>("segment");
    QTest::addColumn<int>("segments");
    QTest::addColumn<bool>("longHome");
    QTest::addColumn<int>("status");
    // Names are at most 255 bytes each; a folder of several segments makes the path long.
    QTest::newRow("short ASCII path") << QString(40, 'a') << 1 << false << int(CameraCapture::Status::Saved);
    // Two segments of 100 characters make the folder long in both characters and bytes.
    QTest::newRow("long ASCII path") << QString(100, 'a') << 2 << false << int(CameraCapture::Status::Saved);
    // 70 characters a segment, 210 bytes: under 255 characters in all, over 255 bytes.
    QTest::newRow("long CJK path") << QString(70, QChar(0x6587)) << 1 << false
                                   << int(CameraCapture::Status::Saved);
    // HOME is moved under a 200-character segment so that the staging folder is long as well, and
    // the run must report PathTooLong.
    QTest::newRow("too long even for scannerTmp")
        << QString(100, 'a') << 2 << true << int(CameraCapture::Status::PathTooLong);
}

void TestScanCapture::longPaths()
{
    QFETCH(QString, segment);
    QFETCH(int, segments);
    QFETCH(bool, longHome);
    QFETCH(int, status);
    QString folder = m_scanFolder;
    for (int i = 0; i < segments; ++i) {
        folder += "/" + segment;
    }
    QVERIFY(QDir().mkpath(folder));
    // A file the user keeps in the folder stays there.
    QDir().mkpath(scannerTmp());
    QFile mine(scannerTmp() + "/mine.jpg");
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.close();
    // HOME is restored right after the run and before any check, since a failing QCOMPARE returns
    // at once and would leave the long HOME to the tests that follow.
    const QByteArray home = qgetenv("HOME");
    const QString longHomePath = m_dir->path() + "/" + QString(200, 'h');
    if (longHome) {
        QDir().mkpath(longHomePath + "/Downloads");
        // Downloads is made under the long HOME so that the staging folder's parent exists.
        qputenv("HOME", longHomePath.toUtf8());
    }

    Cam_SetCameraResolution(0, 640, 480);
    QCOMPARE(Cam_CameraCaptureStart(0, &ignoreFrame), long(MORVIK_OK));
    const CameraCapture::Outcome outcome = CameraCapture::run(job(folder, "jpg"));
    qputenv("HOME", home);
    QCOMPARE(int(outcome.status), status);
    if (outcome.status == CameraCapture::Status::Saved) {
        QCOMPARE(outcome.files, QStringList{folder + "/20240102030405678.jpg"});
        QVERIFY(QFileInfo(outcome.files.first()).isFile());
        // A successful save leaves nothing behind in staging.
        QVERIFY(outcome.leftInStaging.isEmpty());
    } else {
        QVERIFY(outcome.files.isEmpty());
        QVERIFY(filesIn(folder).isEmpty());
        // A refused capture writes neither to the folder nor to staging.
        QVERIFY(filesIn(longHomePath + "/Downloads/scannerTmp").isEmpty());
    }
    QCOMPARE(filesIn(scannerTmp()), QStringList{"mine.jpg"});
}

void TestScanCapture::folderWithASemicolon_data()
{
    QTest::addColumn<QByteArray>("scene");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("cropType");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("jpg") << QByteArray("page") << "jpg" << 0 << QStringList{"20240102030405678.jpg"};
    QTest::newRow("png of one area") << QByteArray("page") << "png" << 1
                                     << QStringList{"20240102030405678.png"};
    QTest::newRow("pdf") << QByteArray("page") << "pdf" << 0 << QStringList{"20240102030405678.pdf"};
    QTest::newRow("ofd") << QByteArray("page") << "ofd" << 0 << QStringList{"20240102030405678.ofd"};
    // The three areas share the stamp; counters tell them apart, sorted as "(1)", "(2)", then the
    // plain name.
    QTest::newRow("three areas") << QByteArray("multi") << "jpg" << 2
                                 << QStringList{"20240102030405678(1).jpg", "20240102030405678(2).jpg",
                                                "20240102030405678.jpg"};
}

// Only a capture of several areas lists several paths; a folder whose name
// holds the list's separator is still one folder.
void TestScanCapture::folderWithASemicolon()
{
    QFETCH(QByteArray, scene);
    QFETCH(QString, format);
    QFETCH(int, cropType);
    QFETCH(QStringList, names);
    useVirtualCamera(scene);
    // The folder's name holds ';', the separator of the list of paths.
    const QString folder = m_scanFolder + "/scans;2024";
    QVERIFY(QDir().mkpath(folder));
    Cam_SetCameraResolution(0, 1280, 720);
    QCOMPARE(Cam_CameraCaptureStart(0, &ignoreFrame), long(MORVIK_OK));
    CameraCapture::Job capture = job(folder, format);
    // The crop type and the page crop mode are set to the same value for each row.
    capture.cropType = cropType;
    capture.pageCropMode = cropType;
    const CameraCapture::Outcome outcome = CameraCapture::run(capture);
    QCOMPARE(outcome.status, CameraCapture::Status::Saved);
    // Every file of every format was converted; none is left unconverted.
    QVERIFY(outcome.unconverted.isEmpty());
    QCOMPARE(filesIn(folder), names);
    QCOMPARE(outcome.files.size(), names.size());
    for (const QString& file : outcome.files) {
        QVERIFY2(names.contains(QFileInfo(file).fileName()), qPrintable(file));
        // Each path's folder is the whole folder, not a piece cut at the ';'.
        QCOMPARE(QFileInfo(file).path(), folder);
        if (format == "pdf") {
            std::unique_ptr<Poppler::Document> document(Poppler::Document::load(file));
            QVERIFY(document);
            QCOMPARE(document->numPages(), 1);
        } else if (format == "ofd") {
            QVector<QImage> images;
            QVERIFY(ofd::Reader().readFile(file, images));
            QCOMPARE(images.size(), 1);
        } else {
            QVERIFY2(!QImage(file).isNull(), qPrintable(file));
        }
    }
}

// QTEST_MAIN builds the application object the widget tests need and runs every slot above.
QTEST_MAIN(TestScanCapture)
#include "tst_scancapture.moc"
