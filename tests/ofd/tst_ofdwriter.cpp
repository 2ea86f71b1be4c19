// The OFD writer page by page: JPEG pages carried as their own bytes, the page size they get from
// their density, and documents that fail or are given up leaving nothing behind.

#include "ofdreader.h"
#include "ofdwriter.h"

#include "../codecs/badfiles.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const QString kOfdNamespace = QStringLiteral("http://www.ofdspec.org/2016");

// Shading with grain: a photograph, which the writer would store as JPEG too if it encoded it.
QImage photo(int width, int height, int seed, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int grain = (x * 7 + y * 13 + seed * 31) % 17;
            image.setPixel(x, y,
                           qRgb((x * 255 / width + grain) % 256, (y * 255 / height + seed * 50) % 256,
                                (x + y + grain) % 256));
        }
    }
    return image.convertToFormat(format);
}

QByteArray encodeJpeg(const QImage& image, bool progressive, int dpi)
{
    QImage copy = image;
    if (dpi > 0) {
        copy.setDotsPerMeterX(qRound(dpi / 0.0254));
        copy.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(copy) ? data : QByteArray();
}

// Rewrites the density of a JPEG's JFIF segment in place.
QByteArray withJfifDensity(QByteArray jpeg, int unit, int x, int y)
{
    const int app0 = jpeg.indexOf(QByteArray("JFIF\0", 5));
    if (app0 < 0) {
        return QByteArray();
    }
    jpeg[app0 + 7] = char(unit);
    jpeg[app0 + 8] = char(x >> 8);
    jpeg[app0 + 9] = char(x & 0xff);
    jpeg[app0 + 10] = char(y >> 8);
    jpeg[app0 + 11] = char(y & 0xff);
    return jpeg;
}

// Changes the frame marker (C0 baseline, C2 progressive) to another coding process.
QByteArray withFrameMarker(QByteArray jpeg, unsigned char marker)
{
    for (int i = 2; i + 1 < jpeg.size(); ++i) {
        const auto byte = static_cast<unsigned char>(jpeg.at(i + 1));
        if (static_cast<unsigned char>(jpeg.at(i)) == 0xFF && (byte == 0xC0 || byte == 0xC2)) {
            jpeg[i + 1] = char(marker);
            return jpeg;
        }
    }
    return QByteArray();
}

QByteArray readEntry(const QString& file, const QString& name)
{
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name)) {
        return QByteArray();
    }
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return entry.readAll();
}

QStringList entries(const QString& file)
{
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdUnzip)) {
        return {};
    }
    QStringList names = zip.getFileNameList();
    names.sort();
    return names;
}

QDomElement firstElement(const QByteArray& xml, const QString& localName)
{
    QDomDocument document;
    document.setContent(xml, true);
    const QDomNodeList list = document.elementsByTagNameNS(kOfdNamespace, localName);
    return list.isEmpty() ? QDomElement() : list.at(0).toElement();
}

// Width and height of page i's image boundary, in millimetres.
QSizeF imageBoxMm(const QString& file, int page)
{
    const QByteArray content = readEntry(file, QStringLiteral("Doc_0/Pages/Page_%1/Content.xml").arg(page));
    const QStringList box = firstElement(content, QStringLiteral("ImageObject"))
                                .attribute(QStringLiteral("Boundary"))
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return box.size() == 4 ? QSizeF(box.at(2).toDouble(), box.at(3).toDouble()) : QSizeF();
}

bool closeTo(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) < 0.01 && std::abs(a.height() - b.height()) < 0.01;
}

QString describe(const QSizeF& size)
{
    return QStringLiteral("%1 x %2 mm").arg(size.width()).arg(size.height());
}

} // namespace

class TestOfdWriter : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void jpegPageKeepsItsBytes_data();
    void jpegPageKeepsItsBytes();
    void jpegNotCarriedAsItIs_data();
    void jpegNotCarriedAsItIs();
    void pagesInOrderOfAdding();
    void nothingLeftBehind_data();
    void nothingLeftBehind();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    QStringList folderEntries() const
    {
        return QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    std::unique_ptr<QTemporaryDir> dir;
};

