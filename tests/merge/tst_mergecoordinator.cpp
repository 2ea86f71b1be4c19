// The merge coordination with real files and the real workers on their threads: progress, the end,
// the error dialogs and their details, one job per kind, and jobs that never act on each other.

#include "testwait.h"
#include "windows/zvr/mergecoordinator.h"
#include "windows/zvr/progressbarwindow_zvr.h"

#include "../workers/documentfixtures.h"
#include "testwait.h"

#include "eachlook.h"
#include <lapplication.h>
#include <ldialog.h>
#include <lguiapplicationhelper.h>
#include <lmainwindow.h>
#include <lprogressbar.h>

#include <ofdreader.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DocumentFixtures;

namespace {

// Collects every top-level widget that is a progress window, so the count equals the number of
// merge windows that still exist. Hidden top-level widgets are listed too, so an empty list means
// the windows were deleted, not only hidden.
QList<ProgressBarWindow_ZVR*> progressWindows()
{
    QList<ProgressBarWindow_ZVR*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<ProgressBarWindow_ZVR*>(widget)) {
            found << window;
        }
    }
    return found;
}

// Matches the exact text "Cancel". Returns nullptr when no button has it, which the callers turn
// into a failed QVERIFY rather than a crash.
QAbstractButton* cancelButton(QWidget* progressWindow)
{
    for (QAbstractButton* button : progressWindow->findChildren<QAbstractButton*>()) {
        if (button->text() == QStringLiteral("Cancel")) {
            return button;
        }
    }
    return nullptr;
}

// Texts come in index order, so a comparison checks the order as well, and position i is the
// button that getButton(i) returns.
QStringList buttonTexts(const LDialog* dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog->buttonCount(); ++i) {
        texts << dialog->buttonText(i);
    }
    return texts;
}

// Returns -1 when the reader refuses the file, so a missing or unreadable document fails the page
// comparison apart from a document with zero pages.
int ofdPageCount(const QString& path)
{
    QVector<QImage> pages;
    return ofd::Reader().readFile(path, pages) ? pages.size() : -1;
}

// Screenshots are optional. Without PAGINOR_BIN_DIR, or when the folder cannot be made, nothing
// happens, and a failed save is ignored. For example, bin "/b" and name "details" give
// "/b/../screenshots/merge/details.png".
void saveShot(QWidget* widget, const QString& name)
{
    const QString bin = qEnvironmentVariable("PAGINOR_BIN_DIR");
    const QString folder = bin + QStringLiteral("/../screenshots/merge");
    if (!bin.isEmpty() && QDir().mkpath(folder)) {
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

} // namespace

// Each test function gets a fresh temporary folder for inputs and outputs, a shown main window,
// and a coordinator built with that window. cleanup releases any held pipe, stops every job and
// waits until the progress windows are gone.
class TestMergeCoordinator : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so no row sees another
    // row's files, jobs or dialogs.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        window = std::make_unique<LMainWindow>();
        window->resize(900, 600);
        window->show();
        // The window must be exposed before the tests read its frame geometry, against which the
        // error dialog's centring is checked.
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), PAGINOR_GUARD_MS));
        coordinator = new MergeCoordinator(window.get());
    }

    void cleanup()
    {
        // A failed test may leave a worker waiting in a pipe; stopping it must not wait for ever.
        releasePipes();
        // Stops any job still running, so its progress window closes before the window it was made
        // for is destroyed.
        coordinator->stopAll();
        window.reset();
        // A progress window that outlives its job fails this test's cleanup instead of upsetting
        // the window counts of the next test.
        QTRY_VERIFY_WITH_TIMEOUT(progressWindows().isEmpty(), PAGINOR_GUARD_MS);
    }

    void pdfMergeShowsEveryFile();
    void refusedMergeShowsWhy_data();
    void refusedMergeShowsWhy();
    void detailsListEveryFile();
    void secondMergeOfAKindIsRefused_data();
    void secondMergeOfAKindIsRefused();
    void kindsRunApart();
    void stoppedJobsEndOnce();
    void selectionOverTheLimitIsAskedAbout_data();
    void selectionOverTheLimitIsAskedAbout();
    void cancelStopsTheMergeWritingNothing_data();
    void cancelStopsTheMergeWritingNothing();
    void cancelAfterPublishingKeepsTheDocument_data();
    void cancelAfterPublishingKeepsTheDocument();

