// The scan image pipeline on synthetic pages, called as the scanner library
// calls it: one page at a time through processImage, with the settings in
// the default device's parameter file and the files checked with real
// readers.

#include "jpegfacts.h"
#include "syntheticpage.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "listview/listviewitemdata.h"
#include "scan/scanfilesaver.h"
#include "thread/getscannerinfothread.h"

#include <ofdreader.h>
#include <poppler-qt5.h>

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <csignal>

#include <memory>

namespace {

using Settings = QMap<QString, QString>;

// Maps a layout name from the data tables to a synthetic page: "one" is a 600 x 800 page with one
// sheet, "two" an 800 x 600 page with two sheets side by side, and "three" a 900 x 600 page with
// three. Any other name, such as "blank", gives a 600 x 800 page with no sheet rectangles. Sheets
// are listed left to right, and the "sheets" check in pipeline() takes that order as the reading
// order.
SyntheticPage pageFor(const QString& layout, int bytesPerPixel = 3)
{
    if (layout == "one")
        return makePage(600, 800, {QRect(110, 140, 380, 520)}, bytesPerPixel);
    if (layout == "two")
        return makePage(800, 600, {QRect(40, 80, 320, 440), QRect(440, 80, 320, 440)}, bytesPerPixel);
    if (layout == "three")
        return makePage(900, 600,
                        {QRect(30, 90, 260, 400), QRect(320, 90, 260, 400), QRect(610, 90, 260, 400)},
                        bytesPerPixel);
    return makePage(600, 800, {}, bytesPerPixel);
}

QStringList entries(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover dotfile in the temporary or scan
    // folder fails a comparison. A folder that does not exist gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                                  QDir::Name);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so a later content comparison fails instead of
    // reading stale data.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // True only when every byte was written; a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The size of a saved image, read by the reader of its kind.
QSize sizeOf(const QString& path)
{
    if (path.endsWith(".jpg")) {
        // An unreadable JPEG gives an invalid QSize, which fails the comparison that follows.
        const JpegFacts facts = readJpegFacts(path);
        return facts.ok ? QSize(facts.width, facts.height) : QSize();
    }
    if (path.endsWith(".tif")) {
        // TIFF files are read with libtiff rather than QImage, so their size comes from the TIFF
        // tags themselves.
        TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
        if (!tiff)
            return QSize();
        uint32_t width = 0;
        uint32_t height = 0;
        // A missing tag leaves the value at 0, which gives a 0 x 0 size and fails the check.
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFClose(tiff);
        return QSize(int(width), int(height));
    }
    // PNG and BMP go through QImage; a file it cannot read gives the 0 x 0 size of a null image.
    return QImage(path).size();
}

bool near(const QSize& size, const QSize& expected)
{
    // Each axis may differ by a twelfth of the expected length, using integer division. For the
    // 380 x 520 sheet of "one", the width may be off by up to 31 and the height by up to 43, which
    // leaves room for a detected area a little larger or smaller than the drawn rectangle.
    return qAbs(size.width() - expected.width()) <= expected.width() / 12 &&
           qAbs(size.height() - expected.height()) <= expected.height() / 12;
}

// The shim's controls, reached in the copy of it the worker loaded.
template <typename F> F shim(const char* name)
{
    // With RTLD_NOLOAD, dlopen returns a handle only if the library is already in the process. The
    // controls therefore act on the copy the worker loaded from IMVARA_SHIM_DIR, and a second copy
    // with its own state is never loaded. A null handle or a missing symbol gives nullptr.
    void* handle = dlopen(IMVARA_SHIM_DIR "/libImvara.so", RTLD_NOW | RTLD_NOLOAD);
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

} // namespace

// Counts what the worker announces, on the thread that calls the pipeline,
// and can put a file of its own in the scan folder after the first save, as a
// capture or a second page of the same millisecond would.
class PipelineRecorder : public QObject
{
    Q_OBJECT

public:
    // Number of signalPicIsSave notices received so far.
    int saved = 0;
    // Texts of signalScanError, in order of arrival.
    QStringList errors;
    // Scan folder in which the planted file is made.
    QString folder;
    QString plant; // a name with "S" for the page's stamp; empty for none
    // Full path of the planted file; it stays empty until that file is written, and pipeline()
    // later checks that it still holds "planted".
    QString plantedPath;

public slots:
    void picIsSave()
    {
        // A file is planted only on the first save, and only when a plant name is set. The stamp
        // is the first 17 characters of the first file name found. For example, a first saved file
        // named 12345678901234567.jpg with plant "S(1).jpg" plants 12345678901234567(1).jpg, a
        // name the pipeline would otherwise give the next sheet.
        if (++saved == 1 && !plant.isEmpty()) {
            const QStringList names = QDir(folder).entryList(QDir::Files);
            if (!names.isEmpty()) {
                // The plant string is copied first, because QString::replace changes its object in
                // place.
                plantedPath = folder + "/" + QString(plant).replace("S", names.first().left(17));
                writeFile(plantedPath, "planted");
            }
        }
    }
    // With the direct connections the tests make, each message is appended on the thread that runs
    // the pipeline, before processImage returns.
    void scanError(QString message) { errors << message; }
};

class TestScanPipeline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pipeline_data();
    void pipeline();
    void detectedArea_data();
    void detectedArea();
    void fullFolderKeepsThePage();
    void unusablePages();
    void lineartConversion();
    void pdfRetryLeavesNeighboursAlone();
    void pageTooLargeForTheFormat_data();
    void pageTooLargeForTheFormat();

private:
    QString folderFor(const QString& kind);
    void writeSettings(const Settings& settings);
    std::unique_ptr<GetScannerInfoThread> workerFor(const QString& library);

    // Root of every folder the tests make; it is removed with the test object.
    QTemporaryDir m_root;
    // Folder that TMPDIR points at; cleanup() requires it to be empty after every test.
    QString m_tmp;
    // Parameter file of the default device; writeSettings rewrites it before each page.
    QString m_config;
    // An empty folder, given to the worker as its library folder in the "none" cases.
    QString m_noLibrary;
    // Raised by init before every test function and data row, so each one gets scan folder names
    // no other row has used.
    int m_run = 0;
};

void TestScanPipeline::initTestCase()
{
    registerListViewItemDataTypes();
    QVERIFY(m_root.isValid());
    // The pipeline's private temporary folders go where they can be watched.
    m_tmp = m_root.filePath("tmp");
    QVERIFY(QDir().mkpath(m_tmp));
    // The variable is set before any worker runs, so every temporary path the pipeline derives
    // from TMPDIR lands under m_tmp.
    qputenv("TMPDIR", QFile::encodeName(m_tmp));
    m_noLibrary = m_root.filePath("nolibrary");
    QVERIFY(QDir().mkpath(m_noLibrary));
    // This file is recorded as the "default" device's config in the device list, so the pipeline
    // reads its image settings from m_config.
    m_config = DeviceInfoHelper::getDeviceInfoFilePath("pipeline scanner");
    DeviceInfoHelper::writeValue(DeviceInfoHelper::getDeviceListInfoFilePath(), "default", "config",
                                 m_config);
}

void TestScanPipeline::init()
{
    ++m_run;
}

void TestScanPipeline::cleanup()
{
    // Whatever a page did, it left nothing in the temporary folder.
    QCOMPARE(entries(m_tmp), QStringList());
}

QString TestScanPipeline::folderFor(const QString& kind)
{
    // Each kind has m_run in its name, so rows never see one another's files. Any kind not named
    // below, such as "retry", falls through to scansN.
    const QString run = QString::number(m_run);
    if (kind == "dotted")
        return m_root.filePath("my.scans/run." + run);
    if (kind == "long")
        return m_root.filePath(QString(100, 'a') + "/" + QString(100, 'b') + "/" + QString(60, 'c') + run);
    if (kind == "blocked")
        return m_root.filePath("blocker" + run + ".txt/scans");
    return m_root.filePath("scans" + run);
}

void TestScanPipeline::writeSettings(const Settings& settings)
{
    // The file is removed first so that keys from the previous row do not carry over. An empty map
    // leaves no file at all.
    QFile::remove(m_config);
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        DeviceInfoHelper::writeValue(m_config, "imgset", it.key(), it.value());
}

std::unique_ptr<GetScannerInfoThread> TestScanPipeline::workerFor(const QString& library)
{
    // The worker is pointed at an empty folder, so it finds no image library.
    if (library == "none")
        return std::make_unique<GetScannerInfoThread>(QList<DeviceInfoData>(), m_noLibrary);
    if (library.startsWith("shim")) {
        auto worker =
            std::make_unique<GetScannerInfoThread>(QList<DeviceInfoData>(), QStringLiteral(IMVARA_SHIM_DIR));
        // The shim is reached only after the worker exists, because shim() finds only a library
        // that is already loaded. Its counters and dictated results are cleared for each row.
        shim<void (*)()>("imvaraShimReset")();
        if (library.startsWith("shim-faildata"))
            shim<void (*)(int)>("imvaraShimFailImageData")(library.right(1).toInt());
        return worker;
    }
    // Any other name, such as "real", uses the worker's default library folder.
    return std::make_unique<GetScannerInfoThread>(QList<DeviceInfoData>());
}

void TestScanPipeline::pipeline_data()
{
    QTest::addColumn<QString>("format");
    // As the rows show, 0 keeps the whole page, 1 saves one document even when more are found, and
    // 2 saves every document found.
    QTest::addColumn<int>("isCut");
    QTest::addColumn<int>("docType");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("folder");  // plain, dotted, long, blocked
    QTest::addColumn<QString>("library"); // real, none, shim-faildataN (no pixels at the N-th area)
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QStringList>("names"); // "S" stands for the page's stamp
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("errors");
    // Value that processImage must return.
    QTest::addColumn<int>("result");
    // How pipeline() examines each file made; an empty string means no per-file check.
    QTest::addColumn<QString>("check");

    const QStringList none;
    // clang-format off
    QTest::newRow("whole page") << "jpg" << 0 << 0 << "one" << "plain" << "real" << 150 << ""
        << QStringList{"S.jpg"} << 1 << 0 << 0 << "whole";
    QTest::newRow("one document") << "jpg" << 1 << 0 << "one" << "plain" << "real" << 150 << ""
        << QStringList{"S.jpg"} << 1 << 0 << 0 << "sheets";
    QTest::newRow("one document of three") << "jpg" << 1 << 0 << "three" << "plain" << "real" << 150 << ""
        << QStringList{"S.jpg"} << 1 << 0 << 0 << "one of the sheets";
    QTest::newRow("three documents") << "jpg" << 2 << 0 << "three" << "plain" << "real" << 150 << ""
        << QStringList{"S.jpg", "S(1).jpg", "S(2).jpg"} << 3 << 0 << 0 << "sheets";
    QTest::newRow("several asked, one found") << "jpg" << 2 << 0 << "one" << "plain" << "real" << 150 << ""
        << QStringList{"S.jpg"} << 1 << 0 << 0 << "sheets";
    QTest::newRow("several asked, none found") << "jpg" << 2 << 0 << "blank" << "plain" << "real" << 150 << ""
        << QStringList{"S.jpg"} << 1 << 0 << 0 << "whole";
    QTest::newRow("several asked, none found, png") << "png" << 2 << 0 << "blank" << "plain" << "real" << 150
        << "" << QStringList{"S.png"} << 1 << 0 << 0 << "whole";
    QTest::newRow("one asked, none found") << "jpg" << 1 << 1 << "blank" << "plain" << "real" << 150 << ""
        << QStringList{"S.jpg"} << 1 << 0 << 0 << "whole";
    QTest::newRow("whole page is not enhanced") << "png" << 0 << 1 << "one" << "plain" << "real" << 150 << ""
        << QStringList{"S.png"} << 1 << 0 << 0 << "identical";
    // The planted S(1).jpg takes the second sheet's name, so that sheet goes to S(1)-01.jpg while
    // the third still gets S(2).jpg.
    QTest::newRow("image name taken") << "jpg" << 2 << 0 << "three" << "plain" << "real" << 150 << "S(1).jpg"
        << QStringList{"S.jpg", "S(1).jpg", "S(1)-01.jpg", "S(2).jpg"} << 3 << 0 << 0 << "";
    QTest::newRow("pdf of two documents") << "pdf" << 2 << 0 << "two" << "plain" << "real" << 150 << ""
        << QStringList{"S.pdf", "S-01.pdf"} << 2 << 0 << 0 << "pdf";
    // The planted S-01.pdf pushes the second document to S-02.pdf.
    QTest::newRow("pdf names taken") << "pdf" << 2 << 0 << "two" << "plain" << "real" << 150 << "S-01.pdf"
        << QStringList{"S.pdf", "S-01.pdf", "S-02.pdf"} << 2 << 0 << 0 << "pdf";
    QTest::newRow("pdf in a dotted folder") << "pdf" << 2 << 0 << "two" << "dotted" << "real" << 150 << ""
        << QStringList{"S.pdf", "S-01.pdf"} << 2 << 0 << 0 << "pdf";
    QTest::newRow("ofd of two documents") << "ofd" << 2 << 0 << "two" << "plain" << "real" << 150 << ""
        << QStringList{"S.ofd", "S-01.ofd"} << 2 << 0 << 0 << "ofd";
    // Of three sheets, the second yields no pixels. Two files are saved and one error is reported,
    // and processImage returns 1 rather than 0.
    QTest::newRow("ofd goes on after a failed area") << "ofd" << 2 << 0 << "three" << "plain" << "shim-faildata2"
        << 150 << "" << QStringList{"S.ofd", "S-01.ofd"} << 2 << 1 << 1 << "ofd";
    QTest::newRow("bmp with its density") << "bmp" << 0 << 0 << "one" << "plain" << "real" << 150 << ""
        << QStringList{"S.bmp"} << 1 << 0 << 0 << "density";
    QTest::newRow("png with its density") << "png" << 0 << 0 << "one" << "plain" << "real" << 300 << ""
        << QStringList{"S.png"} << 1 << 0 << 0 << "density";
    QTest::newRow("tif") << "tif" << 1 << 0 << "one" << "plain" << "real" << 150 << ""
        << QStringList{"S.tif"} << 1 << 0 << 0 << "sheets";
    QTest::newRow("long path through scannerTmp") << "jpg" << 2 << 0 << "two" << "long" << "real" << 150 << ""
        << QStringList{"S.jpg", "S(1).jpg"} << 2 << 0 << 0 << "sheets";
    QTest::newRow("long path, pdf directly") << "pdf" << 0 << 0 << "one" << "long" << "real" << 150 << ""
        << QStringList{"S.pdf"} << 1 << 0 << 0 << "pdf";
    QTest::newRow("unwritable folder") << "jpg" << 2 << 0 << "three" << "blocked" << "real" << 150 << ""
        << none << 0 << 1 << 0 << "";
    QTest::newRow("unwritable folder, pdf") << "pdf" << 0 << 0 << "one" << "blocked" << "real" << 150 << ""
        << none << 0 << 1 << 0 << "";
    QTest::newRow("no library, jpg") << "jpg" << 2 << 1 << "three" << "plain" << "none" << 150 << ""
        << QStringList{"S.jpg"} << 1 << 0 << 0 << "whole";
    QTest::newRow("no library, png") << "png" << 1 << 1 << "one" << "plain" << "none" << 150 << ""
        << QStringList{"S.png"} << 1 << 0 << 0 << "identical";
    // A density of 1 dpi must still give a readable one-page PDF.
    QTest::newRow("no library, pdf") << "pdf" << 1 << 0 << "one" << "plain" << "none" << 1 << ""
        << QStringList{"S.pdf"} << 1 << 0 << 0 << "pdf";
    QTest::newRow("no library, ofd") << "ofd" << 2 << 0 << "two" << "plain" << "none" << 150 << ""
        << QStringList{"S.ofd"} << 1 << 0 << 0 << "ofd";
    // Without the library, BMP and TIF pages are not saved, and each gives exactly one error.
    QTest::newRow("no library, bmp") << "bmp" << 0 << 0 << "one" << "plain" << "none" << 150 << ""
        << none << 0 << 1 << 0 << "";
    QTest::newRow("no library, tif") << "tif" << 0 << 0 << "one" << "plain" << "none" << 150 << ""
        << none << 0 << 1 << 0 << "";
    // clang-format on
}

void TestScanPipeline::pipeline()
{
    QFETCH(QString, format);
    QFETCH(int, isCut);
    QFETCH(int, docType);
    QFETCH(QString, layout);
    QFETCH(QString, folder);
    QFETCH(QString, library);
    QFETCH(int, dpi);
    QFETCH(QString, plant);
    QFETCH(QStringList, names);
    QFETCH(int, saved);
    QFETCH(int, errors);
    QFETCH(int, result);
    QFETCH(QString, check);

    const QString scanFolder = folderFor(folder);
    GlobalHelper::writeSettingValue("set", "savepath", scanFolder);
    // This is the parent folder of the scan folder. For "blocked" it is blockerN.txt, written as a
    // user's file, and its content must come through unchanged.
    const QString blocker = scanFolder.section('/', 0, -2);
    if (folder == "blocked")
        QVERIFY(writeFile(blocker, "a file of the user"));
    // Only the "long" rows use this folder. The user's own files placed there, including a hidden
    // one, must be the only entries left after the page.
    const QString scannerTmp =
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + "/scannerTmp";
    if (folder == "long") {
        QVERIFY(QDir().mkpath(scannerTmp));
        QVERIFY(writeFile(scannerTmp + "/kept by the user.txt", "mine"));
        QVERIFY(writeFile(scannerTmp + "/.hidden of the user", "mine too"));
    }
    writeSettings(
        {{"imgFormat", format}, {"isCut", QString::number(isCut)}, {"docType", QString::number(docType)}});

    const SyntheticPage page = pageFor(layout);
    const std::unique_ptr<GetScannerInfoThread> worker = workerFor(library);
    PipelineRecorder recorder;
    recorder.folder = scanFolder;
    recorder.plant = plant;
    // Direct connections run the slots during processImage. The test runs no event loop, so queued
    // signals would not arrive before the comparisons.
    connect(worker.get(), &GetScannerInfoThread::signalPicIsSave, &recorder, &PipelineRecorder::picIsSave,
            Qt::DirectConnection);
    connect(worker.get(), &GetScannerInfoThread::signalScanError, &recorder, &PipelineRecorder::scanError,
            Qt::DirectConnection);

    const int returned =
        GetScannerInfoThread::processImage(reinterpret_cast<const unsigned char*>(page.pixels.constData()),
                                           page.pixels.size(), page.width, page.height, 3, dpi);
    QCOMPARE(returned, result);
    QCOMPARE(recorder.saved, saved);
    QCOMPARE(recorder.errors.size(), errors);
    if (folder == "blocked") {
        // The error must name the scan folder with native separators.
        QVERIFY2(recorder.errors.first().contains(QDir::toNativeSeparators(scanFolder)),
                 qPrintable(recorder.errors.first()));
        QCOMPARE(contentOf(blocker), QByteArray("a file of the user"));
        return;
    }

    const QStringList found = entries(scanFolder);
    // The stamp is taken from the first name in sorted order and must be 17 digits. When nothing
    // was saved it is empty, and the comparison below then passes only if no names were expected.
    QString stamp = found.isEmpty() ? QString() : found.first().left(17);
    QVERIFY2(stamp.isEmpty() || QRegularExpression("^\\d{17}$").match(stamp).hasMatch(), qPrintable(stamp));
    QStringList expected = names;
    expected.replaceInStrings("S", stamp);
    // The expected names are sorted to match the name-sorted listing from entries().
    expected.sort();
    QCOMPARE(found, expected);
    if (!recorder.plantedPath.isEmpty())
        QCOMPARE(contentOf(recorder.plantedPath), QByteArray("planted"));
    if (folder == "long")
        QCOMPARE(entries(scannerTmp), (QStringList{".hidden of the user", "kept by the user.txt"}));

    // The planted file is not an image, so it is left out of the checks. Index i in this list must
    // then be sheet i, which holds when sorted names follow reading order: S.jpg, S(1).jpg,
    // S(2).jpg.
    QStringList made = found;
    if (!recorder.plantedPath.isEmpty())
        made.removeAll(QFileInfo(recorder.plantedPath).fileName());
    for (int i = 0; i < made.size(); ++i) {
        const QString path = scanFolder + "/" + made.at(i);
        if (check == "whole") {
            QCOMPARE(sizeOf(path), QSize(page.width, page.height));
        } else if (check == "sheets") {
            // Reading order: the i-th file holds the i-th sheet.
            QVERIFY2(near(sizeOf(path), page.sheets.at(i).size()), qPrintable(made.at(i)));
        } else if (check == "one of the sheets") {
            QVERIFY(near(sizeOf(path), page.sheets.first().size()));
        } else if (check == "identical") {
            // A whole page that is not enhanced must come back pixel for pixel after conversion to
            // RGB888.
            QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB888), page.image());
        } else if (check == "density") {
            const QImage image(path);
            QCOMPARE(image.size(), QSize(page.width, page.height));
            // Dots per metre times 0.0254 metres per inch gives dpi. For example, 150 dpi is
            // stored as about 5906 dots per metre, and 5906 * 0.0254 = 150.01 rounds to 150.
            QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), dpi);
            QCOMPARE(qRound(image.dotsPerMeterY() * 0.0254), dpi);
        } else if (check == "pdf") {
            const std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
            QVERIFY2(document && !document->isLocked(), qPrintable(path));
            QCOMPARE(document->numPages(), 1);
        } else if (check == "ofd") {
            QVector<QImage> pages;
            QVERIFY2(ofd::Reader().readFile(path, pages), qPrintable(path));
            QCOMPARE(pages.size(), 1);
        }
        // Whatever the check, every JPEG made must have quality 50 and carry the page's dpi as its
        // density.
        if (path.endsWith(".jpg")) {
            const JpegFacts facts = readJpegFacts(path);
            QCOMPARE(facts.quality, 50);
            QCOMPARE(facts.xDensity, dpi);
        }
    }
}

