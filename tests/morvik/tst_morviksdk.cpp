// libMorvikSDK through its C functions, with the virtual cameras: what the
// discovery worker and the scan page rely on.

#include "framerecorder.h"
#include "testwait.h"

#include <morviksdk.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// A camera's name in a buffer the library must terminate.
QByteArray deviceName(long index, long* result = nullptr)
{
    // The buffer is filled with 'x' rather than zeros, so a name the library writes without a NUL
    // leaves no terminator, and indexOf below then returns -1.
    QByteArray buffer(int(MORVIK_NAME_SIZE), 'x');
    const long r = Cam_GetDevName(index, buffer.data());
    if (result)
        *result = r;
    // An unterminated buffer gives the marker text, which never equals an expected name, so the
    // comparison fails and shows why.
    const int end = buffer.indexOf('\0');
    return end < 0 ? QByteArray("<not terminated>") : buffer.left(end);
}

// Pixels of strong red (the page's stamp), blue (a blue watermark) or the
// library's outline green, in a three-channel image of the given order.
int countPixels(const cv::Mat& image, bool rgb, const std::function<bool(int r, int g, int b)>& test)
{
    int n = 0;
    for (int y = 0; y < image.rows; ++y) {
        const cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < image.cols; ++x) {
            // With rgb true, channel 0 is red, as in the recorder's frames; with rgb false,
            // channel 2 is red, as in OpenCV's BGR order from cv::imread.
            const int r = rgb ? row[x][0] : row[x][2];
            const int b = rgb ? row[x][2] : row[x][0];
            // Green is channel 1 in both orders, so only red and blue swap.
            if (test(r, row[x][1], b))
                ++n;
        }
    }
    return n;
}

// Takes red, green and blue in that order. For example, (200, 40, 30) counts as stamp red, but
// (200, 120, 30) does not, since its green is not below 100.
bool isStampRed(int r, int g, int b)
{
    return r > 150 && g < 100 && b < 100;
}

// The median grey of the middle half of an image: the paper of a page.
int paperLevel(const cv::Mat& image)
{
    // A one-channel image is used as it is. Three channels are read as BGR, which is the order
    // cv::imread gives.
    cv::Mat grey = image;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    // For 640x480 the rectangle spans columns 160 to 479 and rows 120 to 359. The clone gives a
    // compact copy to iterate over.
    const cv::Mat middle =
        grey(cv::Rect(image.cols / 4, image.rows / 4, image.cols / 2, image.rows / 2)).clone();
    std::vector<uchar> values(middle.begin<uchar>(), middle.end<uchar>());
    // nth_element finds the median without a full sort. For 320x240 = 76800 values, index 38400 is
    // placed where a sort would put it.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Results of one capture call: the library's return code, the text the library left in the path
// buffer, and whether the guard bytes after that buffer stayed unchanged.
struct CaptureResult
{
    long code = 0;
    QString buffer;
    bool sentinelIntact = true;
};

// Cam_CameraCaptureFile with the path in a buffer of exactly the documented
// size, followed by bytes the library must never touch.
CaptureResult capture(const QString& path, const IMAGEPARAM& param, long index = 0)
{
    // 64 guard bytes of 0xAB follow the MORVIK_PATH_SIZE bytes the library may use.
    constexpr int kGuard = 64;
    QByteArray buffer(int(MORVIK_PATH_SIZE) + kGuard, char(0xAB));
    // Only the path area is zeroed, so whatever the path leaves unused is already terminated.
    std::memset(buffer.data(), 0, MORVIK_PATH_SIZE);
    const QByteArray utf8 = path.toUtf8();
    // At most MORVIK_PATH_SIZE - 1 bytes are copied, so at least one NUL always remains inside the
    // path area.
    std::memcpy(buffer.data(), utf8.constData(), std::min<std::size_t>(utf8.size(), MORVIK_PATH_SIZE - 1));
    CaptureResult result;
    result.code = Cam_CameraCaptureFile(index, buffer.data(), param);
    // qstrnlen stops at MORVIK_PATH_SIZE, so an unterminated result is cut there instead of
    // running into the guard bytes.
    result.buffer =
        QString::fromUtf8(buffer.constData(), int(qstrnlen(buffer.constData(), MORVIK_PATH_SIZE)));
    // Any changed guard byte means the library wrote past the documented size.
    for (int i = 0; i < kGuard; ++i)
        result.sentinelIntact = result.sentinelIntact && buffer.at(int(MORVIK_PATH_SIZE) + i) == char(0xAB);
    return result;
}

QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so nothing the library leaves behind is missed. Sorting by name
    // gives a stable order for the expected lists, for example "p(1).jpg" before "p.jpg".
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs each private slot as one test, with init before it and cleanup after it. Slots with
// a _data companion run once per row.
class TestMorvikSdk : public QObject
{
    Q_OBJECT

private:
    void useVirtual(const char* cameras, const char* scene = "page", const char* failures = "");
    long startCamera(long width = 640, long height = 480, long format = 0);
    bool waitForFrames(int count);

private slots:
    void init();
    void cleanup();

    void enumeration_data();
    void enumeration();
    void formatsAndSizes();
    void queriesOfUnknownCameras();

    void streaming_data();
    void streaming();
    void noCallbackAfterStop();
    void resolutionChangeWhileStreaming();
    void zoomEnlargesPreviewOnly();
    void autoCropOutlines_data();
    void autoCropOutlines();
    void previewSettingsWhileIdle();

    void startFailures_data();
    void startFailures();
    void nullAndMissingFrames();

    void captureTable_data();
    void captureTable();
    void captureNeverOverwrites();
    void captureRefusals();
    void captureInjectedFailures_data();
    void captureInjectedFailures();
    void captureListNeverPassesBuffer();
    void captureWhileTheVideoIsHeldUp();
};

void TestMorvikSdk::useVirtual(const char* cameras, const char* scene, const char* failures)
{
    // The three environment variables choose the virtual cameras, the scene they show and the
    // failures to inject. An empty failures string injects none.
    qputenv("MORVIK_VIRTUAL", cameras);
    qputenv("MORVIK_VIRTUAL_SCENE", scene);
    qputenv("MORVIK_VIRTUAL_FAIL", failures);
    long count = -1;
    // The count call comes after the settings; the enumeration test shows that this call reflects
    // the new camera setting.
    QCOMPARE(Cam_GetDevCount(&count), 0L);
}

long TestMorvikSdk::startCamera(long width, long height, long format)
{
    // The return values of the format and resolution setters are ignored here. An unaccepted size
    // shows up only in the frame size checks of the callers.
    Cam_SetCameraFormat(0, format);
    Cam_SetCameraResolution(0, width, height);
    // Only camera 0 is started. Frames go to FrameRecorder's static callback.
    return Cam_CameraCaptureStart(0, &FrameRecorder::callback);
}

bool TestMorvikSdk::waitForFrames(int count)
{
    // qWaitFor keeps processing events while it polls, and it returns false if PAGINOR_GUARD_MS
    // passes before enough frames arrive.
    return QTest::qWaitFor([count] { return FrameRecorder::instance().frames() >= count; }, PAGINOR_GUARD_MS);
}

void TestMorvikSdk::init()
{
    // Resetting the recorder keeps frames and counts from an earlier test out of this one.
    FrameRecorder::instance().reset();
}

void TestMorvikSdk::cleanup()
{
    // The recorder lets go of any frame it holds before the stream is stopped.
    FrameRecorder::instance().release();
    Cam_CameraCaptureStop();
    // Auto-crop and zoom stay set from one test to the next, so both go back to 0 here. They are
    // accepted even with no stream running.
    Cam_SetAutoCrop(0);
    Cam_RectSizeImage(0);
}

void TestMorvikSdk::enumeration_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QStringList>("names");

    // "only:0" means no camera at all. From the second camera on, names are numbered.
    QTest::newRow("none") << QByteArray("only:0") << QStringList();
    QTest::newRow("only") << QByteArray("only") << QStringList{"Virtual Document Camera"};
    QTest::newRow("three numbered") << QByteArray("only:3")
                                    << QStringList{"Virtual Document Camera", "Virtual Document Camera (2)",
                                                   "Virtual Document Camera (3)"};
}

