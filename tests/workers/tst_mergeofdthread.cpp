// The OFD merge on real files, read back with the OFD library's reader.

#include "scan/scanfilesaver.h"
#include "testwait.h"
#include "thread/mergeofdthread.h"

#include "cpng/cpng.h"

#include "documentfixtures.h"
#include "twinnames.h"

#include "../codecs/badfiles.h"
#include "../codecs/workmeter.h"

#include <ofdreader.h>
#include <ofdwriter.h>
#include <quazip.h>
#include <quazipfile.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace DocumentFixtures;

namespace {
// Everything one run reported. over is set by signalOFDOver. refusals counts signalHaveErrorPic,
// whose damaged and too-small lists are kept from the last refusal. progress holds the input
// indices of signalSingleFileMergeOver in the order they came.
struct MergeResult
{
    bool over = false;
    int refusals = 0;
    QStringList damaged;
    QStringList tooSmall;
    QList<int> progress;
};

// Runs the merge on the calling thread. startMerge is called directly and the lambdas have no
// other context object, so every signal is delivered at once and the result is complete when
// startMerge returns.
MergeResult runMerge(const QStringList& files)
{
    MergeResult result;
    MergeOFDThread worker(nullptr);
    // The paths are handed over as bytes, as the file list gives them to the workers.
    worker.setFileList(localPaths(files));
    QObject::connect(&worker, &MergeOFDThread::signalOFDOver, [&] { result.over = true; });
    QObject::connect(&worker, &MergeOFDThread::signalSingleFileMergeOver,
                     [&](const QString&, int index) { result.progress << index; });
    QObject::connect(&worker, &MergeOFDThread::signalHaveErrorPic,
                     [&](QStringList damaged, QStringList small) {
                         ++result.refusals;
                         result.damaged = damaged;
                         result.tooSmall = small;
                     });
    worker.startMerge();
    return result;
}

// Renders every page with the OFD library's reader and samples the centre pixel of each page. The
// list is empty when the reader refuses the file, so any comparison of sizes then fails.
QList<QColor> ofdPageColours(const QString& path)
{
    QVector<QImage> pages;
    QList<QColor> colours;
    if (!ofd::Reader().readFile(path, pages)) {
        return colours;
    }
    for (const QImage& page : pages) {
        colours << page.pixelColor(page.width() / 2, page.height() / 2);
    }
    return colours;
}

// The bytes of one entry of the OFD package, which is a zip. The result is empty when the package,
// the entry or its reading fails, so an entry that was never written compares as empty.
QByteArray packageEntry(const QString& file, const QString& name)
{
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name)) {
        return QByteArray();
    }
    QuaZipFile entry(&zip);
    return entry.open(QIODevice::ReadOnly) ? entry.readAll() : QByteArray();
}

// A JPEG that states its density, as the scanner writes them.
bool writeJpeg(const QString& file, QImage image, int dpi)
{
    // Dots per metre are dpi divided by 0.0254: 300 dpi gives 11811 and 100 dpi gives 3937. The 80
    // is the JPEG quality.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image.save(file, "jpeg", 80);
}
} // namespace

