#include "noreplacefile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
constexpr int kPublishAttempts = 100;
}

QString NoReplaceFile::reserveHiddenName(const QString& folder, const QString& baseName,
                                         const QString& suffix)
{
    // Hidden, so the folder watch and the file list never show a file that is still being written.
    QTemporaryFile reservation(folder + QStringLiteral("/.") + baseName + QStringLiteral("-XXXXXX.") +
                               suffix);
    if (!reservation.open()) {
        qWarning() << "cannot write in" << folder << reservation.errorString();
        return QString();
    }
    const QString name = reservation.fileName();
    reservation.remove();
    return name;
}

bool NoReplaceFile::isTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString NoReplaceFile::publish(const QString& temporaryPath, const std::function<QString()>& freePath)
{
    for (int attempt = 0; attempt < kPublishAttempts; ++attempt) {
        const QString target = freePath();
        // QFile::rename never replaces an existing file.
        if (QFile::rename(temporaryPath, target)) {
            return target;
        }
        if (!isTaken(target)) {
            qWarning() << "cannot move" << temporaryPath << "to" << target;
            return QString();
        }
    }
    return QString();
}
