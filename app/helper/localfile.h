#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// A file opened for reading by its path's bytes, as the folder lists them,
// for readers that only take a path as text (poppler, Qt's image classes, the
// codecs): they open path(), the kernel's name for this very file, so a name
// that is not valid in the local encoding can neither turn into another
// file's name nor go missing. The file stays open, and path() valid, while the
// instance lives; one instance serves one thread.
class LocalFile
{
public:
    explicit LocalFile(const QByteArray& localPath);
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    // False when the path names nothing or a file that cannot be read.
    bool isOpen() const { return m_file.isOpen(); }
    // The size when the file was opened (0 for a pipe); -1 when it is not open.
    qint64 size() const { return m_size; }
    // A path that opens this file, as text and as bytes; empty when it is not open.
    QString path() const { return QString::fromLatin1(m_path); }
    QByteArray pathBytes() const { return m_path; }
    // The next count bytes, left to be read.
    QByteArray peek(int count) { return m_file.peek(count); }
    // The rest of the file.
    QByteArray readAll() { return m_file.readAll(); }

private:
    QFile m_file;
    qint64 m_size = -1;
    QByteArray m_path;
};
