#include "imvara/backgroundmodel.h"

#include "imvara/greylevels.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace imvara {

namespace {

// The model is built at about this many pixels on the short side.
constexpr int kModelSide = 256;
// Closing removes dark strokes up to about a fortieth of the page across.
constexpr int kCloseDivisor = 40;
// Below this share of the paper's brightness a region is not paper.
constexpr double kPaperShare = 0.5;
// Never divide by less than this: a black region would turn into noise.
constexpr int kMinModel = 24;
// Gains are fixed-point numbers with 8 fractional bits.
constexpr int kGainBits = 8;

// The upper 16 bits of a 16 x 16-bit product.
inline uint16_t highHalf(uint16_t x, uint16_t y)
{
    return uint16_t((uint32_t(x) * y) >> 16);
}

} // namespace

cv::Mat estimatePaper(const cv::Mat& image)
{
    const int factor = std::max(1, std::min(image.cols, image.rows) / kModelSide);
    const cv::Size size(std::max(1, image.cols / factor), std::max(1, image.rows / factor));
    // Sampled from the middle of each block rather than averaged over it: the
    // closing below removes the text that sampling catches, at a fraction of
    // the cost of reading every pixel.
    cv::Mat model;
    cv::resize(image(cv::Rect(cv::Point(0, 0), size * factor)), model, size, 0, 0, cv::INTER_LINEAR);

    const int reach = std::max(1, std::min(size.width, size.height) / kCloseDivisor);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, {2 * reach + 1, 2 * reach + 1});
    cv::morphologyEx(model, model, cv::MORPH_CLOSE, kernel);

    const cv::Mat grey = greyOf(model);
    const int paperLevel = percentile(channelHistogram(grey, 0, 1), 0.9);
    cv::Mat notPaper;
    cv::threshold(grey, notPaper, kPaperShare * paperLevel, 255, cv::THRESH_BINARY_INV);
    cv::Mat paper;
    cv::bitwise_not(notPaper, paper);
    if (cv::countNonZero(paper) > 0)
        model.setTo(cv::mean(model, paper), notPaper);

    cv::GaussianBlur(model, model, {0, 0}, std::max(1.0, reach / 2.0));
    cv::max(model, cv::Scalar::all(kMinModel), model);
    return model;
}

void flattenByPaper(const cv::Mat& image, cv::Mat& out, double whiteShare)
{
    const cv::Mat model = estimatePaper(image);
    const int channels = image.channels();
    whiteShare = std::clamp(whiteShare, 0.05, 1.0);

    // The gain that lifts each model pixel to white, widened to full rows once;
    // each image row then blends two of those rows, which is the bilinear
    // enlargement of the gain without ever holding it at full size.
    cv::Mat gain(model.size(), CV_16UC(channels));
    for (int y = 0; y < model.rows; ++y) {
        const uchar* m = model.ptr<uchar>(y);
        uint16_t* g = gain.ptr<uint16_t>(y);
        for (int i = 0; i < model.cols * channels; ++i)
            g[i] = cv::saturate_cast<uint16_t>(std::lround((255 << kGainBits) / (m[i] * whiteShare)));
    }
    cv::Mat wide;
    cv::resize(gain, wide, cv::Size(image.cols, model.rows), 0, 0, cv::INTER_LINEAR);

    out.create(image.size(), image.type());
    const double scale = double(model.rows) / image.rows;
    const int samples = image.cols * channels;
    cv::parallel_for_(cv::Range(0, image.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const double at = std::clamp((y + 0.5) * scale - 0.5, 0.0, double(model.rows - 1));
            const int y0 = int(at);
            const int y1 = std::min(y0 + 1, model.rows - 1);
            // Weights of the two model rows, summing to 255, as multipliers of a high-half product.
            const uint16_t w1 = uint16_t(std::lround((at - y0) * 255.0) << 8);
            const uint16_t w0 = uint16_t((255 << 8) - w1);
            const uint16_t* a = wide.ptr<uint16_t>(y0);
            const uint16_t* b = wide.ptr<uint16_t>(y1);
            const uchar* in = image.ptr<uchar>(y);
            uchar* o = out.ptr<uchar>(y);
            // Sixteen-bit arithmetic throughout, which the compiler turns
            // into wide vector operations; the count is a local so that writes
            // through o cannot change it.
            const int count = samples;
            for (int i = 0; i < count; ++i) {
                const uint16_t g = uint16_t(highHalf(a[i], w0) + highHalf(b[i], w1));
                const uint16_t v = highHalf(uint16_t(in[i] << 8), g);
                o[i] = uchar(v < 255 ? v : 255);
            }
        }
    });
}

} // namespace imvara
