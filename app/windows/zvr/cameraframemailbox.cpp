/*
 * Frames pass through one atomic pointer that each side swaps with exchange, so the mailbox owns
 * at most one frame at a time.
 */
#include "cameraframemailbox.h"

CameraFrameMailbox::~CameraFrameMailbox()
{
    delete m_waiting.exchange(nullptr);
}

bool CameraFrameMailbox::isUsableFrame(const void* data, int size, int w, int h)
{
    if (!data || w <= 0 || h <= 0) {
        return false;
    }
    // The product is computed in qint64 so large sizes cannot overflow int; a 640 x 480 frame
    // needs at least 921,600 bytes.
    return qint64(size) >= qint64(w) * qint64(h) * 3;
}

QImage CameraFrameMailbox::toImage(const void* data, int w, int h)
{
    // QImage pads its rows to four bytes; copy() gives it rows of its own.
    return QImage(static_cast<const uchar*>(data), w, h, w * 3, QImage::Format_RGB888).copy();
}

bool CameraFrameMailbox::deposit(QImage* frame)
{
    QImage* previous = m_waiting.exchange(frame);
    if (previous) {
        delete previous;
        m_replaced.fetch_add(1);
        return false;
    }
    return true;
}

QImage* CameraFrameMailbox::take()
{
    return m_waiting.exchange(nullptr);
}
