/*
 * Masks and measurements for finding documents on a reduced, blurred 8-bit grey page; each
 * function takes that same image and they share no state. brightnessForeground splits the page by
 * Otsu and makes the class that holds most of the border the background. edgeEnclosedRegions fills
 * the outermost outlines of thickened Canny edges. sideContrasts samples brightness across each
 * side of a candidate quadrilateral.
 */
#include "imvara/detectionmasks.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace imvara {

namespace {

// Two brightness classes closer than this are paper shading, not a sheet on a background.
constexpr double kMinClassSeparation = 18.0;
// Canny thresholds on the blurred, reduced page: well above its grain, below a
// faint paper edge on a lid.
constexpr double kEdgeLow = 8.0;
constexpr double kEdgeHigh = 24.0;

// The share of set pixels in the outermost ring; a 10×8 mask has 2·10 + 2·6 = 32 ring pixels.
double borderForegroundShare(const cv::Mat& mask)
{
    const int w = mask.cols;
    const int h = mask.rows;
    long total = 0;
    long set = 0;
    for (int x = 0; x < w; ++x) {
        set += (mask.at<uchar>(0, x) != 0) + (mask.at<uchar>(h - 1, x) != 0);
        total += 2;
    }
    for (int y = 1; y < h - 1; ++y) {
        set += (mask.at<uchar>(y, 0) != 0) + (mask.at<uchar>(y, w - 1) != 0);
        total += 2;
    }
    return total ? double(set) / double(total) : 0.0;
}

} // namespace

cv::Mat brightnessForeground(const cv::Mat& blurredGrey)
{
    cv::Mat mask;
    // With THRESH_OTSU the given 0 is ignored; the brighter class becomes 255.
    cv::threshold(blurredGrey, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const int bright = cv::countNonZero(mask);
    // All pixels in one class: there is no split to use.
    if (bright == 0 || bright == int(mask.total()))
        return {};
    cv::Mat dark;
    cv::bitwise_not(mask, dark);
    // Bright mean 180 against dark mean 170 gives 10, below 18, so the mask is empty.
    const double separation = cv::mean(blurredGrey, mask)[0] - cv::mean(blurredGrey, dark)[0];
    if (separation < kMinClassSeparation)
        return {};
    // More than half of the border bright means bright is background, so the dark class becomes
    // foreground.
    if (borderForegroundShare(mask) > 0.5)
        mask = dark;
    // Opening cuts the thin bridges that shadows and cables make between sheets.
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, {3, 3}));
    return mask;
}

cv::Mat edgeEnclosedRegions(const cv::Mat& blurredGrey)
{
    cv::Mat edges;
    // Aperture 3 with the L2 gradient norm.
    cv::Canny(blurredGrey, edges, kEdgeLow, kEdgeHigh, 3, true);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
    // Closing the small gaps of a faint edge line makes it enclose the sheet.
    cv::dilate(edges, edges, kernel);
    std::vector<std::vector<cv::Point>> contours;
    // Only outermost outlines, so holes and text inside a sheet are filled with it.
    cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return {};
    cv::Mat regions = cv::Mat::zeros(blurredGrey.size(), CV_8U);
    cv::drawContours(regions, contours, -1, cv::Scalar(255), cv::FILLED);
    // Undo the widening, so the outline lies on the edge again.
    cv::erode(regions, regions, kernel);
    return regions;
}

void sideContrasts(const cv::Mat& blurredGrey, const cv::Point2f corners[4], double contrast[4])
{
    constexpr int kSamples = 24;
    constexpr double kReach = 3.0;
    cv::Point2f centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    const cv::Rect bounds(0, 0, blurredGrey.cols, blurredGrey.rows);
    auto valueAt = [&](const cv::Point2d& p, double& value) {
        // Nearest pixel by flooring, no interpolation; a point outside the image drops that
        // sample.
        const cv::Point q(int(std::floor(p.x)), int(std::floor(p.y)));
        if (!bounds.contains(q))
            return false;
        value = blurredGrey.at<uchar>(q);
        return true;
    };

    for (int k = 0; k < 4; ++k) {
        const cv::Point2d a(corners[k]);
        const cv::Point2d b(corners[(k + 1) % 4]);
        const double length = cv::norm(b - a);
        // A side shorter than a pixel has no direction to measure across.
        if (length < 1.0) {
            contrast[k] = 0.0;
            continue;
        }
        const cv::Point2d along = (b - a) / length;
        // A perpendicular, flipped when it points from the side's first corner towards the centre.
        cv::Point2d outward(-along.y, along.x);
        if (outward.dot(a - cv::Point2d(centre)) < 0)
            outward = -outward;

        double sum = 0;
        int used = 0;
        for (int s = 0; s < kSamples; ++s) {
            // Samples span 15 % to 85 % of the side, away from the corners; the first lies at
            // about 0.165.
            const double t = 0.15 + 0.7 * (s + 0.5) / kSamples;
            const cv::Point2d p = a + t * length * along;
            double inside = 0, outside = 0, on = 0;
            if (!valueAt(p - kReach * outward, inside) || !valueAt(p + kReach * outward, outside) ||
                !valueAt(p, on))
                continue;
            // Inside 200 and outside 60 give a step of 140; inside and outside 200 with 150 on the
            // line give a line of 50.
            const double step = std::abs(inside - outside);
            const double line = std::abs(2.0 * on - inside - outside) / 2.0;
            sum += std::max(step, line);
            ++used;
        }
        // Fewer than 12 usable samples, as when the outside points of a side along the border
        // leave the image, gives -1.
        contrast[k] = used >= kSamples / 2 ? sum / used : -1.0;
    }
}

} // namespace imvara
