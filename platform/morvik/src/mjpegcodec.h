#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvik {

// Motion-JPEG frames to and from R, G, B pixels through libjpeg. A decoding
// error never ends the process: it is a result.
class MjpegCodec
{
public:
    enum class Decoded
    {
        Ok,      // every row decoded cleanly
        Damaged, // decoded, but libjpeg warned of corrupt data (rows may be grey)
        Failed   // not a JPEG, or broken beyond decoding
    };

    // rgb becomes a new w x h image of three bytes R, G, B per pixel.
    static Decoded decode(const uint8_t* data, std::size_t size, cv::Mat& rgb);

    // A baseline JPEG of a continuous three-channel R, G, B image.
    static bool encode(const cv::Mat& rgb, int quality, std::vector<uint8_t>& jpeg);
};

} // namespace morvik
