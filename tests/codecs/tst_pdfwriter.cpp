/*
 * Drives hpdfoperation's jpeg2pdf and rgb2pdf to build PDFs from generated JPEGs and raw pixel
 * buffers, then reads the results back three ways: with Poppler for page sizes, with qpdf for the
 * open action and a structure check, and as raw bytes for the embedded streams. A call whose last
 * flag is false only adds a page to the instance's open document and writes nothing. The call with
 * the flag set writes every page so far to that call's path, and the next call starts a new
 * document. Each test gets a fresh temporary directory from init, and makeJpeg patches the JFIF
 * density bytes so the tests control the dpi the writer sees.
 */
#include "Jpeg/cjpeg_fendo.h"
#include "hpdfoperation/hpdfoperation.h"
#include "testwait.h"

#include "badfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <poppler-qt5.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so callers cannot tell a
// missing file from an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened for writing (which truncates it) and every byte was written; an
// empty array therefore succeeds and leaves an empty file, which notAJpeg relies on.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A JPEG of the given size; unit and density are written into its JFIF segment as they come
// (unit 0: no density, 1: dots per inch, 2: dots per centimetre).
QString makeJpeg(const QString& path, int width, int height, int unit, int xDensity, int yDensity)
{
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    // Each pixel is grey: byte i belongs to pixel i / 3, and every channel of pixel p holds p %
    // 251. For example, pixel 250 is 250 and pixel 251 wraps to 0, so the image is never one flat
    // colour.
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<unsigned char>((i / 3) % 251);
    }
    // Whatever density the encoder writes into the header is overwritten by the byte patch below.
    JPEGInfo_Fendo info;
    info.xResolution = {200000, 1000};
    info.yResolution = {200000, 1000};
    info.compression = 75;
    if (CJpeg_Fendo().saveImageToJpeg(pixels.data(), width, height, 24, QFile::encodeName(path).constData(),
                                      info) != 1) {
        return QString();
    }
    // Offsets 13 to 17 are the JFIF APP0 fields that follow the start-of-image marker, the segment
    // length, the identifier and the version: the unit byte, then the x and y densities, each
    // big-endian. For example, 300 is written as 0x01, 0x2C. The patch therefore needs the
    // encoder's output to begin with that segment.
    QByteArray bytes = fileBytes(path);
    bytes[13] = char(unit);
    bytes[14] = char(xDensity >> 8);
    bytes[15] = char(xDensity & 0xFF);
    bytes[16] = char(yDensity >> 8);
    bytes[17] = char(yDensity & 0xFF);
    // Returns an empty string on any failure, so callers check isEmpty before using the path.
    return writeBytes(path, bytes) ? path : QString();
}

// Takes ownership of Poppler's raw pointer; the pointer is null when the file is missing or is not
// a PDF.
std::unique_ptr<Poppler::Document> openPdf(const QString& path)
{
    return std::unique_ptr<Poppler::Document>(Poppler::Document::load(path));
}

// Returns sizes in points, one per page, in page order. An absent or unreadable file gives an
// empty vector, which the tests use to mean that no document was written.
QVector<QSizeF> pageSizes(const QString& path)
{
    QVector<QSizeF> sizes;
    const auto document = openPdf(path);
    if (!document) {
        return sizes;
    }
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page(document->page(i));
        sizes.append(page->pageSizeF());
    }
    return sizes;
}

// Sizes are compared with a 0.05 pt tolerance because expected values such as 595.2 come from
// dividing pixels by dpi and are not exact in floating point.
bool sameSize(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) < 0.05 && std::abs(a.height() - b.height()) < 0.05;
}

// Empty when qpdf is not on the PATH; callers then skip rather than fail.
QString qpdf()
{
    return QStandardPaths::findExecutable(QStringLiteral("qpdf"));
}