void TestMorvikSdk::enumeration()
{
    QFETCH(QByteArray, setting);
    QFETCH(QStringList, names);

    // The setting is set directly because the count itself is what this test checks.
    qputenv("MORVIK_VIRTUAL", setting);
    long count = -1;
    QCOMPARE(Cam_GetDevCount(&count), 0L);
    QCOMPARE(count, long(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        long result = -9;
        QCOMPARE(QString::fromUtf8(deviceName(i, &result)), names.at(i));
        QCOMPARE(result, 0L);
    }
    // Past the end: a failure and an empty, terminated name.
    long result = 0;
    // Index count is one past the last camera; for the "none" row that is index 0.
    QCOMPARE(deviceName(count, &result), QByteArray());
    QCOMPARE(result, -1L);
}

void TestMorvikSdk::formatsAndSizes()
{
    useVirtual("only:2");

    // The name calls refer to the camera of the count call before them.
    long formats = 0;
    // Counting the formats of camera 1 selects it, so the name calls that follow take only a
    // format index.
    QCOMPARE(Cam_GetCameraFormatCount(1, &formats), 0L);
    QCOMPARE(formats, 2L);
    QStringList names;
    for (long m = 0; m < formats; ++m) {
        QByteArray buffer(int(MORVIK_NAME_SIZE), 'x');
        QCOMPARE(Cam_GetCameraFormatName(m, buffer.data()), 0L);
        // The buffer starts filled with 'x', so a NUL in it proves the library terminated the
        // name.
        QVERIFY(buffer.contains('\0'));
        names << QString::fromUtf8(buffer.constData());
    }
    QCOMPARE(names, (QStringList{"MJPG", "YUYV"}));

    long sizes = 0;
    // The sizes of camera 1 in format 0, which is MJPG by the names above.
    QCOMPARE(Cam_GetCameraResolutionCount(1, 0, &sizes), 0L);
    QCOMPARE(sizes, 9L);
    long lastArea = 0;
    QStringList texts;
    for (long j = 0; j < sizes; ++j) {
        long w = 0, h = 0;
        QCOMPARE(Cam_GetCameraResolutionName(j, &w, &h), 0L);
        // Areas that strictly grow prove the list ascends and holds no size twice.
        QVERIFY2(w * h > lastArea, "sizes ascend without duplicates");
        lastArea = w * h;
        texts << QStringLiteral("%1x%2").arg(w).arg(h);
    }
    QCOMPARE(texts.first(), QStringLiteral("640x480"));
    QCOMPARE(texts.last(), QStringLiteral("2592x1944"));

    long w = -1, h = -1;
    // One past the last size returns -1 and zeroes both outputs.
    QCOMPARE(Cam_GetCameraResolutionName(sizes, &w, &h), -1L);
    QCOMPARE(w, 0L);
    QCOMPARE(h, 0L);
}

void TestMorvikSdk::queriesOfUnknownCameras()
{
    useVirtual("only:1");
    long count = -1;
    // Camera 5 does not exist when there is one camera, so the call returns -1 and zeroes the
    // count.
    QCOMPARE(Cam_GetCameraFormatCount(5, &count), -1L);
    QCOMPARE(count, 0L);
    QByteArray buffer(int(MORVIK_NAME_SIZE), 'x');
    // After that failed count, a format name query fails too and leaves an empty string.
    QCOMPARE(Cam_GetCameraFormatName(0, buffer.data()), -1L);
    QCOMPARE(buffer.at(0), '\0');
    count = -1;
    QCOMPARE(Cam_GetCameraResolutionCount(5, 0, &count), -1L);
    QCOMPARE(count, 0L);
    // Format 9 is unknown for camera 0.
    QCOMPARE(Cam_GetCameraResolutionCount(0, 9, &count), -1L);
    // Across these calls, bad arguments (a null pointer, or format 2 beyond formats 0 and 1)
    // return 4, while unknown cameras return -1.
    QCOMPARE(Cam_GetDevCount(nullptr), 4L);
    QCOMPARE(Cam_SetCameraFormat(0, 2), 4L);
    QCOMPARE(Cam_SetCameraResolution(3, 640, 480), -1L);
}

void TestMorvikSdk::streaming_data()
{
    QTest::addColumn<long>("format");
    QTest::addColumn<QByteArray>("scene");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // Format 0 is MJPG and format 1 is YUYV, the order formatsAndSizes reads them in.
    QTest::newRow("MJPG page") << 0L << QByteArray("page") << 640 << 480;
    QTest::newRow("YUYV page") << 1L << QByteArray("page") << 640 << 480;
    QTest::newRow("MJPG wide") << 0L << QByteArray("page") << 1280 << 720;
    QTest::newRow("image file") << 0L << QByteArray("file") << 800 << 600;
}

void TestMorvikSdk::streaming()
{
    QFETCH(long, format);
    QFETCH(QByteArray, scene);
    QFETCH(int, width);
    QFETCH(int, height);

    QTemporaryDir folder;
    // An image of one colour, in R, G, B: (20, 90, 200).
    if (scene == "file") {
        QImage image(400, 300, QImage::Format_RGB888);
        image.fill(QColor(20, 90, 200));
        // For the file row, the scene becomes the PNG's own path, and useVirtual passes that path
        // on as the scene.
        scene = folder.filePath("scene.png").toUtf8();
        QVERIFY(image.save(QString::fromUtf8(scene)));
    }
    useVirtual("only:1", scene.constData());
    QCOMPARE(startCamera(width, height, format), 0L);
    QVERIFY(waitForFrames(3));

    FrameRecorder& recorder = FrameRecorder::instance();
    QVERIFY(recorder.sawOwnThread());
    QVERIFY(recorder.sizesConsistent());
    const cv::Mat frame = recorder.lastFrame();
    QCOMPARE(frame.cols, width);
    QCOMPARE(frame.rows, height);

    // The corner at row 4, column 4 is on the desk. The margin point is at half height and at
    // width/2 - int(0.40*0.82*height*210/297). For 640x480 that offset is 111, giving column 209;
    // for 1280x720 it is 166, giving column 474.
    const cv::Vec3b corner = frame.at<cv::Vec3b>(4, 4);
    // The page's left margin, clear of its text.
    const cv::Vec3b centre =
        frame.at<cv::Vec3b>(height / 2, width / 2 - int(0.40 * 0.82 * height * 210 / 297));
    // A file scene's path ends in .png. Its frame shows one uniform colour, so any point must
    // match within 12 per channel.
    if (scene.endsWith(".png")) {
        QVERIFY2(std::abs(centre[0] - 20) < 12 && std::abs(centre[1] - 90) < 12 &&
                     std::abs(centre[2] - 200) < 12,
                 "the image's colour, in R, G, B order");
        return;
    }
    // The desk is wood, red above green above blue; the page is near white.
    QVERIFY2(corner[0] > corner[1] + 25 && corner[1] > corner[2] + 20, "the desk's colour in R, G, B order");
    QVERIFY2(centre[0] > 215 && centre[1] > 215 && centre[2] > 210, "the page in the middle");
}

void TestMorvikSdk::noCallbackAfterStop()
{
    useVirtual("only:1");
    FrameRecorder& recorder = FrameRecorder::instance();
    // cycle % 3 cycles through 0, 1 and 2: a cycle with 0 stops at once, the others wait for one
    // or two frames first.
    for (int cycle = 0; cycle < 15; ++cycle) {
        recorder.reset();
        QCOMPARE(startCamera(), 0L);
        // Some cycles stop at once, some after frames have come.
        if (cycle % 3 != 0)
            QVERIFY(waitForFrames(cycle % 3));
        QCOMPARE(Cam_CameraCaptureStop(), 0L);
        // The recorder is told of the stop right after it returns. It must then report no callback
        // still running.
        recorder.markStopped();
        QCOMPARE(recorder.running(), 0);
    }
    // Stopping again while idle still returns 0.
    QCOMPARE(Cam_CameraCaptureStop(), 0L);
    // The 250 ms wait gives any callback that comes after the stop time to arrive, so it would be
    // counted.
    QTest::qWait(250);
    QCOMPARE(recorder.lateCalls(), 0);
}

void TestMorvikSdk::resolutionChangeWhileStreaming()
{
    useVirtual("only:1");
    QCOMPARE(startCamera(640, 480), 0L);
    QVERIFY(waitForFrames(2));

    FrameRecorder& recorder = FrameRecorder::instance();
    // A size the camera does not offer changes nothing.
    QCOMPARE(Cam_SetCameraResolution(0, 123, 45), 4L);
    QCOMPARE(Cam_SetCameraResolution(0, 800, 600), 0L);
    // Only frames of 800x600 are counted from here on, and three of them must arrive.
    recorder.watchSize(800, 600);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.watchedFrames() >= 3, PAGINOR_GUARD_MS);
    QCOMPARE(recorder.lastFrame().cols, 800);

    // The capture right after takes a frame of the new size.
    QTemporaryDir folder;
    // The capture follows the change at once, with no wait for a frame, yet the saved file must be
    // 1024x768.
    QCOMPARE(Cam_SetCameraResolution(0, 1024, 768), 0L);
    IMAGEPARAM param;
    const CaptureResult result = capture(folder.filePath("p.png"), param);
    QCOMPARE(result.code, 0L);
    const cv::Mat saved = cv::imread(folder.filePath("p.png").toStdString(), cv::IMREAD_UNCHANGED);
    QCOMPARE(saved.cols, 1024);
    QCOMPARE(saved.rows, 768);
}