void TestScanPipeline::detectedArea_data()
{
    QTest::addColumn<float>("angle");
    // Corners as the shim reports them; cutCorners are those the pipeline must pass on to the cut.
    QTest::addColumn<QVector<int>>("corners"); // x0, y0, ... x3, y3 as detected
    QTest::addColumn<float>("cutAngle");
    QTest::addColumn<QVector<int>>("cutCorners");

    // The page is 600 x 800.
    QTest::newRow("-60 is used as 30") << -60.0f << QVector<int>{200, 100, 500, 250, 350, 600, 50, 450}
                                       << 30.0f << QVector<int>{200, 100, 500, 250, 350, 600, 50, 450};
    // An upright area is clamped to the 600 x 800 page, so 605 becomes 600 and 820 becomes 800.
    QTest::newRow("upright corners stay inside")
        << 0.0f << QVector<int>{100, 100, 605, 100, 605, 820, 100, 820} << 0.0f
        << QVector<int>{100, 100, 600, 100, 600, 800, 100, 800};
    // A turned area keeps its corners even past the page edge, as 605 shows.
    QTest::newRow("turned corners are kept") << 10.0f << QVector<int>{100, 100, 605, 150, 560, 700, 60, 650}
                                             << 10.0f << QVector<int>{100, 100, 605, 150, 560, 700, 60, 650};
}

