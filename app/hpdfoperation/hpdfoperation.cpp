#include "hpdfoperation/hpdfoperation.h"

#include "helper/pagedensity.h"
#include "helper/pageorientation.h"
#include "hpdfoperation/jpegheader.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double kPointsPerInch = 72.0;
// What the PDF library writes last in every document.
constexpr char kEndMarker[] = "%%EOF\n";
// Raw pages larger than this would overflow the library's 32-bit image sizes.
constexpr uint64_t kMaxRawPixels = uint64_t(1) << 28;

struct PageSize
{
    double width;
    double height;
};

// The side of a page in points: pixels at the density, or at the program's default one when the density is
// not positive.
double pointsOf(double pixels, double dpi)
{
    return pixels * kPointsPerInch / (dpi > 0 ? dpi : double(PageDensity::kDefaultDpi));
}

// The PDF library refuses page sides outside 3 to 14400 points; a larger page is scaled down as a whole,
// so it keeps its proportions, and a tiny side is raised to the minimum.
PageSize fitPageSize(double width, double height)
{
    const double longest = std::max(width, height);
    const double scale = longest > HPDF_MAX_PAGE_SIZE ? HPDF_MAX_PAGE_SIZE / longest : 1.0;
    return {std::clamp(width * scale, double(HPDF_MIN_PAGE_SIZE), double(HPDF_MAX_PAGE_SIZE)),
            std::clamp(height * scale, double(HPDF_MIN_PAGE_SIZE), double(HPDF_MAX_PAGE_SIZE))};
}

} // namespace

hpdfoperation::hpdfoperation() = default;

hpdfoperation::~hpdfoperation()
{
    deletePDF();
}

void hpdfoperation::errorHandler(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data)
{
    qWarning("ERROR: error_no=%04X, detail_no=%u", unsigned(error_no), unsigned(detail_no));
    // Returning hands control back to the library call, which then fails; the call in progress sees
    // the flag of its own instance.
    static_cast<hpdfoperation*>(user_data)->errorRaised = true;
}

bool hpdfoperation::openDocument()
{
    if (pdf) {
        return true;
    }
    errorRaised = false;
    pageCount = 0;
    pdf = HPDF_New(errorHandler, this);
    if (!pdf) {
        qWarning("ERROR: cannot create pdf object.");
        return false;
    }
    // Raw pages are stored without loss but compressed (Flate); JPEG pages keep their own data as it is.
    if (HPDF_SetCompressionMode(pdf, HPDF_COMP_IMAGE) != HPDF_OK) {
        deletePDF();
        return false;
    }
    return true;
}

bool hpdfoperation::failed() const
{
    return errorRaised || HPDF_GetError(pdf) != HPDF_OK;
}

int hpdfoperation::discardAfterError()
{
    deletePDF();
    return -12;
}

int hpdfoperation::deletePDF()
{
    if (pdf) {
        HPDF_Free(pdf);
        pdf = nullptr;
    }
    errorRaised = false;
    pageCount = 0;
    return 0;
}

int hpdfoperation::skipPage(const char* fileName, bool save)
{
    // When the last page of a document is no image, the pages before it are still written: a merge
    // must not lose them all for its last input.
    if (save && pageCount > 0) {
        const bool saved = saveDocument(fileName);
        deletePDF();
        if (!saved) {
            return kNotWritten;
        }
    }
    return -2;
}

