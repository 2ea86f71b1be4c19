// The scanner worker end to end against SANE's test backend, run as the main
// window runs it: scanner list, option discovery and scans, with real pages
// in and real files out.

#include "jpegfacts.h"
#include "sanetestconfig.h"
#include "scannerjob.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "listview/listviewitemdata.h"
#include "thread/getscannerinfothread.h"

#include <braviksdk.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

using DeviceList = QMap<int, QStringList>;
using OptionReport = QMap<int, QMap<QString, QStringList>>;

const QString kFeeder = QStringLiteral("Automatic Document Feeder");

// Two test scanners; a scan area of a little over 2 x 3 inches, so 100 dpi
// gives 200 x 300 pixels. The test backend cancels its reader thread
// asynchronously when a frame ends; a thread cancelled inside the allocator
// or the dynamic loader leaves their locks taken for ever and the process
// hangs. A pause after each block the reader writes makes the cancel find it
// sleeping instead.
const QByteArray kTestConf = "number_of_devices 2\n"
                             "test-picture \"Color pattern\"\n"
                             "read-delay true\nread-delay-duration 20000\n"
                             "tl_x 0.0\ntl_y 0.0\nbr_x 50.9\nbr_y 76.3\n";

struct Option
{
    int index = -1;
    QStringList offer; // type code first, as the discovery reports it
};

// The options of the last option report, by name.
QMap<QString, Option> optionsOf(const OptionReport& report)
{
    QMap<QString, Option> options;
    for (auto it = report.cbegin(); it != report.cend(); ++it) {
        for (auto entry = it.value().cbegin(); entry != it.value().cend(); ++entry) {
            if (!entry.key().isEmpty()) {
                options.insert(entry.key(), Option{it.key(), entry.value()});
            }
        }
    }
    return options;
}

// Writes the parameter file as the discovery coordinator and the scan page do:
// the offers, their capability indexes, the order and the choices.
void writeParameterFile(const QString& config, const QMap<QString, Option>& options,
                        const QList<QPair<QString, QString>>& choices)
{
    QFile::remove(config);
    QString order;
    for (const auto& choice : choices) {
        const Option option = options.value(choice.first);
        if (option.index >= 0) {
            QString offer;
            for (const QString& value : option.offer) {
                offer += QLatin1Char(';') + value;
            }
            DeviceInfoHelper::writeValue(config, "base", choice.first, offer);
            DeviceInfoHelper::writeValue(config, "baseorderindex", choice.first,
                                         QString::number(option.index));
            order += choice.first + QLatin1Char(';');
        }
        DeviceInfoHelper::writeValue(config, "imgset", choice.first, choice.second);
    }
    DeviceInfoHelper::writeValue(config, "baseorder", "order", order);
}

DeviceInfoData testDevice(const QString& name, int index)
{
    DeviceInfoData device;
    device.index = index;
    device.type = 0;
    device.name = name;
    device.config = DeviceInfoHelper::getDeviceInfoFilePath(name);
    return device;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Share of pixels of a grey image that are near black or near white.
double blackAndWhiteShare(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 extreme = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            extreme += row[x] < 48 || row[x] > 207;
        }
    }
    return double(extreme) / (qint64(grey.width()) * grey.height());
}

} // namespace

class TestScannerWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void enumeration_data();
    void enumeration();
    void optionDiscovery();
    void scan_data();
    void scan();
    void openFailure();
    void statusTexts_data();
    void statusTexts();
    void saveFailureStopsTheFeeder_data();
    void saveFailureStopsTheFeeder();
    void sheetsWithoutWholeData_data();
    void sheetsWithoutWholeData();
    void nonAsciiSourceValue();
    void sourceIsSetBeforeTheScanArea();

private:
    // Option discovery of one device, as the discovery coordinator runs it:
    // the options of its last report.
    QMap<QString, Option> discover(const DeviceInfoData& device);
    // Writes the parameter file and makes the device the store's default.
    void prepareScan(const DeviceInfoData& device, const QMap<QString, Option>& options,
                     const QList<QPair<QString, QString>>& choices);
    QByteArray fakeStats() const;

    // The scanner list job, which also starts SANE afresh on the configuration.
    DeviceList enumerate(ScannerJobRecorder& recorder);

    SaneTestConfig m_sane;
    QTemporaryDir m_root;
    QString m_scanFolder;
    QMap<QString, Option> m_options;
};