void TestScanPipeline::detectedArea()
{
    QFETCH(float, angle);
    QFETCH(QVector<int>, corners);
    QFETCH(float, cutAngle);
    QFETCH(QVector<int>, cutCorners);

    GlobalHelper::writeSettingValue("set", "savepath", folderFor("plain"));
    writeSettings({{"isCut", "1"}});
    const std::unique_ptr<GetScannerInfoThread> worker = workerFor("shim");
    MPoint points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = MPoint(corners.at(2 * i), corners.at(2 * i + 1));
    // The shim is told what to report as detected before the page is processed.
    shim<void (*)(float, const MPoint*)>("imvaraShimDictateDetection")(angle, points);

    const SyntheticPage page = pageFor("one");
    QCOMPARE(
        GetScannerInfoThread::processImage(reinterpret_cast<const unsigned char*>(page.pixels.constData()),
                                           page.pixels.size(), page.width, page.height, 3, 150),
        0);
    // Exactly one cut must be made, and the last cut recorded holds the angle and corners it was
    // given.
    QCOMPARE(shim<int (*)()>("imvaraShimCutCount")(), 1);
    const MRectR cut = shim<MRectR (*)()>("imvaraShimLastCut")();
    QCOMPARE(cut.m_fAngle, cutAngle);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(cut.m_pt[i].x, cutCorners.at(2 * i));
        QCOMPARE(cut.m_pt[i].y, cutCorners.at(2 * i + 1));
    }
}

