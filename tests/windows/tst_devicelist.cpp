/*
 * Checks the device list page by writing device groups straight into the store file, calling
 * slotGetDeviceList to rebuild the page, and then reading the rows back as label texts and Scan
 * buttons. Discovery is never run; its state is set directly through the shared flag
 * GlobalHelper::bGetDeviceThreadIsEnd, where false means a discovery is still going and true means
 * it has ended. Before each test, init resets that flag, the static
 * DeviceManagerForm_ZVR::DeviceMode and the toolkit size mode, since all three outlive a page. A
 * Scan click is observed through signalShowScanForm and through the store's "default" group.
 */
#include "windowfixture.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "helper/inisettings.h"
#include "windows/zvr/devicemanagerform_zvr.h"

#include "eachlook.h"
#include <lguiapplicationhelper.h>
#include <liconbutton.h>
#include <llabel.h>

#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

using namespace WindowFixture;

namespace {
// One device group as the tests write it: group is the store section, and each other field becomes
// a key of that section through store().
struct StoredDevice
{
    QString group;
    int type = 0;
    QString name;
    QString vendor;
    QString model;
    QString devType;
    int status = 0;
};

// Writes one device into the store file as a group. A type 1 device, used for the camera cases of
// rows_data, keeps its name under "name_EN" instead of "name". The index key is derived from
// status: {"device2", 0, "c", "A", "M3", "three", 2} gets status=2 and index=999, while any status
// 0 gets index=0. The config key is the path getDeviceInfoFilePath gives for the name, so it
// changes when the name does.
void store(const StoredDevice& d)
{
    const QString path = storePath();
    DeviceInfoHelper::writeValue(path, d.group, "type", QString::number(d.type));
    DeviceInfoHelper::writeValue(path, d.group, d.type == 1 ? "name_EN" : "name", d.name);
    DeviceInfoHelper::writeValue(path, d.group, "vendor", d.vendor);
    DeviceInfoHelper::writeValue(path, d.group, "model", d.model);
    DeviceInfoHelper::writeValue(path, d.group, "devType", d.devType);
    DeviceInfoHelper::writeValue(path, d.group, "status", QString::number(d.status));
    DeviceInfoHelper::writeValue(path, d.group, "index", QString::number(d.status == 0 ? 0 : 999));
    DeviceInfoHelper::writeValue(path, d.group, "config", DeviceInfoHelper::getDeviceInfoFilePath(d.name));
}

// The three text lines of each row, top to bottom.
QList<QStringList> rowTexts(DeviceManagerForm_ZVR& page)
{
    // One entry per QGroupBox child of the page, in the order findChildren returns them; the tests
    // read each group box as one device row.
    QList<QStringList> rows;
    for (QGroupBox* row : page.findChildren<QGroupBox*>()) {
        QStringList lines;
        for (LLabel* label : row->findChildren<LLabel*>()) {
            // Labels with empty text are dropped, so a row's list holds only its text lines;
            // bigOrDamagedStore relies on this when it demands exactly three.
            if (!label->text().isEmpty()) {
                lines << label->text();
            }
        }
        rows << lines;
    }
    return rows;
}
} // namespace

// Each private slot is a test function, run in declaration order with init called before each; a
// _data slot supplies the table rows for the slot of the same name.
class TestDeviceList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void emptyStore();
    void rows_data();
    void rows();
    void rowsInStoreOrder();
    void bigOrDamagedStore_data();
    void bigOrDamagedStore();
    void scanClickWritesDefault();
    void recentIsTheOpenedOfOneModel();
    void heldClickOpensItsDevice();
    void heldClickOfADeviceGone();
    void refresh();
    void compactButtons();
    void pressFeedback();
};

void TestDeviceList::initTestCase()
{
    prepareProcess();
}

