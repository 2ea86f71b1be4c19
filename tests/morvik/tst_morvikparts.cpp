// The parts of libMorvikSDK that the virtual camera cannot reach through the
// C functions: name cutting, V4L2 size lists, the frame codecs, the
// environment's words and the file naming of a capture.

#include "capturewriter.h"
#include "framesizes.h"
#include "mjpegcodec.h"
#include "textcopy.h"
#include "virtualsetup.h"
#include "yuyvconverter.h"

#include <opencv2/imgproc.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace morvik;

Q_DECLARE_METATYPE(std::vector<morvik::FrameSize>)

namespace {

// Writes sizes as WxH joined by spaces, so a whole list compares as one string and a mismatch
// prints readably.
QString sizesText(const std::vector<FrameSize>& sizes)
{
    QStringList texts;
    for (const FrameSize& s : sizes)
        texts << QStringLiteral("%1x%2").arg(s.width).arg(s.height);
    return texts.join(' ');
}

// A page-like test picture: a colour gradient with a dark bar.
cv::Mat testPicture(int w, int h)
{
    // For 320 x 240, channel 0 rises from 40 at the left toward 240 and channel 1 falls from 200
    // at the top toward 50, while channel 2 stays 120. The bar covers columns 80 to 239 on rows
    // 120 to 123.
    cv::Mat rgb(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(40 + x * 200 / w), uchar(200 - y * 150 / h), 120);
    cv::rectangle(rgb, cv::Rect(w / 4, h / 2, w / 2, 4), cv::Scalar(10, 10, 10), cv::FILLED);
    return rgb;
}

// Mean absolute difference per channel, averaged over the three channels: 0 for equal pictures, at
// most 255.
double meanDifference(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    const cv::Scalar m = cv::mean(diff);
    return (m[0] + m[1] + m[2]) / 3;
}

} // namespace

class TestMorvikParts : public QObject
{
    Q_OBJECT

private slots:
    void utf8Cut_data();
    void utf8Cut();
    void frameSizeOrder();
    void stepwiseRanges_data();
    void stepwiseRanges();
    void mjpgFirst();
    void mjpegRoundTrip();
    void damagedMjpeg();
    void yuyvRoundTrip();
    void environmentWords_data();
    void environmentWords();
    void uniqueNames();
};

void TestMorvikParts::utf8Cut_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");

    // copyUtf8 gets size bytes including the NUL, so at most size - 1 bytes of text: 255 for 256.
    // It must not split a character: 254 a's plus a two-byte character need 256 bytes, so the
    // character goes, while with 253 a's they fit exactly in 255.
    const QByteArray a254(254, 'a');
    QTest::newRow("fits") << QByteArray("Camera") << 256 << QByteArray("Camera");
    QTest::newRow("exactly 255") << QByteArray(255, 'a') << 256 << QByteArray(255, 'a');
    QTest::newRow("one too long") << QByteArray(256, 'a') << 256 << QByteArray(255, 'a');
    QTest::newRow("two-byte character cut") << a254 + "\xc3\xa9" << 256 << a254;
    QTest::newRow("two-byte character fits")
        << QByteArray(253, 'a') + "\xc3\xa9" << 256 << QByteArray(253, 'a') + "\xc3\xa9";
    QTest::newRow("three-byte character cut")
        << QByteArray(253, 'a') + "\xe2\x82\xac" << 256 << QByteArray(253, 'a');
    // Size 5 leaves 4 bytes of text, but ab plus the four-byte character needs 6, so only ab
    // remains.
    QTest::newRow("four-byte character cut") << QByteArray("ab\xf0\x9f\x93\xb7") << 5 << QByteArray("ab");
    QTest::newRow("room for the NUL only") << QByteArray("abc") << 1 << QByteArray();
}

