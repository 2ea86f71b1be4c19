/*
 * Paces reads to one frame per kFramePeriod, counted from construction, then runs the stored scene
 * through the format's encoder and decoder so each frame carries that format's losses.
 */
#include "virtualstream.h"

#include "mjpegcodec.h"
#include "yuyvconverter.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace morvik {

namespace {

// The quality of a typical camera's motion JPEG.
constexpr int kMjpegQuality = 85;

} // namespace

VirtualStream::VirtualStream(cv::Mat scene, uint32_t fourcc, const VirtualSetup& setup)
    : m_scene(std::move(scene)), m_fourcc(fourcc), m_setup(setup),
      m_nextFrame(std::chrono::steady_clock::now() + kFramePeriod)
{
}

ReadResult VirtualStream::read(cv::Mat& rgb, int timeoutMs)
{
    const auto now = std::chrono::steady_clock::now();
    const auto timeout = std::chrono::milliseconds(std::max(0, timeoutMs));
    // For example, a 50 ms timeout with the next frame 83 ms away sleeps 50 ms and times out,
    // leaving m_nextFrame for a later call.
    if (m_setup.noFrames || m_nextFrame - now > timeout) {
        std::this_thread::sleep_for(timeout);
        return ReadResult::Timeout;
    }
    std::this_thread::sleep_until(m_nextFrame);
    // A reader that fell behind gets the next frame a period from now rather
    // than a burst of overdue ones.
    m_nextFrame = std::max(m_nextFrame + kFramePeriod, std::chrono::steady_clock::now());
    // A null frame still uses up its pacing slot.
    if (m_setup.nullFrames)
        return ReadResult::Null;

    if (m_fourcc == kFourccYuyv) {
        const std::vector<uint8_t> packed = YuyvConverter::fromRgb(m_scene);
        rgb = YuyvConverter::toRgb(packed.data(), packed.size(), m_scene.cols, m_scene.rows,
                                   std::size_t(m_scene.cols) * 2);
        return rgb.empty() ? ReadResult::Failed : ReadResult::Frame;
    }
    std::vector<uint8_t> jpeg;
    if (!MjpegCodec::encode(m_scene, kMjpegQuality, jpeg))
        return ReadResult::Failed;
    // A damaged decode counts as Failed here.
    return MjpegCodec::decode(jpeg.data(), jpeg.size(), rgb) == MjpegCodec::Decoded::Ok ? ReadResult::Frame
                                                                                        : ReadResult::Failed;
}

} // namespace morvik
