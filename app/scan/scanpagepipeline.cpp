/*
 * Turns one delivered page into files in the scan folder. take() checks the buffer, reads the
 * page's settings, time stamp and naming folder, and copies the pixels. They go into a library
 * image when cutting, an effect or a library-written format is wanted, and into the pixel store
 * otherwise. process() then runs the library steps on each detected area, or saves the page whole.
 * Each area becomes an image file through ScanOutputFile or, for PDF and OFD, a JPEG in a private
 * folder wrapped into a document. Every problem goes to listener.failed.
 */
#include "scan/scanpagepipeline.h"

#include "helper/globalhelper.h"
#include "scan/scanfilesaver.h"
#include "scan/scanimagesteps.h"
#include "scan/scannertmpfolder.h"
#include "scan/scanoutputfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <new>
#include <utility>

// The user's texts are the scanner worker's messages and are translated in its context.

namespace {
Q_LOGGING_CATEGORY(lcPipeline, "paginor.scan.pipeline")

// The longest side a JPEG file can hold; PDF and OFD pages are JPEG inside.
constexpr int kMaxJpegSide = 65500;

void swapRedBlue(unsigned char* pixels, qint64 pixelCount)
{
    // pixelCount counts pixels, not bytes: 2 pixels span 6 bytes, and bytes 0 and 2, then 3 and 5,
    // are swapped.
    unsigned char* const end = pixels + 3 * pixelCount;
    for (unsigned char* p = pixels; p != end; p += 3) {
        std::swap(p[0], p[2]);
    }
}
} // namespace

const unsigned char* ScanPagePipeline::AreaImage::rgbPixels()
{
    // Only a 3-channel library buffer is turned, and only once: rgb is set afterwards, so a second
    // call returns the bytes untouched. Grey images and scanned pixels need no turning.
    if (!rgb && channels == 3 && ownPixels) {
        swapRedBlue(ownPixels, qint64(width) * height);
    }
    rgb = true;
    return pixels;
}

ScanPagePipeline::ScanPagePipeline(ImvaraHelper& lib, bool libraryLoaded, Listener listener,
                                   PageMemory::Pixels* pixelStore)
    : m_lib(lib), m_libraryReady(libraryLoaded && ScanImageSteps::isUsable(lib)),
      m_listener(std::move(listener)), m_pixels(pixelStore ? pixelStore : &m_ownPixels)
{
}

ScanPagePipeline::~ScanPagePipeline()
{
    // Still set only when take() made a library image and process() never ran, because process()
    // takes it over.
    if (m_pageImage) {
        m_lib.mcvReleaseImage1(m_pageImage);
    }
}

int ScanPagePipeline::run(const unsigned char* data, int nSize, int w, int h, int nBpp, int nDPI)
{
    return take(data, nSize, w, h, nBpp, nDPI) ? process() : 0;
}

bool ScanPagePipeline::take(const unsigned char* data, int nSize, int w, int h, int nBpp, int nDPI)
{
    if (nSize <= 0 || !data) {
        qCDebug(lcPipeline) << "a page without data is not saved, size" << nSize;
        return false;
    }
    // The size check runs in 64 bits so large pages cannot overflow int. For example, 100 x 50
    // pixels at 3 bytes needs 15000 bytes, so an nSize of 14999 is refused.
    if (w <= 0 || h <= 0 || (nBpp != 1 && nBpp != 3) || qint64(w) * h * nBpp > nSize) {
        qCWarning(lcPipeline) << "a page the pipeline cannot read:" << w << "x" << h << "bytes per pixel"
                              << nBpp << "size" << nSize;
        fail(QCoreApplication::translate(
                 "GetScannerInfoThread",
                 "The scanned page could not be processed: the scanner delivered %1 x %2 "
                 "pixels of %3 bytes each, which cannot be saved.")
                 .arg(w)
                 .arg(h)
                 .arg(nBpp));
        return false;
    }
    m_width = w;
    m_height = h;
    m_bytesPerPixel = nBpp;
    m_dpi = nDPI;
    preparePage();
    // A page that wants no library step is copied instead, even when the library is ready.
    if (m_libraryReady && needsLibrarySteps()) {
        if (m_lib.mcvInit) {
            m_lib.mcvInit();
        }
        // The image library copies the scanner's pixels and never writes the
        // buffer it is given, so the delivered page stays as it was.
        m_pageImage = m_lib.mcvCreateImageFromArray(
            w, h, nBpp, const_cast<char*>(reinterpret_cast<const char*>(data)), false);
        if (!m_pageImage) {
            fail(QCoreApplication::translate(
                "GetScannerInfoThread", "The scanned page could not be processed: the image library did not "
                                        "accept it."));
            return false;
        }
        return true;
    }
    try {
        // Only w * h * nBpp bytes are copied; any further bytes counted in nSize are left out.
        m_pixels->assign(data, data + qint64(w) * h * nBpp);
    } catch (const std::bad_alloc&) {
        fail(QCoreApplication::translate("GetScannerInfoThread",
                                         "The scanned page could not be processed: not enough memory."));
        return false;
    }
    return true;
}