void TestDeviceList::init()
{
    // Starts each test from an empty configuration, so devices written by an earlier test are
    // gone.
    clearConfig();
    // With the flag true, a rebuild treats discovery as finished, so slotGetDeviceList answers
    // from the store at once unless a test lowers the flag.
    GlobalHelper::bGetDeviceThreadIsEnd = true;
    // DeviceMode is static and shared by every page; compactButtons sets it to 1, so it is put
    // back to 0 here.
    DeviceManagerForm_ZVR::DeviceMode = 0;
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
}

void TestDeviceList::emptyStore()
{
    DeviceManagerForm_ZVR page;
    // A new page shows the detecting page before its first rebuild.
    QCOMPARE(page.currentPage(), int(DeviceManagerForm_ZVR::DetectingPage));
    // The first discovery rebuilds the list from the store as it starts: an
    // empty store is not yet an answer.
    GlobalHelper::bGetDeviceThreadIsEnd = false;
    page.slotGetDeviceList();
    QCOMPARE(page.currentPage(), int(DeviceManagerForm_ZVR::DetectingPage));
    GlobalHelper::bGetDeviceThreadIsEnd = true;
    page.slotGetDeviceList();
    // Only once discovery has ended does an empty store mean no device, and then no Scan button
    // exists.
    QCOMPARE(page.currentPage(), int(DeviceManagerForm_ZVR::NoDevicePage));
    QVERIFY(page.scanButtons().isEmpty());
}

// Each row stores one device, optionally a default group, and names the three lines and the Scan
// button state the page must show. Status 0 reads Idle with the button enabled; 1 reads Busy, and
// 2 or any other value such as 7 reads Disconnected, all with the button disabled. The model line
// is "Model:" followed by vendor, a space and model, so an empty vendor gives "Model: S1". The
// first line is devType, or the name when devType is empty or the device is the type 1 row.
void TestDeviceList::rows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("devType");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("defaultName"); // with defaultModel empty: no default recorded
    QTest::addColumn<QString>("defaultModel");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("scanner with its type")
        << 0 << "test:0"
        << "Acme"
        << "S1"
        << "flatbed scanner" << 0 << ""
        << "X" << QStringList{"flatbed scanner", "Model:Acme S1", "Status:Idle"} << true;
    QTest::newRow("scanner without type shows its name")
        << 0 << "test:0"
        << "Acme"
        << "S1"
        << "" << 0 << ""
        << "X" << QStringList{"test:0", "Model:Acme S1", "Status:Idle"} << true;
    QTest::newRow("camera shows its name")
        << 1 << "Capture 1"
        << ""
        << "Virtual camera"
        << "ignored" << 0 << ""
        << "X" << QStringList{"Capture 1", "Model: Virtual camera", "Status:Idle"} << true;
    QTest::newRow("no vendor") << 0 << "n"
                               << ""
                               << "S1"
                               << "t" << 0 << ""
                               << "X" << QStringList{"t", "Model: S1", "Status:Idle"} << true;
    QTest::newRow("busy") << 0 << "n"
                          << "A"
                          << "S1"
                          << "t" << 1 << ""
                          << "X" << QStringList{"t", "Model:A S1", "Status:Busy"} << false;
    QTest::newRow("not found") << 0 << "n"
                               << "A"
                               << "S1"
                               << "t" << 2 << ""
                               << "X" << QStringList{"t", "Model:A S1", "Status:Disconnected"} << false;
    QTest::newRow("any other status")
        << 0 << "n"
        << "A"
        << "S1"
        << "t" << 7 << ""
        << "X" << QStringList{"t", "Model:A S1", "Status:Disconnected"} << false;
    // Recent is marked only when the default's name and model both match the device: "n" and "S1"
    // match here, while "s1" in the next row and the name "m" in the one after do not.
    QTest::newRow("recent") << 0 << "n"
                            << "A"
                            << "S1"
                            << "t" << 0 << "n"
                            << "S1" << QStringList{"t", "Model:A S1", "Status: Idle (Recent)"} << true;
    QTest::newRow("recent is case-sensitive")
        << 0 << "n"
        << "A"
        << "S1"
        << "t" << 0 << "n"
        << "s1" << QStringList{"t", "Model:A S1", "Status:Idle"} << true;
    QTest::newRow("same model, another device")
        << 0 << "n"
        << "A"
        << "S1"
        << "t" << 0 << "m"
        << "S1" << QStringList{"t", "Model:A S1", "Status:Idle"} << true;
    // With both default values empty, no default group is written, and the model line keeps its
    // trailing space: "Model:A ".
    QTest::newRow("empty model, no default")
        << 0 << "n"
        << "A"
        << ""
        << "t" << 2 << ""
        << "" << QStringList{"t", "Model:A ", "Status:Disconnected"} << false;
}

