#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One listed file of the scan folder as the lister reads it off the GUI
// thread: everything a row shows, with nothing but the file's metadata read.
struct FileListEntry
{
    QString path;        // absolute path
    QString name;        // file name
    qint64 modified = 0; // modification time, milliseconds since the epoch
    QString timeText;    // "yyyy-MM-dd hh:mm:ss" of the modification time
    QString typeText;    // the desktop's description of the file type
    qint64 size = 0;
    QString sizeText;
};

// One listing of the scan folder.
struct FileListListing
{
    QString folder;
    // Every regular file found, listed or not; the page's item count.
    QStringList fileNames;
    // The files of the listed types, in the order the sort settings give.
    QVector<FileListEntry> entries;
};
