#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The file actions of the file list page that change the disk. None of them
// ever replaces an existing file: a taken name makes the next one be tried.
class FileOperations
{
public:
    // The name a file gets in folder: its own, else base(1).suffix, base(2).suffix and so on.
    static QString exportTarget(const QString& folder, const QString& fileName);
    // Copies every file into folder; returns the files that could not be copied.
    // Reads and writes the disk: meant for a worker thread.
    static QStringList exportFiles(const QStringList& paths, const QString& folder);

    // "Start at" as a decimal number; 0 when it is not one.
    static int startNumber(const QString& text);
    // Renames the files in order to base + number + "." + suffix in their own
    // folders, counting from start and skipping taken names; a missing file
    // uses up its number. Returns the renames that were made, as (from, to).
    static QVector<QPair<QString, QString>> renameFiles(const QStringList& paths, const QString& base,
                                                        int start);

    // Removes every existing file for good (no trash); returns the files that stayed.
    static QStringList removeFiles(const QStringList& paths);

private:
    FileOperations() = delete;
};
