// Times the scan page's preview from the camera callback to the painted frame
// against one QImage copy plus one scaled QPainter::drawImage of the frame,
// reports the GUI thread's share of a core while the virtual camera streams,
// and times a capture of three document areas to JPEG against one JPEG
// encode of the frame. Each ratio's two sides run in this process, interleaved, on one processor;
// minimum and median are reported.

#include "helper/globalhelper.h"
#include "imvarahelper/imvarahelper.h"
#include "listview/listviewitemdata.h"
#include "windows/zvr/cameracapture.h"
#include "windows/zvr/scanform_zvr.h"

#include "common/benchrun.h"

#include <morviksdk.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;
constexpr int kPreviewRuns = 200;
constexpr int kCaptureRuns = 10;
constexpr int kStreamSeconds = 5;

std::mutex s_frameMutex;
std::vector<unsigned char> s_frame;

int keepFrame(void* data, int size, int w, int h, int)
{
    if (data && w == kFrameWidth && h == kFrameHeight) {
        std::lock_guard<std::mutex> lock(s_frameMutex);
        s_frame.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    }
    return 0;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QString writeCameraFile(const QString& folder)
{
    const QString path = folder + QStringLiteral("/camera.ini");
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("base/format"), QStringLiteral(";MJPG;YUYV"));
    settings.setValue(QStringLiteral("base/resolution"), QStringLiteral(";640x480;1920x1080"));
    settings.setValue(QStringLiteral("imgset/resolution"), QStringLiteral("1920x1080"));
    settings.sync();
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("MORVIK_VIRTUAL", "only");
    qputenv("MORVIK_VIRTUAL_SCENE", "multi");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false\n*.debug=false"));
    QApplication app(argc, argv);
    registerListViewItemDataTypes();
    GlobalHelper::docPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString scans = home.path() + QStringLiteral("/scans");
    QDir().mkpath(scans);
    GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("savepath"), scans);
    long count = 0;
    Cam_GetDevCount(&count);
    bool ok = true;

    ScanForm_ZVR page;
    page.resize(1280, 800);
    page.show();
    QCoreApplication::processEvents();

    // A frame as the camera hands it over.
    Cam_SetCameraResolution(0, kFrameWidth, kFrameHeight);
    Cam_CameraCaptureStart(0, &keepFrame);
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 5000) {
        std::lock_guard<std::mutex> lock(s_frameMutex);
        if (!s_frame.empty())
            break;
    }
    Cam_CameraCaptureStop();
    std::vector<unsigned char> frame;
    {
        std::lock_guard<std::mutex> lock(s_frameMutex);
        frame = s_frame;
    }
    if (frame.empty()) {
        std::fprintf(stderr, "the virtual camera sent no frame\n");
        return 1;
    }

    // 1. Callback to painted frame, the page's own road: the queued hand-over
    // and the paint of the preview band. The camera runs without frames of
    // its own, so only the frames timed here reach the page.
    DeviceInfoData camera;
    camera.type = 1;
    camera.config = writeCameraFile(home.path());
    qputenv("MORVIK_VIRTUAL_FAIL", "noframes");
    Cam_GetDevCount(&count);
    page.slotSetDeviceInfo(camera);
    // The page draws a frame where its size and the preview band put it; until
    // the first frame has come there is no such place. One frame on the page's
    // own road, so that the reference draws the same pixels as the page.
    const int framesShown = page.presentedFrameCount();
    ScanForm_ZVR::ReceiveImage(frame.data(), int(frame.size()), kFrameWidth, kFrameHeight, 0);
    QElapsedTimer firstFrame;
    firstFrame.start();
    while (page.presentedFrameCount() == framesShown && firstFrame.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const QRect target = page.previewTargetRect();
    if (target.isEmpty()) {
        std::fprintf(stderr, "the page showed no frame to draw (target %dx%d)\n", target.width(),
                     target.height());
        return 1;
    }
    QImage canvas(page.size(), QImage::Format_ARGB32_Premultiplied);
    const std::vector<bench::Figures> preview = bench::interleave(
        kPreviewRuns,
        {[&] {
             return bench::runHere([&] {
                 ScanForm_ZVR::ReceiveImage(frame.data(), int(frame.size()), kFrameWidth, kFrameHeight, 0);
                 QCoreApplication::processEvents();
                 QCoreApplication::processEvents();
                 return true;
             });
         },
         [&] {
             return bench::runHere([&] {
                 const QImage copy =
                     QImage(frame.data(), kFrameWidth, kFrameHeight, kFrameWidth * 3, QImage::Format_RGB888)
                         .copy();
                 QPainter painter(&canvas);
                 painter.drawImage(target, copy);
                 return true;
             });
         }});
    std::printf("preview target %dx%d, frames presented %d\n", target.width(), target.height(),
                page.presentedFrameCount());
    bench::printFigures("preview, callback to paint", preview[0]);
    bench::printFigures("one copy and one scaled drawing", preview[1]);
    ok &= bench::printRatio("preview / copy and drawing", preview[0], preview[1], 2);

    // 2. The GUI thread's share while the camera streams at its own rate.
    page.slotUnInitSDK();
    qputenv("MORVIK_VIRTUAL_FAIL", "");
    Cam_GetDevCount(&count);
    page.slotSetDeviceInfo(camera);
    const int framesBefore = page.presentedFrameCount();
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer streaming;
    streaming.start();
    // The page's own event loop, idle between frames as in the program.
    QEventLoop loop;
    QTimer::singleShot(kStreamSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = double(streaming.elapsed()) / 1000.0;
    const double share = (threadCpuSeconds() - cpuBefore) / wall;
    std::printf("streaming %dx%d: %.1f frames/s shown, GUI thread %.1f %% of a core\n", kFrameWidth,
                kFrameHeight, double(page.presentedFrameCount() - framesBefore) / wall, share * 100.0);

    // 3. A capture of three areas to JPEG against one JPEG encode of the frame.
    CameraCapture::Job job;
    job.camera = 0;
    job.scanFolder = scans;
    job.format = QStringLiteral("jpg");
    job.cropType = 2;
    job.pageCropMode = 2;
    ImvaraHelper lib;
    if (lib.loadImage() != 0 || !lib.mcvCreateImageFromArray || !lib.mcvSaveImage || !lib.mcvReleaseImage1) {
        std::fprintf(stderr, "the image library does not load\n");
        return 1;
    }
    std::vector<char> bgr(frame.size());
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        bgr[i] = char(frame[i + 2]);
        bgr[i + 1] = char(frame[i + 1]);
        bgr[i + 2] = char(frame[i]);
    }
    int stamp = 0;
    int encodeRun = 0;
    const std::vector<bench::Figures> capture = bench::interleave(
        kCaptureRuns,
        {[&] {
             job.stamp = QStringLiteral("bench%1").arg(stamp++);
             return bench::runHere([&] {
                 const CameraCapture::Outcome outcome = CameraCapture::run(job);
                 if (outcome.files.size() != 3) {
                     std::fprintf(stderr, "the capture gave %d files\n", int(outcome.files.size()));
                     return false;
                 }
                 return true;
             });
         },
         [&] {
             const QByteArray path = (scans + QStringLiteral("/encode%1.jpg").arg(encodeRun++)).toUtf8();
             return bench::runHere([&] {
                 MImage* image = lib.mcvCreateImageFromArray(kFrameWidth, kFrameHeight, 3, bgr.data(), false);
                 const bool saved = lib.mcvSaveImage(path.constData(), image, 200, 200, 85, false);
                 lib.mcvReleaseImage1(image);
                 return saved;
             });
         }});
    page.slotUnInitSDK();
    bench::printFigures("capture of three areas to JPEG", capture[0]);
    bench::printFigures("one JPEG encode of the frame", capture[1]);
    ok &= capture[0].ok && capture[1].ok;
    ok &= bench::printRatio("capture / encode", capture[0], capture[1], 3);
    return ok ? 0 : 1;
}
