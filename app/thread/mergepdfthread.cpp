#include "mergepdfthread.h"

#include "Jpeg/cjpeg_fendo.h"
#include "cpng/cpng.h"
#include "helper/heaprelease.h"
#include "helper/localfile.h"
#include "helper/localpath.h"
#include "helper/pagedensity.h"
#include "helper/pageorientation.h"
#include "hpdfoperation/hpdfoperation.h"
#include "imvarahelper/tiffpagereader.h"
#include "thread/mergeoutput.h"

#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {
enum class InputKind
{
    Jpeg,
    Png,
    // BMP files, and a TIFF name on other content: the image library tells the format by the content.
    ImageLibrary,
    Tiff,
    Other
};

// The codecs keep no state between calls, so every merge worker shares them.
CJpeg_Fendo merge_jpg;
CPNG m_png;

constexpr int kMinSide = 10;
// A re-encoded JPEG states 200 dots per inch (200000 / 1000) at quality 60.
constexpr uint64_t kRepairDensity = 200000;
constexpr uint64_t kRepairDensityBase = 1000;
constexpr uint32_t kRepairQuality = 60;
constexpr int kRepairDpi = 200;
constexpr int kImageLibraryRepairQuality = 80;

// The format the merge takes an input for: told by the suffix of its file name, in any case, as other
// programs name their files too ("IMG_0001.JPG", "scan.jpeg", "fax.TIFF").
InputKind kindOf(const QByteArray& path)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const int dot = name.lastIndexOf('.');
    const QByteArray suffix = dot < 0 ? QByteArray() : name.mid(dot + 1).toLower();
    if (suffix == "jpg" || suffix == "jpeg") {
        return InputKind::Jpeg;
    }
    if (suffix == "png") {
        return InputKind::Png;
    }
    if (suffix == "bmp") {
        return InputKind::ImageLibrary;
    }
    if (suffix == "tif" || suffix == "tiff") {
        LocalFile file(path);
        return !file.isOpen() || TiffPageReader::isTiff(file.peek(4)) ? InputKind::Tiff
                                                                      : InputKind::ImageLibrary;
    }
    return InputKind::Other;
}

// The merge's thread was asked to stop (the user cancelled): no page more, no document.
bool stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// A missing file counts as empty; only its metadata are read, so a pipe does not block here.
bool isEmptyFile(const QByteArray& path)
{
    struct stat info
    {
    };
    return ::stat(path.constData(), &info) != 0 || info.st_size <= 0;
}

bool decodesAsPng(const QByteArray& path)
{
    const LocalFile file(path);
    pic_data png;
    const bool decoded = file.isOpen() && m_png.decode_png(file.pathBytes().constData(), &png) >= 0;
    std::free(png.rgba);
    return decoded;
}

struct FreeDeleter
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using PngPixels = std::unique_ptr<unsigned char, FreeDeleter>;

// Pixels with alpha as the PNG codec gives them (alpha first, then the colour samples in reverse:
// alpha, blue, green, red, or alpha, grey), laid over a white page, without the alpha.
std::vector<unsigned char> composeOverWhite(const unsigned char* pixel, size_t pixels, size_t colours)
{
    std::vector<unsigned char> out(pixels * colours);
    for (size_t i = 0; i < pixels; ++i, pixel += colours + 1) {
        const unsigned alpha = pixel[0];
        const unsigned white = 255 * (255 - alpha);
        for (size_t c = 0; c < colours; ++c) {
            out[i * colours + c] =
                static_cast<unsigned char>((pixel[colours - c] * alpha + white + 127) / 255);
        }
    }
    return out;
}