void TestScannerWorker::initTestCase()
{
    registerListViewItemDataTypes();
    QVERIFY(m_sane.isValid());
    QVERIFY(m_root.isValid());
    QVERIFY(m_sane.write({"test"}, kTestConf));

    // The capability indexes the scans store, as a discovery finds them.
    ScannerJobRecorder list;
    enumerate(list);
    ScannerJobRecorder recorder;
    QVERIFY(runScannerJob(new GetScannerInfoThread({testDevice("test:0", 0)}), SLOT(slotGetDevicePar()),
                          recorder, {"parOver"}));
    QVERIFY(!recorder.values.isEmpty());
    m_options = optionsOf(recorder.values.last().value<OptionReport>());
    for (const char* name : {"mode", "resolution", "source", "read-return-value"})
        QVERIFY2(m_options.contains(name), name);
}

void TestScannerWorker::init()
{
    static int run = 0;
    m_scanFolder = m_root.filePath(QStringLiteral("scans%1").arg(++run));
    GlobalHelper::writeSettingValue("set", "savepath", m_scanFolder);
    QVERIFY(m_sane.write({"test"}, kTestConf));
}

DeviceList TestScannerWorker::enumerate(ScannerJobRecorder& recorder)
{
    if (!runScannerJob(new GetScannerInfoThread({}), SLOT(slotStartThread()), recorder, {"info", "none"}))
        return {};
    return recorder.values.isEmpty() ? DeviceList() : recorder.values.first().value<DeviceList>();
}

void TestScannerWorker::enumeration_data()
{
    QTest::addColumn<QStringList>("backends");
    QTest::addColumn<int>("devices");

    QTest::newRow("two test scanners") << QStringList{"test"} << 2;
    QTest::newRow("no scanner") << QStringList{} << 0;
}

void TestScannerWorker::enumeration()
{
    QFETCH(QStringList, backends);
    QFETCH(int, devices);

    QVERIFY(m_sane.write(backends, kTestConf));
    ScannerJobRecorder recorder;
    const DeviceList list = enumerate(recorder);
    if (devices == 0) {
        QCOMPARE(recorder.events, QStringList{"none"});
        return;
    }
    QCOMPARE(recorder.events, QStringList{"info"});
    QCOMPARE(recorder.tags, QStringList{"abc"});
    QCOMPARE(list.keys(), (QList<int>{0, 1}));
    for (int i = 0; i < devices; ++i) {
        QCOMPARE(list.value(i), (QStringList{QStringLiteral("test:%1").arg(i), "Noname", "frontend-tester",
                                             "virtual device", QString::number(i), "0"}));
    }
}

void TestScannerWorker::optionDiscovery()
{
    ScannerJobRecorder list;
    enumerate(list);

    // The device's own capability count, read as the library reports it.
    QByteArray name("test:0");
    QCOMPARE(OpenDev(name.data()), 0L);
    long count = -1;
    QCOMPARE(GetCapCount(0, count), 0L);
    CloseDev(0);
    QVERIFY(count > 10);

    ScannerJobRecorder recorder;
    DeviceInfoData missing = testDevice("nosuchbackend:0", 7);
    QVERIFY(runScannerJob(new GetScannerInfoThread({missing, testDevice("test:0", 0)}),
                          SLOT(slotGetDevicePar()), recorder, {"parOver"}));

    // The missing device, then test:0: the first pass ends at "mode", the
    // first string list, and each of its two values gives a report.
    QCOMPARE(recorder.events, (QStringList{"par", "par", "par", "par", "parOver"}));
    QCOMPARE(recorder.tags, (QStringList{"-1", "0", "0", "0"}));
    QCOMPARE(recorder.values.at(0).userType(), int(QMetaType::Long));
    QCOMPARE(recorder.values.at(0).value<long>(), 0L);
    QVERIFY(recorder.values.at(1).value<OptionReport>().isEmpty());

    for (int r = 2; r < 4; ++r) {
        const OptionReport report = recorder.values.at(r).value<OptionReport>();
        QCOMPARE(report.size(), int(count - 1));
        QCOMPARE(report.firstKey(), 0);
        QCOMPARE(report.lastKey(), int(count - 2));
        const QMap<QString, Option> options = optionsOf(report);
        QCOMPARE(options.value("mode").offer, (QStringList{"3", "Gray", "Color"}));
        QCOMPARE(options.value("source").offer, (QStringList{"3", "Flatbed", kFeeder}));
        QCOMPARE(options.value("resolution").offer, (QStringList{"1", "1,1200,1"}));
        QCOMPARE(options.value("depth").offer, (QStringList{"2", "1", "8", "16"}));
        QCOMPARE(options.value("int-constraint-word-list").offer,
                 (QStringList{"2", "-42", "-8", "0", "17", "42", "256", "65536", "16777216", "1073741824"}));
        QCOMPARE(options.value("int-constraint-range").offer, (QStringList{"1", "4,192,2"}));
        // A group of options is listed under an empty name without values.
        QCOMPARE(report.value(0), (QMap<QString, QStringList>{{QString(), QStringList()}}));
    }
}

