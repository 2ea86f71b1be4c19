#pragma once

#include <QByteArray>
#include <QList>

#include <algorithm>

#include <dirent.h>

namespace paginortest {

// The names in a folder as the directory lists them, byte for byte (so a name
// that is not valid text is told from its look-alike), hidden ones included,
// sorted; empty when the folder cannot be read.
inline QList<QByteArray> rawEntries(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") {
                names << name;
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace paginortest