private:
    // Every fixture and every output lives in the temporary folder, so an allEntries snapshot of
    // it catches any document or temporary file a merge leaves behind.
    QString path(const QString& name) const { return dir->filePath(name); }
    // Writes page0.jpg up to page(count-1).jpg, each 40 x 60, with a red part that varies: i = 7
    // gives 280 % 256 = 24. On the first failed write it returns an empty list, which callers
    // check with isEmpty or by comparing the size.
    QStringList jpegs(int count, const QString& stem = QStringLiteral("page"))
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString file = path(QStringLiteral("%1%2.jpg").arg(stem).arg(i));
            if (!write(file, solid(40, 60, QColor(40 * i % 256, 120, 200)))) {
                return {};
            }
            files << file;
        }
        return files;
    }
    // A named pipe among the inputs holds its merge in the worker until the test writes a page into it.
    QString makePipe(const QString& name)
    {
        // mkfifo fails when the name already exists, and the empty string then makes the caller's
        // QVERIFY fail. Mode 0600 limits the pipe to the test's user.
        const QString pipe = path(name);
        return ::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0 ? pipe : QString();
    }
    // A 40 x 40 red JPEG, large enough to pass the 10*10 pixel minimum that the refused-merge rows
    // expect, so a held input is merged as a normal page.
    static QByteArray pipePage()
    {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        solid(40, 40, Qt::red).save(&buffer, "jpeg");
        return jpeg;
    }
    // A blocking open for writing on a FIFO returns only once a reader has it open, so this waits
    // until the worker reaches that input. Closing the file when writer goes out of scope ends the
    // reader's data.
    static bool feedPipe(const QString& pipe)
    {
        QFile writer(pipe);
        return writer.open(QIODevice::WriteOnly) && writer.write(pipePage()) > 0;
    }
    // Feeds every pipe of the folder that a worker still has open, without waiting for one.
    void releasePipes()
    {
        // QDir::System is needed because a FIFO is not a regular file and QDir::Files alone does
        // not list it.
        for (const QString& name : QDir(dir->path()).entryList(QDir::System | QDir::Files)) {
            const QByteArray file = QFile::encodeName(path(name));
            struct stat info;
            // stat filters the listed entries down to FIFOs, so ordinary fixtures and outputs are
            // left alone.
            if (::stat(file.constData(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
                continue;
            }
            // O_NONBLOCK makes the open fail at once when no reader has the pipe open, so pipes
            // that no worker is waiting in are skipped instead of blocking cleanup.
            const int fd = ::open(file.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                const QByteArray page = pipePage();
                // A failed write is only logged, because cleanup must go on to stopAll either way.
                if (::write(fd, page.constData(), size_t(page.size())) < 0) {
                    qWarning() << "could not feed" << name;
                }
                ::close(fd);
            }
        }
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<LMainWindow> window;
    // Set in init, and valid only until cleanup destroys the window it was built with.
    MergeCoordinator* coordinator = nullptr;
};

void TestMergeCoordinator::pdfMergeShowsEveryFile()
{
    const QStringList files = jpegs(5);
    QVERIFY(!files.isEmpty());
    QSignalSpy refreshed(coordinator, &MergeCoordinator::signalRefreshFileList);
    // The progress window is created within the call, before any event is handled, so it can be
    // counted and inspected at once.
    coordinator->slotMergePDF(localPaths(files));

    QCOMPARE(progressWindows().size(), 1);
    QPointer<ProgressBarWindow_ZVR> progress = progressWindows().first();
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->windowTitle(), QStringLiteral("Combining into PDF..."));
    // The line shown before any progress is recorded first, then one line for each positive value
    // of the bar.
    QStringList shown{progress->tipLine()};
    auto* bar = progress->findChild<LProgressBar*>();
    QVERIFY(bar);
    // A value of 0, as on a reset, is not recorded. The comparison below then requires exactly the
    // five counts in order, so a repeated or skipped step fails.
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        if (value > 0) {
            shown << progress->tipLine();
        }
    });
    // QTRY spins the event loop, which delivers the worker's progress and its end from the worker
    // thread.
    QTRY_VERIFY_WITH_TIMEOUT(!coordinator->isPDFMergeRunning(), PAGINOR_GUARD_MS);

    QCOMPARE(shown, QStringList({"Combining into PDF ( 1 / 5 )", "Combining into PDF ( 2 / 5 )",
                                 "Combining into PDF ( 3 / 5 )", "Combining into PDF ( 4 / 5 )",
                                 "Combining into PDF ( 5 / 5 )"}));
    // The window is deleted at the end, not only hidden.
    QVERIFY(progress.isNull());
    QCOMPARE(refreshed.count(), 1);
    // The document takes the first input's stem, page0, and holds one page per input.
    QCOMPARE(pdfPageColours(path("page0.pdf")).size(), 5);
    QVERIFY(!coordinator->errorDialog());
}