bool hpdfoperation::addImagePage(HPDF_Image image, double widthPt, double heightPt, HPDF_PageSizes sizeType,
                                 const PageOrientation& orientation)
{
    const PageSize size = fitPageSize(widthPt, heightPt);
    HPDF_Page page = HPDF_AddPage(pdf);
    if (!page || failed()) {
        return false;
    }
    HPDF_Page_SetSize(page, sizeType, HPDF_PAGE_LANDSCAPE);
    HPDF_Page_SetHeight(page, HPDF_REAL(size.height));
    HPDF_Page_SetWidth(page, HPDF_REAL(size.width));
    if (failed()) {
        return false;
    }
    // A finished document opens on its first page, at the top of that page.
    if (pageCount == 0) {
        HPDF_Destination destination = HPDF_Page_CreateDestination(page);
        if (!destination || failed()) {
            return false;
        }
        HPDF_Destination_SetXYZ(destination, 0, HPDF_Page_GetHeight(page), 1.0f);
        HPDF_SetOpenAction(pdf, destination);
    }
    // The page keeps the stored picture's box and is turned as a whole, so its data stays as it is; a
    // mirrored picture is drawn with a negative width from the right edge.
    const HPDF_REAL width = HPDF_Page_GetWidth(page);
    const HPDF_REAL height = HPDF_Page_GetHeight(page);
    if (orientation.mirrored()) {
        HPDF_Page_DrawImage(page, image, width, 0, -width, height);
    } else {
        HPDF_Page_DrawImage(page, image, 0, 0, width, height);
    }
    if (orientation.clockwiseDegrees() != 0) {
        HPDF_Page_SetRotate(page, HPDF_UINT16(orientation.clockwiseDegrees()));
    }
    if (failed()) {
        return false;
    }
    ++pageCount;
    return true;
}

