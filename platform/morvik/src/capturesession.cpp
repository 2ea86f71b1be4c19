/*
 * Runs one camera's video on a thread of its own. Each turn, the thread reads a frame and keeps
 * the newest full frame and its time under the mutex for captures. It also renders a preview and
 * hands it to the caller's callback outside the lock. Other threads ask for a stop or a format
 * change by setting flags under the mutex and waking the condition variable. The thread reads
 * those flags at the top of each turn and reopens the stream when a change is asked for. Every
 * turn ends by telling the clock, so a clock that counts turns moves on even when no frame comes.
 */
#include "capturesession.h"

#include "previewrenderer.h"
#include "turnclock.h"

#include <QtGlobal>

#include <exception>

namespace morvik {

namespace {

// How long one read waits before the thread looks at its requests again: the
// longest a stop waits for the thread.
constexpr int kReadTimeoutMs = 100;

} // namespace

CaptureSession::CaptureSession(long index, std::shared_ptr<CameraDevice> camera, CameraFrameCallback callback,
                               const PreviewSettings& settings, CaptureClock* clock)
    : m_index(index), m_camera(std::move(camera)), m_callback(callback), m_settings(settings),
      m_turns(!clock && m_camera->makesOwnFrames() ? std::make_unique<TurnClock>() : nullptr),
      m_clock(clock     ? *clock
              : m_turns ? *m_turns
                        : CaptureClock::steady())
{
}

CaptureSession::~CaptureSession()
{
    stop();
}

long CaptureSession::start(const VideoFormat& format, FrameSize size)
{
    long code = MORVIK_FAILED;
    std::unique_ptr<VideoStream> stream = m_camera->openStream(format, size, code);
    if (!stream)
        return code == MORVIK_OK ? long(MORVIK_FAILED) : code;
    m_format = format;
    m_size = size;
    // The format and size are set before the thread exists, so they need no lock here.
    m_thread = std::thread(&CaptureSession::run, this, std::move(stream));
    return MORVIK_OK;
}

void CaptureSession::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is never cleared, so stop may run twice, once from the destructor; the second
        // join is skipped because the thread is no longer joinable.
        m_stopRequested = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CaptureSession::change(const VideoFormat& format, FrameSize size)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_format = format;
        m_size = size;
        m_changeRequested = true;
        // The frame at the old size is dropped, so a capture waits for one at the new size.
        m_newest.release();
    }
    m_wake.notify_all();
}

bool CaptureSession::runsAt(uint32_t fourcc, FrameSize size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_format.fourcc == fourcc && m_size == size;
}

CaptureSession::Newest CaptureSession::newestFrame(cv::Mat& frame, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // A frame counts as fresh only if it is no older than kFreshFrame by the session's own clock.
    const auto fresh = [this] { return !m_newest.empty() && m_clock.now() - m_newestAt <= kFreshFrame; };
    m_clock.waitUntil(m_wake, lock, m_clock.now() + timeout,
                      [&] { return fresh() || m_gone || m_stopRequested; });
    // Gone is checked first, so an unplugged camera reports Gone even if an older frame is still
    // fresh.
    if (m_gone)
        return Newest::Gone;
    if (!fresh())
        return Newest::None;
    // The thread puts a new image in place for every frame and never writes
    // into one it handed out, so the caller may read this one at leisure.
    frame = m_newest;
    return Newest::Frame;
}

void CaptureSession::run(std::unique_ptr<VideoStream> stream)
{
    PreviewRenderer renderer;
    for (;;) {
        VideoFormat format;
        FrameSize size;
        bool reopen = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The idle wait happens only when no stream is open, after the camera is gone or a
            // reopen failed; only a change request opens a stream again.
            if (!stream && !m_changeRequested)
                m_wake.wait_for(lock, std::chrono::milliseconds(kReadTimeoutMs),
                                [this] { return m_stopRequested || m_changeRequested; });
            if (m_stopRequested)
                break;
            if (m_changeRequested) {
                m_changeRequested = false;
                format = m_format;
                size = m_size;
                reopen = true;
            }
        }
        if (reopen) {
            // The device serves one stream at a time: the old one closes first.
            stream.reset();
            long code = MORVIK_FAILED;
            stream = m_camera->openStream(format, size, code);
            if (stream) {
                // A camera plugged back in streams again.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_gone = false;
            } else {
                qWarning("the video does not restart at %s %dx%d: %ld", format.name.c_str(), size.width,
                         size.height, code);
            }
        }
        if (!stream) {
            endTurn();
            continue;
        }

        try {
            cv::Mat frame;
            switch (stream->read(frame, kReadTimeoutMs)) {
            case ReadResult::Frame: {
                // The rendering runs before the lock is taken, so captures are not held up by
                // preview work.
                const cv::Mat preview = renderer.render(frame, m_settings.zoomStep, m_settings.cropMode);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Frames read after a change request but before the reopen are at the old
                    // setting and are not stored.
                    if (!m_changeRequested) {
                        // The full frame is stored, not the preview, so captures are never zoomed
                        // or outlined.
                        m_newest = frame;
                        m_newestAt = m_clock.now();
                    }
                }
                m_wake.notify_all();
                // The callback runs outside the lock, so a slow callback does not block captures
                // or stop requests.
                deliver(preview, stream->frameSize());
                break;
            }
            case ReadResult::Null:
                deliver(cv::Mat(), stream->frameSize());
                break;
            case ReadResult::Gone: {
                qWarning("the camera is gone; its video ends");
                stream.reset();
                std::lock_guard<std::mutex> lock(m_mutex);
                m_gone = true;
                m_wake.notify_all();
                break;
            }
            case ReadResult::Failed:
                // A driver that keeps refusing must not spin the processor.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                break;
            case ReadResult::Timeout:
            case ReadResult::Skipped:
                break;
            }
        } catch (const std::exception& e) {
            qWarning("a frame was dropped: %s", e.what());
        }
        endTurn();
    }
    // The device is closed on the thread that read it.
    stream.reset();
}

void CaptureSession::endTurn()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The clock's contract requires the lock to be held here; the wake that follows lets a
        // wait on a turn-counting clock check its deadline again.
        m_clock.turnEnded(std::chrono::milliseconds(kReadTimeoutMs));
    }
    m_wake.notify_all();
}

void CaptureSession::deliver(const cv::Mat& preview, FrameSize size)
{
    if (preview.empty()) {
        // A null frame still reports the stream's width and height, with a size of 0.
        m_callback(nullptr, 0, size.width, size.height, MORVIK_FRAME_RGB24);
        return;
    }
    // render() makes a new continuous image, so rows are exactly w * 3 bytes.
    m_callback(preview.data, int(preview.total() * preview.elemSize()), preview.cols, preview.rows,
               MORVIK_FRAME_RGB24);
}

} // namespace morvik
