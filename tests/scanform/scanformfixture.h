#pragma once

#include "listview/listviewitemdata.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ScanForm_ZVR;

// What the scan page tests share: a scan folder and a place for parameter
// files in the test's own HOME, the virtual camera, a recorder of the page's
// signals, and the dialogs the page opens answered and written down.
namespace scanformfixture {

// Documents, the settings file and a fresh scan folder; returns the folder.
QString prepareHome(QTemporaryDir& dir);

// The virtual camera as the environment selects it, enumerated anew.
void useVirtualCamera(const QByteArray& scene = "page", const QByteArray& failures = "");

// A parameter file with the given "base" values and "imgset" choices, in key order.
QString writeParameterFile(const QString& path, const QMap<QString, QString>& base,
                           const QMap<QString, QString>& imgset = {});

DeviceInfoData cameraDevice(const QString& config, int index = 0);
DeviceInfoData scannerDevice(const QString& config);

// Every dialog the page runs is answered with its first button; the messages
// are kept in order.
class DialogLog
{
public:
    DialogLog();
    ~DialogLog();
    QStringList messages;
};

// The page's signals, in the order sent, as "name" or "name:arguments".
class PageSignals : public QObject
{
    Q_OBJECT
public:
    explicit PageSignals(ScanForm_ZVR* page);
    QStringList events;
    QList<DeviceInfoData> scans;
    bool contains(const QString& prefix) const;
};

} // namespace scanformfixture
