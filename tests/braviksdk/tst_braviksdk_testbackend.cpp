// The scanner library against SANE's own test backend, loaded by SANE's dll
// backend from a configuration folder of the test's own.

#include "braviksdk.h"
#include "sanefixture.h"
#include "scanrecorder.h"

#include <QtTest>

namespace {
// Small pages by default: 20 x 10 mm at 50 dpi. The test backend's reader
// thread pauses after writing each buffer: the library's cancel at the end
// of a page then meets it in that pause, never inside the allocator, where
// the backend's asynchronous thread cancel would leave a lock held.
const QByteArray kTestConf = "number_of_devices 2\n"
                             "mode Gray\n"
                             "depth 8\n"
                             "resolution 50.0\n"
                             "test-picture \"Solid black\"\n"
                             "enable-test-options true\n"
                             "br_x 20.0\n"
                             "br_y 10.0\n"
                             "read-delay true\n"
                             "read-delay-duration 1000\n";

// Copies the name into a QByteArray so that OpenDev is handed a writable char* rather than the
// literal itself. OpenDev's status is passed straight back, and the tests treat 0 as an opened
// device.
long openDevice(const char* name)
{
    QByteArray device(name);
    return OpenDev(device.data());
}
} // namespace

// Every slot runs with device test:0 open as handle 0: init opens it and cleanup closes it. Rows
// from each _data slot feed the slot of the same name.
class TestBravikSdkTestBackend : public QObject
{
    Q_OBJECT

private slots:
    // Restarts SANE with only the "test" backend and kTestConf before every test, so each test
    // starts from the configuration's values (Gray, 8-bit, 50 dpi, 20 x 10 mm) rather than from
    // what an earlier test set.
    void init();
    void cleanup();
    void cleanupTestCase();

    void enumeratesDevices();
    void noScannerIsConnectFailed();
    void openAfterExitIsConnectFailed();
    void capabilities_data();
    void capabilities();
    void groupsAreUnnamed();
    void capabilitiesNeedFreshCount();
    void setCapCtrl_data();
    void setCapCtrl();
    void setCapCtrlChecksTheName();
    void lineartBecomesGray();
    void pageGeometry_data();
    void pageGeometry();
    void paddedLinesDoNotShear();
    void dpiFollowsResolution_data();
    void dpiFollowsResolution();
    void flatbedScansOnePage();
    void feederScansUntilEmpty();
    void readFaultsReachStatusOnce_data();
    void readFaultsReachStatusOnce();
    void threePassGivesOneColourPage_data();
    void threePassGivesOneColourPage();

private:
    SaneFixture m_sane;
};

void TestBravikSdkTestBackend::init()
{
    QVERIFY(m_sane.isValid());
    long count = -1;
    // The count out-parameter must come back as 2, matching number_of_devices in kTestConf.
    QCOMPARE(m_sane.restart({"test"}, kTestConf, QByteArray(), count), 0L);
    QCOMPARE(count, 2L);
    QCOMPARE(openDevice("test:0"), 0L);
}

void TestBravikSdkTestBackend::cleanup()
{
    // Some tests have already closed handle 0 themselves, so the status of this second close is
    // not checked.
    CloseDev(0);
}

void TestBravikSdkTestBackend::cleanupTestCase()
{
    // Runs once, after the last test, because init only restarts SANE and never exits it.
    ExitDev();
}

