// A scanner that stops answering, as a user meets it on a real X server:
// whichever SANE call never returns (the device list's sane_get_devices, or
// the scan's sane_open, sane_start, sane_read or the sane_close after it),
// closing the window ends the program by itself, its log names the device and
// the call, the pages saved before stay whole, and a new start opens its window.
//
// Each case is a program of its own: this executable started again with
// "--drive CALL" makes the program's window, drives it to the stall as a user
// would and closes it, then runs the event loop as main() does. The suite
// starts every case at once (each waits out the same bound), each with its
// own HOME, runtime folder (the single instance) and SANE configuration with
// the tests' own backend.

#include "e2efixture.h"
#include "testwait.h"

#include "windows/zvr/deviceanswerwatch.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/scanform_zvr.h"

#include <lapplication.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace e2e;

namespace {
const char kDrive[] = "--drive";
const QString kModel = QStringLiteral("Stalling");
const QString kDevice = QStringLiteral("fakescan:stall");

struct Case
{
    // The fake backend's call that never returns (hang=), as the driver is told.
    QString hang;
    // The SANE call the program's log names.
    QString call;
    // Whether the log names the device (no device is known yet while listing them).
    bool namesDevice;
    // The pages the scan saved before the stall.
    int pages;
};

// The discovery opens and closes the scanner once to read its options: the
// scan's own open and close are the second of the process.
const std::vector<Case> kCases = {
    {QStringLiteral("get_devices:1"), QStringLiteral("sane_get_devices"), false, 0},
    {QStringLiteral("open:2"), QStringLiteral("sane_open"), true, 0},
    {QStringLiteral("start:2"), QStringLiteral("sane_start"), true, 1},
    {QStringLiteral("read:2"), QStringLiteral("sane_read"), true, 1},
    {QStringLiteral("close:2"), QStringLiteral("sane_close"), true, 2},
};

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The driver's side: the events file the backend writes, named by the configuration.
QString eventsFile()
{
    return qEnvironmentVariable("SANE_CONFIG_DIR") + QStringLiteral("/events");
}

bool backendWaits(const QString& call)
{
    return readText(eventsFile()).split(QLatin1Char('\n')).contains(QStringLiteral("hang ") + call);
}
} // namespace

