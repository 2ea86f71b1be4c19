#include "imvarahelper/tiffpagereader.h"

#include "helper/pagedensity.h"
#include "helper/pageorientation.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcTiffPages, "paginor.tiffpages")

constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
// No buffer libtiff makes for itself (a strip, a tile, a table) is larger than this.
constexpr tmsize_t kMaxLibtiffAllocation = tmsize_t(256) << 20;
// The most pixels read in one go, at four bytes a pixel beside the page.
constexpr uint64_t kBandPixels = uint64_t(16) << 20;
constexpr double kCentimetresPerInch = 2.54;

int report(TIFF*, void*, const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qCDebug(lcTiffPages, "libtiff %s: %s", module ? module : "", text);
    return 1;
}

struct OptionsFree
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct RgbaImageEnd
{
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

bool isGreyPage(TIFF* tiff)
{
    uint16_t photometric = 0;
    uint16_t samples = 1;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    return TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) &&
           (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
           samples == extraCount + 1;
}

// Whether the stored data of the page can stand for the pixels its header claims: every strip or tile
// lies inside the file, together they fit in it (pieces that share their data make a few kilobytes claim
// gigabytes), and they are not smaller than their compression's best case allows (a literal copy, 128
// repeats in two bytes, a deflate match of 258 bytes in two bits, an LZW code of 12 bits for 4096 bytes,
// a fax row in a bit, a JPEG block in a bit).
bool storedDataCovers(TIFF* tiff, uint32_t width, uint32_t height, qint64 fileSize)
{
    const bool tiled = TIFFIsTiled(tiff);
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    if (pieces == 0) {
        return false;
    }
    uint64_t stored = 0;
    for (uint32_t k = 0; k < pieces; ++k) {
        int error = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tiff, k, &error);
        const uint64_t count = TIFFGetStrileByteCountWithErr(tiff, k, &error);
        if (error || offset == 0 || count == 0 || offset > uint64_t(fileSize) ||
            count > uint64_t(fileSize) - offset) {
            return false;
        }
        stored += count;
    }
    if (stored > uint64_t(fileSize)) {
        qCWarning(lcTiffPages) << "TIFF strips or tiles share their data";
        return false;
    }
    const uint64_t decoded =
        tiled ? uint64_t(TIFFTileSize64(tiff)) * pieces : uint64_t(TIFFScanlineSize64(tiff)) * height;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    uint64_t needed = 0;
    switch (compression) {
    case COMPRESSION_NONE:
        needed = decoded;
        break;
    case COMPRESSION_PACKBITS:
        needed = decoded / 64;
        break;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        needed = decoded / 1032;
        break;
    case COMPRESSION_LZW:
        needed = decoded / 2731;
        break;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        needed = height / 8;
        break;
    case COMPRESSION_OJPEG:
    case COMPRESSION_JPEG:
        needed = (uint64_t(width + 7) / 8) * ((height + 7) / 8) / 16;
        break;
    default:
        break;
    }
    if (stored < needed) {
        qCWarning(lcTiffPages, "TIFF data of %llu bytes cannot hold a page of %u x %u pixels",
                  static_cast<unsigned long long>(stored), width, height);
        return false;
    }
    return true;
}

// The density the page states, else the program's default one.
void setPageDensity(TIFF* tiff, QImage& page)
{
    float x = 0;
    float y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    const bool stated = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) &&
                        TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && x > 0 && y > 0 &&
                        (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER);
    const double scale = unit == RESUNIT_CENTIMETER ? kCentimetresPerInch : 1.0;
    PageDensity::setDensity(page, stated ? x * scale : 0, stated ? y * scale : 0);
}

} // namespace

bool TiffPageReader::isTiff(const QByteArray& head)
{
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4) ||
           head == QByteArray("II+\0", 4) || head == QByteArray("MM\0+", 4);
}

