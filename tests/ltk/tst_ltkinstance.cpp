// The application object's single instance, between real processes: this
// program started again as "--claim KEY" is one start of an application that
// claims KEY, and says on its standard output what happened to the claim.
#include "testwait.h"

#include <lapplication.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char kClaimOption[] = "--claim";
const QString kKey = QStringLiteral("tst_ltkinstance");

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void sayTasks(const QStringList& tasks)
{
    say((QStringList(QStringLiteral("waiting")) + tasks).join(' ').toUtf8().constData());
}

// A start refused by a closing holder: says "waiting" and what the holder
// still finishes, each time it says so, until the claim is its own.
bool waitForHolder(LApplication& app)
{
    sayTasks(app.instanceHolderTasks());
    QObject::connect(&app, &LApplication::instanceHolderTasksChanged, &sayTasks);
    QEventLoop loop;
    bool claimed = false;
    QObject::connect(&app, &LApplication::singleInstanceClaimed, &loop, [&] {
        claimed = true;
        loop.quit();
    });
    QObject::connect(&app, &LApplication::singleInstanceRefused, &loop, &QEventLoop::quit);
    app.waitForSingleInstance();
    loop.exec();
    return claimed;
}

// One start: says "ready", waits for a line on its input (so that several
// starts can be let go at the same moment), claims the key and says "claimed"
// or "refused"; a start that finds the holder closing waits for it first. The
// holder then says "knocked" for each later start that reached it, takes
// "closing TASK..." lines on its input (and says "closing"), and ends
// normally when its input closes.
int runStart(int& argc, char** argv, const QString& key)
{
    LApplication app(argc, argv);
    say("ready");
    char line[16];
    if (!std::fgets(line, sizeof(line), stdin)) {
        return 2;
    }
    if (!app.setSingleInstance(key) && (!app.isInstanceHolderClosing() || !waitForHolder(app))) {
        say("refused");
        return 1;
    }
    QObject::connect(&app, &LApplication::newInstanceStarted, [] { say("knocked"); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input, &pending] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, int(got));
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            QStringList words = QString::fromUtf8(pending.left(end)).split(' ', Qt::SkipEmptyParts);
            pending.remove(0, end + 1);
            if (!words.isEmpty() && words.takeFirst() == QLatin1String("closing")) {
                app.setInstanceClosing(words);
                say("closing");
            }
        }
    });
    say("claimed");
    return app.exec();
}

} // namespace

class TestLtkInstance : public QObject
{
    Q_OBJECT

private:
    // A start of the application, talked to through its standard streams.
    struct Start
    {
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        QByteArray said;

        int count(const QByteArray& line) const { return said.count(line + '\n'); }
        bool waitFor(const QByteArray& line, int times = 1)
        {
            const QDeadlineTimer guard(PAGINOR_GUARD_MS);
            while (count(line) < times && !guard.hasExpired()) {
                if (process->state() == QProcess::NotRunning) {
                    said += process->readAllStandardOutput();
                    return count(line) >= times;
                }
                process->waitForReadyRead(100);
                said += process->readAllStandardOutput();
            }
            return count(line) >= times;
        }
        // The start's answer to its claim: "claimed" or "refused".
        QByteArray answer()
        {
            const QDeadlineTimer guard(PAGINOR_GUARD_MS);
            while (!guard.hasExpired()) {
                if (count("claimed") > 0) {
                    return "claimed";
                }
                if (count("refused") > 0) {
                    return "refused";
                }
                if (process->state() == QProcess::NotRunning && process->bytesAvailable() == 0) {
                    return said;
                }
                process->waitForReadyRead(100);
                said += process->readAllStandardOutput();
            }
            return said;
        }
    };

    std::unique_ptr<QTemporaryDir> m_runtime;

    // Starts the application and waits until it is ready to claim.
    std::unique_ptr<Start> launch()
    {
        auto start = std::make_unique<Start>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
        start->process->setProcessEnvironment(environment);
        start->process->setProcessChannelMode(QProcess::SeparateChannels);
        start->process->setReadChannel(QProcess::StandardOutput);
        start->process->start(QCoreApplication::applicationFilePath(), {kClaimOption, kKey});
        if (!start->process->waitForStarted(PAGINOR_GUARD_MS) || !start->waitFor("ready")) {
            return nullptr;
        }
        return start;
    }