// number_of_devices 2 yields test:0 and test:1, both reported with the test backend's vendor,
// model and type strings.
void TestBravikSdkTestBackend::enumeratesDevices()
{
    for (long i = 0; i < 2; ++i) {
        char name[1024] = {}, vendor[1024] = {}, model[1024] = {}, type[1024] = {};
        QCOMPARE(GetDevName(i, name, vendor, model, type), 0L);
        QCOMPARE(QByteArray(name), QByteArray("test:") + QByteArray::number(qlonglong(i)));
        QCOMPARE(QByteArray(vendor), QByteArray("Noname"));
        QCOMPARE(QByteArray(model), QByteArray("frontend-tester"));
        QCOMPARE(QByteArray(type), QByteArray("virtual device"));
    }
    // The sentinel text shows that out-of-range indices (2 is one past the last device, -1 is
    // below the first) fail with STATUS_INVAL without writing to the buffer.
    char name[1024] = "untouched";
    char other[1024] = {};
    QCOMPARE(GetDevName(2, name, other, other, other), long(STATUS_INVAL));
    QCOMPARE(GetDevName(-1, name, other, other, other), long(STATUS_INVAL));
    QCOMPARE(QByteArray(name), QByteArray("untouched"));
}

void TestBravikSdkTestBackend::noScannerIsConnectFailed()
{
    // Closes the handle first so that the restart below starts with no device open.
    CloseDev(0);
    long count = -1;
    // With an empty backend list, the restart fails with STATUS_CONNECT_FAILED and leaves count at
    // -1.
    QCOMPARE(m_sane.restart({}, kTestConf, QByteArray(), count), long(STATUS_CONNECT_FAILED));
    QCOMPARE(count, -1L);
    QCOMPARE(openDevice("test:0"), long(STATUS_CONNECT_FAILED));
}

// After ExitDev and Init, opening by name fails until GetDevCount has enumerated again. Only then
// can test:1 be opened.
void TestBravikSdkTestBackend::openAfterExitIsConnectFailed()
{
    CloseDev(0);
    ExitDev();
    Init();
    QCOMPARE(openDevice("test:0"), long(STATUS_CONNECT_FAILED));
    long count = -1;
    QCOMPARE(GetDevCount(count), 0L);
    QCOMPARE(openDevice("test:1"), 0L);
}

// The type column is the constraint kind as these rows show it: 0 none, 1 a range given as
// "min,max,step", 2 a word list, 3 a string list.
void TestBravikSdkTestBackend::capabilities_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<long>("type");
    QTest::addColumn<QStringList>("values");

    // Fixed-point ranges and lists arrive as whole numbers.
    QTest::newRow("fixed range") << "resolution" << 1L << QStringList{"1,1200,1"};
    QTest::newRow("fixed geometry") << "br-x" << 1L << QStringList{"0,200,1"};
    // The range bounds and step are reported as whole numbers here, "-42,32768,2", not as the
    // backend's fixed-point values.
    QTest::newRow("fixed range rounded") << "fixed-constraint-range" << 1L << QStringList{"-42,32768,2"};
    QTest::newRow("int range") << "int-constraint-range" << 1L << QStringList{"4,192,2"};
    QTest::newRow("int word list") << "int-constraint-word-list" << 2L
                                   << QStringList{"-42", "-8",    "0",        "17",        "42",
                                                  "256", "65536", "16777216", "1073741824"};
    QTest::newRow("fixed word list") << "fixed-constraint-word-list" << 2L
                                     << QStringList{"-33", "12", "42", "130"};
    QTest::newRow("depth") << "depth" << 2L << QStringList{"1", "8", "16"};
    QTest::newRow("mode") << "mode" << 3L << QStringList{"Gray", "Color"};
    QTest::newRow("source") << "source" << 3L << QStringList{"Flatbed", "Automatic Document Feeder"};
    QTest::newRow("long entry") << "string-constraint-string-list" << 3L
                                << QStringList{"First entry", "Second entry",
                                               "This is the very long third entry. Maybe the frontend has an "
                                               "idea how to display it"};
    // An option without a constraint, and a button, both report type 0 with an empty value list.
    QTest::newRow("no constraint") << "int" << 0L << QStringList{};
    QTest::newRow("button") << "button" << 0L << QStringList{};
}

