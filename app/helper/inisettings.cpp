#include "inisettings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
Q_LOGGING_CATEGORY(lcIni, "paginor.settings")

// Two threads that find the same link must not both replace it: the second
// would replace the first one's file, written meanwhile.
QMutex g_linkReplacement;

// A link where one of the program's INI files belongs may point at any file
// of the user's, which a write would overwrite (QSettings writes to a link's
// target). The link itself gives way to a file of the program's own, renamed
// over it; the target stays untouched. The new file starts with what the
// program read through the link, so the values it holds stay (QSettings
// keeps only the entries of it that are INI).
void replaceLink(const QString& filePath)
{
    QMutexLocker lock(&g_linkReplacement);
    if (!QFileInfo(filePath).isSymLink()) {
        return;
    }
    QByteArray read;
    QFile target(filePath);
    if (target.open(QIODevice::ReadOnly)) {
        read = target.readAll();
    }
    QTemporaryFile fresh(filePath + QStringLiteral(".XXXXXX"));
    if (!fresh.open() || fresh.write(read) != read.size() || !fresh.flush()) {
        qCWarning(lcIni) << "the link" << filePath
                         << "could not be replaced by a file of its own:" << fresh.errorString();
        return;
    }
    fresh.close();
    if (std::rename(QFile::encodeName(fresh.fileName()).constData(),
                    QFile::encodeName(filePath).constData()) != 0) {
        qCWarning(lcIni) << "the link" << filePath
                         << "could not be replaced by a file of its own:" << std::strerror(errno);
        return;
    }
    fresh.setAutoRemove(false);
    qCWarning(lcIni) << "the link" << filePath
                     << "was replaced by a file of the program's own; its target stays";
}
} // namespace

void IniSettings::configure(QSettings& settings)
{
    settings.setIniCodec("UTF-8");
}

bool IniSettings::commit(QSettings& settings)
{
    replaceLink(settings.fileName());
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qWarning() << "the settings could not be written to" << settings.fileName()
                   << (settings.status() == QSettings::AccessError ? "(access denied)" : "(format error)");
        return false;
    }
    return true;
}

QString IniSettings::read(const QString& filePath, const QString& group, const QString& key)
{
    QSettings settings(filePath, QSettings::IniFormat);
    configure(settings);
    return settings.value(QStringLiteral("%1/%2").arg(group, key)).toString();
}

void IniSettings::write(const QString& filePath, const QString& group, const QString& key,
                        const QString& value)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QSettings settings(filePath, QSettings::IniFormat);
    configure(settings);
    settings.setValue(QStringLiteral("%1/%2").arg(group, key), value);
    commit(settings);
}

QStringList IniSettings::groups(const QString& filePath)
{
    QSettings settings(filePath, QSettings::IniFormat);
    configure(settings);
    QStringList list = settings.childGroups();
    std::sort(list.begin(), list.end());
    return list;
}

QStringList IniSettings::keys(const QString& filePath, const QString& group)
{
    QSettings settings(filePath, QSettings::IniFormat);
    configure(settings);
    settings.beginGroup(group);
    QStringList list = settings.childKeys();
    std::sort(list.begin(), list.end());
    return list;
}

int IniSettings::toInt(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}