    // Starts the application and lets it claim at once.
    std::unique_ptr<Start> claim()
    {
        std::unique_ptr<Start> start = launch();
        if (start) {
            start->process->write("go\n");
        }
        return start;
    }

    // Starts the application and lets it claim at once; null unless it holds the key.
    std::unique_ptr<Start> holder()
    {
        std::unique_ptr<Start> start = claim();
        if (!start || start->answer() != "claimed") {
            return nullptr;
        }
        return start;
    }

    static void addEarlierHolderRows()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("after a normal end") << false;
        QTest::newRow("after a killed instance") << true;
    }

    static void end(Start& start)
    {
        start.process->closeWriteChannel();
        QVERIFY(start.process->waitForFinished(PAGINOR_GUARD_MS));
        QCOMPARE(start.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.process->exitCode(), 0);
    }

    // Kills the start, or ends it normally.
    static void stop(Start& start, bool kill)
    {
        if (!kill) {
            end(start);
            return;
        }
        start.process->kill();
        QVERIFY(start.process->waitForFinished(PAGINOR_GUARD_MS));
    }

    // The files the holder of the key keeps in the runtime folder.
    QStringList instanceFiles() const
    {
        return QDir(m_runtime->path())
            .entryList({QStringLiteral("ltk-instance-*")}, QDir::AllEntries | QDir::System | QDir::Hidden,
                       QDir::Name);
    }

    QString socketPath() const
    {
        const QStringList sockets =
            QDir(m_runtime->path()).entryList({QStringLiteral("ltk-instance-*.sock")}, QDir::System);
        return sockets.size() == 1 ? m_runtime->filePath(sockets.first()) : QString();
    }

    static void refused(Start* later)
    {
        QVERIFY(later);
        QCOMPARE(later->answer(), QByteArray("refused"));
        QVERIFY(later->process->waitForFinished(PAGINOR_GUARD_MS));
        QCOMPARE(later->process->exitCode(), 1);
    }

    // A later start is refused and the holder is told of it: its knocks are then knocks in all.
    void laterStartIsRefusedAndTells(Start& holder, int knocks)
    {
        std::unique_ptr<Start> later = claim();
        refused(later.get());
        QVERIFY2(holder.waitFor("knocked", knocks), holder.said.constData());
        QCOMPARE(holder.count("knocked"), knocks);
    }