void TestMergeCoordinator::refusedMergeShowsWhy_data()
{
    QTest::addColumn<bool>("ofd");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("buttons");
    const QString smallTip = QStringLiteral("small.png should not be smaller than 10*10 pixels");
    // An 8 x 8 picture is below the 10*10 minimum, and a single refused file is named in the
    // message with only OK to press.
    QTest::newRow("PDF: one 8 x 8 file")
        << false << QStringList{"page0.jpg", "small.png"} << smallTip << QStringList{"OK"};
    QTest::newRow("PDF: one damaged file")
        << false << QStringList{"page0.jpg", "broken.png"} << "broken.png is damaged" << QStringList{"OK"};
    // With two refused files the message stays empty and the reasons move behind "Show Details".
    QTest::newRow("PDF: two files") << false << QStringList{"broken.png", "small.png"} << QString()
                                    << QStringList{"Show Details", "OK"};
    // The damaged file sits between two good ones, and the OFD merge is still refused as a whole.
    QTest::newRow("OFD: an unreadable file") << true << QStringList{"page0.jpg", "broken.png", "page1.jpg"}
                                             << "broken.png is damaged" << QStringList{"OK"};
    QTest::newRow("OFD: one 8 x 8 file")
        << true << QStringList{"page0.jpg", "small.png"} << smallTip << QStringList{"OK"};
    // Only a header is written, and its upper-case extension must still be recognised as a PDF.
    QTest::newRow("OFD: a PDF among the files")
        << true << QStringList{"page0.jpg", "report.PDF"}
        << "PDF files cannot be combined into an OFD document" << QStringList{"OK"};
}

