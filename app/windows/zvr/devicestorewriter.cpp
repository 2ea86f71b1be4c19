/*
 * Writes discovery results into the device store and into each device's parameter file.
 * writeCameras and writeScanners turn each discovered record into a store group. Scanners choose
 * their groups through scannerGroups, so a known scanner keeps its group, and one under a new SANE
 * name takes over a matching unlisted group, its parameter file renamed along. The option and
 * start-value writers find a device by its index tag through configOfFoundDevice, which matches
 * only idle devices of the given type. They then write that device's option lists into its
 * parameter file. Because they look devices up through the store, they find only devices whose
 * groups are already written there.
 */
#include "devicestorewriter.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "helper/inisettings.h"
#include "helper/optionstartvalue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QSettings>

namespace {
Q_LOGGING_CATEGORY(lcStore, "paginor.discovery.store")

const QString kDefaultGroup = QStringLiteral("default");
// A camera record is label, device name, status and index; a scanner record is SANE name, vendor,
// model, device type, index and status. Shorter records are skipped with a warning.
constexpr int kCameraFields = 4;
constexpr int kScannerFields = 6;

// Values that scanners list but that no user can pick usefully.
const QStringList kHiddenValues = {QStringLiteral("Error Diffusion"), QStringLiteral("ATEII")};

QString groupValue(const QSettings& store, const QString& group, const char* key)
{
    // Reads group/key from the given store; a missing key gives an empty string.
    return store.value(group + QLatin1Char('/') + QLatin1String(key)).toString();
}

QStringList deviceGroups(const QString& storePath)
{
    // The default group holds the last opened device, not a discovered one, so it is never chosen
    // for a device.
    QStringList groups = IniSettings::groups(storePath);
    groups.removeAll(kDefaultGroup);
    return groups;
}

QString joinedValues(const QStringList& values, bool hideValues)
{
    // Each kept value gets a leading ';', so {"A","B"} becomes ";A;B" and an empty list an empty
    // string. Readers split with empty parts skipped.
    QString text;
    for (const QString& value : values) {
        if (hideValues && kHiddenValues.contains(value)) {
            continue;
        }
        text += QLatin1Char(';') + value;
    }
    return text;
}

// Only a parameter file of the program's own, a plain file right in the
// folder of parameter files, follows a scanner to its new name; a stored path
// that names anything else (a user's file, a link) is never moved or rewritten.
bool isOwnParameterFile(const QString& path, const QString& ownFile)
{
    const QFileInfo file(path);
    // A relative path, a link, or anything that is not an existing regular file is rejected.
    // Otherwise both folders are compared after cleanPath, so "a/./b" and "a/b" count as the same
    // folder.
    if (!file.isAbsolute() || file.isSymLink() || !file.isFile()) {
        return false;
    }
    return QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(QFileInfo(ownFile).absolutePath());
}

struct ScannerEntry
{
    QString saneName;
    QString vendor;
    QString model;
    QString type;
    QString index;
    QString status;
};

// The group each scanner of one enumeration is written to, in entry order.
QStringList scannerGroups(const QString& storePath, const QList<ScannerEntry>& entries)
{
    QSettings store(storePath, QSettings::IniFormat);
    IniSettings::configure(store);
    const QStringList groups = deviceGroups(storePath);
    QSet<QString> listedNames;
    for (const ScannerEntry& e : entries) {
        listedNames.insert(e.saneName);
    }
    // Any group whose type is not "1" counts as a scanner group, a group with no type at all
    // included.
    const auto isScannerGroup = [&store](const QString& group) {
        return groupValue(store, group, "type") != QLatin1String("1");
    };

    QStringList chosen;
    // taken keeps two entries from claiming the same group.
    QSet<QString> taken;
    // A scanner keeps the group that holds its own SANE name.
    for (const ScannerEntry& e : entries) {
        QString found;
        for (const QString& group : groups) {
            if (!taken.contains(group) && isScannerGroup(group) &&
                groupValue(store, group, "name") == e.saneName) {
                found = group;
                break;
            }
        }
        if (!found.isEmpty()) {
            taken.insert(found);
        }
        chosen << found;
    }
    // One under a new name takes a group of its kind whose scanner is not listed now.
    int newGroups = groups.size();
    for (int i = 0; i < entries.size(); ++i) {
        if (!chosen.at(i).isEmpty()) {
            continue;
        }
        const ScannerEntry& e = entries.at(i);
        for (const QString& group : groups) {
            // A group of the same vendor, model and device type whose stored name no scanner of
            // this enumeration has lets a scanner that came back under another SANE name keep its
            // group.
            if (!taken.contains(group) && isScannerGroup(group) &&
                !listedNames.contains(groupValue(store, group, "name")) &&
                groupValue(store, group, "devType") == e.type &&
                groupValue(store, group, "model") == e.model &&
                groupValue(store, group, "vendor") == e.vendor) {
                chosen[i] = group;
                break;
            }
        }
        while (chosen.at(i).isEmpty()) {
            const QString name = QStringLiteral("device%1").arg(newGroups++);
            if (!groups.contains(name)) {
                chosen[i] = name;
            }
        }
        taken.insert(chosen.at(i));
    }
    return chosen;
}
} // namespace