int ScanPagePipeline::process()
{
    // Nothing is held: either take() failed or process() already ran.
    if (!m_pageImage && m_pixels->empty()) {
        return 0;
    }
    return m_pageImage ? processWithLibrary() : processWithoutLibrary();
}

// A whole page without line art, halftone or watermark goes to its file as
// scanned: the library would only copy it, turn it to blue-green-red and
// back. BMP and TIFF files are written by the library.
bool ScanPagePipeline::needsLibrarySteps() const
{
    const QString& format = m_page.format;
    // Any format other than jpg, png, pdf and ofd takes the library path, and so does cutting.
    if (m_page.isCut != 0 || (format != QLatin1String("jpg") && format != QLatin1String("png") &&
                              format != QLatin1String("pdf") && format != QLatin1String("ofd"))) {
        return true;
    }
    const ScanImageSettings::Area area = ScanImageSettings::readArea(m_config);
    return area.lineart || area.halftone || area.waterMark;
}

void ScanPagePipeline::preparePage()
{
    // The device configuration is read again for every page, so each page uses the configuration
    // as it is when the page is taken.
    m_config = ScanImageSettings::defaultDeviceConfig();
    if (m_config.isEmpty()) {
        qCWarning(lcPipeline)
            << "no default device in the device store; the page is saved with the default choices";
    }
    m_page = ScanImageSettings::readPage(m_config);
    m_scanFolder = GlobalHelper::getScanFolder();
    // The millisecond stamp is the base of every name of this page; the areas of one page share
    // it.
    m_stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    m_nameFolder = m_scanFolder + QLatin1Char('/');
    m_imageStaging.clear();
    const QString documentName = m_nameFolder + m_stamp + QLatin1Char('.') + m_page.format;
    // If the plain name would be too long and the temporary folder can be made, image files are
    // staged and named there. If prepare() fails, the long name in the scan folder is used as it
    // is.
    if (documentName.length() > ScannerTmpFolder::kMaxDirectPathLength) {
        if (ScannerTmpFolder::prepare()) {
            m_imageStaging = ScannerTmpFolder::path();
            m_nameFolder = m_imageStaging;
        }
    }
}

int ScanPagePipeline::processWithLibrary()
{
    MImage* page = m_pageImage;
    // The local takes ownership, so the destructor does not release the image a second time.
    m_pageImage = nullptr;
    // The library works in blue, green, red.
    unsigned char* pixels = m_lib.mcvGetImageData(page);
    if (!pixels) {
        m_lib.mcvReleaseImage1(page);
        fail(QCoreApplication::translate("GetScannerInfoThread",
                                         "The scanned page could not be processed: the image library did not "
                                         "accept it."));
        return 0;
    }
    if (m_bytesPerPixel == 3) {
        // Grey pages need no reordering; 3-byte pixels turn from the scanner's RGB into the
        // library's order.
        swapRedBlue(pixels, qint64(m_width) * m_height);
    }
    int isCut = m_page.isCut;
    const QVector<MRectR> areas = ScanImageSteps::detectAreas(m_lib, page, isCut);
    int result = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const ScanImageSettings::Area settings = ScanImageSettings::readArea(m_config);
        MImage* output = nullptr;
        // For the uncut whole page, processCut consumes the page image, so it is not released
        // below.
        if (isCut == 0 && areas.size() == 1) {
            // The whole page is its one area: the steps work on the page itself.
            output = ScanImageSteps::processCut(m_lib, page, isCut, settings);
            page = nullptr;
        } else {
            output = ScanImageSteps::processArea(m_lib, page, areas.at(i), isCut, settings);
        }
        if (!output) {
            fail(QCoreApplication::translate("GetScannerInfoThread",
                                             "A document on the scanned page could not be cut out."));
            // A failed area is reported and the remaining areas are still tried.
            continue;
        }
        AreaImage area;
        area.image = output;
        area.ownPixels = m_lib.mcvGetImageData(output);
        area.pixels = area.ownPixels;
        area.width = output->width;
        area.height = output->height;
        area.channels = output->channel;
        // A 3-channel library image is in blue-green-red order, so rgb stays false until
        // rgbPixels() turns it.
        area.rgb = output->channel != 3;
        // The results are ORed, so one failed OFD area makes the page's result 1.
        result |= finishArea(i, area);
        m_lib.mcvReleaseImage(&output);
    }
    if (page) {
        m_lib.mcvReleaseImage1(page);
    }
    return result;
}