// The rows of an 8-bit grey or RGB picture without the padding its rows may have.
std::vector<unsigned char> rowsOf(const QImage& page)
{
    const size_t rowBytes = size_t(page.width()) * (page.format() == QImage::Format_Grayscale8 ? 1 : 3);
    std::vector<unsigned char> out(rowBytes * size_t(page.height()));
    for (int y = 0; y < page.height(); ++y) {
        std::copy_n(page.constScanLine(y), rowBytes, out.begin() + std::ptrdiff_t(rowBytes * size_t(y)));
    }
    return out;
}

// Image-library pixels (blue, green, red first in colour images) as RGB or
// grey rows: extra channels such as alpha are dropped.
std::vector<unsigned char> toPagePixels(const unsigned char* data, size_t pixels, int channels)
{
    const size_t outChannels = channels >= 3 ? 3 : 1;
    std::vector<unsigned char> out(pixels * outChannels);
    for (size_t i = 0; i < pixels; ++i, data += channels) {
        if (outChannels == 3) {
            out[i * 3] = data[2];
            out[i * 3 + 1] = data[1];
            out[i * 3 + 2] = data[0];
        } else {
            out[i] = data[0];
        }
    }
    return out;
}
} // namespace

// One page ready for the writer: a JPEG file handed over as it is, or pixels.
struct MergePDFThread::Page
{
    int index = -1;
    QString path;
    bool isJpeg = false;
    QByteArray jpeg;
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    int colorType = 0;
    // As the file states it; 0 places the page at the program's default density.
    int xDpi = 0;
    int yDpi = 0;
};

MergePDFThread::MergePDFThread(QObject* parent) : QObject(parent)
{
    imageHelperLoaded = imageHelper.loadImage() == 0;
}

MergePDFThread::~MergePDFThread() = default;

void MergePDFThread::setFileList(QList<QByteArray> list)
{
    fileList = list;
}

bool MergePDFThread::imageLibraryReady() const
{
    return imageHelperLoaded && imageHelper.mcvLoadImage && imageHelper.mcvReleaseImage;
}

MImage* MergePDFThread::loadWithImageLibrary(const QByteArray& path)
{
    // Without the library every load counts as failed, which refuses the merge.
    const LocalFile file(path);
    if (!imageLibraryReady() || !file.isOpen()) {
        return nullptr;
    }
    if (imageHelper.mcvInit) {
        imageHelper.mcvInit();
    }
    QByteArray name = file.pathBytes();
    return imageHelper.mcvLoadImage(name.data());
}

void MergePDFThread::releaseImage(MImage* image)
{
    if (image) {
        imageHelper.mcvReleaseImage(&image);
    }
}

void MergePDFThread::startMerge()
{
    end = End();
    merge();
    // Everything the merge held is freed by now, most of it in blocks the allocator would keep. The end
    // is told once they are handed back, so the window, which waits for the thread when it ends the
    // job, does not wait for that too.
    HeapRelease::returnFreedMemory();
    if (end.written) {
        emit signalOver();
    } else {
        emit signalHaveErrorPic(end.damaged, end.tooSmall);
    }
}

void MergePDFThread::refuse(const QStringList& damaged, const QStringList& tooSmall)
{
    end.damaged = damaged;
    end.tooSmall = tooSmall;
}

void MergePDFThread::merge()
{
    if (fileList.isEmpty()) {
        end.written = true;
        return;
    }
    MergeOutput output(fileList.first(), QStringLiteral("pdf"));
    const QByteArray outputPath = output.freePath();
    qDebug() << "pdf path lenght:" << outputPath.size() << "," << LocalPath::text(outputPath);

    QStringList damaged = checkPicFileValid();
    QStringList tooSmall;
    checkPicFileSize(damaged, tooSmall);
    if (stopRequested()) {
        qDebug() << "the merge was stopped before its first page";
        refuse();
        return;
    }
    if (!damaged.isEmpty() || !tooSmall.isEmpty()) {
        refuse(damaged, tooSmall);
        return;
    }
    if (!output.reserveTemporary()) {
        refuse();
        return;
    }
    if (!mergePages(output)) {
        return;
    }
    // The last chance to stop: once published, the document stays.
    if (stopRequested()) {
        refuse();
        return;
    }
    if (!output.publish()) {
        refuse();
        return;
    }
    qDebug() << "merged document written:" << LocalPath::text(output.publishedPath());
    end.written = true;
}

