#include "filesystemwatcher.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

FileSystemWatcher* FileSystemWatcher::m_pInstance = nullptr;

namespace {
Q_LOGGING_CATEGORY(lcFolderWatch, "paginor.folderwatch")

// A write, and the close after writing (which may follow a write through a
// memory map that gives no write notice of its own).
constexpr uint32_t kWriteEvents = IN_MODIFY | IN_CLOSE_WRITE;

// The names of one list that the other does not hold, in the first list's order.
QStringList missingFrom(const QStringList& names, const QStringList& others)
{
    const QSet<QString> known(others.cbegin(), others.cend());
    QStringList result;
    for (const QString& name : names) {
        if (!known.contains(name)) {
            result << name;
        }
    }
    return result;
}
} // namespace

FileSystemWatcher::FileSystemWatcher(QObject* parent) : QObject(parent)
{
    // The watcher lives as long as the process, like the singleton that holds it.
    m_pSystemWatcher = new QFileSystemWatcher();
    connect(m_pSystemWatcher, &QFileSystemWatcher::directoryChanged, this,
            &FileSystemWatcher::directoryUpdated);
    connect(m_pSystemWatcher, &QFileSystemWatcher::fileChanged, this, &FileSystemWatcher::fileUpdated);

    m_quietTimer = new QTimer(this);
    m_quietTimer->setSingleShot(true);
    connect(m_quietTimer, &QTimer::timeout, this, &FileSystemWatcher::reportQuietWrites);
    m_writeNoticeFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_writeNoticeFd < 0) {
        // Rows then follow the folder's entries only, as before any write was watched.
        qCWarning(lcFolderWatch) << "No watch for writes into files:" << std::strerror(errno);
        return;
    }
    m_writeNotifier = new QSocketNotifier(m_writeNoticeFd, QSocketNotifier::Read, this);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &FileSystemWatcher::readWriteNotices);
}

FileSystemWatcher* FileSystemWatcher::getInstance()
{
    if (m_pInstance == nullptr) {
        m_pInstance = new FileSystemWatcher();
    }
    return m_pInstance;
}

QStringList FileSystemWatcher::entryNames(const QString& path)
{
    // Every snapshot is listed the same way, so two snapshots compare name by name.
    return QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllDirs | QDir::Files, QDir::DirsFirst);
}

void FileSystemWatcher::addWatchPath(QString path)
{
    FileSystemWatcher* self = getInstance();
    qDebug() << QStringLiteral("Add to watch: %1").arg(path);
    self->m_pSystemWatcher->addPath(path);
    if (QFileInfo(path).isDir()) {
        self->m_currentContentsMap[path] = entryNames(path);
        self->watchWrites(path);
    }
}

void FileSystemWatcher::removeAllWatchPaths()
{
    FileSystemWatcher* self = getInstance();
    // removePaths complains about an empty list, so each kind is removed only when present.
    const QStringList files = self->m_pSystemWatcher->files();
    if (!files.isEmpty()) {
        self->m_pSystemWatcher->removePaths(files);
    }
    const QStringList folders = self->m_pSystemWatcher->directories();
    if (!folders.isEmpty()) {
        self->m_pSystemWatcher->removePaths(folders);
    }
    self->stopWatchingWrites();
}

void FileSystemWatcher::directoryUpdated(const QString& path)
{
    const QStringList oldNames = m_currentContentsMap.value(path);
    const QStringList newNames = entryNames(path);
    const QStringList added = missingFrom(newNames, oldNames);
    const QStringList deleted = missingFrom(oldNames, newNames);
    m_currentContentsMap[path] = newNames;

    if (!added.isEmpty() && !deleted.isEmpty()) {
        const int pairs = qMin(added.size(), deleted.size());
        for (int i = 0; i < pairs; ++i) {
            qDebug() << QStringLiteral("File Renamed from %1 to %2").arg(deleted.at(i), added.at(i));
            emit signalFileNameChanged(path, deleted.at(i), added.at(i));
        }
    } else if (!added.isEmpty()) {
        qDebug() << "New Files/Dirs added: " << added;
        for (const QString& name : added) {
            emit signalFileCreated(path, name);
        }
    } else if (!deleted.isEmpty()) {
        qDebug() << "Files/Dirs deleted: " << deleted;
        for (const QString& name : deleted) {
            emit signalFileDeleted(path, name);
        }
    } else {
        qDebug() << "其他变化" << newNames;
    }
    emit signalFolderChanged(path);
}

