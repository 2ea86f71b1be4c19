/*
 * Carries out the C functions on one process-wide instance. Each enumeration rebuilds the camera
 * list from the virtual setup in the environment and the real V4L2 cameras. It numbers names that
 * several cameras share and resets the query state that the name calls read. Format and frame-size
 * choices are kept per list entry and are pushed to the running session when it belongs to that
 * index. Stop and capture copy the session out under the mutex and then work on it without the
 * library's lock.
 */
#include "cameralibrary.h"

#include "capturewriter.h"
#include "textcopy.h"
#include "v4l2camera.h"
#include "virtualcamera.h"
#include "virtualsetup.h"

#include <QtGlobal>

#include <algorithm>
#include <map>

namespace morvik {

CameraLibrary& CameraLibrary::instance()
{
    static CameraLibrary library;
    return library;
}

CameraLibrary::~CameraLibrary()
{
    // A program that ends without stopping its camera must not leave the
    // thread calling into a program that is going away.
    if (m_session)
        m_session->stop();
}

// Virtual cameras are appended after the real ones, so the real cameras keep their indexes whether
// or not virtual ones are added.
void CameraLibrary::enumerate()
{
    const VirtualSetup setup = VirtualSetup::fromEnvironment();
    std::vector<std::shared_ptr<CameraDevice>> devices;
    if (!setup.hideRealCameras)
        devices = V4l2Camera::findAll();
    for (int i = 0; i < setup.cameraCount; ++i)
        devices.push_back(std::make_shared<VirtualCamera>(setup));

    // The device store tells cameras apart by name, so two cameras of one
    // model get "(2)", "(3)" ... after theirs.
    std::map<std::string, int> seen;
    m_cameras.clear();
    for (const auto& device : devices) {
        // Every call below may take format 0: a camera without one is no camera here.
        if (device->formats().empty())
            continue;
        Camera camera;
        camera.device = device;
        // For devices named "Cam", "Cam", "Other", the counts go 1, 2, 1 and the names become
        // "Cam", "Cam (2)", "Other".
        const int n = ++seen[device->driverName()];
        camera.name = n == 1 ? device->driverName() : device->driverName() + " (" + std::to_string(n) + ")";
        m_cameras.push_back(camera);
    }
    m_enumerated = true;
    // The name calls fail until a count call picks a camera from the new list, because indexes
    // from the old list may now mean other cameras.
    m_queryCamera = -1;
    m_queryFormat = 0;
}

// The pointer points into m_cameras and stays valid only until the next enumerate clears the list,
// so callers use it while they hold m_mutex.
CameraLibrary::Camera* CameraLibrary::cameraAt(long index)
{
    // A program may ask about a camera it knows from an earlier run before it
    // has counted; it gets the cameras as they are now.
    if (!m_enumerated)
        enumerate();
    if (index < 0 || std::size_t(index) >= m_cameras.size())
        return nullptr;
    return &m_cameras[std::size_t(index)];
}

// A size chosen for another format, or none chosen (0x0), falls back to the format's last size,
// which is its largest since sizes ascend. For example, a 1920x1080 choice on a format offering
// 640x480 and 1280x720 gives 1280x720.
FrameSize CameraLibrary::sizeFor(const Camera& camera) const
{
    const VideoFormat& format = camera.device->formats()[camera.format];
    if (std::find(format.sizes.begin(), format.sizes.end(), camera.size) != format.sizes.end())
        return camera.size;
    return format.sizes.empty() ? FrameSize() : format.sizes.back();
}

void CameraLibrary::applyToSession(long index, const Camera& camera)
{
    // Only the camera that is streaming is touched; the settings of other cameras wait for their
    // next start.
    if (!m_session || m_session->index() != index)
        return;
    const uint32_t fourcc = camera.device->formats()[camera.format].fourcc;
    const FrameSize size = sizeFor(camera);
    // When the video already runs at this setting it is not restarted.
    if (m_session->runsAt(fourcc, size))
        return;
    // A new enumeration may have replaced the entry the video was started
    // from; the streaming camera itself must offer the setting.
    for (const VideoFormat& format : m_session->camera().formats()) {
        if (format.fourcc == fourcc &&
            std::find(format.sizes.begin(), format.sizes.end(), size) != format.sizes.end()) {
            m_session->change(format, size);
            return;
        }
    }
    // With no match the video keeps running at its old setting, while the entry keeps the new
    // choice for the next start.
    qWarning("the streaming camera offers no %s %dx%d", fourccName(fourcc).c_str(), size.width, size.height);
}

long CameraLibrary::deviceCount(long* count)
{
    if (!count)
        return MORVIK_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    enumerate();
    *count = long(m_cameras.size());
    return MORVIK_OK;
}

long CameraLibrary::deviceName(long index, char* name)
{
    if (!name)
        return MORVIK_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Camera* camera = cameraAt(index);
    copyUtf8(name, MORVIK_NAME_SIZE, camera ? camera->name : std::string());
    return camera ? MORVIK_OK : MORVIK_FAILED;
}

long CameraLibrary::formatCount(long index, long* count)
{
    if (!count)
        return MORVIK_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Camera* camera = cameraAt(index);
    // Remembers the camera for formatName; a failed lookup clears it, so a later formatName fails
    // instead of naming another camera's formats.
    m_queryCamera = camera ? index : -1;
    *count = camera ? long(camera->device->formats().size()) : 0;
    return camera ? MORVIK_OK : MORVIK_FAILED;
}

long CameraLibrary::formatName(long format, char* name)
{
    if (!name)
        return MORVIK_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Camera* camera = m_queryCamera >= 0 ? cameraAt(m_queryCamera) : nullptr;
    if (!camera || format < 0 || std::size_t(format) >= camera->device->formats().size()) {
        copyUtf8(name, MORVIK_NAME_SIZE, std::string());
        return MORVIK_FAILED;
    }
    copyUtf8(name, MORVIK_NAME_SIZE, camera->device->formats()[std::size_t(format)].name);
    return MORVIK_OK;
}

long CameraLibrary::resolutionCount(long index, long format, long* count)
{
    if (!count)
        return MORVIK_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    const Camera* camera = cameraAt(index);
    *count = 0;
    m_queryCamera = camera ? index : -1;
    // The format is stored even when it is out of range; resolutionName checks it again.
    m_queryFormat = format;
    if (!camera || format < 0 || std::size_t(format) >= camera->device->formats().size())
        return MORVIK_FAILED;
    *count = long(camera->device->formats()[std::size_t(format)].sizes.size());
    return MORVIK_OK;
}

long CameraLibrary::resolutionName(long resolution, long* width, long* height)
{
    if (!width || !height)
        return MORVIK_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    *width = 0;
    *height = 0;
    const Camera* camera = m_queryCamera >= 0 ? cameraAt(m_queryCamera) : nullptr;
    if (!camera || m_queryFormat < 0 || std::size_t(m_queryFormat) >= camera->device->formats().size())
        return MORVIK_FAILED;
    const std::vector<FrameSize>& sizes = camera->device->formats()[std::size_t(m_queryFormat)].sizes;
    if (resolution < 0 || std::size_t(resolution) >= sizes.size())
        return MORVIK_FAILED;
    *width = sizes[std::size_t(resolution)].width;
    *height = sizes[std::size_t(resolution)].height;
    return MORVIK_OK;
}

long CameraLibrary::setFormat(long index, long format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Camera* camera = cameraAt(index);
    if (!camera)
        return MORVIK_FAILED;
    if (format < 0 || std::size_t(format) >= camera->device->formats().size())
        return MORVIK_BAD_ARGUMENT;
    // The chosen size is kept; if the new format lacks it, sizeFor falls back to the format's
    // largest.
    camera->format = std::size_t(format);
    applyToSession(index, *camera);
    return MORVIK_OK;
}

long CameraLibrary::setResolution(long index, long width, long height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Camera* camera = cameraAt(index);
    if (!camera)
        return MORVIK_FAILED;
    // Sizes are checked against the currently chosen format, so the format must be set before the
    // resolution.
    const std::vector<FrameSize>& sizes = camera->device->formats()[camera->format].sizes;
    // Clamping before the narrowing to int keeps a huge long from wrapping into a small value; for
    // example, 70000 becomes 65536 and no format offers that size.
    const FrameSize size{int(std::clamp<long>(width, 0, 1 << 16)), int(std::clamp<long>(height, 0, 1 << 16))};
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) {
        qWarning("%s offers no frame size %ldx%ld", camera->name.c_str(), width, height);
        return MORVIK_BAD_ARGUMENT;
    }
    camera->size = size;
    applyToSession(index, *camera);
    return MORVIK_OK;
}