// SaneFixture::capabilities() is keyed by option name, so each row looks its option up by name and
// compares its type and values.
void TestBravikSdkTestBackend::capabilities()
{
    QFETCH(QString, name);
    QFETCH(long, type);
    QFETCH(QStringList, values);
    const auto all = SaneFixture::capabilities();
    QVERIFY2(all.contains(name), qPrintable(name));
    QCOMPARE(all.value(name).type, type);
    QCOMPARE(all.value(name).values, values);
}

// Walks every capability index. Group entries are told apart by a STATUS_INVAL result, while real
// options return 0 with a non-empty name.
void TestBravikSdkTestBackend::groupsAreUnnamed()
{
    long count = -1;
    QCOMPARE(GetCapCount(0, count), 0L);
    int groups = 0;
    for (long k = 0; k < count; ++k) {
        char name[256] = "untouched";
        long type = -1;
        // data points at the name buffer as a sentinel, so the test can see whether a group entry
        // rewrote the pointer.
        void* data = &name;
        const long result = GetCapInfo(0, k, name, type, &data);
        if (result == STATUS_INVAL) {
            ++groups;
            // A group entry sets type to 0 but leaves both the name buffer and the data pointer as
            // they were.
            QCOMPARE(type, 0L);
            QCOMPARE(QByteArray(name), QByteArray("untouched"));
            QCOMPARE(data, static_cast<void*>(&name));
        } else {
            QCOMPARE(result, 0L);
            QVERIFY(name[0] != '\0');
        }
    }
    // Scan Mode, Special Options, Geometry and the test option groups.
    QVERIFY2(groups >= 4, qPrintable(QString::number(groups)));
    char name[256] = {};
    long type = -1;
    void* data = nullptr;
    // The index equal to count is one past the last entry, and -1 is below the first. Both are
    // refused, and type keeps its -1.
    QCOMPARE(GetCapInfo(0, count, name, type, &data), long(STATUS_INVAL));
    QCOMPARE(GetCapInfo(0, -1, name, type, &data), long(STATUS_INVAL));
    QCOMPARE(type, -1L);
}

// The descriptors die with the handle: a capability read after opening or
// closing needs a fresh count first.
void TestBravikSdkTestBackend::capabilitiesNeedFreshCount()
{
    long count = -1;
    QCOMPARE(GetCapCount(0, count), 0L);
    QVERIFY(count > 10);
    char name[256] = {};
    long type = -1;
    void* data = nullptr;
    QCOMPARE(GetCapInfo(0, 1, name, type, &data), 0L);

    // Once the handle is closed, the same index that succeeded above is refused.
    QCOMPARE(CloseDev(0), 0L);
    QCOMPARE(GetCapInfo(0, 1, name, type, &data), long(STATUS_INVAL));

    QCOMPARE(openDevice("test:1"), 0L);
    // Opening another device is not enough on its own. Index 1 stays refused until GetCapCount
    // runs again on the new handle.
    QCOMPARE(GetCapInfo(0, 1, name, type, &data), long(STATUS_INVAL));
    QCOMPARE(GetCapCount(0, count), 0L);
    QCOMPARE(GetCapInfo(0, 1, name, type, &data), 0L);
}

