// Closing the window while a job still runs, as a user meets it on a real X
// server: a merge of large pages into a PDF or an OFD document, closed while
// it runs or just as its progress shows the end, finishes and publishes its
// whole document, then the program ends by itself; a feeder batch closed in
// the middle ends after its page, and a start of the program half a second
// after the close waits for the closing one, says what it finishes, and then
// opens its window, with no further start. A start while the program runs
// normally ends at once and brings the running window forward.
//
// Each case is a program of its own: this executable started again with
// "--drive CASE..." makes the program's window, drives it to the close as a
// user would and then runs the event loop as main() does. The suite starts
// every case at once, each with its own HOME, runtime folder (the single
// instance) and SANE configuration with the tests' own backend.

#include "e2efixture.h"
#include "testwait.h"

#include "Jpeg/cjpeg_fendo.h"
#include "windows/zvr/filelistform_zvr.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/progressbarwindow_zvr.h"
#include "windows/zvr/scanform_zvr.h"

#include <lapplication.h>
#include <lbuttonboxbutton.h>
#include <llistview.h>
#include <ofdreader.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <unistd.h>
#include <vector>

using namespace e2e;

namespace {
const char kDrive[] = "--drive";
const QString kModel = QStringLiteral("Slow");
// The pages of a merge: large noisy grey JPEGs, so that writing the document
// outlasts the progress window's last step.
constexpr int kMergePages = 40;
constexpr int kPageWidth = 1800;
constexpr int kPageHeight = 2600;

// What the driver tells the suite on its error output.
void say(const char* what)
{
    std::fprintf(stderr, "driver: %s\n", what);
    std::fflush(stderr);
}

// The value the progress window shows, "tip ( value / maximum )"; -1 when none is shown.
int progressValue(const ProgressBarWindow_ZVR* progress)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\( (\\d+) / \\d+ \\)")).match(progress->tipLine());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Whether the suite has given this program its turn (a line on its input);
// once given, it stays given.
bool turnGiven()
{
    static bool given = false;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    char line[16];
    given = given || (::poll(&input, 1, 0) > 0 && ::read(STDIN_FILENO, line, sizeof(line)) > 0);
    return given;
}

ProgressBarWindow_ZVR* shownProgressWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<ProgressBarWindow_ZVR*>(top); progress && progress->isVisible()) {
            return progress;
        }
    }
    return nullptr;
}
} // namespace

// Drives one program to its close.
class ClosingDriver : public QObject
{
    Q_OBJECT
public:
    explicit ClosingDriver(const QStringList& arguments) : m_arguments(arguments) {}
    MainWindow_ZVR* window = nullptr;

private slots:
    void driveAndClose()
    {
        prepareProcess();
        QVERIFY(showWindow(window));
        if (m_arguments.first() == QLatin1String("feeder")) {
            closeDuringAFeederBatch();
        } else {
            closeDuringAMerge(m_arguments.at(1), m_arguments.at(2));
        }
    }

private:
    // The cases share one X server, where a menu or a list that opens takes
    // the pointer and the keyboard for itself: each program uses them only
    // in its turn, which the suite gives one program at a time.
    void waitForTurn()
    {
        say("waiting for its turn");
        QTRY_VERIFY_WITH_TIMEOUT(turnGiven(), paginortest::guardMs(300000));
    }

    // The running window comes forward for a start that ends at once; then a
    // feeder batch is closed after its first page.
    void closeDuringAFeederBatch()
    {
        auto* app = qobject_cast<LApplication*>(QCoreApplication::instance());
        QSignalSpy knocks(app, &LApplication::newInstanceStarted);
        say("shown");
        // The suite sees to the cases one after the other.
        QVERIFY(knocks.wait(paginortest::guardMs(180000)));
        QVERIFY(window->isVisible() && !window->isMinimized());
        say("forward");

        waitForTurn();
        scanFromTheFeeder(window, kModel);
        if (QTest::currentTestFailed()) {
            return;
        }
        say("turn over");
        QTRY_VERIFY_WITH_TIMEOUT(!scanFiles().isEmpty(), PAGINOR_GUARD_MS);
        shoot(window, QStringLiteral("closing-feeder-") + m_arguments.at(1));
        QVERIFY(!window->close());
        QVERIFY(!window->isVisible());
        say("closed");
    }

