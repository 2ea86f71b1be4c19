#pragma once

#include "cameradevice.h"
#include "virtualsetup.h"

namespace morvik {

// A document camera that films a drawn scene (VirtualScene) at about twelve
// frames a second. Every frame goes through a real encode and decode of the
// chosen format, so the pixels carry the losses of a real camera's video.
class VirtualCamera : public CameraDevice
{
public:
    static const char* const kName;

    explicit VirtualCamera(const VirtualSetup& setup);

    std::string driverName() const override { return kName; }
    const std::vector<VideoFormat>& formats() const override { return m_formats; }
    std::unique_ptr<VideoStream> openStream(const VideoFormat& format, FrameSize size, long& code) override;
    long forcedCaptureResult() const override { return m_setup.captureFailure; }
    bool makesOwnFrames() const override { return true; }

private:
    VirtualSetup m_setup;
    std::vector<VideoFormat> m_formats;
};

} // namespace morvik