void TestMorvikSdk::zoomEnlargesPreviewOnly()
{
    useVirtual("only:1");
    QCOMPARE(startCamera(), 0L);
    QVERIFY(waitForFrames(2));
    FrameRecorder& recorder = FrameRecorder::instance();
    // The mean of the three channels at row 8, column 8.
    const auto cornerGrey = [](const cv::Mat& frame) {
        const cv::Vec3b p = frame.at<cv::Vec3b>(8, 8);
        return (p[0] + p[1] + p[2]) / 3;
    };
    // Without zoom, that point lies on the dark desk.
    QVERIFY(cornerGrey(recorder.lastFrame()) < 120);

    // Step 8 shows the middle third: the page fills the whole preview.
    QCOMPARE(Cam_RectSizeImage(8), 0L);
    QTRY_VERIFY_WITH_TIMEOUT(cornerGrey(recorder.lastFrame()) > 200, PAGINOR_GUARD_MS);
    // The zoomed preview is scaled back to the full frame width.
    QCOMPARE(recorder.lastFrame().cols, 640);

    QTemporaryDir folder;
    IMAGEPARAM param;
    QCOMPARE(capture(folder.filePath("p.png"), param).code, 0L);
    const cv::Mat saved = cv::imread(folder.filePath("p.png").toStdString());
    const cv::Vec3b corner = saved.at<cv::Vec3b>(8, 8);
    // The saved frame's corner is still desk, so zoom changes only the preview.
    QVERIFY2((corner[0] + corner[1] + corner[2]) / 3 < 120, "the captured frame is not zoomed");

    // Step 0 removes the zoom again.
    QCOMPARE(Cam_RectSizeImage(0), 0L);
    QTRY_VERIFY_WITH_TIMEOUT(cornerGrey(recorder.lastFrame()) < 120, PAGINOR_GUARD_MS);
}

