/*
 * Checks the OFD writer and reader against each other and against packages made here. Written
 * images are read back and compared per pixel within a tolerance, and the written package's part
 * names, unit IDs, zip entry modes and page boxes in millimetres are checked. Hand-made, damaged
 * and misleading packages check three things: the reader takes foreign layouts, it refuses broken
 * ones while leaving its output vector as it was, and it stays within WorkMeter's time and memory
 * bounds. init gives each test row a fresh temporary folder, and every file goes into it through
 * path.
 */
#include "ofdreader.h"
#include "ofdwriter.h"

#include "../codecs/workmeter.h"
#include "badpackages.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A smooth colour picture: many colours, so the writer stores it as JPEG.
QImage photo(int width, int height, int seed)
{
    // Red grows with x, green with y and blue with x + y, and seed shifts red by 40 and blue by 90
    // levels; e.g. width 300, seed 0, x 150 gives red 150 * 255 / 300 = 127.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(
                x, y, qRgb((x * 255 / width + seed * 40) % 256, y * 255 / height, (x + y + seed * 90) % 256));
        }
    }
    return image;
}

QImage greyPhoto(int width, int height)
{
    // Format_Grayscale8 holds one byte a pixel, so the level (2x + y) mod 256 is written straight
    // into each scan line.
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            line[x] = uchar((x * 2 + y) % 256);
        }
    }
    return image;
}

// Black text-like bars on white: two colours, stored losslessly.
QImage lineArt(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Bars are 5 rows high, one every 12 rows from row 5, each shortened by y mod 30: the bar at y
    // 17 is width - 25 wide, so rows end at different places.
    for (int y = 5; y < height; y += 12) {
        painter.fillRect(4, y, width - 8 - (y % 30), 5, Qt::black);
    }
    return image;
}

QImage withAlpha(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha rises from 0 at the left edge towards 255 at the right: x 32 of width 64 gives
            // 32 * 255 / 64 = 127.
            image.setPixel(x, y, qRgba(200, 30, 60, (x * 255) / width));
        }
    }
    return image;
}

QImage withDpi(QImage image, double dpi)
{
    // QImage keeps density per metre and an inch is 0.0254 m, so 100 dpi becomes qRound(3937.007)
    // = 3937 dots a metre.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

// Mean absolute difference per channel, over the colour channels of both images as ARGB.
double meanDifference(const QImage& a, const QImage& b)
{
    // Converting both to ARGB32 lets images of different stored formats be compared channel by
    // channel, alpha included.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    // The loops run over a's size and read b at the same places, so callers compare sizes first,
    // as roundTrip does.
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col])) + std::abs(qAlpha(p[col]) - qAlpha(q[col]));
        }
    }
    // There are four channels a pixel, so the result is on one channel's 0 to 255 scale: a
    // tolerance of 3.0 allows an average error of 3 levels.
    return sum / (4.0 * x.width() * x.height());
}

QByteArray readEntry(const QString& package, const QString& entry)
{
    // Empty on any failure, whether the package, the entry or its reading fails, so a missing part
    // shows up as empty text in the checks.
    QuaZip zip(package);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry)) {
        return QByteArray();
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

QStringList entries(const QString& package)
{
    QuaZip zip(package);
    if (!zip.open(QuaZip::mdUnzip)) {
        return QStringList();
    }
    // Sorted so the list can be compared with a fixed alphabetical list whatever order the parts
    // were stored in.
    QStringList names = zip.getFileNameList();
    names.sort();
    return names;
}

using Entries = QVector<QPair<QString, QByteArray>>;

// Stores the parts in the given order with no file mode, so their external attributes stay 0.
// False if the archive cannot be made, a part cannot be opened or is written short, or the archive
// reports an error on closing.
bool writeZip(const QString& path, const Entries& content)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate)) {
        return false;
    }
    for (const auto& entry : content) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)) ||
            file.write(entry.second) != entry.second.size()) {
            return false;
        }
        file.close();
    }
    zip.close();
    return zip.getZipError() == UNZ_OK;
}