void TestScannerWorker::scan_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("readReturn"); // empty: not stored
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("components");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("lineartFlag");

    QTest::newRow("colour flatbed") << "Color"
                                    << "Flatbed"
                                    << "" << 1 << 3 << QStringList() << "1";
    QTest::newRow("grey flatbed") << "Gray"
                                  << "Flatbed"
                                  << "" << 1 << 1 << QStringList() << "1";
    QTest::newRow("lineart is scanned in colour") << "Lineart"
                                                  << "Flatbed"
                                                  << "" << 1 << 1 << QStringList() << "0";
    QTest::newRow("feeder of ten sheets") << "Color" << kFeeder << "" << 10 << 3 << QStringList() << "1";
    QTest::newRow("jam") << "Color"
                         << "Flatbed"
                         << "SANE_STATUS_JAMMED" << 0 << 0 << QStringList{"Paper jam in the document feeder"}
                         << "1";
    QTest::newRow("busy") << "Color" << kFeeder << "SANE_STATUS_DEVICE_BUSY" << 0 << 0
                          << QStringList{"The scanner is busy"} << "1";
}

void TestScannerWorker::scan()
{
    QFETCH(QString, mode);
    QFETCH(QString, source);
    QFETCH(QString, readReturn);
    QFETCH(int, files);
    QFETCH(int, components);
    QFETCH(QStringList, errors);
    QFETCH(QString, lineartFlag);

    ScannerJobRecorder list;
    enumerate(list);
    const DeviceInfoData device = testDevice("test:0", 0);
    QList<QPair<QString, QString>> choices = {{"mode", mode}, {"resolution", "100"}, {"source", source}};
    if (!readReturn.isEmpty())
        choices.append({"read-return-value", readReturn});
    writeParameterFile(device.config, m_options, choices);
    DeviceInfoHelper::writeValue(device.config, "imgset", "imgFormat", "");
    DeviceInfoHelper::writeValue(DeviceInfoHelper::getDeviceListInfoFilePath(), "default", "config",
                                 device.config);

    ScannerJobRecorder recorder;
    GetScannerInfoThread* worker = new GetScannerInfoThread({});
    worker->setCurrentDeviceInfoData(device);
    // A status ends the frame at once, and the test backend then cancels a
    // reader thread that may still be allocating its buffer (see kTestConf):
    // the scan waits a moment inside the status report, before the cancel.
    connect(
        worker, &GetScannerInfoThread::signalScanError, worker, []() { QThread::msleep(50); },
        Qt::DirectConnection);
    QVERIFY(runScannerJob(worker, SLOT(slotStartScan()), recorder, {"scanOver", "openError"}));

    QStringList expected;
    for (int i = 0; i < files; ++i)
        expected << "saved";
    for (int i = 0; i < errors.size(); ++i)
        expected << "error";
    expected << "scanOver";
    QCOMPARE(recorder.events, expected);
    QCOMPARE(recorder.errors, errors);
    QCOMPARE(DeviceInfoHelper::readValue(device.config, "imgset", "nIsLineart"), lineartFlag);
    QCOMPARE(DeviceInfoHelper::readValue(device.config, "imgset", "nIsHalftone"), QString("1"));

    const QStringList names = filesIn(m_scanFolder);
    QCOMPARE(names.size(), files);
    const QRegularExpression stampName("^\\d{17}(-\\d{2,})?\\.jpg$");
    for (const QString& name : names) {
        QVERIFY2(stampName.match(name).hasMatch(), qPrintable(name));
        const QString path = m_scanFolder + "/" + name;
        const JpegFacts facts = readJpegFacts(path);
        QVERIFY(facts.ok);
        // The stored resolution reached the scanner: 2 x 3 inches at 100 dpi.
        QCOMPARE(facts.width, 200);
        QCOMPARE(facts.height, 300);
        QCOMPARE(facts.densityUnit, 1);
        QCOMPARE(facts.xDensity, 100);
        QCOMPARE(facts.yDensity, 100);
        QCOMPARE(facts.quality, 50);
        // The stored mode reached the scanner; line art is made from the colour scan.
        QCOMPARE(facts.components, components);
        if (mode == "Lineart")
            QVERIFY(blackAndWhiteShare(QImage(path)) > 0.97);
    }
}