// Rows give the option name, the type code used to send the value (1 number, 2 list word, 3 text),
// the value as text, and the expected status.
void TestBravikSdkTestBackend::setCapCtrl_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<long>("status");

    QTest::newRow("string list") << "mode" << 3 << QByteArray("Color") << 0L;
    QTest::newRow("long string list")
        << "string-constraint-string-list" << 3 << QByteArray("Second entry") << 0L;
    QTest::newRow("fixed range") << "resolution" << 1 << QByteArray("127") << 0L;
    // 41 does not fall on the step of 2 counted from -42, yet the set still succeeds.
    QTest::newRow("fixed range, inexact") << "fixed-constraint-range" << 1 << QByteArray("41") << 0L;
    QTest::newRow("int range") << "int-constraint-range" << 1 << QByteArray("100") << 0L;
    QTest::newRow("int word list") << "depth" << 2 << QByteArray("16") << 0L;
    QTest::newRow("fixed word list") << "fixed-constraint-word-list" << 2 << QByteArray("42") << 0L;
    // These rows are refused with STATUS_INVAL: a value outside the list, an option inactive under
    // kTestConf, an array option, a type code that does not match the option, and type 0.
    QTest::newRow("not in the list") << "mode" << 3 << QByteArray("Sepia") << long(STATUS_INVAL);
    QTest::newRow("inactive") << "three-pass-order" << 3 << QByteArray("RGB") << long(STATUS_INVAL);
    QTest::newRow("array") << "int-constraint-array-constraint-range" << 1 << QByteArray("8")
                           << long(STATUS_INVAL);
    QTest::newRow("text for a number") << "resolution" << 3 << QByteArray("300") << long(STATUS_INVAL);
    QTest::newRow("number for a text") << "mode" << 1 << QByteArray("3") << long(STATUS_INVAL);
    QTest::newRow("text for a switch") << "hand-scanner" << 3 << QByteArray("") << long(STATUS_INVAL);
    QTest::newRow("no such type") << "mode" << 0 << QByteArray("Color") << long(STATUS_INVAL);
    // SANE's 16.16 fixed-point word cannot hold 40000, so this value is refused.
    QTest::newRow("beyond fixed point") << "resolution" << 1 << QByteArray("40000") << long(STATUS_INVAL);
}

// Each row goes through SaneFixture::set, and the returned status must equal the row's status.
void TestBravikSdkTestBackend::setCapCtrl()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QByteArray, value);
    QFETCH(long, status);
    QCOMPARE(SaneFixture::set(name, type, value), status);
}

// A capability index from an older option list may now name another option:
// its value is not sent there.
void TestBravikSdkTestBackend::setCapCtrlChecksTheName()
{
    // The index of "string" is sent together with the name "source". The mismatch is refused,
    // while the same name with its own index succeeds.
    const auto all = SaneFixture::capabilities();
    QByteArray name("source");
    QByteArray value("Flatbed");
    QCOMPARE(SetCapCtrl(all.value("string").index, name.data(), 3, value.data()), long(STATUS_INVAL));
    QCOMPARE(SetCapCtrl(all.value("source").index, name.data(), 3, value.data()), 0L);
}

void TestBravikSdkTestBackend::lineartBecomesGray()
{
    // The flatbed source makes the scan deliver exactly one page.
    QCOMPARE(SaneFixture::set("source", 3, "Flatbed"), 0L);
    QCOMPARE(SaneFixture::set("mode", 3, "Color"), 0L);
    // The test backend knows no "Gray8": the library falls back to "Gray".
    QCOMPARE(SaneFixture::set("mode", 3, "Lineart"), 0L);
    // ScanRecorder::scan() runs a scan and keeps the pages and statuses it reports, which the
    // checks below inspect.
    const ScanRecorder scan = ScanRecorder::scan();
    QCOMPARE(scan.pages.size(), 1);
    // One byte per pixel shows the page arrives as gray, not colour.
    QCOMPARE(scan.pages[0].bytesPerPixel, 1);
    QVERIFY(scan.statuses.isEmpty());
}

// The 16-bit rows still expect 1 or 3 bytes per pixel, so pages come out with one byte per sample
// at either depth.
void TestBravikSdkTestBackend::pageGeometry_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("depth");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<int>("bytesPerPixel");
    QTest::addColumn<char>("fill");

    QTest::newRow("color white") << QByteArray("Color") << QByteArray("8") << QByteArray("Solid white") << 3
                                 << char(0xFF);
    QTest::newRow("gray black") << QByteArray("Gray") << QByteArray("8") << QByteArray("Solid black") << 1
                                << char(0x00);
    QTest::newRow("gray 16-bit white")
        << QByteArray("Gray") << QByteArray("16") << QByteArray("Solid white") << 1 << char(0xFF);
    QTest::newRow("color 16-bit black")
        << QByteArray("Color") << QByteArray("16") << QByteArray("Solid black") << 3 << char(0x00);
}