void TestMorvikSdk::autoCropOutlines_data()
{
    QTest::addColumn<QByteArray>("scene");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("minimumPixels");
    QTest::addColumn<int>("maximumPixels");

    // An outline 2 pixels wide round a 280 x 390 page, or round three cards.
    QTest::newRow("off") << QByteArray("page") << 0 << 0 << 0;
    // The ranges allow for the outline's length: one page, one card, three cards. A blank desk
    // gets no outline even in mode 2.
    QTest::newRow("one page") << QByteArray("page") << 1 << 1500 << 6000;
    QTest::newRow("one of three cards") << QByteArray("multi") << 1 << 500 << 2500;
    QTest::newRow("three cards") << QByteArray("multi") << 2 << 2500 << 7000;
    QTest::newRow("blank desk") << QByteArray("blank") << 2 << 0 << 0;
}

void TestMorvikSdk::autoCropOutlines()
{
    QFETCH(QByteArray, scene);
    QFETCH(int, mode);
    QFETCH(int, minimumPixels);
    QFETCH(int, maximumPixels);

    useVirtual("only:1", scene.constData());
    QCOMPARE(Cam_SetAutoCrop(mode), 0L);
    QCOMPARE(startCamera(), 0L);
    QVERIFY(waitForFrames(4));
    FrameRecorder& recorder = FrameRecorder::instance();
    const auto outlinePixels = [&] {
        // Frames are checked in RGB order for the exact outline colour (0, 230, 60).
        return countPixels(recorder.lastFrame(), true,
                           [](int r, int g, int b) { return r == 0 && g == 230 && b == 60; });
    };
    // Outlines may appear only after some frames, so this waits for them only when some are
    // expected. Rows with a zero minimum must show exactly none.
    if (minimumPixels > 0)
        QTRY_VERIFY_WITH_TIMEOUT(outlinePixels() >= minimumPixels, PAGINOR_GUARD_MS);
    const int n = outlinePixels();
    QVERIFY2(n >= minimumPixels && n <= maximumPixels, qPrintable(QString::number(n)));
}