// The page index and top of the document's open action, read from qpdf's JSON view of the file.
bool openAction(const QString& path, int& pageIndex, double& top)
{
    // A failed start also lands here: waitForFinished returns false when the process never ran, so
    // a missing qpdf yields false rather than a hang.
    QProcess process;
    process.start(qpdf(), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), path});
    if (!process.waitForFinished(PAGINOR_GUARD_MS) || process.exitCode() != 0) {
        return false;
    }
    // Reads index 1 of the qpdf key's array. That object holds a "trailer" entry and entries named
    // "obj:" plus a reference, each with its content under "value".
    const QJsonObject objects = QJsonDocument::fromJson(process.readAllStandardOutput())
                                    .object()
                                    .value("qpdf")
                                    .toArray()
                                    .at(1)
                                    .toObject();
    // Resolves an indirect reference string to its dictionary. An unknown reference gives an empty
    // object, so later lookups yield empty values instead of failing.
    auto object = [&](const QString& ref) {
        return objects.value("obj:" + ref).toObject().value("value").toObject();
    };
    const QJsonObject catalog =
        object(objects.value("trailer").toObject().value("value").toObject().value("/Root").toString());
    // /OpenAction may be stored inline as an array or as a reference to an array object; both
    // forms are read.
    const QJsonValue openAction = catalog.value("/OpenAction");
    const QJsonArray action =
        openAction.isString()
            ? objects.value("obj:" + openAction.toString()).toObject().value("value").toArray()
            : openAction.toArray();
    // Only the root page node's direct /Kids are searched, so the index is the page's position
    // there, or -1 if its reference is not among them.
    const QJsonArray kids = object(catalog.value("/Pages").toString()).value("/Kids").toArray();
    // An explicit destination has five entries, [page /XYZ left top zoom]; any other shape counts
    // as no usable open action.
    if (action.size() != 5 || action.at(1).toString() != "/XYZ") {
        return false;
    }
    pageIndex = kids.toVariantList().indexOf(action.at(0).toString());
    // Element 3 is the top coordinate. For a first page 200 pt high the tests expect 200, the
    // page's top edge.
    top = action.at(3).toDouble();
    return true;
}

// Converts to the local 8-bit file name encoding because the writer takes char pointers. Each
// temporary lives until the end of its full expression, so .data() stays valid through the call it
// is passed to.
QByteArray path8(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

// Qt Test runs the private slots in declaration order and calls init before each one. Each _data
// function feeds rows to the slot of the same name without the suffix.
class TestPdfWriter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test function, and each data row, gets a new directory, so files from one run never
        // satisfy checks in the next. Replacing the old directory deletes it with its contents.
        dir.reset(new QTemporaryDir);
        QVERIFY(dir->isValid());
    }

    void threePagesOpenOnTheFirst();
    void pageSize_data();
    void pageSize();
    void rawPageSizeLimits_data();
    void rawPageSizeLimits();
    void rawPageAtItsDensity_data();
    void rawPageAtItsDensity();
    void notAJpeg_data();
    void notAJpeg();
    void brokenJpegAddsNoPage_data();
    void brokenJpegAddsNoPage();
    void wholeJpegGoesInUnchanged_data();
    void wholeJpegGoesInUnchanged();
    void unwritableTarget();
    void diskRefusesPartOfTheDocument_data();
    void diskRefusesPartOfTheDocument();
    void jpegDataIsCopiedUnchanged();
    void qpdfAcceptsTheDocument();
    void saveStartsANewDocument();
    void instancesRecoverOnTheirOwn();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir;
};

void TestPdfWriter::threePagesOpenOnTheFirst()
{
    // At 72 dpi a pixel is a point.
    const QString a = makeJpeg(path("a.jpg"), 300, 200, 1, 72, 72);
    const QString b = makeJpeg(path("b.jpg"), 200, 320, 1, 72, 72);
    const QString c = makeJpeg(path("c.jpg"), 150, 150, 1, 72, 72);
    QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty());
    // One writer instance: the first two calls only add pages, so neither first.pdf nor second.pdf
    // is ever created. The third call writes all three pages to doc.pdf.
    hpdfoperation writer;
    QCOMPARE(
        writer.jpeg2pdf(path8(a).data(), path8(path("first.pdf")).data(), HPDF_PAGE_SIZE_A4, true, false), 0);
    QCOMPARE(
        writer.jpeg2pdf(path8(b).data(), path8(path("second.pdf")).data(), HPDF_PAGE_SIZE_A4, true, false),
        0);
    QVERIFY(!QFile::exists(path("first.pdf")));
    QCOMPARE(writer.jpeg2pdf(path8(c).data(), path8(path("doc.pdf")).data(), HPDF_PAGE_SIZE_A4, true, true),
             0);
    QVERIFY(!QFile::exists(path("first.pdf")) && !QFile::exists(path("second.pdf")));

    const QVector<QSizeF> sizes = pageSizes(path("doc.pdf"));
    QCOMPARE(sizes.size(), 3);
    QVERIFY(sameSize(sizes[0], QSizeF(300, 200)));
    QVERIFY(sameSize(sizes[1], QSizeF(200, 320)));
    QVERIFY(sameSize(sizes[2], QSizeF(150, 150)));

    // Page sizes are checked with Poppler alone; only the open-action check needs qpdf, so only
    // that part is skipped when it is missing.
    if (qpdf().isEmpty()) {
        QSKIP("qpdf is not installed");
    }
    int page = -1;
    double top = 0;
    QVERIFY(openAction(path("doc.pdf"), page, top));
    // The document opens on the first page at its top edge, 200 pt for the 300 x 200 pt page.
    QCOMPARE(page, 0);
    QCOMPARE(top, 200.0);
}

