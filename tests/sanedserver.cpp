/*
 * Runs a private saned for the suites and fakes its faults. start picks a free loopback address on
 * the SANE port, writes the server and client configurations into the folder, launches saned with
 * its error output going to saned.log, and polls that log until the listening line shows up. stop
 * and the static connectionOf find the per-connection processes by scanning /proc for live
 * children of the listener; stop kills those first and the listener last. m_address is kept across
 * stop and start, so a restarted server comes back on the address that the client's net.conf
 * already names.
 */
#include "sanedserver.h"

#include "testwait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// What saned writes once it listens, at debug level 3.
const char kListening[] = "waiting for control connection";

// The port SANE's net backend connects to.
quint16 sanePort()
{
    // getservbyname returns the port in network byte order, hence ntohs; when the services
    // database has no such entry, the well-known port is used.
    const servent* service = getservbyname("sane-port", "tcp");
    return service ? ntohs(static_cast<uint16_t>(service->s_port)) : 6566;
}

// Probes by binding a TCP socket and closing it at once: true means nobody held that address and
// port at this moment, not that it stays free until saned binds it.
bool canListenOn(const QString& address, quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    // inet_pton returns 1 only for a well-formed dotted address, and && stops there, so bind never
    // runs on an address that did not parse.
    const bool ok = inet_pton(AF_INET, address.toLatin1().constData(), &where.sin_addr) == 1 &&
                    bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    close(fd);
    return ok;
}

// True only when the whole text landed; for an empty text it is true as soon as the file opened,
// which start uses to empty the log.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Gives an empty array both for an unreadable file and for an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

SanedServer::SanedServer(const QString& folder, const QString& testConf)
    : m_folder(folder), m_testConf(testConf)
{
}

SanedServer::~SanedServer()
{
    stop();
}

QString SanedServer::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("saned"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                           QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin")});
}

qint64 SanedServer::pid() const
{
    return m_process ? m_process->processId() : 0;
}

// The first address found is kept for the object's whole life, so every later start reuses it and
// the client configuration stays valid.
bool SanedServer::pickAddress(QString& why)
{
    if (!m_address.isEmpty()) {
        return true;
    }
    // An address no other server of this machine listens on; 127.0.0.1 is left to the machine's own.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString address = QStringLiteral("127.%1.%2.%3")
                                    .arg(QRandomGenerator::global()->bounded(1, 255))
                                    .arg(QRandomGenerator::global()->bounded(0, 256))
                                    .arg(QRandomGenerator::global()->bounded(1, 255));
        if (canListenOn(address, sanePort())) {
            m_address = address;
            return true;
        }
    }
    why = QStringLiteral("no free loopback address for port %1").arg(sanePort());
    return false;
}

// Needs m_address already set, which is why start runs it after pickAddress. The server loads only
// the test backend, with one device followed by the caller's lines; the client loads only the net
// backend, pointed at this address.
bool SanedServer::writeConfig(QString& why) const
{
    const QString server = m_folder + QStringLiteral("/server");
    const QString client = clientConfigDir();
    if (!QDir().mkpath(server) || !QDir().mkpath(client) ||
        !writeFile(server + QStringLiteral("/dll.conf"), "test\n") ||
        // The client's connections come from the loopback network.
        !writeFile(server + QStringLiteral("/saned.conf"), "127.0.0.0/8\n") ||
        !writeFile(server + QStringLiteral("/test.conf"), "number_of_devices 1\n" + m_testConf.toUtf8()) ||
        !writeFile(client + QStringLiteral("/dll.conf"), "net\n") ||
        !writeFile(client + QStringLiteral("/net.conf"),
                   "connect_timeout = 10\n" + m_address.toLatin1() + '\n')) {
        why = QStringLiteral("the SANE configurations could not be written in %1").arg(m_folder);
        return false;
    }
    return true;
}

