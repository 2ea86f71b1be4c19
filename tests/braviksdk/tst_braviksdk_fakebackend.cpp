// The scanner library against the tests' own SANE backend (fakescan), loaded
// by SANE's dll backend, for what SANE's test backend cannot produce.

#include "braviksdk.h"
#include "fakescanpattern.h"
#include "sanefixture.h"
#include "scanrecorder.h"
#include "testwait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {
long openDevice(const QByteArray& name)
{
    QByteArray device = "fakescan:" + name;
    return OpenDev(device.data());
}

// The page the fake sends for `page`, as the library must hand it over: one
// byte per sample (the high byte at depth 16), no padding.
QByteArray expectedPage(int page, int width, int lines, int channels)
{
    QByteArray data;
    for (int line = 0; line < lines; ++line) {
        for (int column = 0; column < width; ++column) {
            for (int channel = 0; channel < channels; ++channel) {
                data.append(char(FakeScanPattern::sample(page, line, column, channel)));
            }
        }
    }
    return data;
}
} // namespace

class TestBravikSdkFakeBackend : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void cleanupTestCase();

    void rowsKeepTheirPixels_data();
    void rowsKeepTheirPixels();
    void earlyEndDeliversCompleteLines_data();
    void earlyEndDeliversCompleteLines();
    void unusableParametersReportInval_data();
    void unusableParametersReportInval();
    void midPageJamDropsThePage_data();
    void midPageJamDropsThePage();
    void sourceDecidesPageCount_data();
    void sourceDecidesPageCount();
    void refusedSourceKeepsDeviceSource();
    void sourceOptionFollowsOpenDevice_data();
    void sourceOptionFollowsOpenDevice();
    void wordListResolution_data();
    void wordListResolution();
    void lineArtPagesBecomeEightBit_data();
    void lineArtPagesBecomeEightBit();
    void lineartAsksForGray8First_data();
    void lineartAsksForGray8First();
    void stringListsEndAtEmptyEntry();
    void tooLongTextIsRefused();
    void unsettableOptionIsRefused_data();
    void unsettableOptionIsRefused();
    void nonBlockingReadsWait_data();
    void nonBlockingReadsWait();
    void textsKeepTheirBytes();
    void cancelEndsTheBatch_data();
    void cancelEndsTheBatch();
    void cancelRacesOpenAndClose();
    void cancelStormNeverHangsTheScan();
    void densityIsTheDevicesAfterReload();
    void pendingCallNamesTheCallUnderWay();
    void deviceWithoutDataEndsThePage_data();
    void deviceWithoutDataEndsThePage();

private:
    // One device section of fakescan.conf, restarted and opened.
    bool openProfile(const QByteArray& profile, const QByteArray& name = "dev");
    bool restart(const QByteArray& conf);
    QByteArray stats() const;
    long statsCounter(const QByteArray& name) const;
    QByteArray statsLine() const { return "stats=" + m_sane.path("stats").toUtf8() + "\n"; }

    SaneFixture m_sane;
};

bool TestBravikSdkFakeBackend::restart(const QByteArray& conf)
{
    QFile::remove(m_sane.path("stats"));
    long count = -1;
    return m_sane.restart({"fakescan"}, QByteArray(), conf, count) == 0 && count > 0;
}

bool TestBravikSdkFakeBackend::openProfile(const QByteArray& profile, const QByteArray& name)
{
    return restart("[" + name + "]\n" + statsLine() + profile) && openDevice(name) == 0;
}