QByteArray png(const QImage& image)
{
    // The bytes stay empty if Qt cannot encode the image as PNG.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A package as another program might write it: default namespace, absolute part names, a public
// resource file with its own folder, and a page of two images side by side.
Entries handMadePackage(const QString& mediaFile = QStringLiteral("left.png"),
                        const QString& pages = QString())
{
    const QByteArray ofd = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                           "<OFD xmlns=\"http://www.ofdspec.org/2016\" Version=\"1.0\" DocType=\"OFD\">"
                           "<DocBody><DocInfo><DocID>abc</DocID></DocInfo>"
                           "<DocRoot>/Doc_1/Document.xml</DocRoot></DocBody></OFD>";
    // A null pages string keeps the one-page list; any other string, even an empty <ofd:Pages/>,
    // replaces it as it is.
    const QByteArray pageList =
        pages.isNull() ? QByteArray("<Pages><Page ID=\"9\" BaseLoc=\"Pages/P1/Content.xml\"/></Pages>")
                       : pages.toUtf8();
    const QByteArray document =
        "<?xml version=\"1.0\"?>"
        "<ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:CommonData>"
        "<ofd:MaxUnitID>20</ofd:MaxUnitID><ofd:PageArea><ofd:PhysicalBox>0 0 100 50</ofd:PhysicalBox>"
        "</ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes></ofd:CommonData>" +
        pageList + "</ofd:Document>";
    const QByteArray res =
        "<?xml version=\"1.0\"?>"
        "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\" BaseLoc=\"/Doc_1/Media\"><ofd:MultiMedias>"
        "<ofd:MultiMedia ID=\"3\" Type=\"Image\"><ofd:MediaFile>" +
        mediaFile.toUtf8() +
        "</ofd:MediaFile></ofd:MultiMedia>"
        "<ofd:MultiMedia ID=\"4\" Type=\"Image\"><ofd:MediaFile>right.png</ofd:MediaFile></ofd:MultiMedia>"
        "</ofd:MultiMedias></ofd:Res>";
    // The first image is placed through a CTM, the second sits inside a PageBlock with only a
    // boundary; handMadePackage expects each to fill its 50 mm half of the 100 x 50 mm page.
    const QByteArray page =
        "<?xml version=\"1.0\"?>"
        "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Area><ofd:PhysicalBox>0 0 100 50"
        "</ofd:PhysicalBox></ofd:Area><ofd:Content><ofd:Layer ID=\"10\">"
        "<ofd:ImageObject ID=\"11\" ResourceID=\"3\" Boundary=\"0 0 50 50\" CTM=\"50 0 0 50 0 0\"/>"
        "<ofd:PageBlock ID=\"12\"><ofd:ImageObject ID=\"13\" ResourceID=\"4\" Boundary=\"50 0 50 50\"/>"
        "</ofd:PageBlock></ofd:Layer></ofd:Content></ofd:Page>";
    // The order is fixed because damagedPackage replaces parts by index: 1 is Document.xml, 3 is
    // left.png and 5 is the page content.
    return {{"OFD.xml", ofd},
            {"Doc_1/Document.xml", document},
            {"Doc_1/PublicRes.xml", res},
            {"Doc_1/Media/left.png", png(solid(100, 100, Qt::red))},
            {"Doc_1/Media/right.png", png(solid(100, 100, Qt::blue))},
            {"Doc_1/Pages/P1/Content.xml", page}};
}

QVector<double> numbers(const QString& text)
{
    QVector<double> values;
    // A part that is no number becomes 0 rather than failing, so the size checks in pageBox catch
    // missing values but not malformed ones.
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        values.append(part.toDouble());
    }
    return values;
}

QDomElement firstElement(const QByteArray& xml, const QString& localName)
{
    QDomDocument document;
    // Namespace processing is on and the search goes by the OFD namespace URI, so prefixed and
    // default-namespace elements match alike; unparsable XML or no match gives a null element with
    // empty text and attributes.
    document.setContent(xml, true);
    const QDomNodeList list =
        document.elementsByTagNameNS(QStringLiteral("http://www.ofdspec.org/2016"), localName);
    return list.isEmpty() ? QDomElement() : list.at(0).toElement();
}

} // namespace

class TestOfd : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt runs init before every data row, so each row writes into a new empty folder;
        // refusesToWrite relies on that when it expects the folder to hold no files.
        dir.reset(new QTemporaryDir);
        QVERIFY(dir->isValid());
    }

    void roundTrip_data();
    void roundTrip();
    void packageStructure();
    void partsUnpackAsReadableFiles();
    void pageBox_data();
    void pageBox();
    void refusesToWrite_data();
    void refusesToWrite();
    void damagedPackage_data();
    void damagedPackage();
    void handMadePackage();
    void readerIsNotLedAstray_data();
    void readerIsNotLedAstray();

