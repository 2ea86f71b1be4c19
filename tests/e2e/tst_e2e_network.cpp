// A network scanner that fails, as a user meets it on a real X server: a
// private saned on the loopback network serves SANE's test backend, and the
// program reaches it through SANE's net backend only.
//
// - The connection dies (its saned process killed), or the server goes silent
//   (that process stopped), in the middle of a page of a feeder batch. With
//   the window closed, the program ends by itself once no data came for the
//   program's bound, its log naming the device; with the window open, the
//   page ends as a failed scan that says the scanner stopped sending data,
//   the pages saved before stay whole, and a scan works again once the
//   server answers.
// - saned restarts between two scans: the next Scan finds the connection
//   dead, which must not end the program (a write to a dead socket); the
//   user reads that the scanner is not connected, the device list finds it
//   again and the next scan works.
//
// Each case is a program of its own: this executable started again with
// "--drive CASE PID" (PID: the saned serving it, 0 when the case runs its
// own) drives the program's window as a user would. The suite starts every
// case at once, as each waits out a bound of the program.

#include "e2efixture.h"
#include "sanedserver.h"
#include "testwait.h"

#include "windows/zvr/deviceanswerwatch.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/scancoordinator.h"
#include "windows/zvr/scanform_zvr.h"
#include "windows/zvr/scanoptiontexts.h"

#include <lapplication.h>
#include <ldialog.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

#include <atomic>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace e2e;

namespace {
const char kDrive[] = "--drive";
const QString kFeeder = QStringLiteral("Automatic Document Feeder");
// A page of a few seconds: the test backend hands saned 64 KiB, then waits.
const QString kSlowTransfer = QStringLiteral("read-delay true\nread-delay-duration 200000\n");
// 200 dpi colour of the test backend's 80 x 100 mm: about 1.5 MB a page.
constexpr int kDpi = 200;
// The longest wait a case makes for the program: the library's bound for a
// page without data (60 s), with room for the discovery and the pages before.
const int kCaseGuardMs = paginortest::guardMs(180000);

enum class Fault
{
    Kill,
    Stop,
    Restart
};

struct Case
{
    QString name;
    Fault fault;
    // The window is closed once the fault is made.
    bool closed;
};

const std::vector<Case> kCases = {
    {QStringLiteral("killed-closed"), Fault::Kill, true},
    {QStringLiteral("stopped-closed"), Fault::Stop, true},
    {QStringLiteral("killed-open"), Fault::Kill, false},
    {QStringLiteral("stopped-open"), Fault::Stop, false},
    {QStringLiteral("restarted"), Fault::Restart, false},
};

const Case* caseNamed(const QString& name)
{
    for (const Case& c : kCases) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool allPictures(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (QImage(folder + QLatin1Char('/') + name).isNull()) {
            qWarning() << "not a whole picture:" << name;
            return false;
        }
    }
    return true;
}

// The frames the scanner library started to read, as its log tells them (on
// the scanning thread).
std::atomic<int> gFramesStarted{0};
QtMessageHandler gProgramHandler = nullptr;

void countFrames(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "braviksdk.pageloop") == 0 &&
        message.startsWith(QLatin1String("frame of"))) {
        ++gFramesStarted;
    }
    gProgramHandler(type, context, message);
}
} // namespace

