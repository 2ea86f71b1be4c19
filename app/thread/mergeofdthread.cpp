#include "mergeofdthread.h"

#include "helper/heaprelease.h"
#include "helper/localfile.h"
#include "helper/localpath.h"
#include "helper/ofddocumentreader.h"
#include "helper/ofddocumentwriter.h"
#include "helper/pagedensity.h"
#include "helper/pageorientation.h"
#include "hpdfoperation/jpegheader.h"
#include "imvarahelper/picturereader.h"
#include "imvarahelper/tiffpagereader.h"
#include "thread/mergeoutput.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QThread>
#include <QVector>

namespace {
Q_LOGGING_CATEGORY(lcMergeOfd, "paginor.merge.ofd")

// The page margins of every OFD document the program writes, in millimetres.
constexpr float kMarginMm = 20.0f;
// A page smaller than this on either side is no scan; the PDF merge refuses it too.
constexpr int kMinSide = 10;

bool tooSmall(const QSize& size)
{
    return size.width() < kMinSide || size.height() < kMinSide;
}

bool stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// The whole file when it starts like a JPEG; nothing else is read into memory only to be dropped.
QByteArray jpegBytes(LocalFile& file)
{
    return file.peek(3) == QByteArray("\xFF\xD8\xFF", 3) ? file.readAll() : QByteArray();
}

bool hasSuffix(const QByteArray& path, const char* suffix)
{
    return LocalPath::fileName(path).toLower().endsWith(suffix);
}
} // namespace

MergeOFDThread::MergeOFDThread(QObject* parent) : QObject(parent) {}

void MergeOFDThread::setFileList(QList<QByteArray> list)
{
    fileList = list;
}

QImage MergeOFDThread::compactPage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Grayscale8:
        return image;
    case QImage::Format_Indexed8:
        if (!image.hasAlphaChannel()) {
            return image;
        }
        break;
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    default:
        break;
    }
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB888);
    }
    QImage page(image.size(), QImage::Format_RGB888);
    page.fill(Qt::white);
    page.setDotsPerMeterX(image.dotsPerMeterX());
    page.setDotsPerMeterY(image.dotsPerMeterY());
    QPainter painter(&page);
    painter.drawImage(0, 0, image);
    painter.end();
    return page;
}

void MergeOFDThread::fail(PageResult result, const QByteArray& path)
{
    end = End();
    if (result == PageResult::Unreadable) {
        end.damaged << LocalPath::text(path);
    } else if (result == PageResult::TooSmall) {
        end.tooSmall << LocalPath::text(path);
    }
}

MergeOFDThread::PageResult MergeOFDThread::addDocument(OfdDocumentWriter& writer, const QByteArray& path)
{
    // The reader gives a document's pages together; each is dropped once it is in the new document.
    // It opens the file by a path given as text: the open file's own.
    const LocalFile file(path);
    QVector<QImage> images;
    if (!file.isOpen() || !OfdDocumentReader::readFile(file.path(), images)) {
        qCDebug(lcMergeOfd) << "Failed to read OFD file";
        return PageResult::Unreadable;
    }
    qCDebug(lcMergeOfd) << "Successfully read" << images.size() << "images from OFD file";
    for (QImage& image : images) {
        const QImage page = compactPage(image);
        image = QImage();
        if (!writer.addPage(page)) {
            return PageResult::NotWritten;
        }
    }
    return PageResult::Added;
}

MergeOFDThread::PageResult MergeOFDThread::addImage(OfdDocumentWriter& writer, PictureReader& reader,
                                                    const QByteArray& path)
{
    LocalFile file(path);
    if (!file.isOpen()) {
        return PageResult::Unreadable;
    }
    const QByteArray jpeg = jpegBytes(file);
    QSize size;
    // A JPEG goes in as its own bytes when it is shown as stored; one that states another orientation
    // is turned into its page's pixels below, so page box and picture agree.
    if (OfdDocumentWriter::canEmbedJpeg(jpeg, &size) && PageOrientation::ofJpeg(jpeg).isUpright()) {
        if (tooSmall(size)) {
            return PageResult::TooSmall;
        }
        return writer.addJpegPage(jpeg) ? PageResult::Added : PageResult::NotWritten;
    }
    if (TiffPageReader::isTiff(file.peek(4))) {
        return addTiffPages(writer, file.pathBytes());
    }
    // Through the program's own decoders, which refuse a picture its data cannot cover before they
    // allocate it, and read TIFF files without any image plugin.
    QImage image = reader.read(file.pathBytes());
    if (image.isNull()) {
        qCDebug(lcMergeOfd, "failed to load image\n");
        return PageResult::Unreadable;
    }
    // A turned JPEG keeps the physical size its own density gives it, as an embedded one does.
    const JpegHeader header = JpegHeader::fromJpegData(jpeg);
    if (!header.orientation.isUpright() && header.hasDensity()) {
        const bool swapped = header.orientation.swapsSides();
        PageDensity::setDensity(image, swapped ? header.yDpi : header.xDpi,
                                swapped ? header.xDpi : header.yDpi);
    }
    if (tooSmall(image.size())) {
        return PageResult::TooSmall;
    }
    const QImage page = compactPage(image);
    image = QImage();
    return writer.addPage(page) ? PageResult::Added : PageResult::NotWritten;
}

