/*
 * Carries out the file list page's disk-changing actions with POSIX calls on the raw byte paths
 * the folder lists. Export copies each file through copyNew, which creates its target exclusively,
 * and retries under the next free name from exportTarget when that name gets taken in between.
 * Rename builds base + number + suffix names, skips taken ones and moves each file with
 * renameNoReplace. That function falls back to a hard link plus unlink where the kernel or file
 * system rejects the no-replace flag. Each failure is logged to lcFileList with the strerror text
 * and handed back to the caller per file.
 */
#include "fileoperations.h"

#include "filelistlogging.h"
#include "helper/localpath.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The text after the last "." of a name, and the name without every "." + suffix.
QPair<QByteArray, QByteArray> baseAndSuffix(const QByteArray& fileName)
{
    // Example: "scan.jpg" gives suffix "jpg" and base "scan". A name without a dot keeps its whole
    // text as base, with an empty suffix.
    const int dot = fileName.lastIndexOf('.');
    const QByteArray suffix = dot >= 0 ? fileName.mid(dot + 1) : QByteArray();
    QByteArray base = fileName;
    if (dot >= 0) {
        const QByteArray dottedSuffix = '.' + suffix;
        // Every occurrence of ".jpg" is cut, not only the last one, so "a.jpg.jpg" gives base "a".
        // The search resumes at the same index because the removal shifted the rest of the text
        // there.
        for (int at = base.indexOf(dottedSuffix); at >= 0; at = base.indexOf(dottedSuffix, at)) {
            base.remove(at, dottedSuffix.size());
        }
    }
    return {base.trimmed(), suffix};
}

bool taken(const QByteArray& path)
{
    // A dangling link is a taken name too.
    struct stat status;
    // lstat rather than stat, so the link itself is tested and not what it points to.
    return ::lstat(path.constData(), &status) == 0;
}

QString systemReason(int error)
{
    // The C library's message for the errno value, decoded from the local 8-bit encoding for logs
    // and the Failure reason.
    return QString::fromLocal8Bit(std::strerror(error));
}

// Renames without ever replacing what stands under the new name.
bool renameNoReplace(const QByteArray& from, const QByteArray& to, int* error)
{
    // With RENAME_NOREPLACE the kernel fails with EEXIST instead of replacing an existing target,
    // and does so in one step.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only "flag not supported" (EINVAL, ENOSYS) takes the fallback; any other error, EEXIST
    // included, is final and reported.
    if (errno != EINVAL && errno != ENOSYS) {
        *error = errno;
        return false;
    }
    // File systems without the flag: a hard link cannot replace either.
    if (::link(from.constData(), to.constData()) != 0) {
        *error = errno;
        return false;
    }
    // If the old name cannot be removed, the new link is dropped again, so the file stays only
    // under its old name and the call reports failure.
    if (::unlink(from.constData()) != 0) {
        *error = errno;
        ::unlink(to.constData());
        return false;
    }
    return true;
}

// Copies into a name that must not exist yet; false with errno EEXIST when it does.
bool copyNew(const QByteArray& from, const QByteArray& to)
{
    // O_CLOEXEC keeps the descriptors out of any child process started meanwhile.
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    struct stat status;
    // Only regular files are copied; anything else fails with EINVAL, which makes exportFiles stop
    // retrying that file.
    if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        errno = EINVAL;
        return false;
    }
    // O_EXCL makes creation fail with EEXIST when the name exists, which is how callers learn the
    // name was taken. The new file gets the source's permission bits (masked to 07777).
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777);
    if (out < 0) {
        // errno is saved across close(), which could overwrite it before the caller reads it.
        const int error = errno;
        ::close(in);
        errno = error;
        return false;
    }
    QFile source;
    QFile target;
    bool copied = source.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) &&
                  target.open(out, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    char buffer[64 * 1024];
    while (copied) {
        const qint64 got = source.read(buffer, sizeof buffer);
        // A read of 0 is end of file and counts as success; a negative read is an error.
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        copied = target.write(buffer, got) == got;
    }
    copied = copied && target.flush();
    target.close();
    // A partial copy is unlinked, and errno becomes EIO rather than EEXIST, so the caller's retry
    // loop stops for this file.
    if (!copied) {
        ::unlink(to.constData());
        errno = EIO;
    }
    return copied;
}
} // namespace