void TestMorvikSdk::previewSettingsWhileIdle()
{
    // Stopping with nothing started returns 0.
    QCOMPARE(Cam_CameraCaptureStop(), 0L);
    QCOMPARE(Cam_SetAutoCrop(2), 0L);
    QCOMPARE(Cam_RectSizeImage(8), 0L);
    // Auto-crop takes modes 0 to 2 and zoom takes steps 0 to 8; values outside these ranges return
    // 4.
    QCOMPARE(Cam_SetAutoCrop(3), 4L);
    QCOMPARE(Cam_RectSizeImage(9), 4L);
    QCOMPARE(Cam_RectSizeImage(-1), 4L);
    QCOMPARE(Cam_CameraCaptureStop(), 0L);
}

void TestMorvikSdk::startFailures_data()
{
    QTest::addColumn<QByteArray>("failures");
    QTest::addColumn<long>("index");
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<long>("expected");

    // "start:N" makes the start call return N: 7, -1 or 5 here.
    QTest::newRow("cannot open") << QByteArray("start:7") << 0L << true << 7L;
    QTest::newRow("refused") << QByteArray("start:-1") << 0L << true << -1L;
    QTest::newRow("video fails") << QByteArray("start:5") << 0L << true << 5L;
    // Camera 1 does not exist among one virtual camera.
    QTest::newRow("no such camera") << QByteArray() << 1L << true << -1L;
    QTest::newRow("negative index") << QByteArray() << -1L << true << -1L;
    // A null callback returns 4, as other bad arguments do.
    QTest::newRow("null callback") << QByteArray() << 0L << false << 4L;
}

void TestMorvikSdk::startFailures()
{
    QFETCH(QByteArray, failures);
    QFETCH(long, index);
    QFETCH(bool, withCallback);
    QFETCH(long, expected);

    useVirtual("only:1", "page", failures.constData());
    QCOMPARE(Cam_CameraCaptureStart(index, withCallback ? &FrameRecorder::callback : nullptr), expected);
    // 200 ms gives any frame time to arrive; none may come after a failed start.
    QTest::qWait(200);
    QCOMPARE(FrameRecorder::instance().frames(), 0);
    QTemporaryDir folder;
    IMAGEPARAM param;
    // With no stream, a capture returns -1 and writes nothing.
    QCOMPARE(capture(folder.filePath("p.jpg"), param).code, -1L);
    QCOMPARE(filesIn(folder.path()), QStringList());
}

void TestMorvikSdk::nullAndMissingFrames()
{
    QTemporaryDir folder;
    IMAGEPARAM param;
    FrameRecorder& recorder = FrameRecorder::instance();

    // With "nullframes", callbacks arrive, but only as null frames, so the ordinary frame count
    // stays 0.
    useVirtual("only:1", "page", "nullframes");
    QCOMPARE(startCamera(), 0L);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.nullFrames() >= 2, PAGINOR_GUARD_MS);
    QCOMPARE(recorder.frames(), 0);
    // The stream is stopped before the camera is set up again with other failures.
    Cam_CameraCaptureStop();

    recorder.reset();
    // With "noframes", the start succeeds but no callback comes. The capture has no frame to save
    // and returns -1.
    useVirtual("only:1", "page", "noframes");
    QCOMPARE(startCamera(), 0L);
    QCOMPARE(capture(folder.filePath("p.jpg"), param).code, -1L);
    QCOMPARE(recorder.frames() + recorder.nullFrames(), 0);
    QCOMPARE(filesIn(folder.path()), QStringList());
}

