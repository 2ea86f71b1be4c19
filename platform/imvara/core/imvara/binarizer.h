#pragma once

#include <opencv2/core.hpp>

namespace imvara {

// Black text on white paper as one channel of 0 and 255, under uneven light
// and on tinted paper alike.
cv::Mat blackAndWhite(const cv::Mat& image);

enum class HalftoneMethod
{
    Threshold = 0,
    Ordered4 = 1,
    Ordered8 = 2,
    ErrorDiffusion = 3
};

// A halftone of one channel of 0 and 255 after a brightness and contrast
// change (both 0..100, 50 neutral). threshold is the level of the Threshold
// method (0 meaning 128). Empty for an unknown method.
cv::Mat halftone(const cv::Mat& image, int method, int threshold, int brightness, int contrast);

} // namespace imvara