void TestScanPipeline::fullFolderKeepsThePage()
{
    // The page's JPEG as the pipeline writes it, to know its size.
    const SyntheticPage page = pageFor("one");
    const auto* data = reinterpret_cast<const unsigned char*>(page.pixels.constData());
    const QString probeFolder = folderFor("plain");
    GlobalHelper::writeSettingValue("set", "savepath", probeFolder);
    writeSettings({{"imgFormat", "jpg"}});
    {
        // The probe worker exists only for this first page and is destroyed before the second
        // worker is made.
        GetScannerInfoThread probe({});
        QCOMPARE(
            GetScannerInfoThread::processImage(data, page.pixels.size(), page.width, page.height, 3, 150), 0);
    }
    const QStringList probed = entries(probeFolder);
    QCOMPARE(probed.size(), 1);
    // The probe's JPEG is the same file the pipeline will write for the same page, so its size
    // sets the limit below.
    const qint64 jpegSize = QFileInfo(probeFolder + "/" + probed.first()).size();

    // A disk that takes that JPEG but not the PDF around it, nor the PDF
    // writer's second try with a JPEG of higher quality.
    ++m_run;
    const QString scanFolder = folderFor("plain");
    GlobalHelper::writeSettingValue("set", "savepath", scanFolder);
    QVERIFY(QDir().mkpath(scanFolder));
    writeSettings({{"imgFormat", "pdf"}});
    GetScannerInfoThread worker({});
    PipelineRecorder recorder;
    connect(&worker, &GetScannerInfoThread::signalPicIsSave, &recorder, &PipelineRecorder::picIsSave,
            Qt::DirectConnection);
    connect(&worker, &GetScannerInfoThread::signalScanError, &recorder, &PipelineRecorder::scanError,
            Qt::DirectConnection);
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of killing the
    // test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The limit is per file and applies to every file the process writes. jpegSize + 64 bytes lets
    // the identical JPEG through but stops the PDF that wraps it and the retry with a JPEG of
    // higher quality.
    small.rlim_cur = rlim_t(jpegSize + 64);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int returned =
        GetScannerInfoThread::processImage(data, page.pixels.size(), page.width, page.height, 3, 150);
    // The limit and the handler are restored before any QCOMPARE can return early, so later
    // writes, including the test log, are not cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(returned, 0);
    QCOMPARE(recorder.saved, 0);
    QCOMPARE(recorder.errors.size(), 1);
    const QStringList found = entries(scanFolder);
    // Only the JPEG remains, with a 17-digit name and bytes identical to the probe. The error
    // names both the file and the folder.
    QCOMPARE(found.size(), 1);
    QVERIFY2(QRegularExpression("^\\d{17}\\.jpg$").match(found.first()).hasMatch(),
             qPrintable(found.first()));
    QCOMPARE(contentOf(scanFolder + "/" + found.first()), contentOf(probeFolder + "/" + probed.first()));
    QVERIFY2(recorder.errors.first().contains(found.first()), qPrintable(recorder.errors.first()));
    QVERIFY2(recorder.errors.first().contains(QDir::toNativeSeparators(scanFolder)),
             qPrintable(recorder.errors.first()));
}

