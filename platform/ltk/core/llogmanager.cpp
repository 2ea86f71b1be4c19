/*
 * Installs one Qt message handler that formats each message as time, level, source file, line,
 * function and text, then writes it to standard error, to a log file, or both, depending on which
 * appenders are registered. The flags and the open file sit in one function-local LogState guarded
 * by its mutex, which the handler takes for every message. Before any appender is registered Qt's
 * own handler stays in place; once one is, messages go only where registered.
 */
#include "llogmanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {

// A log file larger than this is kept as ".old" and a new one is started, so a
// long-running desktop session cannot fill the disk with diagnostics.
constexpr qint64 kMaxLogSize = 8 * 1024 * 1024;

// Shared by the handler and both appenders; console and file are read and changed only under
// mutex.
struct LogState
{
    QMutex mutex;
    bool console = false;
    QFile file;
    bool installed = false;
};

LogState& state()
{
    static LogState s;
    return s;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug";
    case QtInfoMsg:
        return "Info";
    case QtWarningMsg:
        return "Warning";
    case QtCriticalMsg:
        return "Critical";
    case QtFatalMsg:
        return "Fatal";
    }
    return "Debug";
}

// The file name is reduced to its last part, so a message from /src/a/b.cpp is logged as b.cpp.
void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString file = context.file ? QFileInfo(QString::fromUtf8(context.file)).fileName() : QString();
    const QString line =
        QStringLiteral("%1 [%2] [%3:%4 %5] %6\n")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
                 QLatin1String(levelName(type)), file, QString::number(context.line),
                 QString::fromUtf8(context.function ? context.function : ""), message);
    const QByteArray bytes = line.toUtf8();

    LogState& s = state();
    // The lock keeps lines from concurrent threads whole and in order in both outputs.
    QMutexLocker lock(&s.mutex);
    if (s.console) {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        // Each line is flushed at once so that it survives a crash or the abort below.
        std::fflush(stderr);
    }
    if (s.file.isOpen()) {
        s.file.write(bytes);
        s.file.flush();
    }
    if (type == QtFatalMsg) {
        // A fatal message must end the process, as Qt's own handler does; returning would let the
        // program continue.
        std::abort();
    }
}

void install()
{
    LogState& s = state();
    if (!s.installed) {
        // Guarded by the installed flag so that Qt's handler, the one in place before this call,
        // is replaced only once.
        qInstallMessageHandler(handler);
        s.installed = true;
    }
}

} // namespace

void LLogManager::registerConsoleAppender()
{
    {
        QMutexLocker lock(&state().mutex);
        state().console = true;
    }
    install();
}

void LLogManager::registerFileAppender()
{
    const QString path = getlogFilePath();
    {
        LogState& s = state();
        QMutexLocker lock(&s.mutex);
        // An already open file makes a second call a no-op; a file that failed to open is tried
        // again on the next call.
        if (s.file.isOpen()) {
            return;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Rotation happens only here, at open time: over 8 MiB the previous ".old" copy is removed
        // and the current file takes its place.
        if (QFileInfo(path).size() > kMaxLogSize) {
            QFile::remove(path + QStringLiteral(".old"));
            QFile::rename(path, path + QStringLiteral(".old"));
        }
        s.file.setFileName(path);
        if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            // The message goes straight to standard error, since the handler cannot log while the
            // file is unusable.
            std::fprintf(stderr, "cannot open the log file %s\n", qPrintable(path));
        }
    }
    install();
}

QString LLogManager::getlogFilePath()
{
    // A program that never set its name still logs, to "ltk.log" in the cache folder.
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) {
        name = QStringLiteral("ltk");
    }
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/') + name +
           QStringLiteral(".log");
}