void TestDeviceList::rows()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, vendor);
    QFETCH(QString, model);
    QFETCH(QString, devType);
    QFETCH(int, status);
    QFETCH(QString, defaultName);
    QFETCH(QString, defaultModel);
    QFETCH(QStringList, lines);
    QFETCH(bool, enabled);

    // Every row uses group "device0", so exactly one row is expected.
    store({"device0", type, name, vendor, model, devType, status});
    // Rows with an empty name but model "X" still write a default group; it matches no stored
    // device, so those rows show no Recent mark.
    if (!defaultName.isEmpty() || !defaultModel.isEmpty()) {
        DeviceInfoHelper::writeValue(storePath(), "default", "name", defaultName);
        DeviceInfoHelper::writeValue(storePath(), "default", "model", defaultModel);
        // The default's type is copied from the device, so only name and model vary between rows.
        DeviceInfoHelper::writeValue(storePath(), "default", "type", QString::number(type));
    }
    DeviceManagerForm_ZVR page;
    page.slotGetDeviceList();
    QCOMPARE(page.currentPage(), int(DeviceManagerForm_ZVR::DeviceListPage));
    // The page must hold exactly one row whose lines equal the expected list, in order.
    QCOMPARE(rowTexts(page), QList<QStringList>{lines});
    QCOMPARE(page.scanButtons().size(), 1);
    QPushButton* button = page.scanButtons().first();
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->text(), QString("Scan"));
    // In the normal size mode set by init, a Scan button is 140 by 36.
    QCOMPARE(button->size(), QSize(140, 36));
}

void TestDeviceList::rowsInStoreOrder()
{
    // The groups are written as device1, device0, device2, yet the rows below come out device0,
    // device1, device2, so row order does not follow the order of writing.
    store({"device1", 0, "b", "A", "M2", "two", 0});
    store({"device0", 1, "Capture 1", "", "cam", "", 0});
    store({"device2", 0, "c", "A", "M3", "three", 2});
    DeviceManagerForm_ZVR page;
    page.slotGetDeviceList();
    const QList<QStringList> rows = rowTexts(page);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).first(), QString("Capture 1"));
    QCOMPARE(rows.at(1).first(), QString("two"));
    QCOMPARE(rows.at(2).first(), QString("three"));
    for (int i = 0; i < 3; ++i) {
        // Each Scan button is named after its row position: "0", "1", "2".
        QCOMPARE(page.scanButtons().at(i)->objectName(), QString::number(i));
    }
    // A rebuild replaces the rows.
    page.slotGetDeviceList();
    // Had the rebuild added rows instead of replacing them, six rows and six group boxes would be
    // found.
    QCOMPARE(rowTexts(page).size(), 3);
    QCOMPARE(page.findChildren<QGroupBox*>().size(), 3);
}

void TestDeviceList::bigOrDamagedStore_data()
{
    // staleDevices is how many not-found groups to append, foundDevice adds one group with status
    // 0, and rows is the count the page must show.
    QTest::addColumn<int>("staleDevices");
    QTest::addColumn<bool>("foundDevice");
    QTest::addColumn<int>("rows");

    QTest::newRow("groups that are no devices only") << 0 << false << 0;
    QTest::newRow("one device beside groups that are none") << 0 << true << 1;
    // With the found device in the first row, 21 rows means 20 of the 10000 stale groups are
    // listed.
    QTest::newRow("ten thousand devices not found") << 10000 << true << 21;
}