MergeOFDThread::PageResult MergeOFDThread::addTiffPages(OfdDocumentWriter& writer, const QByteArray& path)
{
    // Every page of a multi-page file, in its order, one held at a time.
    TiffPageReader pages(path);
    if (pages.pageCount() == 0) {
        return PageResult::Unreadable;
    }
    for (int p = 0; p < pages.pageCount(); ++p) {
        QImage image = pages.page(p);
        if (image.isNull()) {
            qCDebug(lcMergeOfd, "failed to load page %d\n", p + 1);
            return PageResult::Unreadable;
        }
        if (tooSmall(image.size())) {
            return PageResult::TooSmall;
        }
        const QImage page = compactPage(image);
        image = QImage();
        if (!writer.addPage(page)) {
            return PageResult::NotWritten;
        }
    }
    return PageResult::Added;
}

void MergeOFDThread::startMerge()
{
    end = End();
    merge();
    // Everything the merge held is freed by now, most of it in blocks the allocator would keep. The end
    // is told once they are handed back, so the window, which waits for the thread when it ends the
    // job, does not wait for that too.
    HeapRelease::returnFreedMemory();
    if (end.written) {
        emit signalOFDOver();
    } else {
        emit signalHaveErrorPic(end.damaged, end.tooSmall);
    }
}

void MergeOFDThread::merge()
{
    if (fileList.isEmpty()) {
        end.written = true;
        return;
    }
    for (const QByteArray& path : qAsConst(fileList)) {
        if (hasSuffix(path, ".pdf")) {
            qCDebug(lcMergeOfd) << "a PDF file cannot become OFD pages:" << LocalPath::text(path);
            fail();
            return;
        }
    }

    MergeOutput output(fileList.first(), QStringLiteral("ofd"));
    const QByteArray outputPath = output.freePath();
    qCDebug(lcMergeOfd) << "ofd path lenght:" << outputPath.size() << "," << LocalPath::text(outputPath);
    OfdDocumentWriter writer;
    PictureReader reader;
    if (!output.reserveTemporary() || !writer.open(output.temporaryPath(), kMarginMm, kMarginMm)) {
        qCDebug(lcMergeOfd) << "Failed to create OFD file";
        fail();
        return;
    }
    for (int i = 0; i < fileList.size(); ++i) {
        if (stopRequested()) {
            qCDebug(lcMergeOfd) << "the merge was stopped before" << LocalPath::text(fileList.at(i));
            fail();
            return;
        }
        const QByteArray& path = fileList.at(i);
        qCDebug(lcMergeOfd) << "input" << i << LocalPath::text(path);
        // The suffix of the file name only, so a dotted folder name plays no part.
        const bool isDocument = hasSuffix(path, ".ofd");
        const PageResult result = isDocument ? addDocument(writer, path) : addImage(writer, reader, path);
        if (result != PageResult::Added) {
            qCDebug(lcMergeOfd) << "the merge ends without a document at" << LocalPath::text(path);
            fail(result, path);
            return;
        }
        emit signalSingleFileMergeOver(LocalPath::text(path), i);
    }
    if (!writer.finish()) {
        qCDebug(lcMergeOfd) << "Failed to create OFD file";
        fail();
        return;
    }
    // The last chance to stop, as the user may cancel while the last page goes in or the package is
    // completed: once published, the document stays.
    if (stopRequested()) {
        qCDebug(lcMergeOfd) << "the merge was stopped before its document was published";
        fail();
        return;
    }
    if (!output.publish()) {
        fail();
        return;
    }
    qCDebug(lcMergeOfd) << "merged document written:" << LocalPath::text(output.publishedPath());
    end.written = true;
}
