#include "helper/localpath.h"

#include <QFile>

QString LocalPath::text(const QByteArray& path)
{
    return QFile::decodeName(path);
}

QByteArray LocalPath::fromText(const QString& path)
{
    return QFile::encodeName(path);
}

bool LocalPath::isExactText(const QByteArray& path)
{
    // False when decoding turns some bytes into U+FFFD and encoding then gives other bytes.
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

QUrl LocalPath::url(const QByteArray& path)
{
    if (isExactText(path)) {
        return QUrl::fromLocalFile(text(path));
    }
    // The percent-encoded bytes are the path's own; '/' stays as the separator.
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + path.toPercentEncoding("/"), QUrl::StrictMode);
}

QString LocalPath::argument(const QByteArray& path)
{
    return isExactText(path) ? text(path) : QString::fromLatin1(url(path).toEncoded());
}

QByteArray LocalPath::fileName(const QByteArray& path)
{
    // Without '/', lastIndexOf gives -1 and the whole path is returned; a trailing '/' gives an
    // empty name.
    return path.mid(path.lastIndexOf('/') + 1);
}