long CameraLibrary::start(long index, CameraFrameCallback callback)
{
    if (!callback)
        return MORVIK_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The old video stops before the index is checked, so a failed start still leaves no video
    // running.
    if (m_session) {
        m_session->stop();
        m_session.reset();
    }
    Camera* camera = cameraAt(index);
    if (!camera)
        return MORVIK_FAILED;
    // A null m_clock lets the session choose its own clock.
    auto session = std::make_shared<CaptureSession>(index, camera->device, callback, m_preview, m_clock);
    const long code = session->start(camera->device->formats()[camera->format], sizeFor(*camera));
    // On failure m_session stays empty, so a capture reports that no camera is started.
    if (code != MORVIK_OK) {
        qWarning("%s does not start: %ld", camera->name.c_str(), code);
        return code;
    }
    m_session = session;
    return MORVIK_OK;
}

void CameraLibrary::useClock(CaptureClock& clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = &clock;
}

long CameraLibrary::stop()
{
    std::shared_ptr<CaptureSession> session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Joining the video's thread takes time, so it happens after the mutex is released and
        // other calls do not wait on it.
        session.swap(m_session);
    }
    if (session)
        session->stop();
    return MORVIK_OK;
}

long CameraLibrary::setAutoCrop(int mode)
{
    // Any value other than 0, 1 or 2 is refused.
    if (mode < 0 || mode > 2)
        return MORVIK_BAD_ARGUMENT;
    m_preview.cropMode = mode;
    return MORVIK_OK;
}

