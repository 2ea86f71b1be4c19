#pragma once

#include <imvara/quadgeometry.h>

#include <opencv2/core.hpp>

#include <chrono>
#include <vector>

namespace morvik {

// Turns full frames into preview frames: the centre enlarged by the zoom step
// and, in auto-crop mode, the outlines of the documents drawn on top. The
// documents are looked for on a reduced copy a few times a second, not in
// every frame; the outlines found last are drawn on the frames between.
class PreviewRenderer
{
public:
    // The outline colour, R, G, B: a green no document scene holds.
    static const cv::Scalar kOutlineColour;
    static constexpr std::chrono::milliseconds kDetectionInterval{300};

    // A new image of the frame's size; the frame is left as it is.
    cv::Mat render(const cv::Mat& frame, int zoomStep, int cropMode);

    // Zoom factor of a step: step 8 shows the middle third.
    static double zoomFactor(int zoomStep) { return 1.0 + 0.25 * zoomStep; }

private:
    void detect(const cv::Mat& frame, int cropMode);

    std::vector<imvara::Quad> m_outlines; // in full-frame pixels
    int m_detectedMode = 0;
    cv::Size m_detectedSize;
    std::chrono::steady_clock::time_point m_lastDetection;
};

} // namespace morvik
