// libMorvikSDK's V4L2 road through its C functions, against the USB document
// camera that libv4l2emu emulates at V4L2EMU_DEVICE (its capture node) and the
// node after it (its metadata node): enumeration, formats and sizes, streaming,
// capture, and the faults of real cameras. The library is linked in whole so
// that its captures run on the tests' clock (drivenclock.h).

#include "cameralibrary.h"
#include "capturesession.h"
#include "drivenclock.h"
#include "framerecorder.h"
#include "testwait.h"
#include "v4l2emu/v4l2emu.h"

#include <morviksdk.h>

#include <opencv2/imgcodecs.hpp>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <future>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The emulated camera's product name, cut to the card field as the driver does.
const QString kCard = QStringLiteral("5MP Document Camera: 5MP Docume");
const QString kVirtual = QStringLiteral("Virtual Document Camera");
constexpr long kMjpg = 0;
constexpr long kYuyv = 1;

V4l2EmuSetFaults g_setFaults = nullptr;
V4l2EmuGetState g_getState = nullptr;

V4l2EmuState emulator()
{
    V4l2EmuState state;
    g_getState(&state);
    return state;
}

QByteArray deviceName(long index, long* result = nullptr)
{
    QByteArray buffer(int(MORVIK_NAME_SIZE), 'x');
    const long r = Cam_GetDevName(index, buffer.data());
    if (result)
        *result = r;
    const int end = buffer.indexOf('\0');
    return end < 0 ? QByteArray("<not terminated>") : buffer.left(end);
}

// Counts the cameras anew; the index of the emulated one, or -1.
long emulatedCamera()
{
    long count = 0;
    if (Cam_GetDevCount(&count) != 0)
        return -1;
    for (long i = 0; i < count; ++i)
        if (QString::fromUtf8(deviceName(i)) == kCard)
            return i;
    return -1;
}

QString fourccText(unsigned fourcc)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&fourcc), 4));
}