QStringList MergePDFThread::checkPicFileValid()
{
    QStringList damaged;
    for (int i = fileList.size() - 1; i >= 0 && !stopRequested(); --i) {
        const QByteArray& path = fileList.at(i);
        const InputKind kind = kindOf(path);
        bool valid = !isEmptyFile(path);
        if (valid && kind == InputKind::Png) {
            valid = decodesAsPng(path);
        } else if (valid && kind == InputKind::ImageLibrary) {
            MImage* image = loadWithImageLibrary(path);
            valid = image != nullptr;
            releaseImage(image);
        } else if (valid && kind == InputKind::Tiff) {
            const LocalFile file(path);
            valid = file.isOpen() && !TiffPageReader(file.pathBytes()).page(0).isNull();
        } else if (valid && kind != InputKind::Jpeg) {
            valid = false;
        }
        if (!valid) {
            damaged << LocalPath::text(path);
        }
    }
    return damaged;
}

void MergePDFThread::checkPicFileSize(QStringList& damaged, QStringList& tooSmall)
{
    for (int i = fileList.size() - 1; i >= 0 && !stopRequested(); --i) {
        const QByteArray& path = fileList.at(i);
        const QString shown = LocalPath::text(path);
        const InputKind kind = kindOf(path);
        if (isEmptyFile(path)) {
            tooSmall << shown;
            continue;
        }
        if (kind == InputKind::Other) {
            continue;
        }
        QSize size;
        if (kind == InputKind::Tiff) {
            // Every page is measured from its header; the smallest side decides.
            const LocalFile file(path);
            TiffPageReader pages(file.isOpen() ? file.pathBytes() : QByteArray());
            for (int page = 0; page < pages.pageCount(); ++page) {
                const QSize pageSize = pages.shownSize(page);
                if (!pageSize.isValid()) {
                    size = QSize();
                    break;
                }
                size = page == 0 ? pageSize : size.boundedTo(pageSize);
            }
        } else if (kind == InputKind::Jpeg) {
            // A JPEG page is copied into the document as it is, so its header is all the merge
            // needs; decoding every page only to measure it would dominate the merge.
            const LocalFile file(path);
            if (file.isOpen()) {
                size = QImageReader(file.path(), "jpeg").size();
            }
        }
        if (!size.isValid() && kind != InputKind::Tiff) {
            MImage* image = loadWithImageLibrary(path);
            if (image) {
                size = QSize(image->width, image->height);
            }
            releaseImage(image);
        }
        if (!size.isValid()) {
            // A file the damage check refused already is named once.
            if (!damaged.contains(shown)) {
                damaged << shown;
            }
        } else if (size.width() < kMinSide || size.height() < kMinSide) {
            tooSmall << shown;
        }
    }
}