// stop comes first so that a running server is replaced rather than left behind. Every failure
// returns false with why filled in and no process kept.
bool SanedServer::start(QString& why)
{
    stop();
    if (program().isEmpty()) {
        why = QStringLiteral("saned is not installed");
        return false;
    }
    if (!pickAddress(why) || !writeConfig(why)) {
        return false;
    }
    const QString log = m_folder + QStringLiteral("/saned.log");
    // Truncating the log means the listen check reads only this run's output; a line left by an
    // earlier run would otherwise end the wait at once.
    writeFile(log, QByteArray());
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SANE_CONFIG_DIR"), m_folder + QStringLiteral("/server"));
    m_process->setProcessEnvironment(env);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(log);
    // The address and port given here are the ones net.conf and pickAddress used, so the client
    // reaches this server and no other.
    QStringList arguments = {QStringLiteral("-l"), QStringLiteral("-e"),       QStringLiteral("-d"),
                             QStringLiteral("3"),  QStringLiteral("-b"),       m_address,
                             QStringLiteral("-p"), QString::number(sanePort())};
    // The server goes with whoever started it, also when that one crashed
    // (its connections end with their client).
    QString command = program();
    // With setpriv present, the command becomes "setpriv --pdeathsig KILL -- <saned> <arguments>";
    // without it, saned is started directly and nothing kills it when the test process dies.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (!setpriv.isEmpty()) {
        arguments = QStringList{QStringLiteral("--pdeathsig"), QStringLiteral("KILL"), QStringLiteral("--"),
                                command} +
                    arguments;
        command = setpriv;
    }
    m_process->start(command, arguments);
    if (!m_process->waitForStarted(PAGINOR_GUARD_MS)) {
        why = QStringLiteral("saned did not start: %1").arg(m_process->errorString());
        // Dropping the process makes pid() return 0 and lets a later stop return at once.
        m_process.reset();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms; a saned that exits, or the guard running out, ends the wait with the
    // log's contents in why.
    while (!readFile(log).contains(kListening)) {
        if (m_process->state() != QProcess::Running || waited.elapsed() > PAGINOR_GUARD_MS) {
            why = QStringLiteral("saned does not listen on %1: %2")
                      .arg(m_address, QString::fromUtf8(readFile(log)));
            stop();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// A no-op when nothing runs, so the destructor and start can always call it.
void SanedServer::stop()
{
    if (!m_process) {
        return;
    }
    // Taken before the kill, because pid() returns 0 once m_process is reset.
    const qint64 listener = pid();
    // The connections first: they outlive their listener.
    for (qint64 connection = connectionOf(listener); connection > 0; connection = connectionOf(listener)) {
        ::kill(static_cast<pid_t>(connection), SIGKILL);
        // Waits for the killed process to stop being the newest live child, so the next
        // connectionOf finds another connection; if the guard runs out, the same pid comes back
        // and is killed again.
        QElapsedTimer waited;
        waited.start();
        while (connectionOf(listener) == connection && waited.elapsed() < PAGINOR_GUARD_MS) {
            QThread::msleep(10);
        }
    }
    m_process->kill();
    m_process->waitForFinished(PAGINOR_GUARD_MS);
    m_process.reset();
}

// The newest live child of listener, chosen by its start time in /proc/<pid>/stat; 0 for a
// listener of 0 or less, or when it has no such child.
qint64 SanedServer::connectionOf(qint64 listener)
{
    if (listener <= 0) {
        return 0;
    }
    // The newest: a connection that ended may not have been reaped yet.
    qint64 newest = 0;
    // Starting at -1 lets a child whose start time is 0 still win.
    qint64 newestStart = -1;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 candidate = entry.toLongLong(&isPid);
        if (!isPid) {
            continue;
        }
        // "pid (name) state ppid ... starttime ...": the name may hold spaces and brackets.
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(candidate));
        // Cutting after the last ')' and the space that follows it leaves "state ppid ...": in
        // "123 (sa ned) S 100 ...", fields[0] is "S" and fields[1] is "100", and fields[19] is the
        // start time.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // A process that vanished reads as empty, splits into one field and is skipped by the size
        // check; zombies ("Z") are skipped as well.
        if (fields.size() > 19 && fields.at(0) != "Z" && fields.at(1).toLongLong() == listener &&
            fields.at(19).toLongLong() > newestStart) {
            newest = candidate;
            newestStart = fields.at(19).toLongLong();
        }
    }
    return newest;
}

// Acts on whichever connection is newest at the moment of the call; false when there is none or
// kill fails.
bool SanedServer::signalConnection(qint64 listener, int signal)
{
    const qint64 connection = connectionOf(listener);
    return connection > 0 && ::kill(static_cast<pid_t>(connection), signal) == 0;
}