// Drives one program to its fault, then as its case says.
class NetworkDriver : public QObject
{
    Q_OBJECT
public:
    NetworkDriver(const Case& c, qint64 saned) : m_case(c), m_saned(saned) {}

private slots:
    void driveToTheFault()
    {
        // The restart case serves itself: it restarts its server in the middle.
        std::unique_ptr<SanedServer> own;
        if (m_case.fault == Fault::Restart) {
            own = std::make_unique<SanedServer>(qEnvironmentVariable("HOME") + QStringLiteral("/saned"),
                                                kSlowTransfer);
            QString why;
            QVERIFY2(own->start(why), qPrintable(why));
            qputenv("SANE_CONFIG_DIR", own->clientConfigDir().toLocal8Bit());
        }
        prepareProcess();
        DialogWatch dialogs;
        MainWindow_ZVR* window = nullptr;
        QVERIFY(showWindow(window));
        std::fprintf(stderr, "scan folder: %s\n", qPrintable(scanFolder()));
        openDevice(window, kScanner);
        if (own) {
            restartBetweenScans(window, *own, dialogs);
        } else {
            faultInAPage(window, dialogs);
        }
        if (!m_case.closed && !QTest::currentTestFailed()) {
            delete window;
        }
    }

private:
    void faultInAPage(MainWindow_ZVR* window, DialogWatch& dialogs)
    {
        ScanForm_ZVR* page = window->scanWindow;
        chooseScannerOptions(window, kDpi, kFeeder);
        click(page->scan_ScannerBtn);
        // A later sheet is being read, and every one before it is saved.
        gProgramHandler = qInstallMessageHandler(countFrames);
        QTRY_VERIFY_WITH_TIMEOUT(gFramesStarted >= 2 && scanFiles().size() == gFramesStarted - 1,
                                 kCaseGuardMs);
        const QStringList before = scanFiles();
        QVERIFY(SanedServer::signalConnection(m_saned, m_case.fault == Fault::Kill ? SIGKILL : SIGSTOP));
        std::fprintf(stderr, "fault made after %d pages\n", int(before.size()));
        shoot(window, QStringLiteral("network-%1").arg(m_case.name));
        if (m_case.closed) {
            // The window goes at once; the scanner never lets the program go.
            QVERIFY(!window->close());
            QVERIFY(!window->isVisible());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(dialogs.unanswered(), kCaseGuardMs);
        auto* dialog = qobject_cast<LDialog*>(dialogs.unanswered());
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Scan failed"));
        QVERIFY2(dialog->message().startsWith(QStringLiteral("The scanner stopped sending data")),
                 qPrintable(dialog->message()));
        shootScreen(QStringLiteral("network-%1-failed").arg(m_case.name));
        // The page without data is not saved; every page before is, whole.
        QCOMPARE(scanFiles(), before);
        QVERIFY(allPictures(scanFolder()));
        click(dialog->getButton(0));
        if (m_case.fault == Fault::Stop) {
            // The server answers again: the scan ends, and the next one works.
            QVERIFY(SanedServer::signalConnection(m_saned, SIGCONT));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            page->scan_ScannerBtn->isEnabled() && !window->scanCoordinator()->isUsingScanner(), kCaseGuardMs);
        if (m_case.fault == Fault::Stop) {
            auto* source = page->findChild<QComboBox*>(QStringLiteral("source"));
            QVERIFY(source);
            QVERIFY(choose(source, ScanOptionTexts::displayText(QStringLiteral("Flatbed"))));
            QTRY_VERIFY_WITH_TIMEOUT(page->scan_ScannerBtn->isEnabled(), PAGINOR_GUARD_MS);
            click(page->scan_ScannerBtn);
            QTRY_COMPARE_WITH_TIMEOUT(scanFiles().size(), before.size() + 1, kCaseGuardMs);
            QTRY_VERIFY_WITH_TIMEOUT(page->scan_ScannerBtn->isEnabled(), kCaseGuardMs);
            QVERIFY(allPictures(scanFolder()));
        }
        QCOMPARE(dialogs.seen.size(), 1);
    }

    void restartBetweenScans(MainWindow_ZVR* window, SanedServer& server, DialogWatch& dialogs)
    {
        ScanForm_ZVR* page = window->scanWindow;
        chooseScannerOptions(window, 75, QStringLiteral("Flatbed"));
        click(page->scan_ScannerBtn);
        QTRY_COMPARE_WITH_TIMEOUT(scanFiles().size(), 1, kCaseGuardMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            page->scan_ScannerBtn->isEnabled() && !window->scanCoordinator()->isUsingScanner(), kCaseGuardMs);

        // The server goes and comes back; the program still holds its old connection.
        server.stop();
        QString why;
        QVERIFY2(server.start(why), qPrintable(why));
        dialogs.answerNext(QStringLiteral("network-restarted-not-connected"), QStringLiteral("OK"));
        click(page->scan_ScannerBtn);
        QTRY_VERIFY_WITH_TIMEOUT(!dialogs.pending(), kCaseGuardMs);
        QVERIFY2(dialogs.seen.last().endsWith(
                     QStringLiteral("The scanner is not connected, please select another one")),
                 qPrintable(dialogs.seen.join(QLatin1Char('\n'))));

        // The device list finds the scanner anew, and it scans.
        QTRY_COMPARE_WITH_TIMEOUT(window->currentPage(), int(MainWindow_ZVR::DevicePage), PAGINOR_GUARD_MS);
        openDevice(window, kScanner);
        QTRY_VERIFY_WITH_TIMEOUT(page->scan_ScannerBtn->isEnabled(), PAGINOR_GUARD_MS);
        click(page->scan_ScannerBtn);
        QTRY_COMPARE_WITH_TIMEOUT(scanFiles().size(), 2, kCaseGuardMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            page->scan_ScannerBtn->isEnabled() && !window->scanCoordinator()->isUsingScanner(), kCaseGuardMs);
        QVERIFY(allPictures(scanFolder()));
        QCOMPARE(dialogs.seen.size(), 1);
    }

    Case m_case;
    qint64 m_saned;
};

class TestE2ENetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aFailingNetworkScannerNeverKeepsTheProgram();

private:
    // What is wrong with how a case's program ended; empty when nothing is.
    static QString verdict(const Case& c, QProcess& program, const QString& folder, const QString& device,
                           const QDeadlineTimer& deadline);
};

