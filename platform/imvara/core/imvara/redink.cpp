/*
 * Builds a mask of red ink by thresholding how far red exceeds the larger of blue and green:
 * strongly for a core mask and weakly for a fringe mask. Fringe pixels are kept only where they
 * lie near the core. The image is read as three bytes a pixel.
 */
#include "imvara/redink.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace imvara {

cv::Mat redInkMask(const cv::Mat& image, int chroma, int fringeChroma)
{
    cv::Mat core(image.size(), CV_8U);
    cv::Mat fringe(image.size(), CV_8U);
    cv::parallel_for_(cv::Range(0, image.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar* pixel = image.ptr<uchar>(y);
            uchar* c = core.ptr<uchar>(y);
            uchar* f = fringe.ptr<uchar>(y);
            for (int x = 0; x < image.cols; ++x, pixel += 3) {
                // Blue 40, green 60 and red 150 give 90. The result can be negative, and then it
                // passes neither threshold.
                const int redness = int(pixel[2]) - std::max(pixel[0], pixel[1]);
                c[x] = redness >= chroma ? 255 : 0;
                f[x] = redness >= fringeChroma ? 255 : 0;
            }
        }
    });
    cv::Mat near;
    // The 5 x 5 rectangle reaches two pixels each way, so fringe pixels further than that from
    // every core pixel are dropped.
    cv::dilate(core, near, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
    cv::bitwise_and(near, fringe, fringe);
    cv::bitwise_or(fringe, core, core);
    return core;
}

} // namespace imvara