void TestOfdWriter::jpegPageKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QSizeF>("imageMm");
    QTest::addColumn<bool>("statesDensity");
    const QImage page = photo(300, 200, 1);
    // 300 x 200 pixels at 300 dpi are 25.4 x 16.933 mm.
    QTest::newRow("colour, 300 dpi") << encodeJpeg(page, false, 300) << QSizeF(25.4, 16.933) << true;
    QTest::newRow("grey, 100 dpi") << encodeJpeg(photo(300, 200, 2, QImage::Format_Grayscale8), false, 100)
                                   << QSizeF(76.2, 50.8) << true;
    // Readers truncate 72 dpi to 2834 dots a metre, which is not the density of a picture without one.
    QTest::newRow("72 dpi") << encodeJpeg(page, false, 72) << QSizeF(105.857, 70.572) << true;
    QTest::newRow("progressive, 150 dpi") << encodeJpeg(page, true, 150) << QSizeF(50.8, 33.867) << true;
    // 118 dots a centimetre are 11800 a metre: 300 pixels are 25.424 mm.
    QTest::newRow("dots per centimetre")
        << withJfifDensity(encodeJpeg(page, false, 300), 2, 118, 118) << QSizeF(25.424, 16.949) << true;
    QTest::newRow("different densities across and down")
        << withJfifDensity(encodeJpeg(page, false, 300), 1, 300, 150) << QSizeF(25.4, 33.867) << true;
    // A JPEG that states no density counts as 200 dpi, like a picture that states none.
    QTest::newRow("aspect ratio only")
        << withJfifDensity(encodeJpeg(page, false, 300), 0, 1, 1) << QSizeF(38.1, 25.4) << false;
    QTest::newRow("zero density") << withJfifDensity(encodeJpeg(page, false, 300), 1, 0, 0)
                                  << QSizeF(38.1, 25.4) << false;
}

void TestOfdWriter::jpegPageKeepsItsBytes()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(QSizeF, imageMm);
    QFETCH(bool, statesDensity);
    QVERIFY(!jpeg.isEmpty());
    QSize pixels;
    QVERIFY(ofd::Writer::canEmbedJpeg(jpeg, &pixels));
    QCOMPARE(pixels, QSize(300, 200));

    const QString file = path(QStringLiteral("jpeg.ofd"));
    ofd::Writer writer;
    QVERIFY(writer.open(file, 20.0f, 20.0f));
    QVERIFY(writer.addJpegPage(jpeg));
    QVERIFY(writer.finish());

    QCOMPARE(readEntry(file, QStringLiteral("Doc_0/Res/Image_0.jpg")), jpeg);
    QVERIFY2(closeTo(imageBoxMm(file, 0), imageMm), qPrintable(describe(imageBoxMm(file, 0))));

    // The same page decoded and added as a picture measures the same: both roads follow one rule.
    const QString decoded = path(QStringLiteral("decoded.ofd"));
    // Qt gives a picture that states no density the screen's; its reader's caller gives it the default.
    QImage picture = QImage::fromData(jpeg, "jpeg");
    if (!statesDensity) {
        picture.setDotsPerMeterX(qRound(200 / 0.0254));
        picture.setDotsPerMeterY(qRound(200 / 0.0254));
    }
    QVERIFY(ofd::Writer().createFromImages(decoded, {picture}, 20.0f, 20.0f));
    QVERIFY2(closeTo(imageBoxMm(decoded, 0), imageMm), qPrintable(describe(imageBoxMm(decoded, 0))));

    QVector<QImage> pages;
    QVERIFY(ofd::Reader().readFile(file, pages));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().size(), QSize(300, 200));
}

void TestOfdWriter::jpegNotCarriedAsItIs_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = encodeJpeg(photo(120, 90, 3), false, 200);
    QTest::newRow("cut short") << good.left(good.size() * 2 / 3);
    QTest::newRow("end marker missing") << good.left(good.size() - 2);
    QTest::newRow("arithmetic coding") << withFrameMarker(good, 0xC9);
    QTest::newRow("lossless coding") << withFrameMarker(good, 0xC3);
    // Whole files whose frames claim more than their data covers, which the OFD reader then refused.
    QTest::newRow("16384 x 16384 over 120 x 90") << BadFiles::withFrame(good, 8, 16384, 16384);
    QTest::newRow("65535 x 65535 over 120 x 90") << BadFiles::withFrame(good, 8, 65535, 65535);
    QTest::newRow("header only") << good.left(good.indexOf(QByteArray("\xFF\xDA", 2)));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(photo(20, 20, 4).save(&buffer, "png"));
    QTest::newRow("a PNG") << png;
    QTest::newRow("nothing") << QByteArray();
}

void TestOfdWriter::jpegNotCarriedAsItIs()
{
    QFETCH(QByteArray, data);
    QVERIFY(!ofd::Writer::canEmbedJpeg(data));
    // Refused data leaves the document as it was: the writer's caller adds the page another way.
    const QString file = path(QStringLiteral("doc.ofd"));
    ofd::Writer writer;
    QVERIFY(writer.open(file, 20.0f, 20.0f));
    QVERIFY(writer.addPage(photo(40, 30, 5)));
    QVERIFY(!writer.addJpegPage(data));
    QVERIFY(writer.isOpen());
    QCOMPARE(writer.pageCount(), 1);
    QVERIFY(writer.finish());
    QVector<QImage> pages;
    QVERIFY(ofd::Reader().readFile(file, pages));
    QCOMPARE(pages.size(), 1);
}