QByteArray TestBravikSdkFakeBackend::stats() const
{
    QFile file(m_sane.path("stats"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

long TestBravikSdkFakeBackend::statsCounter(const QByteArray& name) const
{
    const QByteArray counters = stats();
    const int at = counters.indexOf(name + ' ');
    if (at < 0) {
        return -1;
    }
    const int start = at + name.size() + 1;
    return counters.mid(start, counters.indexOf('\n', at) - start).toLong();
}

void TestBravikSdkFakeBackend::cleanup()
{
    CloseDev(0);
}

void TestBravikSdkFakeBackend::cleanupTestCase()
{
    ExitDev();
}

void TestBravikSdkFakeBackend::rowsKeepTheirPixels_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<int>("channels");

    QTest::newRow("gray, padded, one byte per read") << QByteArray("format=gray\npadding=3\nchunk=1\n") << 1;
    QTest::newRow("color, padded, odd reads") << QByteArray("format=color\npadding=5\nchunk=7\n") << 3;
    QTest::newRow("color, unpadded, large reads") << QByteArray("format=color\nchunk=100000\n") << 3;
    QTest::newRow("gray 16-bit, padded, odd reads")
        << QByteArray("format=gray\ndepth=16\npadding=3\nchunk=5\n") << 1;
    QTest::newRow("color 16-bit, padded, odd reads")
        << QByteArray("format=color\ndepth=16\npadding=2\nchunk=11\n") << 3;
}

void TestBravikSdkFakeBackend::rowsKeepTheirPixels()
{
    QFETCH(QByteArray, profile);
    QFETCH(int, channels);
    QVERIFY(openProfile(profile + "width=13\nlines=6\n"));
    const ScanRecorder scan = ScanRecorder::scan();
    QVERIFY(scan.statuses.isEmpty());
    QCOMPARE(scan.pages.size(), 1);
    const ScanRecorder::Page& page = scan.pages[0];
    QCOMPARE(page.width, 13);
    QCOMPARE(page.height, 6);
    QCOMPARE(page.bytesPerPixel, channels);
    QCOMPARE(page.size, 13 * 6 * channels);
    QCOMPARE(page.data, expectedPage(1, 13, 6, channels));
}

void TestBravikSdkFakeBackend::earlyEndDeliversCompleteLines_data()
{
    QTest::addColumn<QByteArray>("afterEnd");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("lines");

    // 10 pixels of color and 2 bytes of padding: 32 bytes per line.
    QTest::newRow("i/o error after the end") << QByteArray("IO_ERROR") << 3 * 32 << 3;
    QTest::newRow("end of file after the end") << QByteArray("EOF") << 3 * 32 << 3;
    QTest::newRow("half a line") << QByteArray("IO_ERROR") << 2 * 32 + 17 << 2;
    QTest::newRow("nothing at all") << QByteArray("IO_ERROR") << 0 << 0;
}

void TestBravikSdkFakeBackend::earlyEndDeliversCompleteLines()
{
    QFETCH(QByteArray, afterEnd);
    QFETCH(int, bytes);
    QFETCH(int, lines);
    QVERIFY(openProfile("format=color\nwidth=10\nlines=8\npadding=2\nchunk=13\nshort-bytes=" +
                        QByteArray::number(bytes) + "\nafter-end=" + afterEnd + "\n"));
    const ScanRecorder scan = ScanRecorder::scan();
    // A page with lines that ended early is followed by its notice.
    QCOMPARE(scan.statuses, lines > 0 ? QVector<int>{STATUS_PAGE_CUT_SHORT} : QVector<int>());
    QCOMPARE(scan.pages.size(), 1);
    const ScanRecorder::Page& page = scan.pages[0];
    QCOMPARE(page.height, lines);
    QCOMPARE(page.size, 10 * 3 * lines);
    QCOMPARE(page.data, expectedPage(1, 10, lines, 3));
}

void TestBravikSdkFakeBackend::unusableParametersReportInval_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::newRow("no pixels per line") << QByteArray("width=0\npadding=4\n");
    QTest::newRow("no lines") << QByteArray("lines=0\n");
    QTest::newRow("lines shorter than their pixels") << QByteArray("width=8\npadding=-3\n");
}

void TestBravikSdkFakeBackend::unusableParametersReportInval()
{
    QFETCH(QByteArray, profile);
    QVERIFY(openProfile(profile));
    const ScanRecorder scan = ScanRecorder::scan();
    QVERIFY(scan.pages.isEmpty());
    QCOMPARE(scan.statuses, QVector<int>{STATUS_INVAL});
}

void TestBravikSdkFakeBackend::midPageJamDropsThePage_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("jamPage");
    QTest::addColumn<int>("pages");

    QTest::newRow("flatbed") << QByteArray("Flatbed") << 1 << 0;
    QTest::newRow("second sheet of the feeder") << QByteArray("ADF") << 2 << 1;
}

