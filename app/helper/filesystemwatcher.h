#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;

// The process-wide watch of the scan folder. A folder notice only says that
// something changed; comparing the folder's entry names with the snapshot
// taken at the previous notice tells what was created, deleted or renamed.
// Lives on the GUI thread.
class FileSystemWatcher : public QObject
{
    Q_OBJECT

public:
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

public slots:
    void directoryUpdated(const QString& path);
    void fileUpdated(const QString& path);

private:
    explicit FileSystemWatcher(QObject* parent = nullptr);
    static QStringList entryNames(const QString& path);

    static FileSystemWatcher* m_pInstance;
    QFileSystemWatcher* m_pSystemWatcher = nullptr;
    QMap<QString, QStringList> m_currentContentsMap;
};