void TestMorvikParts::utf8Cut()
{
    QFETCH(QByteArray, text);
    QFETCH(int, size);
    QFETCH(QByteArray, expected);

    // The buffer runs 8 bytes past size, filled with x, to catch writes beyond the given size.
    QByteArray buffer(size + 8, 'x');
    const std::size_t n = copyUtf8(buffer.data(), std::size_t(size), text.toStdString());
    QCOMPARE(int(n), expected.size());
    // Constructing from constData reads up to the first NUL, so this also checks that the text was
    // terminated.
    QCOMPARE(QByteArray(buffer.constData()), expected);
    QCOMPARE(buffer.mid(size), QByteArray(8, 'x'));
}

void TestMorvikParts::frameSizeOrder()
{
    // Areas: 640x480 is 307200, 720x960 and 960x720 are both 691200 (narrower first), 1024x768 is
    // 786432 and 1280x720 is 921600. The zero-width size and the repeats are dropped.
    std::vector<FrameSize> sizes = {{1280, 720}, {640, 480}, {0, 480},    {1024, 768},
                                    {640, 480},  {960, 720}, {1280, 720}, {720, 960}};
    sortFrameSizes(sizes);
    // Ascending by area, equal areas by width, each once, none empty.
    QCOMPARE(sizesText(sizes), QStringLiteral("640x480 720x960 960x720 1024x768 1280x720"));
}

void TestMorvikParts::stepwiseRanges_data()
{
    QTest::addColumn<int>("minW");
    QTest::addColumn<int>("minH");
    QTest::addColumn<int>("maxW");
    QTest::addColumn<int>("maxH");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("expected");

    // Each expected list starts at the minimum and ends at the maximum. At step 64 the list loses
    // 640x480 and 1280x720, which the continuous row has, because their heights 480 and 720 are
    // not multiples of 64.
    QTest::newRow("continuous")
        << 160 << 120 << 1920 << 1080 << 1
        << QStringLiteral("160x120 320x240 640x480 800x600 1024x768 1280x720 1280x960 1920x1080");
    QTest::newRow("steps of 64") << 64 << 64 << 1280 << 1024 << 64
                                 << QStringLiteral("64x64 1024x768 1280x960 1280x1024");
    // Equal minimum and maximum give exactly that one size.
    QTest::newRow("one size") << 640 << 480 << 640 << 480 << 8 << QStringLiteral("640x480");
}

void TestMorvikParts::stepwiseRanges()
{
    QFETCH(int, minW);
    QFETCH(int, minH);
    QFETCH(int, maxW);
    QFETCH(int, maxH);
    QFETCH(int, step);
    QFETCH(QString, expected);

    QCOMPARE(sizesText(sizesInRange({minW, minH}, {maxW, maxH}, step, step)), expected);
}

void TestMorvikParts::mjpgFirst()
{
    // YUYV is listed first, and sortFormats is expected to put MJPG ahead of it.
    std::vector<VideoFormat> formats = {{kFourccYuyv, "YUYV", {}}, {kFourccMjpg, "MJPG", {}}};
    sortFormats(formats);
    QCOMPARE(QString::fromStdString(formats[0].name), QStringLiteral("MJPG"));
    QCOMPARE(QString::fromStdString(formats[1].name), QStringLiteral("YUYV"));
    QCOMPARE(QString::fromStdString(fourccName(kFourccYuyv)), QStringLiteral("YUYV"));
}

void TestMorvikParts::mjpegRoundTrip()
{
    const cv::Mat picture = testPicture(320, 240);
    std::vector<uint8_t> jpeg;
    QVERIFY(MjpegCodec::encode(picture, 90, jpeg));
    cv::Mat decoded;
    // Quality 90 is lossy, so the decoded picture is compared by mean difference, under 3 per
    // channel, not byte for byte.
    QCOMPARE(MjpegCodec::decode(jpeg.data(), jpeg.size(), decoded), MjpegCodec::Decoded::Ok);
    QCOMPARE(decoded.cols, 320);
    QCOMPARE(decoded.rows, 240);
    QVERIFY(meanDifference(picture, decoded) < 3.0);
    // R, G, B stay in their places.
    const cv::Vec3b p = decoded.at<cv::Vec3b>(10, 300);
    QVERIFY(p[0] > 200 && p[1] > 150 && std::abs(p[2] - 120) < 10);
}