void TestBravikSdkFakeBackend::midPageJamDropsThePage()
{
    QFETCH(QByteArray, source);
    QFETCH(int, jamPage);
    QFETCH(int, pages);
    QVERIFY(openProfile("source=Flatbed|ADF\nsheets=3\nwidth=8\nlines=8\njam-bytes=20\njam-page=" +
                        QByteArray::number(jamPage) + "\n"));
    QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, source.data()), 0L);
    const ScanRecorder scan = ScanRecorder::scan();
    QCOMPARE(scan.pages.size(), pages);
    QCOMPARE(scan.statuses, QVector<int>{STATUS_JAMMED});
    if (pages > 0) {
        QCOMPARE(scan.pages[0].data, expectedPage(1, 8, 8, 1));
    }
}

void TestBravikSdkFakeBackend::sourceDecidesPageCount_data()
{
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("pages");

    QTest::newRow("Flatbed") << QByteArray("source") << QByteArray("Flatbed") << 1;
    QTest::newRow("Normal") << QByteArray("source") << QByteArray("Normal") << 1;
    QTest::newRow("Document Table") << QByteArray("source") << QByteArray("Document Table") << 1;
    QTest::newRow("FLAT_FRONT") << QByteArray("ScanMode") << QByteArray("FLAT_FRONT") << 1;
    QTest::newRow("ADF") << QByteArray("source") << QByteArray("ADF") << 4;
    QTest::newRow("adf front, any case") << QByteArray("source") << QByteArray("adf front") << 4;
    QTest::newRow("Automatic Document Feeder")
        << QByteArray("source") << QByteArray("Automatic Document Feeder") << 4;
    QTest::newRow("Duplex") << QByteArray("source") << QByteArray("Duplex") << 4;
    QTest::newRow("ADF_DUPLEX") << QByteArray("ScanMode") << QByteArray("ADF_DUPLEX") << 4;
}

// A flatbed gives pages for ever; only the feeder runs out (after 4 sheets).
void TestBravikSdkFakeBackend::sourceDecidesPageCount()
{
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, value);
    QFETCH(int, pages);
    QVERIFY(openProfile("source-option=" + option + "\nsource=" + value +
                        "\nsheets=" + QByteArray::number(pages == 1 ? 50 : pages) + "\n"));
    QCOMPARE(SetCapCtrl(1, option.data(), 3, value.data()), 0L);
    const ScanRecorder scan = ScanRecorder::scan();
    QCOMPARE(scan.pages.size(), pages);
    QVERIFY(scan.statuses.isEmpty());
    for (int i = 0; i < pages; ++i) {
        QCOMPARE(scan.pages[i].data, expectedPage(i + 1, 8, 4, 1));
    }
}

// The device refuses the feeder value and stays on its flatbed: it must not
// be scanned as a feeder that never runs out.
void TestBravikSdkFakeBackend::refusedSourceKeepsDeviceSource()
{
    QVERIFY(openProfile("source=Flatbed|ADF\nsheets=50\n"));
    QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF Front").data()),
             long(STATUS_INVAL));
    const ScanRecorder scan = ScanRecorder::scan();
    QCOMPARE(scan.pages.size(), 1);
    QVERIFY(scan.statuses.isEmpty());
}

void TestBravikSdkFakeBackend::sourceOptionFollowsOpenDevice_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("scanned");
    QTest::addColumn<int>("pages");

    QTest::newRow("feeder read, device without source scanned")
        << QByteArray("feeder") << QByteArray("plain") << 1;
    QTest::newRow("device without source read, feeder scanned")
        << QByteArray("plain") << QByteArray("feeder") << 3;
}

// The capabilities read last belong to another device than the one scanned.
void TestBravikSdkFakeBackend::sourceOptionFollowsOpenDevice()
{
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, scanned);
    QFETCH(int, pages);
    QVERIFY(restart("[feeder]\nsource=Flatbed|ADF\nsheets=3\n[plain]\nsheets=50\n"));
    QCOMPARE(openDevice(read), 0L);
    long count = -1;
    QCOMPARE(GetCapCount(0, count), 0L);
    if (read == "feeder") {
        QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF").data()), 0L);
    }
    QCOMPARE(CloseDev(0), 0L);

    QCOMPARE(openDevice(scanned), 0L);
    if (scanned == "feeder") {
        QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF").data()), 0L);
    }
    const ScanRecorder scan = ScanRecorder::scan();
    QCOMPARE(scan.pages.size(), pages);
    QVERIFY(scan.statuses.isEmpty());
}

