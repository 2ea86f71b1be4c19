/*
 * Turns an image into one channel of 0 and 255. blackAndWhite flattens the grey page against its
 * paper model and thresholds it. halftone maps grey through a brightness and contrast table, then
 * applies a fixed threshold, a Bayer ordered dither or error diffusion, chosen by the method
 * number.
 */
#include "imvara/binarizer.h"

#include "imvara/backgroundmodel.h"
#include "imvara/greylevels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace imvara {

namespace {

// On the flattened page paper sits at 255 with little spread, so ink is
// anything clearly below it; faint pencil still counts.
constexpr int kInkLevel = 204;

cv::Mat toneTable(int brightness, int contrast)
{
    // Brightness 50 adds nothing and 100 adds 127.5 levels.
    const double offset = (std::clamp(brightness, 0, 100) - 50) * 2.55;
    const int c = std::clamp(contrast, 0, 100);
    // Contrast 0 flattens everything to 128, 50 keeps the gain at 1, and 100 rises linearly to a
    // gain of 5. At brightness 50 and contrast 100, grey 150 becomes (150 - 128) * 5 + 128 = 238.
    const double gain = c <= 50 ? c / 50.0 : 1.0 + (c - 50) / 12.5;
    cv::Mat table(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v)
        table.at<uchar>(v) = cv::saturate_cast<uchar>((v - 128) * gain + 128 + offset);
    return table;
}

cv::Mat ordered(const cv::Mat& grey, int size)
{
    // Bayer matrices: every level of the cell is a threshold exactly once.
    static const int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    static const int bayer2[2][2] = {{0, 2}, {3, 1}};
    int cell[8][8];
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            cell[y][x] = size == 4 ? bayer4[y][x] : 4 * bayer4[y % 4][x % 4] + bayer2[y / 4][x / 4];
    }
    const double scale = 256.0 / (size * size);
    cv::Mat out(grey.size(), CV_8U);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* in = grey.ptr<uchar>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x)
            o[x] = in[x] > (cell[y % size][x % size] + 0.5) * scale ? 255 : 0;
    }
    return out;
}

// Floyd and Steinberg's error diffusion, row by row in alternating directions
// so that no diagonal drift shows.
cv::Mat diffused(const cv::Mat& grey)
{
    const int w = grey.cols;
    cv::Mat out(grey.size(), CV_8U);
    // One padding slot at each end lets x + dir and x - dir at the row edges land in the buffer.
    std::vector<int> current(size_t(w) + 2, 0);
    std::vector<int> next(size_t(w) + 2, 0);
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* in = grey.ptr<uchar>(y);
        uchar* o = out.ptr<uchar>(y);
        std::fill(next.begin(), next.end(), 0);
        const bool rightwards = (y % 2) == 0;
        const int dir = rightwards ? 1 : -1;
        for (int i = 0; i < w; ++i) {
            const int x = rightwards ? i : w - 1 - i;
            // The error terms are kept in sixteenths.
            const int value = in[x] * 16 + current[size_t(x) + 1];
            const int level = value >= 128 * 16 ? 255 : 0;
            o[x] = uchar(level);
            const int error = value - level * 16;
            // Integer division truncates toward zero. For grey 100 with no carried error, value
            // 1600 gives black, and 700 sixteenths go to the next pixel.
            current[size_t(x + dir) + 1] += error * 7 / 16;
            next[size_t(x - dir) + 1] += error * 3 / 16;
            next[size_t(x) + 1] += error * 5 / 16;
            next[size_t(x + dir) + 1] += error / 16;
        }
        // The row just filled becomes the carried error, and the old one is cleared at the top of
        // the next pass.
        std::swap(current, next);
    }
    return out;
}

} // namespace

cv::Mat blackAndWhite(const cv::Mat& image)
{
    cv::Mat flat;
    // A whiteShare of 1.0 lifts paper at its own modelled brightness to exactly 255.
    flattenByPaper(greyOf(image), flat, 1.0);
    cv::threshold(flat, flat, kInkLevel, 255, cv::THRESH_BINARY);
    return flat;
}

cv::Mat halftone(const cv::Mat& image, int method, int threshold, int brightness, int contrast)
{
    if (method < int(HalftoneMethod::Threshold) || method > int(HalftoneMethod::ErrorDiffusion))
        return {};
    cv::Mat grey;
    cv::LUT(greyOf(image), toneTable(brightness, contrast), grey);
    switch (HalftoneMethod(method)) {
    case HalftoneMethod::Threshold: {
        cv::Mat out;
        const int level = threshold > 0 && threshold < 255 ? threshold : 128;
        // Thresholding at level - 1 makes every pixel of at least level white. At level 128, grey
        // 128 becomes 255.
        cv::threshold(grey, out, level - 1, 255, cv::THRESH_BINARY);
        return out;
    }
    case HalftoneMethod::Ordered4:
        return ordered(grey, 4);
    case HalftoneMethod::Ordered8:
        return ordered(grey, 8);
    case HalftoneMethod::ErrorDiffusion:
        return diffused(grey);
    }
    return {};
}

} // namespace imvara
