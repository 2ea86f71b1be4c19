#pragma once

#include <opencv2/core.hpp>

#include <array>

namespace imvara {

using Histogram = std::array<double, 256>;

// The grey image of an 8-bit grey or colour image (the image itself when grey).
cv::Mat greyOf(const cv::Mat& image);

// Histogram of one channel, from every step-th pixel of every step-th row:
// page statistics do not need every pixel of a 300 dpi scan.
Histogram channelHistogram(const cv::Mat& image, int channel, int step);

// Histogram of the grey levels of a grey or colour image, from a sample.
Histogram greyHistogram(const cv::Mat& image, int step);

// Histograms of every channel in one pass over the same sample.
std::array<Histogram, 3> channelHistograms(const cv::Mat& image, int step);

// A sampling step that leaves about a quarter of a million pixels: page
// statistics do not need every pixel of a 300 dpi scan.
int samplingStep(const cv::Mat& image);

// The level below which the given share (0..1) of the counted pixels lie.
int percentile(const Histogram& histogram, double share);

// Otsu's threshold: pixels above it form the brighter class.
int otsuThreshold(const Histogram& histogram);

// One lookup table per channel, applied to an 8-bit image: out = table[c][in].
// out may be image itself.
using ChannelTables = std::array<std::array<uchar, 256>, 3>;
void applyChannelTables(const cv::Mat& image, cv::Mat& out, const ChannelTables& tables);

} // namespace imvara