private:
    // Every file a test writes goes into the current row's temporary folder.
    QString path(const QString& name) const { return dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir;
};

void TestOfd::roundTrip_data()
{
    QTest::addColumn<QVector<QImage>>("images");
    QTest::addColumn<double>("tolerance");
    // JPEG pages may differ slightly, so photos get a mean tolerance of 3 levels.
    QTest::newRow("one photo") << QVector<QImage>{photo(300, 200, 0)} << 3.0;
    QTest::newRow("three pages of different kinds")
        << QVector<QImage>{photo(240, 320, 1), lineArt(200, 120), greyPhoto(150, 100)} << 3.0;
    // Two-colour and alpha pages must come back unchanged, at tolerance 0, which only a lossless
    // part gives.
    QTest::newRow("line art is exact") << QVector<QImage>{lineArt(333, 177), lineArt(90, 400)} << 0.0;
    QTest::newRow("alpha is kept") << QVector<QImage>{withAlpha(64, 48)} << 0.0;
}

void TestOfd::roundTrip()
{
    QFETCH(QVector<QImage>, images);
    QFETCH(double, tolerance);
    const QString file = path(QStringLiteral("doc.ofd"));
    QVERIFY(ofd::Writer().createFromImages(file, images, 20.0f, 20.0f));

    // A 1 x 1 placeholder checks that reading replaces the vector's content: pages appended to it
    // would make the count one too high.
    QVector<QImage> read{QImage(1, 1, QImage::Format_RGB32)};
    QVERIFY(ofd::Reader().readFile(file, read));
    QCOMPARE(read.size(), images.size());
    for (int i = 0; i < images.size(); ++i) {
        // Sizes must match before meanDifference runs, because it reads the second image at the
        // first one's coordinates.
        QCOMPARE(read.at(i).size(), images.at(i).size());
        QVERIFY2(meanDifference(read.at(i), images.at(i)) <= tolerance,
                 qPrintable(QStringLiteral("page %1 differs by %2")
                                .arg(i)
                                .arg(meanDifference(read.at(i), images.at(i)))));
    }
}

void TestOfd::packageStructure()
{
    const QString file = path(QStringLiteral("doc.ofd"));
    // A photo and line art make the two pages, so one is stored as JPEG and one as PNG, as the
    // expected part names show.
    QVERIFY(ofd::Writer().createFromImages(file, {photo(100, 80, 2), lineArt(100, 80)}, 20.0f, 20.0f));
    QCOMPARE(entries(file), QStringList({"Doc_0/Document.xml", "Doc_0/DocumentRes.xml",
                                         "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Pages/Page_1/Content.xml",
                                         "Doc_0/Res/Image_0.jpg", "Doc_0/Res/Image_1.png", "OFD.xml"}));
    const QByteArray ofd = readEntry(file, "OFD.xml");
    QCOMPARE(firstElement(ofd, "Creator").text(), QStringLiteral("Paginor"));
    // Only the length of DocID is fixed, so only that is compared.
    QCOMPARE(firstElement(ofd, "DocID").text().size(), 32);
    QCOMPARE(firstElement(ofd, "CreationDate").text(), QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(firstElement(ofd, "DocRoot").text(), QStringLiteral("Doc_0/Document.xml"));

    // Every unit ID is unique and MaxUnitID is the largest.
    QSet<int> ids;
    for (const QString& entry : entries(file)) {
        if (!entry.endsWith(".xml")) {
            continue;
        }
        QDomDocument document;
        QVERIFY2(document.setContent(readEntry(file, entry), true), qPrintable(entry));
        // Held in std::function so the lambda can call itself and walk every element below the
        // root, depth first.
        std::function<void(const QDomElement&)> collect = [&](const QDomElement& e) {
            if (e.hasAttribute("ID")) {
                QVERIFY2(!ids.contains(e.attribute("ID").toInt()), qPrintable(entry));
                ids.insert(e.attribute("ID").toInt());
            }
            for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
                collect(c);
            }
        };
        collect(document.documentElement());
    }
    const QByteArray document = readEntry(file, "Doc_0/Document.xml");
    QDomDocument doc;
    QVERIFY(doc.setContent(document, true));
    const QDomNodeList pageRefs = doc.elementsByTagNameNS("http://www.ofdspec.org/2016", "Page");
    QCOMPARE(pageRefs.size(), 2);
    // ids holds the IDs of every XML part, so MaxUnitID must be the largest in the whole package,
    // not only in Document.xml.
    QCOMPARE(firstElement(document, "MaxUnitID").text().toInt(), *std::max_element(ids.begin(), ids.end()));
    QCOMPARE(firstElement(readEntry(file, "Doc_0/DocumentRes.xml"), "MultiMedia").attribute("Type"),
             QStringLiteral("Image"));
}

