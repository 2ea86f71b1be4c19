/*
 * Writes scanned pages as JPEG, PNG, PDF or OFD files through several encoders, each method
 * reporting success as a bool. One file-scope CJpeg_Fendo serves both the direct JPEG save and the
 * fallback re-encode. savePdf first converts the given JPEG as it is. If the PDF writer refuses
 * it, savePdf deletes the partial PDF, re-encodes the JPEG into a temporary folder at 200 dpi and
 * quality 80, and tries once more. saveOfd embeds the JPEG bytes when the OFD writer accepts them
 * and otherwise decodes them to a QImage.
 */
#include "scan/scanfilesaver.h"

#include "Jpeg/cjpeg_fendo.h"
#include "cpng/cpng.h"
#include "helper/ofddocumentwriter.h"
#include "hpdfoperation/hpdfoperation.h"

#include <QLoggingCategory>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {
Q_LOGGING_CATEGORY(lcFileSaver, "paginor.scan.files")

// The pipeline's JPEG writer; it keeps no state, so one serves every page.
CJpeg_Fendo m_cjpeg_scan;

constexpr int kScanQuality = 50;
constexpr int kRetryDpi = 200;
constexpr int kRetryQuality = 80;

bool writeJpeg(const unsigned char* pixels, int width, int height, int channels, const QString& path, int dpi,
               int quality)
{
    // Only 1 and 3 channels are accepted, because channels * 8 is passed on as bits per pixel; a
    // null pixel pointer is rejected before it reaches the codec.
    if (!pixels || (channels != 1 && channels != 3)) {
        qCWarning(lcFileSaver) << "no JPEG for" << channels << "channels";
        return false;
    }
    JPEGInfo_Fendo info;
    // In 64 bits: a density times 1000 does not fit an int from 2148 dpi on.
    const uint64_t density = static_cast<uint64_t>(std::max(dpi, 0)) * 1000u;
    info.xResolution = {density, 1000};
    info.yResolution = {density, 1000};
    info.compression = static_cast<uint32_t>(quality);
    const QByteArray file = QFile::encodeName(path);
    // The codec reports success with 1.
    return m_cjpeg_scan.saveImageToJpeg(pixels, width, height, channels * 8, file.constData(), info) == 1;
}

// The JPEG written again at the retry density and quality, into the private
// folder scratch: a name beside the scan could be a file of the user's.
QString reencode(ImvaraHelper* lib, const QString& jpegPath, const QTemporaryDir& scratch)
{
    const QString retryPath = scratch.filePath(QStringLiteral("retry.jpg"));
    QByteArray source = QFile::encodeName(jpegPath);
    const QByteArray target = QFile::encodeName(retryPath);
    bool ok = false;
    // The image library path is taken only when load, save and release all exist; mcvInit is
    // optional and is called when present.
    if (lib && lib->mcvLoadImage && lib->mcvSaveImage && lib->mcvReleaseImage1) {
        if (lib->mcvInit) {
            lib->mcvInit();
        }
        MImage* image = lib->mcvLoadImage(source.data());
        if (image) {
            ok = lib->mcvSaveImage(target.constData(), image, kRetryDpi, kRetryDpi, kRetryQuality, false);
            lib->mcvReleaseImage1(image);
        }
    } else {
        unsigned char* pixels = nullptr;
        JPEGInfo_Fendo decoded;
        // readBufFromJpeg returns 0 on success and hands back a pixel buffer, which the unique_ptr
        // frees with delete[] when this block ends.
        if (m_cjpeg_scan.readBufFromJpeg(source.constData(), &pixels, decoded, 0, 0) == 0) {
            const std::unique_ptr<unsigned char[]> owner(pixels);
            // colorSpace is used as the channel count, so writeJpeg rejects any decoded value
            // other than 1 or 3.
            ok = writeJpeg(pixels, static_cast<int>(decoded.width), static_cast<int>(decoded.height),
                           static_cast<int>(decoded.colorSpace), retryPath, kRetryDpi, kRetryQuality);
        }
    }
    if (!ok) {
        qCWarning(lcFileSaver) << "the JPEG could not be written anew for the PDF writer:" << jpegPath;
        // A partly written retry file is removed, and the empty string tells savePdf that the
        // re-encode failed.
        QFile::remove(retryPath);
        return QString();
    }
    return retryPath;
}
} // namespace

bool ScanFileSaver::saveJpeg(const unsigned char* pixels, int width, int height, int channels,
                             const QString& path, int dpi)
{
    return writeJpeg(pixels, width, height, channels, path, dpi, kScanQuality);
}

