/*
 * Streams a V4L2 capture node through memory-mapped buffers. open builds a stream and runs start,
 * which sets the format, requests buffers, maps and queues each one, then turns streaming on. read
 * polls for a filled buffer, dequeues it, decodes it into RGB and queues it back. If start fails
 * at any step, open drops the stream, and the destructor undoes what was done: it streams off only
 * if streaming was turned on, unmaps each mapped buffer and closes the descriptor.
 */
#include "v4l2stream.h"

#include "mjpegcodec.h"
#include "v4l2util.h"
#include "yuyvconverter.h"

#include <morviksdk.h>

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace morvik {

namespace {

// This count is asked for, not promised: the driver may grant a different number, and start
// refuses fewer than two.
constexpr unsigned kBufferCount = 4;
// Cameras often send a few damaged frames while their exposure settles; those
// are dropped, later damaged frames are shown rather than freezing the video.
constexpr int kSettlingFrames = 10;

bool isGone(int error)
{
    return error == ENODEV || error == ENXIO;
}

} // namespace

std::unique_ptr<VideoStream> V4l2Stream::open(const std::string& nodePath, uint32_t fourcc, FrameSize size,
                                              long& code)
{
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<V4l2Stream> stream(new V4l2Stream);
    code = stream->start(nodePath, fourcc, size);
    if (code != MORVIK_OK)
        return nullptr;
    return stream;
}

long V4l2Stream::start(const std::string& nodePath, uint32_t fourcc, FrameSize size)
{
    m_fd = ::open(nodePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        qWarning("%s cannot be opened: %s", nodePath.c_str(), std::strerror(errno));
        return MORVIK_CANNOT_OPEN;
    }
    // A camera another program streams from refuses a format change or
    // buffers with EBUSY: that camera cannot be opened for us.
    const auto failure = [&](const char* step) {
        // errno is copied first because qWarning may change it.
        const int error = errno;
        qWarning("%s: %s failed: %s", nodePath.c_str(), step, std::strerror(error));
        return error == EBUSY ? long(MORVIK_CANNOT_OPEN) : long(MORVIK_STREAM_FAILED);
    };

    v4l2_format format;
    std::memset(&format, 0, sizeof format);
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = uint32_t(size.width);
    format.fmt.pix.height = uint32_t(size.height);
    format.fmt.pix.pixelformat = fourcc;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    if (xioctl(m_fd, VIDIOC_S_FMT, &format) != 0)
        return failure("VIDIOC_S_FMT");
    // The driver may replace the format or the size. A changed format is refused, while a changed
    // size is accepted and kept as the stream's frame size.
    if (format.fmt.pix.pixelformat != fourcc) {
        qWarning("%s does not deliver the format asked for", nodePath.c_str());
        return MORVIK_STREAM_FAILED;
    }
    m_fourcc = fourcc;
    m_size = {int(format.fmt.pix.width), int(format.fmt.pix.height)};
    m_bytesPerLine =
        format.fmt.pix.bytesperline ? format.fmt.pix.bytesperline : std::size_t(m_size.width) * 2;

    v4l2_requestbuffers request;
    std::memset(&request, 0, sizeof request);
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_fd, VIDIOC_REQBUFS, &request) != 0)
        return failure("VIDIOC_REQBUFS");
    if (request.count < 2) {
        qWarning("%s grants too few buffers", nodePath.c_str());
        return MORVIK_STREAM_FAILED;
    }
    for (uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer;
        std::memset(&buffer, 0, sizeof buffer);
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (xioctl(m_fd, VIDIOC_QUERYBUF, &buffer) != 0)
            return failure("VIDIOC_QUERYBUF");
        void* start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
        if (start == MAP_FAILED)
            return failure("mmap");
        // The mapping is recorded before queueing, so a failed VIDIOC_QBUF still leaves it for the
        // destructor to unmap.
        m_buffers.push_back({start, buffer.length});
        if (xioctl(m_fd, VIDIOC_QBUF, &buffer) != 0)
            return failure("VIDIOC_QBUF");
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(m_fd, VIDIOC_STREAMON, &type) != 0)
        return failure("VIDIOC_STREAMON");
    m_streaming = true;
    return MORVIK_OK;
}

V4l2Stream::~V4l2Stream()
{
    if (m_streaming) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(m_fd, VIDIOC_STREAMOFF, &type);
    }
    for (const Buffer& buffer : m_buffers)
        munmap(buffer.start, buffer.length);
    if (m_fd >= 0)
        ::close(m_fd);
}

ReadResult V4l2Stream::read(cv::Mat& rgb, int timeoutMs)
{
    pollfd pfd{m_fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&pfd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return ReadResult::Timeout;
    if (ready < 0)
        return ReadResult::Failed;

    v4l2_buffer buffer;
    std::memset(&buffer, 0, sizeof buffer);
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (xioctl(m_fd, VIDIOC_DQBUF, &buffer) != 0) {
        const int error = errno;
        // On a non-blocking descriptor, the lack of a filled buffer yields EAGAIN, which is read
        // as a timeout.
        if (error == EAGAIN)
            return ReadResult::Timeout;
        qWarning("VIDIOC_DQBUF failed: %s", std::strerror(error));
        return isGone(error) ? ReadResult::Gone : ReadResult::Failed;
    }
    ReadResult result = ReadResult::Skipped;
    // A buffer with a bad index or the error flag is not decoded, but it still goes back to the
    // driver below, so the pool never shrinks.
    if (buffer.index < m_buffers.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
        // bytesused is clamped to the mapping's length so decoding never reads past it.
        const std::size_t used = std::min<std::size_t>(buffer.bytesused, m_buffers[buffer.index].length);
        result = decode(static_cast<const uint8_t*>(m_buffers[buffer.index].start), used, rgb);
    }
    if (xioctl(m_fd, VIDIOC_QBUF, &buffer) != 0 && isGone(errno))
        return ReadResult::Gone;
    return result;
}

ReadResult V4l2Stream::decode(const uint8_t* data, std::size_t used, cv::Mat& rgb)
{
    // Every buffer handed here is counted, skipped ones too: with kSettlingFrames at 10, a damaged
    // tenth frame is skipped and a damaged eleventh is shown.
    ++m_framesRead;
    if (m_fourcc == kFourccYuyv) {
        rgb = YuyvConverter::toRgb(data, used, m_size.width, m_size.height, m_bytesPerLine);
        return rgb.empty() ? ReadResult::Skipped : ReadResult::Frame;
    }
    cv::Mat decoded;
    const MjpegCodec::Decoded state = MjpegCodec::decode(data, used, decoded);
    if (state == MjpegCodec::Decoded::Failed)
        return ReadResult::Skipped;
    if (state == MjpegCodec::Decoded::Damaged && m_framesRead <= kSettlingFrames)
        return ReadResult::Skipped;
    // A decoded JPEG whose size differs from the negotiated one is skipped, so every Frame matches
    // frameSize().
    if (decoded.cols != m_size.width || decoded.rows != m_size.height)
        return ReadResult::Skipped;
    rgb = decoded;
    return ReadResult::Frame;
}

} // namespace morvik