void TestMorvikParts::damagedMjpeg()
{
    const cv::Mat picture = testPicture(320, 240);
    std::vector<uint8_t> jpeg;
    QVERIFY(MjpegCodec::encode(picture, 90, jpeg));
    cv::Mat decoded;

    // A frame cut short, as cameras send at stream start: damaged, not fatal.
    std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2));
    QCOMPARE(MjpegCodec::decode(cut.data(), cut.size(), decoded), MjpegCodec::Decoded::Damaged);

    // Bytes that are no JPEG at all, a header alone and a null pointer give Failed, unlike the cut
    // frame's Damaged.
    std::vector<uint8_t> garbage(4096, 0x5a);
    QCOMPARE(MjpegCodec::decode(garbage.data(), garbage.size(), decoded), MjpegCodec::Decoded::Failed);
    std::vector<uint8_t> headerOnly(jpeg.begin(), jpeg.begin() + 20);
    QCOMPARE(MjpegCodec::decode(headerOnly.data(), headerOnly.size(), decoded), MjpegCodec::Decoded::Failed);
    QCOMPARE(MjpegCodec::decode(nullptr, 0, decoded), MjpegCodec::Decoded::Failed);
}

void TestMorvikParts::yuyvRoundTrip()
{
    const cv::Mat picture = testPicture(320, 240);
    // YUYV holds two bytes per pixel, so a 320-pixel row is 640 bytes, the stride passed below.
    const std::vector<uint8_t> packed = YuyvConverter::fromRgb(picture);
    QCOMPARE(packed.size(), std::size_t(320 * 240 * 2));
    const cv::Mat rgb = YuyvConverter::toRgb(packed.data(), packed.size(), 320, 240, 640);
    QCOMPARE(rgb.cols, 320);
    // The bound is looser than for JPEG because YUYV shares one pair of colour values between two
    // neighbouring pixels.
    QVERIFY(meanDifference(picture, rgb) < 4.0);

    // Rows padded by the driver are read by their own length.
    std::vector<uint8_t> padded(std::size_t(700) * 240, 0);
    for (int y = 0; y < 240; ++y)
        std::copy_n(packed.begin() + long(y) * 640, 640, padded.begin() + long(y) * 700);
    QVERIFY(meanDifference(picture, YuyvConverter::toRgb(padded.data(), padded.size(), 320, 240, 700)) < 4.0);

    // Each call breaks one rule and must return an empty picture: a buffer one byte short, an odd
    // width, and a stride shorter than the 640-byte row.
    QVERIFY(YuyvConverter::toRgb(packed.data(), packed.size() - 1, 320, 240, 640).empty());
    QVERIFY(YuyvConverter::toRgb(packed.data(), packed.size(), 319, 240, 640).empty());
    QVERIFY(YuyvConverter::toRgb(packed.data(), packed.size(), 320, 240, 600).empty());
}

// Each row parses a cameras word and a failures word and gives the expected result: whether real
// cameras are hidden, the virtual count, the start and capture failure codes, and the two frame
// switches.
void TestMorvikParts::environmentWords_data()
{
    QTest::addColumn<QByteArray>("cameras");
    QTest::addColumn<QByteArray>("failures");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("count");
    QTest::addColumn<long>("start");
    QTest::addColumn<long>("capture");
    QTest::addColumn<bool>("noFrames");
    QTest::addColumn<bool>("nullFrames");

    QTest::newRow("unset") << QByteArray() << QByteArray() << false << 0 << 0L << 0L << false << false;
    QTest::newRow("two beside real ones")
        << QByteArray("2") << QByteArray() << false << 2 << 0L << 0L << false << false;
    QTest::newRow("only") << QByteArray("only") << QByteArray() << true << 1 << 0L << 0L << false << false;
    QTest::newRow("only none") << QByteArray("only:0") << QByteArray() << true << 0 << 0L << 0L << false
                               << false;
    QTest::newRow("only four") << QByteArray("only:4") << QByteArray() << true << 4 << 0L << 0L << false
                               << false;
    // A count that is not a number, or one too large as in the next row, leaves no virtual cameras
    // and the real ones shown.
    QTest::newRow("nonsense count") << QByteArray("many") << QByteArray() << false << 0 << 0L << 0L << false
                                    << false;
    QTest::newRow("too many") << QByteArray("only:500") << QByteArray() << false << 0 << 0L << 0L << false
                              << false;
    QTest::newRow("start and frames")
        << QByteArray("1") << QByteArray("start:5,nullframes") << false << 1 << 5L << 0L << false << true;
    // An unknown word such as bogus is passed over while the other words still apply.
    QTest::newRow("capture gone") << QByteArray("1") << QByteArray("capture:-2,noframes,bogus") << false << 1
                                  << 0L << -2L << true << false;
    QTest::newRow("start refused") << QByteArray("1") << QByteArray("start:-1,capture:-1") << false << 1
                                   << -1L << -1L << false << false;
}

