#include "imvara/bmpfile.h"

#include "imvara/densitytags.h"

#include <opencv2/imgproc.hpp>

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <limits>

namespace imvara {

namespace {

constexpr size_t kFileHeader = 14;
constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kInfoHeader = 40;
// The first header with an alpha mask after the colour masks.
constexpr uint32_t kV3Header = 56;
// The second OS/2 header, whose compression codes from 3 on mean other things than Windows' ones.
constexpr uint32_t kOs2Header = 64;

enum class BmpCompression : uint32_t
{
    None = 0,
    Rle8 = 1,
    Rle4 = 2,
    BitFields = 3,
    AlphaBitFields = 6
};

uint32_t le16(const std::vector<uint8_t>& b, size_t i)
{
    return uint32_t(b[i + 1]) << 8 | b[i];
}

uint32_t le32(const std::vector<uint8_t>& b, size_t i)
{
    return le16(b, i + 2) << 16 | le16(b, i);
}

// One colour channel of a 16- or 32-bit pixel: where its mask sits, scaled to 8 bits.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maximum = 0;

    explicit Channel(uint32_t m) : mask(m)
    {
        if (mask == 0)
            return;
        while (!((mask >> shift) & 1))
            ++shift;
        maximum = mask >> shift;
    }
    uint8_t of(uint32_t pixel) const
    {
        if (maximum == 0)
            return 0;
        const uint32_t value = (pixel & mask) >> shift;
        return uint8_t((uint64_t(value) * 255 + maximum / 2) / maximum);
    }
};

struct BmpLayout
{
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    BmpCompression compression = BmpCompression::None;
    size_t dataAt = 0;
    std::array<cv::Vec3b, 256> palette{};
    bool greyPalette = true;
    std::array<uint32_t, 3> masks{}; // red, green, blue
    // The alpha mask that a header with bit fields states (the V3 and later headers, or the alpha bit
    // fields compression); 0 for none.
    uint32_t alphaMask = 0;
};

// Writers that store fewer colours than the header says are common: the palette ends where the
// pixels begin, and indices past it are black.
bool readPalette(const std::vector<uint8_t>& bytes, size_t at, size_t entrySize, uint32_t used,
                 BmpLayout& layout)
{
    const uint32_t most = 1u << layout.bitsPerPixel;
    const size_t end = std::min(layout.dataAt, bytes.size());
    const size_t stored = end > at ? (end - at) / entrySize : 0;
    const uint32_t count = uint32_t(std::min<size_t>(used == 0 || used > most ? most : used, stored));
    if (count == 0)
        return false;
    for (uint32_t k = 0; k < count; ++k) {
        const size_t entry = at + k * entrySize;
        layout.palette[k] = cv::Vec3b(bytes[entry], bytes[entry + 1], bytes[entry + 2]);
        layout.greyPalette =
            layout.greyPalette && bytes[entry] == bytes[entry + 1] && bytes[entry + 1] == bytes[entry + 2];
    }
    return true;
}

bool readLayout(const std::vector<uint8_t>& bytes, uint64_t maxPixels, BmpLayout& layout)
{
    if (bytes.size() < kFileHeader + kCoreHeader || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    layout.dataAt = le32(bytes, 10);
    const uint32_t infoSize = le32(bytes, 14);
    int64_t width = 0;
    int64_t height = 0;
    uint32_t used = 0;
    size_t entrySize = 4;
    if (infoSize == kCoreHeader) {
        width = le16(bytes, 18);
        height = le16(bytes, 20);
        layout.bitsPerPixel = int(le16(bytes, 24));
        entrySize = 3;
    } else if (infoSize >= kInfoHeader && infoSize <= bytes.size() - kFileHeader) {
        width = int32_t(le32(bytes, 18));
        height = int32_t(le32(bytes, 22));
        layout.bitsPerPixel = int(le16(bytes, 28));
        const uint32_t compression = le32(bytes, 30);
        if (infoSize == kOs2Header && compression > uint32_t(BmpCompression::Rle4))
            return false;
        layout.compression = BmpCompression(compression);
        used = le32(bytes, 46);
    } else {
        return false;
    }
    if (height < 0) {
        layout.topDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0)
        return false;
    if (uint64_t(width) * uint64_t(height) > maxPixels) {
        qWarning("a BMP of %lld x %lld pixels is refused", static_cast<long long>(width),
                 static_cast<long long>(height));
        return false;
    }
    layout.width = int(width);
    layout.height = int(height);
    const int bits = layout.bitsPerPixel;
    size_t paletteAt = kFileHeader + infoSize;
    switch (layout.compression) {
    case BmpCompression::None:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return false;
        break;
    case BmpCompression::Rle8:
    case BmpCompression::Rle4:
        // Run-length coded pictures are stored bottom up only.
        if (bits != (layout.compression == BmpCompression::Rle8 ? 8 : 4) || layout.topDown)
            return false;
        break;
    case BmpCompression::BitFields:
    case BmpCompression::AlphaBitFields: {
        if (bits != 16 && bits != 32)
            return false;
        // The masks follow the info header, or are its own fields in the later headers: at 54 either way.
        const size_t masksAt = kFileHeader + kInfoHeader;
        if (bytes.size() < masksAt + 12)
            return false;
        layout.masks = {le32(bytes, masksAt), le32(bytes, masksAt + 4), le32(bytes, masksAt + 8)};
        if ((infoSize >= kV3Header || layout.compression == BmpCompression::AlphaBitFields) &&
            bytes.size() >= masksAt + 16)
            layout.alphaMask = le32(bytes, masksAt + 12);
        break;
    }
    default:
        return false;
    }
    if (layout.compression == BmpCompression::None) {
        if (bits == 16)
            layout.masks = {0x7C00, 0x03E0, 0x001F};
        else if (bits == 32)
            layout.masks = {0xFF0000, 0xFF00, 0xFF};
    }
    // The pixels follow the headers (and the masks that the info header puts after itself); an offset
    // inside them would read header bytes as pixels.
    size_t headersEnd = kFileHeader + infoSize;
    if (layout.compression == BmpCompression::BitFields)
        headersEnd = std::max(headersEnd, kFileHeader + kInfoHeader + 12);
    if (layout.compression == BmpCompression::AlphaBitFields)
        headersEnd = std::max(headersEnd, kFileHeader + kInfoHeader + 16);
    if (layout.dataAt < headersEnd)
        return false;
    if (bits <= 8 && !readPalette(bytes, paletteAt, entrySize, used, layout))
        return false;
    layout.greyPalette = layout.greyPalette && bits <= 8;
    return layout.dataAt < bytes.size();
}

// Where picture row y is stored; rows are counted from the top.
int storedRow(const BmpLayout& layout, int y)
{
    return layout.topDown ? y : layout.height - 1 - y;
}

void putIndex(const BmpLayout& layout, cv::Mat& image, int y, int x, uint32_t index)
{
    const cv::Vec3b& colour = layout.palette[index & 0xFF];
    if (image.channels() == 1)
        image.at<uint8_t>(y, x) = colour[0];
    else
        image.at<cv::Vec3b>(y, x) = colour;
}

cv::Mat readPlainRows(const std::vector<uint8_t>& bytes, const BmpLayout& layout)
{
    const uint64_t stride = (uint64_t(layout.width) * uint64_t(layout.bitsPerPixel) + 31) / 32 * 4;
    if (stride * uint64_t(layout.height) > bytes.size() - layout.dataAt) {
        qWarning("a BMP cut short");
        return {};
    }
    const int bits = layout.bitsPerPixel;
    const bool withAlpha = bits == 32 && layout.alphaMask != 0;
    cv::Mat image(layout.height, layout.width, withAlpha ? CV_8UC4 : layout.greyPalette ? CV_8UC1 : CV_8UC3);
    const Channel red(layout.masks[0]);
    const Channel green(layout.masks[1]);
    const Channel blue(layout.masks[2]);
    const Channel alpha(layout.alphaMask);
    bool anyAlpha = false;
    for (int y = 0; y < layout.height; ++y) {
        const uint8_t* row = bytes.data() + layout.dataAt + stride * uint64_t(storedRow(layout, y));
        for (int x = 0; x < layout.width; ++x) {
            switch (bits) {
            case 1:
                putIndex(layout, image, y, x, (row[x / 8] >> (7 - x % 8)) & 1);
                break;
            case 4:
                putIndex(layout, image, y, x, x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
                break;
            case 8:
                putIndex(layout, image, y, x, row[x]);
                break;
            case 24:
                image.at<cv::Vec3b>(y, x) = cv::Vec3b(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
                break;
            default: {
                const uint8_t* p = row + size_t(x) * size_t(bits / 8);
                const uint32_t pixel = bits == 16 ? uint32_t(p[0]) | uint32_t(p[1]) << 8
                                                  : uint32_t(p[0]) | uint32_t(p[1]) << 8 |
                                                        uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                if (withAlpha) {
                    const uint8_t a = alpha.of(pixel);
                    anyAlpha = anyAlpha || a != 0;
                    image.at<cv::Vec4b>(y, x) = cv::Vec4b(blue.of(pixel), green.of(pixel), red.of(pixel), a);
                } else {
                    image.at<cv::Vec3b>(y, x) = cv::Vec3b(blue.of(pixel), green.of(pixel), red.of(pixel));
                }
                break;
            }
            }
        }
    }
    // Writers that state an alpha mask and leave every alpha at zero mean an opaque picture, as viewers
    // show it.
    if (withAlpha && !anyAlpha) {
        cv::Mat colour;
        cv::cvtColor(image, colour, cv::COLOR_BGRA2BGR);
        return colour;
    }
    return image;
}

// Runs of one palette index (or, in 4 bits, of two alternating ones), rows ended and skipped by
// escape codes; put(x, row, index) is told every pixel inside the picture, rows counted from the
// bottom. False when the data runs out before the end-of-picture code or the last row (a file cut
// short), when the end-of-picture code comes before the last row (the data cannot cover the picture
// its header claims), or when a move leaves the picture. Runs past the end of a row are cut there.
template <typename Put> bool walkRuns(const std::vector<uint8_t>& bytes, const BmpLayout& layout, Put&& put)
{
    const bool fourBits = layout.compression == BmpCompression::Rle4;
    size_t pos = layout.dataAt;
    // Both stay within the picture: x in 0..width, row in 0..height.
    int64_t x = 0;
    int64_t row = 0;
    while (row < layout.height) {
        if (bytes.size() - pos < 2)
            return false;
        const uint32_t count = bytes[pos];
        const uint32_t code = bytes[pos + 1];
        pos += 2;
        if (count > 0) {
            for (uint32_t k = 0; k < count && x < layout.width; ++k, ++x)
                put(int(x), int(row), fourBits ? (k % 2 ? code & 0x0F : code >> 4) : code);
        } else if (code == 0) {
            x = 0;
            ++row;
        } else if (code == 1) {
            return row == layout.height - 1;
        } else if (code == 2) {
            if (bytes.size() - pos < 2)
                return false;
            x += bytes[pos];
            row += bytes[pos + 1];
            pos += 2;
            if (x > layout.width || row >= layout.height)
                return false;
        } else {
            const size_t stored = fourBits ? (code + 1) / 2 : code;
            const size_t padded = stored + stored % 2;
            if (bytes.size() - pos < padded)
                return false;
            for (uint32_t k = 0; k < code && x < layout.width; ++k, ++x)
                put(int(x), int(row),
                    fourBits ? (k % 2 ? bytes[pos + k / 2] & 0x0F : bytes[pos + k / 2] >> 4)
                             : bytes[pos + k]);
            pos += padded;
        }
    }
    return true;
}

// The data is walked once without a picture, so that a file cut short is refused before the picture
// its header claims is allocated and filled.
cv::Mat readRunLengthRows(const std::vector<uint8_t>& bytes, const BmpLayout& layout)
{
    if (!walkRuns(bytes, layout, [](int, int, uint32_t) {})) {
        qWarning("a run-length coded BMP cut short");
        return {};
    }
    cv::Mat image(layout.height, layout.width, layout.greyPalette ? CV_8UC1 : CV_8UC3);
    image.setTo(image.channels() == 1 ? cv::Scalar(layout.palette[0][0]) : cv::Scalar(layout.palette[0]));
    walkRuns(bytes, layout, [&](int x, int row, uint32_t index) {
        putIndex(layout, image, storedRow(layout, row), x, index);
    });
    return image;
}

void putLe16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void putLe32(std::vector<uint8_t>& out, uint32_t value)
{
    putLe16(out, value & 0xFFFF);
    putLe16(out, value >> 16);
}

} // namespace

cv::Mat readBmp(const std::vector<uint8_t>& bytes, uint64_t maxPixels)
{
    BmpLayout layout;
    if (!readLayout(bytes, maxPixels, layout))
        return {};
    return layout.compression == BmpCompression::Rle8 || layout.compression == BmpCompression::Rle4
               ? readRunLengthRows(bytes, layout)
               : readPlainRows(bytes, layout);
}

bool writeBmp(const cv::Mat& image, int xdpi, int ydpi, std::vector<uint8_t>& bytes)
{
    if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3))
        return false;
    const bool grey = image.channels() == 1;
    const uint64_t rowBytes = uint64_t(image.cols) * uint64_t(image.channels());
    const uint64_t stride = (rowBytes + 3) / 4 * 4;
    const uint32_t paletteSize = grey ? 256 * 4 : 0;
    const uint64_t dataAt = kFileHeader + kInfoHeader + paletteSize;
    const uint64_t dataSize = stride * uint64_t(image.rows);
    if (dataAt + dataSize > std::numeric_limits<uint32_t>::max())
        return false;
    const bool density = xdpi > 0 && ydpi > 0;
    bytes.clear();
    bytes.reserve(size_t(dataAt + dataSize));
    bytes.push_back('B');
    bytes.push_back('M');
    putLe32(bytes, uint32_t(dataAt + dataSize));
    putLe32(bytes, 0);
    putLe32(bytes, uint32_t(dataAt));
    putLe32(bytes, kInfoHeader);
    putLe32(bytes, uint32_t(image.cols));
    putLe32(bytes, uint32_t(image.rows)); // bottom up
    putLe16(bytes, 1);                    // planes
    putLe16(bytes, grey ? 8 : 24);
    putLe32(bytes, uint32_t(BmpCompression::None));
    putLe32(bytes, uint32_t(dataSize));
    putLe32(bytes, density ? pixelsPerMetre(xdpi) : 0);
    putLe32(bytes, density ? pixelsPerMetre(ydpi) : 0);
    putLe32(bytes, grey ? 256 : 0);
    putLe32(bytes, 0);
    for (uint32_t k = 0; grey && k < 256; ++k)
        putLe32(bytes, k | k << 8 | k << 16);
    for (int y = image.rows - 1; y >= 0; --y) {
        const uint8_t* row = image.ptr<uint8_t>(y);
        bytes.insert(bytes.end(), row, row + rowBytes);
        bytes.insert(bytes.end(), size_t(stride - rowBytes), 0);
    }
    return true;
}

} // namespace imvara
