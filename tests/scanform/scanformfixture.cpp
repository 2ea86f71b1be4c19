/*
 * Gives the scan page tests their setup and their recorders. prepareHome points the documents path
 * and the save path setting at the test's temporary folder, useVirtualCamera picks the virtual
 * camera through environment variables and makes the library enumerate again, and
 * writeParameterFile with the two device builders yields the DeviceInfoData the page accepts.
 * DialogLog installs a responder for every LDialog and reaches itself through a file-static
 * pointer; PageSignals turns each page signal into a text entry.
 */
#include "scanformfixture.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "windows/zvr/scanform_zvr.h"

#include <ldialog.h>
#include <morviksdk.h>

#include <QDir>
#include <QStandardPaths>

namespace scanformfixture {

namespace {
// The responder lambda captures nothing, so it reaches the live log through this pointer; it names
// the log constructed last, and destroying any log clears it.
DialogLog* s_dialogs = nullptr;
}

QString prepareHome(QTemporaryDir& dir)
{
    GlobalHelper::docPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(GlobalHelper::docPath);
    const QString folder = dir.path() + QStringLiteral("/scans");
    QDir().mkpath(folder);
    // Captures land in the fresh folder this returns, so each test starts with an empty scan
    // folder.
    GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("savepath"), folder);
    // The finish sound stays off in the tests.
    GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("finishbeep"), QStringLiteral("1"));
    return folder;
}

void useVirtualCamera(const QByteArray& scene, const QByteArray& failures)
{
    // The variables must be set before Cam_GetDevCount, whose enumeration picks them up; the count
    // itself is not used.
    qputenv("MORVIK_VIRTUAL", "only");
    qputenv("MORVIK_VIRTUAL_SCENE", scene);
    qputenv("MORVIK_VIRTUAL_FAIL", failures);
    long count = 0;
    Cam_GetDevCount(&count);
}

QString writeParameterFile(const QString& path, const QMap<QString, QString>& base,
                           const QMap<QString, QString>& imgset)
{
    // Removing the old file first means the file holds only the keys given here, not ones left by
    // an earlier test.
    QFile::remove(path);
    // QMap iterates in key order, which is why the file lists its keys sorted.
    for (auto it = base.cbegin(); it != base.cend(); ++it) {
        DeviceInfoHelper::writeValue(path, QStringLiteral("base"), it.key(), it.value());
    }
    for (auto it = imgset.cbegin(); it != imgset.cend(); ++it) {
        DeviceInfoHelper::writeValue(path, QStringLiteral("imgset"), it.key(), it.value());
    }
    return path;
}

DeviceInfoData cameraDevice(const QString& config, int index)
{
    DeviceInfoData device;
    device.index = index;
    device.type = 1;
    device.name = QStringLiteral("Capture 1");
    device.model = QStringLiteral("Virtual document camera");
    device.status = 0;
    device.config = config;
    return device;
}

DeviceInfoData scannerDevice(const QString& config)
{
    DeviceInfoData device;
    device.index = 0;
    device.type = 0;
    // "test:0" is the name of the first device of SANE's test backend.
    device.name = QStringLiteral("test:0");
    device.model = QStringLiteral("Frontend-tester");
    device.vendor = QStringLiteral("Noname");
    device.devType = QStringLiteral("virtual device");
    device.status = 0;
    device.config = config;
    return device;
}

DialogLog::DialogLog()
{
    s_dialogs = this;
    // Returning 0 answers each dialog at once, so no dialog waits for a user.
    LDialog::setTestResponder([](LDialog* dialog) {
        if (s_dialogs) {
            s_dialogs->messages << dialog->message();
        }
        return 0;
    });
}

DialogLog::~DialogLog()
{
    // A default-constructed responder takes the test hook away again.
    LDialog::setTestResponder(LDialog::TestResponder());
    s_dialogs = nullptr;
}

PageSignals::PageSignals(ScanForm_ZVR* page)
{
    // Each lambda appends one entry in the order the page emits; signalScan also keeps the device
    // it carried.
    connect(page, &ScanForm_ZVR::signalRefreshFileList, this, [this] { events << "refreshFileList"; });
    connect(page, &ScanForm_ZVR::signalShowToolTip, this, [this](int type, const QString& text, bool longer) {
        events << QStringLiteral("toolTip:%1:%2:%3").arg(type).arg(text).arg(longer);
    });
    connect(page, &ScanForm_ZVR::signalShowBubblelTip, this,
            [this](bool show, int count) { events << QStringLiteral("bubble:%1:%2").arg(show).arg(count); });
    connect(page, &ScanForm_ZVR::signalScan, this, [this](const DeviceInfoData& device) {
        events << "scan";
        scans << device;
    });
    connect(page, &ScanForm_ZVR::signalBackToDeviceList, this, [this] { events << "backToDeviceList"; });
    connect(page, &ScanForm_ZVR::signalSetBackBtnVisible, this,
            [this](bool visible) { events << QStringLiteral("backBtnVisible:%1").arg(visible); });
    connect(page, &ScanForm_ZVR::signalRefreshDevice, this, [this] { events << "refreshDevice"; });
    connect(page, &ScanForm_ZVR::signalShowMainWindow, this, [this] { events << "showMainWindow"; });
}

// Matches by prefix, so "toolTip" finds "toolTip:0:...".
bool PageSignals::contains(const QString& prefix) const
{
    for (const QString& event : events) {
        if (event.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace scanformfixture