    void closeDuringAMerge(const QString& kind, const QString& when)
    {
        click(window->fileTabBtn);
        FileListForm_ZVR* files = window->fileListWindow;
        QTRY_VERIFY_WITH_TIMEOUT(!files->isLoading() && files->picViewModel->rowCount() == kMergePages,
                                 PAGINOR_GUARD_MS);
        LListView* view = files->fileListView;
        const QModelIndex first = view->model()->index(0, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(first).center());
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(files->getListSelectedFile().size(), kMergePages, PAGINOR_GUARD_MS);
        waitForTurn();
        QVERIFY(chooseFromContextMenu(view, first,
                                      kind == QLatin1String("pdf") ? "combinePDFAction" : "combineOFDAction",
                                      "closing-menu-" + kind));

        say("turn over");
        QPointer<ProgressBarWindow_ZVR> progress;
        QTRY_VERIFY_WITH_TIMEOUT((progress = shownProgressWindow()), PAGINOR_GUARD_MS);
        // The window and the progress window go at once, and the close waits for nothing.
        QString shownAtClose;
        bool waitsForTheMerge = false;
        auto closeNow = [&]() {
            shownAtClose = progress->tipLine();
            std::fprintf(stderr, "driver: closing at %s, documents so far: %d\n", qPrintable(shownAtClose),
                         int(QDir(scanFolder()).entryList({"*." + kind}, QDir::Files).size()));
            waitsForTheMerge = !window->close();
        };
        if (when == QLatin1String("running")) {
            // Some pages are in.
            QTRY_VERIFY_WITH_TIMEOUT(progress && progressValue(progress) >= 2, paginortest::guardMs(120000));
            shoot(window, QStringLiteral("closing-merge-%1").arg(kind));
            shoot(progress, QStringLiteral("closing-progress-%1").arg(kind));
            closeNow();
        } else {
            // The moment the bar shows the end, from inside its update: every page is in, and the
            // writer still completes the document.
            auto* bar = progress->findChild<QProgressBar*>();
            QVERIFY(bar);
            QEventLoop end;
            connect(bar, &QProgressBar::valueChanged, &end, [&](int value) {
                if (value == kMergePages && shownAtClose.isEmpty()) {
                    closeNow();
                    end.quit();
                }
            });
            QTimer::singleShot(paginortest::guardMs(120000), &end, &QEventLoop::quit);
            end.exec(QEventLoop::ExcludeUserInputEvents);
        }
        say("closed");
        QVERIFY(!shownAtClose.isEmpty());
        QVERIFY(waitsForTheMerge);
        QVERIFY(!window->isVisible());
        QVERIFY(!progress || !progress->isVisible());
    }

    QStringList m_arguments;
};

class TestE2EClosing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void closingFinishesTheJobAndALaterStartWaits();

private:
    // One case: its folder and the program that drives it.
    struct Case
    {
        QStringList arguments;
        QString folder;
        std::unique_ptr<QProcess> program;
        QByteArray said;
        bool waitFor(const QByteArray& line, int ms = PAGINOR_GUARD_MS);
    };

    void prepareMerge(const QString& folder);
    static bool writeFeederConfig(const QString& folder, const QString& how);
    void startCase(Case& c);
    // Lets the case's program use the pointer and the keyboard, until it says it is done with them.
    void giveTurn(Case& c);
    void checkMerge(Case& c);
    void checkFeeder(Case& c);

    QTemporaryDir m_work;
    QString m_page;
};

bool TestE2EClosing::Case::waitFor(const QByteArray& line, int ms)
{
    // The output goes to a file, so that a program is never held up by a full pipe.
    const QDeadlineTimer guard(ms);
    auto readOn = [this]() {
        QFile out(folder + QStringLiteral("/out.log"));
        if (out.open(QIODevice::ReadOnly) && out.seek(said.size())) {
            said += out.readAll();
        }
    };
    for (readOn(); !said.contains(line) && !guard.hasExpired() && program->state() != QProcess::NotRunning;
         readOn()) {
        program->waitForFinished(100);
    }
    readOn();
    return said.contains(line);
}