void TestOfd::partsUnpackAsReadableFiles()
{
    // What unzip and zipinfo read: the system that made an entry (Unix: 3), and in the top half of
    // the external attributes the Unix mode, a regular file of mode 0644.
    constexpr quint16 kUnix = 3;
    // In octal, 0100000 is the regular-file type bit and 0644 lets the owner read and write and
    // everyone read.
    constexpr quint32 kRegularReadable = 0100644;
    const QString file = path(QStringLiteral("doc.ofd"));
    QVERIFY(ofd::Writer().createFromImages(file, {photo(100, 80, 2), lineArt(100, 80)}, 20.0f, 20.0f));
    QuaZip zip(file);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    const QList<QuaZipFileInfo64> infos = zip.getFileInfoList64();
    // Seven parts for two pages, the same list packageStructure checks by name.
    QCOMPARE(infos.size(), 7);
    Entries content;
    for (const QuaZipFileInfo64& info : infos) {
        QCOMPARE(info.versionCreated >> 8, kUnix);
        QVERIFY2((info.externalAttr >> 16) == kRegularReadable,
                 qPrintable(QStringLiteral("%1: mode %2").arg(info.name).arg(info.externalAttr >> 16, 0, 8)));
        // The bytes of each part are kept so writeZip can store them again without a mode.
        content.append({info.name, readEntry(file, info.name)});
    }
    zip.close();

    // The same parts stored without a mode, as the program wrote them before, still read.
    const QString modeless = path(QStringLiteral("modeless.ofd"));
    QVERIFY(writeZip(modeless, content));
    QuaZip old(modeless);
    QVERIFY(old.open(QuaZip::mdUnzip));
    for (const QuaZipFileInfo64& info : old.getFileInfoList64()) {
        QCOMPARE(info.externalAttr, quint32(0));
    }
    QVector<QImage> fromNew;
    QVector<QImage> fromOld;
    QVERIFY(ofd::Reader().readFile(file, fromNew));
    QVERIFY(ofd::Reader().readFile(modeless, fromOld));
    QCOMPARE(fromOld.size(), 2);
    // The images must match exactly, so entry modes never change what the reader decodes.
    QCOMPARE(fromOld, fromNew);
}

void TestOfd::pageBox_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<float>("marginX");
    QTest::addColumn<float>("marginY");
    QTest::addColumn<QVector<double>>("pageBox");
    QTest::addColumn<QVector<double>>("imageBox");
    // 200 x 100 pixels at 100 dpi are 50.8 x 25.4 mm.
    QTest::newRow("100 dpi, margins 20")
        << withDpi(photo(200, 100, 3), 100) << 20.0f << 20.0f << QVector<double>{0, 0, 90.8, 65.4}
        << QVector<double>{20, 20, 50.8, 25.4};
    // The page adds both margins to the 50.8 x 25.4 mm image: margins 20 give 90.8 x 65.4 with the
    // image at 20, 20; margins 0 and 10 give 50.8 x 45.4 with the image at 0, 10.
    QTest::newRow("100 dpi, margins 0 and 10")
        << withDpi(photo(200, 100, 3), 100) << 0.0f << 10.0f << QVector<double>{0, 0, 50.8, 45.4}
        << QVector<double>{0, 10, 50.8, 25.4};
    // 400 x 200 pixels at 200 dpi are 50.8 x 25.4 mm.
    QTest::newRow("200 dpi") << withDpi(photo(400, 200, 3), 200) << 20.0f << 20.0f
                             << QVector<double>{0, 0, 90.8, 65.4} << QVector<double>{20, 20, 50.8, 25.4};
    // Qt gives a new image the screen's density; an image of that density is still placed at it.
    const double screenDpi = QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX() * 0.0254;
    // dotsPerMeterX * 0.0254 turns the default density back into dpi, and 240 pixels divided by
    // that dpi, times 25.4, gives the width in millimetres.
    const double width = 240 * 25.4 / screenDpi;
    const double height = 120 * 25.4 / screenDpi;
    QTest::newRow("the screen's density")
        << withDpi(photo(240, 120, 3), screenDpi) << 10.0f << 10.0f
        << QVector<double>{0, 0, width + 20, height + 20} << QVector<double>{10, 10, width, height};
}

