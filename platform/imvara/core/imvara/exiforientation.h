#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>

namespace imvara {

// The orientation (1 to 8, as a camera records it) that an Exif block states: the data of an APP1
// segment, "Exif\0\0" and a TIFF header. 1, upright, when the block is no Exif block, is damaged or
// states none.
int exifOrientation(const uint8_t* data, size_t size);

// The picture turned and mirrored so that it shows upright for the given orientation.
cv::Mat uprightImage(const cv::Mat& image, int orientation);

} // namespace imvara
