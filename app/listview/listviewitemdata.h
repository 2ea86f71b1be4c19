#pragma once

#include <QMetaType>
#include <QString>

// One device as the device store and the signals carry it.
struct DeviceInfoData
{
    int index = 0;   // index in the latest enumeration of its kind; 999 when not found
    int type = 0;    // 0 scanner, 1 camera
    QString name;    // scanner: SANE device name; camera: display name in the user's language
    QString model;   // scanner: model text; camera: the camera's device name
    QString vendor;  // scanner only
    QString devType; // scanner only: the type text (such as a flatbed scanner)
    int status = 0;  // 0 found by the latest discovery, 2 not found
    QString config;  // absolute path of the device's parameter file
};
Q_DECLARE_METATYPE(DeviceInfoData)

// One saved file of the file list.
struct PicListItemData
{
    QString picPath; // absolute path
    QString picName; // file name
    bool isRename = false;
};
Q_DECLARE_METATYPE(PicListItemData)

// Registers both records with the meta-type system under their own names, so
// queued signals and QVariant can carry them. Safe to call more than once.
void registerListViewItemDataTypes();
