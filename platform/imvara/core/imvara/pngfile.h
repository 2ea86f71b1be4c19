#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace imvara {

// A PNG file in memory, read with libpng from its pixel chunks alone (see pngPixelChunks): 8-bit grey
// or blue, green, red, with an alpha channel when the file has transparency; palettes are expanded and
// 16-bit samples reduced to 8. A picture of more than maxPixels is refused from its header. Empty when
// the file is damaged or refused.
cv::Mat readPng(const std::vector<uint8_t>& bytes, uint64_t maxPixels);

// An 8-bit grey or blue, green, red image as a PNG whose pHYs chunk states the density in dots per inch
// (none when not positive). False on any failure.
bool writePng(const cv::Mat& image, int xdpi, int ydpi, std::vector<uint8_t>& bytes);

} // namespace imvara
