#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvik {

// Packed 4:2:2 video (Y0 U Y1 V for every two pixels), as USB cameras send it,
// with the BT.601 video-range matrix those cameras use.
class YuyvConverter
{
public:
    // w x h R, G, B pixels from rows of bytesPerLine bytes; empty when the
    // buffer is too short for the frame or w is odd (pixels come in pairs).
    static cv::Mat toRgb(const uint8_t* data, std::size_t size, int w, int h, std::size_t bytesPerLine);

    // The packed form of a three-channel R, G, B image of even width.
    static std::vector<uint8_t> fromRgb(const cv::Mat& rgb);
};

} // namespace morvik