// These options are written for every scanner, whatever its show/ setting says.
const QStringList DeviceStoreWriter::alwaysOfferedOptions = {
    QStringLiteral("ScanMode"), QStringLiteral("mode"), QStringLiteral("resolution"),
    QStringLiteral("source")};

int DeviceStoreWriter::writeCameras(const DeviceList& cameras)
{
    const QString storePath = DeviceInfoHelper::getDeviceListInfoFilePath();
    int written = 0;
    for (auto it = cameras.cbegin(); it != cameras.cend(); ++it) {
        const QStringList& camera = it.value();
        if (camera.size() < kCameraFields) {
            qCWarning(lcStore) << "a camera record of" << camera.size() << "fields is left out:" << camera;
            continue;
        }
        const QString& label = camera.at(0);
        const QString& deviceName = camera.at(1);
        const int index = IniSettings::toInt(camera.at(3));
        // An existing type-1 group for this device name is reused; otherwise a new group name is
        // made.
        QString group = DeviceInfoHelper::getGroupNameByDeviceName(storePath, deviceName, 1);
        if (group.isEmpty()) {
            group = DeviceInfoHelper::getNewDeviceGroupName(storePath);
        }
        // Display names count from 1: index 0 with label L becomes "L 1", and each per-language
        // name gets the same number.
        const QString n = QString::number(index + 1);
        // Each camera is committed on its own before the next lookup, so lookups that read the
        // file at storePath can see the group just written.
        QSettings store(storePath, QSettings::IniFormat);
        IniSettings::configure(store);
        store.beginGroup(group);
        store.setValue(QStringLiteral("type"), QStringLiteral("1"));
        store.setValue(QStringLiteral("index"), QString::number(index));
        store.setValue(QStringLiteral("name"), QStringLiteral("%1 %2").arg(label, n));
        store.setValue(QStringLiteral("model"), deviceName);
        store.setValue(QStringLiteral("status"), camera.at(2));
        store.setValue(QStringLiteral("config"), DeviceInfoHelper::getDeviceInfoFilePath(deviceName));
        store.setValue(QStringLiteral("name_CN"), QStringLiteral("%1 %2").arg(QStringLiteral("拍摄仪"), n));
        store.setValue(QStringLiteral("name_HK"), QStringLiteral("%1 %2").arg(QStringLiteral("拍攝儀"), n));
        store.setValue(QStringLiteral("name_TW"), QStringLiteral("%1 %2").arg(QStringLiteral("拍攝儀"), n));
        store.setValue(QStringLiteral("name_EN"), QStringLiteral("%1 %2").arg(QStringLiteral("Capture"), n));
        store.setValue(QStringLiteral("name_BO"),
                       QStringLiteral("%1 %2").arg(QStringLiteral("པར་ལེན་ཆས།"), n));
        store.setValue(QStringLiteral("name_UG"), QStringLiteral("%1 %2").arg(QStringLiteral("ئاپپارات"), n));
        store.endGroup();
        IniSettings::commit(store);
        qCDebug(lcStore) << "camera" << deviceName << "written to" << group;
        ++written;
    }
    return written;
}

