#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

// The file actions of the file list page that change the disk. None of them
// ever replaces an existing file: a taken name makes the next one be tried.
// Paths are the bytes the folder lists (see LocalPath), so each action hits
// exactly the file its row shows.
class FileOperations
{
public:
    // One file an action left as it was, and why, in the system's words.
    struct Failure
    {
        QByteArray path;
        QString reason;
    };
    struct RenameOutcome
    {
        QVector<QPair<QByteArray, QByteArray>> renamed; // (from, to)
        QVector<Failure> failed;
    };

    // The name a file gets in folder: its own, else base(1).suffix, base(2).suffix and so on.
    static QByteArray exportTarget(const QByteArray& folder, const QByteArray& fileName);
    // Copies every file into folder; returns the files that could not be copied.
    // Reads and writes the disk: meant for a worker thread.
    static QList<QByteArray> exportFiles(const QList<QByteArray>& paths, const QByteArray& folder);

    // "Start at" as a decimal number; 0 when it is not one.
    static int startNumber(const QString& text);
    // Renames the files in order to base + number + "." + suffix in their own
    // folders, counting from start and skipping taken names; a file that
    // fails (a missing one too) uses up its number.
    static RenameOutcome renameFiles(const QList<QByteArray>& paths, const QString& base, int start);

    // Removes every file for good (no trash); returns the files that stayed or
    // were not there.
    static QList<QByteArray> removeFiles(const QList<QByteArray>& paths);

private:
    FileOperations() = delete;
};
