// The scan page's parts on their own: where the preview is drawn, what the
// column shows for reported texts, how stored choices are read, the frame
// hand-over, the capture record, and the splitting of the library's lists.

#include "windows/zvr/cameracapture.h"
#include "windows/zvr/cameraframemailbox.h"
#include "windows/zvr/previewgeometry.h"
#include "windows/zvr/scanform_zvr.h"
#include "windows/zvr/scanoptiontexts.h"
#include "windows/zvr/scanparameterfile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <thread>
#include <vector>

// Each slot pair below is a Qt data-driven test: the _data slot adds one row per case, and QtTest
// runs the matching slot once per row, reading the columns back with QFETCH.
class TestScanFormParts : public QObject
{
    Q_OBJECT

private slots:
    void previewTarget_data();
    void previewTarget();
    void displayTexts_data();
    void displayTexts();
    void resolutions_data();
    void resolutions();
    void outputFormats_data();
    void outputFormats();
    void usableFrames_data();
    void usableFrames();
    void frameCopyKeepsRows();
    void mailboxKeepsOnlyTheNewest();
    void captureRecord_data();
    void captureRecord();
    void freeNames();
    void decodeString_data();
    void decodeString();
};

void TestScanFormParts::previewTarget_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("step");
    QTest::addColumn<QRect>("expected");

    // The 4:3 image is fitted to the area's height, giving 600 * 4 / 3 = 800 wide, and is centred
    // horizontally at (1000 - 800) / 2 = 100.
    QTest::newRow("wide area, step 0")
        << QSize(640, 480) << QSize(1000, 600) << 0 << 0 << QRect(100, 0, 800, 600);
    // A step of -2 expects a height of 500 in place of 600, a width of about 500 * 4 / 3 = 666,
    // and a y offset of (600 - 500) / 2 = 50.
    QTest::newRow("step -2 is 100 smaller")
        << QSize(640, 480) << QSize(1000, 600) << 0 << -2 << QRect(166, 50, 666, 500);
    QTest::newRow("positive steps leave the size")
        << QSize(640, 480) << QSize(1000, 600) << 0 << 8 << QRect(100, 0, 800, 600);
    // At 90 degrees the image is treated as 480x640, so at height 600 it is 450 wide, and x is
    // (1000 - 450) / 2 = 275.
    QTest::newRow("rotation 90 is portrait")
        << QSize(640, 480) << QSize(1000, 600) << 90 << 0 << QRect(275, 0, 450, 600);
    QTest::newRow("rotation 180 keeps the shape")
        << QSize(640, 480) << QSize(1000, 600) << 180 << 0 << QRect(100, 0, 800, 600);
    // 16:9 in a tall area is bound by width: 800 * 1080 / 1920 = 450 high, and y is (900 - 450) /
    // 2 = 225.
    QTest::newRow("narrow area limits the width")
        << QSize(1920, 1080) << QSize(800, 900) << 0 << 0 << QRect(0, 225, 800, 450);
    // An invalid image size or an empty area yields a null QRect rather than a zero-sized
    // rectangle at some position.
    QTest::newRow("no image") << QSize() << QSize(800, 600) << 0 << 0 << QRect();
    QTest::newRow("no area") << QSize(640, 480) << QSize(0, 0) << 0 << 0 << QRect();
}

void TestScanFormParts::previewTarget()
{
    QFETCH(QSize, image);
    QFETCH(QSize, area);
    QFETCH(int, rotation);
    QFETCH(int, step);
    QFETCH(QRect, expected);
    QCOMPARE(PreviewGeometry::target(image, area, rotation, step), expected);
}

void TestScanFormParts::displayTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Only the exact, case-sensitive whole texts Color24 and Gray8 are shortened; every other text
    // comes back unchanged.
    QTest::newRow("known") << "ADF Duplex"
                           << "ADF Duplex";
    QTest::newRow("Color24 reads as Color") << "Color24"
                                            << "Color";
    QTest::newRow("Gray8 reads as Gray") << "Gray8"
                                         << "Gray";
    QTest::newRow("case matters") << "color"
                                  << "color";
    QTest::newRow("whole text only") << "Color mode"
                                     << "Color mode";
    QTest::newRow("unknown") << "Halftone"
                             << "Halftone";
}