// A store grown to thousands of stale groups, or full of groups that are no
// devices: the list shows the devices found and a few recent ones, never an
// empty row.
void TestDeviceList::bigOrDamagedStore()
{
    QFETCH(int, staleDevices);
    QFETCH(bool, foundDevice);
    QFETCH(int, rows);
    // Groups that hold no device: a default with an empty model, an unrelated key, an empty
    // numeric section, a group with only status and type, and a %General section. None of them may
    // produce a row.
    QByteArray ini = "[default]\nmodel=\n[junk]\nfoo=bar\n[42]\n[status only]\nstatus=2\ntype=0\n"
                     "[%General]\nx=1\n";
    if (foundDevice) {
        // The found device points its config at a path that does not exist; its row must still
        // appear and be enabled.
        ini += "[device]\ntype=0\nname=test:0\nvendor=A\nmodel=found\ndevType=t\nstatus=0\nindex=0\n"
               "config=/nowhere/test0.ini\n";
    }
    for (int i = 0; i < staleDevices; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Each stale group is a complete scanner with status 2 and index 999 that differs only in
        // its number; for example, group stale7 names stale:7 with model M7.
        ini += "[stale" + n + "]\ntype=0\nname=stale:" + n + "\nvendor=A\nmodel=M" + n +
               "\ndevType=t\nstatus=2\nindex=999\nconfig=/nowhere/stale" + n + ".ini\n";
    }
    QFile file(storePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A short write would leave the page reading a truncated store, so the byte count is checked.
    QCOMPARE(file.write(ini), qint64(ini.size()));
    file.close();

    DeviceManagerForm_ZVR page;
    page.slotGetDeviceList();
    // With no rows, the page must show the no-device page, not an empty list.
    QCOMPARE(page.currentPage(),
             int(rows > 0 ? DeviceManagerForm_ZVR::DeviceListPage : DeviceManagerForm_ZVR::NoDevicePage));
    const QList<QStringList> shown = rowTexts(page);
    QCOMPARE(shown.size(), rows);
    QCOMPARE(page.scanButtons().size(), rows);
    for (const QStringList& lines : shown) {
        QCOMPARE(lines.size(), 3);
        // Every row needs a non-empty first line and must not be the bare "Model: " that an empty
        // vendor and model would give; on failure, the row's lines are printed joined by '|'.
        QVERIFY2(!lines.first().isEmpty() && lines.at(1) != "Model: ", qPrintable(lines.join('|')));
    }
    if (foundDevice) {
        // The found device comes ahead of the stale ones and keeps its Scan button enabled.
        QCOMPARE(shown.first().at(1), QString("Model:A found"));
        QVERIFY(page.scanButtons().first()->isEnabled());
    }
}

void TestDeviceList::scanClickWritesDefault()
{
    store({"device0", 0, "test:0", "Acme", "S1", "flatbed", 0});
    store({"device1", 0, "test:1", "Acme", "S2", "sheetfed", 0});
    DeviceManagerForm_ZVR page;
    page.slotGetDeviceList();
    QSignalSpy opened(&page, &DeviceManagerForm_ZVR::signalShowScanForm);
    // The scan page has the record before the store names it as default.
    QString defaultAtEmit = "unset";
    connect(&page, &DeviceManagerForm_ZVR::signalShowScanForm, this, [&defaultAtEmit]() {
        // Runs synchronously inside the emit, so it records the default name as it stands at that
        // moment.
        defaultAtEmit = DeviceInfoHelper::readValue(storePath(), "default", "name");
    });
    // Discovery has ended (see init), so the click opens the second row's device at once.
    page.scanButtons().at(1)->click();
    QCOMPARE(opened.count(), 1);
    const auto device = opened.first().first().value<DeviceInfoData>();
    QCOMPARE(device.name, QString("test:1"));
    // An empty value means the default was not yet written when the scan page received the record.
    QCOMPARE(defaultAtEmit, QString());
    // The default group holds exactly these six keys; the chosen device's vendor and devType are
    // not copied.
    QCOMPARE(DeviceInfoHelper::getAllKeys(storePath(), "default"),
             (QStringList{"config", "index", "model", "name", "status", "type"}));
    QCOMPARE(DeviceInfoHelper::readValue(storePath(), "default", "name"), QString("test:1"));
    QCOMPARE(DeviceInfoHelper::readValue(storePath(), "default", "model"), QString("S2"));
    QCOMPARE(DeviceInfoHelper::readValue(storePath(), "default", "type"), QString("0"));
    QCOMPARE(DeviceInfoHelper::readValue(storePath(), "default", "config"), device.config);
    QCOMPARE(DeviceInfoHelper::readValue(storePath(), "default", "index"), QString("0"));
    QCOMPARE(DeviceInfoHelper::readValue(storePath(), "default", "status"), QString("0"));
    // A click made after discovery has ended leaves no device held.
    QVERIFY(page.heldDeviceGroup().isEmpty());
}

void TestDeviceList::recentIsTheOpenedOfOneModel()
{
    // Both devices share model S1 and differ only in name, so Recent must be decided by the name
    // too.
    store({"device0", 0, "test:0", "Acme", "S1", "flatbed", 0});
    store({"device1", 0, "test:1", "Acme", "S1", "flatbed", 0});
    DeviceManagerForm_ZVR page;
    page.slotGetDeviceList();
    // Opening the second device records it as default; the rebuild after it shows the mark.
    page.scanButtons().at(1)->click();
    page.slotGetDeviceList();
    const QList<QStringList> rows = rowTexts(page);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).last(), QString("Status:Idle"));
    QCOMPARE(rows.at(1).last(), QString("Status: Idle (Recent)"));
    page.resize(900, 500);
    page.show();
    // The lambda's dark and compact flags pick the suffixes, giving names such as
    // recent-one-of-a-model-dark-compact.
    paginortest::inEachLook([&](bool dark, bool compact) {
        saveScreenshot(&page, QStringLiteral("recent-one-of-a-model%1%2")
                                  .arg(dark ? "-dark" : "")
                                  .arg(compact ? "-compact" : ""));
    });
}

