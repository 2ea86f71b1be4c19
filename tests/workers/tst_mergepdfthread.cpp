// The PDF merge on real files: the merged document is read back with poppler
// and checked with qpdf; the user's files are compared byte for byte.

#include "helper/noreplacefile.h"
#include "testwait.h"
#include "thread/mergepdfthread.h"

#include "documentfixtures.h"
#include "twinnames.h"

#include "../codecs/badfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace DocumentFixtures;

namespace {
// Collects what the worker signalled during one run: over from signalOver, refused and the two
// file lists from signalHaveErrorPic, and in progress the index of each finished page in the order
// the signals came.
struct MergeResult
{
    bool over = false;
    bool refused = false;
    QStringList damaged;
    QStringList tooSmall;
    QList<int> progress;
};

// Runs one merge on the calling thread, as the worker's thread would.
MergeResult
runMerge(const QStringList& files,
         std::function<void(const QString&, int)> onFile = std::function<void(const QString&, int)>())
{
    // Every connection below is made to a lambda with no context object, so it is direct: each
    // lambda runs inside the emit, and the result is complete by the time startMerge returns.
    MergeResult result;
    MergePDFThread worker(nullptr);
    worker.setFileList(localPaths(files));
    QObject::connect(&worker, &MergePDFThread::signalOver, [&] { result.over = true; });
    QObject::connect(&worker, &MergePDFThread::signalHaveErrorPic,
                     [&](QStringList damaged, QStringList small) {
                         result.refused = true;
                         result.damaged = damaged;
                         result.tooSmall = small;
                     });
    // The index is recorded before onFile runs, so a test can change the folder between one page
    // and the next while the merge is still running.
    QObject::connect(&worker, &MergePDFThread::signalSingleFileMergeOver, [&](QString path, int index) {
        result.progress << index;
        if (onFile) {
            onFile(path, index);
        }
    });
    // Runs the whole merge synchronously on this thread. The worker is destroyed at the end of
    // this function, after its signals have filled the result.
    worker.startMerge();
    return result;
}

// How often each file was opened while work ran, as the kernel saw it.
QMap<QString, int> opensDuring(const QStringList& files, const std::function<void()>& work)
{
    QMap<QString, int> opens;
    // The descriptor is non-blocking so that the read loop below ends once the queued events are
    // drained. On failure the map stays empty, so a caller comparing counts fails rather than
    // passes.
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher < 0) {
        return opens;
    }
    QMap<int, QString> watches;
    for (const QString& file : files) {
        // With the closes in between, no two events in a row are alike, which the kernel would merge into
        // one.
        watches.insert(
            inotify_add_watch(watcher, QFile::encodeName(file).constData(), IN_OPEN | IN_CLOSE_NOWRITE),
            file);
        // Each file starts at zero, so a file that was never opened still appears in the map and
        // the caller's QMap comparison is exact.
        opens.insert(file, 0);
    }
    // The events pile up in the kernel while work runs and are only read afterwards.
    work();
    // Aligned for inotify_event so that the cast at each event's offset is legal. A single read
    // may return several events, and the loop reads again until none are left.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        // With IN_NONBLOCK an empty queue makes read return -1 instead of waiting, which ends the
        // loop.
        const ssize_t length = read(watcher, buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        // Events vary in length: a fixed header followed by len bytes of name, so each one is
        // stepped over by its own size.
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_OPEN) {
                ++opens[watches.value(event->wd)];
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    // Closing the inotify descriptor drops all of its watches.
    close(watcher);
    return opens;
}

// Maps each name that allEntries lists to that file's bytes. Comparing two snapshots catches a
// file that was added, removed or changed, including a temporary file left behind.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : allEntries(folder)) {
        files.insert(name, readBytes(folder + QLatin1Char('/') + name));
    }
    return files;
}
} // namespace

// Runs the PDF merge worker over files built in a fresh temporary folder and checks its signals,
// the merged document and whatever is left in the folder.
class TestMergePDFThread : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString& name) const { return dir->path() + QLatin1Char('/') + name; }

