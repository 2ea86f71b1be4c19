#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace imvara {

// A BMP file in memory: 1-, 4- and 8-bit palette pictures (run-length coded ones too), 16-, 24- and
// 32-bit pictures, with the core, info and later headers, stored bottom up or top down. 8-bit grey when
// every colour of the palette is a grey, else blue, green, red; a 32-bit picture whose header states an
// alpha mask (and whose alpha is not zero everywhere) is blue, green, red and alpha. A fourth byte without
// such a mask is never transparency.
// Pixels that a run-length coded picture skips take the palette's first colour. A picture of more than
// maxPixels is refused from its header. Empty when the file is damaged, cut short or refused.
cv::Mat readBmp(const std::vector<uint8_t>& bytes, uint64_t maxPixels);

// An 8-bit grey image as an 8-bit BMP with a grey palette, a blue, green, red one as a 24-bit BMP, with
// the density in dots per inch (none when not positive). False when the image is of another kind or
// too large for the format.
bool writeBmp(const cv::Mat& image, int xdpi, int ydpi, std::vector<uint8_t>& bytes);

} // namespace imvara