int ScanPagePipeline::processWithoutLibrary()
{
    if (!m_libraryReady) {
        qCWarning(lcPipeline) << "the image library is not available: the page is saved whole, as scanned";
    }
    AreaImage area;
    area.pixels = m_pixels->data();
    area.width = m_width;
    area.height = m_height;
    area.channels = m_bytesPerPixel;
    // Scanned pixels arrive as RGB or grey, so no turning is needed. area.image stays null, which
    // saveImageFile() refuses for formats only the library writes.
    area.rgb = true;
    const int result = finishArea(0, area);
    // A store of the batch keeps its memory for the next page.
    m_pixels->clear();
    m_ownPixels = PageMemory::Pixels();
    return result;
}

int ScanPagePipeline::finishArea(int index, AreaImage& area)
{
    switch (saveArea(index, area)) {
    case Outcome::Saved:
        if (m_listener.saved) {
            m_listener.saved();
        }
        return 0;
    case Outcome::DocumentFailed:
        // Only a failed OFD document changes the result. A failed PDF, like any other failure,
        // yields 0 and is known only through the listener.
        return m_page.format == QLatin1String("ofd") ? 1 : 0;
    case Outcome::Failed:
        break;
    }
    return 0;
}

ScanPagePipeline::Outcome ScanPagePipeline::saveArea(int index, AreaImage& area)
{
    // Index 0 uses the stamp alone; index 2 gives stamp(2).
    const QString baseName = index == 0 ? m_stamp : QStringLiteral("%1(%2)").arg(m_stamp).arg(index);
    if (m_page.format == QLatin1String("pdf") || m_page.format == QLatin1String("ofd")) {
        return saveDocument(index, area);
    }
    // The writer is chosen by the last three characters of the file's path.
    const QByteArray path = QFile::encodeName(m_nameFolder + baseName + QLatin1Char('.') + m_page.format);
    // ending(path, 2) keeps the last three bytes, so "x.png" gives "png". A suffix longer than
    // three letters gives its last three, which match neither jpg nor png and so go to the library
    // writer.
    return saveImageFile(baseName, QFile::decodeName(ScanOutputFile::ending(path, 2)), area);
}

ScanPagePipeline::Outcome ScanPagePipeline::saveImageFile(const QString& baseName, const QString& kind,
                                                          AreaImage& area)
{
    ScanOutputFile file(m_scanFolder, baseName, m_page.format);
    // An empty m_imageStaging makes the hidden name in the scan folder itself.
    if (!file.reserve(m_imageStaging)) {
        fail(folderFailureText());
        return Outcome::Failed;
    }
    // This check comes before any writing, so no staged file is created for a page the format
    // cannot hold.
    if (kind == QLatin1String("jpg") && !fitsJpeg(area)) {
        fail(tooLargeText(area));
        return Outcome::Failed;
    }
    bool written = false;
    if (kind == QLatin1String("jpg")) {
        written = ScanFileSaver::saveJpeg(area.rgbPixels(), area.width, area.height, area.channels,
                                          file.temporaryPath(), m_dpi);
    } else if (kind == QLatin1String("png")) {
        written = ScanFileSaver::savePng(area.rgbPixels(), area.width, area.height, area.channels,
                                         file.temporaryPath(), m_dpi);
    } else if (!area.image) {
        fail(QCoreApplication::translate(
                 "GetScannerInfoThread",
                 "The scanned page could not be saved as %1 in \"%2\": the image library is not available.")
                 .arg(m_page.format.toUpper(), QDir::toNativeSeparators(m_scanFolder)));
        return Outcome::Failed;
    } else {
        written = ScanFileSaver::saveWithLibrary(m_lib, area.image, file.temporaryPath(), m_dpi);
    }
    // On failure, file's destructor removes the staged name, so nothing partly written reaches the
    // scan folder.
    if (!written || !file.publish()) {
        fail(folderFailureText());
        return Outcome::Failed;
    }
    qCDebug(lcPipeline) << "saved" << file.publishedPath();
    return Outcome::Saved;
}