void TestMorvikSdk::captureTable_data()
{
    QTest::addColumn<QByteArray>("scene");
    QTest::addColumn<int>("cropType");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<int>("colorType");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("channels");

    // Expected sizes are checked within 1/16 of each side. For the page, 278 allows 261 to 295 and
    // 394 allows 370 to 418.
    const QSize frame(640, 480);
    const QSize portrait(480, 640);
    const QSize page(278, 394);
    const QSize card(192, 121);
    QTest::newRow("whole frame jpg") << QByteArray("page") << 0 << 0 << 0 << "" << QStringList{"p.jpg"}
                                     << frame << 3;
    QTest::newRow("turned 90 png") << QByteArray("page") << 0 << 90 << 0 << "" << QStringList{"p.png"}
                                   << portrait << 3;
    QTest::newRow("turned 180 bmp") << QByteArray("page") << 0 << 180 << 0 << "" << QStringList{"p.bmp"}
                                    << frame << 3;
    QTest::newRow("turned -90 tif") << QByteArray("page") << 0 << -90 << 0 << "" << QStringList{"p.tif"}
                                    << portrait << 3;
    // Colour type 1 gives grey and 2 gives black and white, and both save a single channel.
    QTest::newRow("one page grey jpg")
        << QByteArray("page") << 1 << 0 << 1 << "" << QStringList{"p.jpg"} << page << 1;
    QTest::newRow("one page black and white tif")
        << QByteArray("page") << 1 << 0 << 2 << "" << QStringList{"p.tif"} << page << 1;
    QTest::newRow("one page turned 90 png")
        << QByteArray("page") << 1 << 90 << 0 << "" << QStringList{"p.png"} << page.transposed() << 3;
    // Crop types 2 and 3 both save three cards: one at the requested name and the others numbered
    // from 1.
    QTest::newRow("three cards") << QByteArray("multi") << 2 << 0 << 0 << ""
                                 << QStringList{"p(1).jpg", "p(2).jpg", "p.jpg"} << card << 3;
    QTest::newRow("three cards mode 3 png") << QByteArray("multi") << 3 << 0 << 0 << ""
                                            << QStringList{"p(1).png", "p(2).png", "p.png"} << card << 3;
    QTest::newRow("largest of three cards")
        << QByteArray("multi") << 1 << 0 << 0 << "" << QStringList{"p.jpg"} << card << 3;
    // On a blank desk, crop types 1 and 2 fall back to the whole frame.
    QTest::newRow("blank desk, several")
        << QByteArray("blank") << 2 << 0 << 0 << "" << QStringList{"p.jpg"} << frame << 3;
    QTest::newRow("blank desk, one") << QByteArray("blank") << 1 << 0 << 0 << "" << QStringList{"p.jpg"}
                                     << frame << 3;
    // Each flag row sets one enhancement on a single page, checked further below.
    QTest::newRow("document enhancement")
        << QByteArray("page") << 1 << 0 << 0 << "text" << QStringList{"p.png"} << page << 3;
    QTest::newRow("colour enhancement")
        << QByteArray("page") << 1 << 0 << 0 << "balance" << QStringList{"p.png"} << page << 3;
    QTest::newRow("red kept") << QByteArray("page") << 1 << 0 << 0 << "red" << QStringList{"p.png"} << page
                              << 3;
    QTest::newRow("inverse") << QByteArray("page") << 1 << 0 << 0 << "inverse" << QStringList{"p.png"} << page
                             << 3;
    QTest::newRow("red dropped") << QByteArray("page") << 1 << 0 << 0 << "dropout" << QStringList{"p.png"}
                                 << page << 3;
    QTest::newRow("corners filled") << QByteArray("page") << 1 << 0 << 0 << "fill" << QStringList{"p.png"}
                                    << page << 3;
    QTest::newRow("watermark") << QByteArray("page") << 0 << 0 << 0 << "water" << QStringList{"p.png"}
                               << frame << 3;
}

