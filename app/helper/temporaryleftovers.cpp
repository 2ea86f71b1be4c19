/*
 * Deletes the files and folders that a killed run left behind, matched by exact name patterns.
 * removeFrom() searches each given folder for hidden temporary files, and the temporary folder for
 * private scan folders. It checks each entry with lstat, so links are never followed.
 * removeAtStart() runs that once on a pool thread for the program's own folders.
 */
#include "temporaryleftovers.h"

#include "helper/globalhelper.h"
#include "scan/scannertmpfolder.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QRunnable>
#include <QThreadPool>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcLeftovers, "paginor.leftovers")

// A page's stamp (yyyyMMddhhmmsszzz), with "(n)" for the n-th document cut
// from it, then the six characters a QTemporaryFile puts for "XXXXXX".
const QRegularExpression
    kFileName(QStringLiteral("^\\.\\d{17}(\\(\\d+\\))?-[A-Za-z0-9]{6}\\.(jpg|png|bmp|tif|pdf|ofd)$"));
const QRegularExpression kFolderName(QStringLiteral("^paginor-scan-[A-Za-z0-9]{6}$"));

// lstat describes a link itself, not its target, so a symlink fails the S_ISREG and S_ISDIR tests
// below.
bool lstatOf(const QString& path, struct stat& status)
{
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Lists every entry, including "." and "..", which the name patterns reject; a folder that cannot
// be opened yields an empty list.
QStringList namesIn(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    return names;
}
} // namespace

bool TemporaryLeftovers::isOwnTemporaryName(const QString& fileName)
{
    // The dot test rejects most names, such as "scan.jpg", before the regular expression runs.
    return fileName.startsWith(QLatin1Char('.')) && kFileName.match(fileName).hasMatch();
}

bool TemporaryLeftovers::isOwnTemporaryFolderName(const QString& folderName)
{
    return kFolderName.match(folderName).hasMatch();
}

int TemporaryLeftovers::removeFrom(const QStringList& folders, const QString& temporaryFolder)
{
    int removed = 0;
    for (const QString& folder : folders) {
        if (folder.isEmpty()) {
            continue;
        }
        for (const QString& name : namesIn(folder)) {
            const QString path = QDir(folder).filePath(name);
            struct stat status;
            // A file counts only once its removal succeeds; a failed remove is neither logged nor
            // counted.
            if (isOwnTemporaryName(name) && lstatOf(path, status) && S_ISREG(status.st_mode) &&
                QFile::remove(path)) {
                qCDebug(lcLeftovers) << "removed the leftover" << path;
                ++removed;
            }
        }
    }
    if (temporaryFolder.isEmpty()) {
        return removed;
    }
    for (const QString& name : namesIn(temporaryFolder)) {
        const QString path = QDir(temporaryFolder).filePath(name);
        struct stat status;
        // The temporary folder is shared: another user's folders are not ours.
        if (isOwnTemporaryFolderName(name) && lstatOf(path, status) && S_ISDIR(status.st_mode) &&
            status.st_uid == ::getuid() && QDir(path).removeRecursively()) {
            qCDebug(lcLeftovers) << "removed the leftover folder" << path;
            ++removed;
        }
    }
    return removed;
}

void TemporaryLeftovers::removeAtStart()
{
    // The call returns at once, so start-up does not wait for the removal.
    QThreadPool::globalInstance()->start(QRunnable::create([]() {
        const int removed =
            removeFrom({GlobalHelper::getScanFolder(), ScannerTmpFolder::path()}, QDir::tempPath());
        qCDebug(lcLeftovers) << "leftovers of an earlier run removed:" << removed;
    }));
}