void TestBravikSdkFakeBackend::wordListResolution_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<long>("status");
    QTest::addColumn<int>("dpi");

    QTest::newRow("device value") << QByteArray() << 0L << 75;
    QTest::newRow("listed value") << QByteArray("150") << 0L << 150;
    QTest::newRow("value the device refuses") << QByteArray("200") << long(STATUS_INVAL) << 75;
}

void TestBravikSdkFakeBackend::wordListResolution()
{
    QFETCH(QByteArray, value);
    QFETCH(long, status);
    QFETCH(int, dpi);
    QVERIFY(openProfile("resolution=75|150|300\n"));
    const auto all = SaneFixture::capabilities();
    QCOMPARE(all.value("resolution").type, 2L);
    QCOMPARE(all.value("resolution").values, (QStringList{"75", "150", "300"}));
    if (!value.isEmpty()) {
        QCOMPARE(SaneFixture::set("resolution", 2, value), status);
    }
    const ScanRecorder scan = ScanRecorder::scan();
    QCOMPARE(scan.pages.size(), 1);
    QCOMPARE(scan.pages[0].dpi, dpi);
}

// One-bit pages keep the library's rule (no whole bytes per pixel, an empty
// page), and each frame is still read to its end before the next sheet.
void TestBravikSdkFakeBackend::lineArtPagesBecomeEightBit_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("channels");
    // The fake's line art bytes are 0x55: every second bit set, from the second on.
    QTest::addColumn<QByteArray>("clearThenSet");
    QTest::addColumn<int>("reads"); // of both pages: the reads of a frame's data and of its end

    // 15 and 40 bytes a frame, 3 a read.
    QTest::newRow("grey: a set bit is black") << QByteArray("gray") << 1 << QByteArray("\xff\x00", 2) << 12;
    QTest::newRow("colour: a set bit is the channel at full")
        << QByteArray("color") << 3 << QByteArray("\x00\xff", 2) << 30;
}

void TestBravikSdkFakeBackend::lineArtPagesBecomeEightBit()
{
    QFETCH(QByteArray, format);
    QFETCH(int, channels);
    QFETCH(QByteArray, clearThenSet);
    QFETCH(int, reads);
    QVERIFY(
        openProfile("source=ADF\nsheets=2\ndepth=1\nwidth=20\nlines=5\nchunk=3\nformat=" + format + "\n"));
    QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF").data()), 0L);
    const ScanRecorder scan = ScanRecorder::scan();
    QVERIFY(scan.statuses.isEmpty());
    QCOMPARE(scan.pages.size(), 2);
    QByteArray expected;
    for (int sample = 0; sample < 20 * 5 * channels; ++sample) {
        // Each line starts on a byte of its own; 20 and 60 samples a line are both even.
        expected.append(clearThenSet.at(sample % 2));
    }
    for (const ScanRecorder::Page& page : scan.pages) {
        QCOMPARE(page.bytesPerPixel, channels);
        QCOMPARE(page.width, 20);
        QCOMPARE(page.height, 5);
        QCOMPARE(page.size, 20 * 5 * channels);
        QCOMPARE(page.data, expected);
    }
    CloseDev(0);
    QCOMPARE(statsCounter("reads"), long(reads));
}

void TestBravikSdkFakeBackend::lineartAsksForGray8First_data()
{
    QTest::addColumn<QByteArray>("modes");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("device knows Gray8") << QByteArray("Gray8|Gray|Color") << QByteArray("set mode=Gray8\n");
    QTest::newRow("device knows Gray only") << QByteArray("Gray|Color") << QByteArray("set mode=Gray\n");
}

void TestBravikSdkFakeBackend::lineartAsksForGray8First()
{
    QFETCH(QByteArray, modes);
    QFETCH(QByteArray, sent);
    QVERIFY(openProfile("mode=" + modes + "\n"));
    QCOMPARE(SaneFixture::set("mode", 3, "Lineart"), 0L);
    CloseDev(0);
    QVERIFY2(stats().endsWith("starts 0\n" + sent), stats().constData());
}