private slots:
    // Runs before each test function and each data row. Replacing the pointer destroys the
    // previous QTemporaryDir, which removes its folder, so no test sees another test's files.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void everyFormatBecomesAPageInOrder()
    {
        const QColor red(220, 30, 30), grey(128, 128, 128), green(20, 180, 40), orange(250, 140, 10),
            blue(30, 40, 230);
        QVERIFY(write(path("1.jpg"), solid(40, 30, red)));
        QVERIFY(write(path("2.png"), solid(30, 40, grey, QImage::Format_Grayscale8)));
        QVERIFY(write(path("3.png"), solid(20, 20, green, QImage::Format_RGB32)));
        // Alpha 128 over white: the red and green channels become 255 × 127/255 = 127 and blue
        // stays 255, giving (127, 127, 255).
        QVERIFY(write(path("4.png"), solid(20, 20, QColor(0, 0, 255, 128), QImage::Format_ARGB32)));
        QVERIFY(write(path("5.bmp"), solid(24, 16, orange, QImage::Format_RGB32)));
        QVERIFY(writeTiff(path("6.tif"), 16, 24, blue));
        QVERIFY(write(path("7.JPG"), solid(10, 10, green)));
        QVERIFY(write(path("8.jpeg"), solid(20, 20, orange)));
        QVERIFY(writeTiff(path("9.TIFF"), 20, 20, red));
        // A picture of another format under a TIFF name is read by its content.
        QVERIFY(solid(20, 20, blue).save(path("10.tif"), "png"));
        const QStringList files{path("1.jpg"), path("2.png"), path("3.png"),  path("4.png"),  path("5.bmp"),
                                path("6.tif"), path("7.JPG"), path("8.jpeg"), path("9.TIFF"), path("10.tif")};
        // Taken before the merge so that, afterwards, the only allowed difference is the new PDF.
        const QMap<QString, QByteArray> before = snapshot(dir->path());

        const MergeResult result = runMerge(files);
        QVERIFY(result.over);
        QVERIFY(!result.refused);
        // One progress signal per file, carrying the file's position in the list, in list order.
        QCOMPARE(result.progress, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

        // The output takes the first input's name up to its first dot and sits in the same folder.
        const QString merged = path("1.pdf");
        const QList<QColor> colours = pdfPageColours(merged);
        // Half-transparent blue laid over white.
        const QList<QColor> expected{red,    grey, green, QColor(127, 127, 255), orange, blue, green,
                                     orange, red,  blue};
        QCOMPARE(colours.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // A tolerance of 12 per channel leaves room for JPEG loss.
            QVERIFY2(near(colours.at(i), expected.at(i), 12),
                     qPrintable(QStringLiteral("page %1 is %2, expected %3")
                                    .arg(i + 1)
                                    .arg(colours.at(i).name(), expected.at(i).name())));
        }
        // Only the grey PNG is a grey picture; every other page is colour.
        QCOMPARE(pdfImageColourSpaces(merged),
                 (QStringList{"DeviceRGB", "DeviceGray", "DeviceRGB", "DeviceRGB", "DeviceRGB", "DeviceRGB",
                              "DeviceRGB", "DeviceRGB", "DeviceRGB", "DeviceRGB"}));
        QString report;
        QVERIFY2(qpdfCheck(merged, &report), qPrintable(report));

        QMap<QString, QByteArray> after = snapshot(dir->path());
        // Removing exactly one entry proves the PDF exists under that name. The equality that
        // follows then proves that no input was changed and that nothing else was left behind.
        QVERIFY(after.remove(QStringLiteral("1.pdf")) == 1);
        QCOMPARE(after, before);
    }

    void pngPagesStayOfTheOrderOfTheirFiles()
    {
        // Ten pages of printed lines as a scan saves them, 150 dpi A5.
        QStringList files;
        qint64 pngBytes = 0;
        for (int i = 0; i < 10; ++i) {
            // 874 × 1240 pixels is A5 at 150 dpi: 148 mm / 25.4 × 150 ≈ 874 and 210 mm / 25.4 ×
            // 150 ≈ 1240.
            QImage page(874, 1240, QImage::Format_RGB888);
            page.fill(Qt::white);
            QPainter painter(&page);
            painter.setPen(QColor(20, 20, 30));
            for (int line = 0; line < 40; ++line) {
                painter.drawText(
                    60, 80 + line * 28,
                    QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog")
                        .arg(i + 1)
                        .arg(line + 1));
            }
            painter.end();
            // The names run from p00 to p09, zero-padded to two digits, so the output is p00.pdf.
            const QString name = path(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
            // Qt's writer at its default compression, as PNG files usually come.
            QVERIFY(page.save(name, "png"));
            pngBytes += QFileInfo(name).size();
            files << name;
        }
        const MergeResult result = runMerge(files);
        QVERIFY(result.over);
        const qint64 pdfBytes = QFileInfo(path("p00.pdf")).size();
        QCOMPARE(pdfPageColours(path("p00.pdf")).size(), 10);
        // Integer arithmetic allows at most 20 % more than the PNGs. For example, 500000 bytes of
        // PNG allow 600000 bytes of PDF.
        QVERIFY2(
            pdfBytes <= pngBytes * 12 / 10,
            qPrintable(QStringLiteral("%1 bytes of PDF for %2 bytes of PNG").arg(pdfBytes).arg(pngBytes)));
    }

    // Each row gives the first input's name, the names already present in the folder and the
    // output name expected.
    void outputNames_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        // The stem ends at the first dot, so "scan.2024.jpg" gives "scan" and not "scan.2024".
        QTest::newRow("name up to the first dot") << "scan.2024.jpg" << QStringList{} << "scan.pdf";
        // A taken name gets the first free "(n)" suffix, counting up from 1.
        QTest::newRow("taken once") << "scan.2024.jpg" << QStringList{"scan.pdf"} << "scan(1).pdf";
        QTest::newRow("taken twice") << "scan.2024.jpg" << QStringList{"scan.pdf", "scan(1).pdf"}
                                     << "scan(2).pdf";
        // The hidden temporary name built from it passed the 255-byte limit of a name.
        QTest::newRow("a name of 250 bytes") << QString(246, QLatin1Char('a')) + ".jpg" << QStringList{}
                                             << QString(246, QLatin1Char('a')) + ".pdf";
        // Each of the 82 characters takes 3 bytes in UTF-8, so the name is 246 + 5 = 251 bytes.
        // The row above has 246 + 4 = 250.
        QTest::newRow("a name of 251 bytes in Chinese")
            << QString(82, QChar(0x626B)) + "x.jpg" << QStringList{} << QString(82, QChar(0x626B)) + "x.pdf";
    }

    // Each file that already exists holds its own name as its content, so the byte comparison at
    // the end proves that the merge neither overwrote nor replaced it.
    void outputNames()
    {
        QFETCH(QString, first);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        for (const QString& name : existing) {
            QVERIFY(writeBytes(path(name), name.toUtf8()));
        }
        QVERIFY(write(path(first), solid(20, 20, Qt::red)));
        QVERIFY(write(path("second.png"), solid(20, 20, Qt::blue)));
        const MergeResult result = runMerge({path(first), path("second.png")});
        QVERIFY(result.over);
        // Two pages read back from the expected name prove that the output went there and holds
        // both inputs.
        QCOMPARE(pdfPageColours(path(expected)).size(), 2);
        for (const QString& name : existing) {
            QCOMPARE(readBytes(path(name)), name.toUtf8());
        }
    }

    void refusedInputsWriteNothing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("damaged");
        QTest::addColumn<QStringList>("tooSmall");
        // An empty file is expected in both the damaged list and the too-small list.
        QTest::newRow("empty file in both lists")
            << QStringList{"a.jpg", "empty.png"} << QStringList{"empty.png"} << QStringList{"empty.png"};
        // Only the too-small list, since the picture can be read. A 10 × 10 picture passes in
        // tenByTenPasses.
        QTest::newRow("9 x 400 is too small")
            << QStringList{"a.jpg", "thin.png"} << QStringList{} << QStringList{"thin.png"};
        // The damaged list is expected as garbage.png before garbage.jpg, not in input order.
        // stray.jpg appears in neither list, because other tests merge such a file.
        QTest::newRow("the later damaged file first")
            << QStringList{"garbage.jpg", "a.jpg", "garbage.png", "stray.jpg"}
            << QStringList{"garbage.png", "garbage.jpg"} << QStringList{};
        QTest::newRow("unreadable JPEG")
            << QStringList{"a.jpg", "garbage.jpg"} << QStringList{"garbage.jpg"} << QStringList{};
        // Like the empty file, a missing file is expected in both lists.
        QTest::newRow("missing file")
            << QStringList{"a.jpg", "gone.jpg"} << QStringList{"gone.jpg"} << QStringList{"gone.jpg"};
        // The image library crashed on it when the merge measured it.
        QTest::newRow("truncated RGBA PNG")
            << QStringList{"a.jpg", "cut.png"} << QStringList{"cut.png"} << QStringList{};
        // Whole files whose headers claim more than their data: a 14400 x 14400 pt page, reported as a
        // success.
        QTest::newRow("JPEG claiming 16384 x 16384 over 24 x 16")
            << QStringList{"claim.jpg", "a.jpg"} << QStringList{"claim.jpg"} << QStringList{};
        QTest::newRow("JPEG of a 65535 x 65535 frame before its own")
            << QStringList{"frames.jpg", "a.jpg"} << QStringList{"frames.jpg"} << QStringList{};
    }

    // Every fixture is written for every row, so the snapshot covers them all and the merge must
    // leave even the files it was not given untouched.
    void refusedInputsWriteNothing()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, damaged);
        QFETCH(QStringList, tooSmall);
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        QVERIFY(write(path("thin.png"), solid(9, 400, Qt::red)));
        QVERIFY(writeBytes(path("empty.png"), QByteArray()));
        QVERIFY(writeBytes(path("garbage.png"), QByteArray("not a picture")));
        QVERIFY(writeBytes(path("garbage.jpg"), QByteArray("not a picture either")));
        QVERIFY(writeStrayByteJpeg(path("stray.jpg"), solid(20, 20, Qt::green)));
        QVERIFY(writeBytes(path("cut.png"), BadFiles::truncatedPng(6)));
        QVERIFY(
            writeBytes(path("claim.jpg"), BadFiles::withFrame(BadFiles::jpeg(24, 16, 3), 8, 16384, 16384)));
        QVERIFY(writeBytes(path("frames.jpg"),
                           BadFiles::withFrameBefore(BadFiles::jpeg(24, 16, 3), 8, 65535, 65535)));
        const QMap<QString, QByteArray> before = snapshot(dir->path());

        // Turns names into full paths in the same order, so the signalled lists are compared in
        // exact order.
        auto inFolder = [&](const QStringList& list) {
            QStringList paths;
            for (const QString& name : list) {
                paths << path(name);
            }
            return paths;
        };
        const MergeResult result = runMerge(inFolder(names));
        // The refusal comes before any page: there is no progress and no signalOver.
        QVERIFY(result.refused);
        QVERIFY(!result.over);
        QVERIFY(result.progress.isEmpty());
        QCOMPARE(result.damaged, inFolder(damaged));
        QCOMPARE(result.tooSmall, inFolder(tooSmall));
        // Nothing written, nothing re-encoded, no temporary left behind.
        QCOMPARE(snapshot(dir->path()), before);
    }

    // A 10 × 10 picture is accepted. The output stem comes from the first file, small.png.
    void tenByTenPasses()
    {
        QVERIFY(write(path("small.png"), solid(10, 10, Qt::blue)));
        QVERIFY(write(path("small.jpg"), solid(10, 10, Qt::red)));
        const MergeResult result = runMerge({path("small.png"), path("small.jpg")});
        QVERIFY(result.over);
        QCOMPARE(pdfPageColours(path("small.pdf")).size(), 2);
    }

    // Expects the stray-byte JPEG to appear as a green page, the file itself to stay byte for byte
    // the same, and the folder to gain only a.pdf.
    void rejectedJpegIsMergedFromACopy()
    {
        const QColor green(20, 180, 40);
        QVERIFY(write(path("a.jpg"), solid(40, 30, Qt::red)));
        QVERIFY(writeStrayByteJpeg(path("b.jpg"), solid(40, 30, green)));
        const QByteArray original = readBytes(path("b.jpg"));
        const QStringList folderBefore = allEntries(dir->path());

        const MergeResult result = runMerge({path("a.jpg"), path("b.jpg")});
        QVERIFY(result.over);
        QCOMPARE(result.progress, (QList<int>{0, 1}));
        const QList<QColor> colours = pdfPageColours(path("a.pdf"));
        QCOMPARE(colours.size(), 2);
        QVERIFY(near(colours.at(1), green, 16));
        QString report;
        QVERIFY2(qpdfCheck(path("a.pdf"), &report), qPrintable(report));
        QCOMPARE(readBytes(path("b.jpg")), original);
        // The copy is needed because folderBefore is const. It is sorted to match the order in
        // which allEntries is compared.
        QStringList expected = QStringList(folderBefore) << "a.pdf";
        expected.sort();
        QCOMPARE(allEntries(dir->path()), expected);
    }

    void rejectedTurnedJpegKeepsItsTurn()
    {
        // Red on the left, blue on the right as stored; turned a quarter clockwise the red is on top.
        QImage stored = solid(40, 20, Qt::blue);
        // The temporary QPainter is destroyed at the end of this statement, which ends painting
        // before the picture is written.
        QPainter(&stored).fillRect(0, 0, 20, 20, Qt::red);
        QVERIFY(writeStrayByteJpeg(path("IMG_0001.JPG"), stored, 6));
        const MergeResult result = runMerge({path("IMG_0001.JPG")});
        QVERIFY(result.over);
        const QList<QImage> pages = pdfPageImages(path("IMG_0001.pdf"));
        QCOMPARE(pages.size(), 1);
        const QImage& page = pages.first();
        // The stored picture is 40 × 20 and lies on its side, so the page must come out taller
        // than it is wide.
        QVERIFY2(page.height() > page.width(),
                 qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
        // Samples the middle column at a quarter and at three quarters of the page's height, with
        // a tolerance of 40 per channel.
        QVERIFY(near(page.pixelColor(page.width() / 2, page.height() / 4), Qt::red, 40));
        QVERIFY(near(page.pixelColor(page.width() / 2, page.height() * 3 / 4), Qt::blue, 40));
    }

    void lastInputRejectedStillSaves()
    {
        // The rejected JPEG is the last page: its copy carries the save.
        QVERIFY(write(path("a.png"), solid(20, 20, Qt::red)));
        QVERIFY(writeStrayByteJpeg(path("z.jpg"), solid(20, 20, Qt::blue)));
        const MergeResult result = runMerge({path("a.png"), path("z.jpg")});
        QVERIFY(result.over);
        QCOMPARE(pdfPageColours(path("a.pdf")).size(), 2);
    }

    // b.jpg passes the checks and is then replaced while the first page goes in. The whole merge
    // must then be refused, with b.jpg named as damaged and no PDF or temporary file left. Only
    // names are compared, because the test itself changed b.jpg.
    void pageFailingMidMergeWritesNothing()
    {
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        QVERIFY(write(path("b.jpg"), solid(20, 20, Qt::green)));
        QVERIFY(write(path("c.png"), solid(20, 20, Qt::blue)));
        const QStringList files{path("a.jpg"), path("b.jpg"), path("c.png")};
        // While the first page goes in, the second file is replaced by one the writer refuses.
        const MergeResult result = runMerge(files, [&](const QString&, int index) {
            if (index == 0) {
                QVERIFY(writeBytes(path("b.jpg"), QByteArray("replaced while merging")));
            }
        });
        QVERIFY(result.refused);
        QVERIFY(!result.over);
        QCOMPARE(result.damaged, QStringList{path("b.jpg")});
        QCOMPARE(result.tooSmall, QStringList{});
        QCOMPARE(allEntries(dir->path()), (QStringList{"a.jpg", "b.jpg", "c.png"}));
    }

    // Unlike the replaced file above, a file that is gone by its turn is skipped: the merge still
    // ends with signalOver and two pages.
    void fileVanishedBeforeItsPageIsSkipped()
    {
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        QVERIFY(write(path("b.png"), solid(20, 20, Qt::green)));
        QVERIFY(write(path("c.png"), solid(20, 20, Qt::blue)));
        // The last input disappears after the checks: the earlier pages are still saved.
        const MergeResult result =
            runMerge({path("a.jpg"), path("b.png"), path("c.png")}, [&](const QString&, int index) {
                if (index == 0) {
                    QFile::remove(path("c.png"));
                }
            });
        QVERIFY(result.over);
        QCOMPARE(result.progress, (QList<int>{0, 1}));
        QCOMPARE(pdfPageColours(path("a.pdf")).size(), 2);
    }

    // The name is taken after the merge started, so the merge must check the name again when it
    // saves. The other program's a.pdf keeps its bytes, and the document goes to a(1).pdf.
    void existingNameTakenDuringTheMergeIsKept()
    {
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        QVERIFY(write(path("b.jpg"), solid(20, 20, Qt::green)));
        // Another program takes the output name while the merge runs.
        const MergeResult result = runMerge({path("a.jpg"), path("b.jpg")}, [&](const QString&, int index) {
            if (index == 0) {
                QVERIFY(writeBytes(path("a.pdf"), QByteArray("someone else's")));
            }
        });
        QVERIFY(result.over);
        QCOMPARE(readBytes(path("a.pdf")), QByteArray("someone else's"));
        QCOMPARE(pdfPageColours(path("a(1).pdf")).size(), 2);
    }

    void linkUnderTheOutputNameIsPassedOver_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("dangling link") << false;
        QTest::newRow("link to a file outside") << true;
    }

    // Whether or not the link's target exists, the merge must not write through the link. The link
    // stays as it was, and the document goes to x(1).pdf.
    void linkUnderTheOutputNameIsPassedOver()
    {
        QFETCH(bool, targetExists);
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        const QString victim = outside.path() + QStringLiteral("/victim.pdf");
        if (targetExists) {
            QVERIFY(writeBytes(victim, QByteArray("not yours")));
        }
        // Creates a symbolic link at x.pdf that points to the file outside this folder.
        QVERIFY(QFile::link(victim, path("x.pdf")));
        QVERIFY(write(path("x.jpg"), solid(20, 20, Qt::red)));

        const MergeResult result = runMerge({path("x.jpg")});
        QVERIFY(result.over);
        // In the dangling case the target must still not exist, since writing through the link
        // would have created it.
        QCOMPARE(QFileInfo::exists(victim), targetExists);
        if (targetExists) {
            QCOMPARE(readBytes(victim), QByteArray("not yours"));
        }
        QCOMPARE(QFileInfo(path("x.pdf")).symLinkTarget(), victim);
        QCOMPARE(pdfPageColours(path("x(1).pdf")).size(), 1);
    }

    // Calls NoReplaceFile directly: publish asks the lambda for one candidate name after another,
    // and the lambda creates a link at x.pdf just as that name is proposed.
    void publishPassesOverALinkMadeMeanwhile()
    {
        // The link appears after the free name was chosen, just before the move.
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        const QString victim = outside.path() + QStringLiteral("/victim.pdf");
        const QString hidden = NoReplaceFile::reserveHiddenName(dir->path(), "x", "pdf");
        QVERIFY(writeBytes(hidden, QByteArray("merged")));
        QStringList names{path("x.pdf"), path("x(1).pdf")};
        const QString published = NoReplaceFile::publish(hidden, [&] {
            // The first two calls hand out x.pdf and then x(1).pdf; any later call gets x(2).pdf.
            const QString name = names.isEmpty() ? path("x(2).pdf") : names.takeFirst();
            if (name == path("x.pdf")) {
                QFile::link(victim, name);
            }
            return name;
        });
        QCOMPARE(QFileInfo(path("x.pdf")).symLinkTarget(), victim);
        // x.pdf was refused because of the link, so the second candidate is used.
        QCOMPARE(published, path("x(1).pdf"));
        QVERIFY(!QFileInfo::exists(victim));
        QCOMPARE(readBytes(path("x(1).pdf")), QByteArray("merged"));
        // The hidden file is moved to its new name, not copied.
        QVERIFY(!QFileInfo::exists(hidden));
    }

    // Checks that a document that cannot be written leads to a refusal with both lists empty, so
    // no input is named, and to an unchanged folder.
    void fullDiskBlamesNoInput()
    {
        // Noise does not compress: the document is larger than its page's JPEG.
        QImage noise(300, 300, QImage::Format_RGB32);
        quint32 seed = 12345;
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x) {
                // A fixed linear congruential sequence gives the same noise on every run. Its
                // upper 24 bits become each pixel.
                seed = seed * 1103515245u + 12345u;
                noise.setPixel(x, y, seed >> 8);
            }
        }
        QVERIFY(write(path("a.jpg"), noise));
        QVERIFY(write(path("b.jpg"), solid(20, 20, Qt::green)));
        const QMap<QString, QByteArray> before = snapshot(dir->path());

        // A disk that takes no file as large as the first page.
        struct rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. When it is
        // ignored, the write fails with an error instead.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Half the JPEG's size: the document is larger than that JPEG, so it cannot be written,
        // while the inputs are only read.
        small.rlim_cur = rlim_t(QFileInfo(path("a.jpg")).size() / 2);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const MergeResult result = runMerge({path("a.jpg"), path("b.jpg")});
        // Restored at once, before any check could return early and leave the limit in place for
        // later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(result.refused);
        QVERIFY(!result.over);
        QCOMPARE(result.damaged, QStringList());
        QCOMPARE(result.tooSmall, QStringList());
        QCOMPARE(snapshot(dir->path()), before);
    }

    void stopAfterAPageWritesNothing_data()
    {
        QTest::addColumn<int>("stopAfter"); // the index of the page after which the thread is asked to stop
        QTest::newRow("after the first page") << 0;
        // Index 3 is the last of the four pages: every page is in, but nothing has been saved yet.
        QTest::newRow("after the last page") << 3;
    }

    void stopAfterAPageWritesNothing()
    {
        QFETCH(int, stopAfter);
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        QVERIFY(write(path("b.png"), solid(20, 20, Qt::green)));
        QVERIFY(write(path("c.bmp"), solid(20, 20, Qt::blue)));
        QVERIFY(write(path("d.jpg"), solid(20, 20, Qt::yellow)));
        const QStringList before = allEntries(dir->path());
        // Lives on its own QThread and is deleted there by deleteLater once the thread finishes.
        auto* worker = new MergePDFThread(nullptr);
        QThread thread;
        worker->setFileList(localPaths({path("a.jpg"), path("b.png"), path("c.bmp"), path("d.jpg")}));
        worker->moveToThread(&thread);
        connect(&thread, &QThread::started, worker, &MergePDFThread::startMerge);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        QList<int> progress;
        QStringList named;
        // A refusal adds 1 and an end adds 100, so a count of exactly 1 means one refusal and no
        // signalOver.
        int ends = 0;
        // On the worker's thread, as the user's Cancel reaches it between two pages.
        connect(
            worker, &MergePDFThread::signalSingleFileMergeOver, worker,
            [&](QString, int index) {
                if (index == stopAfter) {
                    // Through the direct connection this runs inside the emit, on the worker's
                    // thread, so it is that thread that gets the interruption request.
                    QThread::currentThread()->requestInterruption();
                }
            },
            Qt::DirectConnection);
        // With this as context, these lambdas are queued and run on the test's thread.
        connect(worker, &MergePDFThread::signalSingleFileMergeOver, this,
                [&](QString, int index) { progress << index; });
        connect(worker, &MergePDFThread::signalHaveErrorPic, this,
                [&](QStringList damaged, QStringList small) {
                    named << damaged << small;
                    ++ends;
                });
        connect(worker, &MergePDFThread::signalOver, this, [&] { ends += 100; });
        thread.start();
        // QTRY runs the event loop, which delivers the queued lambdas while it waits.
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, PAGINOR_GUARD_MS);
        // Quit and wait before the local variables go out of scope, so no lambda that captured
        // them can run later.
        thread.quit();
        thread.wait();
        QVERIFY(named.isEmpty());
        // The stop is seen before the next page goes in.
        QVERIFY2(progress.size() <= stopAfter + 1, qPrintable(QString::number(progress.size())));
        QCOMPARE(allEntries(dir->path()), before);
    }

    // Each JPEG must be opened exactly twice: once when its header is read during the checks and
    // once when its page goes in.
    void eachJpegIsReadForItsHeaderAndOnceForItsPage()
    {
        QVERIFY(write(path("a.jpg"), solid(40, 30, Qt::red)));
        QVERIFY(write(path("b.jpg"), solid(30, 40, Qt::green)));
        const QStringList files{path("a.jpg"), path("b.jpg")};
        MergeResult result;
        // The inputs are written before the watch starts, so only the merge's own opens are
        // counted.
        const QMap<QString, int> opens = opensDuring(files, [&] { result = runMerge(files); });
        QVERIFY(result.over);
        QCOMPARE(pdfPageColours(path("a.pdf")).size(), 2);
        QCOMPARE(opens, (QMap<QString, int>{{files.at(0), 2}, {files.at(1), 2}}));
    }

    void emptyListEndsAtOnce()
    {
        // An empty list ends at once with signalOver and no refusal.
        const MergeResult result = runMerge({});
        QVERIFY(result.over);
        QVERIFY(!result.refused);
    }

    void runsOnItsOwnThread()
    {
        QVERIFY(write(path("a.jpg"), solid(20, 20, Qt::red)));
        QVERIFY(write(path("b.png"), solid(20, 20, Qt::green)));
        // Both objects are on the heap. The worker is deleted by deleteLater when the thread
        // finishes; the thread is deleted here once the worker is gone.
        auto* worker = new MergePDFThread(nullptr);
        auto* thread = new QThread();
        worker->setFileList(localPaths({path("a.jpg"), path("b.png")}));
        worker->moveToThread(thread);
        connect(thread, &QThread::started, worker, &MergePDFThread::startMerge, Qt::UniqueConnection);
        connect(thread, &QThread::finished, worker, &QObject::deleteLater, Qt::UniqueConnection);
        QList<int> progress;
        bool over = false;
        connect(
            worker, &MergePDFThread::signalSingleFileMergeOver, this,
            [&](QString, int index) { progress << index; }, Qt::QueuedConnection);
        connect(worker, &MergePDFThread::signalOver, this, [&] { over = true; });
        // The QPointer becomes null when the worker is destroyed, which shows that deleteLater
        // actually ran.
        QPointer<MergePDFThread> watch(worker);
        thread->start();
        QTRY_VERIFY_WITH_TIMEOUT(over, PAGINOR_GUARD_MS);
        thread->quit();
        thread->wait();
        // deleteLater was posted when the thread finished. QTRY keeps the event loop running until
        // the QPointer is null.
        QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), PAGINOR_GUARD_MS);
        delete thread;
        QCOMPARE(progress, (QList<int>{0, 1}));
        QCOMPARE(pdfPageColours(path("a.pdf")).size(), 2);
    }

    void namesThatAreNotUtf8MergeTheirOwnFile_data() { TwinNames::addRows(); }
    void namesThatAreNotUtf8MergeTheirOwnFile()
    {
        // Runs the checks shared by the merge workers, given the PDF worker, its end signal, the
        // output suffix and the reader of its pages.
        TwinNames::checkMerge<MergePDFThread>(dir->path(), &MergePDFThread::signalOver, "pdf",
                                              &pdfPageColours);
    }
};

// Creates the application and runs every private slot of the test object as a test.
QTEST_MAIN(TestMergePDFThread)
#include "tst_mergepdfthread.moc"
