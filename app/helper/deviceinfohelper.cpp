/*
 * Reads and writes the device store and the per-device parameter files through IniSettings, each
 * QSettings opened in INI format and passed to IniSettings::configure before any value is read or
 * set. Asking for a path creates its folder under Documents, so callers can write at once.
 * getDeviceListInfo turns every group but "default" into a DeviceInfoData, choosing a locale's
 * name for type 1 devices; the lookups walk the groups the same way and answer the first match or
 * an empty string. Nothing is kept between calls.
 */
#include "deviceinfohelper.h"

#include "helper/globalhelper.h"
#include "helper/inisettings.h"

#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Skipped by the listing and the lookups and left out of the count for new group names, yet
// setAllDeviceIsNoCollec still writes its status and index.
const QString kDefaultGroup = QStringLiteral("default");

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Reads "group/key" in one step; a missing key gives an empty string.
QString groupValue(QSettings& settings, const QString& group, const char* key)
{
    return settings.value(group + QLatin1Char('/') + QLatin1String(key)).toString();
}
} // namespace

QString DeviceInfoHelper::getDeviceListInfoFilePath()
{
    // Unlike getDeviceInfoFilePath this always asks the system and never uses
    // GlobalHelper::docPath.
    const QString folder = documentsFolder() + QStringLiteral("/Fendo_config/device");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/device.ini");
}

QString DeviceInfoHelper::sanitiseDeviceName(const QString& deviceName)
{
    static const QString removed = QStringLiteral("'\"/\\:?|*<>`=");
    QString name = deviceName;
    // Every listed character is removed, and the ends are trimmed after each one even when it was
    // absent. So "Cam: " loses ':' to give "Cam ", then trims to "Cam", while inner spaces stay,
    // as in "Cam : X" becoming "Cam  X".
    for (const QChar c : removed) {
        name.remove(c);
        name = name.trimmed();
    }
    return name;
}

QString DeviceInfoHelper::getDeviceInfoFilePath(const QString& fileName)
{
    // Workers may ask before start-up has set the Documents folder (tests do);
    // the same folder is then asked of the system.
    const QString base = GlobalHelper::docPath.isEmpty() ? documentsFolder() : GlobalHelper::docPath;
    const QString folder = base + QStringLiteral("/Fendo_config/device/info");
    QDir().mkpath(folder);
    // Names that differ only in removed characters, such as "A/B" and "AB", share one parameter
    // file.
    return folder + QLatin1Char('/') + sanitiseDeviceName(fileName) + QStringLiteral(".ini");
}

QString DeviceInfoHelper::cameraNameKeyForLocale(const QString& localeName)
{
    // Only these six exact locale names have a key; "en_GB" or "zh_SG" get an empty one, which the
    // listing skips for its fallbacks.
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("zh_CN"), QStringLiteral("name_CN")},
        {QStringLiteral("zh_HK"), QStringLiteral("name_HK")},
        {QStringLiteral("zh_TW"), QStringLiteral("name_TW")},
        {QStringLiteral("en_US"), QStringLiteral("name_EN")},
        {QStringLiteral("bo_CN"), QStringLiteral("name_BO")},
        {QStringLiteral("ug_CN"), QStringLiteral("name_UG")},
    };
    for (const auto& entry : table) {
        if (entry.first == localeName) {
            return entry.second;
        }
    }
    return QString();
}

QList<DeviceInfoData> DeviceInfoHelper::getDeviceListInfo()
{
    const QString path = getDeviceListInfoFilePath();
    // QLocale() is the default locale, whose name reads like "zh_CN".
    const QString nameKey = cameraNameKeyForLocale(QLocale().name());
    QSettings settings(path, QSettings::IniFormat);
    IniSettings::configure(settings);

    QList<DeviceInfoData> list;
    for (const QString& group : IniSettings::groups(path)) {
        if (group == kDefaultGroup) {
            continue;
        }
        DeviceInfoData data;
        data.type = IniSettings::toInt(groupValue(settings, group, "type"));
        if (data.type == 1) {
            // A locale without its own key still shows a name: the English
            // one, else the stored device name.
            const QStringList candidates = {nameKey, QStringLiteral("name_EN"), QStringLiteral("name")};
            // The keys are tried in order until one holds a non-empty name. An empty locale key is
            // skipped, so such a locale starts at "name_EN".
            for (const QString& key : candidates) {
                if (!key.isEmpty()) {
                    data.name = settings.value(group + QLatin1Char('/') + key).toString();
                    if (!data.name.isEmpty()) {
                        break;
                    }
                }
            }
        } else {
            data.name = groupValue(settings, group, "name");
        }
        data.vendor = groupValue(settings, group, "vendor");
        data.devType = groupValue(settings, group, "devType");
        data.model = groupValue(settings, group, "model");
        data.config = groupValue(settings, group, "config");
        data.status = IniSettings::toInt(groupValue(settings, group, "status"));
        data.index = IniSettings::toInt(groupValue(settings, group, "index"));
        list.append(data);
    }
    return list;
}

