#pragma once

#include <QImage>

#include <atomic>

// The hand-over of camera preview frames from the camera library's thread to
// the GUI thread: one frame waits at most. A frame that comes while the last
// one has not been taken yet replaces it, so a busy GUI thread never meets a
// queue of stale frames, only the newest one.
class CameraFrameMailbox
{
public:
    CameraFrameMailbox() = default;
    ~CameraFrameMailbox();
    CameraFrameMailbox(const CameraFrameMailbox&) = delete;
    CameraFrameMailbox& operator=(const CameraFrameMailbox&) = delete;

    // A frame the library may hand over: w x h > 0 pixels of three bytes, all
    // of them inside the buffer.
    static bool isUsableFrame(const void* data, int size, int w, int h);
    // A deep copy of an R, G, B frame with rows of exactly w * 3 bytes.
    static QImage toImage(const void* data, int w, int h);

    // Camera thread: leaves the frame for the GUI thread. True when no frame
    // was waiting, so the caller must ask the GUI thread to take it.
    bool deposit(QImage* frame);
    // GUI thread: the waiting frame (the caller owns it), or null.
    QImage* take();
    // Frames replaced before the GUI thread took them.
    int replacedCount() const { return m_replaced.load(); }

private:
    std::atomic<QImage*> m_waiting{nullptr};
    std::atomic<int> m_replaced{0};
};