ScanPagePipeline::Outcome ScanPagePipeline::saveDocument(int index, AreaImage& area)
{
    const bool pdf = m_page.format == QLatin1String("pdf");
    // The same side limit applies because PDF and OFD pages are JPEG inside. For example, 70000 x
    // 100 pixels fails.
    if (!fitsJpeg(area)) {
        fail(tooLargeText(area));
        return Outcome::DocumentFailed;
    }
    // The page's JPEG lives in a folder of this process only (mode 0700),
    // removed with everything in it when the area is done, whatever happened.
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/paginor-scan-XXXXXX"));
    if (!temporary.isValid()) {
        qCWarning(lcPipeline) << "no private temporary folder:" << temporary.errorString();
        fail(QCoreApplication::translate(
                 "GetScannerInfoThread",
                 "The scanned page could not be saved: no temporary folder could be made in \"%1\".")
                 .arg(QDir::toNativeSeparators(QDir::tempPath())));
        return Outcome::DocumentFailed;
    }
    const QString jpegPath = temporary.filePath(QStringLiteral("%1(%2).jpg").arg(m_stamp).arg(index));
    if (!ScanFileSaver::saveJpeg(area.rgbPixels(), area.width, area.height, area.channels, jpegPath, m_dpi)) {
        fail(QCoreApplication::translate(
                 "GetScannerInfoThread",
                 "The scanned page could not be saved: its image could not be written in \"%1\".")
                 .arg(QDir::toNativeSeparators(QDir::tempPath())));
        return Outcome::DocumentFailed;
    }
    // Every area's document is named by the stamp alone, so the second area of a page gets the
    // next free name, such as stamp-01.pdf.
    ScanOutputFile document(m_scanFolder, m_stamp, m_page.format);
    const bool written =
        document.reserve() &&
        (pdf ? ScanFileSaver::savePdf(m_libraryReady ? &m_lib : nullptr, jpegPath, document.temporaryPath())
             : ScanFileSaver::saveOfd(jpegPath, document.temporaryPath())) &&
        document.publish();
    if (written) {
        qCDebug(lcPipeline) << "saved" << document.publishedPath();
        return Outcome::Saved;
    }
    // The scanned page is never lost with its document: it stays as a JPEG.
    const QString kept = ScanOutputFile::keep(jpegPath, m_scanFolder, m_stamp, QStringLiteral("jpg"));
    if (kept.isEmpty()) {
        // fail() is called in both cases, so the listener learns of the failure even when the page
        // was kept as a JPEG.
        fail(folderFailureText());
    } else {
        fail(QCoreApplication::translate(
                 "GetScannerInfoThread",
                 "The %1 document could not be written in \"%2\"; the scanned page was kept as \"%3\".")
                 .arg(m_page.format.toUpper(), QDir::toNativeSeparators(m_scanFolder),
                      QFileInfo(kept).fileName()));
    }
    return Outcome::DocumentFailed;
}

void ScanPagePipeline::fail(const QString& message)
{
    qCWarning(lcPipeline).noquote() << message;
    if (m_listener.failed) {
        m_listener.failed(message);
    }
}

bool ScanPagePipeline::fitsJpeg(const AreaImage& area)
{
    return area.width <= kMaxJpegSide && area.height <= kMaxJpegSide;
}

QString ScanPagePipeline::tooLargeText(const AreaImage& area) const
{
    return QCoreApplication::translate(
               "GetScannerInfoThread",
               "The scanned page could not be saved as %1: at %2 x %3 pixels it is too "
               "large for the format, which holds at most %4 pixels a side.")
        .arg(m_page.format.toUpper())
        .arg(area.width)
        .arg(area.height)
        .arg(kMaxJpegSide);
}

QString ScanPagePipeline::folderFailureText() const
{
    return QCoreApplication::translate(
               "GetScannerInfoThread",
               "The scanned page could not be saved in \"%1\". Check that the folder exists, can be written "
               "to and has free space.")
        .arg(QDir::toNativeSeparators(m_scanFolder));
}
