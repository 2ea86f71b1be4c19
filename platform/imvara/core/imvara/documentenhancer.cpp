#include "imvara/documentenhancer.h"

#include "imvara/backgroundmodel.h"
#include "imvara/greylevels.h"
#include "imvara/redink.h"
#include "imvara/stripwork.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace imvara {

namespace {

// The grey level at or below which a pixel is ink rather than paper: Otsu's
// split, but never within the paper's own spread.
int inkThreshold(const cv::Mat& image)
{
    const Histogram histogram = greyHistogram(image, samplingStep(image));
    return std::min(otsuThreshold(histogram), percentile(histogram, 0.9) - 40);
}

// The mean difference between the paper and its median-smoothed self, the
// grain, measured on a window in the middle of the page.
double paperGrain(const cv::Mat& image, int inkLevel)
{
    const int w = std::min(image.cols, 512);
    const int h = std::min(image.rows, 512);
    const cv::Mat sample = greyOf(image(cv::Rect((image.cols - w) / 2, (image.rows - h) / 2, w, h)));
    cv::Mat smooth, difference, paper;
    cv::medianBlur(sample, smooth, 3);
    cv::absdiff(sample, smooth, difference);
    cv::threshold(sample, paper, inkLevel, 255, cv::THRESH_BINARY);
    return cv::countNonZero(paper) > 0 ? cv::mean(difference, paper)[0] : 0.0;
}

// Pixels of from replace those of into wherever mask is set, run by run:
// masks of paper come in long runs, which are copied as whole blocks.
void copyMasked(const cv::Mat& from, cv::Mat& into, const cv::Mat& mask)
{
    const size_t pixelSize = into.elemSize();
    for (int y = 0; y < into.rows; ++y) {
        const uchar* m = mask.ptr<uchar>(y);
        const uchar* f = from.ptr<uchar>(y);
        uchar* t = into.ptr<uchar>(y);
        int x = 0;
        while (x < into.cols) {
            while (x < into.cols && !m[x])
                ++x;
            const int start = x;
            while (x < into.cols && m[x])
                ++x;
            if (x > start)
                std::memcpy(t + size_t(start) * pixelSize, f + size_t(start) * pixelSize,
                            size_t(x - start) * pixelSize);
        }
    }
}

} // namespace

void balanceBrightness(cv::Mat& image, int level)
{
    const int channels = image.channels();
    const auto histograms = channelHistograms(image, samplingStep(image));
    int white[3] = {255, 255, 255};
    int black = 255;
    for (int c = 0; c < channels; ++c) {
        white[c] = percentile(histograms[size_t(c)], 0.97);
        black = std::min(black, percentile(histograms[size_t(c)], 0.005));
    }
    // Keep a dark page's ink where it is, and never amplify more than 2.5 times.
    black = std::min(black, 60);
    const double offset = std::clamp(level, -100, 100) * 0.5;

    ChannelTables tables{};
    for (int c = 0; c < channels; ++c) {
        const int top = std::max(white[c], black + 102);
        for (int v = 0; v < 256; ++v) {
            const double mapped = (v - black) * 255.0 / double(top - black) + offset;
            tables[size_t(c)][size_t(v)] = cv::saturate_cast<uchar>(mapped);
        }
    }
    applyChannelTables(image, image, tables);
}

