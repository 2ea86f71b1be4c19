// One scanned page keeps its physical size on every road into a document: saved as each image
// format and combined into a PDF or an OFD document, or saved as a document straight away. The suite
// runs under several screen densities (QT_FONT_DPI), none of which may play a part.

#include "syntheticpage.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "listview/listviewitemdata.h"
#include "thread/getscannerinfothread.h"
#include "thread/mergeofdthread.h"
#include "thread/mergepdfthread.h"

#include <ofdreader.h>
#include <poppler-qt5.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The resolution handed to processImage with the page, from which every size below follows.
constexpr int kDpi = 300;
// 600 x 450 pixels at 300 dpi: 144 x 108 points, 50.8 x 38.1 millimetres.
constexpr int kWidth = 600;
constexpr int kHeight = 450;
// 600 / 300 = 2 inches = 144 points = 50.8 mm, and 450 / 300 = 1.5 inches = 108 points = 38.1 mm.
const QSizeF kPagePt(144.0, 108.0);
const QSizeF kPageMm(50.8, 38.1);

// Empty both when no file and when more than one file has the suffix, so stray extra files fail
// the test too.
QString onlyFileEndingIn(const QString& folder, const QString& suffix)
{
    const QStringList found = QDir(folder).entryList({"*." + suffix}, QDir::Files);
    return found.size() == 1 ? folder + "/" + found.first() : QString();
}

QSizeF pdfPageSize(const QString& path)
{
    // A failed load gives null; each unique_ptr owns the object Poppler returns.
    const std::unique_ptr<Poppler::Document> document(Poppler::Document::load(path));
    if (!document || document->numPages() != 1)
        return QSizeF();
    const std::unique_ptr<Poppler::Page> page(document->page(0));
    // pageSizeF is in points, which is why PDF sizes are compared with kPagePt.
    return page ? page->pageSizeF() : QSizeF();
}

// The size of the page's picture as the OFD reader states it, in millimetres.
QSizeF ofdImageSize(const QString& path)
{
    QVector<QImage> pages;
    if (!ofd::Reader().readFile(path, pages) || pages.size() != 1)
        return QSizeF();
    const QImage& page = pages.first();
    // Converts pixels and dots per metre into millimetres. At 300 dpi that is about 11811 dots per
    // metre, and 600 * 1000 / 11811 is about 50.8.
    return QSizeF(page.width() * 1000.0 / page.dotsPerMeterX(),
                  page.height() * 1000.0 / page.dotsPerMeterY());
}

bool near(const QSizeF& size, const QSizeF& expected)
{
    // The 0.1 tolerance absorbs rounding, since 300 dpi is not a whole number of dots per metre.
    return qAbs(size.width() - expected.width()) <= 0.1 && qAbs(size.height() - expected.height()) <= 0.1;
}

QString describe(const QSizeF& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

} // namespace

class TestPageSizes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyRoadGivesOnePageSize_data();
    void everyRoadGivesOnePageSize();

private:
    QString scan(const QString& format);

    QTemporaryDir m_root;
    QString m_config;
    // Counts scans so that each one gets its own folder and onlyFileEndingIn sees only that scan's
    // output.
    int m_run = 0;
};

void TestPageSizes::initTestCase()
{
    registerListViewItemDataTypes();
    QVERIFY(m_root.isValid());
    // Makes this device's parameter file the store's default config, which scan() then rewrites
    // for each format.
    m_config = DeviceInfoHelper::getDeviceInfoFilePath("page size scanner");
    DeviceInfoHelper::writeValue(DeviceInfoHelper::getDeviceListInfoFilePath(), "default", "config",
                                 m_config);
    // Logs the screen density of this run, since the suite is repeated under several QT_FONT_DPI
    // values.
    qInfo("screen density %d dpi", qRound(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX() * 0.0254));
}

// The scan folder of one scan, holding the one file the page became.
QString TestPageSizes::scan(const QString& format)
{
    const QString folder = m_root.filePath(QStringLiteral("scans%1").arg(++m_run));
    GlobalHelper::writeSettingValue("set", "savepath", folder);
    // The file is removed first so settings from the previous row cannot carry over.
    QFile::remove(m_config);
    DeviceInfoHelper::writeValue(m_config, "imgset", "imgFormat", format);
    DeviceInfoHelper::writeValue(m_config, "imgset", "isCut", "0");
    const SyntheticPage page = makePage(kWidth, kHeight, {QRect(60, 40, 300, 200)});
    GetScannerInfoThread worker{QList<DeviceInfoData>()};
    // The packed RGB page goes in with 3 bytes per pixel and kDpi, and the page's file is written
    // into the save path set above.
    GetScannerInfoThread::processImage(reinterpret_cast<const unsigned char*>(page.pixels.constData()),
                                       page.pixels.size(), page.width, page.height, 3, kDpi);
    return folder;
}

void TestPageSizes::everyRoadGivesOnePageSize_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("road"); // "saved": the scan is the document; "pdf", "ofd": a merge of it
    // Each image format is merged both ways, which with the two direct document rows gives ten
    // rows.
    for (const char* format : {"jpg", "png", "bmp", "tif"}) {
        QTest::addRow("%s into a PDF", format) << format << "pdf";
        QTest::addRow("%s into an OFD", format) << format << "ofd";
    }
    QTest::newRow("scanned to PDF") << "pdf"
                                    << "saved";
    QTest::newRow("scanned to OFD") << "ofd"
                                    << "saved";
}

void TestPageSizes::everyRoadGivesOnePageSize()
{
    QFETCH(QString, format);
    QFETCH(QString, road);

    const QString folder = scan(format);
    const QString scanned = onlyFileEndingIn(folder, format);
    // On failure the message lists what the folder did contain.
    QVERIFY2(!scanned.isEmpty(), qPrintable(QDir(folder).entryList().join(", ")));

    QString document = scanned;
    if (road == "pdf") {
        MergePDFThread merge;
        QSignalSpy over(&merge, &MergePDFThread::signalOver);
        merge.setFileList({QFile::encodeName(scanned)});
        merge.startMerge();
        // Checked right after startMerge, so the merge must have emitted its signal before
        // startMerge returned.
        QCOMPARE(over.count(), 1);
        document = onlyFileEndingIn(folder, "pdf");
    } else if (road == "ofd") {
        MergeOFDThread merge;
        QSignalSpy over(&merge, &MergeOFDThread::signalOFDOver);
        merge.setFileList({QFile::encodeName(scanned)});
        merge.startMerge();
        QCOMPARE(over.count(), 1);
        document = onlyFileEndingIn(folder, "ofd");
    }
    QVERIFY(!document.isEmpty());
    // A PDF is measured in points and an OFD in millimetres, which is why there are two expected
    // sizes.
    if (document.endsWith(".pdf")) {
        const QSizeF size = pdfPageSize(document);
        QVERIFY2(near(size, kPagePt), qPrintable(describe(size)));
    } else {
        const QSizeF size = ofdImageSize(document);
        QVERIFY2(near(size, kPageMm), qPrintable(describe(size)));
    }
}

QTEST_MAIN(TestPageSizes)
#include "tst_pagesizes.moc"
