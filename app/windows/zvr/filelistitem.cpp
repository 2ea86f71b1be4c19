/*
 * Answers each cell of a file list row from its FileListEntry by switching on the cell's column
 * and the role asked, so texts and sort keys are made only when a view or the sorting proxy asks.
 * Column 0 also gives the name, both paths and a PicListItemData record, and shows a stored
 * thumbnail or else the type icon. setEntry swaps the entry and icon and tells the model, while
 * clearThumbnail drops a stored decoration so the type icon shows again. Roles not handled here
 * fall through to what QStandardItem stores.
 */
#include "filelistitem.h"

#include "filelistform_zvr.h"
#include "listview/listviewitemdata.h"

#include <cstdio>
#include <ctime>

FileListItem::FileListItem(const FileListEntry& entry, int column, const QIcon& typeIcon)
    : m_entry(entry), m_column(column), m_typeIcon(typeIcon)
{
}

int FileListItem::type() const
{
    // Gives these cells a type of their own, apart from a plain QStandardItem::UserType item.
    return QStandardItem::UserType + 1;
}

const FileListEntry& FileListItem::entry() const
{
    return m_entry;
}

void FileListItem::setEntry(const FileListEntry& entry, const QIcon& typeIcon)
{
    m_entry = entry;
    m_typeIcon = typeIcon;
    // data() reads m_entry rather than stored roles, so views only repaint after this notice.
    emitDataChanged();
}

bool FileListItem::hasThumbnail() const
{
    // Reads the base storage directly, because this class's data() would answer with the type icon
    // and make every name cell look thumbnailed.
    return QStandardItem::data(Qt::DecorationRole).isValid();
}

void FileListItem::clearThumbnail()
{
    if (hasThumbnail()) {
        setData(QVariant(), Qt::DecorationRole);
    }
}

QString FileListItem::timeText(qint64 modifiedMs)
{
    // QDateTime converts to local time through tzset() at every step, which a
    // table scrolled through thousands of scans would feel.
    const time_t seconds = time_t(modifiedMs / 1000);
    struct tm local;
    // A time that cannot be converted gives an empty text; 1700000000123 ms becomes 1700000000 s,
    // dropping the milliseconds.
    if (localtime_r(&seconds, &local) == nullptr) {
        return QString();
    }
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // snprintf's return value is the length, and every character written is ASCII.
    return QString::fromLatin1(text, length);
}

QVariant FileListItem::data(int role) const
{
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    switch (m_column) {
    case FileListForm_ZVR::NameColumn:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole:
        case FileListForm_ZVR::NameRole:
        case FileListForm_ZVR::SortRole:
            return m_entry.name;
        case FileListForm_ZVR::PathRole:
            return m_entry.path;
        case FileListForm_ZVR::LocalPathRole:
            return m_entry.localPath;
        case FileListForm_ZVR::ItemDataRole: {
            PicListItemData record;
            record.picPath = m_entry.path;
            record.picName = m_entry.name;
            return QVariant::fromValue(record);
        }
        case Qt::DecorationRole: {
            const QVariant stored = QStandardItem::data(role);
            // A stored thumbnail wins; without one the type icon stands in.
            return stored.isValid() ? stored : QVariant(m_typeIcon);
        }
        default:
            break;
        }
        break;
    case FileListForm_ZVR::TimeColumn:
        if (text) {
            return timeText(m_entry.modified);
        }
        if (role == FileListForm_ZVR::SortRole) {
            return m_entry.modified;
        }
        break;
    case FileListForm_ZVR::TypeColumn:
        if (text || role == FileListForm_ZVR::SortRole) {
            return m_entry.typeText;
        }
        break;
    case FileListForm_ZVR::SizeColumn:
        if (text) {
            // A negative size is clamped to 0 before the unsigned cast, so -1 does not wrap to
            // 2^64-1.
            return FileListForm_ZVR::readableFilesize(
                static_cast<unsigned long long>(qMax<qint64>(0, m_entry.size)));
        }
        if (role == FileListForm_ZVR::SortRole) {
            return m_entry.size;
        }
        break;
    default:
        break;
    }
    // Roles not answered from the entry come from QStandardItem's own storage.
    return QStandardItem::data(role);
}