void TestOfd::pageBox()
{
    QFETCH(QImage, image);
    QFETCH(float, marginX);
    QFETCH(float, marginY);
    QFETCH(QVector<double>, pageBox);
    QFETCH(QVector<double>, imageBox);
    const QString file = path(QStringLiteral("box.ofd"));
    QVERIFY(ofd::Writer().createFromImages(file, {image}, marginX, marginY));
    const QByteArray content = readEntry(file, "Doc_0/Pages/Page_0/Content.xml");
    const QVector<double> page = numbers(firstElement(content, "PhysicalBox").text());
    const QVector<double> boundary = numbers(firstElement(content, "ImageObject").attribute("Boundary"));
    // The four numbers are checked before indexing, so a short box fails here instead of reading
    // past the vector.
    QCOMPARE(page.size(), 4);
    QCOMPARE(boundary.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // 0.01 mm allows for withDpi rounding the density: 200 pixels at 3937 dots a metre are
        // 50.8001 mm, not 50.8.
        QVERIFY2(std::abs(page[i] - pageBox[i]) < 0.01, qPrintable(QString::number(page[i])));
        QVERIFY2(std::abs(boundary[i] - imageBox[i]) < 0.01, qPrintable(QString::number(boundary[i])));
    }
    // The reader states the physical size again, so writing its pages anew keeps the page size.
    QVector<QImage> read;
    QVERIFY(ofd::Reader().readFile(file, read));
    const QString again = path(QStringLiteral("again.ofd"));
    QVERIFY(ofd::Writer().createFromImages(again, read, marginX, marginY));
    QCOMPARE(firstElement(readEntry(again, "Doc_0/Pages/Page_0/Content.xml"), "PhysicalBox").text(),
             firstElement(content, "PhysicalBox").text());
}

void TestOfd::refusesToWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVector<QImage>>("images");
    QTest::newRow("empty list") << "doc.ofd" << QVector<QImage>();
    QTest::newRow("a null image") << "doc.ofd" << QVector<QImage>{photo(20, 20, 0), QImage()};
    // The writer is given a folder that does not exist and must fail rather than make it.
    QTest::newRow("missing folder") << "no/such/folder/doc.ofd" << QVector<QImage>{photo(20, 20, 0)};
}

void TestOfd::refusesToWrite()
{
    QFETCH(QString, name);
    QFETCH(QVector<QImage>, images);
    const QString file = path(name);
    QVERIFY(!ofd::Writer().createFromImages(file, images, 20.0f, 20.0f));
    QVERIFY(!QFile::exists(file));
    // Hidden files are listed too, so a temporary file left by a failed write would fail the
    // check.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // An earlier document at the path stays as it was.
    const QString existing = path(QStringLiteral("existing.ofd"));
    QVERIFY(ofd::Writer().createFromImages(existing, {lineArt(50, 50)}, 20.0f, 20.0f));
    // The lambda keeps the QFile in its own scope, so the file is closed before the writer tries
    // the same path again.
    const QByteArray before = [&] {
        QFile f(existing);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(!ofd::Writer().createFromImages(existing, QVector<QImage>{QImage()}, 20.0f, 20.0f));
    QFile after(existing);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestOfd::damagedPackage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated zip") << "truncated";
    QTest::newRow("text file") << "text";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("document without pages") << "nopages";
    QTest::newRow("resource path leaving the package") << "escape";
    QTest::newRow("resource missing from the package") << "noresource";
    QTest::newRow("page without images") << "noimages";
    QTest::newRow("damaged image data") << "badimage";
    QTest::newRow("malformed XML") << "badxml";
}

void TestOfd::damagedPackage()
{
    QFETCH(QString, kind);
    const QString file = path(QStringLiteral("damaged.ofd"));
    // Half a good package: the end of the zip, which lists its entries, is cut off.
    if (kind == "truncated") {
        const QString good = path(QStringLiteral("good.ofd"));
        QVERIFY(ofd::Writer().createFromImages(good, {photo(200, 200, 1), photo(200, 200, 2)}, 20.0f, 20.0f));
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray all = in.readAll();
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(all.left(all.size() / 2));
    } else if (kind == "text") {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("this is not a package\n");
    } else if (kind != "missing") {
        Entries content = ::handMadePackage();
        if (kind == "nopages") {
            content = ::handMadePackage(QStringLiteral("left.png"), QStringLiteral("<ofd:Pages/>"));
        } else if (kind == "escape") {
            content = ::handMadePackage(QStringLiteral("../../../left.png"));
        } else if (kind == "noresource") {
            content = ::handMadePackage(QStringLiteral("absent.png"));
        } else if (kind == "noimages") {
            content[5].second =
                "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content><ofd:Layer ID=\"1\"/>"
                "</ofd:Content></ofd:Page>";
        } else if (kind == "badimage") {
            // Only the first 40 bytes of left.png remain: the start of a PNG with its pixel data
            // gone.
            content[3].second = content[3].second.left(40);
        } else if (kind == "badxml") {
            // Document.xml is opened but never closed, so parsing fails.
            content[1].second = "<ofd:Document xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Pages>";
        }
        QVERIFY(writeZip(file, content));
    }
    // A green 3 x 3 sentinel: after a refused read the vector must still hold exactly it.
    QVector<QImage> images{solid(3, 3, Qt::green)};
    QVERIFY(!ofd::Reader().readFile(file, images));
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.first().size(), QSize(3, 3));
}