// 20 x 10 mm at 127 dpi: 100 pixels and 50 lines.
void TestBravikSdkTestBackend::pageGeometry()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, depth);
    QFETCH(QByteArray, picture);
    QFETCH(int, bytesPerPixel);
    QFETCH(char, fill);
    QCOMPARE(SaneFixture::set("mode", 3, mode), 0L);
    QCOMPARE(SaneFixture::set("depth", 2, depth), 0L);
    QCOMPARE(SaneFixture::set("test-picture", 3, picture), 0L);
    QCOMPARE(SaneFixture::set("resolution", 1, "127"), 0L);
    // The scan area is set explicitly to 20 x 10 mm, the same size kTestConf gives.
    QCOMPARE(SaneFixture::set("br-x", 1, "20"), 0L);
    QCOMPARE(SaneFixture::set("br-y", 1, "10"), 0L);

    const ScanRecorder scan = ScanRecorder::scan();
    QVERIFY(scan.statuses.isEmpty());
    QCOMPARE(scan.pages.size(), 1);
    const ScanRecorder::Page& page = scan.pages[0];
    QCOMPARE(page.width, 100);
    QCOMPARE(page.height, 50);
    QCOMPARE(page.bytesPerPixel, bytesPerPixel);
    // The size has no row padding. For example, colour gives 100 * 50 * 3 = 15000 bytes.
    QCOMPARE(page.size, 100 * 50 * bytesPerPixel);
    QCOMPARE(page.dpi, 127);
    // Every byte equals the solid fill: 0xFF for white, 0x00 for black.
    QCOMPARE(page.data, QByteArray(page.size, fill));
}

// With pixels lost at the end of each line, the rows still start where the
// pixels start: the page equals the unpadded page cut to the narrower width.
void TestBravikSdkTestBackend::paddedLinesDoNotShear()
{
    QCOMPARE(SaneFixture::set("mode", 3, "Color"), 0L);
    QCOMPARE(SaneFixture::set("test-picture", 3, "Grid"), 0L);
    QCOMPARE(SaneFixture::set("resolution", 1, "127"), 0L);
    const ScanRecorder plain = ScanRecorder::scan();
    // Losing 7 pixels per line narrows the page from 100 to 93 pixels.
    QCOMPARE(SaneFixture::set("ppl-loss", 1, "7"), 0L);
    const ScanRecorder padded = ScanRecorder::scan();

    QCOMPARE(plain.pages.size(), 1);
    QCOMPARE(padded.pages.size(), 1);
    const ScanRecorder::Page& full = plain.pages[0];
    const ScanRecorder::Page& cut = padded.pages[0];
    QCOMPARE(full.width, 100);
    QCOMPARE(cut.width, 93);
    QCOMPARE(cut.bytesPerPixel, 3);
    QCOMPARE(cut.height, full.height);
    QCOMPARE(cut.size, 93 * 3 * cut.height);
    for (int line = 0; line < cut.height; ++line) {
        QCOMPARE(cut.data.mid(line * 93 * 3, 93 * 3), full.data.mid(line * 100 * 3, 93 * 3));
    }
    // The pattern varies along a line, so rows shifted by the lost pixels
    // would not compare equal.
    QVERIFY(full.data.mid(0, 93 * 3) != full.data.mid(7 * 3, 93 * 3));
}