void TestMergeCoordinator::refusedMergeShowsWhy()
{
    QFETCH(bool, ofd);
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    QFETCH(QStringList, buttons);
    // page0.jpg and page1.jpg are the good inputs that the rows name.
    QVERIFY(!jpegs(2).isEmpty());
    QVERIFY(write(path("small.png"), solid(8, 8, Qt::blue)));
    QVERIFY(writeBytes(path("broken.png"), QByteArray("not a picture at all")));
    QVERIFY(writeBytes(path("report.PDF"), QByteArray("%PDF-1.4\n")));
    QStringList files;
    for (const QString& name : names) {
        files << path(name);
    }
    // Taken after the fixtures are written, so a refused merge must leave the folder exactly as it
    // is now.
    const QStringList before = allEntries(dir->path());
    QSignalSpy refreshed(coordinator, &MergeCoordinator::signalRefreshFileList);

    if (ofd) {
        coordinator->slotMergeOFD(localPaths(files));
    } else {
        coordinator->slotMergePDF(localPaths(files));
    }
    // The dialog appears only after the worker's result has been delivered through the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(coordinator->errorDialog(), PAGINOR_GUARD_MS);
    QPointer<LDialog> dialog = coordinator->errorDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->title(), QStringLiteral("Failed to combine files"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral(" "));
    QCOMPARE(dialog->message(), message);
    QCOMPARE(buttonTexts(dialog), buttons);
    // The last button, OK in both button sets, is the default.
    QCOMPARE(dialog->defaultButtonIndex(), buttons.size() - 1);
    QVERIFY(!dialog->icon().isNull());
    // Horizontally centred on the main window's frame, within one pixel for rounding.
    QVERIFY(qAbs(dialog->geometry().center().x() - window->frameGeometry().center().x()) <= 1);
    // The merge is over: its window is gone, the list refreshed once, and nothing was written.
    QVERIFY(progressWindows().isEmpty());
    QVERIFY(!coordinator->isPDFMergeRunning() && !coordinator->isOFDMergeRunning());
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(allEntries(dir->path()), before);
    saveShot(dialog,
             QStringLiteral("error-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

    // OK closes the dialog, and a closed dialog is deleted.
    dialog->getButton(buttons.size() - 1)->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), PAGINOR_GUARD_MS);
    QVERIFY(!coordinator->errorDialog());
}

void TestMergeCoordinator::detailsListEveryFile()
{
    QVERIFY(writeBytes(path("first.png"), QByteArray("damaged")));
    QVERIFY(write(path("small.png"), solid(8, 8, Qt::blue)));
    QVERIFY(writeBytes(path("last.png"), QByteArray("damaged too")));
    // Three refused files: two damaged ones and one that is too small.
    coordinator->slotMergePDF(localPaths({path("first.png"), path("small.png"), path("last.png")}));
    QTRY_VERIFY_WITH_TIMEOUT(coordinator->errorDialog(), PAGINOR_GUARD_MS);
    QPointer<LDialog> dialog = coordinator->errorDialog();
    QCOMPARE(buttonTexts(dialog), QStringList({"Show Details", "OK"}));

    // Round 0 closes the details with "Hide Details" (index 0), round 1 with their OK (index 1).
    // Each round opens a new details dialog, because the previous one must be deleted first.
    for (int round = 0; round < 2; ++round) {
        dialog->getButton(0)->click();
        // After the previous details dialog was deleted, findChild can only return the newly
        // opened one.
        QPointer<LDialog> details = dialog->findChild<LDialog*>();
        QVERIFY(details);
        QVERIFY(details->isVisible());
        QCOMPARE(details->windowTitle(), QStringLiteral("Errors:"));
        QCOMPARE(buttonTexts(details), QStringList({"Hide Details", "OK"}));
        QCOMPARE(details->defaultButtonIndex(), 1);
        auto* list = details->findChild<QPlainTextEdit*>();
        QVERIFY(list);
        QVERIFY(list->isReadOnly());
        // Damaged files first (the worker names the later one first), then the small ones.
        QCOMPARE(list->toPlainText(), QStringLiteral("last.png is damaged\nfirst.png is damaged\n"
                                                     "small.png should not be smaller than 10*10 pixels"));
        if (round == 0) {
            saveShot(details, QStringLiteral("details"));
        }
        // "Hide Details", then "OK" of the details: either returns to the error dialog.
        details->getButton(round == 0 ? 0 : 1)->click();
        QTRY_VERIFY_WITH_TIMEOUT(details.isNull(), PAGINOR_GUARD_MS);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
    }
    // Index 1 is OK of the error dialog itself.
    dialog->getButton(1)->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), PAGINOR_GUARD_MS);
}

void TestMergeCoordinator::secondMergeOfAKindIsRefused_data()
{
    QTest::addColumn<bool>("ofd");
    QTest::newRow("PDF") << false;
    QTest::newRow("OFD") << true;
}

