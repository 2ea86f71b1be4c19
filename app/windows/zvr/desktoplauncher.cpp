/*
 * Opens a local path with the desktop's default application through gio when gio is on PATH, and
 * through QDesktopServices when gio is absent or fails to start. Each gio process is a child of
 * the launcher and is deleted once it ends; any failure is reported through openFailed, with gio's
 * stderr as the reason.
 */
#include "desktoplauncher.h"

#include "filelistlogging.h"
#include "helper/localpath.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace {
const QString kGio = QStringLiteral("gio");
} // namespace

DesktopLauncher::DesktopLauncher(QObject* parent) : QObject(parent) {}

void DesktopLauncher::open(const QByteArray& localPath)
{
    if (QStandardPaths::findExecutable(kGio).isEmpty()) {
        openWithoutGio(localPath);
        return;
    }
    auto* process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this,
            [this, process, localPath](QProcess::ProcessError error) {
                // Only FailedToStart falls back here; a gio that started but failed is reported by
                // the finished handler instead.
                if (error == QProcess::FailedToStart) {
                    process->deleteLater();
                    openWithoutGio(localPath);
                }
            });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process, localPath](int exitCode, QProcess::ExitStatus status) {
                process->deleteLater();
                if (status == QProcess::NormalExit && exitCode == 0) {
                    return;
                }
                // deleteLater keeps the process alive until the event loop runs again, so its
                // stderr can still be read here.
                const QString reason = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
                qCWarning(lcFileList) << "gio open failed:" << LocalPath::text(localPath) << reason;
                emit openFailed(localPath, reason);
            });
    // One argument, never a shell: any name goes through as it is.
    process->start(kGio, {QStringLiteral("open"), LocalPath::argument(localPath)});
}

void DesktopLauncher::openWithoutGio(const QByteArray& localPath)
{
    if (!QDesktopServices::openUrl(LocalPath::url(localPath))) {
        qCWarning(lcFileList) << "no application opened" << LocalPath::text(localPath);
        emit openFailed(localPath, QString());
    }
}