void TestPdfWriter::pageSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("density");
    QTest::addColumn<QSizeF>("points");
    // A file without a density is placed at the program's default, 200 dpi.
    QTest::newRow("no density: 200 dpi") << 1000 << 1500 << 0 << 1 << QSizeF(360, 540);
    // Unit 0 with density 1 and unit 1 with density 0 both take the 200 dpi path: 1000 x 72 / 200
    // = 360 and 1500 x 72 / 200 = 540.
    QTest::newRow("zero density: 200 dpi") << 1000 << 1500 << 1 << 0 << QSizeF(360, 540);
    // Points are pixels times 72 over dpi: 2480 x 72 / 300 = 595.2 and 3508 x 72 / 300 = 841.92.
    QTest::newRow("300 dpi A4") << 2480 << 3508 << 1 << 300 << QSizeF(595.2, 841.92);
    // At 100 dots per centimetre, 254 dots span 2.54 cm, which is one inch or 72 pt, and 508 dots
    // give 144 pt.
    QTest::newRow("100 dots per cm") << 254 << 508 << 2 << 100 << QSizeF(72, 144);
    // At 1 dpi, 400 x 100 pixels would be 28800 x 7200 pt. The row expects the larger side held to
    // 14400 and the other scaled by the same half, to 3600.
    QTest::newRow("1 dpi, scaled to the limit") << 400 << 100 << 1 << 1 << QSizeF(14400, 3600);
    // At 200 dpi, 50000 pixels are 18000 pt, over 14400, so both sides are scaled by 0.8 and 100
    // pixels become 36 x 0.8 = 28.8 pt.
    QTest::newRow("too wide without density") << 50000 << 100 << 0 << 1 << QSizeF(14400, 28.8);
}

void TestPdfWriter::pageSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, unit);
    QFETCH(int, density);
    QFETCH(QSizeF, points);
    const QString jpeg = makeJpeg(path("p.jpg"), width, height, unit, density, density);
    QVERIFY(!jpeg.isEmpty());
    // A temporary writer with the last flag set writes its single page at once.
    QCOMPARE(hpdfoperation().jpeg2pdf(path8(jpeg).data(), path8(path("p.pdf")).data(), HPDF_PAGE_SIZE_A4,
                                      true, true),
             0);
    const QVector<QSizeF> sizes = pageSizes(path("p.pdf"));
    QCOMPARE(sizes.size(), 1);
    // The actual size goes into the failure message, so a mismatch shows what the writer produced.
    QVERIFY2(sameSize(sizes[0], points),
             qPrintable(QStringLiteral("%1 x %2").arg(sizes[0].width()).arg(sizes[0].height())));
}

void TestPdfWriter::rawPageSizeLimits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("colorType");
    QTest::addColumn<int>("result");
    QTest::newRow("RGB, width 10") << 10 << 0 << 0;
    QTest::newRow("grey, width 10") << 10 << 1 << 0;
    // The rows place the boundary between 9 and 10 pixels wide, with every image 12 rows high:
    // width 9 is refused with -4 and 10 is accepted for both colour types.
    QTest::newRow("width 9") << 9 << 0 << -4;
}

void TestPdfWriter::rawPageSizeLimits()
{
    QFETCH(int, width);
    QFETCH(int, colorType);
    QFETCH(int, result);
    // Three bytes per pixel even for grey, which needs only one, so the buffer is large enough for
    // either colour type.
    std::vector<unsigned char> pixels(size_t(width) * 12 * 3, 0x80);
    hpdfoperation writer;
    QCOMPARE(writer.rgb2pdf(pixels.data(), width, 12, path8(path("raw.pdf")).data(), colorType, true, true),
             result);
    // A refused call must leave no file behind; an accepted one must write the file, because the
    // last flag is set.
    QCOMPARE(QFile::exists(path("raw.pdf")), result == 0);
    if (result == 0) {
        // Each pixel is 72 / 200 = 0.36 pt, so width 10 gives a 3.6 x 4.32 pt page.
        const QVector<QSizeF> sizes = pageSizes(path("raw.pdf"));
        QCOMPARE(sizes.size(), 1);
        // No density given: the program's default, 200 dpi.
        QVERIFY(sameSize(sizes[0], QSizeF(width * 0.36, 12 * 0.36)));
    }
    // A null pixel pointer is also refused with -4, on the same instance after its earlier result.
    QCOMPARE(writer.rgb2pdf(nullptr, 20, 20, path8(path("raw.pdf")).data(), 0, true, true), -4);
}