// The default row expects the 50 dpi from kTestConf. The later rows check that an unrelated number
// set after the resolution leaves the dpi alone, and that a refused resolution leaves the previous
// one in place.
void TestBravikSdkTestBackend::dpiFollowsResolution_data()
{
    QTest::addColumn<QList<QPair<QString, QByteArray>>>("sets");
    QTest::addColumn<int>("dpi");

    using Sets = QList<QPair<QString, QByteArray>>;
    QTest::newRow("device value") << Sets{} << 50;
    QTest::newRow("set") << Sets{{"resolution", "127"}} << 127;
    QTest::newRow("another number set after")
        << Sets{{"resolution", "300"}, {"int-constraint-range", "5"}} << 300;
    QTest::newRow("refused set") << Sets{{"resolution", "40000"}} << 50;
}

void TestBravikSdkTestBackend::dpiFollowsResolution()
{
    using Sets = QList<QPair<QString, QByteArray>>;
    QFETCH(Sets, sets);
    QFETCH(int, dpi);
    for (const auto& set : sets) {
        // Statuses are not checked here, because the refused row is expected to fail.
        SaneFixture::set(set.first, 1, set.second);
    }
    // A 5 x 5 mm area keeps each scan small.
    QCOMPARE(SaneFixture::set("br-x", 1, "5"), 0L);
    QCOMPARE(SaneFixture::set("br-y", 1, "5"), 0L);
    const ScanRecorder scan = ScanRecorder::scan();
    QCOMPARE(scan.pages.size(), 1);
    QCOMPARE(scan.pages[0].dpi, dpi);
}

void TestBravikSdkTestBackend::flatbedScansOnePage()
{
    QCOMPARE(SaneFixture::set("source", 3, "Flatbed"), 0L);
    const ScanRecorder scan = ScanRecorder::scan();
    QCOMPARE(scan.pages.size(), 1);
    QVERIFY(scan.statuses.isEmpty());
    // At 50 dpi, 20 mm is 20 / 25.4 * 50, about 39.4, and 10 mm is about 19.7, giving 39 x 19
    // pixels. Solid black gray makes every byte 0.
    QCOMPARE(scan.pages[0].width, 39);
    QCOMPARE(scan.pages[0].height, 19);
    QCOMPARE(scan.pages[0].data, QByteArray(39 * 19, '\0'));
}

void TestBravikSdkTestBackend::feederScansUntilEmpty()
{
    QCOMPARE(SaneFixture::set("source", 3, "Automatic Document Feeder"), 0L);
    const ScanRecorder scan = ScanRecorder::scan();
    // The feeder yields 10 pages, and running empty adds no entry to statuses.
    QCOMPARE(scan.pages.size(), 10);
    QVERIFY(scan.statuses.isEmpty());
    for (const ScanRecorder::Page& page : scan.pages) {
        QCOMPARE(page.size, 39 * 19);
    }
}

// Each SANE read status a row names must arrive as the matching library status.
void TestBravikSdkTestBackend::readFaultsReachStatusOnce_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("status");

    QTest::newRow("jam on the flatbed")
        << QByteArray("Flatbed") << QByteArray("SANE_STATUS_JAMMED") << int(STATUS_JAMMED);
    QTest::newRow("jam in the feeder")
        << QByteArray("Automatic Document Feeder") << QByteArray("SANE_STATUS_JAMMED") << int(STATUS_JAMMED);
    QTest::newRow("cover open") << QByteArray("Automatic Document Feeder")
                                << QByteArray("SANE_STATUS_COVER_OPEN") << int(STATUS_COVER_OPEN);
    QTest::newRow("no documents at the start") << QByteArray("Automatic Document Feeder")
                                               << QByteArray("SANE_STATUS_NO_DOCS") << int(STATUS_NO_DOCS);
    QTest::newRow("i/o error") << QByteArray("Flatbed") << QByteArray("SANE_STATUS_IO_ERROR")
                               << int(STATUS_IO_ERROR);
    QTest::newRow("device busy") << QByteArray("Flatbed") << QByteArray("SANE_STATUS_DEVICE_BUSY")
                                 << int(STATUS_DEVICE_BUSY);
}