bool near(const cv::Vec3b& p, int r, int g, int b, bool bgr)
{
    const int pr = bgr ? p[2] : p[0];
    const int pb = bgr ? p[0] : p[2];
    return std::abs(pr - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(pb - b) <= 40;
}

// What is wrong with an image of the camera's scene, or an empty text: the
// red, green and blue patches from left to right on the white page, the desk
// round it, the bottom rows whole (a frame cut short decodes them grey).
// The fractions are those of the region the image shows.
QString sceneFault(const cv::Mat& image, bool bgr, double left = 0, double top = 0, double width = 1,
                   double height = 1)
{
    if (image.empty() || image.type() != CV_8UC3)
        return QStringLiteral("no colour image");
    struct Point
    {
        const char* what;
        double x, y;
        int r, g, b;
    };
    const Point points[] = {
        {"red patch", 0.32, 0.28, 220, 30, 30},           {"green patch", 0.5, 0.28, 30, 180, 60},
        {"blue patch", 0.68, 0.28, 30, 60, 220},          {"page", 0.5, 0.41, 235, 235, 230},
        {"desk at the left", 0.08, 0.5, 150, 100, 60},    {"desk below", 0.5, 0.96, 150, 100, 60},
        {"bottom right corner", 0.98, 0.98, 150, 100, 60}};
    for (const Point& point : points) {
        const double x = (point.x - left) / width;
        const double y = (point.y - top) / height;
        if (x < 0 || x >= 1 || y < 0 || y >= 1)
            continue;
        const cv::Vec3b p = image.at<cv::Vec3b>(int(y * image.rows), int(x * image.cols));
        if (!near(p, point.r, point.g, point.b, bgr))
            return QStringLiteral("%1 is %2,%3,%4").arg(point.what).arg(p[0]).arg(p[1]).arg(p[2]);
    }
    return QString();
}

struct CaptureResult
{
    long code = 0;
    QString buffer;
};

CaptureResult capture(long index, const QString& path, const IMAGEPARAM& param)
{
    QByteArray buffer(int(MORVIK_PATH_SIZE), '\0');
    const QByteArray utf8 = path.toUtf8();
    std::memcpy(buffer.data(), utf8.constData(), std::min<std::size_t>(utf8.size(), MORVIK_PATH_SIZE - 1));
    CaptureResult result;
    result.code = Cam_CameraCaptureFile(index, buffer.data(), param);
    result.buffer = QString::fromUtf8(buffer.constData());
    return result;
}

// A capture that waits for a frame which does not come: the clock is moved on
// until the capture's wait has run out.
CaptureResult captureRunningOut(long index, const QString& path, const IMAGEPARAM& param)
{
    std::future<CaptureResult> result =
        std::async(std::launch::async, [&] { return capture(index, path, param); });
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        DrivenClock::instance().advance(std::chrono::milliseconds(100));
    return result.get();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestMorvikV4l2 : public QObject
{
    Q_OBJECT

private:
    // Starts the emulated camera, counting the cameras first unless its index is given.
    long startCamera(long format, long width, long height, long index = -1);
    bool waitForFrames(int count);
    bool hasRealCameras() const { return !m_realNodes.isEmpty(); }

    QString m_capturePath;
    QString m_metaPath;
    QStringList m_realNodes;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void enumeration_data();
    void enumeration();
    void formatsAndSizes();

    void streaming_data();
    void streaming();
    void noCallbackAfterStop();
    void resolutionChangeWhileStreaming();
    void captureToEachFormat_data();
    void captureToEachFormat();

    void startFaults_data();
    void startFaults();
    void unplugWhileStreaming();
    void stallWhileStreaming();

    void onlyTheCameraNodesAreEmulated();
    void selectAndOwnershipAsOnADevice();
};

void TestMorvikV4l2::initTestCase()
{
    g_setFaults = reinterpret_cast<V4l2EmuSetFaults>(dlsym(RTLD_DEFAULT, "v4l2emu_set_faults"));
    g_getState = reinterpret_cast<V4l2EmuGetState>(dlsym(RTLD_DEFAULT, "v4l2emu_get_state"));
    QVERIFY2(g_setFaults && g_getState, "libv4l2emu is not preloaded; run this suite through ctest");
    morvik::CameraLibrary::instance().useClock(DrivenClock::instance());
    m_capturePath = qEnvironmentVariable("V4L2EMU_DEVICE");
    const QRegularExpressionMatch node = QRegularExpression("^(.*/video)(\\d+)$").match(m_capturePath);
    QVERIFY2(node.hasMatch(), "V4L2EMU_DEVICE names no /dev/videoN node");
    m_metaPath = node.captured(1) + QString::number(node.captured(2).toInt() + 1);

    // A camera attached to this machine enumerates beside the emulated one.
    const QStringList nodes = QDir("/dev").entryList({"video*"}, QDir::System | QDir::AllEntries);
    for (const QString& name : nodes)
        if ("/dev/" + name != m_capturePath && "/dev/" + name != m_metaPath)
            m_realNodes << name;
    if (hasRealCameras())
        qWarning("real video nodes present (%s): lists are checked for the emulated camera only",
                 qPrintable(m_realNodes.join(' ')));
}

void TestMorvikV4l2::init()
{
    g_setFaults(0);
    qunsetenv("MORVIK_VIRTUAL");
    qunsetenv("MORVIK_VIRTUAL_FAIL");
    FrameRecorder::instance().reset();
}

void TestMorvikV4l2::cleanup()
{
    Cam_CameraCaptureStop();
    g_setFaults(0);
    qunsetenv("MORVIK_VIRTUAL");
}

long TestMorvikV4l2::startCamera(long format, long width, long height, long index)
{
    if (index < 0)
        index = emulatedCamera();
    if (index < 0 || Cam_SetCameraFormat(index, format) != 0 ||
        Cam_SetCameraResolution(index, width, height) != 0)
        return -100;
    return Cam_CameraCaptureStart(index, &FrameRecorder::callback);
}

bool TestMorvikV4l2::waitForFrames(int count)
{
    return QTest::qWaitFor([count] { return FrameRecorder::instance().frames() >= count; }, PAGINOR_GUARD_MS);
}

void TestMorvikV4l2::enumeration_data()
{
    QTest::addColumn<QByteArray>("virtualCameras");
    QTest::addColumn<unsigned>("faults");
    QTest::addColumn<QStringList>("names");

    // The metadata node beside the capture node is no second camera.
    QTest::newRow("the camera alone") << QByteArray() << 0u << QStringList{kCard};
    QTest::newRow("before the virtual ones")
        << QByteArray("2") << 0u << QStringList{kCard, kVirtual, kVirtual + " (2)"};
    QTest::newRow("hidden by only") << QByteArray("only:1") << 0u << QStringList{kVirtual};
    QTest::newRow("unplugged") << QByteArray() << unsigned(V4L2EMU_UNPLUGGED) << QStringList();
    // A camera another program streams from is still listed.
    QTest::newRow("held by another program")
        << QByteArray() << unsigned(V4L2EMU_IN_USE) << QStringList{kCard};
}

void TestMorvikV4l2::enumeration()
{
    QFETCH(QByteArray, virtualCameras);
    QFETCH(unsigned, faults);
    QFETCH(QStringList, names);

    if (hasRealCameras())
        QSKIP("a real camera is attached: the list is not the emulated camera's alone");
    qputenv("MORVIK_VIRTUAL", virtualCameras);
    g_setFaults(faults);
    long count = -1;
    QCOMPARE(Cam_GetDevCount(&count), 0L);
    QStringList found;
    for (long i = 0; i < count; ++i) {
        long result = -9;
        found << QString::fromUtf8(deviceName(i, &result));
        QCOMPARE(result, 0L);
    }
    QCOMPARE(found, names);
    long result = 0;
    QCOMPARE(deviceName(count, &result), QByteArray());
    QCOMPARE(result, -1L);
    // Every node looked at was closed again.
    QCOMPARE(emulator().openHandles, 0);
}

void TestMorvikV4l2::formatsAndSizes()
{
    const long index = emulatedCamera();
    QVERIFY(index >= 0);

    // The camera lists YUYV first and its sizes in its own order; the library
    // gives MJPG first and the sizes ascending.
    long formats = 0;
    QCOMPARE(Cam_GetCameraFormatCount(index, &formats), 0L);
    QStringList names;
    for (long m = 0; m < formats; ++m) {
        QByteArray buffer(int(MORVIK_NAME_SIZE), 'x');
        QCOMPARE(Cam_GetCameraFormatName(m, buffer.data()), 0L);
        names << QString::fromUtf8(buffer.constData());
    }
    QCOMPARE(names, (QStringList{"MJPG", "YUYV"}));

    const auto sizesOf = [&](long format) {
        QStringList texts;
        long sizes = 0;
        if (Cam_GetCameraResolutionCount(index, format, &sizes) != 0)
            return QStringList{"<refused>"};
        for (long j = 0; j < sizes; ++j) {
            long w = 0, h = 0;
            if (Cam_GetCameraResolutionName(j, &w, &h) != 0)
                return QStringList{"<refused>"};
            texts << QStringLiteral("%1x%2").arg(w).arg(h);
        }
        return texts;
    };
    QCOMPARE(sizesOf(kMjpg), (QStringList{"640x480", "800x600", "1024x768", "1280x720", "1280x960",
                                          "1600x1200", "1920x1080", "2048x1536", "2592x1944"}));
    QCOMPARE(sizesOf(kYuyv), (QStringList{"640x480", "800x600", "1024x768", "1280x720", "1600x1200"}));
    QCOMPARE(emulator().openHandles, 0);
}

void TestMorvikV4l2::streaming_data()
{
    QTest::addColumn<long>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("fourcc");

    QTest::newRow("MJPG 640x480") << kMjpg << 640 << 480 << "MJPG";
    QTest::newRow("MJPG 1280x720") << kMjpg << 1280 << 720 << "MJPG";
    QTest::newRow("MJPG 2592x1944") << kMjpg << 2592 << 1944 << "MJPG";
    QTest::newRow("YUYV 640x480") << kYuyv << 640 << 480 << "YUYV";
    QTest::newRow("YUYV 1600x1200") << kYuyv << 1600 << 1200 << "YUYV";
}

void TestMorvikV4l2::streaming()
{
    QFETCH(long, format);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, fourcc);

    QCOMPARE(startCamera(format, width, height), 0L);
    const V4l2EmuState state = emulator();
    QCOMPARE(fourccText(state.fourcc), fourcc);
    QCOMPARE(int(state.width), width);
    QCOMPARE(int(state.height), height);
    QCOMPARE(state.streaming, 1);
    QVERIFY(waitForFrames(3));

    FrameRecorder& recorder = FrameRecorder::instance();
    QVERIFY(recorder.sawOwnThread());
    QVERIFY(recorder.sizesConsistent());
    // A discovery while the camera streams opens it beside the stream, and
    // neither disturbs the other.
    const int frames = recorder.frames();
    QVERIFY(emulatedCamera() >= 0);
    QVERIFY(waitForFrames(frames + 2));
    // The camera's damaged first frames never reach the preview.
    for (const cv::Mat& frame : {recorder.firstFrame(), recorder.lastFrame()}) {
        QCOMPARE(frame.cols, width);
        QCOMPARE(frame.rows, height);
        const QString fault = sceneFault(frame, false);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

void TestMorvikV4l2::noCallbackAfterStop()
{
    FrameRecorder& recorder = FrameRecorder::instance();
    for (int cycle = 0; cycle < 9; ++cycle) {
        recorder.reset();
        QCOMPARE(startCamera(cycle % 2 ? kYuyv : kMjpg, 640, 480), 0L);
        if (cycle % 3 != 0)
            QVERIFY(waitForFrames(cycle % 3));
        QCOMPARE(Cam_CameraCaptureStop(), 0L);
        recorder.markStopped();
        QCOMPARE(recorder.running(), 0);
        // The device is given back whole: no handle, no mapped buffer.
        const V4l2EmuState state = emulator();
        QCOMPARE(state.streaming, 0);
        QCOMPARE(state.openHandles, 0);
        QCOMPARE(state.mappings, 0);
    }
    QTest::qWait(250);
    QCOMPARE(recorder.lateCalls(), 0);
}

void TestMorvikV4l2::resolutionChangeWhileStreaming()
{
    QCOMPARE(startCamera(kMjpg, 640, 480), 0L);
    QVERIFY(waitForFrames(2));
    const long index = emulatedCamera();
    FrameRecorder& recorder = FrameRecorder::instance();

    // A size the camera does not offer restarts nothing.
    const int streamOns = emulator().streamOns;
    QCOMPARE(Cam_SetCameraResolution(index, 123, 45), 4L);
    QCOMPARE(emulator().streamOns, streamOns);

    recorder.watchSize(1024, 768);
    QCOMPARE(Cam_SetCameraResolution(index, 1024, 768), 0L);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.watchedFrames() >= 3, PAGINOR_GUARD_MS);
    QCOMPARE(emulator().width, 1024u);

    // Another format at the same size; the old stream was closed first.
    recorder.watchSize(1024, 768);
    QCOMPARE(Cam_SetCameraFormat(index, kYuyv), 0L);
    QTRY_COMPARE_WITH_TIMEOUT(fourccText(emulator().fourcc), QStringLiteral("YUYV"), PAGINOR_GUARD_MS);
    QTRY_VERIFY_WITH_TIMEOUT(recorder.watchedFrames() >= 3, PAGINOR_GUARD_MS);
    QCOMPARE(emulator().openHandles, 1);
    QString fault = sceneFault(recorder.lastFrame(), false);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // The capture right after a change takes a frame of the new setting.
    QCOMPARE(Cam_SetCameraResolution(index, 1280, 720), 0L);
    QTemporaryDir folder;
    IMAGEPARAM param;
    QCOMPARE(capture(index, folder.filePath("p.png"), param).code, 0L);
    const cv::Mat saved = cv::imread(folder.filePath("p.png").toStdString());
    QCOMPARE(saved.cols, 1280);
    QCOMPARE(saved.rows, 720);
    fault = sceneFault(saved, true);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestMorvikV4l2::captureToEachFormat_data()
{
    QTest::addColumn<long>("format");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cropType");

    QTest::newRow("MJPG to jpg") << kMjpg << QSize(1280, 720) << "p.jpg" << 0;
    QTest::newRow("MJPG to png") << kMjpg << QSize(640, 480) << "p.png" << 0;
    QTest::newRow("YUYV to bmp") << kYuyv << QSize(640, 480) << "p.bmp" << 0;
    QTest::newRow("YUYV to tif") << kYuyv << QSize(800, 600) << "p.tif" << 0;
    QTest::newRow("MJPG to jpeg, the page cut out") << kMjpg << QSize(1600, 1200) << "p.jpeg" << 1;
    QTest::newRow("YUYV to tiff, the page cut out") << kYuyv << QSize(1024, 768) << "p.tiff" << 1;
}

void TestMorvikV4l2::captureToEachFormat()
{
    QFETCH(long, format);
    QFETCH(QSize, frame);
    QFETCH(QString, file);
    QFETCH(int, cropType);

    QCOMPARE(startCamera(format, frame.width(), frame.height()), 0L);
    QVERIFY(waitForFrames(1));
    QTemporaryDir folder;
    IMAGEPARAM param;
    param.nCropType = cropType;
    const CaptureResult result = capture(emulatedCamera(), folder.filePath(file), param);
    QCOMPARE(result.code, 0L);
    QCOMPARE(result.buffer, folder.filePath(file));
    QCOMPARE(filesIn(folder.path()), QStringList{file});

    const cv::Mat saved = cv::imread(folder.filePath(file).toStdString());
    QVERIFY(!saved.empty());
    QString fault;
    if (cropType == 0) {
        QCOMPARE(saved.cols, frame.width());
        QCOMPARE(saved.rows, frame.height());
        fault = sceneFault(saved, true);
    } else {
        // The page covers the middle 60 % of the width and 80 % of the height.
        const QSize page(frame.width() * 6 / 10, frame.height() * 8 / 10);
        QVERIFY2(std::abs(saved.cols - page.width()) <= page.width() / 16 &&
                     std::abs(saved.rows - page.height()) <= page.height() / 16,
                 qPrintable(QStringLiteral("%1x%2").arg(saved.cols).arg(saved.rows)));
        fault = sceneFault(saved, true, 0.2, 0.1, 0.6, 0.8);
    }
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestMorvikV4l2::startFaults_data()
{
    QTest::addColumn<unsigned>("fault");
    QTest::addColumn<long>("format");
    QTest::addColumn<long>("expected");

    QTest::newRow("busy at open") << unsigned(V4L2EMU_BUSY) << kMjpg << 7L;
    QTest::newRow("held by another program") << unsigned(V4L2EMU_IN_USE) << kMjpg << 7L;
    QTest::newRow("format refused") << unsigned(V4L2EMU_REFUSE_YUYV) << kYuyv << 5L;
    QTest::newRow("no USB bandwidth") << unsigned(V4L2EMU_NO_BANDWIDTH) << kMjpg << 5L;
}

void TestMorvikV4l2::startFaults()
{
    QFETCH(unsigned, fault);
    QFETCH(long, format);
    QFETCH(long, expected);

    // The camera was listed before the fault came.
    const long index = emulatedCamera();
    QVERIFY(index >= 0);
    g_setFaults(fault);
    QCOMPARE(startCamera(format, 640, 480, index), expected);
    // The failed start gave the device back whole.
    V4l2EmuState state = emulator();
    QCOMPARE(state.openHandles, 0);
    QCOMPARE(state.mappings, 0);
    QCOMPARE(state.streaming, 0);
    QTest::qWait(200);
    QCOMPARE(FrameRecorder::instance().frames(), 0);
    QTemporaryDir folder;
    IMAGEPARAM param;
    QCOMPARE(capture(index, folder.filePath("p.jpg"), param).code, -1L);
    QCOMPARE(filesIn(folder.path()), QStringList());

    // Once the camera is free the same start works.
    g_setFaults(0);
    QCOMPARE(startCamera(format, 640, 480, index), 0L);
    QVERIFY(waitForFrames(1));
}

void TestMorvikV4l2::unplugWhileStreaming()
{
    QCOMPARE(startCamera(kMjpg, 800, 600), 0L);
    QVERIFY(waitForFrames(2));
    const long index = emulatedCamera();
    FrameRecorder& recorder = FrameRecorder::instance();

    g_setFaults(V4L2EMU_UNPLUGGED);
    // A capture at the moment of the unplug may still take the frame from
    // just before; soon every capture tells that the camera is gone.
    QTemporaryDir folder;
    IMAGEPARAM param;
    int attempt = 0;
    QTRY_COMPARE_WITH_TIMEOUT(
        capture(index, folder.filePath(QStringLiteral("p%1.jpg").arg(++attempt)), param).code, -2L,
        PAGINOR_GUARD_MS);
    const QStringList written = filesIn(folder.path());
    QCOMPARE(capture(index, folder.filePath("gone.jpg"), param).code, -2L);
    QCOMPARE(filesIn(folder.path()), written);

    // The library let go of the dead device and sends no frame any more.
    QTRY_COMPARE_WITH_TIMEOUT(emulator().openHandles, 0, PAGINOR_GUARD_MS);
    QCOMPARE(emulator().mappings, 0);
    const int frames = recorder.frames();
    QTest::qWait(300);
    QCOMPARE(recorder.frames(), frames);
    QCOMPARE(Cam_CameraCaptureStop(), 0L);
    QCOMPARE(emulatedCamera(), -1L);

    // Plugged back in, it is found and streams again.
    g_setFaults(0);
    recorder.reset();
    QVERIFY(emulatedCamera() >= 0);
    QCOMPARE(startCamera(kMjpg, 800, 600), 0L);
    QVERIFY(waitForFrames(2));
}

void TestMorvikV4l2::stallWhileStreaming()
{
    QCOMPARE(startCamera(kMjpg, 640, 480), 0L);
    QVERIFY(waitForFrames(2));
    const long index = emulatedCamera();
    FrameRecorder& recorder = FrameRecorder::instance();

    g_setFaults(V4L2EMU_STALL);
    // Frames already on their way when the camera stalled still land; once the
    // library polls an empty queue, it has handed on the last of them.
    const int emptyPolls = emulator().emptyPolls;
    QTRY_VERIFY_WITH_TIMEOUT(emulator().emptyPolls > emptyPolls, PAGINOR_GUARD_MS);
    const int frames = recorder.frames();

    // A frame as old as a capture allows is still taken; a moment older, it
    // is no picture of the desk as it is now, and no newer one comes.
    QTemporaryDir folder;
    IMAGEPARAM param;
    DrivenClock::instance().advance(morvik::CaptureSession::kFreshFrame);
    QCOMPARE(capture(index, folder.filePath("old.jpg"), param).code, 0L);
    DrivenClock::instance().advance(std::chrono::milliseconds(1));
    QCOMPARE(captureRunningOut(index, folder.filePath("p.jpg"), param).code, -1L);
    QCOMPARE(filesIn(folder.path()), QStringList{"old.jpg"});
    QCOMPARE(recorder.frames(), frames);

    // The video goes on when the camera does.
    g_setFaults(0);
    QVERIFY(waitForFrames(frames + 2));
    QCOMPARE(capture(index, folder.filePath("p.jpg"), param).code, 0L);
    QCOMPARE(filesIn(folder.path()), (QStringList{"old.jpg", "p.jpg"}));
}

void TestMorvikV4l2::onlyTheCameraNodesAreEmulated()
{
    // Another device goes to the kernel: /dev/null knows no V4L2 request.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    QVERIFY(null >= 0);
    QCOMPARE(emulator().openHandles, 0);
    v4l2_capability cap;
    std::memset(&cap, 0, sizeof cap);
    QCOMPARE(::ioctl(null, VIDIOC_QUERYCAP, &cap), -1);
    QCOMPARE(errno, ENOTTY);
    QCOMPARE(::write(null, "x", 1), ssize_t(1));
    QCOMPARE(::close(null), 0);

    // The node after the metadata node is not the camera's.
    const QRegularExpressionMatch node = QRegularExpression("^(.*/video)(\\d+)$").match(m_capturePath);
    const QByteArray beyond = (node.captured(1) + QString::number(node.captured(2).toInt() + 2)).toUtf8();
    struct stat info;
    if (::stat(beyond.constData(), &info) != 0) {
        QCOMPARE(::open(beyond.constData(), O_RDWR), -1);
        QCOMPARE(errno, ENOENT);
    }

    // The metadata node is a node of the camera, but captures no video.
    const int meta = ::open(m_metaPath.toUtf8().constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(meta >= 0);
    QCOMPARE(emulator().openHandles, 1);
    QCOMPARE(::ioctl(meta, VIDIOC_QUERYCAP, &cap), 0);
    QCOMPARE(QString::fromLatin1(reinterpret_cast<const char*>(cap.card)), kCard);
    QCOMPARE(cap.device_caps & (V4L2_CAP_META_CAPTURE | V4L2_CAP_VIDEO_CAPTURE),
             uint32_t(V4L2_CAP_META_CAPTURE));
    QCOMPARE(::close(meta), 0);
    QCOMPARE(emulator().openHandles, 0);
}

void TestMorvikV4l2::selectAndOwnershipAsOnADevice()
{
    // A client of its own, as another program would use the camera: the
    // handle that takes the buffers holds the camera, and select() wakes
    // for its frames.
    const QByteArray path = m_capturePath.toUtf8();
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int other = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0 && other >= 0);
    v4l2_format format;
    std::memset(&format, 0, sizeof format);
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_MJPEG;
    format.fmt.pix.width = 1000;
    format.fmt.pix.height = 700;
    QCOMPARE(::ioctl(fd, VIDIOC_S_FMT, &format), 0);
    // Rounded to the nearest size the camera offers.
    QCOMPARE(format.fmt.pix.width, 1024u);
    QCOMPARE(format.fmt.pix.height, 768u);
    v4l2_requestbuffers request;
    std::memset(&request, 0, sizeof request);
    request.count = 2;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    QCOMPARE(::ioctl(fd, VIDIOC_REQBUFS, &request), 0);
    QCOMPARE(::ioctl(other, VIDIOC_S_FMT, &format), -1);
    QCOMPARE(errno, EBUSY);

    std::vector<std::pair<void*, std::size_t>> maps;
    for (uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer;
        std::memset(&buffer, 0, sizeof buffer);
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        QCOMPARE(::ioctl(fd, VIDIOC_QUERYBUF, &buffer), 0);
        void* start = ::mmap(nullptr, buffer.length, PROT_READ, MAP_SHARED, fd, buffer.m.offset);
        QVERIFY(start != MAP_FAILED);
        maps.emplace_back(start, buffer.length);
        QCOMPARE(::ioctl(fd, VIDIOC_QBUF, &buffer), 0);
    }
    QCOMPARE(emulator().mappings, 2);
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    QCOMPARE(::ioctl(fd, VIDIOC_STREAMON, &type), 0);

    // Frames 0 and 1 are the damaged ones, 1 flagged; a slow reader may miss
    // some, as frames nobody queued a buffer for are lost.
    v4l2_buffer buffer;
    do {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval timeout{5, 0};
        QCOMPARE(::select(fd + 1, &readable, nullptr, nullptr, &timeout), 1);
        QVERIFY(FD_ISSET(fd, &readable));
        std::memset(&buffer, 0, sizeof buffer);
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        QCOMPARE(::ioctl(fd, VIDIOC_DQBUF, &buffer), 0);
        QCOMPARE(bool(buffer.flags & V4L2_BUF_FLAG_ERROR), buffer.sequence == 1);
        if (buffer.sequence < 2)
            QCOMPARE(::ioctl(fd, VIDIOC_QBUF, &buffer), 0);
    } while (buffer.sequence < 2);
    const auto* jpeg = static_cast<const uint8_t*>(maps[buffer.index].first);
    QVERIFY(buffer.bytesused > 4);
    QCOMPARE(jpeg[0], uint8_t(0xFF));
    QCOMPARE(jpeg[1], uint8_t(0xD8));
    QCOMPARE(jpeg[buffer.bytesused - 2], uint8_t(0xFF));
    QCOMPARE(jpeg[buffer.bytesused - 1], uint8_t(0xD9));

    QCOMPARE(::ioctl(fd, VIDIOC_STREAMOFF, &type), 0);
    for (const auto& map : maps)
        QCOMPARE(::munmap(map.first, map.second), 0);
    QCOMPARE(::close(fd), 0);
    // Closed, the holder lets the other handle take the camera.
    QCOMPARE(::ioctl(other, VIDIOC_S_FMT, &format), 0);
    QCOMPARE(::close(other), 0);
    const V4l2EmuState state = emulator();
    QCOMPARE(state.openHandles, 0);
    QCOMPARE(state.mappings, 0);
}

QTEST_GUILESS_MAIN(TestMorvikV4l2)
#include "tst_morvikv4l2.moc"