void TestMergeCoordinator::secondMergeOfAKindIsRefused()
{
    QFETCH(bool, ofd);
    const QStringList files = jpegs(3);
    QVERIFY(!files.isEmpty());
    QSignalSpy refreshed(coordinator, &MergeCoordinator::signalRefreshFileList);
    QSignalSpy notices(coordinator, &MergeCoordinator::signalShowToolTip);
    const auto merge = [&](const QStringList& list) {
        if (ofd) {
            coordinator->slotMergeOFD(localPaths(list));
        } else {
            coordinator->slotMergePDF(localPaths(list));
        }
    };
    // No event is handled between the two requests, so the first merge is still running.
    merge(files);
    merge(files);
    // The refused second request produces exactly one notice, whose first argument is 1 and whose
    // second is the kind-specific text.
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.first().at(0).toInt(), 1);
    QCOMPARE(notices.first().at(1).toString(),
             ofd ? QStringLiteral("Files are already being combined into an OFD document")
                 : QStringLiteral("Files are already being combined into a PDF document"));
    // The refused request opened no second window.
    QCOMPARE(progressWindows().size(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(!coordinator->isPDFMergeRunning() && !coordinator->isOFDMergeRunning(),
                             PAGINOR_GUARD_MS);
    // Gives a late second end time to arrive, so the single refresh shows the refused request made
    // no job at all.
    QTest::qWait(100);
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(progressWindows().isEmpty());
    const QString suffix = ofd ? QStringLiteral("ofd") : QStringLiteral("pdf");
    QVERIFY(QFileInfo::exists(path("page0.") + suffix));
    // A second document from the same inputs would be named page0(1), so its absence shows only
    // one merge wrote.
    QVERIFY(!QFileInfo::exists(path("page0(1).") + suffix));

    // Once it has ended, the next merge of that kind runs.
    merge(files);
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 2, PAGINOR_GUARD_MS);
    QVERIFY(QFileInfo::exists(path("page0(1).") + suffix));
    QCOMPARE(notices.count(), 1);
}

void TestMergeCoordinator::kindsRunApart()
{
    const QStringList files = jpegs(3);
    // Named held.jpg and placed first, so the OFD merge blocks in its first input and its document
    // is named held.ofd.
    const QString pipe = makePipe(QStringLiteral("held.jpg"));
    QVERIFY(!files.isEmpty() && !pipe.isEmpty());
    QSignalSpy refreshed(coordinator, &MergeCoordinator::signalRefreshFileList);

    coordinator->slotMergeOFD(localPaths(QStringList{pipe} << files));
    QPointer<ProgressBarWindow_ZVR> ofdWindow = progressWindows().value(0);
    QVERIFY(ofdWindow);
    QCOMPARE(ofdWindow->windowTitle(), QStringLiteral("Combining into OFD..."));

    // The PDF merge starts, ends and fails while the OFD merge waits in its first input.
    coordinator->slotMergePDF(localPaths(files));
    // Both kinds run at once, each with its own window.
    QCOMPARE(progressWindows().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!coordinator->isPDFMergeRunning(), PAGINOR_GUARD_MS);
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(writeBytes(path("broken.png"), QByteArray("not a picture")));
    coordinator->slotMergePDF(localPaths({path("broken.png")}));
    QTRY_VERIFY_WITH_TIMEOUT(coordinator->errorDialog(), PAGINOR_GUARD_MS);
    // The failed PDF merge also refreshes the list once, making two refreshes.
    QCOMPARE(refreshed.count(), 2);
    QVERIFY(coordinator->isOFDMergeRunning());
    QVERIFY(ofdWindow);
    QVERIFY(ofdWindow->isVisible());
    // Still at the first of four inputs: the pipe plus three JPEGs.
    QCOMPARE(ofdWindow->tipLine(), QStringLiteral("Combining into OFD ( 1 / 4 )"));
    // The PDF merge's window has closed, and only the OFD window remains.
    QCOMPARE(progressWindows(), QList<ProgressBarWindow_ZVR*>{ofdWindow.data()});

    // The OFD merge goes on under the PDF merge's error dialog, and its own end closes its own window.
    QVERIFY(feedPipe(pipe));
    QTRY_VERIFY_WITH_TIMEOUT(!coordinator->isOFDMergeRunning(), PAGINOR_GUARD_MS);
    QVERIFY(ofdWindow.isNull());
    QCOMPARE(refreshed.count(), 3);
    // Four pages: the pipe's page followed by the three JPEGs.
    QCOMPARE(ofdPageCount(path("held.ofd")), 4);
    QCOMPARE(pdfPageColours(path("page0.pdf")).size(), 3);
    // The PDF merge's error dialog stays open through the OFD merge's end.
    QVERIFY(coordinator->errorDialog());
    QCOMPARE(coordinator->errorDialog()->message(), QStringLiteral("broken.png is damaged"));
}