bool MergePDFThread::reencodeJpeg(const QByteArray& path, const QByteArray& target,
                                  const PageOrientation& orientation)
{
    const LocalFile file(path);
    const QByteArray source = file.pathBytes();
    if (!file.isOpen()) {
        return false;
    }
    JPEGInfo_Fendo info;
    info.xResolution.a = info.yResolution.a = kRepairDensity;
    info.xResolution.b = info.yResolution.b = kRepairDensityBase;
    info.compression = kRepairQuality;
    unsigned char* pixels = nullptr;
    if (merge_jpg.readBufFromJpeg(source.constData(), &pixels, info, 0, 0) == 0 && pixels) {
        // The decoder says how many bytes a pixel it gave; that, not a second reading, sizes the rows.
        const int channels = info.colorSpace == 1 ? 1 : 3;
        const std::unique_ptr<unsigned char[]> owned(pixels);
        int width = int(info.width);
        int height = int(info.height);
        std::vector<unsigned char> turned;
        if (!orientation.isUpright()) {
            // The copy states no orientation, so it holds the picture as it is shown.
            const QImage stored(pixels, width, height, width * channels,
                                channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
            const QImage shown = orientation.shown(stored);
            turned = rowsOf(shown);
            pixels = turned.data();
            width = shown.width();
            height = shown.height();
        }
        return merge_jpg.saveImageToJpeg(pixels, width, height, channels * 8, target.constData(), info) == 1;
    }
    MImage* image = loadWithImageLibrary(path);
    if (!image) {
        return false;
    }
    const bool written =
        imageHelper.mcvSaveImage && imageHelper.mcvSaveImage(target.constData(), image, kRepairDpi,
                                                             kRepairDpi, kImageLibraryRepairQuality, false);
    releaseImage(image);
    return written;
}

std::unique_ptr<TiffPageReader> MergePDFThread::tiffPagesOf(int index)
{
    if (kindOf(fileList.at(index)) != InputKind::Tiff) {
        return nullptr;
    }
    const LocalFile file(fileList.at(index));
    // A file gone since the checks gives no page.
    return std::make_unique<TiffPageReader>(file.isOpen() ? file.pathBytes() : QByteArray());
}

bool MergePDFThread::preparePage(int index, TiffPageReader* tiffPages, int pageNumber, Page& page)
{
    page = Page();
    page.index = index;
    page.path = LocalPath::text(fileList.at(index));
    if (tiffPages) {
        const QImage tiffPage = tiffPages->page(pageNumber);
        if (tiffPage.isNull()) {
            return false;
        }
        page.width = tiffPage.width();
        page.height = tiffPage.height();
        page.xDpi = PageDensity::dpiOf(tiffPage.dotsPerMeterX());
        page.yDpi = PageDensity::dpiOf(tiffPage.dotsPerMeterY());
        page.pixels = rowsOf(tiffPage);
        page.colorType = tiffPage.format() == QImage::Format_Grayscale8 ? 1 : 0;
        return true;
    }
    LocalFile file(fileList.at(index));
    if (!file.isOpen()) {
        return false;
    }
    const InputKind kind = kindOf(fileList.at(index));
    if (kind == InputKind::Jpeg) {
        // Its bytes become the page as they are: read once, never decoded.
        page.isJpeg = true;
        page.jpeg = file.readAll();
        return true;
    }
    if (kind == InputKind::Png) {
        pic_data png;
        if (m_png.decode_png(file.pathBytes().constData(), &png) < 0) {
            return false;
        }
        const PngPixels owned(png.rgba);
        const size_t count = size_t(png.width) * size_t(png.height);
        page.width = png.width;
        page.height = png.height;
        page.xDpi = png.xDpi;
        page.yDpi = png.yDpi;
        if (png.alpha_flag) {
            // Grey with alpha stays a grey page, colour with alpha a colour one.
            const bool grey = png.color_type == 4;
            page.pixels = composeOverWhite(owned.get(), count, grey ? 1 : 3);
            page.colorType = grey ? 1 : 0;
        } else {
            const size_t channels = png.color_type == 0 ? 1 : 3;
            page.pixels.assign(owned.get(), owned.get() + count * channels);
            page.colorType = png.color_type == 0 ? 1 : 0;
        }
        return true;
    }
    if (kind == InputKind::ImageLibrary) {
        MImage* image = loadWithImageLibrary(file.pathBytes());
        const unsigned char* data =
            image && imageHelper.mcvGetImageData ? imageHelper.mcvGetImageData(image) : nullptr;
        if (data && image->channel > 0) {
            page.width = image->width;
            page.height = image->height;
            page.xDpi = image->xDPI;
            page.yDpi = image->yDPI;
            page.pixels = toPagePixels(data, size_t(image->width) * size_t(image->height), image->channel);
            page.colorType = image->channel >= 3 ? 0 : 1;
        }
        releaseImage(image);
        return !page.pixels.empty();
    }
    return false;
}

int MergePDFThread::addPage(hpdfoperation& writer, const Page& page, const QByteArray& target)
{
    if (!page.isJpeg) {
        return writer.rgb2pdf(page.pixels.data(), page.width, page.height, target.constData(), page.colorType,
                              true, false, page.xDpi, page.yDpi);
    }
    const QByteArray name = page.path.toUtf8();
    const int result =
        writer.jpegData2pdf(page.jpeg, name.constData(), target.constData(), HPDF_PAGE_SIZE_A4, false);
    if (result != -2) {
        return result;
    }
    // A JPEG the writer refuses becomes a page through a re-encoded copy, made in a private folder
    // the first time one is needed; the user's file stays as it is.
    if (!copyFolder) {
        copyFolder = std::make_unique<QTemporaryDir>();
    }
    if (!copyFolder->isValid()) {
        qWarning() << "no private folder for re-encoded copies:" << copyFolder->errorString();
        return result;
    }
    const QByteArray copyPath =
        QFile::encodeName(copyFolder->filePath(QStringLiteral("%1.jpg").arg(page.index)));
    // The image library's reading turns a JPEG upright already; the JPEG codec's does not.
    if (!reencodeJpeg(fileList.at(page.index), copyPath, PageOrientation::ofJpeg(page.jpeg))) {
        qWarning() << "no readable pixels in" << page.path;
        return result;
    }
    return writer.jpeg2pdf(copyPath.constData(), target.constData(), HPDF_PAGE_SIZE_A4, true, false);
}

bool MergePDFThread::mergePages(MergeOutput& output)
{
    const QByteArray target = QFile::encodeName(output.temporaryPath());
    hpdfoperation writer;
    copyFolder.reset();
    int added = 0;
    QStringList skipped;
    auto stopped = [&]() {
        if (!stopRequested()) {
            return false;
        }
        qDebug() << "the merge was stopped; the pages so far are dropped";
        writer.deletePDF();
        copyFolder.reset();
        refuse();
        return true;
    };
    for (int i = 0; i < fileList.size(); ++i) {
        // Each page of a multi-page file is a page of its own, in the file's order.
        // A TIFF file is opened once for all its pages.
        const std::unique_ptr<TiffPageReader> tiffPages = tiffPagesOf(i);
        const int pages = tiffPages ? tiffPages->pageCount() : 1;
        int filePages = 0;
        for (int p = 0; p < pages; ++p) {
            if (stopped()) {
                return false;
            }
            Page page;
            if (!preparePage(i, tiffPages.get(), p, page)) {
                qWarning() << "no page" << p + 1 << "for" << LocalPath::text(fileList.at(i));
                continue;
            }
            const int result = addPage(writer, page, target);
            qDebug() << "合并PDF函数返回结果：" << result;
            if (result != 0) {
                writer.deletePDF();
                copyFolder.reset();
                refuse(QStringList{page.path});
                return false;
            }
            ++filePages;
        }
        if (filePages == 0) {
            qWarning() << "no page for" << LocalPath::text(fileList.at(i));
            skipped << LocalPath::text(fileList.at(i));
            continue;
        }
        added += filePages;
        emit signalSingleFileMergeOver(LocalPath::text(fileList.at(i)), i);
    }
    copyFolder.reset();
    if (added == 0) {
        // Every input vanished or stopped decoding since the checks: there is no document to write.
        refuse(skipped);
        return false;
    }
    if (stopped()) {
        return false;
    }
    // The pages written so far are saved also when later inputs dropped out. A failed write
    // blames no input: every page went in whole.
    if (writer.savePDF(target.constData()) != 0) {
        refuse();
        return false;
    }
    return true;
}
