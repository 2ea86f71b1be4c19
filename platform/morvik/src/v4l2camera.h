#pragma once

#include "cameradevice.h"

#include <memory>
#include <string>
#include <vector>

namespace morvik {

// A USB video class camera behind a V4L2 capture node (/dev/videoN).
class V4l2Camera : public CameraDevice
{
public:
    // Every capture node that offers a format the library decodes, in the
    // order of their node numbers. Metadata and output nodes are skipped.
    static std::vector<std::shared_ptr<CameraDevice>> findAll();

    V4l2Camera(std::string nodePath, std::string driverName, std::vector<VideoFormat> formats);

    std::string driverName() const override { return m_driverName; }
    const std::vector<VideoFormat>& formats() const override { return m_formats; }
    std::unique_ptr<VideoStream> openStream(const VideoFormat& format, FrameSize size, long& code) override;

private:
    std::string m_nodePath;
    std::string m_driverName;
    std::vector<VideoFormat> m_formats;
};

} // namespace morvik
