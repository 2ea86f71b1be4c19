#include "noreplacefile.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kPublishAttempts = 100;
// The longest file name, in bytes, that Linux file systems take.
constexpr int kMaxNameBytes = 255;

enum class MoveResult
{
    Moved,
    Taken,
    Failed
};

// The file behind a kernel that cannot rename without replacing: a copy into
// a name that is made new (O_EXCL refuses any entry there, a link too).
MoveResult copyIntoNewName(const QByteArray& from, const QByteArray& to)
{
    const int sourceFd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    QFile source;
    if (sourceFd < 0 || !source.open(sourceFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (sourceFd >= 0) {
            ::close(sourceFd);
        }
        return MoveResult::Failed;
    }
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno == EEXIST ? MoveResult::Taken : MoveResult::Failed;
    }
    QFile target;
    bool ok = target.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    while (ok && !source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        ok = !block.isEmpty() && target.write(block) == block.size();
    }
    ok = ok && target.flush() && ::fsync(fd) == 0;
    target.close();
    if (!ok) {
        ::unlink(to.constData());
        return MoveResult::Failed;
    }
    ::unlink(from.constData());
    return MoveResult::Moved;
}

// Moves a file to a name nothing stands under. Unlike QFile::rename, which
// falls back to opening the new name for a copy, this never writes through a
// symbolic link (dangling or not) that stands under the new name.
MoveResult moveNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return MoveResult::Moved;
    }
    if (errno == EEXIST) {
        return MoveResult::Taken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return MoveResult::Failed;
    }
    // A filesystem without that rename: a hard link never replaces anything either.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return MoveResult::Moved;
    }
    if (errno == EEXIST) {
        return MoveResult::Taken;
    }
    return copyIntoNewName(from, to);
}
} // namespace

QString NoReplaceFile::reserveHiddenName(const QString& folder, const QString& baseName,
                                         const QString& suffix)
{
    // Hidden, so the folder watch and the file list never show a file that is still being written.
    // The name is cut so that it stays within the file system's limit on a name, whatever the base.
    const QString rest = QStringLiteral("-XXXXXX.") + suffix;
    const int room = kMaxNameBytes - QFile::encodeName(QStringLiteral(".") + rest).size();
    QString base = baseName;
    while (!base.isEmpty() && QFile::encodeName(base).size() > room) {
        base.chop(base.size() >= 2 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    QTemporaryFile reservation(folder + QStringLiteral("/.") + base + rest);
    if (!reservation.open()) {
        qWarning() << "cannot write in" << folder << reservation.errorString();
        return QString();
    }
    const QString name = reservation.fileName();
    reservation.remove();
    return name;
}

bool NoReplaceFile::isTaken(const QString& path)
{
    return isTaken(QFile::encodeName(path));
}

bool NoReplaceFile::isTaken(const QByteArray& localPath)
{
    struct stat info
    {
    };
    // lstat: a dangling symbolic link takes its name too.
    return ::lstat(localPath.constData(), &info) == 0;
}

QString NoReplaceFile::publish(const QString& temporaryPath, const std::function<QString()>& freePath)
{
    return QFile::decodeName(publishLocal(QFile::encodeName(temporaryPath),
                                          [&freePath]() { return QFile::encodeName(freePath()); }));
}

QByteArray NoReplaceFile::publishLocal(const QByteArray& temporaryPath,
                                       const std::function<QByteArray()>& freePath)
{
    for (int attempt = 0; attempt < kPublishAttempts; ++attempt) {
        const QByteArray target = freePath();
        const MoveResult result = moveNoReplace(temporaryPath, target);
        if (result == MoveResult::Moved) {
            return target;
        }
        if (result == MoveResult::Failed) {
            qWarning() << "cannot move" << QFile::decodeName(temporaryPath) << "to"
                       << QFile::decodeName(target) << ::strerror(errno);
            return QByteArray();
        }
    }
    return QByteArray();
}
