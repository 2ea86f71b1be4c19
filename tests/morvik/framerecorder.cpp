/*
 * Collects, in one shared instance, what the camera library hands to its frame callback on the
 * library's thread. Call counters are atomics, while the first and last frame copies and the
 * watched-size settings are kept under m_mutex and returned to tests as clones. A second mutex and
 * a condition variable let a test park the library's thread inside a frame call between
 * holdNextFrame and release.
 */
#include "framerecorder.h"

#include <cstring>

FrameRecorder& FrameRecorder::instance()
{
    static FrameRecorder recorder;
    return recorder;
}

int FrameRecorder::callback(void* data, int size, int w, int h, int nFormatType)
{
    FrameRecorder& r = instance();
    // m_running counts calls in progress, so a test can tell whether the library is still inside
    // the callback.
    ++r.m_running;
    if (r.m_stopped)
        ++r.m_lateCalls;
    if (std::this_thread::get_id() != r.m_testThread)
        r.m_otherThread = true;
    if (!data) {
        ++r.m_nullFrames;
    } else {
        if (size != w * h * 3 || nFormatType != 0)
            r.m_sizesConsistent = false;
        // Rows of exactly w * 3 bytes: a copy of the whole buffer is the frame.
        cv::Mat copy(h, w, CV_8UC3);
        std::memcpy(copy.data, data, std::size_t(size));
        std::lock_guard<std::mutex> lock(r.m_mutex);
        r.m_last = copy;
        if (r.m_first.empty())
            r.m_first = copy;
        if (w == r.m_sizeW && h == r.m_sizeH)
            ++r.m_ofSize;
        ++r.m_frames;
    }
    if (data) {
        std::unique_lock<std::mutex> lock(r.m_holdMutex);
        if (r.m_holdNext) {
            r.m_holding = true;
            // The predicate sends spurious wake-ups back to waiting; release clears m_holdNext
            // under the same mutex before notifying.
            r.m_released.wait(lock, [&r] { return !r.m_holdNext; });
            r.m_holding = false;
        }
    }
    --r.m_running;
    return 0;
}

void FrameRecorder::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames = 0;
    m_nullFrames = 0;
    m_lateCalls = 0;
    m_stopped = false;
    m_otherThread = false;
    m_sizesConsistent = true;
    m_last.release();
    m_first.release();
    m_sizeW = m_sizeH = m_ofSize = 0;
}

cv::Mat FrameRecorder::lastFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last.clone();
}

cv::Mat FrameRecorder::firstFrame()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_first.clone();
}

void FrameRecorder::watchSize(int w, int h)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sizeW = w;
    m_sizeH = h;
    m_ofSize = 0;
}

void FrameRecorder::holdNextFrame()
{
    std::lock_guard<std::mutex> lock(m_holdMutex);
    m_holdNext = true;
}

void FrameRecorder::release()
{
    {
        std::lock_guard<std::mutex> lock(m_holdMutex);
        m_holdNext = false;
    }
    m_released.notify_all();
}