void TestBravikSdkFakeBackend::stringListsEndAtEmptyEntry()
{
    QVERIFY(openProfile("source=Flatbed|ADF||Duplex\n"));
    QCOMPARE(SaneFixture::capabilities().value("source").values, (QStringList{"Flatbed", "ADF"}));
}

// The value must fit the option's own size: backends read that many bytes.
void TestBravikSdkFakeBackend::tooLongTextIsRefused()
{
    QVERIFY(openProfile("source=Flatbed|ADF\n"));
    QCOMPARE(SaneFixture::set("source", 3, "Automatic Document Feeder"), long(STATUS_INVAL));
    QCOMPARE(SaneFixture::set("source", 3, "ADF"), 0L);
    QCOMPARE(SaneFixture::set("source", 3, "Flatbed"), 0L);
    CloseDev(0);
    QVERIFY2(stats().endsWith("starts 0\nset source=ADF\nset source=Flatbed\n"), stats().constData());
}

void TestBravikSdkFakeBackend::unsettableOptionIsRefused_data()
{
    QTest::addColumn<QByteArray>("cap");
    QTest::newRow("inactive") << QByteArray("inactive");
    QTest::newRow("read-only") << QByteArray("read-only");
}

// This backend would take the value; the library must not send it.
void TestBravikSdkFakeBackend::unsettableOptionIsRefused()
{
    QFETCH(QByteArray, cap);
    QVERIFY(openProfile("source=Flatbed|ADF\nsource-cap=" + cap + "\n"));
    QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF").data()), long(STATUS_INVAL));
    CloseDev(0);
    QVERIFY2(stats().endsWith("starts 0\n"), stats().constData());
}

void TestBravikSdkFakeBackend::nonBlockingReadsWait_data()
{
    QTest::addColumn<QByteArray>("selectFd");
    QTest::addRow("with a select descriptor") << QByteArray("1");
    QTest::addRow("without a select descriptor") << QByteArray("0");
}

// Data trickles in one chunk every 2 ms (48 chunks). A reader that does not
// wait would ask thousands of times in between.
void TestBravikSdkFakeBackend::nonBlockingReadsWait()
{
    QFETCH(QByteArray, selectFd);
    QVERIFY(openProfile("format=color\nwidth=16\nlines=8\nchunk=8\nnonblocking=1\nrelease-ms=2\nselect-fd=" +
                        selectFd + "\n"));
    const ScanRecorder scan = ScanRecorder::scan();
    QVERIFY(scan.statuses.isEmpty());
    QCOMPARE(scan.pages.size(), 1);
    QCOMPARE(scan.pages[0].data, expectedPage(1, 16, 8, 3));
    CloseDev(0);
    const long emptyReads = statsCounter("emptyreads");
    qInfo() << "reads without data:" << emptyReads;
    QVERIFY(emptyReads >= 0);
    QVERIFY2(emptyReads <= 2 * 48 + 4, stats().constData());
}