void TestMorvikSdk::captureTable()
{
    QFETCH(QByteArray, scene);
    QFETCH(int, cropType);
    QFETCH(int, rotate);
    QFETCH(int, colorType);
    QFETCH(QString, flag);
    QFETCH(QStringList, files);
    QFETCH(QSize, size);
    QFETCH(int, channels);

    useVirtual("only:1", scene.constData());
    QCOMPARE(startCamera(), 0L);
    QVERIFY(waitForFrames(1));

    QTemporaryDir folder;
    // The extension comes from the first expected file, for example "jpg" from "p(1).jpg".
    const QString suffix = files.first().section('.', -1);
    const QString path = folder.filePath("p." + suffix);
    // param holds only a pointer into waterText, which lives until the end of the test.
    QByteArray waterText("PAGINOR");
    IMAGEPARAM param;
    param.nCropType = cropType;
    param.nRotate = rotate;
    param.nColorType = colorType;
    param.bIsTextEn = flag == "text";
    param.bColorBlance = flag == "balance";
    param.bRedEn = flag == "red";
    param.bInverse = flag == "inverse";
    param.bColorDropOut = flag == "dropout";
    param.bFillBorder = flag == "fill";
    if (flag == "water") {
        param.bIsWater = true;
        param.szWaterContent = waterText.data();
        param.nR = 0;
        param.nG = 0;
        param.nB = 255;
    }
    const CaptureResult result = capture(path, param);
    QCOMPARE(result.code, 0L);
    QVERIFY(result.sentinelIntact);
    QCOMPARE(filesIn(folder.path()), files);

    QString expectedBuffer;
    // Several cards give a list in which each path ends with ';', the requested path first. For
    // three cards that is ".../p.jpg;.../p(1).jpg;.../p(2).jpg;". A single result is the plain
    // path.
    if (cropType >= 2) {
        expectedBuffer = path + ";";
        for (int i = 1; i < files.size(); ++i)
            expectedBuffer += folder.filePath(QStringLiteral("p(%1).%2;").arg(i).arg(suffix));
    } else {
        expectedBuffer = path;
    }
    QCOMPARE(result.buffer, expectedBuffer);

    for (const QString& name : files) {
        const cv::Mat image = cv::imread(folder.filePath(name).toStdString(), cv::IMREAD_UNCHANGED);
        QVERIFY2(!image.empty(), qPrintable(name));
        QCOMPARE(image.channels(), channels);
        // Within 1/16: for example, 640 wide allows 600 to 680.
        QVERIFY2(std::abs(image.cols - size.width()) <= size.width() / 16 &&
                     std::abs(image.rows - size.height()) <= size.height() / 16,
                 qPrintable(QStringLiteral("%1: %2x%3").arg(name).arg(image.cols).arg(image.rows)));
        // TIFF files are left out of this check. The others must record 200 dots per inch, about
        // 7874 dots per metre.
        if (suffix != "tif") {
            const QImage read(folder.filePath(name));
            QCOMPARE(qRound(read.dotsPerMeterX() * 0.0254), 200);
        }
    }

    const cv::Mat image = cv::imread(path.toStdString(), cv::IMREAD_UNCHANGED);
    if (colorType == 2) {
        // Every pixel must be 0 or 255, with more white paper than black ink.
        const int black = cv::countNonZero(image == 0);
        const int white = cv::countNonZero(image == 255);
        QCOMPARE(black + white, int(image.total()));
        QVERIFY(black > 0 && white > black);
    }
    if (cropType == 0 && channels == 3) {
        // The stamp lies at the bottom right of the page: turned clockwise
        // it moves to the bottom left, then the top left, then the top right.
        cv::Mat red(image.size(), CV_8U, cv::Scalar(0));
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.cols; ++x) {
                const cv::Vec3b p = image.at<cv::Vec3b>(y, x);
                // cv::imread gives BGR order, so p[2] is red.
                red.at<uchar>(y, x) = isStampRed(p[2], p[1], p[0]) ? 255 : 0;
            }
        const cv::Moments m = cv::moments(red, true);
        QVERIFY(m.m00 > 50);
        // m10/m00 and m01/m00 give the centroid of the red pixels.
        const bool right = m.m10 / m.m00 > image.cols / 2.0;
        const bool bottom = m.m01 / m.m00 > image.rows / 2.0;
        // This brings rotate into the range 0 to 359: -90 becomes (-90 + 360) % 360 = 270, so the
        // stamp ends up right but not bottom.
        const int turn = ((rotate % 360) + 360) % 360;
        QCOMPARE(right, turn == 0 || turn == 270);
        QCOMPARE(bottom, turn == 0 || turn == 90);
    }

    // Reds are counted in BGR order. Single-channel images have none.
    const int reds = channels == 3 ? countPixels(image, false, isStampRed) : 0;
    if (flag == "text") {
        // Text enhancement lifts the median paper to at least 250.
        QVERIFY(paperLevel(image) >= 250);
    } else if (flag == "balance") {
        const cv::Scalar paper =
            cv::mean(image(cv::Rect(image.cols / 4, image.rows / 2, image.cols / 2, 12)));
        QVERIFY2(std::abs(paper[2] - paper[0]) <= 3, "the paper's tint is taken out");
    } else if (flag == "red") {
        // With red kept, the paper is whitened but the stamp keeps its red.
        QVERIFY(paperLevel(image) >= 250);
        QVERIFY(reds > 50);
    } else if (flag == "inverse") {
        // Inverted, the paper turns dark.
        QVERIFY(paperLevel(image) <= 30);
    } else if (flag == "dropout") {
        // A stray edge pixel may stay; the stamp's thousand are gone.
        QVERIFY2(reds <= 10, qPrintable(QString::number(reds)));
    } else if (flag == "fill") {
        cv::Mat grey;
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        double darkest = 255;
        // Each strip is two pixels deep along one edge. Even the darkest pixel in them must be
        // above 150.
        for (const cv::Rect& edge :
             {cv::Rect(0, 0, grey.cols, 2), cv::Rect(0, grey.rows - 2, grey.cols, 2),
              cv::Rect(0, 0, 2, grey.rows), cv::Rect(grey.cols - 2, 0, 2, grey.rows)}) {
            double low = 0;
            cv::minMaxLoc(grey(edge), &low);
            darkest = std::min(darkest, low);
        }
        QVERIFY2(darkest > 150, "no desk left in the folded corner");
    } else if (flag == "water") {
        // The bottom quarter of the right half, where the blue text of colour (0, 0, 255) must
        // leave over 30 blue pixels.
        const cv::Mat corner =
            image(cv::Rect(image.cols / 2, image.rows * 3 / 4, image.cols / 2, image.rows / 4));
        QVERIFY(countPixels(corner, false, [](int r, int g, int b) { return b > 180 && r < 80 && g < 80; }) >
                30);
    } else if (scene == "page" && cropType == 1 && channels == 3) {
        QVERIFY(reds > 50);
        QVERIFY(paperLevel(image) < 250);
    }
}

void TestMorvikSdk::captureNeverOverwrites()
{
    useVirtual("only:1", "multi");
    QCOMPARE(startCamera(), 0L);
    QVERIFY(waitForFrames(1));
    QTemporaryDir folder;
    const QString taken = folder.filePath("p.jpg");
    {
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a user's file");
    }

    IMAGEPARAM whole;
    CaptureResult result = capture(taken, whole);
    QCOMPARE(result.code, 0L);
    // A single image then takes the first free number instead of the taken name.
    QCOMPARE(result.buffer, folder.filePath("p(1).jpg"));

    IMAGEPARAM several;
    several.nCropType = 2;
    result = capture(taken, several);
    QCOMPARE(result.code, 0L);
    // Several cards continue from the next free number, 2 to 4, and the taken name is not in the
    // list.
    QCOMPARE(result.buffer,
             folder.filePath("p(2).jpg;") + folder.filePath("p(3).jpg;") + folder.filePath("p(4).jpg;"));

    QFile file(taken);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a user's file"));
    // Five files: the user's file and the four captures.
    QCOMPARE(filesIn(folder.path()).size(), 5);
}