void TestE2ENetwork::initTestCase()
{
    if (SanedServer::program().isEmpty()) {
        QSKIP("saned (Debian's sane-utils, see scripts/install-deps) is not installed");
    }
}

void TestE2ENetwork::aFailingNetworkScannerNeverKeepsTheProgram()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    std::vector<std::unique_ptr<SanedServer>> servers;
    std::vector<std::unique_ptr<QProcess>> programs;
    std::vector<QString> devices(kCases.size());
    for (size_t i = 0; i < kCases.size(); ++i) {
        const Case& c = kCases[i];
        const QString folder = work.filePath(QString::number(i));
        QProcessEnvironment env = processEnvironmentIn(folder);
        qint64 saned = 0;
        if (c.fault != Fault::Restart) {
            auto server = std::make_unique<SanedServer>(folder + QStringLiteral("/saned"), kSlowTransfer);
            QString why;
            QVERIFY2(server->start(why), qPrintable(why));
            env.insert(QStringLiteral("SANE_CONFIG_DIR"), server->clientConfigDir());
            saned = server->pid();
            devices[i] = server->deviceName();
            servers.push_back(std::move(server));
        }
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(env);
        program->setStandardOutputFile(folder + QStringLiteral("/out.log"));
        program->setStandardErrorFile(folder + QStringLiteral("/err.log"));
        program->start(QCoreApplication::applicationFilePath(),
                       {QString::fromLatin1(kDrive), c.name, QString::number(saned)});
        QVERIFY(program->waitForStarted(PAGINOR_GUARD_MS));
        programs.push_back(std::move(program));
    }
    // Every case is told: one that fails says nothing of the others.
    const QDeadlineTimer deadline(kCaseGuardMs);
    QStringList failures;
    for (size_t i = 0; i < kCases.size(); ++i) {
        const QString folder = work.filePath(QString::number(i));
        const QString failure = verdict(kCases[i], *programs[i], folder, devices[i], deadline);
        if (!failure.isEmpty()) {
            failures << kCases[i].name + QStringLiteral(": ") + failure + QStringLiteral("\n") +
                            readText(folder + QStringLiteral("/out.log")).right(3000) +
                            readText(folder + QStringLiteral("/err.log")).right(2000);
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n\n"))));
}

QString TestE2ENetwork::verdict(const Case& c, QProcess& program, const QString& folder,
                                const QString& device, const QDeadlineTimer& deadline)
{
    if (program.state() != QProcess::NotRunning &&
        !program.waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 1)))) {
        program.kill();
        program.waitForFinished();
        return QStringLiteral("the program did not end");
    }
    if (program.exitStatus() != QProcess::NormalExit) {
        return QStringLiteral("the program was ended by a signal");
    }
    const int expected = c.closed ? int(DeviceAnswerWatch::EndCode::DeviceDidNotAnswer) : 0;
    if (program.exitCode() != expected) {
        return QStringLiteral("exit status %1, not %2").arg(program.exitCode()).arg(expected);
    }
    if (!c.closed) {
        return QString();
    }
    const QString log = readText(folder + QStringLiteral("/err.log"));
    if (!log.contains(QStringLiteral("the scanner \"%1\" did not answer: no data came for").arg(device))) {
        return QStringLiteral("the log does not say that no data came from %1").arg(device);
    }
    // The pages saved before the fault are there, whole.
    const QString scanFolder =
        log.section(QStringLiteral("scan folder: "), 1, 1).section(QLatin1Char('\n'), 0, 0);
    if (scanFolder.isEmpty() || QDir(scanFolder).entryList(QDir::Files).isEmpty() ||
        !allPictures(scanFolder)) {
        return QStringLiteral("no whole page in the scan folder \"%1\"").arg(scanFolder);
    }
    return QString();
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], kDrive) == 0) {
        const Case* c = caseNamed(QString::fromLatin1(argv[2]));
        if (!c) {
            return 2;
        }
        int appArgc = 1;
        LApplication app(appArgc, argv);
        // The program's single instance, claimed as main() claims it: by the program's name.
        if (!app.setSingleInstance(QStringLiteral("FendoApp"))) {
            return 255;
        }
        nameAsTheProgram(app);
        NetworkDriver driver(*c, QByteArray(argv[3]).toLongLong());
        const int failed = QTest::qExec(&driver, appArgc, argv);
        if (failed != 0 || !c->closed) {
            // What the user meets is checked; a worker may still be inside the
            // backend of a failed case, so nothing is waited for.
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(failed != 0 ? 1 : 0);
        }
        return app.exec();
    }
    TestE2ENetwork suite;
    return e2e::run(argc, argv, &suite);
}

#include "tst_e2e_network.moc"
