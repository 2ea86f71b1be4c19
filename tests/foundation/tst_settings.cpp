/*
 * Tests the application's settings file, read through GlobalHelper, and the device store and
 * per-device parameter files kept by DeviceInfoHelper. Before every test function and data row,
 * init removes the configuration folder and pins the default locale, so each case starts from no
 * stored devices and English names. Data-driven cases pair a _data table with a test slot that
 * fetches one row at a time, and several tables use a sentinel string to mean "write nothing".
 * Most cases write through the helpers and then read back either through them or through QSettings
 * directly.
 */
#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The settings file and the device store, exercised on real INI files in the
// test's private HOME.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Base folder under the Documents location; the device parameter files are expected in its
    // device/info subfolder.
    static QString configFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
               QStringLiteral("/Fendo_config");
    }
    static QString storePath() { return DeviceInfoHelper::getDeviceListInfoFilePath(); }
    // Writes one key at a time in list order, each call reopening the store at storePath.
    static void writeGroup(const QString& group, const QList<QPair<QString, QString>>& values)
    {
        for (const auto& v : values) {
            DeviceInfoHelper::writeValue(storePath(), group, v.first, v.second);
        }
    }

private slots:
    void init()
    {
        // Dropping the whole folder empties the device store and parameter files left by the
        // previous case.
        QDir(configFolder()).removeRecursively();
        // Needed because cameraNamesByLocale changes the default locale, and device names in the
        // list depend on it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void firstStartWritesOnlyTheScanFolder()
    {
        const QString expected =
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/scanner");
        // Removed first, so the later check that start-up creates no folder actually means
        // something.
        QDir(expected).removeRecursively();

        // With nothing stored, the default is Downloads plus "/scanner", and it is written back to
        // the settings file.
        QCOMPARE(GlobalHelper::checkScanSavePath(), expected);

        QSettings file(GlobalHelper::getSettingFilePath(), QSettings::IniFormat);
        // Exactly one group and one key, so the first start writes nothing besides the save path.
        QCOMPARE(file.childGroups(), QStringList{QStringLiteral("set")});
        QCOMPARE(file.allKeys(), QStringList{QStringLiteral("set/savepath")});
        QCOMPARE(file.value(QStringLiteral("set/savepath")).toString(), expected);
        QVERIFY2(!QFileInfo::exists(expected), "start-up must not create the scan folder");

        // Unlike checkScanSavePath, getScanFolder creates the folder it returns.
        QCOMPARE(GlobalHelper::getScanFolder(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        // A second start keeps what the user chose.
        GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("savepath"),
                                        QStringLiteral("/x/y"));
        // A stored path is returned as it is, even though /x/y does not exist.
        QCOMPARE(GlobalHelper::checkScanSavePath(), QStringLiteral("/x/y"));
    }

    void scanFolderIsCreatedWithItsParents()
    {
        // Three missing levels below a temporary root, which is deleted when the test ends.
        QTemporaryDir root;
        const QString nested = root.path() + QStringLiteral("/a/b/c");
        GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("savepath"), nested);
        QCOMPARE(GlobalHelper::getScanFolder(), nested);
        QVERIFY(QFileInfo(nested).isDir());
    }

    // The rows show that missing, empty, non-numeric and fractional text such as "1.5" all read as
    // 0, and that the finish sound is on only when finishbeep reads 0, so 1 and 7 switch it off.
    void integerSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // "<missing>" leaves the key out
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("sound");
        QTest::newRow("finishbeep missing") << "finishbeep"
                                            << "<missing>" << 0 << true;
        QTest::newRow("finishbeep empty") << "finishbeep"
                                          << "" << 0 << true;
        QTest::newRow("finishbeep text") << "finishbeep"
                                         << "loud" << 0 << true;
        QTest::newRow("finishbeep 0") << "finishbeep"
                                      << "0" << 0 << true;
        QTest::newRow("finishbeep 1") << "finishbeep"
                                      << "1" << 1 << false;
        QTest::newRow("finishbeep 7") << "finishbeep"
                                      << "7" << 7 << false;
        QTest::newRow("iconList missing") << "iconList"
                                          << "<missing>" << 0 << true;
        QTest::newRow("iconList 1") << "iconList"
                                    << "1" << 1 << true;
        QTest::newRow("iconList 2") << "iconList"
                                    << "2" << 2 << true;
        QTest::newRow("iconList 1.5") << "iconList"
                                      << "1.5" << 0 << true;
    }

    void integerSettings()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, value);
        QFETCH(bool, sound);
        // The "<missing>" sentinel leaves the key unwritten, so the read sees no key at all rather
        // than an empty value.
        if (stored != QLatin1String("<missing>")) {
            GlobalHelper::writeSettingValue(QStringLiteral("set"), key, stored);
        }
        QCOMPARE(GlobalHelper::readSettingInt(QStringLiteral("set"), key), value);
        // Checked in every row; the iconList rows expect the sound on, so they rely on finishbeep
        // being unset.
        QCOMPARE(GlobalHelper::isFinishSoundEnabled(), sound);
    }

    // The sound output is a library of its own, loaded with the first sound played.
    void finishSoundLoadsItsLibraryWhenPlayed()
    {
        // Looks for the sound library's name in this process's own memory map, which Linux exposes
        // under /proc.
        const auto loaded = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libpaginor_sound.so");
        };
        // Nothing may have loaded the library before the first sound that is actually played.
        QVERIFY(!loaded());
        GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("finishbeep"),
                                        QStringLiteral("1"));
        // With finishbeep at 1 the sound is off, so this call must not load the library.
        GlobalHelper::playSound(QString());
        QVERIFY(!loaded());
        GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("finishbeep"),
                                        QStringLiteral("0"));
        // With finishbeep at 0 the sound is on, and playing it loads the library.
        GlobalHelper::playSound(QString());
        QVERIFY(loaded());
    }

    void version_data()
    {
        QTest::addColumn<QString>("content"); // "<none>": no appInfo.ini
        QTest::addColumn<QString>("version");
        QTest::newRow("no file") << "<none>"
                                 << "5.1.3-3";
        QTest::newRow("file without the key") << "[info]\nother=1\n"
                                              << "";
        QTest::newRow("file with the key") << "[info]\nversion=7.2.0\n"
                                           << "7.2.0";
    }

    void version()
    {
        QFETCH(QString, content);
        QFETCH(QString, version);
        // A fresh folder per row, so the file written for one row never reaches another.
        QTemporaryDir dir;
        if (content != QLatin1String("<none>")) {
            QFile file(dir.filePath(QStringLiteral("appInfo.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The QFile closes when the if block ends, so the contents are on disk before
            // readVersion reads the folder.
            file.write(content.toUtf8());
        }
        QCOMPARE(GlobalHelper::readVersion(dir.path()), version);
    }

    void builtVersionFileNamesTheProjectVersion()
    {
        QVERIFY(!GlobalHelper::getVersion().isEmpty());
        // Differs from the fallback, so the build must have supplied a version file.
        QVERIFY(GlobalHelper::getVersion() != QLatin1String("5.1.3-3"));
    }

    // Traces the file-name rules: "Scan 123 :" loses ':' to give "Scan 123 ", then trimming gives
    // "Scan 123.ini"; "../../etc/passwd" loses both slashes to give "....etcpasswd", which stays
    // inside the folder.
    void parameterFileNames_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("file");
        QTest::newRow("SANE name") << "test:0"
                                   << "test0.ini";
        QTest::newRow("trim after each removal") << "Scan 123 :"
                                                 << "Scan 123.ini";
        QTest::newRow("only removed characters") << "'\"/\\:?|*<>`="
                                                 << ".ini";
        QTest::newRow("network name") << "airscan:e0:Office MFP"
                                      << "airscane0Office MFP.ini";
        QTest::newRow("no way out of the folder") << "../../etc/passwd"
                                                  << "....etcpasswd.ini";
        QTest::newRow("non-ASCII kept") << "扫描仪 A"
                                        << "扫描仪 A.ini";
    }

    void parameterFileNames()
    {
        QFETCH(QString, device);
        QFETCH(QString, file);
        const QString path = DeviceInfoHelper::getDeviceInfoFilePath(device);
        QCOMPARE(QFileInfo(path).fileName(), file);
        QCOMPARE(QFileInfo(path).absolutePath(), configFolder() + QStringLiteral("/device/info"));
        // The call itself creates the device/info folder.
        QVERIFY(QFileInfo(QFileInfo(path).absolutePath()).isDir());
    }

    void namesDifferingInRemovedCharactersShareAFile()
    {
        // Removing characters can make different device names collide on one parameter file.
        QCOMPARE(DeviceInfoHelper::getDeviceInfoFilePath(QStringLiteral("hp:usb/1")),
                 DeviceInfoHelper::getDeviceInfoFilePath(QStringLiteral("hpusb1")));
    }

    void groupsAreListedInStringOrder()
    {
        // Eleven groups, device0 to device10, so the tenth sorts as a string between device1 and
        // device2.
        for (int i = 0; i <= 10; ++i) {
            writeGroup(QStringLiteral("device%1").arg(i),
                       {{"type", "0"}, {"name", QStringLiteral("scanner %1").arg(i)}});
        }
        const QList<DeviceInfoData> list = DeviceInfoHelper::getDeviceListInfo();
        QCOMPARE(list.size(), 11);
        QCOMPARE(list.at(0).name, QStringLiteral("scanner 0"));
        QCOMPARE(list.at(1).name, QStringLiteral("scanner 1"));
        QCOMPARE(list.at(2).name, QStringLiteral("scanner 10"));
        QCOMPARE(list.at(3).name, QStringLiteral("scanner 2"));
    }

    void newDeviceGroupNames()
    {
        // An empty store starts at device0; with device0 and device1 present the next is device2,
        // and a group named "default" does not change that.
        QCOMPARE(DeviceInfoHelper::getNewDeviceGroupName(storePath()), QStringLiteral("device0"));
        writeGroup(QStringLiteral("device0"), {{"name", "a"}});
        writeGroup(QStringLiteral("device1"), {{"name", "b"}});
        QCOMPARE(DeviceInfoHelper::getNewDeviceGroupName(storePath()), QStringLiteral("device2"));
        writeGroup(QStringLiteral("default"), {{"name", "b"}});
        QCOMPARE(DeviceInfoHelper::getNewDeviceGroupName(storePath()), QStringLiteral("device2"));
    }

    void discoveryStartMarksEveryGroupAbsent()
    {
        writeGroup(QStringLiteral("device0"), {{"type", "0"}, {"status", "0"}, {"index", "0"}});
        writeGroup(QStringLiteral("default"), {{"type", "0"}, {"status", "0"}, {"index", "0"}});
        // Rewrites every group, including "default", with status 2 and index 999.
        DeviceInfoHelper::setAllDeviceIsNoCollec();
        for (const QString& group : {QStringLiteral("device0"), QStringLiteral("default")}) {
            QCOMPARE(DeviceInfoHelper::readValue(storePath(), group, QStringLiteral("status")),
                     QStringLiteral("2"));
            QCOMPARE(DeviceInfoHelper::readValue(storePath(), group, QStringLiteral("index")),
                     QStringLiteral("999"));
        }
        const QList<DeviceInfoData> list = DeviceInfoHelper::getDeviceListInfo();
        // Only one of the two groups is listed, although both were marked.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().status, 2);
        QCOMPARE(list.first().index, 999);
    }

    // The same scanner is stored under "default" and under device3; each lookup below returns
    // device3.
    void scannerRecordAndLookups()
    {
        writeGroup(QStringLiteral("default"), {{"type", "0"},
                                               {"name", "test:0"},
                                               {"model", "frontend-tester"},
                                               {"vendor", "Noname"},
                                               {"devType", "virtual device"}});
        writeGroup(QStringLiteral("device3"), {{"type", "0"},
                                               {"name", "test:0"},
                                               {"model", "frontend-tester"},
                                               {"vendor", "Noname"},
                                               {"devType", "virtual device"},
                                               {"status", "0"},
                                               {"index", "1"},
                                               {"config", "/c/test0.ini"}});
        const DeviceInfoData d = DeviceInfoHelper::getDeviceListInfo().value(0);
        QCOMPARE(d.name, QStringLiteral("test:0"));
        QCOMPARE(d.model, QStringLiteral("frontend-tester"));
        QCOMPARE(d.vendor, QStringLiteral("Noname"));
        QCOMPARE(d.devType, QStringLiteral("virtual device"));
        QCOMPARE(d.index, 1);
        QCOMPARE(d.config, QStringLiteral("/c/test0.ini"));

        QCOMPARE(DeviceInfoHelper::getGroupNameByScannerInfo(storePath(), "Noname", "frontend-tester",
                                                             "virtual device", 42),
                 QStringLiteral("device3"));
        // Vendor matching is case-sensitive, so "noname" finds nothing and gives an empty string.
        QCOMPARE(DeviceInfoHelper::getGroupNameByScannerInfo(storePath(), "noname", "frontend-tester",
                                                             "virtual device", 0),
                 QString());
        // With 0 the name matches the name key; with 1, "frontend-tester" matches through the
        // model key.
        QCOMPARE(DeviceInfoHelper::getGroupNameByDeviceName(storePath(), "test:0", 0),
                 QStringLiteral("device3"));
        QCOMPARE(DeviceInfoHelper::getGroupNameByDeviceName(storePath(), "frontend-tester", 1),
                 QStringLiteral("device3"));
        // The count includes "default", so it is 2 and not 1.
        QCOMPARE(DeviceInfoHelper::getGroupCount(storePath()), 2);
        QVERIFY(DeviceInfoHelper::isContainsGroup(storePath(), "default"));
        // Group names are matched case-sensitively.
        QVERIFY(!DeviceInfoHelper::isContainsGroup(storePath(), "Default"));
    }

    void missingFilesReadAsEmpty()
    {
        // This file is never written, so every read below works on a missing file.
        const QString path = configFolder() + QStringLiteral("/device/info/none.ini");
        QCOMPARE(DeviceInfoHelper::readValue(path, "imgset", "imgFormat"), QString());
        QCOMPARE(DeviceInfoHelper::getAllKeys(path, "base"), QStringList());
        QCOMPARE(DeviceInfoHelper::getGroupCount(path), 0);
        // Reading a missing file must not create it.
        QVERIFY(!QFileInfo::exists(path));
    }

    void keysInStringOrder()
    {
        const QString path = DeviceInfoHelper::getDeviceInfoFilePath(QStringLiteral("test:0"));
        // Written in an order that is neither sorted nor reversed.
        for (const char* key : {"source", "mode", "Index", "resolution"}) {
            DeviceInfoHelper::writeValue(path, "imgset", key, "1");
        }
        // Returned in string order, with the capital "Index" ahead of lowercase keys, rather than
        // in write order.
        QCOMPARE(DeviceInfoHelper::getAllKeys(path, "imgset"),
                 (QStringList{"Index", "mode", "resolution", "source"}));
    }

    // zh_CN takes name_CN and zh_TW takes name_TW; en_US and de_DE, which has no key of its own,
    // both take the English name.
    void cameraNamesByLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral("拍摄仪 1");
        QTest::newRow("zh_TW") << "zh_TW" << QStringLiteral("拍攝儀 1");
        QTest::newRow("en_US") << "en_US"
                               << "Capture 1";
        QTest::newRow("de_DE falls back to English") << "de_DE"
                                                     << "Capture 1";
    }

    void cameraNamesByLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        writeGroup(QStringLiteral("device0"), {{"type", "1"},
                                               {"name", "Capture 1"},
                                               {"model", "USB Camera"},
                                               {"name_CN", QStringLiteral("拍摄仪 1")},
                                               {"name_HK", QStringLiteral("拍攝儀 1")},
                                               {"name_TW", QStringLiteral("拍攝儀 1")},
                                               {"name_EN", "Capture 1"}});
        // Set after the group is written; the next init restores US English.
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(DeviceInfoHelper::getDeviceListInfo().value(0).name, name);
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test, calling init
// before each one.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