// Names and option texts pass as their bytes, and a text cut to a buffer
// ends on a whole character.
void TestBravikSdkFakeBackend::textsKeepTheirBytes()
{
    const QByteArray name = "Büro-Scanner ✓";
    const QByteArray longValue = QString(200, QChar(0x00E9)).toUtf8();
    QVERIFY(restart("[" + name + "]\n" + statsLine() + "vendor=Ärger GmbH\nmodel=Modell Ω\ntype=Flachbett\n" +
                    "source=Glas Ü|Einzug ADF|" + longValue + "\nsheets=2\n"));
    char device[1024] = {}, vendor[1024] = {}, model[1024] = {}, type[1024] = {};
    QCOMPARE(GetDevName(0, device, vendor, model, type), 0L);
    QCOMPARE(QByteArray(device), "fakescan:" + name);
    QCOMPARE(QByteArray(vendor), QByteArray("Ärger GmbH"));
    QCOMPARE(QByteArray(model), QByteArray("Modell Ω"));
    QCOMPARE(OpenDev(device), 0L);

    long count = -1;
    QCOMPARE(GetCapCount(0, count), 0L);
    char option[256] = {};
    long optionType = -1;
    void* data = nullptr;
    QCOMPARE(GetCapInfo(0, 1, option, optionType, &data), 0L);
    QCOMPARE(QByteArray(option), QByteArray("source"));
    long values = -1;
    QCOMPARE(AnalysisStringCapDataCount(optionType, data, values), 0L);
    QCOMPARE(values, 3L);
    char text[256] = {};
    QCOMPARE(AnalysisStringCapData(0, text), 0L);
    QCOMPARE(QByteArray(text), QByteArray("Glas Ü"));
    QCOMPARE(AnalysisStringCapData(2, text), 0L);
    QCOMPARE(QByteArray(text), longValue.left(254));
    QCOMPARE(AnalysisStringCapData(3, text), long(STATUS_INVAL));

    QCOMPARE(SetCapCtrl(1, option, 3, QByteArray("Einzug ADF").data()), 0L);
    const ScanRecorder scan = ScanRecorder::scan();
    QCOMPARE(scan.pages.size(), 2);
    CloseDev(0);
    QVERIFY2(stats().endsWith("set source=Einzug ADF\n"), stats().constData());
}

void TestBravikSdkFakeBackend::cancelEndsTheBatch_data()
{
    QTest::addColumn<QByteArray>("cancelAt"); // the fake's cancel point; empty: none
    QTest::addColumn<int>("cancelOnPage");    // the image callback that cancels; 0: none
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("starts");

    // A feeder of ten sheets of 48 bytes, read 8 bytes at a time.
    QTest::newRow("before the first read") << QByteArray("start:1") << 0 << 0 << 1;
    QTest::newRow("mid-page") << QByteArray("read:2:20") << 0 << 1 << 2;
    QTest::newRow("mid-page, the device ends the frame early")
        << QByteArray("read:2:20\nafter-cancel=EOF") << 0 << 1 << 2;
    QTest::newRow("as a page ends, between sheets") << QByteArray("eof:2") << 0 << 2 << 2;
    QTest::newRow("during the page callback") << QByteArray() << 3 << 3 << 3;
    QTest::newRow("during the last page's callback") << QByteArray() << 10 << 10 << 10;
}

// Whenever the cancel comes, the pages delivered are whole, the status is
// the cancel, told once, and no sheet starts after it.
void TestBravikSdkFakeBackend::cancelEndsTheBatch()
{
    QFETCH(QByteArray, cancelAt);
    QFETCH(int, cancelOnPage);
    QFETCH(int, pages);
    QFETCH(int, starts);
    QByteArray profile = "source=ADF\nsheets=10\nwidth=8\nlines=6\nchunk=8\n";
    if (!cancelAt.isEmpty()) {
        profile += "cancel-at=" + cancelAt + "\n";
    }
    QVERIFY(openProfile(profile));
    QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF").data()), 0L);
    const ScanRecorder scan = ScanRecorder::scan(0, cancelOnPage);
    for (int i = 0; i < scan.pages.size(); ++i) {
        QCOMPARE(scan.pages[i].height, 6);
        QCOMPARE(scan.pages[i].data, expectedPage(i + 1, 8, 6, 1));
    }
    QCOMPARE(scan.pages.size(), pages);
    QCOMPARE(scan.statuses, QVector<int>{STATUS_CANCELLED});
    CloseDev(0);
    QCOMPARE(statsCounter("starts"), long(starts));
    // The cancel reached the device from the thread that scans, never from
    // another one while the reads go on.
    QCOMPARE(statsCounter("foreigncancels"), 0L);

    // The next scan of the same device is not cancelled.
    QVERIFY(openProfile("source=ADF\nsheets=2\n"));
    QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF").data()), 0L);
    const ScanRecorder next = ScanRecorder::scan();
    QVERIFY(next.statuses.isEmpty());
    QCOMPARE(next.pages.size(), 2);
}