void TestScanFormParts::displayTexts()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(ScanOptionTexts::displayText(stored), shown);
    // These label checks do not depend on the row, so they repeat for every row of the table; an
    // unknown key such as br-x is expected to come back as given.
    QCOMPARE(ScanOptionTexts::label(QStringLiteral("source")), QStringLiteral("Scan mode"));
    QCOMPARE(ScanOptionTexts::label(QStringLiteral("ScanMode")), QStringLiteral("Scan Mode"));
    QCOMPARE(ScanOptionTexts::label(QStringLiteral("Resolution")), QStringLiteral("Resolution"));
    QCOMPARE(ScanOptionTexts::label(QStringLiteral("br-x")), QStringLiteral("br-x"));
}

void TestScanFormParts::resolutions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    // Only a lowercase x splits width from height; any text without one falls back to 640x480.
    QTest::newRow("width x height") << "1280x720" << QSize(1280, 720);
    QTest::newRow("no x") << "1280*720" << QSize(640, 480);
    QTest::newRow("empty") << "" << QSize(640, 480);
    QTest::newRow("capital X is no separator") << "1280X720" << QSize(640, 480);
    // When an x is present, each side is parsed on its own, and a side that fails to parse becomes
    // 0 instead of triggering the 640x480 fallback.
    QTest::newRow("unparsable part") << "abcx720" << QSize(0, 720);
}

void TestScanFormParts::resolutions()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QCOMPARE(ScanParameterFile::parseResolution(text), size);
}

void TestScanFormParts::outputFormats_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("format");
    // Matching ignores case and returns the lower-case form; anything that is not exactly one of
    // the offered suffixes, including paths and the spelling jpeg, falls back to jpg.
    QTest::newRow("each of the six") << "tif"
                                     << "tif";
    QTest::newRow("upper case") << "PNG"
                                << "png";
    QTest::newRow("empty") << ""
                           << "jpg";
    QTest::newRow("a path") << "../../etc/x"
                            << "jpg";
    QTest::newRow("a longer suffix") << "png/../a.bmp"
                                     << "jpg";
    QTest::newRow("jpeg is not offered") << "jpeg"
                                         << "jpg";
}

void TestScanFormParts::outputFormats()
{
    QFETCH(QString, stored);
    QFETCH(QString, format);
    QCOMPARE(ScanParameterFile::outputFormat(stored), format);
}

void TestScanFormParts::usableFrames_data()
{
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<bool>("usable");
    // A frame needs at least w * h * 3 bytes, three per pixel, so 4 x 3 needs 36 and 35 is
    // rejected.
    QTest::newRow("exact") << true << 4 * 3 * 3 << 4 << 3 << true;
    QTest::newRow("larger buffer") << true << 100 << 4 << 3 << true;
    QTest::newRow("one byte short") << true << 35 << 4 << 3 << false;
    QTest::newRow("null data") << false << 36 << 4 << 3 << false;
    QTest::newRow("zero width") << true << 36 << 0 << 3 << false;
    QTest::newRow("negative height") << true << 36 << 4 << -3 << false;
    // w * h * 3 overflows an int; the size must not wrap into "enough".
    QTest::newRow("overflowing size") << true << 64 << 65536 << 65536 << false;
}

void TestScanFormParts::usableFrames()
{
    QFETCH(bool, hasData);
    QFETCH(int, size);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(bool, usable);
    const char byte = 0;
    // Only whether the pointer is null matters here; the size argument stands in for the buffer
    // length, and the single byte is never read past.
    QCOMPARE(CameraFrameMailbox::isUsableFrame(hasData ? &byte : nullptr, size, w, h), usable);
}