void TestMergeCoordinator::stoppedJobsEndOnce()
{
    const QStringList files = jpegs(3);
    QVERIFY(!files.isEmpty());
    QSignalSpy refreshed(coordinator, &MergeCoordinator::signalRefreshFileList);
    coordinator->slotMergePDF(localPaths(files));
    // Without handling events, wait until the worker has published its document: its end is on the way.
    const QDeadlineTimer guard(PAGINOR_GUARD_MS);
    // msleep keeps the event loop from running, so the worker's queued end is not delivered before
    // stopAll.
    while (!QFileInfo::exists(path("page0.pdf")) && !guard.hasExpired()) {
        QThread::msleep(10);
    }
    QVERIFY(QFileInfo::exists(path("page0.pdf")));
    // stopAll works at once: the job is no longer running and its window is already deleted,
    // without any event being handled.
    coordinator->stopAll();
    QVERIFY(!coordinator->isPDFMergeRunning());
    QVERIFY(progressWindows().isEmpty());
    // The end that the worker sent belongs to a job that is gone: it changes nothing.
    QTest::qWait(200);
    QCOMPARE(refreshed.count(), 0);
    QVERIFY(!coordinator->errorDialog());
    // A second stopAll with nothing running must not disturb the merge that follows.
    coordinator->stopAll();

    coordinator->slotMergePDF(localPaths(files));
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, PAGINOR_GUARD_MS);
    // The stopped job's page0.pdf remains, so this merge writes page0(1).pdf.
    QVERIFY(QFileInfo::exists(path("page0(1).pdf")));
}

void TestMergeCoordinator::selectionOverTheLimitIsAskedAbout_data()
{
    QTest::addColumn<bool>("ofd");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("answer"); // the button: -1 no question expected, 0 Cancel, 1 Combine
    QTest::addColumn<int>("pages");  // 0: no document
    // At exactly 200 files no question is asked, and all 200 are merged.
    QTest::newRow("PDF: 200 files, no question") << false << 200 << -1 << 200;
    // One file over the limit asks first, and on Combine only the first 200 become pages.
    QTest::newRow("PDF: 201 files, combined") << false << 201 << 1 << 200;
    // Cancel on the question writes nothing.
    QTest::newRow("PDF: 201 files, cancelled") << false << 201 << 0 << 0;
    QTest::newRow("OFD: 201 files, combined") << true << 201 << 1 << 200;
    QTest::newRow("OFD: 201 files, cancelled") << true << 201 << 0 << 0;
}

