#pragma once

// Synthetic pages and desks for the image library's tests: every scene is
// drawn by the test itself, with its true geometry known exactly.

#include <imvaraapi.h>

#include <opencv2/core.hpp>

#include <array>
#include <memory>

namespace scenes {

using Corners = std::array<cv::Point2f, 4>; // top-left, top-right, bottom-right, bottom-left

struct ImageDeleter
{
    void operator()(MImage* image) const { mcvReleaseImage1(image); }
};
using Image = std::unique_ptr<MImage, ImageDeleter>;

// An image of the library holding a copy of the pixels.
Image toImage(const cv::Mat& pixels);
// The library image's pixels, without copying (valid while the image lives).
cv::Mat view(MImage* image);

// A page of printed text: paper colour, dark text lines, a solid black marker
// square in the top-left corner and a grey disc in the bottom-right one.
cv::Mat textPage(cv::Size size, const cv::Scalar& paper);

// Rectangles of the page's marker and disc (in page coordinates).
cv::Rect topLeftMarker(cv::Size page);
cv::Rect bottomRightDisc(cv::Size page);

// Puts page onto the desk image so that its corners land on target (page
// pixel edges to desk pixel edges); returns nothing, draws in place.
void placePage(cv::Mat& desk, const cv::Mat& page, const Corners& target);

// The corners of a w x h page turned by degrees (clockwise on screen) about centre.
Corners turned(cv::Size page, cv::Point2f centre, double degrees);

// Sensor noise of the given spread, the same for every run.
void addNoise(cv::Mat& image, double sigma, uint64_t seed);

} // namespace scenes
