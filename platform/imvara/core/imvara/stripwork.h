#pragma once

#include <opencv2/core.hpp>

#include <functional>

namespace imvara {

// Runs a neighbourhood operation over an image in place, strip by strip on
// several threads, so that no full-size temporary is needed. work gets the
// strip's original pixels with up to halo rows of the original image above
// and below it (source, whose first strip row is row top), and writes the
// strip's result into rows. Every strip sees original pixels only, also
// where its halo overlaps a strip that is already written.
void forEachStrip(cv::Mat& image, int halo,
                  const std::function<void(const cv::Mat& source, int top, cv::Mat& rows)>& work);

} // namespace imvara
