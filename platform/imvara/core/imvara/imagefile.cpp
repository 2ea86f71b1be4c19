#include "imvara/imagefile.h"

#include "imvara/atomicfile.h"
#include "imvara/densitytags.h"
#include "imvara/imageheader.h"
#include "imvara/pngchunks.h"
#include "imvara/tiffreader.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace imvara {

namespace {

constexpr int kDefaultQuality = 80;
// The codecs' own limit: a header that claims more is refused before its decoder allocates the pixels.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

enum class Format
{
    Unknown,
    Jpeg,
    Png,
    Bmp,
    Tiff
};

Format formatOfContent(const std::vector<uint8_t>& bytes)
{
    auto startsWith = [&](const char* magic, size_t length) {
        return bytes.size() >= length && std::memcmp(bytes.data(), magic, length) == 0;
    };
    if (startsWith("\xFF\xD8\xFF", 3))
        return Format::Jpeg;
    if (startsWith("\x89PNG\r\n\x1A\n", 8))
        return Format::Png;
    if (startsWith("BM", 2) && bytes.size() >= 54)
        return Format::Bmp;
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4) || startsWith("II+\0", 4) || startsWith("MM\0+", 4))
        return Format::Tiff;
    return Format::Unknown;
}

Format formatOfSuffix(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return Format::Unknown;
    std::string suffix = path.substr(dot + 1);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (suffix == "jpg" || suffix == "jpeg")
        return Format::Jpeg;
    if (suffix == "png")
        return Format::Png;
    if (suffix == "bmp")
        return Format::Bmp;
    if (suffix == "tif" || suffix == "tiff")
        return Format::Tiff;
    return Format::Unknown;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Puts an 8-bit image with an alpha channel (grey and alpha, or blue, green, red and alpha) on white
// paper, the way a viewer shows it: colour x alpha / 255 + (255 - alpha), in 8-bit arithmetic. The
// work goes a row at a time into the result, so the peak is the decoded image, its colour part and
// a few rows.
cv::Mat onWhite(const cv::Mat& image)
{
    CV_Assert(image.depth() == CV_8U && (image.channels() == 2 || image.channels() == 4));
    const int colours = image.channels() - 1;
    const int type = CV_MAKETYPE(CV_8U, colours);
    cv::Mat out(image.size(), type);
    cv::Mat colour(1, image.cols, type);
    cv::Mat alpha(1, image.cols, CV_8UC1);
    cv::Mat weight;
    cv::Mat paper;
    const std::vector<int> split =
        colours == 3 ? std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3} : std::vector<int>{0, 0, 1, 1};
    for (int y = 0; y < image.rows; ++y) {
        const cv::Mat row = image.row(y);
        cv::Mat parts[] = {colour, alpha};
        cv::mixChannels(&row, 1, parts, 2, split.data(), split.size() / 2);
        if (colours == 3)
            cv::cvtColor(alpha, weight, cv::COLOR_GRAY2BGR);
        else
            weight = alpha;
        cv::Mat target = out.row(y);
        cv::multiply(colour, weight, target, 1.0 / 255.0);
        cv::subtract(cv::Scalar::all(255), weight, paper);
        cv::add(target, paper, target);
    }
    return out;
}

cv::Mat toEightBitGreyOrColour(cv::Mat image)
{
    // A decoder that fails may still hand back an empty image of the type it meant to fill.
    if (image.empty() || image.dims != 2)
        return {};
    if (image.depth() == CV_16U)
        image.convertTo(image, CV_8U, 1.0 / 257.0);
    if (image.depth() != CV_8U)
        return {};
    switch (image.channels()) {
    case 1:
    case 3:
        return image;
    case 2:
    case 4:
        return onWhite(image);
    default:
        return {};
    }
}

bool headerWithinLimit(const std::vector<uint8_t>& bytes, Format format)
{
    uint64_t width = 0;
    uint64_t height = 0;
    bool known = false;
    switch (format) {
    case Format::Jpeg:
        known = jpegHeaderSize(bytes, width, height);
        break;
    case Format::Png:
        known = pngHeaderSize(bytes, width, height);
        break;
    case Format::Bmp:
        known = bmpHeaderSize(bytes, width, height);
        break;
    case Format::Tiff:
    case Format::Unknown:
        return false;
    }
    if (!known)
        return false;
    if (width * height > kMaxPixels) {
        qWarning("a picture of %llu x %llu pixels is refused", static_cast<unsigned long long>(width),
                 static_cast<unsigned long long>(height));
        return false;
    }
    return true;
}

} // namespace

cv::Mat loadImageFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes))
        return {};
    const Format format = formatOfContent(bytes);
    if (format == Format::Unknown) {
        qWarning("%s is not a JPEG, PNG, BMP or TIFF file", path.c_str());
        return {};
    }
    cv::Mat image;
    if (format == Format::Tiff) {
        // libtiff itself reads every layout, tiles included, and checks the size before it allocates.
        image = readTiff(bytes, kMaxPixels);
    } else if (headerWithinLimit(bytes, format)) {
        // JPEG and BMP carry no transparency; decoding them as they are lets a
        // JPEG's orientation be applied. PNG is read whole so that
        // transparency can be put on white rather than dropped.
        if (format == Format::Png)
            image = toEightBitGreyOrColour(cv::imdecode(pngPixelChunks(bytes), cv::IMREAD_UNCHANGED));
        else
            image = toEightBitGreyOrColour(cv::imdecode(bytes, cv::IMREAD_ANYCOLOR));
    }
    if (image.empty())
        qWarning("%s does not decode", path.c_str());
    return image;
}

bool saveImageFile(const std::string& path, const cv::Mat& image, int xdpi, int ydpi, int quality,
                   bool overwrite)
{
    if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3))
        return false;
    const Format format = formatOfSuffix(path);
    const bool density = xdpi > 0 && ydpi > 0;
    std::vector<uint8_t> bytes;
    bool encoded = false;
    switch (format) {
    case Format::Jpeg: {
        const int q = quality >= 1 && quality <= 100 ? quality : kDefaultQuality;
        encoded = cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, q}) &&
                  (!density || setJpegDensity(bytes, xdpi, ydpi));
        break;
    }
    case Format::Png:
        encoded = cv::imencode(".png", image, bytes) && (!density || setPngDensity(bytes, xdpi, ydpi));
        break;
    case Format::Bmp:
        encoded = cv::imencode(".bmp", image, bytes) && (!density || setBmpDensity(bytes, xdpi, ydpi));
        break;
    case Format::Tiff: {
        std::vector<int> parameters;
        if (density)
            parameters = {cv::IMWRITE_TIFF_RESUNIT, 2,   cv::IMWRITE_TIFF_XDPI, xdpi,
                          cv::IMWRITE_TIFF_YDPI,    ydpi};
        encoded = cv::imencode(".tif", image, bytes, parameters);
        break;
    }
    case Format::Unknown:
        qWarning("%s names no format the library writes", path.c_str());
        return false;
    }
    if (!encoded) {
        qWarning("cannot encode %s", path.c_str());
        return false;
    }
    return writeFileAtomically(path, bytes, overwrite);
}

} // namespace imvara