void TestMergeCoordinator::selectionOverTheLimitIsAskedAbout()
{
    QFETCH(bool, ofd);
    QFETCH(int, selected);
    QFETCH(int, answer);
    QFETCH(int, pages);
    // Writes selected JPEGs, so a failure shows as a size mismatch rather than an empty list.
    const QStringList files = jpegs(selected);
    QCOMPARE(files.size(), selected);
    const QStringList before = allEntries(dir->path());
    QSignalSpy refreshed(coordinator, &MergeCoordinator::signalRefreshFileList);
    if (ofd) {
        coordinator->slotMergeOFD(localPaths(files));
    } else {
        coordinator->slotMergePDF(localPaths(files));
    }
    if (answer < 0) {
        // No question is asked at or under the limit.
        QVERIFY(!coordinator->limitDialog());
    } else {
        // Nothing starts before the user has answered.
        QPointer<LDialog> question = coordinator->limitDialog();
        QVERIFY(question);
        QVERIFY(question->isVisible());
        QVERIFY(progressWindows().isEmpty());
        QVERIFY(!coordinator->isPDFMergeRunning() && !coordinator->isOFDMergeRunning());
        QCOMPARE(question->message(),
                 QStringLiteral("Only the first 200 of %1 selected files will be combined.").arg(selected));
        QCOMPARE(buttonTexts(question), (QStringList{"Cancel", "Combine"}));
        // How the question looks in each theme and size.
        paginortest::inEachLook([&](bool dark, bool compact) {
            saveShot(question,
                     QStringLiteral("limit-%1-%2-%3")
                         .arg(ofd ? "ofd" : "pdf", dark ? "dark" : "light", compact ? "compact" : "normal"));
        });
        // The answer column indexes the buttons: 0 is Cancel, 1 is Combine.
        question->getButton(answer)->click();
        QTRY_VERIFY_WITH_TIMEOUT(question.isNull(), PAGINOR_GUARD_MS);
    }
    if (pages == 0) {
        QVERIFY(progressWindows().isEmpty());
        QVERIFY(!coordinator->isPDFMergeRunning() && !coordinator->isOFDMergeRunning());
        // The folder matches the snapshot, so a cancelled question leaves no document or temporary
        // file.
        QCOMPARE(allEntries(dir->path()), before);
        return;
    }
    QCOMPARE(progressWindows().size(), 1);
    // The bar's maximum is the merged count, 200 and not 201.
    QCOMPARE(progressWindows().first()->maximumValue(), pages);
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, PAGINOR_GUARD_MS);
    // The page count confirms that only the first 200 inputs were merged.
    QCOMPARE(ofd ? ofdPageCount(path("page0.ofd")) : pdfPageColours(path("page0.pdf")).size(), pages);
}

void TestMergeCoordinator::cancelStopsTheMergeWritingNothing_data()
{
    QTest::addColumn<int>("held"); // where the input that holds the merge until Cancel is among the four
    // Index 1 gives page0.jpg, held.jpg, page1.jpg, page2.jpg, so the merge is held after one
    // input.
    QTest::newRow("in the second input") << 1;
    // Index 3 puts the pipe last, after the three JPEGs.
    QTest::newRow("in the last input") << 3;
}

