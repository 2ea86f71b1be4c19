#pragma once

#include <QByteArray>
#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusPendingReply>
#include <QList>
#include <QString>

// Client side of the desktop's drawing application on the session bus: hands
// it the files the user wants to edit.
class DrawInterface : public QDBusAbstractInterface
{
    Q_OBJECT

public:
    static inline const char* staticInterfaceName() { return "com.lumetra.Draw"; }

    DrawInterface(const QString& service, const QString& path, const QDBusConnection& connection,
                  QObject* parent = nullptr);
    ~DrawInterface() override;

public slots:
    // Sends the paths as one array of variants, each holding the path's bytes
    // as the folder lists them. Returns at once; the reply (or the error, the
    // time-out included) arrives later through the pending reply.
    QDBusPendingReply<> openFiles(const QList<QByteArray>& filePaths);
};
