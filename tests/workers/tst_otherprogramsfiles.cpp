// Files that other programs write into the scan folder, as they name them: phone photos that state an
// orientation, fax and office TIFFs of several pages, oriented TIFF pages, grey PNGs with alpha, BMPs
// with alpha. Each is made by ImageMagick, libtiff's tools or exiftool, merged into a PDF and into an
// OFD document and given its thumbnail; every page must show what ImageMagick's -auto-orient shows, on
// white where the file is transparent. Pictures are compared coarsely: the side that is longer and the
// colour at the middle of each quarter of a picture whose four quarters differ.

#include "thread/mergeofdthread.h"
#include "thread/mergepdfthread.h"
#include "thread/thumbnailrenderer.h"

#include "documentfixtures.h"

#include <ofdreader.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace DocumentFixtures;

namespace {

constexpr int kTolerance = 48;

// The four colours of each page, top left, top right, bottom left, bottom right as drawn; a page that
// is half transparent in its top-left quarter shows whether transparency lands on white.
const QList<QList<QColor>> kPageColours{
    {QColor(220, 30, 30), QColor(30, 170, 40), QColor(30, 40, 220), QColor(240, 220, 30)},
    {QColor(20, 200, 210), QColor(200, 30, 200), QColor(250, 140, 10), QColor(60, 60, 60)},
    {QColor(120, 60, 20), QColor(140, 200, 120), QColor(90, 20, 120), QColor(250, 160, 200)},
};

QImage quarters(int page, bool halfTransparent)
{
    QImage image(120, 80, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QList<QColor>& colours = kPageColours.at(page);
    const QRect boxes[] = {QRect(0, 0, 60, 40), QRect(60, 0, 60, 40), QRect(0, 40, 60, 40),
                           QRect(60, 40, 60, 40)};
    for (int k = 0; k < 4; ++k) {
        QColor colour = colours.at(k);
        if (halfTransparent && k == 0) {
            colour.setAlpha(0);
        }
        painter.fillRect(boxes[k], colour);
    }
    painter.end();
    return image;
}

QString imageMagick()
{
    for (const QString& name : {QStringLiteral("convert-im6.q16"), QStringLiteral("/usr/bin/convert")}) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) {
            return found;
        }
        if (QFileInfo(name).isExecutable()) {
            return name;
        }
    }
    return QString();
}

bool run(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                 QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

// How a picture compares with the reference: empty when alike, else what differs.
QString difference(const QImage& picture, const QImage& reference)
{
    if (picture.isNull()) {
        return QStringLiteral("no picture");
    }
    const bool wide = picture.width() > picture.height();
    if (wide != (reference.width() > reference.height())) {
        return QStringLiteral("%1 x %2 for a reference of %3 x %4")
            .arg(picture.width())
            .arg(picture.height())
            .arg(reference.width())
            .arg(reference.height());
    }
    for (const QPointF& at :
         {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
        const QColor got = picture.pixelColor(int(at.x() * picture.width()), int(at.y() * picture.height()));
        const QColor want =
            reference.pixelColor(int(at.x() * reference.width()), int(at.y() * reference.height()));
        if (!near(got, want, kTolerance)) {
            return QStringLiteral("at (%1, %2) %3 where the reference shows %4")
                .arg(at.x())
                .arg(at.y())
                .arg(got.name(), want.name());
        }
    }
    return QString();
}

// What differs between a document's pages and the reference's, each fault named with its page.
QStringList pageFaults(const QString& document, const QList<QImage>& pages, const QList<QImage>& shown)
{
    if (pages.size() != shown.size()) {
        return {QStringLiteral("%1: %2 pages where the reference shows %3")
                    .arg(document)
                    .arg(pages.size())
                    .arg(shown.size())};
    }
    QStringList faults;
    for (int page = 0; page < pages.size(); ++page) {
        const QString fault = difference(pages.at(page), shown.at(page));
        if (!fault.isEmpty()) {
            faults << QStringLiteral("%1 page %2: %3").arg(document).arg(page + 1).arg(fault);
        }
    }
    return faults;
}

QList<QImage> ofdPages(const QString& path)
{
    QVector<QImage> pages;
    ofd::Reader().readFile(path, pages);
    return pages.toList();
}

// Runs a merge of the one file on this thread; empty when it wrote its document, else why not.
template <typename Merge> QString mergeRefusal(const QString& file, void (Merge::*over)())
{
    Merge merge;
    merge.setFileList(localPaths({file}));
    QString refusal = QStringLiteral("no end signal");
    QObject::connect(&merge, over, [&] { refusal.clear(); });
    QObject::connect(
        &merge, &Merge::signalHaveErrorPic, [&](const QStringList& damaged, const QStringList& small) {
            refusal = QStringLiteral("refused, damaged: [%1], too small: [%2]")
                          .arg(damaged.join(QLatin1String(", ")), small.join(QLatin1String(", ")));
        });
    merge.startMerge();
    return refusal;
}

} // namespace

class TestOtherProgramsFiles : public QObject
{
    Q_OBJECT

private:
    QString convert;
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString& name) const { return dir->path() + QLatin1Char('/') + name; }

    // Every page ImageMagick shows for the file, turned upright and put on white.
    QList<QImage> reference(const QString& file, QString* error)
    {
        const QString folder = path(QStringLiteral("reference"));
        QDir().mkpath(folder);
        if (!run(convert,
                 {file, QStringLiteral("-background"), QStringLiteral("white"), QStringLiteral("-alpha"),
                  QStringLiteral("remove"), QStringLiteral("-auto-orient"), QStringLiteral("+adjoin"),
                  folder + QStringLiteral("/page-%03d.png")},
                 error)) {
            return {};
        }
        QList<QImage> pages;
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            pages << QImage(folder + QLatin1Char('/') + name);
        }
        return pages;
    }