bool hpdfoperation::saveDocument(const char* fileName)
{
    // Written under a temporary name in the target folder and renamed into place, so a failed save
    // never leaves a half-written document where an earlier one was.
    QSaveFile file(QFile::decodeName(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning("cannot write %s: %s", fileName, qUtf8Printable(file.errorString()));
        return false;
    }
    // The library writes the document straight into that temporary file, named by its open
    // descriptor, so no name can lead elsewhere: no second copy of the whole document (all its
    // pages' image data) is made in memory first.
    const QByteArray descriptor = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(file.handle());
    if (HPDF_SaveToFile(pdf, descriptor.constData()) != HPDF_OK || failed()) {
        qWarning("writing %s failed", fileName);
        return false;
    }
    // The library does not check its last write, when it closes the file: a document that does not
    // end with the end marker it always writes last is not whole.
    struct stat status;
    char end[sizeof kEndMarker - 1];
    if (fstat(file.handle(), &status) != 0 || status.st_size < off_t(sizeof end) ||
        pread(file.handle(), end, sizeof end, status.st_size - off_t(sizeof end)) != ssize_t(sizeof end) ||
        std::memcmp(end, kEndMarker, sizeof end) != 0) {
        qWarning("writing %s failed: the document was cut short", fileName);
        return false;
    }
    if (!file.commit()) {
        qWarning("writing %s failed: %s", fileName, qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

int hpdfoperation::jpeg2pdf(const char* jpeg_file_name, const char* pdf_file_name,
                            HPDF_PageSizes PAGE_SIZE_TYPE, bool /*multipage*/, bool multipage_saveFlag)
{
    // The library's range check lets its end marker through and then reads past its table of sizes;
    // every other unknown size it reports as its own error.
    if (!jpeg_file_name || !pdf_file_name || PAGE_SIZE_TYPE == HPDF_PAGE_SIZE_EOF) {
        return -4;
    }
    if (!openDocument()) {
        return -6;
    }
    // A file that cannot be read is an error of the PDF library when it opens the file itself.
    QFile file(QFile::decodeName(jpeg_file_name));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("ERROR: cannot read %s: %s", jpeg_file_name, qUtf8Printable(file.errorString()));
        return discardAfterError();
    }
    return jpegData2pdf(file.readAll(), jpeg_file_name, pdf_file_name, PAGE_SIZE_TYPE, multipage_saveFlag);
}

int hpdfoperation::jpegData2pdf(const QByteArray& jpeg, const char* name, const char* pdf_file_name,
                                HPDF_PageSizes PAGE_SIZE_TYPE, bool multipage_saveFlag)
{
    if (!name || !pdf_file_name || PAGE_SIZE_TYPE == HPDF_PAGE_SIZE_EOF) {
        return -4;
    }
    if (!openDocument()) {
        return -6;
    }
    // The PDF library takes a file that is no JPEG, or a JPEG without a frame, for an empty image
    // without reporting an error, and copies a JPEG whose data is cut short or whose frame no reader
    // takes as if it were whole, leaving a page that viewers cannot show. Neither adds a page.
    const JpegHeader header = JpegHeader::fromJpegData(jpeg);
    if (!header.isImage) {
        qWarning("%s is not a JPEG image", name);
        return skipPage(pdf_file_name, multipage_saveFlag);
    }
    HPDF_Image image = HPDF_LoadJpegImageFromMem(pdf, reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()),
                                                 HPDF_UINT(jpeg.size()));
    if (failed()) {
        return discardAfterError();
    }
    if (!image || HPDF_Image_GetWidth(image) == 0 || HPDF_Image_GetHeight(image) == 0) {
        return skipPage(pdf_file_name, multipage_saveFlag);
    }
    const double widthPx = HPDF_Image_GetWidth(image);
    const double heightPx = HPDF_Image_GetHeight(image);
    const bool density = header.hasDensity();
    const double widthPt = pointsOf(widthPx, density ? header.xDpi : 0);
    const double heightPt = pointsOf(heightPx, density ? header.yDpi : 0);
    if (!addImagePage(image, widthPt, heightPt, PAGE_SIZE_TYPE, header.orientation)) {
        return discardAfterError();
    }
    if (multipage_saveFlag) {
        const bool saved = saveDocument(pdf_file_name);
        deletePDF();
        if (!saved) {
            return kNotWritten;
        }
    }
    return 0;
}

int hpdfoperation::savePDF(const char* pdf_file_name)
{
    if (!pdf_file_name || !pdf || pageCount == 0) {
        deletePDF();
        return -4;
    }
    const bool saved = saveDocument(pdf_file_name);
    deletePDF();
    return saved ? 0 : kNotWritten;
}

int hpdfoperation::rgb2pdf(const unsigned char* srcData, int srcDataWidth, int srcDataHeight,
                           const char* destFile, int colorType, bool /*multipage*/, bool multipage_saveFlag,
                           int xDpi, int yDpi)
{
    qWarning() << "rgb2pdf,width:" << srcDataWidth << ",height:" << srcDataHeight;
    if (!srcData || srcDataWidth <= 9 || srcDataHeight <= 9 || !destFile ||
        uint64_t(srcDataWidth) * uint64_t(srcDataHeight) > kMaxRawPixels) {
        return -4;
    }
    qWarning("rgb2pdf 1");
    if (!openDocument()) {
        return -6;
    }
    qWarning("rgb2pdf 2");
    const HPDF_ColorSpace colorSpace = colorType == 0 ? HPDF_CS_DEVICE_RGB : HPDF_CS_DEVICE_GRAY;
    HPDF_Image image = HPDF_LoadRawImageFromMem(pdf, srcData, HPDF_UINT(srcDataWidth),
                                                HPDF_UINT(srcDataHeight), colorSpace, 8);
    if (!image || failed()) {
        return discardAfterError();
    }
    qWarning("rgb2pdf 3");
    const bool density = xDpi > 0 && yDpi > 0;
    if (!addImagePage(image, pointsOf(srcDataWidth, density ? xDpi : 0),
                      pointsOf(srcDataHeight, density ? yDpi : 0), HPDF_PAGE_SIZE_A4, PageOrientation())) {
        return discardAfterError();
    }
    qWarning("rgb2pdf 4");
    if (multipage_saveFlag) {
        const bool saved = saveDocument(destFile);
        deletePDF();
        if (!saved) {
            return kNotWritten;
        }
        qWarning("rgb2pdf 5");
    }
    return 0;
}
