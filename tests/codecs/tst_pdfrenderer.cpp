/*
 * Tests PdfUtils, which opens a PDF by path, reports its page count and renders a page at a given
 * resolution as a QImage. makePdf builds the test documents with libharu, so their size and
 * content are known: A4 pages with the left half black. Failure cases expect -1 pages, null images
 * and the exact warnings PdfUtils prints.
 */
#include "PDF/pdfutils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <hpdf.h>

namespace {

// libharu calls this on each error; doing nothing here leaves failures to show in the return
// values checked below.
void ignoreErrors(HPDF_STATUS, HPDF_STATUS, void*) {}

// A document of A4 portrait pages, each with a black band over its left half; with a user password
// when one is given.
bool makePdf(const QString& path, int pages, const char* userPassword = nullptr)
{
    HPDF_Doc pdf = HPDF_New(ignoreErrors, nullptr);
    if (!pdf) {
        return false;
    }
    for (int i = 0; i < pages; ++i) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        HPDF_Page_SetGrayFill(page, 0);
        // Coordinates are in points from the bottom-left corner; A4 is about 595 by 842 points, so
        // the band covers x below about 297.
        HPDF_Page_Rectangle(page, 0, 0, HPDF_Page_GetWidth(page) / 2, HPDF_Page_GetHeight(page));
        HPDF_Page_Fill(page);
    }
    if (userPassword) {
        // Setting a user password makes libharu encrypt the file, so it cannot be opened without
        // that password.
        HPDF_SetPassword(pdf, "owner-secret", userPassword);
    }
    const bool ok = HPDF_SaveToFile(pdf, QFile::encodeName(path).constData()) == HPDF_OK;
    HPDF_Free(pdf);
    return ok;
}

} // namespace

class TestPdfRenderer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dir.reset(new QTemporaryDir);
        QVERIFY(dir->isValid());
    }

    void a4At72Dpi();
    void unusableFile_data();
    void unusableFile();
    void pageOutOfRange_data();
    void pageOutOfRange();
    void everyPageOfALongDocument();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir;
};

void TestPdfRenderer::a4At72Dpi()
{
    QVERIFY(makePdf(path("a4.pdf"), 1));
    PdfUtils pdf(path("a4.pdf"));
    QCOMPARE(pdf.getNumPages(), 1);
    const QImage image = pdf.getPdfImage(0, 72, 72);
    // At 72 dpi one point is one pixel, so A4 renders at about 595 by 842.
    QVERIFY(qAbs(image.width() - 595) <= 1);
    QVERIFY(qAbs(image.height() - 842) <= 1);
    // x = 100 lies inside the black band and x = 500 in the white right half.
    QCOMPARE(qGray(image.pixel(100, 400)), 0);
    QCOMPARE(qGray(image.pixel(500, 400)), 255);
    // Twice the resolution, twice the pixels.
    QVERIFY(qAbs(pdf.getPdfImage(0, 144, 144).width() - 1190) <= 1);
}

void TestPdfRenderer::unusableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("password-protected") << "locked";
    QTest::newRow("missing") << "missing";
    QTest::newRow("damaged") << "damaged";
    QTest::newRow("not a PDF") << "text";
}

void TestPdfRenderer::unusableFile()
{
    QFETCH(QString, kind);
    const QString file = path("u.pdf");
    if (kind == "locked") {
        QVERIFY(makePdf(file, 2, "user-secret"));
    } else if (kind == "damaged" || kind == "text") {
        QVERIFY(makePdf(path("good.pdf"), 1));
        QFile good(path("good.pdf"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        // out is closed when this block ends, before PdfUtils opens the file.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The first 100 bytes keep the PDF header but lose the rest of the file.
        out.write(kind == "text" ? QByteArray("plain text\n") : good.readAll().left(100));
    }
    // Qt Test fails the test if this exact warning is not emitted, so its wording is part of what
    // is checked.
    QTest::ignoreMessage(QtWarningMsg, "Poppler::Document::load fail ");
    PdfUtils pdf(file);
    QCOMPARE(pdf.getNumPages(), -1);
    QVERIFY(pdf.getPdfImage(0, 72, 72).isNull());
}

void TestPdfRenderer::pageOutOfRange_data()
{
    QTest::addColumn<int>("page");
    // Pages are numbered from 0, so 1 is past the end of a one-page document.
    QTest::newRow("page 1 of one") << 1;
    QTest::newRow("negative") << -1;
}

void TestPdfRenderer::pageOutOfRange()
{
    QFETCH(int, page);
    QVERIFY(makePdf(path("one.pdf"), 1));
    PdfUtils pdf(path("one.pdf"));
    QTest::ignoreMessage(QtWarningMsg, "the pdf no page ... ");
    QVERIFY(pdf.getPdfImage(page, 72, 72).isNull());
}

void TestPdfRenderer::everyPageOfALongDocument()
{
    QVERIFY(makePdf(path("long.pdf"), 30));
    PdfUtils pdf(path("long.pdf"));
    QCOMPARE(pdf.getNumPages(), 30);
    for (int i = 0; i < 30; ++i) {
        // At 18 dpi a 595-point width gives 595 / 4, about 149 pixels; all 30 pages are rendered,
        // up to the last index.
        const QImage image = pdf.getPdfImage(i, 18, 18);
        QVERIFY2(!image.isNull() && qAbs(image.width() - 149) <= 1, qPrintable(QString::number(i)));
    }
}

QTEST_MAIN(TestPdfRenderer)
#include "tst_pdfrenderer.moc"
