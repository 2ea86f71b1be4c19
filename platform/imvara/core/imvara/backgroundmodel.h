#pragma once

#include <opencv2/core.hpp>

namespace imvara {

// The paper's own brightness across a page, per channel, as a small image
// (lighting changes slowly across a page): text, lines and marks are closed
// over, and regions far darker than the paper (photographs, dark boxes) take
// the paper's overall colour instead of their own, so that dividing by the
// model leaves them as they are.
cv::Mat estimatePaper(const cv::Mat& image);

// Each pixel divided by the paper model and scaled so that paper of
// whiteShare (0..1] of its own brightness and more becomes 255: uneven
// lighting, shadows and a paper tint are gone. out may be image itself.
void flattenByPaper(const cv::Mat& image, cv::Mat& out, double whiteShare);

} // namespace imvara