void TestScannerWorker::openFailure()
{
    ScannerJobRecorder list;
    enumerate(list);
    const DeviceInfoData device = testDevice("test:9", 9);
    writeParameterFile(device.config, m_options, {{"mode", "Color"}});

    ScannerJobRecorder recorder;
    GetScannerInfoThread* worker = new GetScannerInfoThread({});
    worker->setCurrentDeviceInfoData(device);
    QVERIFY(runScannerJob(worker, SLOT(slotStartScan()), recorder, {"scanOver", "openError"}));
    QCOMPARE(recorder.events, QStringList{"openError"});
    QVERIFY(filesIn(m_scanFolder).isEmpty());
    // The scan did not touch the parameter file.
    QVERIFY(DeviceInfoHelper::readValue(device.config, "imgset", "nIsLineart").isEmpty());
}

void TestScannerWorker::statusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("busy") << 3 << "The scanner is busy";
    QTest::newRow("jammed") << 6 << "Paper jam in the document feeder";
    QTest::newRow("no paper") << 7 << "Out of paper";
    QTest::newRow("no scanner") << 14 << "Connection failed";
    QTest::newRow("no data")
        << 17
        << "The scanner stopped sending data: the page being scanned was not saved and the "
           "scan was stopped. The pages saved before are kept.";
    QTest::newRow("unknown") << 42 << "Unknown error,42";
}

void TestScannerWorker::statusTexts()
{
    QFETCH(int, status);
    QFETCH(QString, message);

    GetScannerInfoThread worker({});
    ScannerJobRecorder recorder;
    recorder.watch(&worker, Qt::DirectConnection);
    QCOMPARE(GetScannerInfoThread::doScanStatuCB(status), 0);
    QCOMPARE(recorder.events, QStringList{"error"});
    QCOMPARE(recorder.errors, QStringList{message});
}

QMap<QString, Option> TestScannerWorker::discover(const DeviceInfoData& device)
{
    ScannerJobRecorder list;
    enumerate(list);
    ScannerJobRecorder recorder;
    if (!runScannerJob(new GetScannerInfoThread({device}), SLOT(slotGetDevicePar()), recorder, {"parOver"}) ||
        recorder.values.isEmpty())
        return {};
    return optionsOf(recorder.values.last().value<OptionReport>());
}

void TestScannerWorker::prepareScan(const DeviceInfoData& device, const QMap<QString, Option>& options,
                                    const QList<QPair<QString, QString>>& choices)
{
    writeParameterFile(device.config, options, choices);
    DeviceInfoHelper::writeValue(DeviceInfoHelper::getDeviceListInfoFilePath(), "default", "config",
                                 device.config);
}

