#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// The process-wide watch of the scan folder. A folder notice only says that
// something changed; comparing the folder's entry names with the snapshot
// taken at the previous notice tells what was created, deleted or renamed.
// Writes into a file of the folder do not touch the folder itself, so they
// are watched apart: once a file has been left alone for kWriteQuietMs after
// its last write, it is reported as written. Lives on the GUI thread.
class FileSystemWatcher : public QObject
{
    Q_OBJECT

public:
    // How long a file must stay unwritten before its writes count as done: a
    // copy or a download writes in bursts, and each burst is not worth a new
    // look at the file, while a file left alone this long is read again soon enough.
    static constexpr int kWriteQuietMs = 1000;

    static FileSystemWatcher* getInstance();
    static void addWatchPath(QString path);
    static void removeAllWatchPaths();

signals:
    void signalFileCreated(const QString& path, const QString& name);
    void signalFileDeleted(const QString& path, const QString& name);
    void signalFileNameChanged(const QString& path, const QString& oldname, const QString& newname);
    // Every notice of the folder, whatever it changed: also the changes the
    // name comparison cannot tell (names that read alike, contents rewritten).
    void signalFolderChanged(const QString& path);
    // A file of a watched folder was written and has since been left alone
    // for kWriteQuietMs; name is the bare entry name, hidden names included.
    // An empty name: the kernel dropped notices, any file may have been written.
    void signalFileWritten(const QString& path, const QString& name);

public slots:
    void directoryUpdated(const QString& path);
    void fileUpdated(const QString& path);

private:
    explicit FileSystemWatcher(QObject* parent = nullptr);
    static QStringList entryNames(const QString& path);

    void watchWrites(const QString& folder);
    void stopWatchingWrites();
    void readWriteNotices();
    void noteWrite(const QString& folder, const QString& name);
    void reportQuietWrites();

    static FileSystemWatcher* m_pInstance;
    QFileSystemWatcher* m_pSystemWatcher = nullptr;
    QMap<QString, QStringList> m_currentContentsMap;

    struct PendingWrite
    {
        QString folder;
        QString name;
        QElapsedTimer sinceLastWrite;
    };
    // One inotify descriptor watches every watched folder for writes into
    // its files: one watch per folder, however many files it holds.
    int m_writeNoticeFd = -1;
    QSocketNotifier* m_writeNotifier = nullptr;
    QHash<int, QString> m_writeWatches;
    // By the file's path: files written lately, not yet quiet.
    QHash<QString, PendingWrite> m_pendingWrites;
    QTimer* m_quietTimer = nullptr;
};
