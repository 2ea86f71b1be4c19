#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One listed file of the scan folder as the lister reads it off the GUI
// thread: everything a row shows, with nothing but the file's metadata read.
// The time and size texts are made from the values when a row is shown.
struct FileListEntry
{
    QString path;         // absolute path, as shown
    QString name;         // file name, as shown
    QByteArray localPath; // the absolute path's bytes, as the folder lists them
    QByteArray localName; // the file name's bytes; what tells two rows apart
    quint64 inode = 0;    // with the time and size, tells whether a row still shows the same file
    qint64 modified = 0;  // modification time, milliseconds since the epoch
    QString typeText;     // the desktop's description of the file type
    qint64 size = 0;

    // The same file, unchanged: a thumbnail made of one still shows the other.
    bool sameFile(const FileListEntry& other) const
    {
        return localPath == other.localPath && inode == other.inode && modified == other.modified &&
               size == other.size;
    }
};

// One listing of the scan folder.
struct FileListListing
{
    QString folder;
    // The files of the listed types, in the order the sort settings give;
    // they are the rows, and their number is the page's item count.
    QVector<FileListEntry> entries;
};