void TestE2EClosing::initTestCase()
{
    QVERIFY(m_work.isValid());
    // One page, written with the program's own codec; every merge takes copies of it.
    std::vector<unsigned char> pixels(size_t(kPageWidth) * kPageHeight);
    QRandomGenerator noise(44);
    for (unsigned char& pixel : pixels) {
        pixel = static_cast<unsigned char>(noise.bounded(256));
    }
    JPEGInfo_Fendo info;
    info.xResolution = {300000, 1000};
    info.yResolution = {300000, 1000};
    info.compression = 95;
    m_page = m_work.filePath(QStringLiteral("page.jpg"));
    QCOMPARE(CJpeg_Fendo().saveImageToJpeg(pixels.data(), kPageWidth, kPageHeight, 8,
                                           QFile::encodeName(m_page).constData(), info),
             1);
}

void TestE2EClosing::prepareMerge(const QString& folder)
{
    const QString scans = folder + QStringLiteral("/home/Downloads/scanner");
    QVERIFY(QDir().mkpath(scans));
    for (int i = 0; i < kMergePages; ++i) {
        QVERIFY(QFile::copy(m_page, scans + QStringLiteral("/page%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
    }
}

bool TestE2EClosing::writeFeederConfig(const QString& folder, const QString& how)
{
    // A slow feeder of ten sheets whose scanner takes long to close after a
    // scan, or never closes (the scan's close is the process's second).
    return writeFakeScanner(folder, "slow", kModel,
                            "sheets=10\npage-ms=2000\n" + (how == QLatin1String("stuck")
                                                               ? QByteArray("hang=close:2\n")
                                                               : QByteArray("close-ms=6000\n")));
}

void TestE2EClosing::startCase(Case& c)
{
    c.program = std::make_unique<QProcess>();
    c.program->setProcessEnvironment(caseEnvironment(c.folder, QStringLiteral(FAKESCAN_DIR)));
    c.program->setProcessChannelMode(QProcess::MergedChannels);
    c.program->setStandardOutputFile(c.folder + QStringLiteral("/out.log"));
    c.program->start(QCoreApplication::applicationFilePath(),
                     QStringList(QString::fromLatin1(kDrive)) + c.arguments);
    QVERIFY(c.program->waitForStarted(PAGINOR_GUARD_MS));
}

void TestE2EClosing::giveTurn(Case& c)
{
    QVERIFY2(c.waitFor("driver: waiting for its turn", paginortest::guardMs(180000)),
             qPrintable(c.arguments.join(' ') + ": " + c.said.right(900)));
    c.program->write("go\n");
    QVERIFY(c.program->waitForBytesWritten(PAGINOR_GUARD_MS));
    QVERIFY2(c.waitFor("driver: turn over", paginortest::guardMs(180000)),
             qPrintable(c.arguments.join(' ') + ": " + c.said.right(900)));
}

// The program ended by itself once its merge had published the whole document.
void TestE2EClosing::checkMerge(Case& c)
{
    const QString what = c.arguments.join(' ');
    QVERIFY2(c.waitFor("driver: closed", paginortest::guardMs(180000)),
             qPrintable(what + ": " + c.said.right(900)));
    const bool ended = c.program->state() == QProcess::NotRunning ||
                       c.program->waitForFinished(paginortest::guardMs(180000));
    c.waitFor(QByteArray(), 0);

    const QString kind = c.arguments.at(1);
    const QDir scans(c.folder + QStringLiteral("/home/Downloads/scanner"));
    const QStringList documents = scans.entryList({"*." + kind}, QDir::Files | QDir::Hidden);
    const QStringList besidesThePages =
        scans.entryList(QDir::Files | QDir::Hidden)
            .filter(QRegularExpression(QStringLiteral("^(?!page\\d+\\.jpg$)")));
    QVERIFY2(documents == QStringList("page00." + kind),
             qPrintable(what + ": besides the pages the scan folder holds [" + besidesThePages.join(' ') +
                        "]; " + c.said.right(900)));
    // Nothing half-written is left under a hidden name either.
    QCOMPARE(scans.entryList(QDir::Files | QDir::Hidden).size(), kMergePages + 1);
    QVERIFY2(ended, qPrintable(what + ": it did not end; " + c.said.right(900)));
    QVERIFY2(
        c.program->exitStatus() == QProcess::NormalExit && c.program->exitCode() == 0,
        qPrintable(what + QStringLiteral(": exit code %1; ").arg(c.program->exitCode()) + c.said.right(900)));
    const QString document = scans.filePath(documents.first());
    if (kind == QLatin1String("pdf")) {
        QProcess check;
        check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), document});
        QVERIFY(check.waitForFinished(PAGINOR_GUARD_MS));
        QVERIFY2(check.exitCode() == 0, check.readAll().right(2000).constData());
        QProcess pages;
        pages.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), document});
        QVERIFY(pages.waitForFinished(PAGINOR_GUARD_MS));
        QCOMPARE(pages.readAllStandardOutput().trimmed().toInt(), kMergePages);
    } else {
        QVector<QImage> images;
        QVERIFY(ofd::Reader().readFile(document, images));
        QCOMPARE(images.size(), kMergePages);
        QCOMPARE(images.first().size(), QSize(kPageWidth, kPageHeight));
    }
}

