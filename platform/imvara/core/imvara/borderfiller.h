#pragma once

#include <opencv2/core.hpp>

namespace imvara {

// Paints the empty corners and edges of a cut page: dark regions (the desk,
// the black of a perspective cut) that reach the image border and lie within
// depth pixels of it (negative: 5 % of the shorter side), grown by extend
// pixels to take the page's dark rim with them. threshold is the grey level
// below which a pixel is dark; negative chooses it from the page. colour is
// blue, green, red (its grey for a grey image). Text that does not touch the
// border is never painted.
void fillBorder(cv::Mat& image, int extend, int threshold, int depth, const cv::Scalar& colour);

} // namespace imvara
