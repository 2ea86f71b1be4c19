#pragma once

#include "filelistentry.h"

#include <QIcon>
#include <QStandardItem>

// One cell of a file list row. The texts, the sort keys and the file's
// records are answered from the listed entry instead of being stored role by
// role, so thousands of rows cost one small object per cell, and the time and
// size texts are only made for the cells that are shown. Other roles (the
// thumbnail, above all) are kept by QStandardItem as usual.
class FileListItem : public QStandardItem
{
public:
    FileListItem(const FileListEntry& entry, int column, const QIcon& typeIcon = QIcon());

    int type() const override;
    QVariant data(int role = Qt::UserRole + 1) const override;

    const FileListEntry& entry() const;
    // Takes the file's new state (and type icon) and tells the views.
    void setEntry(const FileListEntry& entry, const QIcon& typeIcon);

    // Whether a thumbnail (or the picture given for a file without one) is set.
    bool hasThumbnail() const;
    // The type icon shows again; the row is asked for anew when in sight.
    void clearThumbnail();

    // "yyyy-MM-dd hh:mm:ss" of a modification time in local time.
    static QString timeText(qint64 modifiedMs);

private:
    FileListEntry m_entry;
    int m_column;
    // Shown until a thumbnail is set, and again once it is cleared.
    QIcon m_typeIcon;
};