void FileSystemWatcher::fileUpdated(const QString& path)
{
    const QFileInfo info(path);
    qDebug() << QStringLiteral("The file %1 at path %2 is updated").arg(info.fileName(), info.absolutePath());
}

void FileSystemWatcher::watchWrites(const QString& folder)
{
    if (m_writeNoticeFd < 0) {
        return;
    }
    // Watching the folder, not each file: a folder of thousands of scans
    // costs one of the user's inotify watches, not thousands, and files that
    // come and go need no watch of their own.
    const int watch = ::inotify_add_watch(m_writeNoticeFd, QFile::encodeName(folder).constData(),
                                          kWriteEvents | IN_ONLYDIR);
    if (watch < 0) {
        qCWarning(lcFolderWatch) << "No watch for writes into" << folder << std::strerror(errno);
        return;
    }
    m_writeWatches.insert(watch, folder);
}

void FileSystemWatcher::stopWatchingWrites()
{
    for (auto it = m_writeWatches.cbegin(); it != m_writeWatches.cend(); ++it) {
        ::inotify_rm_watch(m_writeNoticeFd, it.key());
    }
    m_writeWatches.clear();
    // Notices already queued for a removed watch are dropped when read.
    m_pendingWrites.clear();
    m_quietTimer->stop();
}

void FileSystemWatcher::readWriteNotices()
{
    // Large enough for many notices at once; the kernel never splits one.
    alignas(struct inotify_event) char buffer[16 * (sizeof(struct inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t length = ::read(m_writeNoticeFd, buffer, sizeof buffer);
        if (length <= 0) {
            // EAGAIN: all read. Anything else leaves the notifier to call again.
            return;
        }
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(at);
            at += sizeof(struct inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                for (const QString& folder : qAsConst(m_writeWatches)) {
                    noteWrite(folder, QString());
                }
                continue;
            }
            const auto watch = m_writeWatches.constFind(event->wd);
            if (watch == m_writeWatches.constEnd()) {
                continue;
            }
            if (event->mask & IN_IGNORED) {
                // The folder went away; its watch is gone with it.
                m_writeWatches.erase(watch);
                continue;
            }
            // Notices of the folder itself carry no name.
            if (event->len > 0 && (event->mask & kWriteEvents) != 0) {
                noteWrite(watch.value(), QFile::decodeName(event->name));
            }
        }
    }
}

void FileSystemWatcher::noteWrite(const QString& folder, const QString& name)
{
    PendingWrite& pending = m_pendingWrites[folder + QLatin1Char('/') + name];
    pending.folder = folder;
    pending.name = name;
    pending.sinceLastWrite.start();
    if (!m_quietTimer->isActive()) {
        m_quietTimer->start(kWriteQuietMs);
    }
}

void FileSystemWatcher::reportQuietWrites()
{
    // One timer serves every file being written: it reports the files that
    // have been quiet long enough and waits again for the first of the others.
    QVector<PendingWrite> quiet;
    qint64 nextDue = kWriteQuietMs;
    for (auto it = m_pendingWrites.begin(); it != m_pendingWrites.end();) {
        const qint64 left = kWriteQuietMs - it->sinceLastWrite.elapsed();
        if (left <= 0) {
            quiet << it.value();
            it = m_pendingWrites.erase(it);
        } else {
            nextDue = qMin(nextDue, left);
            ++it;
        }
    }
    if (!m_pendingWrites.isEmpty()) {
        m_quietTimer->start(int(nextDue));
    }
    for (const PendingWrite& file : qAsConst(quiet)) {
        qCDebug(lcFolderWatch) << "Written:" << file.folder << file.name;
        emit signalFileWritten(file.folder, file.name);
    }
}