void TestScanPipeline::unusablePages()
{
    const QString scanFolder = folderFor("plain");
    GlobalHelper::writeSettingValue("set", "savepath", scanFolder);
    writeSettings({});
    GetScannerInfoThread worker({});
    PipelineRecorder recorder;
    connect(&worker, &GetScannerInfoThread::signalPicIsSave, &recorder, &PipelineRecorder::picIsSave,
            Qt::DirectConnection);
    connect(&worker, &GetScannerInfoThread::signalScanError, &recorder, &PipelineRecorder::scanError,
            Qt::DirectConnection);

    const SyntheticPage page = pageFor("one");
    const auto* data = reinterpret_cast<const unsigned char*>(page.pixels.constData());
    // Nothing delivered (one-bit line art gives size 0): nothing saved, nothing said.
    QCOMPARE(GetScannerInfoThread::doScanReceiveCB(data, 0, page.width, page.height, 0, 150), 0);
    QCOMPARE(recorder.errors.size(), 0);
    // Fewer bytes than the page needs, and 16-bit samples: refused with a text, once per scan.
    QCOMPARE(
        GetScannerInfoThread::processImage(data, page.pixels.size() / 2, page.width, page.height, 3, 150), 0);
    // The page is 600 * 800 * 3 = 1,440,000 bytes, and 600 * 400 * 6 is the same. The byte count
    // therefore fits, and only the 16-bit samples are refused.
    QCOMPARE(
        GetScannerInfoThread::processImage(data, page.pixels.size(), page.width, page.height / 2, 6, 150), 0);
    QCOMPARE(recorder.saved, 0);
    // The two refusals in one scan give a single error.
    QCOMPARE(recorder.errors.size(), 1);
    QVERIFY(entries(scanFolder).isEmpty());

    // A grey page of the same scan is still saved.
    const SyntheticPage grey = pageFor("one", 1);
    QCOMPARE(
        GetScannerInfoThread::processImage(reinterpret_cast<const unsigned char*>(grey.pixels.constData()),
                                           grey.pixels.size(), grey.width, grey.height, 1, 150),
        0);
    QCOMPARE(recorder.saved, 1);
    const QStringList found = entries(scanFolder);
    QCOMPARE(found.size(), 1);
    const JpegFacts facts = readJpegFacts(scanFolder + "/" + found.first());
    // With no settings at all, the saved page is read as a one-component JPEG of the full page
    // size.
    QCOMPARE(facts.components, 1);
    QCOMPARE(QSize(facts.width, facts.height), QSize(grey.width, grey.height));
}