// The running program comes forward for a start that ends at once; a start
// half a second after the close waits for it and then opens its window.
void TestE2EClosing::checkFeeder(Case& c)
{
    const QString what = c.arguments.join(' ');
    const QProcessEnvironment environment = caseEnvironment(c.folder, QStringLiteral(FAKESCAN_DIR));
    const QString program = qEnvironmentVariable("PAGINOR_BIN_DIR") + QStringLiteral("/FendoApp");
    QVERIFY2(c.waitFor("driver: shown"), qPrintable(what + ": " + c.said.right(900)));
    QProcess meanwhile;
    meanwhile.setProcessEnvironment(environment);
    meanwhile.setProcessChannelMode(QProcess::MergedChannels);
    meanwhile.start(program, QStringList());
    QVERIFY(meanwhile.waitForFinished(paginortest::guardMs(60000)));
    QCOMPARE(meanwhile.exitStatus(), QProcess::NormalExit);
    QCOMPARE(meanwhile.exitCode(), 255);
    QVERIFY2(c.waitFor("driver: forward"), qPrintable(what + ": " + c.said.right(900)));
    QVERIFY(c.said.contains("activated the window"));
    giveTurn(c);

    QVERIFY2(c.waitFor("driver: closed", paginortest::guardMs(120000)),
             qPrintable(what + ": " + c.said.right(900)));
    QTest::qWait(500);
    QProcess next;
    next.setProcessEnvironment(environment);
    next.setProcessChannelMode(QProcess::MergedChannels);
    next.start(program, QStringList());
    QVERIFY(next.waitForStarted(PAGINOR_GUARD_MS));
    QByteArray seen;
    auto nextSays = [&](const QByteArray& line, int ms) {
        const QDeadlineTimer guard(ms);
        while (!seen.contains(line) && !guard.hasExpired() && next.state() != QProcess::NotRunning) {
            next.waitForReadyRead(100);
            seen += next.readAll();
        }
        seen += next.readAll();
        return seen.contains(line);
    };
    // It waits, says so, and names what the closing one finishes.
    const bool waits = nextSays("still closing; waiting for it:", PAGINOR_GUARD_MS);
    QVERIFY2(waits,
             qPrintable(what + ": the start half a second after the close did not wait: " + seen.right(900)));
    const QString tasks =
        QString::fromUtf8(seen).section(QStringLiteral("waiting for it:"), 1).section('\n', 0, 0);
    QVERIFY2(tasks.contains("PageScan") || tasks.contains("ScannerClose"), qPrintable(tasks));
    QVERIFY2(nextSays("the notice of the closing Paginor is shown", PAGINOR_GUARD_MS),
             seen.right(900).constData());
    shootScreen(QStringLiteral("closing-notice-") + c.arguments.at(1));

    // The closing program ends by itself: a stuck scanner within the answer watch's bound.
    const bool ended =
        c.program->state() == QProcess::NotRunning || c.program->waitForFinished(paginortest::guardMs(90000));
    c.waitFor(QByteArray(), 0);
    QVERIFY2(ended, qPrintable(what + ": " + c.said.right(900)));
    QVERIFY2(c.program->exitCode() == (c.arguments.at(1) == QLatin1String("stuck") ? 3 : 0),
             qPrintable(what + ": " + c.said.right(900)));

    // Then the later start opens its window, without a further start.
    const bool painted = nextSays("first paint", PAGINOR_GUARD_MS);
    QVERIFY2(painted, qPrintable(what + ": " + seen.right(900)));
    QVERIFY(seen.contains("the Paginor before has ended; this start opens its window"));
    QCOMPARE(next.state(), QProcess::Running);
    shootScreen(QStringLiteral("closing-next-window-") + c.arguments.at(1));
    next.kill();
    next.waitForFinished(PAGINOR_GUARD_MS);
}

