#pragma once

#include "videostream.h"
#include "virtualsetup.h"

#include <chrono>

namespace morvik {

// The video of a virtual camera: the scene, paced to the frame rate, passed
// through the format's encoder and decoder for every frame.
class VirtualStream : public VideoStream
{
public:
    static constexpr std::chrono::milliseconds kFramePeriod{83};

    VirtualStream(cv::Mat scene, uint32_t fourcc, const VirtualSetup& setup);

    FrameSize frameSize() const override { return {m_scene.cols, m_scene.rows}; }
    ReadResult read(cv::Mat& rgb, int timeoutMs) override;

private:
    cv::Mat m_scene;
    uint32_t m_fourcc;
    VirtualSetup m_setup;
    std::chrono::steady_clock::time_point m_nextFrame;
};

} // namespace morvik
