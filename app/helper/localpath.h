#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// A file's path as the bytes the folder lists. Names that are not valid in
// the local encoding would turn into other names (and other files) through a
// QString; these are kept as bytes for every use, and only shown as text.
class LocalPath
{
public:
    // The path as the user reads it; bytes the encoding cannot show appear as U+FFFD.
    static QString text(const QByteArray& path);
    static QByteArray fromText(const QString& path);
    // Whether text() gives back exactly these bytes through QFile::encodeName.
    static bool isExactText(const QByteArray& path);
    // The file:// URL of the path, every byte of it kept.
    static QUrl url(const QByteArray& path);
    // The path for a command line: the path itself, or its file:// URL when
    // the path cannot be passed as text unchanged.
    static QString argument(const QByteArray& path);
    // The last part of the path.
    static QByteArray fileName(const QByteArray& path);

private:
    LocalPath() = delete;
};
