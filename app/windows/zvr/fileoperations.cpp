#include "fileoperations.h"

#include "filelistlogging.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The text after the last "." of a name, and the name without every "." + suffix.
QPair<QString, QString> baseAndSuffix(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot >= 0 ? fileName.mid(dot + 1) : QString();
    QString base = fileName;
    if (dot >= 0) {
        base.remove(QLatin1Char('.') + suffix, Qt::CaseSensitive);
    }
    return {base.trimmed(), suffix};
}

bool taken(const QString& path)
{
    // A dangling link is a taken name too.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}
} // namespace

QString FileOperations::exportTarget(const QString& folder, const QString& fileName)
{
    const auto [base, suffix] = baseAndSuffix(fileName);
    QString target = folder + QLatin1Char('/') + fileName;
    for (int n = 1; taken(target); ++n) {
        target = folder + QLatin1Char('/') + base + QLatin1Char('(') + QString::number(n) +
                 QStringLiteral(").") + suffix;
    }
    return target;
}

QStringList FileOperations::exportFiles(const QStringList& paths, const QString& folder)
{
    QStringList failed;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        bool copied = false;
        // QFile::copy never overwrites; a name taken between the test and the
        // copy just moves on to the next free name.
        for (int attempt = 0; attempt < 100 && !copied; ++attempt) {
            const QString target = exportTarget(folder, name);
            copied = QFile::copy(path, target);
            if (!copied && !taken(target)) {
                break;
            }
        }
        if (!copied) {
            qCWarning(lcFileList) << "export failed:" << path << "into" << folder;
            failed << path;
        }
    }
    return failed;
}

int FileOperations::startNumber(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

QVector<QPair<QString, QString>> FileOperations::renameFiles(const QStringList& paths, const QString& base,
                                                             int start)
{
    QVector<QPair<QString, QString>> done;
    int n = start;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.exists()) {
            const QString folder = info.absolutePath();
            const QString suffix = baseAndSuffix(info.fileName()).second;
            auto targetFor = [&](int number) {
                return folder + QLatin1Char('/') + base + QString::number(number) + QLatin1Char('.') + suffix;
            };
            QString target = targetFor(n);
            while (taken(target)) {
                target = targetFor(++n);
            }
            // QFile::rename refuses to replace an existing file.
            if (QFile::rename(path, target)) {
                done.append({path, target});
            } else {
                qCWarning(lcFileList) << "rename failed:" << path << "to" << target;
            }
        }
        ++n;
    }
    return done;
}

QStringList FileOperations::removeFiles(const QStringList& paths)
{
    QStringList stayed;
    for (const QString& path : paths) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            qCWarning(lcFileList) << "delete failed:" << path;
            stayed << path;
        }
    }
    return stayed;
}
