#pragma once

#include <QByteArray>
#include <QString>

// One file of a scan on its way into the scan folder. The writer fills a
// hidden temporary name, in the scan folder or in a staging folder of its
// own; publish() then moves it to the first free name of the naming rule,
// so a file that exists is never replaced and a half-written file never
// carries a scan's name.
//
// Naming rule: base + "." + suffix; while that is taken, base + "-01." + suffix,
// base + "-02." + suffix and so on (two digits at least).
class ScanOutputFile
{
public:
    ScanOutputFile(const QString& folder, const QString& baseName, const QString& suffix);
    ~ScanOutputFile();
    ScanOutputFile(const ScanOutputFile&) = delete;
    ScanOutputFile& operator=(const ScanOutputFile&) = delete;

    // The first free path of the naming rule in folder, as the folder is now.
    static QString freePath(const QString& folder, const QString& baseName, const QString& suffix);

    // Reserves a unique hidden name with the right suffix in stagingFolder
    // (empty: the scan folder) and leaves it free for the writer, which
    // creates the file itself. False when the folder cannot be written.
    bool reserve(const QString& stagingFolder = QString());
    QString temporaryPath() const { return m_temporaryPath; }

    // Moves the written file to the first free name in the scan folder,
    // taking the next one should a name be taken meanwhile; a file staged on
    // another file system is first copied to a hidden name in the scan folder.
    // False leaves no part of it in the scan folder.
    bool publish();
    QString publishedPath() const { return m_publishedPath; }

    // The last n + 1 bytes of path (all of it when shorter): the ending that
    // chooses the writer of a scan's file.
    static QByteArray ending(const QByteArray& path, int n);

    // Copies or moves an existing file into the scan folder under the first
    // free name of the rule; the published path, or empty on failure.
    static QString keep(const QString& sourcePath, const QString& folder, const QString& baseName,
                        const QString& suffix);

private:
    bool bringIntoFolder();

    QString m_folder;
    QString m_baseName;
    QString m_suffix;
    QString m_temporaryPath;
    QString m_publishedPath;
};