// A cancel from another thread at any moment of a device's life: while it
// opens, scans or closes. Nothing may touch a closed handle.
void TestBravikSdkFakeBackend::cancelRacesOpenAndClose()
{
    QVERIFY(restart("[dev]\nsource=ADF\nsheets=3\nwidth=16\nlines=8\nchunk=16\n"));
    std::atomic<bool> done{false};
    std::thread canceller([&done] {
        while (!done) {
            CancelScan(0);
            std::this_thread::yield();
        }
    });
    int broken = 0;
    int unexpected = 0;
    for (int cycle = 0; cycle < 300; ++cycle) {
        if (openDevice("dev") != 0) {
            ++unexpected;
            continue;
        }
        SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF").data());
        const ScanRecorder scan = ScanRecorder::scan();
        for (int i = 0; i < scan.pages.size(); ++i) {
            broken += scan.pages[i].data != expectedPage(i + 1, 16, 8, 1);
        }
        unexpected += !(scan.statuses.isEmpty() || scan.statuses == QVector<int>{STATUS_CANCELLED});
        CloseDev(0);
    }
    done = true;
    canceller.join();
    QCOMPARE(broken, 0);
    QCOMPARE(unexpected, 0);
}

// Open, a feeder scan on a thread of its own, cancels from this thread the
// whole time, close; again and again, on a backend that hangs when it is
// cancelled from another thread while it reads. Every scan returns.
void TestBravikSdkFakeBackend::cancelStormNeverHangsTheScan()
{
    QVERIFY(restart("[dev]\nsource=ADF\nsheets=3\nwidth=16\nlines=8\nchunk=16\nforeign-cancel=hang\n"));
    for (int cycle = 0; cycle < 100; ++cycle) {
        QCOMPARE(openDevice("dev"), 0L);
        QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF").data()), 0L);
        std::atomic<bool> done{false};
        ScanRecorder scan;
        std::thread scanner([&] {
            scan = ScanRecorder::scan();
            done = true;
        });
        const QDeadlineTimer guard(PAGINOR_GUARD_MS);
        while (!done && !guard.hasExpired()) {
            CancelScan(0);
            std::this_thread::yield();
        }
        if (!done) {
            // A thread stuck in the backend cannot be joined: the suite ends here.
            qFatal("cycle %d: Scan did not return after a cancel from another thread", cycle);
        }
        scanner.join();
        QVERIFY2(scan.statuses.isEmpty() || scan.statuses == QVector<int>{STATUS_CANCELLED},
                 qPrintable(QString("cycle %1").arg(cycle)));
        for (int i = 0; i < scan.pages.size(); ++i) {
            QCOMPARE(scan.pages[i].data, expectedPage(i + 1, 16, 8, 1));
        }
        CloseDev(0);
    }
}

// The source brings its own resolution (the backend reloads its options):
// the page states the resolution the device scans at, not the one set before.
void TestBravikSdkFakeBackend::densityIsTheDevicesAfterReload()
{
    QVERIFY(openProfile("area=1\nreload=1\nsource=Flatbed|ADF\nresolution=75|150|300\nwidth=12\nsheets=1\n"));
    QCOMPARE(SaneFixture::set("resolution", 2, "150"), 0L);
    QCOMPARE(SaneFixture::set("br-x", 1, "5"), 0L);
    QCOMPARE(SaneFixture::set("source", 3, "ADF"), 0L);
    const ScanRecorder scan = ScanRecorder::scan();
    QCOMPARE(scan.pages.size(), 1);
    QCOMPARE(scan.pages[0].dpi, 75);
    QCOMPARE(scan.pages[0].width, 12);
}