void TestMorvikSdk::captureRefusals()
{
    QTemporaryDir folder;
    IMAGEPARAM param;
    useVirtual("only:2");

    // Nothing started yet.
    QCOMPARE(capture(folder.filePath("p.jpg"), param).code, -1L);

    QCOMPARE(startCamera(), 0L);
    QVERIFY(waitForFrames(1));
    // Refused in turn: a .gif extension, a name without an extension, a missing folder and an
    // empty path.
    QCOMPARE(capture(folder.filePath("p.gif"), param).code, -1L);
    QCOMPARE(capture(folder.filePath("p"), param).code, -1L);
    QCOMPARE(capture(folder.filePath("missing/p.jpg"), param).code, -1L);
    QCOMPARE(capture(QString(), param).code, -1L);
    // Another camera than the one streaming.
    QCOMPARE(capture(folder.filePath("p.jpg"), param, 1).code, -1L);
    IMAGEPARAM slanted;
    slanted.nRotate = 45;
    // A rotation of 45, which is not a multiple of 90, is refused.
    QCOMPARE(capture(folder.filePath("p.jpg"), slanted).code, -1L);
    QCOMPARE(Cam_CameraCaptureFile(0, nullptr, param), -1L);

    // A path filling the buffer without its terminating NUL.
    QByteArray unterminated(int(MORVIK_PATH_SIZE), 'a');
    // The folder and a slash are followed by 'a' up to the full buffer size, with no NUL.
    unterminated.replace(0, folder.path().size() + 1, (folder.path() + "/").toUtf8());
    QCOMPARE(Cam_CameraCaptureFile(0, unterminated.data(), param), -1L);

    // None of the refused captures left a file.
    QCOMPARE(filesIn(folder.path()), QStringList());

    Cam_CameraCaptureStop();
    // After the stop, captures are refused again.
    QCOMPARE(capture(folder.filePath("p.jpg"), param).code, -1L);
}

void TestMorvikSdk::captureInjectedFailures_data()
{
    QTest::addColumn<QByteArray>("failures");
    QTest::addColumn<long>("expected");

    // "capture:N" makes the capture return N and write nothing.
    QTest::newRow("failed") << QByteArray("capture:-1") << -1L;
    QTest::newRow("camera gone") << QByteArray("capture:-2") << -2L;
}

void TestMorvikSdk::captureInjectedFailures()
{
    QFETCH(QByteArray, failures);
    QFETCH(long, expected);

    useVirtual("only:1", "page", failures.constData());
    QCOMPARE(startCamera(), 0L);
    QVERIFY(waitForFrames(1));
    QTemporaryDir folder;
    IMAGEPARAM param;
    QCOMPARE(capture(folder.filePath("p.jpg"), param).code, expected);
    QCOMPARE(filesIn(folder.path()), QStringList());
}

void TestMorvikSdk::captureListNeverPassesBuffer()
{
    // Three card paths of about 1000 bytes each: only two fit the buffer, and
    // the third card is not kept, since the caller could not learn of it.
    QTemporaryDir root;
    QString folder = root.path();
    // Segments of 180 'd's are added until the folder is at least 980 bytes long, so each card
    // path comes close to 1000 bytes.
    while (folder.toUtf8().size() < 980)
        folder += "/" + QString(180, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(folder));

    useVirtual("only:1", "multi");
    QCOMPARE(startCamera(), 0L);
    QVERIFY(waitForFrames(1));
    IMAGEPARAM param;
    param.nCropType = 2;
    const QString path = folder + "/p.jpg";
    const CaptureResult result = capture(path, param);
    QCOMPARE(result.code, 0L);
    QVERIFY(result.sentinelIntact);
    // Only the first two paths are in the buffer, each ending with ';'.
    QCOMPARE(result.buffer, path + ";" + folder + "/p(1).jpg;");
    // Only the two listed files exist on disk.
    QCOMPARE(filesIn(folder), (QStringList{"p(1).jpg", "p.jpg"}));
}

void TestMorvikSdk::captureWhileTheVideoIsHeldUp()
{
    // A machine too busy to run the library's thread: the virtual camera made
    // no frame since, so its newest frame still shows what lies under it.
    useVirtual("only:1");
    QCOMPARE(startCamera(), 0L);
    QVERIFY(waitForFrames(1));
    FrameRecorder& recorder = FrameRecorder::instance();
    recorder.holdNextFrame();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.holding(), PAGINOR_GUARD_MS);
    // Held longer than a real camera's frame stays fresh (1 s).
    QTest::qWait(1500);
    QTemporaryDir folder;
    IMAGEPARAM param;
    const CaptureResult result = capture(folder.filePath("p.jpg"), param);
    // The frame is released before the checks, so a failing check does not leave it held; cleanup
    // also releases it.
    recorder.release();
    QCOMPARE(result.code, 0L);
    // The capture still succeeds and saves one file.
    QCOMPARE(filesIn(folder.path()), QStringList{"p.jpg"});
}

// The test runs without a GUI application. Its event loop serves the qWait and QTRY waits above.
QTEST_GUILESS_MAIN(TestMorvikSdk)
#include "tst_morviksdk.moc"