long CameraLibrary::setZoom(int step)
{
    if (step < 0 || step > 8)
        return MORVIK_BAD_ARGUMENT;
    m_preview.zoomStep = step;
    return MORVIK_OK;
}

long CameraLibrary::captureFile(long index, char* path, const IMAGEPARAM& param)
{
    // A capture returns only 0, -1 or -2, so a null path is reported as -1.
    if (!path)
        return MORVIK_FAILED;
    std::shared_ptr<CaptureSession> session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        session = m_session;
    }
    // Only the camera that is streaming can capture.
    if (!session || session->index() != index) {
        qWarning("capture from camera %ld, which is not started", index);
        return MORVIK_FAILED;
    }
    // An injected failure is returned before any wait for a frame.
    const long forced = session->camera().forcedCaptureResult();
    if (forced != 0) {
        qWarning("virtual camera: capture fails with %ld as MORVIK_VIRTUAL_FAIL asks", forced);
        return forced;
    }
    cv::Mat frame;
    // Waits up to kFrameWait for a fresh frame, for example right after a start or a change of
    // size.
    switch (session->newestFrame(frame, kFrameWait)) {
    case CaptureSession::Newest::Gone:
        return MORVIK_CAMERA_GONE;
    case CaptureSession::Newest::None:
        qWarning("no frame came from camera %ld", index);
        return MORVIK_FAILED;
    case CaptureSession::Newest::Frame:
        break;
    }
    return CaptureWriter::write(frame, path, param);
}

} // namespace morvik