void TestScanFormParts::frameCopyKeepsRows()
{
    // Rows of 5 * 3 = 15 bytes, not a multiple of four: QImage pads its own.
    const int w = 5;
    const int h = 3;
    // Each pixel is packed as three bytes with no row padding, so row y starts at byte y * 15.
    std::vector<unsigned char> data(size_t(w * h * 3));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &data[size_t((y * w + x) * 3)];
            p[0] = uchar(10 * x);
            p[1] = uchar(50 * y);
            p[2] = 200;
        }
    }
    const QImage image = CameraFrameMailbox::toImage(data.data(), w, h);
    // The buffer is zeroed after conversion, so the colour checks below only pass if the image
    // holds its own copy of the pixels.
    data.assign(data.size(), 0);
    QCOMPARE(image.size(), QSize(w, h));
    // Pixel (4, 2) is traced as 10 * 4 = 40 red, 50 * 2 = 100 green and 200 blue.
    QCOMPARE(image.pixelColor(4, 2), QColor(40, 100, 200));
    // The first pixel of row 1 checks that the second row starts at byte 15 rather than at a
    // four-byte-aligned 16.
    QCOMPARE(image.pixelColor(0, 1), QColor(0, 50, 200));
}

void TestScanFormParts::mailboxKeepsOnlyTheNewest()
{
    CameraFrameMailbox mailbox;
    int posts = 0;
    // All 50 deposits happen before any take, as the camera thread would post them; posts is only
    // read after join, so the two threads never touch it at once.
    std::thread camera([&] {
        for (int i = 0; i < 50; ++i) {
            auto* frame = new QImage(2, 2, QImage::Format_RGB888);
            frame->fill(QColor(i, 0, 0));
            posts += mailbox.deposit(frame) ? 1 : 0;
        }
    });
    camera.join();
    // Only the first deposit into an empty mailbox reports true, the signal to schedule a
    // delivery; the other 49 replace the waiting frame, and the test never deletes the replaced
    // frames itself.
    QCOMPARE(posts, 1);
    QCOMPARE(mailbox.replacedCount(), 49);
    // take hands the newest frame to the caller, who must delete it, and leaves the mailbox empty,
    // so a second take returns null.
    QImage* newest = mailbox.take();
    QVERIFY(newest);
    QCOMPARE(newest->pixelColor(0, 0).red(), 49);
    delete newest;
    QVERIFY(!mailbox.take());
    // Taken: the next frame asks for a delivery again.
    QVERIFY(mailbox.deposit(new QImage(1, 1, QImage::Format_RGB888)));
}

void TestScanFormParts::captureRecord_data()
{
    QTest::addColumn<int>("docType");
    QTest::addColumn<int>("pageCrop");
    QTest::addColumn<int>("isRepair");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("fillBorder");
    // Flags are gathered in a fixed order and joined with commas, so each row expects at most the
    // one enhancement tied to its docType, and none when page cropping is 0.
    QTest::newRow("document while cutting") << 1 << 1 << 1 << "text" << false;
    QTest::newRow("colour") << 2 << 2 << 1 << "colour" << false;
    QTest::newRow("red seal") << 3 << 1 << 1 << "red" << false;
    QTest::newRow("invert") << 4 << 1 << 1 << "inverse" << false;
    QTest::newRow("red dropout") << 5 << 1 << 1 << "dropout" << false;
    QTest::newRow("no crop switches enhancement off") << 2 << 0 << 0 << "" << false;
    QTest::newRow("unknown docType") << 9 << 1 << 0 << "" << true;
    QTest::newRow("repair while cutting") << 0 << 2 << 0 << "" << true;
}

void TestScanFormParts::captureRecord()
{
    QFETCH(int, docType);
    QFETCH(int, pageCrop);
    QFETCH(int, isRepair);
    QFETCH(QString, flags);
    QFETCH(bool, fillBorder);
    CameraCapture::Job job;
    // cropType, rotate and colorType are set to values that the record is expected to copy through
    // unchanged in every row.
    job.cropType = 2;
    job.pageCropMode = pageCrop;
    job.rotate = 270;
    job.colorType = 1;
    job.docType = docType;
    job.isRepair = isRepair;
    char text[] = "mark";
    const IMAGEPARAM param = CameraCapture::record(job, text);
    QStringList set;
    if (param.bIsTextEn)
        set << "text";
    if (param.bColorBlance)
        set << "colour";
    if (param.bRedEn)
        set << "red";
    if (param.bInverse)
        set << "inverse";
    if (param.bColorDropOut)
        set << "dropout";
    QCOMPARE(set.join(','), flags);
    QCOMPARE(param.bFillBorder, fillBorder);
    QCOMPARE(param.nCropType, 2);
    QCOMPARE(param.nRotate, 270);
    QCOMPARE(param.nColorType, 1);
    // The watermark text is expected to read back as mark, and bNoise is expected to stay off in
    // every row.
    QCOMPARE(param.szWaterContent, text);
    QVERIFY(!param.bNoise);
}

