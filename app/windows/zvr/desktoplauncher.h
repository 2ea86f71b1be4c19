#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Hands a file or folder to the desktop's default application. Through
// "gio open", which ends with an error when no application takes the file;
// without gio, through QDesktopServices. Never waits for the desktop: the
// outcome comes back as a signal.
class DesktopLauncher : public QObject
{
    Q_OBJECT

public:
    explicit DesktopLauncher(QObject* parent = nullptr);

    // localPath is the path's bytes as the folder lists them.
    void open(const QByteArray& localPath);

signals:
    // Nothing on the desktop opened the path; reason is the opener's own
    // words when it gave any.
    void openFailed(const QByteArray& localPath, const QString& reason);

private:
    void openWithoutGio(const QByteArray& localPath);
};