void TestPdfWriter::rawPageAtItsDensity_data()
{
    QTest::addColumn<int>("colorType");
    QTest::addColumn<int>("xDpi");
    QTest::addColumn<int>("yDpi");
    QTest::addColumn<QSizeF>("points");
    // 600 x 300 pixels.
    QTest::newRow("RGB at 300 dpi") << 0 << 300 << 300 << QSizeF(144, 72);
    // Each axis uses its own density: 600 x 72 / 150 = 288 and 300 x 72 / 75 = 288, a square page
    // from a non-square image.
    QTest::newRow("grey at 150 x 75 dpi") << 1 << 150 << 75 << QSizeF(288, 288);
    QTest::newRow("no density: 200 dpi") << 0 << 0 << 0 << QSizeF(216, 108);
    // A density is used only when both axes have one. With y at 0, both axes fall back to 200 dpi:
    // 600 x 0.36 = 216 by 300 x 0.36 = 108.
    QTest::newRow("half a density: 200 dpi") << 1 << 300 << 0 << QSizeF(216, 108);
}

void TestPdfWriter::rawPageAtItsDensity()
{
    QFETCH(int, colorType);
    QFETCH(int, xDpi);
    QFETCH(int, yDpi);
    QFETCH(QSizeF, points);
    // A page of text lines on white: what a scan looks like to a lossless compressor.
    const int width = 600;
    const int height = 300;
    // RGB (colour type 0) uses three bytes per pixel, grey uses one.
    const size_t channels = colorType == 0 ? 3 : 1;
    std::vector<unsigned char> pixels(size_t(width) * height * channels, 0xFF);
    // Draws twelve one-pixel-high lines, at rows 20, 44 and so on up to 284, from column 30 to
    // 569. Each line is made of runs of seven columns, dark or light. For example, x = 30 gives 30
    // / 7 = 4 and 4 % 3 = 1, so it is dark (0x10); x = 42 gives 6 and 6 % 3 = 0, so it is light
    // (0xF0).
    for (int y = 20; y < height; y += 24) {
        for (int x = 30; x < width - 30; ++x) {
            for (size_t c = 0; c < channels; ++c) {
                pixels[(size_t(y) * width + size_t(x)) * channels + c] = (x / 7) % 3 ? 0x10 : 0xF0;
            }
        }
    }
    // The density arguments follow the two flags; the other rgb2pdf calls in this file omit them
    // and get the 200 dpi page size.
    QCOMPARE(hpdfoperation().rgb2pdf(pixels.data(), width, height, path8(path("dense.pdf")).data(), colorType,
                                     true, true, xDpi, yDpi),
             0);
    const QVector<QSizeF> sizes = pageSizes(path("dense.pdf"));
    QCOMPARE(sizes.size(), 1);
    QVERIFY2(sameSize(sizes[0], points),
             qPrintable(QStringLiteral("%1 x %2").arg(sizes[0].width()).arg(sizes[0].height())));
    // Stored without loss, compressed: the stream inflates to the very pixels, from far fewer bytes.
    const QByteArray pdf = fileBytes(path("dense.pdf"));
    // The first /FlateDecode marks the image's dictionary. Its data runs from just after "stream"
    // plus CR LF to just before the newline and "endstream".
    const int filter = pdf.indexOf("/FlateDecode");
    QVERIFY(filter > 0);
    const int begin = pdf.indexOf("stream\r\n", filter) + 8;
    const int finish = pdf.indexOf("\nendstream", begin);
    // indexOf gives -1 when the stream keyword is missing, which makes begin 7, so begin > 8
    // catches that case.
    QVERIFY(begin > 8 && finish > begin);
    // RGB is 540000 pixel bytes, so the whole PDF must be under 54000 bytes; grey is 180000, so
    // the limit is 18000.
    QVERIFY2(pdf.size() < qint64(pixels.size()) / 10, qPrintable(QString::number(pdf.size())));
    const quint32 expected = quint32(pixels.size());
    // qUncompress expects the uncompressed size as a 4-byte big-endian prefix before the zlib
    // data, so the prefix is built here from the known pixel count.
    QByteArray framed;
    for (int shift = 24; shift >= 0; shift -= 8) {
        framed.append(char((expected >> shift) & 0xFF));
    }
    const QByteArray inflated = qUncompress(framed + pdf.mid(begin, finish - begin));
    QCOMPARE(inflated.size(), int(pixels.size()));
    // Byte-for-byte equality shows the stored image is lossless and keeps the input's channel
    // order and row layout.
    QVERIFY(std::memcmp(inflated.constData(), pixels.data(), pixels.size()) == 0);
}