void TestMergeCoordinator::cancelStopsTheMergeWritingNothing()
{
    QFETCH(int, held);
    // The merge waits in the held input until the test has pressed Cancel.
    const QStringList files = jpegs(3);
    const QString pipe = makePipe(QStringLiteral("held.jpg"));
    QVERIFY(!files.isEmpty() && !pipe.isEmpty());
    // Taken after the pipe is made, so held.jpg is part of the folder that must be restored.
    const QStringList before = allEntries(dir->path());
    QSignalSpy refreshed(coordinator, &MergeCoordinator::signalRefreshFileList);
    QSignalSpy notices(coordinator, &MergeCoordinator::signalShowToolTip);
    QStringList inputs = files;
    inputs.insert(held, pipe);
    coordinator->slotMergeOFD(localPaths(inputs));
    QPointer<ProgressBarWindow_ZVR> progress = progressWindows().value(0);
    QVERIFY(progress);
    QAbstractButton* cancel = cancelButton(progress);
    QVERIFY(cancel);
    // Opening the pipe's other end returns once the worker has it open: it is past the check before
    // that input, and in the last input past every check between two inputs.
    QFile writer(pipe);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    cancel->click();
    // The window hides at once on Cancel, while the worker is still blocked in the pipe.
    QVERIFY(!progress->isVisible());
    // The page lets the worker leave the held input, so it can notice the cancellation and end.
    QVERIFY(writer.write(pipePage()) > 0);
    writer.close();
    QTRY_VERIFY_WITH_TIMEOUT(!coordinator->isOFDMergeRunning(), PAGINOR_GUARD_MS);
    QVERIFY(progress.isNull());
    QVERIFY(!coordinator->errorDialog());
    QCOMPARE(notices.count(), 1);
    // A cancel notice has 0 as its first argument, unlike the 1 of the refused second request.
    QCOMPARE(notices.first().at(0).toInt(), 0);
    QCOMPARE(notices.first().at(1).toString(),
             QStringLiteral("Combining was cancelled; no document was written"));
    // No document and no temporary file: the folder is as it was.
    QCOMPARE(allEntries(dir->path()), before);

    // The next merge is not cancelled.
    coordinator->slotMergeOFD(localPaths(files));
    // Two refreshes in all: the cancelled merge's end and this merge's end.
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 2, PAGINOR_GUARD_MS);
    QCOMPARE(ofdPageCount(path("page0.ofd")), 3);
    // A merge that succeeds adds no notice.
    QCOMPARE(notices.count(), 1);
}

void TestMergeCoordinator::cancelAfterPublishingKeepsTheDocument_data()
{
    QTest::addColumn<bool>("ofd");
    QTest::newRow("PDF") << false;
    QTest::newRow("OFD") << true;
}

void TestMergeCoordinator::cancelAfterPublishingKeepsTheDocument()
{
    QFETCH(bool, ofd);
    const QStringList files = jpegs(3);
    QVERIFY(!files.isEmpty());
    QSignalSpy refreshed(coordinator, &MergeCoordinator::signalRefreshFileList);
    QSignalSpy notices(coordinator, &MergeCoordinator::signalShowToolTip);
    if (ofd) {
        coordinator->slotMergeOFD(localPaths(files));
    } else {
        coordinator->slotMergePDF(localPaths(files));
    }
    QPointer<ProgressBarWindow_ZVR> progress = progressWindows().value(0);
    QVERIFY(progress);
    QAbstractButton* cancel = cancelButton(progress);
    QVERIFY(cancel);
    // Without handling events, wait until the worker has published its document: its end is on the way
    // when the user cancels.
    const QString document = path(ofd ? QStringLiteral("page0.ofd") : QStringLiteral("page0.pdf"));
    const QDeadlineTimer guard(PAGINOR_GUARD_MS);
    // As in stoppedJobsEndOnce, no events are handled, so Cancel arrives after the document is
    // written but before its end is delivered.
    while (!QFileInfo::exists(document) && !guard.hasExpired()) {
        QThread::msleep(10);
    }
    QVERIFY(QFileInfo::exists(document));
    cancel->click();
    // The late Cancel does not drop the job's end: the list is still refreshed once.
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, PAGINOR_GUARD_MS);
    QVERIFY(!coordinator->isPDFMergeRunning() && !coordinator->isOFDMergeRunning());
    QVERIFY(progress.isNull());
    QVERIFY(!coordinator->errorDialog());
    // The already written document stays complete with three pages.
    QCOMPARE(ofd ? ofdPageCount(document) : pdfPageColours(document).size(), 3);
    QCOMPARE(notices.count(), 1);
    // The notice tells the user that the document was kept, not that nothing was written.
    QCOMPARE(notices.first().at(0).toInt(), 0);
    QCOMPARE(notices.first().at(1).toString(),
             QStringLiteral("The combined document was already written when combining was cancelled"));
}

int main(int argc, char** argv)
{
    // The application object must exist before the test creates any widget.
    LApplication app(argc, argv);
    TestMergeCoordinator test;
    // qExec runs each private slot in turn, with init before and cleanup after every test function
    // and data row.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mergecoordinator.moc"