class TestMergeOFDThread : public QObject
{
    Q_OBJECT

private:
    // Replaced in each init, which deletes the previous test's folder; the last one goes with the
    // test object.
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString& name) const { return dir->path() + QLatin1Char('/') + name; }
    bool writeOfd(const QString& file, const QList<QColor>& colours)
    {
        QVector<QImage> pages;
        for (const QColor& colour : colours) {
            pages << solid(60, 80, colour);
        }
        return ofd::Writer().createFromImages(file, pages, 20.0f, 20.0f);
    }
    // Checks that the worker refused exactly once, never signalled the end, and named exactly the
    // given damaged and too-small files. The folder listing must not change, so neither an output
    // file nor a temporary one may be left behind.
    void expectRefusedWithNothingWritten(const QStringList& files, const QStringList& damaged = {},
                                         const QStringList& tooSmall = {})
    {
        const QStringList before = allEntries(dir->path());
        const MergeResult result = runMerge(files);
        QVERIFY(!result.over);
        QCOMPARE(result.refusals, 1);
        QCOMPARE(result.damaged, damaged);
        QCOMPARE(result.tooSmall, tooSmall);
        QCOMPARE(allEntries(dir->path()), before);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void imagesAndDocumentsInSelectionOrder()
    {
        const QColor red(220, 30, 30), green(20, 180, 40), blue(30, 40, 230), yellow(240, 220, 20),
            grey(128, 128, 128);
        QVERIFY(write(path("a.jpg"), solid(60, 80, red)));
        QVERIFY(writeOfd(path("b.ofd"), {green, blue, yellow}));
        QVERIFY(write(path("c.png"), solid(60, 80, grey, QImage::Format_Grayscale8)));
        const QByteArray documentBefore = readBytes(path("b.ofd"));

        // One picture, a three-page document and a grey picture must give five pages in selection
        // order, written as a.ofd after the first input. The tolerance of 12 allows for JPEG's
        // losses.
        const MergeResult result = runMerge({path("a.jpg"), path("b.ofd"), path("c.png")});
        QVERIFY(result.over);
        QCOMPARE(result.refusals, 0);
        const QList<QColor> colours = ofdPageColours(path("a.ofd"));
        const QList<QColor> expected{red, green, blue, yellow, grey};
        QCOMPARE(colours.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY2(near(colours.at(i), expected.at(i), 12),
                     qPrintable(QStringLiteral("page %1 is %2").arg(i + 1).arg(colours.at(i).name())));
        }
        // The input document is only read, never rewritten, and the output is the one entry added
        // to the folder.
        QCOMPARE(readBytes(path("b.ofd")), documentBefore);
        QCOMPARE(allEntries(dir->path()), (QStringList{"a.jpg", "a.ofd", "b.ofd", "c.png"}));
    }

    void pdfInputsRefuse_data()
    {
        QTest::addColumn<QString>("name");
        // A PDF input refuses the whole merge in either case of its suffix, with both lists empty:
        // it is named neither damaged nor too small.
        QTest::newRow("upper-case suffix") << "report.PDF";
        QTest::newRow("lower-case suffix") << "report.pdf";
    }

    void pdfInputsRefuse()
    {
        QFETCH(QString, name);
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        QVERIFY(writeBytes(path(name), QByteArray("%PDF-1.4\n")));
        expectRefusedWithNothingWritten({path("a.jpg"), path(name)});
    }

    void folderNamesPlayNoPart()
    {
        // A folder named like a PDF does not refuse; a dotted folder does not hide an OFD file.
        QVERIFY(QDir(dir->path()).mkdir("scans.pdf"));
        QVERIFY(QDir(dir->path()).mkdir("old.scans"));
        QVERIFY(write(path("scans.pdf/x.jpg"), solid(20, 20, Qt::red)));
        QVERIFY(writeOfd(path("old.scans/y.ofd"), {Qt::green, Qt::blue}));
        const MergeResult result = runMerge({path("scans.pdf/x.jpg"), path("old.scans/y.ofd")});
        // The output lands next to the first input, inside the folder named like a PDF, and holds
        // 1 + 2 = 3 pages. The dotted folder name still lets y.ofd count as a document.
        QVERIFY(result.over);
        QCOMPARE(ofdPageColours(path("scans.pdf/x.ofd")).size(), 3);
    }

    void unreadableInputWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("picture") << "b.png" << QByteArray("not a picture");
        QTest::newRow("document") << "b.ofd" << QByteArray("PK not a package");
        // The empty content marks the row whose file is never written, so the input does not exist
        // at all.
        QTest::newRow("missing") << "gone.jpg" << QByteArray();
        // Headers that claim more than their data: embedded as they were (the project's own reader
        // then refused the document), or decoded by Qt's readers at gigabytes.
        QTest::newRow("JPEG claiming 16384 x 16384 over 24 x 16")
            << "claim.jpg" << BadFiles::withFrame(BadFiles::jpeg(24, 16, 3), 8, 16384, 16384);
        QTest::newRow("JPEG claiming 65535 x 65535 over 24 x 16")
            << "claim.jpg" << BadFiles::withFrame(BadFiles::jpeg(24, 16, 3), 8, 65535, 65535);
        QTest::newRow("24-bit BMP claiming 16384 x 16384")
            << "claim.bmp" << BadFiles::claimBmp24(16384, 16384);
        QTest::newRow("PNG with a 2 GB chunk") << "chunk.png" << BadFiles::pngWithHugeChunk("zTXt");
    }

    void unreadableInputWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        if (!content.isEmpty()) {
            QVERIFY(writeBytes(path(name), content));
        }
        // The dialog can say which file broke the merge.
        const WorkMeter::Cost cost = WorkMeter::measure([&] {
            // The bad file sits between two copies of a good one and is the only name in the
            // damaged list. The whole refusal runs inside WorkMeter::measure and must stay within
            // the bound checked below, so a header claiming gigabytes must be refused without
            // being decoded at that size.
            expectRefusedWithNothingWritten({path("a.jpg"), path(name), path("a.jpg")}, {path(name)});
        });
        QVERIFY2(WorkMeter::within(cost, 30000, 150), WorkMeter::describe(cost).constData());
    }

    // TIFF files, which the program writes itself, read without any image plugin.
    void tiffBecomesAPage()
    {
        QVERIFY(write(path("a.jpg"), solid(60, 80, Qt::red)));
        QVERIFY(writeTiff(path("b.tif"), 60, 80, QColor(20, 160, 40)));
        const MergeResult result = runMerge({path("a.jpg"), path("b.tif")});
        QVERIFY(result.over);
        const QList<QColor> colours = ofdPageColours(path("a.ofd"));
        QCOMPARE(colours.size(), 2);
        // The TIFF becomes the second page in its own colour.
        QVERIFY(near(colours.at(1), QColor(20, 160, 40), 8));
    }

    void tooSmallInputWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // In each row one side is under 10 pixels while the other may be as large as 400, and that
        // one short side alone refuses the merge. The file is listed as too small, not as damaged.
        QTest::newRow("8 x 8 PNG") << "small.png" << QSize(8, 8);
        QTest::newRow("9 x 400 JPEG") << "narrow.jpg" << QSize(9, 400);
        QTest::newRow("400 x 9 BMP") << "flat.bmp" << QSize(400, 9);
    }

    void tooSmallInputWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        QVERIFY(write(path(name), solid(size.width(), size.height(), Qt::blue)));
        expectRefusedWithNothingWritten({path("a.jpg"), path(name)}, {}, {path(name)});
        // 10 x 10 is large enough.
        QVERIFY(write(path("ten.png"), solid(10, 10, Qt::blue)));
        // With 9 refused and 10 accepted, the least side allowed is 10 pixels.
        QVERIFY(runMerge({path("ten.png")}).over);
    }

    void jpegPagesKeepTheirBytes()
    {
        // 300 x 150 pixels at 300 dpi and 200 x 400 at 100 dpi: 25.4 x 12.7 mm and 50.8 x 101.6 mm.
        QVERIFY(writeJpeg(path("a.jpg"), solid(300, 150, QColor(200, 40, 40)), 300));
        // Qt's writer gives every PNG the screen's density; this one states none, so it counts as 200 dpi.
        QImage green = solid(120, 60, QColor(30, 160, 60)).convertToFormat(QImage::Format_RGB888);
        // The PNG is written with CPNG so that it states no density. color_type 2 with 8-bit depth
        // is plain RGB. A row of the RGB888 image is 120 × 3 = 360 bytes, a multiple of 4, so
        // bits() holds the rows with no padding between them.
        pic_data png;
        png.width = green.width();
        png.height = green.height();
        png.bit_depth = 8;
        png.color_type = 2;
        png.rgba = green.bits();
        QCOMPARE(CPNG().write_png_file(QFile::encodeName(path("b.png")).constData(), &png), 0);
        QVERIFY(
            writeJpeg(path("c.JPG"), solid(200, 400, QColor(90, 90, 90), QImage::Format_Grayscale8), 100));
        const MergeResult result = runMerge({path("a.jpg"), path("b.png"), path("c.JPG")});
        QVERIFY(result.over);
        // One progress report per input, with indices in input order.
        QCOMPARE(result.progress, (QList<int>{0, 1, 2}));

        const QString merged = path("a.ofd");
        // JPEG inputs, the upper-case .JPG one included, are stored byte for byte under the index
        // of their input. The PNG is stored as its own entry, and only its presence is checked.
        QCOMPARE(packageEntry(merged, "Doc_0/Res/Image_0.jpg"), readBytes(path("a.jpg")));
        QCOMPARE(packageEntry(merged, "Doc_0/Res/Image_2.jpg"), readBytes(path("c.JPG")));
        QVERIFY(!packageEntry(merged, "Doc_0/Res/Image_1.png").isEmpty());

        QVector<QImage> pages;
        QVERIFY(ofd::Reader().readFile(merged, pages));
        QCOMPARE(pages.size(), 3);
        const QList<QSize> pixels{QSize(300, 150), QSize(120, 60), QSize(200, 400)};
        // Millimetres are pixels × 25.4 / dpi. The PNG, counted as 200 dpi, gives 120 × 25.4 / 200
        // = 15.24 by 60 × 25.4 / 200 = 7.62.
        const QList<QSizeF> millimetres{QSizeF(25.4, 12.7), QSizeF(15.24, 7.62), QSizeF(50.8, 101.6)};
        for (int i = 0; i < pages.size(); ++i) {
            const QImage& page = pages.at(i);
            QCOMPARE(page.size(), pixels.at(i));
            // Millimetres come back from dots per metre: 300 × 1000 / 11811 gives 25.40. The
            // tolerance of 0.05 absorbs the rounding of the density to whole dots per metre.
            const QSizeF mm(page.width() * 1000.0 / page.dotsPerMeterX(),
                            page.height() * 1000.0 / page.dotsPerMeterY());
            QVERIFY2(
                qAbs(mm.width() - millimetres.at(i).width()) < 0.05 &&
                    qAbs(mm.height() - millimetres.at(i).height()) < 0.05,
                qPrintable(QStringLiteral("page %1 is %2 x %3 mm").arg(i).arg(mm.width()).arg(mm.height())));
        }
        QVERIFY(near(pages.at(0).pixelColor(150, 75), QColor(200, 40, 40), 12));
    }

    void stopsBetweenInputsWritingNothing()
    {
        // The first input is a pipe: the worker reads it to its end only after the thread was asked to stop.
        const QString pipe = path("first.jpg");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(write(path("b.png"), solid(20, 20, Qt::blue)));
        const QStringList before = allEntries(dir->path());

        auto* worker = new MergeOFDThread(nullptr);
        QThread thread;
        worker->setFileList(localPaths({pipe, path("b.png")}));
        worker->moveToThread(&thread);
        connect(&thread, &QThread::started, worker, &MergeOFDThread::startMerge);
        // The worker is deleted on its own thread once that thread finishes. The QThread lives on
        // the stack, so it must be quit and waited for before the test returns.
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        QList<int> progress;
        int refusals = 0;
        bool over = false;
        // These connections have this as their context and run queued on the test's thread; the
        // QTRY macros spin the event loop that delivers them.
        connect(worker, &MergeOFDThread::signalSingleFileMergeOver, this,
                [&](const QString&, int index) { progress << index; });
        connect(worker, &MergeOFDThread::signalHaveErrorPic, this, [&] { ++refusals; });
        connect(worker, &MergeOFDThread::signalOFDOver, this, [&] { over = true; });
        thread.start();
        // Opening the pipe's other end returns once the worker has it open: it is past its first check.
        QFile writer(pipe);
        // Interruption is asked for before any byte is sent, so the first input is read to its end
        // only afterwards. The worker reports that input, then sees the request before b.png and
        // refuses with nothing written.
        QVERIFY(writer.open(QIODevice::WriteOnly));
        thread.requestInterruption();
        QImage page = solid(40, 40, Qt::red);
        QVERIFY(page.save(&writer, "jpeg"));
        writer.close();
        QTRY_COMPARE_WITH_TIMEOUT(refusals, 1, PAGINOR_GUARD_MS);
        thread.quit();
        thread.wait();
        QCOMPARE(progress, QList<int>{0});
        QVERIFY(!over);
        QCOMPARE(allEntries(dir->path()), before);
    }

    void stopAfterAPageWritesNothing_data()
    {
        QTest::addColumn<int>("stopAfter"); // the index of the input after which the thread is asked to stop
        // Stopping after the last input still refuses, so a stop requested once every page is in
        // writes nothing at all.
        QTest::newRow("after the first input") << 0;
        QTest::newRow("after the last input") << 2;
    }

    void stopAfterAPageWritesNothing()
    {
        QFETCH(int, stopAfter);
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        QVERIFY(write(path("b.png"), solid(20, 20, Qt::green)));
        QVERIFY(writeOfd(path("c.ofd"), {Qt::blue}));
        const QStringList before = allEntries(dir->path());
        auto* worker = new MergeOFDThread(nullptr);
        QThread thread;
        worker->setFileList(localPaths({path("a.jpg"), path("b.png"), path("c.ofd")}));
        worker->moveToThread(&thread);
        connect(&thread, &QThread::started, worker, &MergeOFDThread::startMerge);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        QList<int> progress;
        int refusals = 0;
        bool over = false;
        // On the worker's thread, as the user's Cancel reaches it once that input's pages are in.
        connect(
            worker, &MergeOFDThread::signalSingleFileMergeOver, worker,
            [&](QString, int index) {
                if (index == stopAfter) {
                    QThread::currentThread()->requestInterruption();
                }
            },
            Qt::DirectConnection);
        connect(worker, &MergeOFDThread::signalSingleFileMergeOver, this,
                [&](const QString&, int index) { progress << index; });
        connect(worker, &MergeOFDThread::signalHaveErrorPic, this,
                [&](QStringList damaged, QStringList small) {
                    // A stop is reported as a refusal with both lists empty. QVERIFY here returns
                    // only from the lambda.
                    QVERIFY(damaged.isEmpty() && small.isEmpty());
                    ++refusals;
                });
        connect(worker, &MergeOFDThread::signalOFDOver, this, [&] { over = true; });
        thread.start();
        // Waits for either ending, so that a wrong one fails on the checks below instead of at the
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT(refusals == 1 || over, PAGINOR_GUARD_MS);
        thread.quit();
        thread.wait();
        QVERIFY(!over);
        QCOMPARE(refusals, 1);
        // Inputs are reported up to and including the one where the stop came: one for stopAfter
        // 0, three for stopAfter 2.
        QCOMPARE(progress.size(), stopAfter + 1);
        // Neither the document nor its temporary file: the folder is as it was.
        QCOMPARE(allEntries(dir->path()), before);
    }

    void outputNames()
    {
        QVERIFY(write(path("page.2.png"), solid(20, 20, Qt::red)));
        // The output name ends at the first dot: page.2.png gives page.ofd.
        QVERIFY(runMerge({path("page.2.png")}).over);
        QVERIFY(QFileInfo::exists(path("page.ofd")));
        const QByteArray first = readBytes(path("page.ofd"));
        // page.ofd already exists, so the second output becomes page(1).ofd, with one page per
        // input and the existing file left untouched.
        QVERIFY(runMerge({path("page.2.png"), path("page.2.png")}).over);
        QCOMPARE(ofdPageColours(path("page(1).ofd")).size(), 2);
        QCOMPARE(readBytes(path("page.ofd")), first);
        // A name without any dot is taken whole.
        QVERIFY(write(path("noext.png"), solid(20, 20, Qt::red)));
        QVERIFY(QFile::rename(path("noext.png"), path("noext")));
        QVERIFY(runMerge({path("noext")}).over);
        QCOMPARE(ofdPageColours(path("noext.ofd")).size(), 1);
    }

    // An empty list ends with signalOFDOver.
    void emptyListEndsAtOnce() { QVERIFY(runMerge({}).over); }

    void compactPages_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<int>("format");
        QTest::addColumn<QColor>("centre");
        QTest::newRow("32-bit colour") << solid(8, 8, QColor(10, 200, 30), QImage::Format_RGB32)
                                       << int(QImage::Format_RGB888) << QColor(10, 200, 30);
        QTest::newRow("transparency over white") << solid(8, 8, QColor(0, 0, 0, 64), QImage::Format_ARGB32)
                                                 << int(QImage::Format_RGB888) << QColor(191, 191, 191);
        QTest::newRow("premultiplied")
            << solid(8, 8, QColor(255, 0, 0, 128), QImage::Format_ARGB32_Premultiplied)
            << int(QImage::Format_RGB888) << QColor(255, 127, 127);
        QTest::newRow("grey stays grey") << solid(8, 8, QColor(90, 90, 90), QImage::Format_Grayscale8)
                                         << int(QImage::Format_Grayscale8) << QColor(90, 90, 90);
        QTest::newRow("black and white stays one bit")
            << solid(8, 8, Qt::black, QImage::Format_Mono) << int(QImage::Format_Mono) << QColor(Qt::black);
    }

    void compactPages()
    {
        QFETCH(QImage, image);
        QFETCH(int, format);
        QFETCH(QColor, centre);
        // 11811 and 7874 dots per metre are 300 and 200 dpi. They differ so that each axis is seen
        // to be kept on its own.
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(7874);
        const QImage page = MergeOFDThread::compactPage(image);
        QCOMPARE(int(page.format()), format);
        QCOMPARE(page.size(), image.size());
        // The tolerance of 2 allows for rounding in the conversion.
        QVERIFY2(near(page.pixelColor(4, 4), centre, 2), qPrintable(page.pixelColor(4, 4).name()));
        QCOMPARE(page.dotsPerMeterX(), 11811);
        QCOMPARE(page.dotsPerMeterY(), 7874);
    }

    void runsOnItsOwnThread()
    {
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        auto* worker = new MergeOFDThread(nullptr);
        auto* thread = new QThread();
        worker->setFileList(localPaths({path("a.jpg")}));
        worker->moveToThread(thread);
        connect(thread, &QThread::started, worker, &MergeOFDThread::startMerge, Qt::UniqueConnection);
        connect(thread, &QThread::finished, worker, &QObject::deleteLater, Qt::UniqueConnection);
        bool over = false;
        connect(worker, &MergeOFDThread::signalOFDOver, this, [&] { over = true; });
        // Becomes null once deleteLater has deleted the worker. The test waits for that before
        // deleting the thread, so the thread outlives the object.
        QPointer<MergeOFDThread> watch(worker);
        thread->start();
        QTRY_VERIFY_WITH_TIMEOUT(over, PAGINOR_GUARD_MS);
        thread->quit();
        thread->wait();
        QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), PAGINOR_GUARD_MS);
        delete thread;
        QCOMPARE(ofdPageColours(path("a.ofd")).size(), 1);
    }

    // The OFD library is loaded with the program's OFD module at the first
    // document. Without the module (a program folder that lacks it) a merge
    // and a scan's OFD page fail as a document that cannot be written:
    // nothing is written, and the missing module is told once. The suite runs
    // that case as a copy of itself in a folder without the module.
    void withoutTheModuleNothingIsWritten()
    {
        const QString module = QStringLiteral("libpaginor_ofd.so");
        // The variable marks the child run started below, which lacks the module.
        if (qEnvironmentVariableIsSet("PAGINOR_TEST_WITHOUT_OFD_MODULE")) {
            QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + QLatin1Char('/') + module));
            QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
            QVERIFY(writeOfd(path("b.ofd"), {Qt::green}));
            // Both a merge with a picture and one of a lone document fail, and so does saving a
            // scanned page as OFD. The listing shows that nothing, page.ofd included, was written.
            expectRefusedWithNothingWritten({path("a.jpg"), path("b.ofd")});
            expectRefusedWithNothingWritten({path("b.ofd")});
            QVERIFY(!ScanFileSaver::saveOfd(path("a.jpg"), path("page.ofd")));
            QCOMPARE(allEntries(dir->path()), (QStringList{"a.jpg", "b.ofd"}));
            return;
        }
        const QDir bin(QCoreApplication::applicationDirPath());
        // Every shared library of the program folder but the module is linked into the temporary
        // folder, which becomes the child's program folder once the executable is copied there.
        for (const QFileInfo& library : bin.entryInfoList({QStringLiteral("*.so*")}, QDir::Files)) {
            if (library.fileName() != module) {
                QVERIFY(QFile::link(library.absoluteFilePath(), path(library.fileName())));
            }
        }
        // A copy, not a link: the program's folder is where its file is.
        const QString copy = path(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PAGINOR_TEST_WITHOUT_OFD_MODULE"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The child runs only this test function. Merging the channels puts its warnings into the
        // log that is read back.
        child.start(copy, {QStringLiteral("withoutTheModuleNothingIsWritten")});
        QVERIFY(child.waitForFinished(PAGINOR_GUARD_MS));
        const QByteArray log = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, log.constData());
        // Two merges and a save failed in the child, yet "cannot load" appears once, and the
        // message names the module.
        QCOMPARE(log.count(QByteArray("cannot load")), 1);
        QVERIFY2(log.contains(module.toUtf8()), log.constData());
    }

    void namesThatAreNotUtf8MergeTheirOwnFile_data() { TwinNames::addRows(); }
    void namesThatAreNotUtf8MergeTheirOwnFile()
    {
        // The rows and the checks come from TwinNames; this test supplies the OFD worker, its end
        // signal, its suffix and the reader of page colours.
        TwinNames::checkMerge<MergeOFDThread>(dir->path(), &MergeOFDThread::signalOFDOver, "ofd",
                                              &ofdPageColours);
    }
};

QTEST_MAIN(TestMergeOFDThread)
#include "tst_mergeofdthread.moc"
