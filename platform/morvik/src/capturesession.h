#pragma once

#include "cameradevice.h"
#include "captureclock.h"
#include "previewsettings.h"

#include <morviksdk.h>

#include <opencv2/core.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace morvik {

// The video of one started camera: a thread of its own reads the frames,
// keeps the newest full frame for a capture and hands a preview of every
// frame to the caller's callback.
class CaptureSession
{
public:
    enum class Newest
    {
        Frame,
        Gone,
        None
    };

    // Frame ages and capture waits are measured on clock; without one, on the
    // camera's own time: the steady clock, or the video's turns for a camera
    // whose frames the library makes (CameraDevice::makesOwnFrames).
    CaptureSession(long index, std::shared_ptr<CameraDevice> camera, CameraFrameCallback callback,
                   const PreviewSettings& settings, CaptureClock* clock);
    ~CaptureSession();

    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Opens the video and starts the thread; a result code of morviksdk.h.
    long start(const VideoFormat& format, FrameSize size);

    // When it returns the thread has ended and no callback runs. Idempotent.
    void stop();

    // Restarts the video at another format or size. Frames of the old setting
    // are no longer the newest frame from here on.
    void change(const VideoFormat& format, FrameSize size);

    // A frame older than this is no picture of what lies under the camera
    // now (the camera stalled): a capture waits for a newer one.
    static constexpr std::chrono::milliseconds kFreshFrame{1000};

    // The newest full frame not older than kFreshFrame, waiting for one at
    // most timeout; Gone once the camera was unplugged.
    Newest newestFrame(cv::Mat& frame, std::chrono::milliseconds timeout);

    // Whether the video runs, or is about to restart, at that setting.
    bool runsAt(uint32_t fourcc, FrameSize size);

    long index() const { return m_index; }
    CameraDevice& camera() const { return *m_camera; }

private:
    void run(std::unique_ptr<VideoStream> stream);
    void deliver(const cv::Mat& preview, FrameSize size);
    void endTurn();

    const long m_index;
    const std::shared_ptr<CameraDevice> m_camera;
    const CameraFrameCallback m_callback;
    const PreviewSettings& m_settings;
    const std::unique_ptr<CaptureClock> m_turns;
    CaptureClock& m_clock;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopRequested = false;
    bool m_changeRequested = false;
    bool m_gone = false;
    VideoFormat m_format;
    FrameSize m_size;
    cv::Mat m_newest;
    CaptureClock::TimePoint m_newestAt;
    std::thread m_thread;
};

} // namespace morvik