void DeviceInfoHelper::writeValue(const QString& filePath, const QString& groupName, const QString& keyName,
                                  const QString& keyValue)
{
    IniSettings::write(filePath, groupName, keyName, keyValue);
}

QString DeviceInfoHelper::readValue(const QString& filePath, const QString& groupName, const QString& keyName)
{
    return IniSettings::read(filePath, groupName, keyName);
}

bool DeviceInfoHelper::isContainsGroup(const QString& filePath, const QString& groupName)
{
    return IniSettings::groups(filePath).contains(groupName);
}

int DeviceInfoHelper::getGroupCount(const QString& filePath)
{
    return IniSettings::groups(filePath).size();
}

QStringList DeviceInfoHelper::getAllKeys(const QString& filePath, const QString& groupName)
{
    return IniSettings::keys(filePath, groupName);
}

QString DeviceInfoHelper::getGroupNameByDeviceName(const QString& filePath, const QString& deviceName,
                                                   int devType)
{
    // The first group that has keys and whose value matches wins: type 1 compares "model", every
    // other type compares "name".
    QSettings settings(filePath, QSettings::IniFormat);
    IniSettings::configure(settings);
    for (const QString& group : IniSettings::groups(filePath)) {
        if (group == kDefaultGroup) {
            continue;
        }
        settings.beginGroup(group);
        // A group with no keys never matches, even when deviceName is empty and the value read
        // would be empty too.
        const bool hasKeys = !settings.childKeys().isEmpty();
        const QString value =
            settings.value(devType == 1 ? QStringLiteral("model") : QStringLiteral("name")).toString();
        settings.endGroup();
        if (hasKeys && value == deviceName) {
            return group;
        }
    }
    return QString();
}

QString DeviceInfoHelper::getGroupNameByScannerInfo(const QString& filePath, const QString& vendor,
                                                    const QString& model, const QString& type, int devType)
{
    // The match ignores devType and needs "devType", "model" and "vendor" to equal the given
    // strings exactly.
    Q_UNUSED(devType)
    QSettings settings(filePath, QSettings::IniFormat);
    IniSettings::configure(settings);
    for (const QString& group : IniSettings::groups(filePath)) {
        if (group == kDefaultGroup) {
            continue;
        }
        if (groupValue(settings, group, "devType") == type && groupValue(settings, group, "model") == model &&
            groupValue(settings, group, "vendor") == vendor) {
            return group;
        }
    }
    return QString();
}

QString DeviceInfoHelper::getNewDeviceGroupName(const QString& filePath)
{
    const QStringList groups = IniSettings::groups(filePath);
    // With groups "default", "device0" and "device1" this gives 3 - 1 = 2, so the answer is
    // "device2".
    const int number = groups.size() - (groups.contains(kDefaultGroup) ? 1 : 0);
    return QStringLiteral("device%1").arg(number);
}

void DeviceInfoHelper::setAllDeviceIsNoCollec()
{
    const QString path = getDeviceListInfoFilePath();
    QSettings settings(path, QSettings::IniFormat);
    IniSettings::configure(settings);
    for (const QString& group : IniSettings::groups(path)) {
        // Every group, "default" included, is marked status "2" and index "999". The values are
        // stored as strings and written together by IniSettings::commit.
        settings.setValue(group + QStringLiteral("/status"), QStringLiteral("2"));
        settings.setValue(group + QStringLiteral("/index"), QStringLiteral("999"));
    }
    IniSettings::commit(settings);
}
