#pragma once

#include "cameratypes.h"

#include <opencv2/core.hpp>

namespace morvik {

// The running video of one camera, opened by CameraDevice::openStream and
// closed when destroyed. Read from one thread only.
class VideoStream
{
public:
    virtual ~VideoStream() = default;

    // The frame size the camera actually delivers.
    virtual FrameSize frameSize() const = 0;

    // Waits at most timeoutMs for the next frame; on Frame, rgb is a new image
    // of frameSize() pixels, three bytes R, G, B each.
    virtual ReadResult read(cv::Mat& rgb, int timeoutMs) = 0;
};

} // namespace morvik