QByteArray TestScannerWorker::fakeStats() const
{
    QFile file(m_sane.path("stats"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestScannerWorker::saveFailureStopsTheFeeder_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("imageLibrary");
    QTest::addColumn<int>("saved"); // pages saved before the failure

    QTest::newRow("scan folder gone after two pages") << "jpg" << true << 2;
    QTest::newRow("bmp without the image library") << "bmp" << false << 0;
}

// Ten sheets in the feeder; the first page that cannot be saved stops it: the
// sheets after it are not scanned and thrown away, and one message tells the
// folder and how many pages were saved.
void TestScannerWorker::saveFailureStopsTheFeeder()
{
    QFETCH(QString, format);
    QFETCH(bool, imageLibrary);
    QFETCH(int, saved);

    const QByteArray fake =
        "[feeder]\nsource=Flatbed|ADF\nmode=Gray\nresolution=75\nsheets=10\nwidth=40\nlines=30\nstats=" +
        m_sane.path("stats").toUtf8() + "\n";
    QVERIFY(m_sane.write({"fakescan"}, QByteArray(), fake));
    const DeviceInfoData device = testDevice("fakescan:feeder", 0);
    const QMap<QString, Option> options = discover(device);
    QVERIFY(options.contains("source"));
    prepareScan(device, options, {{"source", "ADF"}, {"imgFormat", format}});
    QVERIFY(QDir().mkpath(m_scanFolder));

    QTemporaryDir noLibrary;
    GetScannerInfoThread* worker =
        imageLibrary ? new GetScannerInfoThread({}) : new GetScannerInfoThread({}, noLibrary.path());
    worker->setCurrentDeviceInfoData(device);
    // The folder disappears behind the pipeline's back once two pages are in it.
    const QString moved = m_scanFolder + "-kept";
    std::atomic<int> files{0};
    if (saved > 0) {
        connect(
            worker, &GetScannerInfoThread::signalPicIsSave, worker,
            [&]() {
                if (++files == saved) {
                    QDir().rename(m_scanFolder, moved);
                    QFile blocker(m_scanFolder);
                    blocker.open(QIODevice::WriteOnly);
                }
            },
            Qt::DirectConnection);
    }
    ScannerJobRecorder recorder;
    QVERIFY(runScannerJob(worker, SLOT(slotStartScan()), recorder, {"scanOver", "openError"}));

    QStringList expected;
    for (int i = 0; i < saved; ++i)
        expected << "saved";
    expected << "error"
             << "scanOver";
    QCOMPARE(recorder.events, expected);
    const QString message = recorder.errors.value(0);
    QVERIFY2(message.contains(QDir::toNativeSeparators(m_scanFolder)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("The scan was stopped. Pages saved before: %1.").arg(saved)),
             qPrintable(message));
    QCOMPARE(filesIn(saved > 0 ? moved : m_scanFolder).size(), saved);
    // The failed page and at most the one the scanner was reading meanwhile.
    const QByteArray stats = fakeStats();
    const int at = stats.indexOf("starts ");
    QVERIFY(at >= 0);
    const int starts = stats.mid(at + 7, stats.indexOf('\n', at) - at - 7).toInt();
    QVERIFY2(starts <= saved + 2, stats.constData());
    // The message counts every sheet the feeder took in that is not in the folder.
    QVERIFY2(message.contains(QStringLiteral("Sheets that went through the feeder without being saved: %1.")
                                  .arg(starts - saved)),
             qPrintable(message + " / " + stats));
}

void TestScannerWorker::sheetsWithoutWholeData_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("profile"); // added to a grey scanner of 40 x 30 pixels
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("told"); // a part of the one text for the user; empty: none

    QTest::newRow("one-bit line art") << "Flatbed" << QByteArray("depth=1\n") << 1 << QString();
    QTest::newRow("a flatbed read that ends at once")
        << "Flatbed" << QByteArray("short-bytes=0\n") << 0 << "without image data";
    QTest::newRow("end of data in the middle of sheet 3")
        << "ADF" << QByteArray("sheets=5\njam-page=3\njam-bytes=600\njam-status=EOF\n") << 5
        << "Sheet 3 was cut short by the scanner";
    QTest::newRow("sheet 2 of 5 ends before its first line")
        << "ADF" << QByteArray("sheets=5\njam-page=2\njam-bytes=0\njam-status=EOF\n") << 4
        << "Sheet 2 gave no image";
    QTest::newRow("every sheet of the feeder ends at once")
        << "ADF" << QByteArray("sheets=3\nshort-bytes=0\n") << 0 << "without image data";
    QTest::newRow("no documents in the middle of sheet 3")
        << "ADF" << QByteArray("sheets=5\njam-page=3\njam-bytes=600\njam-status=NO_DOCS\n") << 2
        << "Sheet 3 was cut short: the scanner reported no more documents";
}

// A scan never ends in silence without its pages: line art is saved, and a
// sheet the scanner cut short, or a scan that saved nothing, is told.
void TestScannerWorker::sheetsWithoutWholeData()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, profile);
    QFETCH(int, files);
    QFETCH(QString, told);

    const QByteArray fake =
        "[cut]\nsource=Flatbed|ADF\nmode=Gray\nresolution=75\nwidth=40\nlines=30\n" + profile;
    QVERIFY(m_sane.write({"fakescan"}, QByteArray(), fake));
    const DeviceInfoData device = testDevice("fakescan:cut", 0);
    const QMap<QString, Option> options = discover(device);
    QVERIFY(options.contains("source"));
    prepareScan(device, options, {{"source", source}});
    GetScannerInfoThread* worker = new GetScannerInfoThread({});
    worker->setCurrentDeviceInfoData(device);
    ScannerJobRecorder recorder;
    QVERIFY(runScannerJob(worker, SLOT(slotStartScan()), recorder, {"scanOver", "openError"}));

    QCOMPARE(recorder.events.last(), QString("scanOver"));
    QCOMPARE(recorder.count("saved"), files);
    QCOMPARE(filesIn(m_scanFolder).size(), files);
    if (told.isEmpty()) {
        QCOMPARE(recorder.errors, QStringList());
    } else {
        QCOMPARE(recorder.errors.size(), 1);
        QVERIFY2(recorder.errors.first().contains(told), qPrintable(recorder.errors.first()));
    }
    for (const QString& name : filesIn(m_scanFolder)) {
        const JpegFacts facts = readJpegFacts(m_scanFolder + "/" + name);
        QVERIFY(facts.ok);
        QCOMPARE(facts.components, 1);
    }
}

