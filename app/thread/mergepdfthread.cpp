#include "mergepdfthread.h"

#include "Jpeg/cjpeg_fendo.h"
#include "cpng/cpng.h"
#include "hpdfoperation/hpdfoperation.h"
#include "thread/mergeoutput.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {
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

// The suffix as the merge tells formats apart: the name's last three
// characters, so ".jpeg" and ".tiff" are not taken for "jpg" and "tif".
QString suffixOf(const QString& path)
{
    return path.right(3).toLower();
}

bool isMergeable(const QString& suffix)
{
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("png") ||
           suffix == QLatin1String("bmp") || suffix == QLatin1String("tif");
}

// The merge's thread was asked to stop (the user cancelled): no page more, no document.
bool stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

bool isEmptyFile(const QString& path)
{
    return QFileInfo(path).size() <= 0;
}

struct FreeDeleter
{
    void operator()(unsigned char* p) const { std::free(p); }
};
using PngPixels = std::unique_ptr<unsigned char, FreeDeleter>;

// RGBA pixels as the PNG codec gives them (alpha, blue, green, red), laid
// over a white page, as RGB.
std::vector<unsigned char> composeOverWhite(const unsigned char* abgr, size_t pixels)
{
    std::vector<unsigned char> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i, abgr += 4) {
        const unsigned alpha = abgr[0];
        const unsigned white = 255 * (255 - alpha);
        rgb[i * 3] = static_cast<unsigned char>((abgr[3] * alpha + white + 127) / 255);
        rgb[i * 3 + 1] = static_cast<unsigned char>((abgr[2] * alpha + white + 127) / 255);
        rgb[i * 3 + 2] = static_cast<unsigned char>((abgr[1] * alpha + white + 127) / 255);
    }
    return rgb;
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

void MergePDFThread::setFileList(QStringList list)
{
    fileList = list;
}

bool MergePDFThread::imageLibraryReady() const
{
    return imageHelperLoaded && imageHelper.mcvLoadImage && imageHelper.mcvReleaseImage;
}

MImage* MergePDFThread::loadWithImageLibrary(const QString& path)
{
    // Without the library every load counts as failed, which refuses the merge.
    if (!imageLibraryReady()) {
        return nullptr;
    }
    if (imageHelper.mcvInit) {
        imageHelper.mcvInit();
    }
    QByteArray name = QFile::encodeName(path);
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
    if (fileList.isEmpty()) {
        emit signalOver();
        return;
    }
    MergeOutput output(fileList.first(), QStringLiteral("pdf"));
    const QString outputPath = output.freePath();
    qDebug() << "pdf path lenght:" << QFile::encodeName(outputPath).size() << "," << outputPath;

    QStringList damaged = checkPicFileValid();
    QStringList tooSmall;
    checkPicFileSize(damaged, tooSmall);
    if (stopRequested()) {
        qDebug() << "the merge was stopped before its first page";
        emit signalHaveErrorPic(QStringList(), QStringList());
        return;
    }
    if (!damaged.isEmpty() || !tooSmall.isEmpty()) {
        emit signalHaveErrorPic(damaged, tooSmall);
        return;
    }
    if (!output.reserveTemporary()) {
        emit signalHaveErrorPic(QStringList(), QStringList());
        return;
    }
    if (!mergePages(output)) {
        return;
    }
    // The last chance to stop: once published, the document stays.
    if (stopRequested()) {
        emit signalHaveErrorPic(QStringList(), QStringList());
        return;
    }
    if (!output.publish()) {
        emit signalHaveErrorPic(QStringList(), QStringList());
        return;
    }
    qDebug() << "merged document written:" << output.publishedPath();
    emit signalOver();
}

QStringList MergePDFThread::checkPicFileValid()
{
    QStringList damaged;
    for (int i = fileList.size() - 1; i >= 0 && !stopRequested(); --i) {
        const QString& path = fileList.at(i);
        const QString suffix = suffixOf(path);
        bool valid = !isEmptyFile(path);
        if (valid && suffix == QLatin1String("png")) {
            pic_data png;
            valid = m_png.decode_png(QFile::encodeName(path).constData(), &png) >= 0;
            std::free(png.rgba);
        } else if (valid && (suffix == QLatin1String("bmp") || suffix == QLatin1String("tif"))) {
            MImage* image = loadWithImageLibrary(path);
            valid = image != nullptr;
            releaseImage(image);
        } else if (valid && suffix != QLatin1String("jpg")) {
            valid = false;
        }
        if (!valid) {
            damaged << path;
        }
    }
    return damaged;
}

