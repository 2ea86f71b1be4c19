// The thumbnail worker on its own thread with real files: what it sends back
// is checked image by image against the rows it was asked for.

#include "testwait.h"
#include "thread/picthread.h"

#include "documentfixtures.h"

#include "../codecs/badfiles.h"
#include "../codecs/workmeter.h"
#include "testwait.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DocumentFixtures;

namespace {
// Collects the thumbnails on the test's thread, as the file list page does.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<QPair<int, QImage>> results;

public slots:
    void SlotSetPic(QImage image, int num) { results << qMakePair(num, image); }
};

// Opens the pipe for writing when someone has it open for reading (or waits to), without waiting itself.
int openWriter(const QByteArray& pipe)
{
    return ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

// Lets whoever waits to open the pipe for reading, or reads it, go on to its end.
void pulse(const QByteArray& pipe)
{
    const int writer = openWriter(pipe);
    if (writer >= 0) {
        ::close(writer);
    }
}

// Page contents compressed as a PDF writer compresses them: the zlib stream without Qt's length prefix.
QByteArray deflated(const QByteArray& content)
{
    return qCompress(content).mid(4);
}

bool writePdf(const QString& path, const QColor& colour, const QPageSize& size = QPageSize(QPageSize::A4))
{
    QPdfWriter writer(path);
    writer.setPageSize(size);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.fillRect(QRect(QPoint(0, 0), QSize(writer.width(), writer.height())), colour);
    return painter.end();
}
} // namespace

