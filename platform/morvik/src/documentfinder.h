#pragma once

#include <imvara/documentdetector.h>

#include <opencv2/core.hpp>

#include <vector>

namespace morvik {

// The documents a crop mode asks for in an 8-bit blue, green, red or grey
// image: none for mode 0, the largest for mode 1, every one in reading order
// for modes 2 and 3. Empty when none is found.
class DocumentFinder
{
public:
    static std::vector<imvara::DocumentArea> find(const cv::Mat& image, int cropMode);
};

} // namespace morvik
