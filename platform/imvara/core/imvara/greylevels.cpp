/*
 * Provides the page statistics and channel lookups that enhancement builds on: grey conversion,
 * sampled histograms, percentiles, Otsu's threshold and table mapping. Histograms are counts held
 * in doubles, taken from a grid of every step-th pixel, and samplingStep picks that step. Colour
 * pixels become grey by weighting blue, green and red by 29, 150 and 77 in 256ths, rounded.
 */
#include "imvara/greylevels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace imvara {

cv::Mat greyOf(const cv::Mat& image)
{
    // A grey image is returned as is, sharing its pixels, so writing to the result changes the
    // input.
    if (image.channels() == 1)
        return image;
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

Histogram channelHistogram(const cv::Mat& image, int channel, int step)
{
    Histogram histogram{};
    const int channels = image.channels();
    step = std::max(1, step);
    for (int y = 0; y < image.rows; y += step) {
        const uchar* row = image.ptr<uchar>(y);
        for (int x = 0; x < image.cols; x += step)
            histogram[row[x * channels + channel]] += 1.0;
    }
    return histogram;
}

Histogram greyHistogram(const cv::Mat& image, int step)
{
    if (image.channels() == 1)
        return channelHistogram(image, 0, step);
    Histogram histogram{};
    step = std::max(1, step);
    for (int y = 0; y < image.rows; y += step) {
        const uchar* row = image.ptr<uchar>(y);
        for (int x = 0; x < image.cols; x += step) {
            const uchar* p = row + x * image.channels();
            histogram[(29 * p[0] + 150 * p[1] + 77 * p[2] + 128) >> 8] += 1.0;
        }
    }
    return histogram;
}

std::array<Histogram, 3> channelHistograms(const cv::Mat& image, int step)
{
    std::array<Histogram, 3> histograms{};
    const int channels = std::min(image.channels(), 3);
    step = std::max(1, step);
    for (int y = 0; y < image.rows; y += step) {
        const uchar* row = image.ptr<uchar>(y);
        for (int x = 0; x < image.cols; x += step) {
            const uchar* pixel = row + x * image.channels();
            for (int c = 0; c < channels; ++c)
                histograms[size_t(c)][pixel[c]] += 1.0;
        }
    }
    return histograms;
}

int samplingStep(const cv::Mat& image)
{
    // Example: a 5000 x 4000 scan has 20 million pixels, the root of 80 is 8.9, so step 8 keeps
    // 625 x 500 = 312,500 samples; under a million pixels the step is 1.
    return std::max(1, int(std::sqrt(double(image.total()) / 250000.0)));
}

int percentile(const Histogram& histogram, double share)
{
    double total = 0;
    for (double count : histogram)
        total += count;
    if (total <= 0)
        return 0;
    // The first level where the running count reaches share of the total: with 100 samples and
    // share 0.9, the level holding the 90th. An empty histogram gives 0.
    const double wanted = share * total;
    double seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += histogram[level];
        if (seen >= wanted)
            return level;
    }
    return 255;
}

int otsuThreshold(const Histogram& histogram)
{
    double total = 0;
    double weightedTotal = 0;
    for (int level = 0; level < 256; ++level) {
        total += histogram[level];
        weightedTotal += level * histogram[level];
    }
    if (total <= 0)
        return 127;
    double below = 0;
    double weightedBelow = 0;
    double bestSpread = -1;
    int best = 127;
    // Each level splits pixels into those at or below it and those above; the first split with the
    // largest below x above x squared mean difference wins. A histogram with all its pixels in one
    // level gives 127.
    for (int level = 0; level < 255; ++level) {
        below += histogram[level];
        weightedBelow += level * histogram[level];
        const double above = total - below;
        if (below <= 0 || above <= 0)
            continue;
        const double meanBelow = weightedBelow / below;
        const double meanAbove = (weightedTotal - weightedBelow) / above;
        const double spread = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (spread > bestSpread) {
            bestSpread = spread;
            best = level;
        }
    }
    return best;
}

void applyChannelTables(const cv::Mat& image, cv::Mat& out, const ChannelTables& tables)
{
    // create keeps out's buffer when size and type already match, so out may be image; each pixel
    // is read before its own output is written.
    out.create(image.size(), image.type());
    const int channels = image.channels();
    // A loop of its own beats the general table lookup for several tables by half.
    cv::parallel_for_(cv::Range(0, image.rows), [&](const cv::Range& rows) {
        const int width = image.cols;
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar* in = image.ptr<uchar>(y);
            uchar* o = out.ptr<uchar>(y);
            if (channels == 3) {
                for (int x = 0; x < width; ++x) {
                    o[3 * x] = tables[0][in[3 * x]];
                    o[3 * x + 1] = tables[1][in[3 * x + 1]];
                    o[3 * x + 2] = tables[2][in[3 * x + 2]];
                }
            } else {
                for (int x = 0; x < width; ++x)
                    o[x] = tables[0][in[x]];
            }
        }
    });
}

} // namespace imvara