private slots:
    void initTestCase()
    {
        convert = imageMagick();
        QVERIFY2(!convert.isEmpty(),
                 "ImageMagick (convert-im6.q16) is not installed: run scripts/install-deps");
        for (const char* tool : {"tiffcp", "tiffset", "exiftool"}) {
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is not installed: run scripts/install-deps").arg(tool)));
        }
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        for (int page = 0; page < kPageColours.size(); ++page) {
            QVERIFY(quarters(page, false).save(path(QStringLiteral("page%1.png").arg(page + 1))));
        }
        QVERIFY(quarters(0, true).save(path(QStringLiteral("transparent.png"))));
    }

    void pagesShowWhatTheFileStates_data()
    {
        // The file to make, and the commands that make it: "im" is ImageMagick; every other program is
        // called by its name. In arguments, "@" stands for the file and "page1.png" to "page3.png" and
        // "transparent.png" for pictures of four coloured quarters in the folder.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QStringList>>("commands");
        QTest::addColumn<int>("pages");

        const QStringList jpeg{"im", "page1.png", "-quality", "92", "@"};
        auto exifOrientation = [](int value) {
            return QStringList{
                "exiftool", "-q", "-n", QStringLiteral("-Orientation=%1").arg(value), "-overwrite_original",
                "@"};
        };
        QTest::newRow("camera JPEG, upper-case suffix") << "IMG_0001.JPG" << QList<QStringList>{jpeg} << 1;
        QTest::newRow("scanner tool's .JPEG") << "scan.JPEG" << QList<QStringList>{jpeg} << 1;
        const char* photoNames[] = {"",
                                    "IMG_0101.JPG",
                                    "IMG_0102.JPG",
                                    "IMG_0103.jpg",
                                    "IMG_0104.JPG",
                                    "IMG_0105.jpeg",
                                    "IMG_0106.JPG",
                                    "IMG_0107.JPG",
                                    "IMG_0108.JPG"};
        for (int value = 1; value <= 8; ++value) {
            QTest::addRow("phone photo, Exif orientation %d", value)
                << photoNames[value] << QList<QStringList>{jpeg, exifOrientation(value)} << 1;
        }

        const QStringList tiff{"im", "page1.png", "-compress", "lzw", "@"};
        const char* tiffNames[] = {"",           "page-1.TIF", "page-2.tif",  "page-3.tiff", "page-4.TIFF",
                                   "page-5.tif", "page-6.TIF", "page-7.tiff", "page-8.tif"};
        for (int value = 1; value <= 8; ++value) {
            QTest::addRow("TIFF, Orientation %d", value)
                << tiffNames[value]
                << QList<QStringList>{tiff, {"tiffset", "-s", "274", QString::number(value), "@"}} << 1;
        }
        QTest::newRow("fax software's three pages")
            << "fax.tiff"
            << QList<QStringList>{{"im", "page1.png", "-compress", "lzw", "p1.tif"},
                                  {"im", "page2.png", "-compress", "zip", "p2.tif"},
                                  {"im", "page3.png", "-compress", "none", "p3.tif"},
                                  {"tiffcp", "p1.tif", "p2.tif", "p3.tif", "@"}}
            << 3;
        QTest::newRow("three pages, the second turned, by ImageMagick")
            << "office.TIF"
            << QList<QStringList>{{"im", "page1.png", "page2.png", "page3.png", "-compress", "lzw", "@"},
                                  {"tiffset", "-d", "1", "-s", "274", "6", "@"}}
            << 3;
        QTest::newRow("grey PNG with alpha")
            << "grey-alpha.png"
            << QList<QStringList>{{"im", "transparent.png", "-colorspace", "Gray", "-define",
                                   "png:color-type=4", "-depth", "8", "@"}}
            << 1;
        QTest::newRow("16-bit grey PNG with alpha")
            << "grey-alpha16.png"
            << QList<QStringList>{{"im", "transparent.png", "-colorspace", "Gray", "-define",
                                   "png:color-type=4", "-depth", "16", "@"}}
            << 1;
        QTest::newRow("RGBA PNG, upper-case suffix")
            << "LOGO.PNG" << QList<QStringList>{{"im", "transparent.png", "-define", "png:color-type=6", "@"}}
            << 1;
        QTest::newRow("32-bit BMP with alpha")
            << "alpha32.bmp"
            << QList<QStringList>{{"im", "transparent.png", "-define", "bmp:format=bmp4", "@"}} << 1;
    }

    void pagesShowWhatTheFileStates()
    {
        QFETCH(QString, name);
        QFETCH(QList<QStringList>, commands);
        QFETCH(int, pages);
        const QString file = path(name);
        for (QStringList command : commands) {
            const QString program = command.takeFirst();
            for (QString& argument : command) {
                if (argument == QLatin1String("@")) {
                    argument = file;
                } else if (QRegularExpression(QStringLiteral("^(page\\d|transparent|p\\d)\\.(png|tif)$"))
                               .match(argument)
                               .hasMatch()) {
                    argument = path(argument);
                }
            }
            QString error;
            QVERIFY2(run(program == QLatin1String("im") ? convert : program, command, &error),
                     qPrintable(error));
        }
        QString error;
        const QList<QImage> shown = reference(file, &error);
        QVERIFY2(!shown.isEmpty(), qPrintable(error));
        QCOMPARE(shown.size(), pages);

        // Every reader is looked at, so that a failure names each one that shows the file wrongly.
        QStringList faults;
        const QString stem = name.left(name.indexOf(QLatin1Char('.')));
        const QString pdfPath = path(stem + QStringLiteral(".pdf"));
        const QString pdfRefusal = mergeRefusal(file, &MergePDFThread::signalOver);
        if (!pdfRefusal.isEmpty()) {
            faults << QStringLiteral("the PDF merge: ") + pdfRefusal;
        } else {
            faults << pageFaults(QStringLiteral("PDF"), pdfPageImages(pdfPath), shown);
            // A grey picture stays a grey page.
            if (name.startsWith(QLatin1String("grey")) &&
                pdfImageColourSpaces(pdfPath) != QStringList{"DeviceGray"}) {
                faults << QStringLiteral("PDF: not a grey page: ") + pdfImageColourSpaces(pdfPath).join(' ');
            }
        }
        const QString ofdRefusal = mergeRefusal(file, &MergeOFDThread::signalOFDOver);
        if (!ofdRefusal.isEmpty()) {
            faults << QStringLiteral("the OFD merge: ") + ofdRefusal;
        } else {
            faults << pageFaults(QStringLiteral("OFD"), ofdPages(path(stem + QStringLiteral(".ofd"))), shown);
        }
        ThumbnailRenderer renderer;
        bool hasResult = false;
        const QImage thumbnail = renderer.render(QFile::encodeName(file), &hasResult);
        const QString inThumbnail = hasResult ? difference(thumbnail, shown.first()) : QStringLiteral("none");
        if (!inThumbnail.isEmpty()) {
            faults << QStringLiteral("thumbnail: ") + inThumbnail;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    }
};

QTEST_MAIN(TestOtherProgramsFiles)
#include "tst_otherprogramsfiles.moc"
