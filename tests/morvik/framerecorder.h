#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// What the camera library's frame callback received: a plain function pointer
// cannot carry a context, so the tests share this one recorder.
class FrameRecorder
{
public:
    static FrameRecorder& instance();
    static int callback(void* data, int size, int w, int h, int nFormatType);

    // Forget every frame; afterStop() from here on counts calls made too late.
    void reset();
    // Marks the moment Cam_CameraCaptureStop returned.
    void markStopped() { m_stopped = true; }

    int frames() const { return m_frames; }
    int nullFrames() const { return m_nullFrames; }
    int lateCalls() const { return m_lateCalls; }
    int running() const { return m_running; }
    bool sawOwnThread() const { return m_otherThread; }
    bool sizesConsistent() const { return m_sizesConsistent; }
    // A copy of the newest non-null frame (R, G, B) and its size.
    cv::Mat lastFrame();
    // The first non-null frame since reset().
    cv::Mat firstFrame();
    // Counts the frames of size w x h from now on.
    void watchSize(int w, int h);
    int watchedFrames() const { return m_ofSize; }

    // The next call with a frame keeps the library's thread until release(),
    // as a machine too busy to run it would; whether a call is kept now.
    void holdNextFrame();
    bool holding() const { return m_holding; }
    void release();

private:
    std::atomic<int> m_frames{0};
    std::atomic<int> m_nullFrames{0};
    std::atomic<int> m_lateCalls{0};
    std::atomic<int> m_running{0};
    std::atomic<bool> m_stopped{false};
    std::atomic<bool> m_otherThread{false};
    std::atomic<bool> m_sizesConsistent{true};
    std::thread::id m_testThread = std::this_thread::get_id();
    std::mutex m_mutex;
    cv::Mat m_last;
    cv::Mat m_first;
    int m_sizeW = 0;
    int m_sizeH = 0;
    std::atomic<int> m_ofSize{0};
    std::mutex m_holdMutex;
    std::condition_variable m_released;
    bool m_holdNext = false;
    std::atomic<bool> m_holding{false};
};