class TestPicThread : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<PicThread> worker;
    std::unique_ptr<Receiver> receiver;

    QString path(const QString& name) const { return dir->path() + QLatin1Char('/') + name; }
    // The path's bytes, as the file list hands them on.
    QByteArray local(const QString& name) const { return QFile::encodeName(path(name)); }
    QList<int> indexes() const
    {
        QList<int> list;
        for (const auto& result : receiver->results) {
            list << result.first;
        }
        return list;
    }
    // Sends a request of one known file and waits for it: everything asked
    // for earlier and already rendered has been delivered by then (what was
    // still pending is replaced).
    void drain()
    {
        const int before = receiver->results.size();
        worker->SlotAddPic({local("marker.png")}, 999, 1000, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(receiver->results.size() > before && receiver->results.last().first == 999,
                                 PAGINOR_GUARD_MS);
        receiver->results.removeLast();
    }

private slots:
    void initTestCase()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QVERIFY(write(path("marker.png"), solid(20, 20, Qt::black)));
        QVERIFY(write(path("wide.jpg"), solid(400, 100, Qt::red)));
        QVERIFY(write(path("tall.png"), solid(100, 400, Qt::green)));
        QVERIFY(write(path("square.bmp"), solid(300, 300, Qt::blue)));
        QVERIFY(write(path("small.png"), solid(40, 10, Qt::blue)));
        QVERIFY(write(path("big.png"), solid(1500, 1500, Qt::gray)));
        QVERIFY(writePdf(path("page.pdf"), QColor(200, 20, 20)));
        QVERIFY(writePdf(path("SCAN.PDF"), QColor(200, 20, 20)));
        QVERIFY(writeBytes(path("document.ofd"), QByteArray("PK\x03\x04 an OFD package")));
        QVERIFY(writeBytes(path("broken.pdf"), QByteArray("%PDF-1.4 broken")));
        const QByteArray photo = BadFiles::jpeg(32, 24, 3);
        QVERIFY(writeBytes(path("photo.pdf"), BadFiles::jpegImagePdf("32", "24", photo)));
        QVERIFY(
            writeBytes(path("inline.pdf"),
                       BadFiles::handMadePdf("0 0 200 200",
                                             deflated("q 200 0 0 200 0 0 cm BI /W 32 /H 24 /CS /RGB /BPC 8 "
                                                      "/F /DCT ID\n" +
                                                      photo + "\nEI Q"),
                                             {}, {}, " /Filter /FlateDecode")));
    }

    void init()
    {
        worker = std::make_unique<PicThread>();
        receiver = std::make_unique<Receiver>();
        connect(worker.get(), &PicThread::SignalSetPic, receiver.get(), &Receiver::SlotSetPic,
                Qt::QueuedConnection);
        worker->start();
    }

    void cleanup()
    {
        worker.reset();
        receiver.reset();
    }

    void namesThatAreNotUtf8GiveTheirOwnThumbnail_data()
    {
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<Twin>("chosen");
        for (const char* suffix : {"jpg", "png", "pdf"}) {
            QTest::addRow("%s scan\\xff", suffix) << QByteArray(suffix) << Twin::NotUtf8;
            QTest::addRow("%s scan\\ufffd", suffix) << QByteArray(suffix) << Twin::Replacement;
        }
    }

    void namesThatAreNotUtf8GiveTheirOwnThumbnail()
    {
        QFETCH(QByteArray, suffix);
        QFETCH(Twin, chosen);
        const Twin other = chosen == Twin::NotUtf8 ? Twin::Replacement : Twin::NotUtf8;
        const QByteArray folder = QFile::encodeName(dir->path()) + '/';
        const QByteArray mine = folder + twinName("scan", chosen, suffix);
        const QByteArray twin = folder + twinName("scan", other, suffix);
        // The chosen file is red and wide, the one whose name looks the same blue and tall.
        auto place = [&](const QByteArray& localPath, const QColor& colour, int width, int height) {
            const QString staged = path(QStringLiteral("staged.") + QString::fromLatin1(suffix));
            if (suffix == "pdf") {
                return writePdf(staged, colour, QPageSize(QSizeF(width, height), QPageSize::Point)) &&
                       moveRaw(QFile::encodeName(staged), localPath);
            }
            return writeAs(localPath, staged, solid(width, height, colour));
        };
        QVERIFY(place(mine, Qt::red, 300, 100));
        QVERIFY(place(twin, Qt::blue, 100, 300));

        worker->SlotAddPic({mine}, 0, 1, 1);
        QTRY_COMPARE_WITH_TIMEOUT(receiver->results.size(), 1, PAGINOR_GUARD_MS);
        const QImage image = receiver->results.first().second;
        // A PDF page box of whole points rounds to one row more or less.
        QCOMPARE(image.width(), 200);
        QVERIFY2(qAbs(image.height() - 66) <= 1, qPrintable(QString::number(image.height())));
        QVERIFY(near(image.pixelColor(100, 33), Qt::red, 40));

        // Once the chosen file is gone, the other gives no thumbnail in its place.
        QCOMPARE(::unlink(mine.constData()), 0);
        receiver->results.clear();
        worker->SlotAddPic({mine, local("marker.png")}, 0, 2, 2);
        QTRY_VERIFY_WITH_TIMEOUT(indexes().contains(1), PAGINOR_GUARD_MS);
        for (const auto& result : qAsConst(receiver->results)) {
            QVERIFY(result.first == 1 || result.second.isNull());
        }
        QCOMPARE(::unlink(twin.constData()), 0);
    }

    void thumbnailSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("400 x 100") << "wide.jpg" << QSize(200, 50);
        QTest::newRow("100 x 400") << "tall.png" << QSize(50, 200);
        QTest::newRow("square") << "square.bmp" << QSize(200, 200);
        QTest::newRow("small picture grows to the box") << "small.png" << QSize(200, 50);
        QTest::newRow("first page of a PDF") << "page.pdf" << QSize(141, 200);
        QTest::newRow("PDF page of a JPEG image") << "photo.pdf" << QSize(200, 200);
        QTest::newRow("PDF page of an inline image in compressed contents")
            << "inline.pdf" << QSize(200, 200);
    }

    void thumbnailSizes()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        worker->SlotAddPic({local(name)}, 3, 4, 10);
        QTRY_COMPARE_WITH_TIMEOUT(receiver->results.size(), 1, PAGINOR_GUARD_MS);
        QCOMPARE(receiver->results.first().first, 3);
        const QImage image = receiver->results.first().second;
        QCOMPARE(image.size(), size);
        if (name == QLatin1String("page.pdf")) {
            QVERIFY(near(image.pixelColor(70, 100), QColor(200, 20, 20), 10));
        }
    }

    // Files of a few hundred bytes that claim huge pictures or pages: each costs no more than its
    // thumbnail, or gives none.
    void hostileFilesCostLittle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSize>("size"); // invalid: no picture
        const QByteArray blue = "0 0 1 rg 0 0 14400 14400 re f";
        // Rendered at 72 dpi before scaling: 9 s and 1.6 GB; 15 GB for the strip.
        QTest::newRow("PDF of a 14400 x 14400 pt page")
            << "huge.pdf" << BadFiles::handMadePdf("0 0 14400 14400", blue) << QSize(200, 200);
        QTest::newRow("PDF of a 1 x 2000000000 pt page")
            << "strip.pdf" << BadFiles::handMadePdf("0 0 1 2000000000", blue) << QSize(1, 200);
        // Decoded by Qt's readers: 7 s and 1.9 GB; 1 GB and a thumbnail of a file the image library refuses.
        QTest::newRow("PNG with a 2 GB chunk")
            << "chunk.png" << BadFiles::pngWithHugeChunk("tRNS") << QSize();
        QTest::newRow("24-bit BMP claiming 16384 x 16384")
            << "claim.bmp" << BadFiles::claimBmp24(16384, 16384) << QSize();
        QTest::newRow("RLE8 BMP claiming 16384 x 16384")
            << "rle.bmp" << BadFiles::rle8Bmp(16384, 16384) << QSize();
        QTest::newRow("JPEG claiming 16384 x 16384")
            << "claim.jpg" << BadFiles::withFrame(BadFiles::jpeg(24, 16, 3), 8, 16384, 16384) << QSize();
        QTest::newRow("TIFF of 64 strips sharing one")
            << "shared.tif"
            << BadFiles::deflatedTiff(
                   16384, 16384, 3, 256, [](quint32) { return QByteArray(16384 * 3, 0); }, true)
            << QSize();
    }

    void hostileFilesCostLittle()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QSize, size);
        QVERIFY(writeBytes(path(name), content));
        // Guards against a bomb, far above what the work takes.
        const int guard = paginortest::guardMs(180000);
        const WorkMeter::Cost cost = WorkMeter::measure([&] {
            worker->SlotAddPic({local(name)}, 0, 1, 1);
            QTRY_COMPARE_WITH_TIMEOUT(receiver->results.size(), 1, guard);
        });
        qInfo("%s", WorkMeter::describe(cost).constData());
        QCOMPARE(receiver->results.size(), 1);
        QCOMPARE(receiver->results.first().second.size(), size.isValid() ? size : QSize(0, 0));
        QVERIFY2(WorkMeter::within(cost, guard, 150), WorkMeter::describe(cost).constData());
    }

    // PDF pages whose images claim far more pixels than their data holds, the first the fuzz seed
    // frame.pdf: poppler makes up every claimed row in one drawing step (17 s and more for the seed).
    // Each gives the type placeholder, for little more than the reading of the file.
    void pdfImagesClaimingMoreThanTheirDataGiveThePlaceholder_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QByteArray rgb = BadFiles::jpeg(32, 24, 3);
        const QByteArray grey = BadFiles::jpeg(32, 24, 1);
        const QByteArray seed = BadFiles::withFrame(rgb, 8, 65535, 65535);
        const QByteArray wide = BadFiles::withFrame(rgb, 8, 65535, 33000);
        // Fewer pixels than any page may have, yet thousands of times what the data holds.
        const QByteArray within = BadFiles::withFrame(rgb, 8, 12000, 12000);
        QTest::newRow("65535 x 65535 over 32 x 24 (frame.pdf)")
            << BadFiles::jpegImagePdf("65535", "65535", seed);
        // A dictionary that poppler reads past its damage, as the fuzzer found it: the claim stands.
        QTest::newRow("65535 x 65535 in a damaged dictionary")
            << BadFiles::jpegImagePdf("65535", "65535", seed, "<< /A << /B 1 >> >");
        QTest::newRow("65535 x 33000 over 24 x 16") << BadFiles::jpegImagePdf("65535", "33000", wide);
        QTest::newRow("12000 x 12000 over 32 x 24") << BadFiles::jpegImagePdf("12000", "12000", within);
        QTest::newRow("its size in objects of their own")
            << BadFiles::jpegImagePdf("6 0 R", "7 0 R", within, {}, {"12000", "12000"});
        QTest::newRow("its soft mask")
            << BadFiles::jpegImagePdf("32", "24", rgb, "/SMask 6 0 R",
                                      {"<< /Type /XObject /Subtype /Image /Width 12000 /Height 12000 "
                                       "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode "
                                       "/Length " +
                                       QByteArray::number(grey.size()) + " >>\nstream\n" +
                                       BadFiles::withFrame(grey, 8, 12000, 12000) + "\nendstream"});
        const QByteArray inlineImage =
            "q 200 0 0 200 0 0 cm BI /W 12000 /H 12000 /CS /RGB /BPC 8 /F /DCT ID\n" + within + "\nEI Q";
        QTest::newRow("inline in the page contents") << BadFiles::handMadePdf("0 0 200 200", inlineImage);
        QTest::newRow("inline in compressed page contents")
            << BadFiles::handMadePdf("0 0 200 200", deflated(inlineImage), {}, {}, " /Filter /FlateDecode");
    }

    void pdfImagesClaimingMoreThanTheirDataGiveThePlaceholder()
    {
        QFETCH(QByteArray, content);
        QVERIFY(writeBytes(path("claim.pdf"), content));
        const WorkMeter::Cost cost = WorkMeter::measure([&] {
            worker->SlotAddPic({local("claim.pdf")}, 0, 1, 1);
            QTRY_COMPARE_WITH_TIMEOUT(receiver->results.size(), 1, paginortest::guardMs(180000));
        });
        qInfo("%s", WorkMeter::describe(cost).constData());
        QCOMPARE(receiver->results.first().first, 0);
        QVERIFY(receiver->results.first().second.isNull());
        QVERIFY2(WorkMeter::within(cost, 1000, 100), WorkMeter::describe(cost).constData());
    }

    // A file that keeps the worker on one thumbnail, a pipe nobody writes to yet: a request sent
    // meanwhile (from the GUI thread, where the slot runs) returns at once, and replaces what was
    // still pending once that thumbnail has been sent.
    void requestReturnsWhileAThumbnailIsInHand()
    {
        const QByteArray pipe = local("slow.png");
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        worker->SlotAddPic({pipe, local("square.bmp")}, 0, 2, 2);
        // The worker has the pipe open once a writer can open it; it then waits for bytes to read.
        int writer = -1;
        QVERIFY(QTest::qWaitFor(
            [&] {
                writer = openWriter(pipe);
                return writer >= 0;
            },
            PAGINOR_GUARD_MS));

        // Should the request wait for the worker, the guard lets the worker end that thumbnail.
        QSemaphore returned;
        std::atomic<bool> waitedForTheWorker{false};
        std::thread guard([&] {
            if (returned.tryAcquire(1, PAGINOR_GUARD_MS)) {
                return;
            }
            waitedForTheWorker = true;
            ::close(writer);
            while (!returned.tryAcquire(1, 10)) {
                pulse(pipe);
            }
        });
        worker->SlotAddPic({local("wide.jpg")}, 5, 6, 6);
        returned.release();
        guard.join();

        if (!waitedForTheWorker) {
            ::close(writer);
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                pulse(pipe);
                return indexes().contains(5);
            },
            PAGINOR_GUARD_MS));
        QVERIFY2(!waitedForTheWorker, "the request waited for the thumbnail in hand");
        drain();
        // The pipe gives no picture; the row pending beside it was replaced by the new request.
        QCOMPARE(indexes(), (QList<int>{0, 5}));
        QVERIFY(receiver->results.first().second.isNull());
        QCOMPARE(receiver->results.last().second.size(), QSize(200, 50));
        QCOMPARE(::unlink(pipe.constData()), 0);
    }

    // TIFF files, which the program writes itself, read without any image plugin.
    void tiffGivesAThumbnail()
    {
        QVERIFY(writeTiff(path("page.tif"), 300, 150, QColor(20, 160, 40)));
        worker->SlotAddPic({local("page.tif")}, 2, 3, 3);
        QTRY_COMPARE_WITH_TIMEOUT(receiver->results.size(), 1, PAGINOR_GUARD_MS);
        const QImage image = receiver->results.first().second;
        QCOMPARE(image.size(), QSize(200, 100));
        QVERIFY(near(image.pixelColor(100, 50), QColor(20, 160, 40), 4));
    }

    void filesWithoutPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("upper-case PDF is read as a picture") << "SCAN.PDF";
        QTest::newRow("OFD document") << "document.ofd";
        QTest::newRow("missing file") << "gone.jpg";
    }

    void filesWithoutPictures()
    {
        QFETCH(QString, name);
        worker->SlotAddPic({local(name)}, 0, 1, 1);
        QTRY_COMPARE_WITH_TIMEOUT(receiver->results.size(), 1, PAGINOR_GUARD_MS);
        QCOMPARE(receiver->results.first().first, 0);
        QVERIFY(receiver->results.first().second.isNull());
    }

    // A file the readers cannot decode gets the type icon, and learning that
    // must not cost reading the file: an OFD made by combining scans runs to
    // gigabytes. What the process read is counted by the kernel, whoever read it.
    void largeFilesWithoutPicturesReadOnlyTheirHead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("OFD package") << "combined.ofd"
                                     << QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
        QTest::newRow("unknown content named as a picture") << "noise.png" << QByteArray(64, '\x5a');
        QTest::newRow("upper-case PDF") << "LONG.PDF" << QByteArray("%PDF-1.7\n");
    }
    void largeFilesWithoutPicturesReadOnlyTheirHead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        constexpr qint64 kSize = qint64(512) << 20;
        constexpr qint64 kMostRead = qint64(64) << 10;
        {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(head) == head.size());
            // Sparse: the size costs the disk nothing.
            QVERIFY(file.resize(kSize));
        }
        const qint64 before = WorkMeter::bytesRead();
        worker->SlotAddPic({local(name)}, 0, 1, 1);
        QTRY_COMPARE_WITH_TIMEOUT(receiver->results.size(), 1, PAGINOR_GUARD_MS);
        const qint64 read = WorkMeter::bytesRead() - before;
        QVERIFY(receiver->results.first().second.isNull());
        QVERIFY(QFile::remove(path(name)));
        QVERIFY2(before >= 0 && read <= kMostRead,
                 qPrintable(QStringLiteral("read %1 bytes of a file of %2").arg(read).arg(kSize)));
    }

    void pdfThatDoesNotOpenSendsNothing()
    {
        worker->SlotAddPic({local("wide.jpg"), local("broken.pdf"), local("tall.png")}, 5, 8, 8);
        QTRY_COMPARE_WITH_TIMEOUT(receiver->results.size(), 2, PAGINOR_GUARD_MS);
        drain();
        QCOMPARE(indexes(), (QList<int>{5, 7}));
    }

    void rangeEndsAtTheSmallerOfEndAndSum()
    {
        worker->SlotAddPic({local("wide.jpg"), local("tall.png"), local("square.bmp")}, 10, 20, 12);
        QTRY_COMPARE_WITH_TIMEOUT(receiver->results.size(), 2, PAGINOR_GUARD_MS);
        drain();
        QCOMPARE(indexes(), (QList<int>{10, 11}));
        QCOMPARE(receiver->results.at(0).second.size(), QSize(200, 50));
        QCOMPARE(receiver->results.at(1).second.size(), QSize(50, 200));
    }

    void emptyRangeRendersNothing()
    {
        worker->SlotAddPic({local("wide.jpg")}, 4, 4, 10);
        worker->SlotAddPic({local("wide.jpg")}, 4, 10, 3);
        drain();
        QVERIFY(receiver->results.isEmpty());
    }

    void newerRequestReplacesThePendingOne()
    {
        QSemaphore inHand;
        QSemaphore go;
        bool first = true;
        // Runs on the worker's thread while it holds the first thumbnail of the old request.
        connect(
            worker.get(), &PicThread::SignalSetPic, this,
            [&](QImage, int) {
                if (first) {
                    first = false;
                    inHand.release();
                    go.acquire();
                }
            },
            Qt::DirectConnection);
        QList<QByteArray> old;
        for (int i = 0; i < 20; ++i) {
            old << local("big.png");
        }
        worker->SlotAddPic(old, 0, 20, 20);
        QVERIFY(inHand.tryAcquire(1, 30000));
        go.release();
        worker->SlotAddPic({local("wide.jpg"), local("tall.png")}, 40, 42, 42);
        QTRY_VERIFY_WITH_TIMEOUT(indexes().contains(41), PAGINOR_GUARD_MS);
        drain();

        const QList<int> got = indexes();
        QVERIFY2(got.size() >= 3, qPrintable(QString::number(got.size())));
        // The thumbnail in hand keeps its old index; then only the new request's rows follow.
        QCOMPARE(got.first(), 0);
        QCOMPARE(got.mid(got.size() - 2), (QList<int>{40, 41}));
        const int oldCount = got.size() - 2;
        QVERIFY2(oldCount < 20, "the old request was not replaced");
        for (int i = 0; i < oldCount; ++i) {
            QCOMPARE(got.at(i), i);
            QCOMPARE(receiver->results.at(i).second.size(), QSize(200, 200));
        }
        QCOMPARE(receiver->results.at(oldCount).second.size(), QSize(200, 50));
    }

    void stopsCleanlyWhileBusy()
    {
        QList<QByteArray> many;
        for (int i = 0; i < 200; ++i) {
            many << local("big.png");
        }
        worker->SlotAddPic(many, 0, 200, 200);
        QTRY_VERIFY_WITH_TIMEOUT(!receiver->results.isEmpty(), PAGINOR_GUARD_MS);
        worker->stop();
        QVERIFY(worker->isFinished());
        QCoreApplication::processEvents();
        const int delivered = receiver->results.size();
        QVERIFY(delivered < 200);
        QTest::qWait(100);
        QCOMPARE(receiver->results.size(), delivered);

        // A stopped worker runs again once started.
        receiver->results.clear();
        worker->start();
        worker->SlotAddPic({local("wide.jpg")}, 7, 8, 8);
        QTRY_COMPARE_WITH_TIMEOUT(receiver->results.size(), 1, PAGINOR_GUARD_MS);
        QCOMPARE(receiver->results.first().first, 7);
    }

    void stopsCleanlyWhileIdle()
    {
        drain();
        worker->stop();
        QVERIFY(worker->isFinished());
        // Stopping again, or destroying a stopped worker, returns at once.
        worker->stop();
        PicThread neverStarted;
        neverStarted.stop();
    }
};

QTEST_MAIN(TestPicThread)
#include "tst_picthread.moc"