void TestBravikSdkTestBackend::readFaultsReachStatusOnce()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, fault);
    QFETCH(int, status);
    QCOMPARE(SaneFixture::set("source", 3, source), 0L);
    // read-return-value makes the backend's read return the chosen fault.
    QCOMPARE(SaneFixture::set("read-return-value", 3, fault), 0L);
    // The fault comes before the backend's reader thread has written its
    // page; it gets the time to finish before the library cancels.
    const ScanRecorder scan = ScanRecorder::scan(200);
    QVERIFY(scan.pages.isEmpty());
    // A fault produces no page and exactly one status entry, even from the feeder.
    QCOMPARE(scan.statuses, QVector<int>{status});
}

// Each row pairs a source with a colour order and depth, and states the number of pages expected.
void TestBravikSdkTestBackend::threePassGivesOneColourPage_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QByteArray>("depth");
    QTest::addColumn<int>("pages");

    QTest::newRow("flatbed, red green blue")
        << QByteArray("Flatbed") << QByteArray("RGB") << QByteArray("8") << 1;
    QTest::newRow("flatbed, blue green red, 16-bit")
        << QByteArray("Flatbed") << QByteArray("BGR") << QByteArray("16") << 1;
    QTest::newRow("feeder, green red blue")
        << QByteArray("Automatic Document Feeder") << QByteArray("GRB") << QByteArray("8") << 10;
}

// A three-pass scanner sends each sheet as three colour frames: one colour
// page per sheet, equal to the single-pass page of the same picture.
void TestBravikSdkTestBackend::threePassGivesOneColourPage()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, order);
    QFETCH(QByteArray, depth);
    QFETCH(int, pages);
    // The handle is closed because each pass restarts SANE with its own configuration.
    CloseDev(0);
    // The colour pattern is used at the row's depth. three-pass-order is always written, and the
    // three-pass switch is appended per pass.
    const QByteArray conf = "number_of_devices 1\nmode Color\ndepth " + depth +
                            "\nresolution 50.0\ntest-picture \"Color pattern\"\nbr_x 20.0\nbr_y 10.0\n"
                            "read-delay true\nread-delay-duration 1000\nthree-pass-order " +
                            order + "\n";
    QList<ScanRecorder::Page> single;
    // The single-pass run goes first, so its pages are kept for comparison with the three-pass
    // run.
    for (const QByteArray& threePass : {QByteArray("false"), QByteArray("true")}) {
        long count = -1;
        QCOMPARE(m_sane.restart({"test"}, conf + "three-pass " + threePass + "\n", QByteArray(), count), 0L);
        QCOMPARE(openDevice("test:0"), 0L);
        QCOMPARE(SaneFixture::set("source", 3, source), 0L);
        const ScanRecorder scan = ScanRecorder::scan();
        // The handle is closed straight after scanning so that the next restart finds no device
        // open.
        CloseDev(0);
        QVERIFY(scan.statuses.isEmpty());
        QCOMPARE(scan.pages.size(), pages);
        for (const ScanRecorder::Page& page : scan.pages) {
            QCOMPARE(page.bytesPerPixel, 3);
            QCOMPARE(page.width, 39);
            QCOMPARE(page.height, 19);
            QCOMPARE(page.size, 39 * 19 * 3);
        }
        // The single-pass run only records its pages; it has nothing to compare against yet.
        if (threePass == "false") {
            single = scan.pages.toList();
            continue;
        }
        for (int i = 0; i < pages; ++i) {
            QCOMPARE(scan.pages[i].data, single[i].data);
        }
    }
    // The pattern has colour: channels copied from one frame would show.
    const QByteArray& data = single[0].data;
    bool coloured = false;
    // The scan stops at the first pixel whose three channels are not all equal.
    for (int i = 0; i + 2 < data.size() && !coloured; i += 3) {
        coloured = data[i] != data[i + 1] || data[i + 1] != data[i + 2];
    }
    QVERIFY(coloured);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestBravikSdkTestBackend)
#include "tst_braviksdk_testbackend.moc"
