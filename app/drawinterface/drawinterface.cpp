#include "drawinterface.h"

#include <QByteArray>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariant>
#include <QVariantList>

DrawInterface::DrawInterface(const QString& service, const QString& path, const QDBusConnection& connection,
                             QObject* parent)
    : QDBusAbstractInterface(service, path, staticInterfaceName(), connection, parent)
{
}

DrawInterface::~DrawInterface() = default;

QDBusPendingReply<> DrawInterface::openFiles(const QList<QString>& filePaths)
{
    // The drawing application takes file names as bytes, so names that are
    // not valid UTF-8 on disk still reach it unchanged.
    QVariantList paths;
    paths.reserve(filePaths.size());
    for (const QString& path : filePaths) {
        paths << QVariant(path.toLocal8Bit());
    }
    const QDBusMessage reply =
        callWithArgumentList(QDBus::Block, QStringLiteral("openFiles"), {QVariant(paths)});
    return QDBusPendingReply<>(QDBusPendingCall::fromCompletedCall(reply));
}
