#include "noreplacefile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
constexpr int kPublishAttempts = 100;
// The longest file name, in bytes, that Linux file systems take.
constexpr int kMaxNameBytes = 255;
} // namespace

QString NoReplaceFile::reserveHiddenName(const QString& folder, const QString& baseName,
                                         const QString& suffix)
{
    // Hidden, so the folder watch and the file list never show a file that is still being written.
    // The name is cut so that it stays within the file system's limit on a name, whatever the base.
    const QString rest = QStringLiteral("-XXXXXX.") + suffix;
    const int room = kMaxNameBytes - QFile::encodeName(QStringLiteral(".") + rest).size();
    QString base = baseName;
    while (!base.isEmpty() && QFile::encodeName(base).size() > room) {
        base.chop(base.size() >= 2 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    QTemporaryFile reservation(folder + QStringLiteral("/.") + base + rest);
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