void TestPdfWriter::notAJpeg_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("result");
    // pagesSaved is the page count of d.pdf after early, the bad file and late: 2 when only the
    // bad page was skipped, 1 when the whole document was dropped and late started a new one.
    QTest::addColumn<int>("pagesSaved");
    // No image: no page, and the pages before it stay in the document.
    QTest::newRow("text file") << "text" << -2 << 2;
    QTest::newRow("empty file") << "empty" << -2 << 2;
    QTest::newRow("JPEG markers without a frame") << "noframe" << -2 << 2;
    // The library's error: the document is discarded, and the next page starts a new one.
    QTest::newRow("missing file") << "missing" << -12 << 1;
}

void TestPdfWriter::notAJpeg()
{
    QFETCH(QString, kind);
    QFETCH(int, result);
    QFETCH(int, pagesSaved);
    // Unit 0 with density 1, so both pages take the 200 dpi default.
    const QString early = makeJpeg(path("early.jpg"), 120, 100, 0, 1, 1);
    const QString late = makeJpeg(path("late.jpg"), 80, 60, 0, 1, 1);
    // For "missing" nothing is written, so bad.jpg does not exist when the writer opens it.
    if (kind == "text") {
        QVERIFY(writeBytes(path("bad.jpg"), "hello, this is text\n"));
    } else if (kind == "empty") {
        QVERIFY(writeBytes(path("bad.jpg"), QByteArray()));
    } else if (kind == "noframe") {
        QVERIFY(
            writeBytes(path("bad.jpg"), QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFD9")));
    }
    // One instance across all three calls: early and the bad file add pages without writing, and
    // late writes d.pdf.
    hpdfoperation writer;
    QCOMPARE(
        writer.jpeg2pdf(path8(early).data(), path8(path("d.pdf")).data(), HPDF_PAGE_SIZE_A4, true, false), 0);
    QCOMPARE(writer.jpeg2pdf(path8(path("bad.jpg")).data(), path8(path("d.pdf")).data(), HPDF_PAGE_SIZE_A4,
                             true, false),
             result);
    QCOMPARE(writer.jpeg2pdf(path8(late).data(), path8(path("d.pdf")).data(), HPDF_PAGE_SIZE_A4, true, true),
             0);
    const QVector<QSizeF> sizes = pageSizes(path("d.pdf"));
    QCOMPARE(sizes.size(), pagesSaved);
    // 80 x 60 pixels without a density: the program's default, 200 dpi.
    QVERIFY(sameSize(sizes.last(), QSizeF(28.8, 21.6)));

    // As the last page of a document, a file without an image still lets the earlier pages be written.
    QCOMPARE(
        writer.jpeg2pdf(path8(early).data(), path8(path("e.pdf")).data(), HPDF_PAGE_SIZE_A4, true, false), 0);
    QCOMPARE(writer.jpeg2pdf(path8(path("bad.jpg")).data(), path8(path("e.pdf")).data(), HPDF_PAGE_SIZE_A4,
                             true, true),
             result);
    // With -2 the early page survives into e.pdf. With -12 the document is discarded and nothing
    // is written, so pageSizes of the absent file is empty.
    QCOMPARE(pageSizes(path("e.pdf")).size(), result == -2 ? 1 : 0);
    // A document that would have no page at all is not written.
    QCOMPARE(writer.jpeg2pdf(path8(path("bad.jpg")).data(), path8(path("f.pdf")).data(), HPDF_PAGE_SIZE_A4,
                             true, true),
             result);
    QVERIFY(!QFile::exists(path("f.pdf")));
}

void TestPdfWriter::brokenJpegAddsNoPage_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    // Each of these was copied into the document as a page that viewers cannot show.
    const QByteArray good = BadFiles::jpeg(32, 24, 3);
    QTest::newRow("cut after the scan header") << BadFiles::cutAfterScanHeader(good);
    QTest::newRow("cut after a progressive scan header")
        << BadFiles::cutAfterScanHeader(BadFiles::jpeg(32, 24, 3, true));
    // Drops the last two bytes, the end-of-image marker.
    QTest::newRow("no end-of-image marker") << good.left(good.size() - 2);
    QTest::newRow("precision 0") << BadFiles::withFrame(good, 0, 32, 24);
    QTest::newRow("precision 12") << BadFiles::withFrame(good, 12, 32, 24);
    // The frame header claims far more pixels than the scan data holds.
    QTest::newRow("65535 x 65535 over 32 x 24") << BadFiles::withFrame(good, 8, 65535, 65535);
    // Under the pixel limit, properly ended, over the data of 24 x 16: a 14400 x 14400 pt page.
    QTest::newRow("16384 x 16384 over 24 x 16")
        << BadFiles::withFrame(BadFiles::jpeg(24, 16, 3), 8, 16384, 16384);
    QTest::newRow("progressive 16384 x 16384 over 24 x 16")
        << BadFiles::withFrame(BadFiles::jpeg(24, 16, 3, true), 8, 16384, 16384);
    // The PDF library takes the first frame, readers the last.
    QTest::newRow("a 65535 x 65535 frame before its own") << BadFiles::withFrameBefore(good, 8, 65535, 65535);
    QTest::newRow("a 12-bit frame before its own") << BadFiles::withFrameBefore(good, 12, 32, 24);
}

void TestPdfWriter::brokenJpegAddsNoPage()
{
    QFETCH(QByteArray, jpeg);
    QVERIFY(writeBytes(path("broken.jpg"), jpeg));
    // The valid page goes first so the test can show that it survives the rejected last page.
    const QString early = makeJpeg(path("early.jpg"), 120, 100, 0, 1, 1);
    hpdfoperation writer;
    QCOMPARE(
        writer.jpeg2pdf(path8(early).data(), path8(path("d.pdf")).data(), HPDF_PAGE_SIZE_A4, true, false), 0);
    // Returns -2 here, and because the last flag is set the call still writes the earlier page.
    QCOMPARE(writer.jpeg2pdf(path8(path("broken.jpg")).data(), path8(path("d.pdf")).data(), HPDF_PAGE_SIZE_A4,
                             true, true),
             -2);
    // The page before it is written, and it is the document's only image.
    QCOMPARE(pageSizes(path("d.pdf")).size(), 1);
    // Exactly one /DCTDecode stream means the broken file's bytes were not embedded beside the
    // valid page.
    QCOMPARE(fileBytes(path("d.pdf")).count("/DCTDecode"), 1);
    // On its own, the broken file leaves a document with no pages, which is not written at all.
    QCOMPARE(hpdfoperation().jpeg2pdf(path8(path("broken.jpg")).data(), path8(path("e.pdf")).data(),
                                      HPDF_PAGE_SIZE_A4, true, true),
             -2);
    QVERIFY(!QFile::exists(path("e.pdf")));
}

void TestPdfWriter::wholeJpegGoesInUnchanged_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    const QByteArray good = BadFiles::jpeg(64, 48, 3);
    // Each of these files must be embedded byte for byte, including anything after the
    // end-of-image marker.
    QTest::newRow("baseline") << good;
    QTest::newRow("progressive") << BadFiles::jpeg(64, 48, 3, true);
    QTest::newRow("grey") << BadFiles::jpeg(64, 48, 1);
    // Some cameras leave bytes after the end of the image.
    QTest::newRow("bytes after the end") << good + QByteArray(100, '\0') + "trailer";
}