int DeviceStoreWriter::writeScanners(const DeviceList& scanners)
{
    QList<ScannerEntry> entries;
    for (auto it = scanners.cbegin(); it != scanners.cend(); ++it) {
        const QStringList& s = it.value();
        if (s.size() < kScannerFields) {
            qCWarning(lcStore) << "a scanner record of" << s.size() << "fields is left out:" << s;
            continue;
        }
        entries.append(ScannerEntry{s.at(0), s.at(1), s.at(2), s.at(3), s.at(4), s.at(5)});
    }
    if (entries.isEmpty()) {
        return 0;
    }
    const QString storePath = DeviceInfoHelper::getDeviceListInfoFilePath();
    // Groups are chosen before the writing store is opened; scannerGroups uses its own read of the
    // file.
    const QStringList groups = scannerGroups(storePath, entries);

    QSettings store(storePath, QSettings::IniFormat);
    IniSettings::configure(store);
    for (int i = 0; i < entries.size(); ++i) {
        const ScannerEntry& e = entries.at(i);
        const QString& group = groups.at(i);
        // The old path is read before the group is rewritten, since the new config value replaces
        // it.
        const QString oldConfig = groupValue(store, group, "config");
        const QString config = DeviceInfoHelper::getDeviceInfoFilePath(e.saneName);
        if (!oldConfig.isEmpty() && oldConfig != config) {
            if (isOwnParameterFile(oldConfig, config)) {
                // The scanner moved (another port, another address): its choices move with it.
                if (!QFile::rename(oldConfig, config)) {
                    qCWarning(lcStore) << "the parameter file" << oldConfig << "was not renamed to" << config;
                }
            } else if (QFileInfo(oldConfig).exists()) {
                qCWarning(lcStore) << "the stored parameter file" << oldConfig << "of" << group
                                   << "is not one of the program's own; it stays, and a new one is made";
            }
        }
        store.beginGroup(group);
        store.setValue(QStringLiteral("type"), QStringLiteral("0"));
        store.setValue(QStringLiteral("name"), e.saneName);
        store.setValue(QStringLiteral("vendor"), e.vendor);
        store.setValue(QStringLiteral("model"), e.model);
        store.setValue(QStringLiteral("devType"), e.type);
        store.setValue(QStringLiteral("index"), e.index);
        store.setValue(QStringLiteral("status"), e.status);
        store.setValue(QStringLiteral("config"), config);
        store.endGroup();
        qCDebug(lcStore) << "scanner" << e.saneName << "written to" << group;
    }
    // All scanners are committed at once, after the loop.
    IniSettings::commit(store);
    // Counts the entries written, not the records received; short records are not counted.
    return entries.size();
}

QString DeviceStoreWriter::configOfFoundDevice(int type, const QString& indexTag)
{
    bool ok = false;
    // A tag that is not a number matches no device.
    const int index = indexTag.toInt(&ok);
    if (!ok) {
        return QString();
    }
    const QList<DeviceInfoData> devices = DeviceInfoHelper::getDeviceListInfo();
    for (const DeviceInfoData& d : devices) {
        // Only an idle device of the requested type (0 scanner, 1 camera) with this index matches;
        // the first one in store order wins.
        if (d.status == 0 && d.type == type && d.index == index) {
            return d.config;
        }
    }
    return QString();
}