QByteArray FileOperations::exportTarget(const QByteArray& folder, const QByteArray& fileName)
{
    // Example: if folder/scan.jpg exists, the next tries are folder/scan(1).jpg, then
    // folder/scan(2).jpg, until lstat finds no entry.
    const auto [base, suffix] = baseAndSuffix(fileName);
    QByteArray target = folder + '/' + fileName;
    for (int n = 1; taken(target); ++n) {
        target = folder + '/' + base + '(' + QByteArray::number(n) + ")." + suffix;
    }
    return target;
}

QList<QByteArray> FileOperations::exportFiles(const QList<QByteArray>& paths, const QByteArray& folder)
{
    QList<QByteArray> failed;
    for (const QByteArray& path : paths) {
        const QByteArray name = LocalPath::fileName(path);
        bool copied = false;
        // The copy never overwrites; a name taken between the test and the
        // copy just moves on to the next free name.
        for (int attempt = 0; attempt < 100 && !copied; ++attempt) {
            // The target is recomputed on each attempt, so a name created by someone else after
            // the test simply moves the copy on to the next number.
            copied = copyNew(path, exportTarget(folder, name));
            // Any error other than EEXIST ends the attempts; at most 100 collisions are tolerated
            // per file.
            if (!copied && errno != EEXIST) {
                break;
            }
        }
        if (!copied) {
            qCWarning(lcFileList) << "export failed:" << LocalPath::text(path) << "into"
                                  << LocalPath::text(folder) << systemReason(errno);
            failed << path;
        }
    }
    return failed;
}

int FileOperations::startNumber(const QString& text)
{
    bool ok = false;
    // Example: "  7 " gives 7. "abc", an empty field or a number beyond int range make toInt fail,
    // and the start becomes 0.
    const int number = text.trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

FileOperations::RenameOutcome FileOperations::renameFiles(const QList<QByteArray>& paths, const QString& base,
                                                          int start)
{
    RenameOutcome outcome;
    const QByteArray localBase = LocalPath::fromText(base);
    int n = start;
    for (const QByteArray& path : paths) {
        // The target lies in the source's own folder: everything before the last '/'.
        const QByteArray folder = path.left(path.lastIndexOf('/'));
        const QByteArray suffix = baseAndSuffix(LocalPath::fileName(path)).second;
        auto targetFor = [&](int number) {
            return folder + '/' + localBase + QByteArray::number(number) + '.' + suffix;
        };
        int error = 0;
        if (!taken(path)) {
            error = ENOENT;
        } else {
            // Example: start 1, base "doc", files a.jpg and b.png with doc1.jpg already present.
            // doc1.jpg is skipped, a becomes doc2.jpg, and b then gets doc3.png.
            QByteArray target = targetFor(n);
            while (taken(target)) {
                target = targetFor(++n);
            }
            if (renameNoReplace(path, target, &error)) {
                outcome.renamed.append({path, target});
            }
        }
        if (error != 0) {
            qCWarning(lcFileList) << "rename failed:" << LocalPath::text(path) << systemReason(error);
            outcome.failed.append({path, systemReason(error)});
        }
        // n advances after every file, renamed or failed, so a failed file still uses up its
        // number.
        ++n;
    }
    return outcome;
}

QList<QByteArray> FileOperations::removeFiles(const QList<QByteArray>& paths)
{
    QList<QByteArray> stayed;
    for (const QByteArray& path : paths) {
        // A file already gone was not deleted by this action: the user is told.
        if (::unlink(path.constData()) != 0) {
            qCWarning(lcFileList) << "delete failed:" << LocalPath::text(path) << systemReason(errno);
            stayed << path;
        }
    }
    return stayed;
}