void TestPdfWriter::wholeJpegGoesInUnchanged()
{
    QFETCH(QByteArray, jpeg);
    QVERIFY(writeBytes(path("whole.jpg"), jpeg));
    QCOMPARE(hpdfoperation().jpeg2pdf(path8(path("whole.jpg")).data(), path8(path("w.pdf")).data(),
                                      HPDF_PAGE_SIZE_A4, true, true),
             0);
    const QVector<QSizeF> sizes = pageSizes(path("w.pdf"));
    QCOMPARE(sizes.size(), 1);
    // 64 x 48 pixels without a density: the program's default, 200 dpi.
    QVERIFY(sameSize(sizes.first(), QSizeF(23.04, 17.28)));
    // contains checks that the whole file, trailing bytes included, appears unchanged in the PDF.
    QVERIFY(fileBytes(path("w.pdf")).contains(jpeg));
}

void TestPdfWriter::unwritableTarget()
{
    const QString jpeg = makeJpeg(path("u.jpg"), 50, 40, 0, 1, 1);
    // keep.pdf is not a real PDF; it shows that later calls leave no other .pdf files beside it
    // and that a later save can replace it.
    QVERIFY(writeBytes(path("keep.pdf"), "earlier document"));
    hpdfoperation writer;
    // The page went in; only the document could not be written.
    QCOMPARE(writer.jpeg2pdf(path8(jpeg).data(), path8(path("no/dir/x.pdf")).data(), HPDF_PAGE_SIZE_A4, true,
                             true),
             hpdfoperation::kNotWritten);
    // Hidden files are listed too, so a temporary file left by the failed save would show up here.
    QVERIFY(QDir(dir->path()).entryList({"*.pdf"}, QDir::Files | QDir::Hidden) == QStringList{"keep.pdf"});
    // Null input and the EOF page-size value are both refused with -4.
    QCOMPARE(writer.jpeg2pdf(nullptr, path8(path("x.pdf")).data(), HPDF_PAGE_SIZE_A4, true, true), -4);
    QCOMPARE(writer.jpeg2pdf(path8(jpeg).data(), path8(path("x.pdf")).data(), HPDF_PAGE_SIZE_EOF, true, true),
             -4);
    // The failed document is gone: the next one holds only its own page.
    QCOMPARE(
        writer.jpeg2pdf(path8(jpeg).data(), path8(path("keep.pdf")).data(), HPDF_PAGE_SIZE_A4, true, true),
        0);
    QCOMPARE(pageSizes(path("keep.pdf")).size(), 1);
    // Again only keep.pdf exists: the successful save replaced it and left no other file.
    QCOMPARE(QDir(dir->path()).entryList({"*.pdf"}, QDir::Files | QDir::Hidden), QStringList{"keep.pdf"});
}

