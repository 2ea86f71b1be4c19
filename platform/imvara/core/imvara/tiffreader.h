#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace imvara {

// The first picture of a TIFF file in memory, read with libtiff, which takes strips and tiles, every
// compression and sample layout it knows: an 8-bit grey image for grey and black-and-white pictures,
// else blue, green, red; an alpha channel is put on white. A picture of more than maxPixels is refused
// from its header, before anything is allocated. Empty when the file is damaged or refused.
cv::Mat readTiff(const std::vector<uint8_t>& bytes, uint64_t maxPixels);

} // namespace imvara
