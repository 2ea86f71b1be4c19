#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace imvara {

enum class WatermarkPosition
{
    BottomRight = 0,
    BottomLeft = 1,
    TopLeft = 2,
    TopRight = 3,
    Centre = 4
};

struct WatermarkStyle
{
    std::string fontFile;    // tried first; may be empty or missing
    int fontHeight = 0;      // pixels; 0 or less: a 25th of the shorter image side
    cv::Scalar colour;       // blue, green, red
    double transparency = 0; // 0 opaque .. 1 invisible
    int position = int(WatermarkPosition::BottomRight);
};

// A copy of the image with the UTF-8 text drawn on it. The face is the font
// file's; when that does not load, a system font covering every character of
// the text (so Chinese text renders as Chinese), else DejaVu Sans. A grey
// image becomes colour when the colour is not grey. Empty when no font loads
// or the text is not UTF-8.
cv::Mat drawWatermark(const cv::Mat& image, const std::string& text, const WatermarkStyle& style);

} // namespace imvara