void TestScanPipeline::lineartConversion()
{
    // Line art as the scan run asks for it; the format is stored in any case.
    const QString scanFolder = folderFor("plain");
    GlobalHelper::writeSettingValue("set", "savepath", scanFolder);
    // The format is given in upper case, yet the file must still end in ".png".
    writeSettings({{"imgFormat", "PNG"}, {"isCut", "0"}, {"nIsLineart", "0"}});
    GetScannerInfoThread worker({});
    const SyntheticPage page = pageFor("one");
    QCOMPARE(
        GetScannerInfoThread::processImage(reinterpret_cast<const unsigned char*>(page.pixels.constData()),
                                           page.pixels.size(), page.width, page.height, 3, 150),
        0);
    const QStringList found = entries(scanFolder);
    QCOMPARE(found.size(), 1);
    QVERIFY(found.first().endsWith(".png"));
    const QImage lineart(scanFolder + "/" + found.first());
    QVERIFY(lineart.isGrayscale());
    const QImage grey = lineart.convertToFormat(QImage::Format_Grayscale8);
    // Every seventh pixel in both directions is sampled, about 86 x 115 points on the 600 x 800
    // page. Each must be pure black or pure white.
    for (int y = 0; y < grey.height(); y += 7) {
        for (int x = 0; x < grey.width(); x += 7) {
            const int value = grey.pixel(x, y) & 0xff;
            QVERIFY(value == 0 || value == 255);
        }
    }
}