// A source value in UTF-8 is listed, stored and set as it is: its options
// are read, and a scan with it feeds every sheet.
void TestScannerWorker::nonAsciiSourceValue()
{
    const QString feeder = QStringLiteral("ADF Überkopf");
    const QByteArray fake = "[intl]\nsource=Flatbed|" + feeder.toUtf8() +
                            "\nmode=Gray\nresolution=75\nsheets=3\nstats=" + m_sane.path("stats").toUtf8() +
                            "\n";
    QVERIFY(m_sane.write({"fakescan"}, QByteArray(), fake));
    const DeviceInfoData device = testDevice("fakescan:intl", 0);
    const QMap<QString, Option> options = discover(device);
    QCOMPARE(options.value("source").offer, (QStringList{"3", "Flatbed", feeder}));
    QVERIFY2(fakeStats().contains("set source=" + feeder.toUtf8() + "\n"), fakeStats().constData());

    prepareScan(device, options, {{"source", feeder}});
    GetScannerInfoThread* worker = new GetScannerInfoThread({});
    worker->setCurrentDeviceInfoData(device);
    ScannerJobRecorder recorder;
    QVERIFY(runScannerJob(worker, SLOT(slotStartScan()), recorder, {"scanOver", "openError"}));
    QCOMPARE(recorder.events, (QStringList{"saved", "saved", "saved", "scanOver"}));
    QCOMPARE(filesIn(m_scanFolder).size(), 3);
    QVERIFY2(fakeStats().contains("set source=" + feeder.toUtf8() + "\n"), fakeStats().constData());
}

// The backend resets its scan area when the source changes: the stored area
// must be set after the source to reach the page.
void TestScannerWorker::sourceIsSetBeforeTheScanArea()
{
    const QByteArray fake = "[area]\narea=1\nreload=1\nsource=Flatbed|ADF\nresolution=75|150\nwidth=40\n"
                            "lines=30\nsheets=1\n";
    QVERIFY(m_sane.write({"fakescan"}, QByteArray(), fake));
    const DeviceInfoData device = testDevice("fakescan:area", 0);
    QMap<QString, Option> options = discover(device);
    QVERIFY(options.value("br-x").index < options.value("source").index);
    // The discovery never reads the last capability, here the resolution.
    options.insert("resolution", Option{options.value("source").index + 1, {"2", "75", "150"}});
    prepareScan(device, options, {{"br-x", "25"}, {"source", "ADF"}, {"resolution", "150"}});
    GetScannerInfoThread* worker = new GetScannerInfoThread({});
    worker->setCurrentDeviceInfoData(device);
    ScannerJobRecorder recorder;
    QVERIFY(runScannerJob(worker, SLOT(slotStartScan()), recorder, {"scanOver", "openError"}));
    QCOMPARE(recorder.events, (QStringList{"saved", "scanOver"}));
    const QStringList names = filesIn(m_scanFolder);
    QCOMPARE(names.size(), 1);
    const JpegFacts facts = readJpegFacts(m_scanFolder + "/" + names.first());
    QVERIFY(facts.ok);
    QCOMPARE(facts.width, 25);
    QCOMPARE(facts.height, 30);
    QCOMPARE(facts.xDensity, 150);
}

QTEST_GUILESS_MAIN(TestScannerWorker)
#include "tst_scannerworker.moc"
