/*
 * Colour corrections for 8-bit pages that share no state and can run in any order. invert negates
 * each byte. dropRed turns the pixels that redInkMask marks into a neutral grey. balanceColour
 * builds one lookup table per channel from sampled histograms (a white gain, then a black-point
 * stretch) and applies them with applyChannelTables; for three channels it then pushes colours
 * away from grey with a 3×3 matrix.
 */
#include "imvara/colouradjust.h"

#include "imvara/greylevels.h"
#include "imvara/redink.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace imvara {

namespace {

// The automatic saturation gain at 100 %.
constexpr double kSaturationGain = 0.35;
// White balance never more than doubles a channel.
constexpr double kMaxChannelGain = 2.0;

} // namespace

void invert(cv::Mat& image)
{
    cv::bitwise_not(image, image);
}

void dropRed(cv::Mat& image, int lift, int chroma)
{
    if (image.channels() != 3)
        return;
    lift = std::clamp(lift, 0, 255);
    chroma = std::clamp(chroma, 1, 255);
    // The second limit is a third of chroma, never below 1: chroma 60 gives 20, chroma 2 gives 1.
    const cv::Mat red = redInkMask(image, chroma, std::max(1, chroma / 3));
    for (int y = 0; y < image.rows; ++y) {
        uchar* pixel = image.ptr<uchar>(y);
        const uchar* isRed = red.ptr<uchar>(y);
        // Three bytes per pixel in blue, green, red order, so pixel[2] is the red channel.
        for (int x = 0; x < image.cols; ++x, pixel += 3) {
            if (!isRed[x])
                continue;
            // Seen through a red filter red ink is as light as the paper.
            const uchar v = std::max<uchar>(pixel[2], uchar(lift));
            // Equal channels make the pixel neutral: red 200 with lift 230 gives 230, 230, 230.
            pixel[0] = pixel[1] = pixel[2] = v;
        }
    }
}

cv::Mat balanceColour(const cv::Mat& image, int whiteBalance, int contrast, int saturation)
{
    const double balanceShare = std::clamp(whiteBalance, 0, 200) / 100.0;
    const double contrastShare = std::clamp(contrast, 0, 200) / 100.0;
    const double saturationShare = std::clamp(saturation, 0, 300) / 100.0;
    const int channels = image.channels();
    const auto histograms = channelHistograms(image, samplingStep(image));

    int white[3] = {255, 255, 255};
    int black = 255;
    for (int c = 0; c < channels; ++c) {
        // Kept at least 1, so the gain below never divides by zero.
        white[c] = std::max(1, percentile(histograms[size_t(c)], 0.97));
        black = std::min(black, percentile(histograms[size_t(c)], 0.005));
    }
    // The darkest 0.5 % level of any channel, capped at 60: black 40 at contrast 100 gives 40, at
    // contrast 200 gives 80.
    const double blackPoint = std::min(black, 60) * contrastShare;

    ChannelTables tables{};
    for (int c = 0; c < channels; ++c) {
        // White 230 gives a gain of 1.11; white 100 would give 2.55, capped at 2.
        const double gain = std::min(kMaxChannelGain, std::max(1.0, 255.0 / white[c]));
        const double balanced = 1.0 + (gain - 1.0) * balanceShare;
        for (int v = 0; v < 256; ++v) {
            const double lifted = v * balanced;
            // Maps blackPoint to 0 and 255 to 255; saturate_cast clips whatever falls outside.
            const double stretched = (lifted - blackPoint) * 255.0 / (255.0 - blackPoint);
            tables[size_t(c)][size_t(v)] = cv::saturate_cast<uchar>(stretched);
        }
    }
    cv::Mat result;
    applyChannelTables(image, result, tables);
    if (channels != 3 || saturationShare == 0.0)
        return result;

    // Pushing each channel away from the pixel's grey: k (c - grey) + grey.
    const double k = 1.0 + kSaturationGain * saturationShare;
    const double weights[3] = {0.114, 0.587, 0.299};
    cv::Matx33f mix;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            mix(row, col) = float((row == col ? k : 0.0) + (1.0 - k) * weights[col]);
    }
    cv::transform(result, result, mix);
    return result;
}

} // namespace imvara