// Drives one program to its stall and closes its window.
class StallDriver : public QObject
{
    Q_OBJECT
public:
    explicit StallDriver(const QString& hang) : m_call(hang.section(QLatin1Char(':'), 0, 0)) {}

private slots:
    void driveToTheStallAndClose()
    {
        prepareProcess();
        MainWindow_ZVR* window = nullptr;
        QVERIFY(showWindow(window));
        std::fprintf(stderr, "scan folder: %s\n", qPrintable(scanFolder()));
        if (m_call != QLatin1String("get_devices")) {
            scanFromTheFeeder(window, kModel);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(backendWaits(m_call), PAGINOR_GUARD_MS);
        shoot(window, QStringLiteral("stalled-at-") + m_call);
        // The window goes at once; the scanner never lets the program go.
        QVERIFY(!window->close());
        QVERIFY(!window->isVisible());
    }

private:
    QString m_call;
};

class TestE2EUnanswered : public QObject
{
    Q_OBJECT

private slots:
    void closingEndsTheProgramWhateverCallHangs();

private:
    // One case's folders: its HOME, runtime folder and SANE configuration.
    static QProcessEnvironment environmentOf(const QString& folder);
    static bool writeSaneConfig(const QString& folder, const QString& hang);
};

bool TestE2EUnanswered::writeSaneConfig(const QString& folder, const QString& hang)
{
    // A feeder of two sheets; every call answers but the one that hangs.
    return writeFakeScanner(folder, "stall", kModel,
                            "sheets=2\nevents=" + folder.toUtf8() + "/sane/events\nhang=" + hang.toUtf8() +
                                "\n");
}

QProcessEnvironment TestE2EUnanswered::environmentOf(const QString& folder)
{
    return caseEnvironment(folder, QStringLiteral(FAKESCAN_DIR));
}

void TestE2EUnanswered::closingEndsTheProgramWhateverCallHangs()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    std::vector<std::unique_ptr<QProcess>> programs;
    for (size_t i = 0; i < kCases.size(); ++i) {
        const QString folder = work.filePath(QString::number(i));
        QVERIFY(writeSaneConfig(folder, kCases[i].hang));
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(environmentOf(folder));
        program->setStandardOutputFile(folder + QStringLiteral("/out.log"));
        program->setStandardErrorFile(folder + QStringLiteral("/err.log"));
        program->start(QCoreApplication::applicationFilePath(),
                       {QString::fromLatin1(kDrive), kCases[i].hang});
        QVERIFY(program->waitForStarted(PAGINOR_GUARD_MS));
        programs.push_back(std::move(program));
    }
    // Each ends by itself once its call has not returned for the bound.
    const int guard =
        paginortest::guardMs(int(std::chrono::milliseconds(DeviceAnswerWatch::kAnswerBound).count()) +
                             paginortest::kMinimumGuardMs * 2);
    for (size_t i = 0; i < kCases.size(); ++i) {
        const Case& c = kCases[i];
        const QString folder = work.filePath(QString::number(i));
        QProcess& program = *programs[i];
        const bool ended = program.state() == QProcess::NotRunning || program.waitForFinished(guard);
        const QString log = readText(folder + QStringLiteral("/err.log"));
        const QString what =
            c.hang + QStringLiteral(": ") + readText(folder + QStringLiteral("/out.log")) + log.right(3000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, qPrintable(what));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == int(DeviceAnswerWatch::EndCode::DeviceDidNotAnswer), qPrintable(what));
        QVERIFY2(log.contains(QStringLiteral("did not answer: %1 has not returned").arg(c.call)),
                 qPrintable(what));
        QVERIFY2(log.contains(QStringLiteral("the scanner \"%1\" did not answer").arg(kDevice)) ==
                     c.namesDevice,
                 qPrintable(what));

        // The pages saved before the stall are there, whole.
        const QString scanFolder =
            log.section(QStringLiteral("scan folder: "), 1, 1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(!scanFolder.isEmpty(), qPrintable(what));
        const QStringList pages = QDir(scanFolder).entryList(QDir::Files, QDir::Name);
        QVERIFY2(pages.size() == c.pages, qPrintable(c.hang + QStringLiteral(": ") + pages.join(' ')));
        for (const QString& name : pages) {
            QVERIFY2(!QImage(scanFolder + QLatin1Char('/') + name).isNull(), qPrintable(name));
        }

        // The instance is free again: a new start of the program opens its window.
        QProcess again;
        again.setProcessEnvironment(environmentOf(folder));
        again.setProcessChannelMode(QProcess::MergedChannels);
        again.start(qEnvironmentVariable("PAGINOR_BIN_DIR") + QStringLiteral("/FendoApp"), QStringList());
        QVERIFY(again.waitForStarted(PAGINOR_GUARD_MS));
        QByteArray seen;
        const bool painted = QTest::qWaitFor(
            [&] {
                seen += again.readAll();
                return seen.contains("first paint") || again.state() == QProcess::NotRunning;
            },
            PAGINOR_GUARD_MS);
        seen += again.readAll();
        again.kill();
        again.waitForFinished(PAGINOR_GUARD_MS);
        QVERIFY2(painted && seen.contains("first paint"), seen.right(3000).constData());
    }
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kDrive) == 0) {
        int appArgc = 1;
        LApplication app(appArgc, argv);
        // The program's single instance, claimed as main() claims it: by the program's name.
        if (!app.setSingleInstance(QStringLiteral("FendoApp"))) {
            return 255;
        }
        nameAsTheProgram(app);
        StallDriver driver(QString::fromLatin1(argv[2]));
        if (QTest::qExec(&driver, appArgc, argv) != 0) {
            // Nothing to wait for: a worker may be inside the backend.
            std::fflush(stdout);
            std::_Exit(1);
        }
        return app.exec();
    }
    TestE2EUnanswered suite;
    return e2e::run(argc, argv, &suite);
}

#include "tst_e2e_unanswered.moc"
