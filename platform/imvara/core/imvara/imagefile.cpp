#include "imvara/imagefile.h"

#include "imvara/atomicfile.h"
#include "imvara/densitytags.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace imvara {

namespace {

constexpr int kDefaultQuality = 80;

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

// Puts an image with an alpha channel on white paper, the way a viewer shows it.
cv::Mat onWhite(const cv::Mat& image)
{
    std::vector<cv::Mat> planes;
    cv::split(image, planes);
    cv::Mat alpha;
    planes.back().convertTo(alpha, CV_32F, 1.0 / 255.0);
    planes.pop_back();
    cv::Mat colour;
    cv::merge(planes, colour);
    colour.convertTo(colour, CV_32F);
    cv::Mat weight;
    cv::merge(std::vector<cv::Mat>(planes.size(), alpha), weight);
    const cv::Mat white(colour.size(), colour.type(), cv::Scalar::all(255.0));
    const cv::Mat blended = white + (colour - white).mul(weight);
    cv::Mat out;
    blended.convertTo(out, CV_8U);
    return out;
}

cv::Mat toEightBitGreyOrColour(cv::Mat image)
{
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
    // JPEG and BMP carry no transparency; decoding them as they are lets a
    // JPEG's orientation be applied. PNG and TIFF are read whole so that
    // transparency can be put on white rather than dropped.
    const int flags =
        (format == Format::Jpeg || format == Format::Bmp) ? cv::IMREAD_ANYCOLOR : cv::IMREAD_UNCHANGED;
    cv::Mat image = toEightBitGreyOrColour(cv::imdecode(bytes, flags));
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
