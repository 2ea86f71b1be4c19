#pragma once

#include "cameradevice.h"
#include "capturesession.h"
#include "previewsettings.h"

#include <morviksdk.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace morvik {

// The state behind the C functions: the cameras of the latest enumeration,
// the choices made for each, the preview settings and the one running video.
class CameraLibrary
{
public:
    static CameraLibrary& instance();

    // How long a capture waits for a frame when none has come yet (a camera
    // just started or restarted at another size).
    static constexpr std::chrono::milliseconds kFrameWait{3000};

    ~CameraLibrary();

    long deviceCount(long* count);
    long deviceName(long index, char* name);
    long formatCount(long index, long* count);
    long formatName(long format, char* name);
    long resolutionCount(long index, long format, long* count);
    long resolutionName(long resolution, long* width, long* height);
    long setFormat(long index, long format);
    long setResolution(long index, long width, long height);
    long start(long index, CameraFrameCallback callback);
    long stop();
    long setAutoCrop(int mode);
    long setZoom(int step);
    long captureFile(long index, char* path, const IMAGEPARAM& param);

    // The clock of the cameras started from now on, in place of each camera's
    // own time (only the library's tests set one); it must outlive them.
    void useClock(CaptureClock& clock);

private:
    struct Camera
    {
        std::shared_ptr<CameraDevice> device;
        std::string name;
        std::size_t format = 0;
        FrameSize size; // none chosen yet: the format's largest
    };

    CameraLibrary() = default;
    void enumerate();
    Camera* cameraAt(long index);
    FrameSize sizeFor(const Camera& camera) const;
    void applyToSession(long index, const Camera& camera);

    std::mutex m_mutex;
    std::vector<Camera> m_cameras;
    bool m_enumerated = false;
    long m_queryCamera = -1;
    long m_queryFormat = 0;
    PreviewSettings m_preview;
    std::shared_ptr<CaptureSession> m_session;
    CaptureClock* m_clock = nullptr;
};

} // namespace morvik
