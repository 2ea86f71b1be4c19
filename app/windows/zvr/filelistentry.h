#pragma once

#include <QSet>
#include <QString>
#include <QVector>

// One listed file of the scan folder as the lister reads it off the GUI
// thread: everything a row shows, with nothing but the file's metadata read.
// The time and size texts are made from the values when a row is shown.
struct FileListEntry
{
    QString path;        // absolute path
    QString name;        // file name
    qint64 modified = 0; // modification time, milliseconds since the epoch
    QString typeText;    // the desktop's description of the file type
    qint64 size = 0;
};

// One listing of the scan folder.
struct FileListListing
{
    QString folder;
    // Every regular file found, listed or not; the page's item count.
    QSet<QString> fileNames;
    // The files of the listed types, in the order the sort settings give.
    QVector<FileListEntry> entries;
};