private slots:
    void init()
    {
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
    }

    // The program carries no network library (nor the Kerberos chain that
    // comes with it) for its single instance.
    void toolkitLoadsNoNetworkLibrary()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {qEnvironmentVariable("PAGINOR_BIN_DIR") + "/libltkwidget.so"});
        if (!ldd.waitForStarted(PAGINOR_GUARD_MS)) {
            QSKIP("ldd is not installed");
        }
        QVERIFY(ldd.waitForFinished(PAGINOR_GUARD_MS));
        const QByteArray loaded = ldd.readAllStandardOutput();
        QVERIFY2(loaded.contains("libQt5Widgets"), loaded.constData());
        for (const char* library : {"libQt5Network", "libgssapi_krb5", "libkrb5"}) {
            QVERIFY2(!loaded.contains(library), library);
        }
    }

    void secondStartIsRefusedAndTellsTheFirst()
    {
        std::unique_ptr<Start> first = holder();
        QVERIFY(first);
        // Only the owner may connect to the socket.
        const QString socket = socketPath();
        QVERIFY2(!socket.isEmpty(), qPrintable(instanceFiles().join(' ')));
        struct stat status;
        QCOMPARE(::stat(QFile::encodeName(socket).constData(), &status), 0);
        QVERIFY(S_ISSOCK(status.st_mode));
        QCOMPARE(status.st_mode & mode_t(S_IRWXG | S_IRWXO), mode_t(0));
        QCOMPARE(status.st_uid, ::getuid());

        laterStartIsRefusedAndTells(*first, 1);
        laterStartIsRefusedAndTells(*first, 2);
        end(*first);
        // A normal end gives the claim back and leaves nothing behind.
        QCOMPARE(instanceFiles(), QStringList());
    }

    // Whoever held the key before, ended or killed, the next start takes it.
    void nextStartTakesOver_data() { addEarlierHolderRows(); }

    void nextStartTakesOver()
    {
        QFETCH(bool, killed);
        std::unique_ptr<Start> before = holder();
        QVERIFY(before);
        stop(*before, killed);
        // A killed instance left its lock and its socket behind.
        QCOMPARE(instanceFiles().size(), killed ? 2 : 0);

        std::unique_ptr<Start> next = holder();
        QVERIFY(next);
        laterStartIsRefusedAndTells(*next, 1);
        end(*next);
    }

    // Starts let go at the same moment: exactly one of them holds the key,
    // also when each finds the leftovers of a killed instance.
    void simultaneousStartsHaveOneWinner_data() { addEarlierHolderRows(); }

    void simultaneousStartsHaveOneWinner()
    {
        QFETCH(bool, killed);
        std::unique_ptr<Start> before = holder();
        QVERIFY(before);
        stop(*before, killed);
        std::vector<std::unique_ptr<Start>> starts;
        for (int i = 0; i < 6; ++i) {
            starts.push_back(launch());
            QVERIFY(starts.back());
        }
        for (auto& start : starts) {
            start->process->write("go\n");
            start->process->waitForBytesWritten(PAGINOR_GUARD_MS);
        }
        Start* winner = nullptr;
        for (auto& start : starts) {
            const QByteArray answer = start->answer();
            QVERIFY2(answer == "claimed" || answer == "refused", answer.constData());
            if (answer == "claimed") {
                QVERIFY2(!winner, "two starts hold the key");
                winner = start.get();
            }
        }
        QVERIFY(winner);
        // The losers' knocks may reach the winner or come before it listens;
        // a start after the winner's claim always reaches it.
        std::unique_ptr<Start> later = claim();
        refused(later.get());
        QVERIFY2(winner->waitFor("knocked"), winner->said.constData());
        end(*winner);
    }

    // A start while the holder is closing waits, hearing what the holder
    // still finishes as it changes, and holds the key once the holder has
    // ended, normally or killed; the next start is refused as ever.
    void startWhileTheHolderClosesWaitsForIt_data() { addEarlierHolderRows(); }

    void startWhileTheHolderClosesWaitsForIt()
    {
        QFETCH(bool, killed);
        std::unique_ptr<Start> first = holder();
        QVERIFY(first);
        first->process->write("closing scan merge\n");
        QVERIFY(first->waitFor("closing"));

        std::unique_ptr<Start> waiting = claim();
        QVERIFY(waiting);
        QVERIFY2(waiting->waitFor("waiting scan merge"), waiting->said.constData());
        first->process->write("closing merge\n");
        QVERIFY(first->process->waitForBytesWritten(PAGINOR_GUARD_MS));
        QVERIFY2(waiting->waitFor("waiting merge"), waiting->said.constData());
        first->process->write("closing\n");
        QVERIFY(first->process->waitForBytesWritten(PAGINOR_GUARD_MS));
        QVERIFY2(waiting->waitFor("waiting"), waiting->said.constData());
        QVERIFY(first->waitFor("knocked"));
        QCOMPARE(waiting->count("claimed"), 0);
        QCOMPARE(waiting->process->state(), QProcess::Running);

        stop(*first, killed);
        QCOMPARE(waiting->answer(), QByteArray("claimed"));
        laterStartIsRefusedAndTells(*waiting, 1);
        end(*waiting);
        QCOMPARE(instanceFiles(), QStringList());
    }

    // Another user can reach the folder but not the socket in it.
    void anotherUserCannotKnock()
    {
        if (::getuid() != 0) {
            QSKIP("only the superuser can act as another user");
        }
        std::unique_ptr<Start> owner = holder();
        QVERIFY(owner);
        QVERIFY(QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                             QFileDevice::ExeOther));
        const QByteArray socket = QFile::encodeName(socketPath());
        QVERIFY(!socket.isEmpty());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(socket.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Only calls that are safe in the child of a process with threads.
            constexpr uid_t kNobody = 65534;
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                ::_exit(3);
            }
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const int connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
            ::_exit(connected == 0 ? 0 : errno == EACCES ? 1 : 2);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(QFile::setPermissions(m_runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner));
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);

        // The owner still gets through, and only the owner's knock counted.
        laterStartIsRefusedAndTells(*owner, 1);
        end(*owner);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], kClaimOption) == 0) {
        return runStart(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestLtkInstance suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_ltkinstance.moc"