void TestDeviceList::heldClickOpensItsDevice()
{
    store({"device1", 0, "test:0", "Acme", "S1", "flatbed", 0});
    store({"device2", 0, "test:1", "Acme", "S2", "sheetfed", 0});
    DeviceManagerForm_ZVR page;
    page.slotGetDeviceList();
    QSignalSpy opened(&page, &DeviceManagerForm_ZVR::signalShowScanForm);

    // With discovery still running, the click must not open the device but hold it until the
    // discovery ends.
    GlobalHelper::bGetDeviceThreadIsEnd = false;
    page.scanButtons().at(1)->click();
    QCOMPARE(page.currentPage(), int(DeviceManagerForm_ZVR::DetectingPage));
    // The device is held by its group, not its row: after device0 is added below, the held device
    // moves from row 1 to row 2 and is still the one opened.
    QCOMPARE(page.heldDeviceGroup(), QString("device2"));
    QCOMPARE(opened.count(), 0);
    // Nothing is written to the store while a device is only held.
    QVERIFY(!DeviceInfoHelper::isContainsGroup(storePath(), "default"));

    // The discovery finds a new device that sorts before the held one, so
    // the held device's row moves; a rebuild while it runs opens nothing.
    store({"device0", 1, "Capture 1", "", "cam", "", 0});
    page.slotGetDeviceList();
    QCOMPARE(opened.count(), 0);
    GlobalHelper::bGetDeviceThreadIsEnd = true;
    page.slotGetDeviceList();
    // The rebuild after discovery ends opens the held device exactly once and records it as
    // default.
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().value<DeviceInfoData>().name, QString("test:1"));
    QCOMPARE(DeviceInfoHelper::readValue(storePath(), "default", "name"), QString("test:1"));
    QVERIFY(page.heldDeviceGroup().isEmpty());
    // The hold was cleared, so a further rebuild does not open it again.
    page.slotGetDeviceList();
    QCOMPARE(opened.count(), 1);
}

