#pragma once

#include "filelistentry.h"

#include <QDir>
#include <QString>
#include <QStringList>

// Lists the scan folder for the file list page. Every function reads the
// disk and is meant for a worker thread (the page runs load() through
// QtConcurrent); none touches a widget, an icon or a pixmap.
class FileListLoader
{
public:
    // "sort" and "sortType" of the settings: 1 type, 2 time, 3 size, anything else name;
    // 0 ascending, anything else descending.
    static QDir::SortFlags sortFlags(int sort, int sortType);
    // The absolute path of every regular file (hidden included, links and
    // sub-folders left out), in the order of the sort settings.
    static QStringList listFolder(const QString& folderPath, int sort, int sortType);
    // Only these suffixes are listed, in any case; the program's own
    // temporary files never are.
    static bool isListedPath(const QString& path);
    // Looks up the type descriptions of the listed suffixes once for the
    // process, so that the first listing does not wait for the MIME database.
    static void prepareTypes();
    static FileListListing load(const QString& folderPath, int sort, int sortType);

private:
    FileListLoader() = delete;
};