void DeviceStoreWriter::writeCameraOptions(const OptionReport& report, const QString& indexTag)
{
    const QString config = configOfFoundDevice(1, indexTag);
    if (config.isEmpty()) {
        qCWarning(lcStore) << "camera options for" << indexTag << "match no camera found now";
        return;
    }
    QSettings file(config, QSettings::IniFormat);
    IniSettings::configure(file);
    // The old lists are dropped first, so an option the camera no longer reports does not linger.
    file.remove(QStringLiteral("base"));
    // A report repeats the cameras queried before; this camera's own entries come last.
    for (auto it = report.cbegin(); it != report.cend(); ++it) {
        for (auto option = it.value().cbegin(); option != it.value().cend(); ++option) {
            // Values are joined without hiding any; a key repeated by a later report entry
            // overwrites the earlier one.
            file.setValue(QStringLiteral("base/") + option.key(), joinedValues(option.value(), false));
        }
    }
    IniSettings::commit(file);
}

void DeviceStoreWriter::writeScannerStartValues(const QVariantMap& current, const QString& indexTag)
{
    const QString config = configOfFoundDevice(0, indexTag);
    if (config.isEmpty()) {
        qCWarning(lcStore) << "scanner values for" << indexTag << "match no scanner found now";
        return;
    }
    QSettings file(config, QSettings::IniFormat);
    IniSettings::configure(file);
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        // imgset/ holds the chosen value; base/ holds the list of offered values.
        const QString choice = QStringLiteral("imgset/") + it.key();
        const QStringList offer = file.value(QStringLiteral("base/") + it.key())
                                      .toString()
                                      .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // A stored choice is never replaced, and an option with no offered values gets no start
        // value.
        if (offer.isEmpty() || !file.value(choice).toString().isEmpty()) {
            continue;
        }
        const QString start = OptionStartValue::of(it.key(), offer, it.value().toString());
        // An empty start value leaves the choice unset.
        if (!start.isEmpty()) {
            qCDebug(lcStore) << it.key() << "starts at" << start << "; the device has"
                             << it.value().toString();
            file.setValue(choice, start);
        }
    }
    IniSettings::commit(file);
}

void DeviceStoreWriter::writeScannerOptions(const OptionReport& report, const QString& indexTag)
{
    // A "-1" tag marks a scanner that did not open; its stored lists are kept rather than emptied.
    if (indexTag == QLatin1String("-1")) {
        qCWarning(lcStore) << "a scanner did not open; its stored options stay";
        return;
    }
    const QString config = configOfFoundDevice(0, indexTag);
    if (config.isEmpty()) {
        qCWarning(lcStore) << "scanner options for" << indexTag << "match no scanner found now";
        return;
    }
    QSettings settings(GlobalHelper::getSettingFilePath(), QSettings::IniFormat);
    IniSettings::configure(settings);
    QSettings file(config, QSettings::IniFormat);
    IniSettings::configure(file);
    // Both option groups are cleared, so options no longer reported or no longer offered
    // disappear. baseorder/order needs no clearing, as its one key is rewritten below.
    file.remove(QStringLiteral("base"));
    file.remove(QStringLiteral("baseorderindex"));
    QString order;
    for (auto it = report.cbegin(); it != report.cend(); ++it) {
        for (auto option = it.value().cbegin(); option != it.value().cend(); ++option) {
            const QString& name = option.key();
            if (name.isEmpty()) {
                continue;
            }
            const bool offered =
                alwaysOfferedOptions.contains(name) ||
                IniSettings::toInt(settings.value(QStringLiteral("show/") + name).toString()) == 1;
            if (!offered) {
                continue;
            }
            file.setValue(QStringLiteral("base/") + name, joinedValues(option.value(), true));
            // baseorderindex records which report entry an option came from. order lists the
            // offered names, each followed by ';', e.g. "mode;resolution;".
            file.setValue(QStringLiteral("baseorderindex/") + name, QString::number(it.key()));
            order += name + QLatin1Char(';');
        }
    }
    file.setValue(QStringLiteral("baseorder/order"), order);
    IniSettings::commit(file);
}
