#pragma once

#include <opencv2/core.hpp>

namespace imvara {

// Negative of an 8-bit image, in place.
void invert(cv::Mat& image);

// Red drop-out, in place: red ink (red above green and blue by chroma or more,
// and its soft edges) becomes paper of at least lift brightness, so a form's
// red print or a stamp vanishes while black text, also under the stamp, stays.
// A grey image has no red to drop.
void dropRed(cv::Mat& image, int lift, int chroma);

// Enhanced colour as a new image: the paper is made neutral white (white
// balance), black and white points are stretched (contrast) and colours are
// strengthened (saturation); each amount in percent of the automatic one.
cv::Mat balanceColour(const cv::Mat& image, int whiteBalance, int contrast, int saturation);

} // namespace imvara
