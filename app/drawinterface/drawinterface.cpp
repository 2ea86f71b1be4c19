#include "drawinterface.h"

#include <QVariant>
#include <QVariantList>

DrawInterface::DrawInterface(const QString& service, const QString& path, const QDBusConnection& connection,
                             QObject* parent)
    : QDBusAbstractInterface(service, path, staticInterfaceName(), connection, parent)
{
}

DrawInterface::~DrawInterface() = default;

QDBusPendingReply<> DrawInterface::openFiles(const QList<QByteArray>& filePaths)
{
    // The drawing application takes file names as bytes, so names that are
    // not valid UTF-8 on disk still reach it unchanged.
    QVariantList paths;
    paths.reserve(filePaths.size());
    for (const QByteArray& path : filePaths) {
        paths << QVariant(path);
    }
    // Never a blocking call: a drawing application that is slow to start or
    // hangs must not hold the window.
    return asyncCallWithArgumentList(QStringLiteral("openFiles"), {QVariant(paths)});
}