void TestE2EClosing::closingFinishesTheJobAndALaterStartWaits()
{
    // The slow feeder's case alone first, so that the screen shows its
    // windows only; then the other cases at once.
    std::vector<Case> cases;
    for (const QString& how : {QStringLiteral("slow"), QStringLiteral("stuck")}) {
        cases.push_back({{QStringLiteral("feeder"), how}, {}, nullptr, {}});
    }
    for (const QString& kind : {QStringLiteral("pdf"), QStringLiteral("ofd")}) {
        for (const QString& when : {QStringLiteral("running"), QStringLiteral("at-end")}) {
            cases.push_back({{QStringLiteral("merge"), kind, when}, {}, nullptr, {}});
        }
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        c.folder = m_work.filePath(QString::number(i));
        QVERIFY(QDir().mkpath(c.folder));
        if (c.arguments.first() == QLatin1String("merge")) {
            prepareMerge(c.folder);
            // No scanner: the device search ends at once.
            QVERIFY(QDir().mkpath(c.folder + QStringLiteral("/sane")));
            QFile dll(c.folder + QStringLiteral("/sane/dll.conf"));
            QVERIFY(dll.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(writeFeederConfig(c.folder, c.arguments.at(1)));
        }
    }
    startCase(cases.front());
    checkFeeder(cases.front());
    for (size_t i = 1; i < cases.size(); ++i) {
        startCase(cases[i]);
    }
    // The merges take their turns first and then end by themselves, while the other feeder's case is seen to.
    for (Case& c : cases) {
        if (c.arguments.first() == QLatin1String("merge")) {
            giveTurn(c);
        }
    }
    for (size_t i = 1; i < cases.size(); ++i) {
        if (cases[i].arguments.first() == QLatin1String("feeder")) {
            checkFeeder(cases[i]);
        }
    }
    for (Case& c : cases) {
        if (c.arguments.first() == QLatin1String("merge")) {
            checkMerge(c);
        }
    }
}

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], kDrive) == 0) {
        QStringList arguments;
        for (int i = 2; i < argc; ++i) {
            arguments << QString::fromLatin1(argv[i]);
        }
        int appArgc = 1;
        LApplication app(appArgc, argv);
        // The program's single instance, claimed as main() claims it: by the program's name.
        if (!app.setSingleInstance(QStringLiteral("FendoApp"))) {
            return 255;
        }
        app.setAutoActivateWindows(true);
        nameAsTheProgram(app);
        ClosingDriver driver(arguments);
        if (QTest::qExec(&driver, appArgc, argv) != 0) {
            // Nothing to wait for: a worker may be inside the backend.
            std::fflush(stdout);
            std::_Exit(1);
        }
        const int code = app.exec();
        delete driver.window;
        return code;
    }
    TestE2EClosing suite;
    return e2e::run(argc, argv, &suite);
}

#include "tst_e2e_closing.moc"
