#pragma once

#include <opencv2/core.hpp>

namespace imvara {

// The pixels of red ink in a blue, green, red image: red exceeds both green and
// blue by at least chroma, plus the softer edge pixels next to them that still
// lean red by fringeChroma.
cv::Mat redInkMask(const cv::Mat& image, int chroma, int fringeChroma);

} // namespace imvara
