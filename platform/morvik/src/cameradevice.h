#pragma once

#include "cameratypes.h"
#include "videostream.h"

#include <memory>
#include <string>
#include <vector>

namespace morvik {

// One camera as enumeration found it. Its description does not change; each
// start opens a new stream.
class CameraDevice
{
public:
    virtual ~CameraDevice() = default;

    // The name the driver gives; the library numbers duplicates.
    virtual std::string driverName() const = 0;

    // The decodable formats, MJPG first, each with its sizes ascending.
    virtual const std::vector<VideoFormat>& formats() const = 0;

    // Opens the video at that format and size. On failure returns null and sets
    // code to MORVIK_CANNOT_OPEN, MORVIK_STREAM_FAILED or MORVIK_FAILED.
    virtual std::unique_ptr<VideoStream> openStream(const VideoFormat& format, FrameSize size,
                                                    long& code) = 0;

    // A result every capture from this camera is forced to give (the virtual
    // camera's failure injection); 0 for none.
    virtual long forcedCaptureResult() const { return 0; }

    // Whether the library makes the frames itself, so that they can be late
    // only because the machine is slow: its captures then judge frames by the
    // turns of the video's thread rather than by the steady clock.
    virtual bool makesOwnFrames() const { return false; }
};

} // namespace morvik