void TestScanPipeline::pdfRetryLeavesNeighboursAlone()
{
    // A refused PDF is tried once more from a JPEG written anew; that JPEG must
    // not take a name in the scan folder, where a file of the user's may have it.
    const QString folder = folderFor("retry");
    QVERIFY(QDir().mkpath(folder));
    const QString jpeg = folder + "/page.jpg";
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(jpeg, "JPG"));
    // This user's file has a name next to the one a retry JPEG could take.
    const QString neighbour = folder + "/page-retry.jpg";
    QFile user(neighbour);
    QVERIFY(user.open(QIODevice::WriteOnly));
    user.write("the user's own file");
    user.close();

    // A PDF path that cannot be written makes both tries fail.
    QVERIFY(!ScanFileSaver::savePdf(nullptr, jpeg, folder + "/missing/page.pdf"));
    QVERIFY(user.open(QIODevice::ReadOnly));
    QCOMPARE(user.readAll(), QByteArray("the user's own file"));
    // Only the two files made here remain. The retry JPEG was neither left in the folder nor
    // written over page-retry.jpg.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"page-retry.jpg", "page.jpg"}));
}

void TestScanPipeline::pageTooLargeForTheFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("library");
    QTest::newRow("jpg") << "jpg"
                         << "real";
    QTest::newRow("jpg without the image library") << "jpg"
                                                   << "none";
    QTest::newRow("pdf") << "pdf"
                         << "real";
    QTest::newRow("ofd") << "ofd"
                         << "real";
}