void TestPdfWriter::diskRefusesPartOfTheDocument_data()
{
    // How many bytes short of the whole document the disk stops taking more.
    QTest::addColumn<int>("bytesShort");
    // A negative value is a divisor, so -2 limits the file to half the whole size. A positive
    // value is subtracted, so 3 stops the write three bytes before the end.
    QTest::newRow("half of it") << -2;
    QTest::newRow("its last bytes") << 3;
}

void TestPdfWriter::diskRefusesPartOfTheDocument()
{
    QFETCH(int, bytesShort);
    // 640 x 480 pixels at 150 dpi; the document size is checked to be over 1000 bytes, so both
    // limits cut into real content.
    const QString jpeg = makeJpeg(path("p.jpg"), 640, 480, 1, 150, 150);
    QCOMPARE(hpdfoperation().jpeg2pdf(path8(jpeg).data(), path8(path("whole.pdf")).data(), HPDF_PAGE_SIZE_A4,
                                      true, true),
             0);
    // The size of the same document written without a limit is the base from which the limit is
    // computed.
    const qint64 whole = QFileInfo(path("whole.pdf")).size();
    QVERIFY(whole > 1000);
    QVERIFY(writeBytes(path("keep.pdf"), "earlier document"));

    // RLIMIT_FSIZE makes writes past the limit fail. Ignoring SIGXFSZ turns what would otherwise
    // kill the process into an EFBIG write error that the writer can see.
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // For example, with a 2000-byte document, -2 gives a limit of 1000 and 3 gives 1997.
    small.rlim_cur = rlim_t(bytesShort < 0 ? whole / -bytesShort : whole - bytesShort);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = hpdfoperation().jpeg2pdf(path8(jpeg).data(), path8(path("keep.pdf")).data(),
                                                HPDF_PAGE_SIZE_A4, true, true);
    // The limit and the handler are restored before any check, so a failing comparison cannot
    // return early and leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(result, hpdfoperation::kNotWritten);
    // The old keep.pdf must be untouched: the failed save must not have truncated or partly
    // overwritten it.
    QCOMPARE(fileBytes(path("keep.pdf")), QByteArray("earlier document"));
    // The *.pdf* pattern matches any name containing .pdf, including one derived from the target's
    // name, so a partial file left behind fails this check.
    QCOMPARE(QDir(dir->path()).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"keep.pdf", "whole.pdf"}));
}

void TestPdfWriter::jpegDataIsCopiedUnchanged()
{
    const QString jpeg = makeJpeg(path("same.jpg"), 640, 480, 1, 150, 150);
    QCOMPARE(hpdfoperation().jpeg2pdf(path8(jpeg).data(), path8(path("same.pdf")).data(), HPDF_PAGE_SIZE_A4,
                                      true, true),
             0);
    const QByteArray pdf = fileBytes(path("same.pdf"));
    const QByteArray data = fileBytes(jpeg);
    // The exact bytes of the JPEG file must appear somewhere in the PDF.
    const int at = pdf.indexOf(data);
    QVERIFY(at > 0);
    // The stream is exactly the file: "stream" right before it, "endstream" right after it.
    QVERIFY(pdf.left(at).endsWith("stream\r\n"));
    QVERIFY(pdf.mid(at + data.size()).startsWith("\nendstream"));
    // The text from the last "<<" before the data is the start of the stream's dictionary. It must
    // name the DCT filter, which means the data is stored as JPEG and not re-encoded.
    const QByteArray dictionary = pdf.left(at).mid(pdf.left(at).lastIndexOf("<<"));
    QVERIFY(dictionary.contains("/DCTDecode"));
}

