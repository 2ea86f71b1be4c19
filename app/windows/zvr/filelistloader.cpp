#include "filelistloader.h"

#include "helper/temporaryleftovers.h"

#include <lfileiconprovider.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace {
const char* const kListedSuffixes[] = {".jpg", ".png", ".bmp", ".tif", ".pdf", ".ofd", ".jpeg", ".tiff"};

// The suffix as QFileInfo gives it: what follows the last dot of the name.
QStringRef suffixOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringRef() : name.midRef(dot + 1);
}

// Type descriptions depend only on the suffix. They are kept for the
// process: a folder of thousands of scans, and every listing after the
// first, asks the MIME database a handful of times at most.
QString typeTextOf(const QString& suffix, const QString& path)
{
    static QMutex mutex;
    static QHash<QString, QString> texts;
    const QMutexLocker lock(&mutex);
    auto it = texts.constFind(suffix);
    if (it == texts.constEnd()) {
        it = texts.insert(suffix, LFileIconProvider().type(QFileInfo(path)));
    }
    return it.value();
}

class TypeTexts
{
public:
    QString text(const QString& path, const QString& name)
    {
        // A scan folder mostly holds one type: the suffix of the file before
        // is checked first, without making a string of this one's.
        const QStringRef suffix = suffixOf(name);
        if (m_known && suffix == m_lastSuffix) {
            return m_lastText;
        }
        m_known = true;
        m_lastSuffix = suffix.toString();
        m_lastText = typeTextOf(m_lastSuffix, path);
        return m_lastText;
    }

private:
    bool m_known = false;
    QString m_lastSuffix;
    QString m_lastText;
};

// One regular file of the folder with what a single lstat told of it.
struct FoundFile
{
    QByteArray localName;
    QString name;
    quint64 inode = 0;
    qint64 modified = 0;
    qint64 size = 0;
};

qint64 modifiedMs(const struct stat& status)
{
    return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

// The folder's regular files (hidden included; links, sub-folders, special
// files and the program's own temporary files left out) from one pass over the directory, one lstat each:
// QDir would build a QFileInfo per entry and stat again for times and sizes.
QVector<FoundFile> readFolder(const QString& folderPath)
{
    QVector<FoundFile> found;
    if (folderPath.isEmpty()) {
        return found;
    }
    DIR* dir = ::opendir(QFile::encodeName(folderPath).constData());
    if (dir == nullptr) {
        return found;
    }
    const int folderFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) {
            continue;
        }
        struct stat status;
        if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            continue;
        }
        FoundFile file;
        file.localName = QByteArray(entry->d_name);
        file.name = QFile::decodeName(file.localName);
        if (TemporaryLeftovers::isOwnTemporaryName(file.name)) {
            continue;
        }
        file.inode = quint64(status.st_ino);
        file.modified = modifiedMs(status);
        file.size = qint64(status.st_size);
        found.append(file);
    }
    ::closedir(dir);
    return found;
}

// QDir's order for the flags sortFlags gives: the key first, the name on a tie.
void sortFound(QVector<FoundFile>& files, QDir::SortFlags flags)
{
    const QDir::SortFlags key = flags & (QDir::SortByMask | QDir::Type);
    const bool reversed = flags.testFlag(QDir::Reversed);
    std::sort(files.begin(), files.end(), [key, reversed](const FoundFile& a, const FoundFile& b) {
        qint64 r = 0;
        if (key == QDir::Time) {
            r = b.modified - a.modified;
        } else if (key == QDir::Size) {
            r = b.size - a.size;
        } else if (key == QDir::Type) {
            r = suffixOf(a.name).compare(suffixOf(b.name));
        }
        if (r == 0) {
            r = a.name.compare(b.name);
        }
        if (r == 0) {
            // Two names that show alike keep one order all the same.
            r = a.localName.compare(b.localName);
        }
        return reversed ? r > 0 : r < 0;
    });
}

QString absoluteFolder(const QString& folderPath)
{
    const QString folder = QDir(folderPath).absolutePath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QVector<FoundFile> listFound(const QString& folderPath, int sort, int sortType)
{
    QVector<FoundFile> files = readFolder(folderPath);
    sortFound(files, FileListLoader::sortFlags(sort, sortType));
    return files;
}
} // namespace

QDir::SortFlags FileListLoader::sortFlags(int sort, int sortType)
{
    // QDir sorts time and size from the newest and largest, so "ascending"
    // needs the reversed flag there, and the reverse elsewhere.
    const bool ascending = sortType == 0;
    switch (sort) {
    case 1:
        return ascending ? QDir::SortFlags(QDir::Type) : QDir::Type | QDir::Reversed;
    case 2:
        return ascending ? QDir::Time | QDir::Reversed : QDir::SortFlags(QDir::Time);
    case 3:
        return ascending ? QDir::Size | QDir::Reversed : QDir::SortFlags(QDir::Size);
    default:
        return ascending ? QDir::SortFlags(QDir::Name) : QDir::Name | QDir::Reversed;
    }
}

QStringList FileListLoader::listFolder(const QString& folderPath, int sort, int sortType)
{
    const QVector<FoundFile> files = listFound(folderPath, sort, sortType);
    const QString folder = absoluteFolder(folderPath);
    QStringList paths;
    paths.reserve(files.size());
    for (const FoundFile& file : files) {
        paths << folder + file.name;
    }
    return paths;
}

void FileListLoader::prepareTypes()
{
    TypeTexts types;
    for (const char* suffix : kListedSuffixes) {
        const QString name = QStringLiteral("scan") + QLatin1String(suffix);
        types.text(name, name);
    }
}

bool FileListLoader::isListedPath(const QString& path)
{
    // A file still being written, or left by a run that was killed, is none of the user's.
    if (TemporaryLeftovers::isOwnTemporaryName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1))) {
        return false;
    }
    // Cameras, phones and other programs write IMG_0001.JPG or scan.TIFF as
    // often as the lower-case forms.
    for (const char* suffix : kListedSuffixes) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

FileListListing FileListLoader::load(const QString& folderPath, int sort, int sortType)
{
    FileListListing listing;
    listing.folder = folderPath;
    const QVector<FoundFile> files = listFound(folderPath, sort, sortType);
    const QString folder = absoluteFolder(folderPath);
    const QByteArray localFolder = QFile::encodeName(folder);
    TypeTexts types;
    listing.entries.reserve(files.size());
    for (const FoundFile& file : files) {
        FileListEntry entry;
        entry.path = folder + file.name;
        if (!isListedPath(entry.path)) {
            continue;
        }
        entry.name = file.name;
        entry.localName = file.localName;
        entry.localPath = localFolder + file.localName;
        entry.inode = file.inode;
        entry.typeText = types.text(entry.path, entry.name);
        entry.modified = file.modified;
        entry.size = file.size;
        listing.entries << entry;
    }
    return listing;
}
