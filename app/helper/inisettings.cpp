#include "inisettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

void IniSettings::configure(QSettings& settings)
{
    settings.setIniCodec("UTF-8");
}

bool IniSettings::commit(QSettings& settings)
{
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