// A page wider than a JPEG file can hold is blamed on the format, not on the folder.
void TestScanPipeline::pageTooLargeForTheFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, library);
    const QString scanFolder = folderFor("plain");
    GlobalHelper::writeSettingValue("set", "savepath", scanFolder);
    QVERIFY(QDir().mkpath(scanFolder));
    writeSettings({{"imgFormat", format}, {"isCut", "0"}});
    const std::unique_ptr<GetScannerInfoThread> worker = workerFor(library);
    PipelineRecorder recorder;
    connect(worker.get(), &GetScannerInfoThread::signalPicIsSave, &recorder, &PipelineRecorder::picIsSave,
            Qt::DirectConnection);
    connect(worker.get(), &GetScannerInfoThread::signalScanError, &recorder, &PipelineRecorder::scanError,
            Qt::DirectConnection);
    // 70000 is above 65535, the largest width a JPEG header can record.
    const int width = 70000;
    const int height = 12;
    // 840,000 bytes of white, at one byte per pixel.
    const QByteArray white(width * height, char(0xff));
    // The return value is not checked; only the signals and the folder are.
    GetScannerInfoThread::processImage(reinterpret_cast<const unsigned char*>(white.constData()),
                                       white.size(), width, height, 1, 150);
    QCOMPARE(recorder.saved, 0);
    QCOMPARE(recorder.errors.size(), 1);
    const QString& message = recorder.errors.first();
    // The message must name the problem, the page size and the format in upper case, for example
    // "PDF".
    QVERIFY2(message.contains("too large for the format") && message.contains("70000 x 12") &&
                 message.contains(format.toUpper()),
             qPrintable(message));
    // Naming the folder would point the user at the wrong cause, so the message must not contain
    // it.
    QVERIFY2(!message.contains(QDir::toNativeSeparators(scanFolder)), qPrintable(message));
    QCOMPARE(entries(scanFolder), QStringList());
}

// The tests run under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestScanPipeline)
#include "tst_scanpipeline.moc"