void TestScanFormParts::freeNames()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    // With the folder empty, the plain name is free; taken names get the first unused counter in
    // brackets before the suffix.
    QCOMPARE(CameraCapture::freeName(folder, "a", "pdf"), folder + "/a.pdf");
    // Each temporary QFile creates an empty file and closes it when destroyed at the end of its
    // statement.
    QFile(folder + "/a.pdf").open(QIODevice::WriteOnly);
    QFile(folder + "/a(1).pdf").open(QIODevice::WriteOnly);
    QCOMPARE(CameraCapture::freeName(folder, "a", "pdf"), folder + "/a(2).pdf");
    // A dangling link takes its name too.
    QFile::link(folder + "/nothing", folder + "/a(2).pdf");
    QCOMPARE(CameraCapture::freeName(folder, "a", "pdf"), folder + "/a(3).pdf");
    // A pdf request is expected to use jpg for the library, while tif is kept as is.
    QCOMPARE(CameraCapture::librarySuffix("pdf"), QStringLiteral("jpg"));
    QCOMPARE(CameraCapture::librarySuffix("tif"), QStringLiteral("tif"));
}

void TestScanFormParts::decodeString_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("three areas") << QByteArray("/s/a.jpg;/s/a(1).jpg;/s/a(2).jpg;") << 3
                                 << QStringList{"/s/a.jpg", "/s/a(1).jpg", "/s/a(2).jpg"};
    // Only parts closed by the separator are counted, so a list with no separator gives 0 parts,
    // and text after the last separator is dropped.
    QTest::newRow("no separator") << QByteArray("/s/a.jpg") << 0 << QStringList{};
    QTest::newRow("text after the last") << QByteArray("a;b") << 1 << QStringList{"a"};
    // Tracing a;;b;: a ends at the first separator; the character right after a separator is
    // copied without being tested, so the second separator becomes the start of ;b, which the
    // final separator closes.
    QTest::newRow("after a separator is not tested") << QByteArray("a;;b;") << 2 << QStringList{"a", ";b"};
    // Rows are 100 bytes wide, so a 120-character part keeps only 99 characters and leaves room
    // for the terminating zero.
    QTest::newRow("long part is cut at 99")
        << QByteArray(120, 'x') + ";" << 1 << QStringList{QString(99, QLatin1Char('x'))};
    QByteArray many;
    for (int i = 0; i < 25; ++i) {
        many += "p;";
    }
    // The count goes on to 25, but only the 20 rows exist, and the last one, rows[19], is expected
    // to hold p.
    QTest::newRow("more than twenty") << many << 25 << QStringList{};
}

void TestScanFormParts::decodeString()
{
    QFETCH(QByteArray, list);
    QFETCH(int, count);
    QFETCH(QStringList, parts);
    char rows[20][100];
    // Zeroing the rows lets any part written without a terminator still read back as a string.
    std::memset(rows, 0, sizeof rows);
    // num starts at -1 so that every row, including the count of 0, proves it was overwritten.
    int num = -1;
    ScanForm_ZVR::DecodeString(list.constData(), rows, num, ';');
    QCOMPARE(num, count);
    for (int i = 0; i < parts.size(); ++i) {
        QCOMPARE(QString::fromUtf8(rows[i]), parts.at(i));
    }
    if (count > 20) {
        QCOMPARE(QString::fromUtf8(rows[19]), QStringLiteral("p"));
    }
}

QTEST_GUILESS_MAIN(TestScanFormParts)
#include "tst_scanformparts.moc"
