#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace imvara {

// An 8-bit grey or blue, green, red image as a TIFF file written with libtiff: LZW-compressed strips,
// the density in dots per inch (none when not positive). False on any failure.
bool writeTiff(const cv::Mat& image, int xdpi, int ydpi, std::vector<uint8_t>& bytes);

} // namespace imvara
