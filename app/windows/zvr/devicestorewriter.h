#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Writes what a device discovery reports into the device store "device.ini"
// and the devices' parameter files. Used by the discovery coordinator on the
// GUI thread, in the order the workers report.
class DeviceStoreWriter
{
public:
    using DeviceList = QMap<int, QStringList>;
    using OptionReport = QMap<int, QMap<QString, QStringList>>;

    // Options offered whatever group "show" of the settings says.
    static const QStringList alwaysOfferedOptions;

    // Writes every camera of an enumeration ([label, device name, status,
    // index] each); returns how many were written.
    static int writeCameras(const DeviceList& cameras);
    // Writes every scanner of an enumeration ([SANE name, vendor, model, type,
    // index, status] each); returns how many were written. A scanner keeps
    // the group that holds its SANE name; one that comes back under a new
    // name takes over the group of its vendor, model and type that no scanner
    // of this enumeration holds, and its parameter file is renamed. Scanners
    // of one model found together get a group each.
    static int writeScanners(const DeviceList& scanners);

    // The parameter file of the device found by this discovery with the given
    // type (0 scanner, 1 camera) and enumeration index; empty when none.
    static QString configOfFoundDevice(int type, const QString& indexTag);

    // Rewrites group "base" of a camera's parameter file from its report.
    static void writeCameraOptions(const OptionReport& report, const QString& indexTag);
    // Rewrites groups "base", "baseorderindex" and "baseorder" of a scanner's
    // parameter file from its report: the options offered (group "show" of
    // the settings), in ascending capability index. Options the device no
    // longer offers leave "base"; the user's choices in "imgset" stay.
    static void writeScannerOptions(const OptionReport& report, const QString& indexTag);
    // Gives every offered option of a scanner without a choice in "imgset" the value it starts at
    // (OptionStartValue) from the device's values now, by option name: a new device's first scan is
    // made as the device stands, at a document resolution. Choices made stay as they are.
    static void writeScannerStartValues(const QVariantMap& current, const QString& indexTag);

private:
    DeviceStoreWriter() = delete;
};