void TestOfd::handMadePackage()
{
    const QString file = path(QStringLiteral("other.ofd"));
    QVERIFY(writeZip(file, ::handMadePackage()));
    QVector<QImage> images;
    QVERIFY(ofd::Reader().readFile(file, images));
    QCOMPARE(images.size(), 1);
    const QImage page = images.first();
    // Two 50 mm squares of 100 pixels side by side: one 200 x 100 image at 2 pixels a millimetre.
    QCOMPARE(page.size(), QSize(200, 100));
    QCOMPARE(page.dotsPerMeterX(), 2000);
    // Sampled away from the seam at x 100: 10 and 90 lie in the red left half, 110 and 190 in the
    // blue right one.
    QCOMPARE(page.pixel(10, 50), qRgb(255, 0, 0));
    QCOMPARE(page.pixel(90, 50), qRgb(255, 0, 0));
    QCOMPARE(page.pixel(110, 50), qRgb(0, 0, 255));
    QCOMPARE(page.pixel(190, 90), qRgb(0, 0, 255));
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The bytes stay empty if Qt cannot write the format.
    image.save(&buffer, format);
    return bytes;
}

QByteArray blackGreyPng(int side)
{
    QImage image(side, side, QImage::Format_Grayscale8);
    // All-black compresses to a small PNG at any side, yet decodes to side * side bytes at one
    // byte a pixel: 16384 * 16384 is 256 MiB.
    image.fill(0);
    return encoded(image, "PNG");
}

void TestOfd::readerIsNotLedAstray_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("pages"); // 0: refused
    QTest::addColumn<bool>("densityless");
    // The last two columns bound the time and memory of the read alone, as WorkMeter::within
    // checks them.
    QTest::addColumn<qint64>("maxMilliseconds");
    QTest::addColumn<qint64>("maxMegabytes");
    // The SVG reader would load the linked file and the page would hold its pixels.
    QTest::newRow("SVG in a JPEG part links a local picture") << "svg" << 0 << false << 10000ll << 200ll;
    // Decoded once and shared: 256 MB, where each page decoding it again took 2 GB.
    QTest::newRow("16384 x 16384 grey picture on 8 pages") << "large" << 8 << false << 60000ll << 1200ll;
    // 2048 pixels over 260.1 mm is 200 dpi again; decoded once, the picture is 4 MiB, where 1000
    // separate decodings at one byte a pixel would come near 4 GB.
    QTest::newRow("1000 pages show one picture") << "many" << 1000 << false << 60000ll << 400ll;
    // 1000 canvases of 32 MB: refused from the plan, before any pixel is decoded.
    QTest::newRow("1000 composed pages exceed the limit") << "budget" << 0 << false << 30000ll << 200ll;
    // Densities beyond what an int holds, or below one dot a metre: the pages state none.
    QTest::newRow("boundary of 1e-300 mm") << "tiny" << 1 << true << 10000ll << 200ll;
    QTest::newRow("boundary of 2.4e13 mm") << "vast" << 1 << true << 10000ll << 200ll;
    // Two objects make a composed page rather than one resource shown alone.
    QTest::newRow("two objects of 1e-300 mm") << "tiny2" << 1 << true << 10000ll << 200ll;
    QTest::newRow("two objects of 2.4e13 mm") << "vast2" << 1 << true << 10000ll << 200ll;
}

