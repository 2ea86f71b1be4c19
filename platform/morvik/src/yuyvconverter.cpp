/*
 * Converts between RGB and packed YUYV, where each pixel pair is stored as Y0, U, Y1, V and the
 * two pixels share one U and one V. toRgb walks the rows by the given stride, and fromRgb writes
 * rows with no padding. Both use integer arithmetic, with results clamped to bytes.
 */
#include "yuyvconverter.h"

#include <algorithm>

namespace morvik {

namespace {

inline uint8_t clampByte(int value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

// Fixed point with 8 fractional bits.
inline void pixelFromYuv(int y, int u, int v, uint8_t* out)
{
    // Luma 16 with neutral chroma gives (0 + 128) >> 8 = 0, which is black; luma 235 gives (65262
    // + 128) >> 8 = 255, which is white.
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    out[0] = clampByte((c + 409 * e + 128) >> 8);
    out[1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = clampByte((c + 516 * d + 128) >> 8);
}

inline int lumaOf(const uint8_t* p)
{
    // White gives (56100 + 128) >> 8 + 16 = 235 and black gives 16, the range that pixelFromYuv
    // maps back to 0 and 255.
    return ((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) >> 8) + 16;
}

} // namespace

cv::Mat YuyvConverter::toRgb(const uint8_t* data, std::size_t size, int w, int h, std::size_t bytesPerLine)
{
    // The last row needs only w * 2 bytes, not a full stride: 640x480 at 1280 bytes per line needs
    // 614400 bytes.
    if (!data || w < 2 || w % 2 != 0 || h < 1 || bytesPerLine < std::size_t(w) * 2 ||
        size < bytesPerLine * std::size_t(h - 1) + std::size_t(w) * 2)
        return cv::Mat();
    cv::Mat rgb(h, w, CV_8UC3);
    for (int row = 0; row < h; ++row) {
        const uint8_t* in = data + std::size_t(row) * bytesPerLine;
        uint8_t* out = rgb.ptr<uint8_t>(row);
        for (int x = 0; x < w; x += 2, in += 4, out += 6) {
            pixelFromYuv(in[0], in[1], in[3], out);
            pixelFromYuv(in[2], in[1], in[3], out + 3);
        }
    }
    return rgb;
}

std::vector<uint8_t> YuyvConverter::fromRgb(const cv::Mat& rgb)
{
    std::vector<uint8_t> packed;
    if (rgb.empty() || rgb.type() != CV_8UC3 || rgb.cols % 2 != 0)
        return packed;
    packed.resize(std::size_t(rgb.cols) * 2 * std::size_t(rgb.rows));
    uint8_t* out = packed.data();
    for (int row = 0; row < rgb.rows; ++row) {
        const uint8_t* in = rgb.ptr<uint8_t>(row);
        for (int x = 0; x < rgb.cols; x += 2, in += 6, out += 4) {
            // The pair shares one chroma sample, taken from the mean of both pixels.
            const int r = (in[0] + in[3] + 1) / 2;
            const int g = (in[1] + in[4] + 1) / 2;
            const int b = (in[2] + in[5] + 1) / 2;
            out[0] = clampByte(lumaOf(in));
            out[1] = clampByte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            out[2] = clampByte(lumaOf(in + 3));
            out[3] = clampByte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
    return packed;
}

} // namespace morvik
