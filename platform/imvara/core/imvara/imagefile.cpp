#include "imvara/imagefile.h"

#include "imvara/atomicfile.h"
#include "imvara/bmpfile.h"
#include "imvara/jpegfile.h"
#include "imvara/pngfile.h"
#include "imvara/tiffreader.h"
#include "imvara/tiffwriter.h"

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
// A header that claims more is refused before its reader allocates the pixels.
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
    // The file header and the smallest, core, header.
    if (startsWith("BM", 2) && bytes.size() >= 26)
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

// Every signature and smallest header that formatOfContent looks at lies within this many first bytes.
constexpr std::streamsize kHeadBytes = 32;

// The file's bytes, read in full only once its first bytes name a format a reader here decodes: a
// document or anything else of unknown content costs a look at its head, whatever its size.
bool readPictureFile(const std::string& path, std::vector<uint8_t>& bytes, Format& format)
{
    format = Format::Unknown;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    in.seekg(0);
    bytes.resize(size_t(kHeadBytes));
    in.read(reinterpret_cast<char*>(bytes.data()), kHeadBytes);
    bytes.resize(size_t(in.gcount()));
    if (in.bad())
        return false;
    format = formatOfContent(bytes);
    // A file no longer than its head has been read whole already.
    if (format == Format::Unknown || !in)
        return true;
    if (size < 0) {
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    }
    // The rest in one go where the size is known; a byte at a time took seconds for tens of megabytes.
    const std::streamsize head = std::streamsize(bytes.size());
    const std::streamsize rest = std::max<std::streamsize>(0, std::streamsize(size) - head);
    bytes.resize(size_t(head + rest));
    in.read(reinterpret_cast<char*>(bytes.data() + head), rest);
    return in.gcount() == rest;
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

cv::Mat greyOrColour(const cv::Mat& image)
{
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

cv::Mat loadImageFile(const std::string& path, FileDensity* density)
{
    if (density)
        *density = {};
    std::vector<uint8_t> bytes;
    Format format = Format::Unknown;
    if (!readPictureFile(path, bytes, format))
        return {};
    if (format == Format::Unknown) {
        qWarning("%s is not a JPEG, PNG, BMP or TIFF file", path.c_str());
        return {};
    }
    // Every reader refuses a picture of more pixels than the limit from its header, before it
    // allocates them.
    cv::Mat image;
    switch (format) {
    case Format::Jpeg:
        image = readJpeg(bytes, kMaxPixels);
        break;
    case Format::Png:
        image = greyOrColour(readPng(bytes, kMaxPixels));
        break;
    case Format::Bmp:
        image = greyOrColour(readBmp(bytes, kMaxPixels));
        break;
    case Format::Tiff:
        image = readTiff(bytes, kMaxPixels);
        break;
    case Format::Unknown:
        break;
    }
    if (image.empty()) {
        qWarning("%s does not decode", path.c_str());
        return image;
    }
    if (density) {
        switch (format) {
        case Format::Jpeg:
            *density = jpegDensity(bytes);
            break;
        case Format::Png:
            *density = pngDensity(bytes);
            break;
        case Format::Bmp:
            *density = bmpDensity(bytes);
            break;
        case Format::Tiff:
            *density = tiffDensity(bytes);
            break;
        case Format::Unknown:
            break;
        }
    }
    return image;
}

bool saveImageFile(const std::string& path, const cv::Mat& image, int xdpi, int ydpi, int quality,
                   bool overwrite)
{
    if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3))
        return false;
    const bool density = xdpi > 0 && ydpi > 0;
    const int x = density ? xdpi : 0;
    const int y = density ? ydpi : 0;
    std::vector<uint8_t> bytes;
    bool encoded = false;
    switch (formatOfSuffix(path)) {
    case Format::Jpeg:
        encoded = writeJpeg(image, quality >= 1 && quality <= 100 ? quality : kDefaultQuality, x, y, bytes);
        break;
    case Format::Png:
        encoded = writePng(image, x, y, bytes);
        break;
    case Format::Bmp:
        encoded = writeBmp(image, x, y, bytes);
        break;
    case Format::Tiff:
        encoded = writeTiff(image, x, y, bytes);
        break;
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
