#include "imvara/borderfiller.h"

#include "imvara/greylevels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace imvara {

namespace {

constexpr double kDepthShare = 0.05;
// Paper and the dark it is cut from differ at least this much, else there is
// nothing to fill.
constexpr int kMinContrast = 30;
// Marks of the dark mask: dark, and dark reached from the image border.
constexpr uchar kDark = 255;
constexpr uchar kReached = 128;

} // namespace

void fillBorder(cv::Mat& image, int extend, int threshold, int depth, const cv::Scalar& colour)
{
    const int w = image.cols;
    const int h = image.rows;
    const int shorter = std::min(w, h);
    extend = std::clamp(extend, 0, shorter / 4);
    if (depth < 0)
        depth = std::max(extend + 1, int(kDepthShare * shorter));
    depth = std::min(depth, shorter / 2);
    if (depth <= 0)
        return;

    if (threshold < 0) {
        const Histogram histogram = greyHistogram(image, samplingStep(image));
        threshold = otsuThreshold(histogram);
        if (percentile(histogram, 0.9) - threshold < kMinContrast)
            return;
    }
    threshold = std::clamp(threshold, 0, 255);

    // Only the band along the border is looked at: four strips.
    const cv::Rect strips[4] = {cv::Rect(0, 0, w, depth), cv::Rect(0, h - depth, w, depth),
                                cv::Rect(0, depth, depth, h - 2 * depth),
                                cv::Rect(w - depth, depth, depth, h - 2 * depth)};
    cv::Mat dark = cv::Mat::zeros(image.size(), CV_8U);
    for (const cv::Rect& strip : strips) {
        if (strip.empty())
            continue;
        cv::Mat part = dark(strip);
        cv::threshold(greyOf(image(strip)), part, threshold - 1, kDark, cv::THRESH_BINARY_INV);
    }

    // Dark regions connected to the border, through dark pixels of the band;
    // the fill visits only the pixels it marks.
    std::vector<cv::Point> pending;
    auto seed = [&](int x, int y) {
        uchar& mark = dark.at<uchar>(y, x);
        if (mark == kDark) {
            mark = kReached;
            pending.emplace_back(x, y);
        }
    };
    for (int x = 0; x < w; ++x) {
        seed(x, 0);
        seed(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        seed(0, y);
        seed(w - 1, y);
    }
    while (!pending.empty()) {
        const cv::Point p = pending.back();
        pending.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x + dx;
                const int y = p.y + dy;
                if (x >= 0 && y >= 0 && x < w && y < h)
                    seed(x, y);
            }
        }
    }

    const cv::Rect bounds(0, 0, w, h);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, {2 * extend + 1, 2 * extend + 1});
    for (const cv::Rect& strip : strips) {
        if (strip.empty())
            continue;
        // Grown within the band, across the joints of the strips as well.
        const cv::Rect around = cv::Rect(strip.x - extend, strip.y - extend, strip.width + 2 * extend,
                                         strip.height + 2 * extend) &
                                bounds;
        cv::Mat fill = dark(around) == kReached;
        if (extend > 0)
            cv::dilate(fill, fill, kernel);
        const cv::Mat own = fill(strip - around.tl());
        cv::Mat target = image(strip);
        if (image.channels() == 1)
            target.setTo(cv::Scalar(0.114 * colour[0] + 0.587 * colour[1] + 0.299 * colour[2]), own);
        else
            target.setTo(colour, own);
    }
}

} // namespace imvara