TiffPageReader::TiffPageReader(const QByteArray& path)
{
    const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) {
        return;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibtiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), report, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), report, nullptr);
    m_fileSize = QFileInfo(QString::fromLocal8Bit(path)).size();
    m_tiff = TIFFOpenExt(path.constData(), "r", options.get());
    if (m_tiff) {
        m_pageCount = int(TIFFNumberOfDirectories(m_tiff));
    }
}

TiffPageReader::~TiffPageReader()
{
    if (m_tiff) {
        TIFFClose(m_tiff);
    }
}

bool TiffPageReader::select(int index)
{
    return m_tiff && index >= 0 && index < m_pageCount && TIFFSetDirectory(m_tiff, tdir_t(index));
}

QSize TiffPageReader::shownSize(int index)
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!select(index) || !TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0 ||
        uint64_t(width) * height > kMaxPixels) {
        return QSize();
    }
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ORIENTATION, &orientation);
    return PageOrientation::fromNumber(orientation).shownSize(QSize(int(width), int(height)));
}

QImage TiffPageReader::page(int index)
{
    if (!shownSize(index).isValid()) {
        return QImage();
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(m_tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(m_tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!storedDataCovers(m_tiff, width, height, m_fileSize)) {
        return QImage();
    }
    char message[1024] = "";
    TIFFRGBAImage rgba{};
    if (!TIFFRGBAImageOK(m_tiff, message) || !TIFFRGBAImageBegin(&rgba, m_tiff, 1, message)) {
        qCWarning(lcTiffPages) << "TIFF page not readable:" << message;
        return QImage();
    }
    const std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> rgbaEnd(&rgba);
    // Asked for the page's own orientation, libtiff hands the rows over as they are stored, first row
    // first; the page is then turned as its tag states, all eight ways alike.
    const PageOrientation orientation = PageOrientation::fromNumber(rgba.orientation);
    rgba.req_orientation = rgba.orientation;
    uint32_t bandRows = 0;
    if (TIFFIsTiled(m_tiff)) {
        TIFFGetField(m_tiff, TIFFTAG_TILELENGTH, &bandRows);
    } else {
        TIFFGetFieldDefaulted(m_tiff, TIFFTAG_ROWSPERSTRIP, &bandRows);
    }
    bandRows = uint32_t(std::clamp<uint64_t>(bandRows, 1, std::max<uint64_t>(1, kBandPixels / width)));
    bandRows = std::min(bandRows, height);
    std::vector<uint32_t> band;
    band.resize(size_t(width) * bandRows);
    const bool grey = isGreyPage(m_tiff);
    QImage stored(int(width), int(height), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (stored.isNull()) {
        return QImage();
    }
    for (uint32_t top = 0; top < height; top += bandRows) {
        const uint32_t rows = std::min(bandRows, height - top);
        rgba.row_offset = int(top);
        rgba.col_offset = 0;
        // A page whose data is cut short is damaged, not a page with a blank part.
        if (!TIFFRGBAImageGet(&rgba, band.data(), width, rows)) {
            return QImage();
        }
        const uint32_t* pixel = band.data();
        for (uint32_t y = top; y < top + rows; ++y) {
            uchar* line = stored.scanLine(int(y));
            for (uint32_t x = 0; x < width; ++x, ++pixel) {
                // libtiff gives colour times alpha: on white paper the paper shows through the rest.
                const uint32_t paper = 255 - TIFFGetA(*pixel);
                auto onPaper = [paper](uint32_t c) { return uchar(std::min<uint32_t>(255, c + paper)); };
                if (grey) {
                    line[x] = onPaper(TIFFGetR(*pixel));
                } else {
                    line[3 * x] = onPaper(TIFFGetR(*pixel));
                    line[3 * x + 1] = onPaper(TIFFGetG(*pixel));
                    line[3 * x + 2] = onPaper(TIFFGetB(*pixel));
                }
            }
        }
    }
    setPageDensity(m_tiff, stored);
    return orientation.shown(stored);
}