void TestPdfWriter::qpdfAcceptsTheDocument()
{
    if (qpdf().isEmpty()) {
        QSKIP("qpdf is not installed");
    }
    const QString jpeg = makeJpeg(path("q.jpg"), 300, 400, 1, 200, 200);
    std::vector<unsigned char> rgb(64 * 48 * 3, 0x33);
    std::vector<unsigned char> grey(30 * 30, 0xCC);
    hpdfoperation writer;
    // Builds one document that mixes a JPEG page, an RGB page and a grey page, written on the
    // third call.
    QCOMPARE(writer.jpeg2pdf(path8(jpeg).data(), path8(path("q.pdf")).data(), HPDF_PAGE_SIZE_A4, true, false),
             0);
    QCOMPARE(writer.rgb2pdf(rgb.data(), 64, 48, path8(path("q.pdf")).data(), 0, true, false), 0);
    QCOMPARE(writer.rgb2pdf(grey.data(), 30, 30, path8(path("q.pdf")).data(), 1, true, true), 0);
    QProcess check;
    check.start(qpdf(), {QStringLiteral("--check"), path("q.pdf")});
    // qpdf --check exits 0 only when it reports neither errors nor warnings; its output goes into
    // the failure message.
    QVERIFY(check.waitForFinished(PAGINOR_GUARD_MS));
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
             check.readAllStandardOutput() + check.readAllStandardError());
    QCOMPARE(pageSizes(path("q.pdf")).size(), 3);
}

void TestPdfWriter::saveStartsANewDocument()
{
    const QString jpeg = makeJpeg(path("n.jpg"), 90, 70, 0, 1, 1);
    hpdfoperation writer;
    QCOMPARE(
        writer.jpeg2pdf(path8(jpeg).data(), path8(path("one.pdf")).data(), HPDF_PAGE_SIZE_A4, true, false),
        0);
    // The second call with the same name finishes one.pdf with two pages.
    QCOMPARE(
        writer.jpeg2pdf(path8(jpeg).data(), path8(path("one.pdf")).data(), HPDF_PAGE_SIZE_A4, true, true), 0);
    // The next call starts afresh, so two.pdf has one page, not three.
    QCOMPARE(
        writer.jpeg2pdf(path8(jpeg).data(), path8(path("two.pdf")).data(), HPDF_PAGE_SIZE_A4, true, true), 0);
    QCOMPARE(pageSizes(path("one.pdf")).size(), 2);
    QCOMPARE(pageSizes(path("two.pdf")).size(), 1);
    // A discarded document leaves nothing behind either.
    QCOMPARE(
        writer.jpeg2pdf(path8(jpeg).data(), path8(path("three.pdf")).data(), HPDF_PAGE_SIZE_A4, true, false),
        0);
    // deletePDF drops the open page and returns 0, so three.pdf ends up with only the page added
    // after that call.
    QCOMPARE(writer.deletePDF(), 0);
    QCOMPARE(
        writer.jpeg2pdf(path8(jpeg).data(), path8(path("three.pdf")).data(), HPDF_PAGE_SIZE_A4, true, true),
        0);
    QCOMPARE(pageSizes(path("three.pdf")).size(), 1);
}

void TestPdfWriter::instancesRecoverOnTheirOwn()
{
    const QString jpeg = makeJpeg(path("t.jpg"), 64, 64, 0, 1, 1);
    const QByteArray good = path8(jpeg);
    // Each thread writes only its own counter, and the main thread reads both after join, which
    // orders those writes before the reads.
    const int pages = 40;
    int goodFailures = 0;
    int badResults = 0;
    // Adds forty pages on one instance and writes them once, on the last iteration.
    std::thread steady([&] {
        hpdfoperation writer;
        for (int i = 0; i < pages; ++i) {
            const QByteArray out = path8(path("steady.pdf"));
            if (writer.jpeg2pdf(good.constData(), out.constData(), HPDF_PAGE_SIZE_A4, true, i == pages - 1) !=
                0) {
                ++goodFailures;
            }
        }
    });
    // A second instance, on its own thread, fails every call while the first keeps adding pages.
    std::thread failing([&] {
        hpdfoperation writer;
        for (int i = 0; i < pages; ++i) {
            const QByteArray out = path8(path("failing.pdf"));
            // A page size the library does not know: its error handler runs on this thread.
            badResults += writer.jpeg2pdf(good.constData(), out.constData(),
                                          HPDF_PageSizes(HPDF_PAGE_SIZE_EOF + 1), true, false);
        }
    });
    steady.join();
    failing.join();
    QCOMPARE(goodFailures, 0);
    // Each of the 40 failing calls must return -12, so a failure does not leave the instance in a
    // state that changes later results.
    QCOMPARE(badResults, -12 * pages);
    // The steady document holds all 40 pages, unaffected by the other instance's errors.
    QCOMPARE(pageSizes(path("steady.pdf")).size(), pages);
}

QTEST_GUILESS_MAIN(TestPdfWriter)
#include "tst_pdfwriter.moc"
