/*
 * Declares the memory-mapped V4L2 stream, which is built only through the static open; open runs
 * the private start. Copying is deleted because the destructor releases the descriptor and the
 * mappings.
 */
#pragma once

#include "videostream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvik {

// The video of a V4L2 capture node through memory-mapped buffers. MJPG frames
// are decoded with libjpeg, YUYV frames converted.
class V4l2Stream : public VideoStream
{
public:
    static std::unique_ptr<VideoStream> open(const std::string& nodePath, uint32_t fourcc, FrameSize size,
                                             long& code);
    ~V4l2Stream() override;

    V4l2Stream(const V4l2Stream&) = delete;
    V4l2Stream& operator=(const V4l2Stream&) = delete;

    FrameSize frameSize() const override { return m_size; }
    ReadResult read(cv::Mat& rgb, int timeoutMs) override;

private:
    // One mapped driver buffer, unmapped by the destructor.
    struct Buffer
    {
        void* start = nullptr;
        std::size_t length = 0;
    };

    V4l2Stream() = default;
    long start(const std::string& nodePath, uint32_t fourcc, FrameSize size);
    ReadResult decode(const uint8_t* data, std::size_t used, cv::Mat& rgb);

    int m_fd = -1;
    uint32_t m_fourcc = 0;
    FrameSize m_size;
    // The stride of a YUYV row, taken from the driver or set to the width times two.
    std::size_t m_bytesPerLine = 0;
    std::vector<Buffer> m_buffers;
    // Set once STREAMON succeeds, so the destructor streams off only then.
    bool m_streaming = false;
    int m_framesRead = 0;
};

} // namespace morvik