void removeSpecks(cv::Mat& image, int maxArea, int isolation)
{
    if (maxArea <= 0)
        return;
    maxArea = std::min(maxArea, 1000);
    isolation = std::clamp(isolation, 0, 50);
    const cv::Mat grey = greyOf(image);
    cv::Mat dark;
    cv::threshold(grey, dark, inkThreshold(grey), 255, cv::THRESH_BINARY_INV);

    // A speck fits in a square of about the root of its area; with the
    // isolation around it, the square of this radius about any of its pixels
    // holds the speck and nothing else dark.
    const int radius = isolation + int(std::ceil(std::sqrt(double(maxArea))));
    // Blocks small enough to lie within the radius of each of their pixels:
    // a block holding more dark pixels than a speck may have holds no speck
    // pixel, so only the few blocks with a little dark in them are examined.
    const int block = std::min(4, radius + 1);
    const cv::Size blocks(image.cols / block, image.rows / block);
    cv::Mat share;
    cv::resize(dark(cv::Rect(cv::Point(0, 0), blocks * block)), share, blocks, 0, 0, cv::INTER_AREA);

    std::vector<cv::Point> specks;
    auto examine = [&](const cv::Rect& area) {
        for (int y = area.y; y < area.br().y; ++y) {
            for (int x = area.x; x < area.br().x; ++x) {
                if (!dark.at<uchar>(y, x))
                    continue;
                const cv::Rect window = cv::Rect(x - radius, y - radius, 2 * radius + 1, 2 * radius + 1) &
                                        cv::Rect(0, 0, dark.cols, dark.rows);
                int count = 0;
                for (int wy = window.y; wy < window.br().y && count <= maxArea; ++wy) {
                    const uchar* row = dark.ptr<uchar>(wy);
                    for (int wx = window.x; wx < window.br().x; ++wx)
                        count += row[wx] != 0;
                }
                if (count <= maxArea)
                    specks.emplace_back(x, y);
            }
        }
    };
    const double perPixel = 255.0 / (block * block);
    for (int by = 0; by < blocks.height; ++by) {
        const uchar* row = share.ptr<uchar>(by);
        for (int bx = 0; bx < blocks.width; ++bx) {
            const int count = int(std::lround(row[bx] / perPixel));
            if (row[bx] != 0 && count <= maxArea)
                examine(cv::Rect(bx * block, by * block, block, block));
        }
    }
    // The strips right and below that the blocks leave out.
    if (blocks.width * block < image.cols)
        examine(cv::Rect(blocks.width * block, 0, image.cols - blocks.width * block, image.rows));
    if (blocks.height * block < image.rows)
        examine(cv::Rect(0, blocks.height * block, blocks.width * block, image.rows - blocks.height * block));

    // Each speck pixel takes the colour of the paper right round it.
    const int channels = image.channels();
    const cv::Rect bounds(0, 0, image.cols, image.rows);
    for (const cv::Point& p : specks) {
        const cv::Rect around = cv::Rect(p.x - 2, p.y - 2, 5, 5) & bounds;
        int sum[3] = {0, 0, 0};
        int n = 0;
        for (int y = around.y; y < around.br().y; ++y) {
            for (int x = around.x; x < around.br().x; ++x) {
                if (dark.at<uchar>(y, x))
                    continue;
                const uchar* q = image.ptr<uchar>(y) + x * channels;
                for (int c = 0; c < channels; ++c)
                    sum[c] += q[c];
                ++n;
            }
        }
        if (n == 0)
            continue;
        uchar* pixel = image.ptr<uchar>(p.y) + p.x * channels;
        for (int c = 0; c < channels; ++c)
            pixel[c] = uchar((sum[c] + n / 2) / n);
    }
}

void smoothPaperGrain(cv::Mat& image, int level)
{
    const int inkLevel = inkThreshold(image);
    int kernel = level >= 5 ? 5 : 3;
    if (level <= 0) {
        const double grain = paperGrain(image, inkLevel);
        if (grain < 1.0)
            return;
        kernel = grain > 6.0 ? 5 : 3;
    }
    const cv::Mat shrink = cv::getStructuringElement(cv::MORPH_RECT, {kernel, kernel});
    forEachStrip(image, kernel / 2, [&](const cv::Mat& source, int top, cv::Mat& rows) {
        // Only paper well clear of the ink is smoothed, so strokes keep their edges.
        cv::Mat paper;
        cv::threshold(greyOf(source), paper, inkLevel, 255, cv::THRESH_BINARY);
        cv::erode(paper, paper, shrink);
        cv::Mat smooth;
        cv::medianBlur(source, smooth, kernel);
        copyMasked(smooth.rowRange(top, top + rows.rows), rows, paper.rowRange(top, top + rows.rows));
    });
}

void whitenBackground(cv::Mat& image, bool strong)
{
    flattenByPaper(image, image, strong ? 210.0 / 255.0 : 232.0 / 255.0);
}

void enhanceDocument(cv::Mat& image, int level, bool keepRed)
{
    level = std::clamp(level, 0, 3);
    const bool colour = image.channels() == 3;
    const cv::Mat red = colour && keepRed ? redInkMask(image, 50, 20) : cv::Mat();

    whitenBackground(image, false);
    if (level > 0) {
        const double gamma = 1.0 + 0.25 * level;
        cv::Mat table(1, 256, CV_8U);
        for (int v = 0; v < 256; ++v)
            table.at<uchar>(v) = cv::saturate_cast<uchar>(255.0 * std::pow(v / 255.0, gamma));
        cv::LUT(image, table, image);
    }
    if (!colour)
        return;

    // Everything but the red marks becomes neutral grey: coloured fringes of
    // black text and what is left of a paper tint disappear. Red is pushed
    // 30 % further from grey.
    cv::parallel_for_(cv::Range(0, image.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            uchar* pixel = image.ptr<uchar>(y);
            const uchar* isRed = red.empty() ? nullptr : red.ptr<uchar>(y);
            for (int x = 0; x < image.cols; ++x, pixel += 3) {
                const int grey = (29 * pixel[0] + 150 * pixel[1] + 77 * pixel[2] + 128) >> 8;
                if (isRed && isRed[x]) {
                    for (int c = 0; c < 3; ++c)
                        pixel[c] = cv::saturate_cast<uchar>(grey + (pixel[c] - grey) * 13 / 10);
                } else {
                    pixel[0] = pixel[1] = pixel[2] = uchar(grey);
                }
            }
        }
    });
}

} // namespace imvara
