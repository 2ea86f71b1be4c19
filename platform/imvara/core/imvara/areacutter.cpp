#include "imvara/areacutter.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace imvara {

namespace {

// Detected corners may sit a fraction of a pixel off an upright rectangle;
// such an area is copied rather than resampled.
constexpr double kUprightTolerance = 1.0;
// No cut is allowed to grow far beyond the image it comes from.
constexpr double kMaxGrowth = 4.0;

double distance(const cv::Point2f& a, const cv::Point2f& b)
{
    return std::hypot(double(a.x - b.x), double(a.y - b.y));
}

} // namespace

cv::Mat cutArea(const cv::Mat& image, const Quad& corners)
{
    if (image.empty())
        return {};
    Quad clamped;
    for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(corners[k].x) || !std::isfinite(corners[k].y))
            return {};
        clamped[k] = cv::Point2f(std::clamp(corners[k].x, 0.0f, float(image.cols)),
                                 std::clamp(corners[k].y, 0.0f, float(image.rows)));
    }
    const Quad quad = orderCorners(clamped);
    if (!isConvexQuad(quad))
        return {};

    const cv::Rect upright = uprightRect(quad, kUprightTolerance) & cv::Rect(0, 0, image.cols, image.rows);
    if (!upright.empty())
        return image(upright).clone();

    const double width = std::max(distance(quad[0], quad[1]), distance(quad[3], quad[2]));
    const double height = std::max(distance(quad[0], quad[3]), distance(quad[1], quad[2]));
    const int w = std::max(1, int(std::lround(width)));
    const int h = std::max(1, int(std::lround(height)));
    if (double(w) * double(h) > kMaxGrowth * double(image.total()))
        return {};

    // The transform maps output corners to the area's corners in edge
    // coordinates; OpenCV samples at pixel centres, hence the half-pixel shifts.
    const std::vector<cv::Point2f> target = {
        {0.0f, 0.0f}, {float(w), 0.0f}, {float(w), float(h)}, {0.0f, float(h)}};
    const std::vector<cv::Point2f> source(quad.begin(), quad.end());
    const cv::Mat edges = cv::getPerspectiveTransform(target, source);
    const cv::Mat toEdge = (cv::Mat_<double>(3, 3) << 1, 0, 0.5, 0, 1, 0.5, 0, 0, 1);
    const cv::Mat toCentre = (cv::Mat_<double>(3, 3) << 1, 0, -0.5, 0, 1, -0.5, 0, 0, 1);
    const cv::Mat centres = toCentre * edges * toEdge;

    cv::Mat cut;
    cv::warpPerspective(image, cut, centres, cv::Size(w, h), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return cut;
}

} // namespace imvara