void TestDeviceList::heldClickOfADeviceGone()
{
    store({"device0", 0, "test:0", "Acme", "S1", "flatbed", 0});
    DeviceManagerForm_ZVR page;
    page.slotGetDeviceList();
    QSignalSpy opened(&page, &DeviceManagerForm_ZVR::signalShowScanForm);
    GlobalHelper::bGetDeviceThreadIsEnd = false;
    page.scanButtons().first()->click();
    // The discovery did not find it again.
    DeviceInfoHelper::writeValue(storePath(), "device0", "status", "2");
    GlobalHelper::bGetDeviceThreadIsEnd = true;
    // A held device that was not found again is dropped without opening, and its row's Scan button
    // is disabled.
    page.slotGetDeviceList();
    QCOMPARE(opened.count(), 0);
    QVERIFY(page.heldDeviceGroup().isEmpty());
    QVERIFY(!page.scanButtons().first()->isEnabled());
}

void TestDeviceList::refresh()
{
    store({"device0", 0, "test:0", "Acme", "S1", "flatbed", 0});
    DeviceManagerForm_ZVR page;
    page.slotGetDeviceList();
    QSignalSpy refreshes(&page, &DeviceManagerForm_ZVR::signalRefreshDevice);
    // The click asks for a new discovery and shows the detecting page at once.
    page.refreshDevice_Button->click();
    QCOMPARE(refreshes.count(), 1);
    QCOMPARE(page.currentPage(), int(DeviceManagerForm_ZVR::DetectingPage));
    QCOMPARE(page.refreshDevice_Button->toolTip(), QString("Refresh"));
}

void TestDeviceList::compactButtons()
{
    store({"device0", 0, "test:0", "Acme", "S1", "flatbed", 0});
    store({"device1", 0, "test:1", "Acme", "S2", "flatbed", 0});
    DeviceManagerForm_ZVR page;
    page.slotGetDeviceList();
    // SizeMode(1) resizes the buttons of rows that already exist to 140 by 24.
    page.SizeMode(1);
    for (QPushButton* b : page.scanButtons()) {
        QCOMPARE(b->size(), QSize(140, 24));
    }
    // Rows built later follow the mode the main window set.
    DeviceManagerForm_ZVR::DeviceMode = 1;
    page.slotGetDeviceList();
    for (QPushButton* b : page.scanButtons()) {
        QCOMPARE(b->size(), QSize(140, 24));
    }
    // The toolkit's change reaches the rows once SizeMode has run.
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::CompactMode);
    for (QPushButton* b : page.scanButtons()) {
        QCOMPARE(b->size(), QSize(140, 24));
    }
    // Back in the normal mode the rows return to 36 high, so the page follows the toolkit in both
    // directions.
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
    for (QPushButton* b : page.scanButtons()) {
        QCOMPARE(b->size(), QSize(140, 36));
    }
}

void TestDeviceList::pressFeedback()
{
    store({"device0", 0, "test:0", "Acme", "S1", "flatbed", 0});
    DeviceManagerForm_ZVR page;
    page.slotGetDeviceList();
    page.show();
    LIconButton* button = page.refreshDevice_Button;
    // sameIcon compares the button's icon with the named resource; the icon must differ only while
    // the left button is held down.
    QVERIFY(sameIcon(button->icon(), ":/img/refresh_device.svg"));
    QTest::mousePress(button, Qt::LeftButton);
    QVERIFY(!sameIcon(button->icon(), ":/img/refresh_device.svg"));
    QTest::mouseRelease(button, Qt::LeftButton);
    QVERIFY(sameIcon(button->icon(), ":/img/refresh_device.svg"));
}

QTEST_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
