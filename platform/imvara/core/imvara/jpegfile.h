#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace imvara {

// A JPEG file in memory, read with libjpeg: 8-bit grey for a grey picture, else blue, green, red (CMYK
// pictures are put on white paper), turned upright as its Exif orientation says. A picture of more than
// maxPixels is refused from its header; decoding stops at the first lost data, and the whole picture
// is only allocated once its first row has decoded. Empty when the file is damaged or refused.
cv::Mat readJpeg(const std::vector<uint8_t>& bytes, uint64_t maxPixels);

// An 8-bit grey or blue, green, red image as a baseline JPEG of the given quality (1..100) whose JFIF
// header states the density in dots per inch (none when not positive). False on any failure.
bool writeJpeg(const cv::Mat& image, int quality, int xdpi, int ydpi, std::vector<uint8_t>& bytes);

} // namespace imvara
