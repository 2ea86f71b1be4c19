/*
 * Builds, for one format and size, the frames the emulated camera hands out: a fixed RGB scene (a
 * light sheet with three coloured squares and grey text-like lines on a brown ground) encoded
 * either as camera-style motion JPEG or as packed YUYV. The constructor keeps the clean encoding
 * and a garbled copy whose second half is overwritten with xorshift noise. frame() then chooses by
 * sequence number: frame 0 is the clean data cut to half its length, frame 1 is the garbled copy
 * with its flag set, and every later frame is the full clean image.
 */
#include "framesource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <linux/videodev2.h>

namespace v4l2emu {

namespace {

// The quality of a typical camera's motion JPEG.
constexpr int kJpegQuality = 85;

struct Rgb
{
    uint8_t r, g, b;
};

void fill(std::vector<uint8_t>& rgb, uint32_t width, uint32_t height, double x0, double y0, double x1,
          double y1, Rgb colour)
{
    // Maps a fraction of the image to a pixel index, clamped to the size; for width 640, 0.26
    // gives column 166.
    const auto column = [&](double f) { return std::min<uint32_t>(width, uint32_t(f * width)); };
    const auto row = [&](double f) { return std::min<uint32_t>(height, uint32_t(f * height)); };
    // Rectangles are half-open and drawn in call order, so later fills overdraw earlier ones.
    for (uint32_t y = row(y0); y < row(y1); ++y) {
        uint8_t* p = rgb.data() + (std::size_t(y) * width + column(x0)) * 3;
        for (uint32_t x = column(x0); x < column(x1); ++x, p += 3) {
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
}

// The encoder is given only sizes the camera offers: any libjpeg error is a
// fault of this fixture, and the test run must stop at it.
void encoderError(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, message);
    std::fprintf(stderr, "v4l2emu: JPEG encoding failed: %s\n", message);
    std::abort();
}

// Camera motion JPEG: 4:2:2 chroma, no JFIF header and no Huffman tables
// (the decoder must use the standard ones), as many USB cameras send it.
std::vector<uint8_t> motionJpeg(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    err.error_exit = encoderError;
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
    cinfo.write_JFIF_header = FALSE;
    // jpeg_set_defaults samples luma 2x2; 2x1 against the chroma's 1x1 makes the output 4:2:2.
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // JSAMPROW is a non-const pointer, but libjpeg only reads the scanline.
        JSAMPROW row = const_cast<uint8_t*>(rgb.data() + std::size_t(cinfo.next_scanline) * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    // Copy every segment before the scan but the Huffman tables (0xFFC4).
    std::vector<uint8_t> jpeg{out[0], out[1]};
    std::size_t at = 2;
    // A segment's two-byte length counts itself but not its marker, hence the added 2. The walk
    // stops at the start of scan (0xDA), and the remainder is copied whole below.
    while (at + 4 <= outSize && out[at] == 0xFF && out[at + 1] != 0xDA) {
        const std::size_t length = 2 + (std::size_t(out[at + 2]) << 8 | out[at + 3]);
        if (out[at + 1] != 0xC4)
            jpeg.insert(jpeg.end(), out + at, out + at + length);
        at += length;
    }
    jpeg.insert(jpeg.end(), out + at, out + outSize);
    std::free(out);
    return jpeg;
}

uint8_t clampByte(int value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

// Packed 4:2:2 with the BT.601 video-range matrix of USB cameras; each pair
// of pixels shares the chroma of their mean.
std::vector<uint8_t> yuyv(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> packed(std::size_t(width) * height * 2);
    // Integer BT.601 video range: white (255, 255, 255) gives (56100 + 128) >> 8 = 219, plus 16 =
    // 235.
    const auto luma = [](const uint8_t* p) { return ((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) >> 8) + 16; };
    const uint8_t* in = rgb.data();
    uint8_t* out = packed.data();
    // Each step converts two adjacent RGB pixels (6 bytes) into one 4-byte Y0 U Y1 V group.
    for (std::size_t pair = 0; pair < std::size_t(width) * height / 2; ++pair, in += 6, out += 4) {
        const int r = (in[0] + in[3] + 1) / 2;
        const int g = (in[1] + in[4] + 1) / 2;
        const int b = (in[2] + in[5] + 1) / 2;
        out[0] = clampByte(luma(in));
        out[1] = clampByte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
        out[2] = clampByte(luma(in + 3));
        out[3] = clampByte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
    return packed;
}

} // namespace

std::vector<uint8_t> FrameSource::scene(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgb(std::size_t(width) * height * 3);
    fill(rgb, width, height, 0, 0, 1, 1, {150, 100, 60});
    fill(rgb, width, height, 0.2, 0.1, 0.8, 0.9, {235, 235, 230});
    fill(rgb, width, height, 0.26, 0.2, 0.38, 0.36, {220, 30, 30});
    fill(rgb, width, height, 0.44, 0.2, 0.56, 0.36, {30, 180, 60});
    fill(rgb, width, height, 0.62, 0.2, 0.74, 0.36, {30, 60, 220});
    for (int line = 0; line < 7; ++line) {
        const double y = 0.45 + 0.05 * line;
        fill(rgb, width, height, 0.26, y, 0.74 - 0.03 * (line % 3), y + 0.015, {40, 40, 40});
    }
    return rgb;
}

FrameSource::FrameSource(uint32_t fourcc, uint32_t width, uint32_t height)
    : m_fourcc(fourcc), m_width(width), m_height(height)
{
    const std::vector<uint8_t> rgb = scene(width, height);
    m_clean = fourcc == V4L2_PIX_FMT_MJPEG ? motionJpeg(rgb, width, height) : yuyv(rgb, width, height);
    m_garbled = m_clean;
    // A fixed seed makes the garbled bytes identical on every run.
    uint32_t noise = 0x2545F491u;
    // The first half stays intact, so headers and the start of the data still parse before the
    // noise begins.
    for (std::size_t i = m_garbled.size() / 2; i < m_garbled.size(); ++i) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        m_garbled[i] = uint8_t(noise);
    }
}

FrameSource::Frame FrameSource::frame(uint32_t sequence) const
{
    // A clean frame with only half its bytes, as from a cut-off transfer.
    if (sequence == 0)
        return {m_clean.data(), m_clean.size() / 2, false};
    if (sequence == 1)
        return {m_garbled.data(), m_garbled.size(), true};
    return {m_clean.data(), m_clean.size(), false};
}

} // namespace v4l2emu
