/*
 * Draws a text watermark onto a copy of an image. drawWatermark checks the UTF-8 and picks a font
 * through faceFor: the given file first, then an installed font covering the text, then DejaVu
 * Sans. It renders the text white on a black canvas padded by half the font height and places that
 * canvas with placement. The style colour is then blended into the copy, using the canvas as
 * per-pixel coverage scaled by the opacity.
 */
#include "imvara/watermarker.h"

#include "imvara/fontlocator.h"

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>

#include <QtGlobal>

#include <algorithm>
#include <cstdio>

namespace imvara {

namespace {

// The default height is the shorter image side divided by kHeightDivisor, but never below
// kMinHeight. A 2000 x 3000 image gets 80 pixels; a 200 x 200 one gets 12 instead of 8.
constexpr int kHeightDivisor = 25;
constexpr int kMinHeight = 12;

// A path that cannot be opened fails quietly here. A file that opens but does not load is warned
// about in loadFace.
bool readable(const std::string& file)
{
    if (file.empty())
        return false;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Every engine is made for one call: the library keeps no state between calls,
// so threads never share one.
cv::Ptr<cv::freetype::FreeType2> loadFace(const std::string& file, int index)
{
    if (!readable(file))
        return {};
    cv::Ptr<cv::freetype::FreeType2> engine = cv::freetype::createFreeType2();
    try {
        engine->loadFontData(file, index);
    } catch (const cv::Exception&) {
        qWarning("font %s does not load", file.c_str());
        return {};
    }
    return engine;
}

cv::Ptr<cv::freetype::FreeType2> faceFor(const std::string& text, const std::string& fontFile)
{
    // An explicit font file is tried as its first face only.
    if (auto engine = loadFace(fontFile, 0))
        return engine;
    FontFace face;
    if (findFontCovering(text, face)) {
        if (auto engine = loadFace(face.file, face.index))
            return engine;
    }
    if (findFontFamily("DejaVu Sans", face))
        return loadFace(face.file, face.index);
    return {};
}

// The lead byte gives the sequence length (1 to 4 bytes), and each following byte must match
// 10xxxxxx. Bad input makes drawWatermark return an empty image.
bool isValidUtf8(const std::string& text)
{
    size_t k = 0;
    while (k < text.size()) {
        const auto lead = static_cast<unsigned char>(text[k]);
        // A lead byte of 0xC3 shifted right by 5 is 6, which gives a two-byte sequence.
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || k + size_t(length) > text.size())
            return false;
        for (int i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[k + size_t(i)]) & 0xC0) != 0x80)
                return false;
        }
        k += size_t(length);
    }
    return true;
}

// Returns the mark's top-left corner. margin insets it from the edges it hugs, and Centre ignores
// margin. Any value not listed ends in the BottomRight return: a 1000 x 800 image, a 200 x 50 mark
// and margin 0 give (800, 750).
cv::Point placement(const cv::Size& image, const cv::Size& mark, int margin, int position)
{
    const int right = image.width - mark.width - margin;
    const int bottom = image.height - mark.height - margin;
    switch (WatermarkPosition(position)) {
    case WatermarkPosition::BottomLeft:
        return {margin, bottom};
    case WatermarkPosition::TopLeft:
        return {margin, margin};
    case WatermarkPosition::TopRight:
        return {right, margin};
    case WatermarkPosition::Centre:
        return {(image.width - mark.width) / 2, (image.height - mark.height) / 2};
    case WatermarkPosition::BottomRight:
        break;
    }
    return {right, bottom};
}

} // namespace

cv::Mat drawWatermark(const cv::Mat& image, const std::string& text, const WatermarkStyle& style)
{
    if (!isValidUtf8(text))
        return {};
    // A grey colour can be blended into a grey image directly. Only a coloured mark on a grey
    // image needs the copy converted to three channels.
    const bool greyColour = style.colour[0] == style.colour[1] && style.colour[1] == style.colour[2];
    cv::Mat out;
    if (image.channels() == 1 && !greyColour)
        cv::cvtColor(image, out, cv::COLOR_GRAY2BGR);
    else
        out = image.clone();
    // Empty or whitespace-only text returns the unchanged copy before any font is looked up.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return out;

    cv::Ptr<cv::freetype::FreeType2> engine = faceFor(text, style.fontFile);
    // When no font loads, the result is empty, just as for invalid UTF-8.
    if (!engine)
        return {};
    // A positive fontHeight is used as given.
    const int height = style.fontHeight > 0
                           ? style.fontHeight
                           : std::max(kMinHeight, std::min(image.cols, image.rows) / kHeightDivisor);

    // The glyphs are drawn white on black first, so their anti-aliased
    // coverage can blend the colour in at any transparency and channel count.
    int baseline = 0;
    const cv::Size textSize = engine->getTextSize(text, height, -1, &baseline);
    const int pad = height / 2;
    // The text's baseline sits at pad + textSize.height, so the baseline rows below it leave room
    // for descenders, with pad on every side.
    cv::Mat canvas = cv::Mat::zeros(textSize.height + baseline + 2 * pad, textSize.width + 2 * pad, CV_8UC3);
    engine->putText(canvas, text, cv::Point(pad, pad + textSize.height), height, cv::Scalar::all(255), -1,
                    cv::LINE_AA, true);
    cv::Mat coverage;
    // Drawing white on black makes all three channels equal, so channel 0 alone is the coverage.
    cv::extractChannel(canvas, coverage, 0);

    // The canvas's padding is the margin between the text and the image edges.
    const cv::Point origin = placement(out.size(), coverage.size(), 0, style.position);
    // The intersection clips a mark larger than the image, such as a centred one with a negative
    // origin. target - origin then picks the matching part of the canvas.
    const cv::Rect target = cv::Rect(origin, coverage.size()) & cv::Rect(0, 0, out.cols, out.rows);
    if (target.empty())
        return out;
    const cv::Mat cover = coverage(target - origin);
    // A transparency of 0.25 gives an opacity of 0.75; values outside 0 to 1 are clamped first.
    const double opacity = 1.0 - std::clamp(style.transparency, 0.0, 1.0);
    const int channels = out.channels();
    double colour[3] = {style.colour[0], style.colour[1], style.colour[2]};
    // For a grey image the colour is reduced to luma, with the weights in blue, green, red order.
    if (channels == 1)
        colour[0] = 0.114 * colour[0] + 0.587 * colour[1] + 0.299 * colour[2];
    for (int y = 0; y < target.height; ++y) {
        const uchar* a = cover.ptr<uchar>(y);
        uchar* pixel = out.ptr<uchar>(target.y + y) + target.x * channels;
        for (int x = 0; x < target.width; ++x, pixel += channels) {
            // Pixels with no coverage are left exactly as they were.
            if (!a[x])
                continue;
            // With full coverage and opacity 0.75 the weight is 0.75, so a pixel of 200 under
            // colour 0 becomes 50.
            const double weight = opacity * a[x] / 255.0;
            for (int c = 0; c < channels; ++c)
                pixel[c] = cv::saturate_cast<uchar>(pixel[c] * (1.0 - weight) + colour[c] * weight);
        }
    }
    return out;
}

} // namespace imvara