// A slow sane_start (a feeder taking its sheet) is told from another thread
// as it lasts: the call, the device it was opened by and a time that grows;
// nothing before the scan or after it.
void TestBravikSdkFakeBackend::pendingCallNamesTheCallUnderWay()
{
    char device[1024];
    char call[256];
    long elapsedMs = -1;
    QCOMPARE(GetPendingCall(device, call, elapsedMs), long(STATUS_EOF));
    QCOMPARE(QByteArray(device), QByteArray());
    QCOMPARE(QByteArray(call), QByteArray());
    QCOMPARE(elapsedMs, 0L);

    QVERIFY(openProfile("source=ADF\nsheets=1\nwidth=16\nlines=8\npage-ms=3000\n"));
    QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF").data()), 0L);
    std::atomic<bool> done{false};
    std::thread scanner([&done] {
        ScanRecorder::scan();
        done = true;
    });
    const QDeadlineTimer guard(PAGINOR_GUARD_MS);
    bool seen = false;
    while (!done && !guard.hasExpired() && !seen) {
        seen = GetPendingCall(device, call, elapsedMs) == ERROR_GOOD && QByteArray(call) == "sane_start";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const long firstMs = elapsedMs;
    char laterCall[256] = {};
    long laterMs = -1;
    const bool later =
        GetPendingCall(device, laterCall, laterMs) == ERROR_GOOD && QByteArray(laterCall) == "sane_start";
    scanner.join();
    QVERIFY2(seen, "the slow sane_start was never told");
    QCOMPARE(QByteArray(device), QByteArray("fakescan:dev"));
    QVERIFY(firstMs >= 0);
    if (later) {
        QVERIFY(laterMs >= firstMs);
    }
    QCOMPARE(GetPendingCall(device, call, elapsedMs), long(STATUS_EOF));
}

void TestBravikSdkFakeBackend::deviceWithoutDataEndsThePage_data()
{
    QTest::addColumn<QByteArray>("io");

    QTest::newRow("blocking reads") << QByteArray();
    QTest::newRow("non-blocking reads, descriptor always ready")
        << QByteArray("nonblocking=1\nselect-fd=1\nrelease-ms=1\n");
}

// A device that answers every read of the second sheet at once and without
// data (a network scanner whose connection died): the page ends once nothing
// came for the library's bound, the sheet before is delivered, and the wait is
// told meanwhile as one that counts from the last data, whatever the reads
// answer. The reads are spaced out meanwhile.
void TestBravikSdkFakeBackend::deviceWithoutDataEndsThePage()
{
    QFETCH(QByteArray, io);
    QVERIFY(openProfile("source=Flatbed|ADF\nsheets=3\nwidth=8\nlines=8\nchunk=8\nsilent-page=2\n"
                        "silent-bytes=24\n" +
                        io));
    QCOMPARE(SetCapCtrl(1, QByteArray("source").data(), 3, QByteArray("ADF").data()), 0L);
    std::atomic<bool> done{false};
    ScanRecorder scan;
    std::thread scanner([&done, &scan] {
        scan = ScanRecorder::scan();
        done = true;
    });
    char device[1024] = {};
    char call[256] = {};
    long firstMs = -1;
    bool seen = false;
    const QDeadlineTimer guard(paginortest::guardMs(120000));
    while (!done && !guard.hasExpired() && !seen) {
        // A trickling first sheet has short waits of its own; the second one's lasts.
        seen = GetPendingCall(device, call, firstMs) == ERROR_GOOD &&
               QByteArray(call) == BRAVIKSDK_CALL_NO_DATA && firstMs >= 1000;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    long laterMs = -1;
    char laterCall[256] = {};
    const bool later = GetPendingCall(device, laterCall, laterMs) == ERROR_GOOD &&
                       QByteArray(laterCall) == BRAVIKSDK_CALL_NO_DATA;
    while (!done && !guard.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const bool ended = done;
    if (!ended) {
        CancelScan(0);
    }
    scanner.join();
    QVERIFY2(ended, "the scan never ended");
    QVERIFY2(seen, "the wait for data was never told");
    QCOMPARE(QByteArray(device), QByteArray("fakescan:dev"));
    if (later) {
        QVERIFY(laterMs >= firstMs);
    }
    QCOMPARE(scan.pages.size(), 1);
    QCOMPARE(scan.pages[0].data, expectedPage(1, 8, 8, 1));
    QCOMPARE(scan.statuses, QVector<int>{STATUS_NO_DATA});
    // Well under one read per 10 ms while nothing came: no core is kept busy.
    const long emptyReads = statsCounter("emptyreads");
    qInfo() << "reads without data:" << emptyReads;
    QVERIFY2(emptyReads > 0 && emptyReads < 60 * 100, qPrintable(QString::number(emptyReads)));
    QCOMPARE(GetPendingCall(device, call, firstMs), long(STATUS_EOF));
}

QTEST_GUILESS_MAIN(TestBravikSdkFakeBackend)
#include "tst_braviksdk_fakebackend.moc"
