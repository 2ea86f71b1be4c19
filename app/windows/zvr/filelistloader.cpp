#include "filelistloader.h"

#include "filelistform_zvr.h"

#include <lfileiconprovider.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace {
// "yyyy-MM-dd hh:mm:ss" in local time. QDateTime converts to local time
// through tzset() at every step, which thousands of scans would feel.
QString timeText(time_t seconds)
{
    struct tm local;
    if (localtime_r(&seconds, &local) == nullptr) {
        return QString();
    }
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return QString::fromLatin1(text, length);
}

// Type descriptions depend only on the suffix, so a folder of thousands of
// scans asks the MIME database a handful of times.
class TypeTexts
{
public:
    QString text(const QFileInfo& info)
    {
        const QString suffix = info.suffix();
        auto it = m_texts.constFind(suffix);
        if (it == m_texts.constEnd()) {
            it = m_texts.insert(suffix, m_provider.type(info));
        }
        return it.value();
    }

private:
    LFileIconProvider m_provider;
    QHash<QString, QString> m_texts;
};

FileListEntry entryOf(const QFileInfo& info, TypeTexts& types)
{
    FileListEntry entry;
    entry.path = info.absoluteFilePath();
    entry.name = info.fileName();
    entry.typeText = types.text(info);
    // One lstat gives the size and the time; the row shows the file as the listing found it.
    struct stat status;
    if (::lstat(QFile::encodeName(entry.path).constData(), &status) == 0) {
        entry.size = qint64(status.st_size);
        entry.modified = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
        entry.timeText = timeText(status.st_mtim.tv_sec);
    }
    entry.sizeText =
        FileListForm_ZVR::readableFilesize(static_cast<unsigned long long>(qMax<qint64>(0, entry.size)));
    return entry;
}

QFileInfoList listInfos(const QString& folderPath, int sort, int sortType)
{
    if (folderPath.isEmpty()) {
        return {};
    }
    return QDir(folderPath)
        .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       FileListLoader::sortFlags(sort, sortType));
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
    QStringList paths;
    const QFileInfoList infos = listInfos(folderPath, sort, sortType);
    paths.reserve(infos.size());
    for (const QFileInfo& info : infos) {
        paths << info.absoluteFilePath();
    }
    return paths;
}

bool FileListLoader::isListedPath(const QString& path)
{
    static const char* const suffixes[] = {".jpg", ".png", ".bmp", ".tif", ".pdf", ".ofd", ".jpeg", ".tiff"};
    for (const char* suffix : suffixes) {
        if (path.endsWith(QLatin1String(suffix), Qt::CaseSensitive)) {
            return true;
        }
    }
    return false;
}

FileListEntry FileListLoader::readEntry(const QString& path)
{
    TypeTexts types;
    return entryOf(QFileInfo(path), types);
}

FileListListing FileListLoader::load(const QString& folderPath, int sort, int sortType)
{
    FileListListing listing;
    listing.folder = folderPath;
    TypeTexts types;
    // One directory read gives the names, the order and every row's metadata.
    const QFileInfoList infos = listInfos(folderPath, sort, sortType);
    listing.fileNames.reserve(infos.size());
    listing.entries.reserve(infos.size());
    for (const QFileInfo& info : infos) {
        listing.fileNames << info.fileName();
        if (isListedPath(info.filePath())) {
            listing.entries << entryOf(info, types);
        }
    }
    return listing;
}