void MergePDFThread::checkPicFileSize(QStringList& damaged, QStringList& tooSmall)
{
    for (int i = fileList.size() - 1; i >= 0 && !stopRequested(); --i) {
        const QString& path = fileList.at(i);
        const QString suffix = suffixOf(path);
        if (isEmptyFile(path)) {
            tooSmall << path;
            continue;
        }
        if (!isMergeable(suffix)) {
            continue;
        }
        QSize size;
        if (suffix == QLatin1String("jpg")) {
            // A JPEG page is copied into the document as it is, so its header is all the merge
            // needs; decoding every page only to measure it would dominate the merge.
            size = QImageReader(path, "jpeg").size();
        }
        if (!size.isValid()) {
            MImage* image = loadWithImageLibrary(path);
            if (image) {
                size = QSize(image->width, image->height);
            }
            releaseImage(image);
        }
        if (!size.isValid()) {
            // A file the damage check refused already is named once.
            if (!damaged.contains(path)) {
                damaged << path;
            }
        } else if (size.width() < kMinSide || size.height() < kMinSide) {
            tooSmall << path;
        }
    }
}

bool MergePDFThread::reencodeJpeg(const QString& path, const QString& copyPath)
{
    const QByteArray source = QFile::encodeName(path);
    const QByteArray target = QFile::encodeName(copyPath);
    JPEGInfo_Fendo info;
    info.xResolution.a = info.yResolution.a = kRepairDensity;
    info.xResolution.b = info.yResolution.b = kRepairDensityBase;
    info.compression = kRepairQuality;
    unsigned char* pixels = nullptr;
    if (merge_jpg.readBufFromJpeg(source.constData(), &pixels, info, 0, 0) == 0 && pixels) {
        // The decoder says how many bytes a pixel it gave; that, not a second reading, sizes the rows.
        const int bpp = info.colorSpace == 1 ? 8 : 24;
        const bool written = merge_jpg.saveImageToJpeg(pixels, int(info.width), int(info.height), bpp,
                                                       target.constData(), info) == 1;
        delete[] pixels;
        return written;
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

bool MergePDFThread::preparePage(int index, Page& page)
{
    page = Page();
    page.index = index;
    page.path = fileList.at(index);
    const QString& source = page.path;
    if (!QFileInfo::exists(source)) {
        return false;
    }
    const QString suffix = suffixOf(page.path);
    if (suffix == QLatin1String("jpg")) {
        // Its bytes become the page as they are: read once, never decoded.
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        page.isJpeg = true;
        page.jpeg = file.readAll();
        return true;
    }
    if (suffix == QLatin1String("png")) {
        pic_data png;
        if (m_png.decode_png(QFile::encodeName(source).constData(), &png) < 0) {
            return false;
        }
        const PngPixels owned(png.rgba);
        const size_t count = size_t(png.width) * size_t(png.height);
        page.width = png.width;
        page.height = png.height;
        page.xDpi = png.xDpi;
        page.yDpi = png.yDpi;
        if (png.alpha_flag) {
            page.pixels = composeOverWhite(owned.get(), count);
            page.colorType = 0;
        } else {
            const size_t channels = png.color_type == 0 ? 1 : 3;
            page.pixels.assign(owned.get(), owned.get() + count * channels);
            page.colorType = png.color_type == 0 ? 1 : 0;
        }
        return true;
    }
    if (suffix == QLatin1String("bmp") || suffix == QLatin1String("tif")) {
        MImage* image = loadWithImageLibrary(source);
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
    const QByteArray name = QFile::encodeName(page.path);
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
    const QString copyPath = copyFolder->filePath(QStringLiteral("%1.jpg").arg(page.index));
    if (!reencodeJpeg(page.path, copyPath)) {
        qWarning() << "no readable pixels in" << page.path;
        return result;
    }
    return writer.jpeg2pdf(QFile::encodeName(copyPath).constData(), target.constData(), HPDF_PAGE_SIZE_A4,
                           true, false);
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
        emit signalHaveErrorPic(QStringList(), QStringList());
        return true;
    };
    for (int i = 0; i < fileList.size(); ++i) {
        if (stopped()) {
            return false;
        }
        Page page;
        if (!preparePage(i, page)) {
            qWarning() << "no page for" << fileList.at(i);
            skipped << fileList.at(i);
            continue;
        }
        const int result = addPage(writer, page, target);
        qDebug() << "合并PDF函数返回结果：" << result;
        if (result != 0) {
            writer.deletePDF();
            copyFolder.reset();
            emit signalHaveErrorPic(QStringList{page.path}, QStringList());
            return false;
        }
        ++added;
        emit signalSingleFileMergeOver(page.path, page.index);
    }
    copyFolder.reset();
    if (added == 0) {
        // Every input vanished or stopped decoding since the checks: there is no document to write.
        emit signalHaveErrorPic(skipped, QStringList());
        return false;
    }
    if (stopped()) {
        return false;
    }
    // The pages written so far are saved also when later inputs dropped out. A failed write
    // blames no input: every page went in whole.
    if (writer.savePDF(target.constData()) != 0) {
        emit signalHaveErrorPic(QStringList(), QStringList());
        return false;
    }
    return true;
}