void TestMorvikParts::environmentWords()
{
    QFETCH(QByteArray, cameras);
    QFETCH(QByteArray, failures);
    QFETCH(bool, hidden);
    QFETCH(int, count);
    QFETCH(long, start);
    QFETCH(long, capture);
    QFETCH(bool, noFrames);
    QFETCH(bool, nullFrames);

    // Rows whose word is a null QByteArray pass nullptr, as for an unset variable. The scene is
    // always passed as nullptr, and each row expects page.
    const VirtualSetup setup = VirtualSetup::parse(cameras.isNull() ? nullptr : cameras.constData(), nullptr,
                                                   failures.isNull() ? nullptr : failures.constData());
    QCOMPARE(setup.hideRealCameras, hidden);
    QCOMPARE(setup.cameraCount, count);
    QCOMPARE(setup.startFailure, start);
    QCOMPARE(setup.captureFailure, capture);
    QCOMPARE(setup.noFrames, noFrames);
    QCOMPARE(setup.nullFrames, nullFrames);
    QCOMPARE(QString::fromStdString(setup.scene), QStringLiteral("page"));
}

void TestMorvikParts::uniqueNames()
{
    QTemporaryDir folder;
    const cv::Mat image(20, 30, CV_8UC3, cv::Scalar(10, 200, 30));
    const auto pathOf = [&](const char* name) { return folder.filePath(name).toStdString(); };
    // p.jpg and p(1).jpg exist, and p(2).jpg is a link to a missing file, so the first free name
    // is p(3).jpg.
    for (const char* taken : {"p.jpg", "p(1).jpg"}) {
        QFile file(folder.filePath(taken));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("taken");
    }
    // A dangling link holds its name: writing through it would create a file elsewhere.
    QVERIFY(::symlink(qPrintable(folder.filePath("elsewhere.jpg")),
                      qPrintable(folder.filePath("p(2).jpg"))) == 0);

    std::string used;
    QVERIFY(CaptureWriter::saveUnique(pathOf("p.jpg"), image, used));
    QCOMPARE(QString::fromStdString(used), folder.filePath("p(3).jpg"));
    QVERIFY(!QFile::exists(folder.filePath("elsewhere.jpg")));
    for (const char* taken : {"p.jpg", "p(1).jpg"}) {
        QFile file(folder.filePath(taken));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("taken"));
    }
    // A folder name with a dot keeps the counter in the file name.
    QVERIFY(QDir(folder.path()).mkdir("scans.2024"));
    // The first save takes q.png; the second finds it taken and writes q(1).png.
    QVERIFY(CaptureWriter::saveUnique(pathOf("scans.2024/q.png"), image, used));
    QVERIFY(CaptureWriter::saveUnique(pathOf("scans.2024/q.png"), image, used));
    QCOMPARE(QString::fromStdString(used), folder.filePath("scans.2024/q(1).png"));

    // A folder that cannot be written fails at once instead of counting on.
    QVERIFY(!CaptureWriter::saveUnique(pathOf("missing/p.jpg"), image, used));
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, which is enough because nothing here shows a
// widget.
QTEST_GUILESS_MAIN(TestMorvikParts)
#include "tst_morvikparts.moc"