void TestOfdWriter::pagesInOrderOfAdding()
{
    const QString file = path(QStringLiteral("mixed.ofd"));
    const QByteArray first = encodeJpeg(photo(200, 100, 6), false, 100);
    const QByteArray third = encodeJpeg(photo(100, 300, 7, QImage::Format_Grayscale8), true, 300);
    QImage drawing(150, 150, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    QPainter(&drawing).fillRect(20, 20, 60, 60, Qt::black);
    drawing.setDotsPerMeterX(qRound(150 / 0.0254));
    drawing.setDotsPerMeterY(qRound(150 / 0.0254));

    ofd::Writer writer;
    QVERIFY(writer.open(file, 10.0f, 15.0f));
    QVERIFY(writer.addJpegPage(first));
    QVERIFY(writer.addPage(drawing));
    QVERIFY(writer.addJpegPage(third));
    QCOMPARE(writer.pageCount(), 3);
    // Nothing stands at the path before the document is complete.
    QVERIFY(!QFile::exists(file));
    QVERIFY(writer.finish());
    QVERIFY(!writer.isOpen());

    QCOMPARE(entries(file), QStringList({"Doc_0/Document.xml", "Doc_0/DocumentRes.xml",
                                         "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Pages/Page_1/Content.xml",
                                         "Doc_0/Pages/Page_2/Content.xml", "Doc_0/Res/Image_0.jpg",
                                         "Doc_0/Res/Image_1.png", "Doc_0/Res/Image_2.jpg", "OFD.xml"}));
    QCOMPARE(readEntry(file, QStringLiteral("Doc_0/Res/Image_2.jpg")), third);
    // The document's page area is the first page: 50.8 x 25.4 mm of image and the margins.
    const QStringList area =
        firstElement(readEntry(file, QStringLiteral("Doc_0/Document.xml")), QStringLiteral("PhysicalBox"))
            .text()
            .split(QLatin1Char(' '));
    QCOMPARE(area, QStringList({"0", "0", "70.8", "55.4"}));

    QVector<QImage> pages;
    QVERIFY(ofd::Reader().readFile(file, pages));
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages.at(0).size(), QSize(200, 100));
    QCOMPARE(pages.at(1).size(), QSize(150, 150));
    QCOMPARE(pages.at(2).size(), QSize(100, 300));
    QCOMPARE(pages.at(1).pixelColor(50, 50), QColor(Qt::black));
    const QList<QSizeF> millimetres{QSizeF(50.8, 25.4), QSizeF(25.4, 25.4), QSizeF(8.467, 25.4)};
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(closeTo(imageBoxMm(file, i), millimetres.at(i)),
                 qPrintable(QStringLiteral("page %1: %2").arg(i).arg(describe(imageBoxMm(file, i)))));
    }
}

void TestOfdWriter::nothingLeftBehind_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("writer destroyed unfinished") << "destroy";
    QTest::newRow("an empty page") << "null page";
    QTest::newRow("no pages") << "no pages";
    QTest::newRow("opened again for another path") << "reopen";
}

void TestOfdWriter::nothingLeftBehind()
{
    QFETCH(QString, ending);
    // An earlier document at the path stays as it was, whatever becomes of the new one.
    const QString file = path(QStringLiteral("doc.ofd"));
    QVERIFY(ofd::Writer().createFromImages(file, {photo(30, 30, 8)}, 20.0f, 20.0f));
    QFile existing(file);
    QVERIFY(existing.open(QIODevice::ReadOnly));
    const QByteArray before = existing.readAll();
    existing.close();

    const QByteArray jpeg = encodeJpeg(photo(64, 64, 9), false, 200);
    {
        ofd::Writer writer;
        QVERIFY(writer.open(file, 20.0f, 20.0f));
        if (ending != QLatin1String("no pages")) {
            QVERIFY(writer.addJpegPage(jpeg));
            QVERIFY(writer.addPage(photo(64, 64, 10)));
        }
        if (ending == QLatin1String("cancel")) {
            writer.cancel();
            QVERIFY(!writer.finish());
        } else if (ending == QLatin1String("null page")) {
            QVERIFY(!writer.addPage(QImage()));
            // The failure gave up the whole document: nothing more goes in, and it is never written.
            QVERIFY(!writer.isOpen());
            QVERIFY(!writer.addJpegPage(jpeg));
            QVERIFY(!writer.finish());
        } else if (ending == QLatin1String("no pages")) {
            QVERIFY(!writer.finish());
        } else if (ending == QLatin1String("reopen")) {
            QVERIFY(writer.open(path(QStringLiteral("other.ofd")), 20.0f, 20.0f));
            QCOMPARE(writer.pageCount(), 0);
            writer.cancel();
        }
    }
    QCOMPARE(folderEntries(), QStringList{QStringLiteral("doc.ofd")});
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), before);
}

QTEST_MAIN(TestOfdWriter)
#include "tst_ofdwriter.moc"
