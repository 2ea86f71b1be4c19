#pragma once

#include "listview/listviewitemdata.h"

#include <QList>
#include <QString>
#include <QStringList>

// Access to the device store "device.ini" and to the per-device parameter
// files. Stateless: every call opens the file anew, so the GUI thread and the
// scan worker can use it at the same time.
class DeviceInfoHelper
{
public:
    static QString getDeviceListInfoFilePath();
    static QString getDeviceInfoFilePath(const QString& fileName);
    static QList<DeviceInfoData> getDeviceListInfo();

    static void writeValue(const QString& filePath, const QString& groupName, const QString& keyName,
                           const QString& keyValue);
    static QString readValue(const QString& filePath, const QString& groupName, const QString& keyName);
    static bool isContainsGroup(const QString& filePath, const QString& groupName);
    static int getGroupCount(const QString& filePath);
    static QStringList getAllKeys(const QString& filePath, const QString& groupName);

    static QString getGroupNameByDeviceName(const QString& filePath, const QString& deviceName, int devType);
    static QString getGroupNameByScannerInfo(const QString& filePath, const QString& vendor,
                                             const QString& model, const QString& type, int devType);
    // The group a device not stored yet gets: "device" and the number of
    // groups, not counting "default".
    static QString getNewDeviceGroupName(const QString& filePath);
    static void setAllDeviceIsNoCollec();

    // The device-name part of a parameter file name: the characters that
    // cannot stand in a file name removed, trimming after each kind.
    static QString sanitiseDeviceName(const QString& deviceName);
    // The store key holding a camera's name for a locale name.
    static QString cameraNameKeyForLocale(const QString& localeName);

private:
    DeviceInfoHelper() = delete;
};
