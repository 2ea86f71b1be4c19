#include "filesystemwatcher.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>

FileSystemWatcher* FileSystemWatcher::m_pInstance = nullptr;

namespace {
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
