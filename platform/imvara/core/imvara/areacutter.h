#pragma once

#include "imvara/quadgeometry.h"

#include <opencv2/core.hpp>

namespace imvara {

// The area inside four corners (any order, clamped to the image) as an upright
// image: a perspective transform takes out rotation and a camera's keystone.
// An upright area on whole pixels is copied exactly, pixel for pixel. Parts of
// the area outside the image come out black. Empty for a degenerate area.
cv::Mat cutArea(const cv::Mat& image, const Quad& corners);

} // namespace imvara