bool ScanFileSaver::savePng(const unsigned char* pixels, int width, int height, int channels,
                            const QString& path, int dpi)
{
    if (!pixels || (channels != 1 && channels != 3)) {
        qCWarning(lcFileSaver) << "no PNG for" << channels << "channels";
        return false;
    }
    pic_data data;
    data.width = width;
    data.height = height;
    data.bit_depth = 8;
    data.alpha_flag = 0;
    // The encoder only reads the pixels; they need no copy of their own.
    data.rgba = const_cast<unsigned char*>(pixels);
    // PNG colour type 2 is truecolour RGB and 0 is greyscale, matching the 3-channel and 1-channel
    // layouts.
    data.color_type = channels == 3 ? 2 : 0;
    data.xDpi = dpi;
    data.yDpi = dpi;
    const QByteArray file = QFile::encodeName(path);
    CPNG png;
    // write_png_file returns 0 on success.
    return png.write_png_file(file.constData(), &data) == 0;
}

bool ScanFileSaver::saveWithLibrary(ImvaraHelper& lib, MImage* image, const QString& path, int dpi)
{
    if (!lib.mcvSaveImage || !image) {
        return false;
    }
    const QByteArray file = QFile::encodeName(path);
    // Both axes get dpi and the quality is fixed at 80; releasing the image stays with the caller.
    return lib.mcvSaveImage(file.constData(), image, dpi, dpi, 80, false);
}

bool ScanFileSaver::savePdf(ImvaraHelper* lib, const QString& jpegPath, const QString& pdfPath)
{
    const QByteArray jpeg = QFile::encodeName(jpegPath);
    const QByteArray pdf = QFile::encodeName(pdfPath);
    hpdfoperation writer;
    const int first = writer.jpeg2pdf(jpeg.constData(), pdf.constData(), HPDF_PAGE_SIZE_A4, true, true);
    if (first == 0) {
        return true;
    }
    qCWarning(lcFileSaver) << "the PDF writer refused" << jpegPath << "with" << first
                           << "; trying a new JPEG of it";
    // The refused attempt may have left a PDF behind, so it is deleted before the retry writes to
    // the same path.
    writer.deletePDF();
    // QTemporaryDir removes its folder, and any retry file in it, when it goes out of scope,
    // whichever way savePdf returns.
    const QTemporaryDir scratch;
    if (!scratch.isValid()) {
        qCWarning(lcFileSaver) << "no private folder for a new JPEG:" << scratch.errorString();
        return false;
    }
    const QString retryPath = reencode(lib, jpegPath, scratch);
    if (retryPath.isEmpty()) {
        return false;
    }
    const QByteArray retry = QFile::encodeName(retryPath);
    const int second = writer.jpeg2pdf(retry.constData(), pdf.constData(), HPDF_PAGE_SIZE_A4, true, true);
    // The retry JPEG is removed whether or not the second conversion succeeded.
    QFile::remove(retryPath);
    if (second != 0) {
        qCWarning(lcFileSaver) << "the PDF writer refused the new JPEG too with" << second;
        writer.deletePDF();
        return false;
    }
    return true;
}

bool ScanFileSaver::saveOfd(const QString& jpegPath, const QString& ofdPath)
{
    // The JPEG just written goes into the package as it is: no second encoding.
    QFile source(jpegPath);
    // If the open fails, jpeg is empty and the steps below work on no data.
    const QByteArray jpeg = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    if (OfdDocumentWriter::canEmbedJpeg(jpeg)) {
        OfdDocumentWriter writer;
        // The three calls must run in this order; a failure at any of them returns false without
        // falling back to decoding the JPEG.
        if (writer.open(ofdPath, 20.0f, 20.0f) && writer.addJpegPage(jpeg) && writer.finish()) {
            return true;
        }
        qCWarning(lcFileSaver) << "Failed to create OFD file" << ofdPath;
        return false;
    }
    // Only a JPEG that the writer cannot embed as it is gets decoded and written as an image page.
    const QImage image = QImage::fromData(jpeg);
    if (image.isNull()) {
        qCWarning(lcFileSaver, "failed to load image\n");
        return false;
    }
    OfdDocumentWriter writer;
    if (!writer.createFromImages(ofdPath, QVector<QImage>{image}, 20.0f, 20.0f)) {
        qCWarning(lcFileSaver, "Failed to create OFD file");
        return false;
    }
    return true;
}