void TestOfd::readerIsNotLedAstray()
{
    QFETCH(QString, kind);
    QFETCH(int, pages);
    QFETCH(bool, densityless);
    QFETCH(qint64, maxMilliseconds);
    QFETCH(qint64, maxMegabytes);
    const QByteArray small = encoded(photo(100, 50, 4), "PNG");
    QByteArray package;
    if (kind == "svg") {
        // The picture is a real local file, so an SVG reader following the link would find pixels
        // to load.
        const QString local = path(QStringLiteral("private.png"));
        QVERIFY(solid(40, 30, Qt::red).save(local));
        package = BadPackages::svgDisguisedAsJpeg(local);
    } else if (kind == "large") {
        package = BadPackages::package(blackGreyPng(16384), "Image_0.png", 8, {"0 0 2080.9 2080.9"});
    } else if (kind == "many") {
        package = BadPackages::package(blackGreyPng(2048), "Image_0.png", 1000, {"0 0 260.1 260.1"});
    } else if (kind == "budget") {
        package = BadPackages::package(blackGreyPng(2048), "Image_0.png", 1000,
                                       {"0 0 260.1 260.1", "260.1 0 260.1 260.1"});
    } else if (kind == "tiny" || kind == "vast") {
        // 100 pixels over 1e-300 mm is a density of about 1e305 dots a metre, beyond any int; over
        // 2.4e13 mm it is about 4e-9, below one.
        const QString side = kind == "tiny" ? "1e-300" : "2.4e13";
        package = BadPackages::package(small, "Image_0.png", 1, {"0 0 " + side + " " + side});
    } else {
        // The tiny2 and vast2 rows put a second object of the same size beside the first, at x =
        // side.
        const QString side = kind == "tiny2" ? "1e-300" : "2.4e13";
        package = BadPackages::package(small, "Image_0.png", 1,
                                       {"0 0 " + side + " " + side, side + " 0 " + side + " " + side});
    }
    // An empty package means BadPackages::zip could not build the archive.
    QVERIFY(!package.isEmpty());
    const QString file = path(QStringLiteral("astray.ofd"));
    {
        // Its own scope closes the file before the reader opens it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(package), qint64(package.size()));
    }

    QVector<QImage> images{solid(3, 3, Qt::green)};
    bool read = false;
    // Only the read runs inside the measured closure, so the bounds cover the reader and not the
    // package building above.
    const WorkMeter::Cost cost = WorkMeter::measure([&] { read = ofd::Reader().readFile(file, images); });
    qInfo("%s", WorkMeter::describe(cost).constData());
    QVERIFY2(WorkMeter::within(cost, maxMilliseconds, maxMegabytes), WorkMeter::describe(cost).constData());
    // pages 0 marks a row the reader must refuse, leaving the sentinel in place.
    if (pages == 0) {
        QVERIFY(!read);
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.first().size(), QSize(3, 3));
        return;
    }
    QVERIFY(read);
    QCOMPARE(images.size(), pages);
    for (const QImage& page : qAsConst(images)) {
        QVERIFY(!page.isNull());
        // Pages that show one resource alone at one density share its pixels.
        QCOMPARE(page.constBits(), images.first().constBits());
        // A page whose size is damage gets the default 200 dpi, never the screen's density.
        if (densityless) {
            // 200 / 0.0254 = 7874.02, so 200 dpi is 7874 dots a metre in both directions.
            QCOMPARE(page.dotsPerMeterX(), 7874);
            QCOMPARE(page.dotsPerMeterY(), 7874);
        }
    }
    if (kind == "large") {
        QCOMPARE(images.first().size(), QSize(16384, 16384));
        // 16384 pixels over 2080.9 mm: 200 dpi.
        QCOMPARE(images.first().dotsPerMeterX(), 7874);
    }
}

// Creates the Qt application and runs each private slot of TestOfd, with init before every data
// row.
QTEST_MAIN(TestOfd)
#include "tst_ofd.moc"
