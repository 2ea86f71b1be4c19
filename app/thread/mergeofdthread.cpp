#include "mergeofdthread.h"

#include "imvarahelper/picturereader.h"
#include "thread/mergeoutput.h"

#include <ofdreader.h>
#include <ofdwriter.h>

#include <QFile>
#include <QFileInfo>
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
QByteArray jpegBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.peek(3) != QByteArray("\xFF\xD8\xFF", 3)) {
        return QByteArray();
    }
    return file.readAll();
}
} // namespace

MergeOFDThread::MergeOFDThread(QObject* parent) : QObject(parent) {}

void MergeOFDThread::setFileList(QStringList list)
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

void MergeOFDThread::fail(PageResult result, const QString& path)
{
    QStringList damaged;
    QStringList small;
    if (result == PageResult::Unreadable) {
        damaged << path;
    } else if (result == PageResult::TooSmall) {
        small << path;
    }
    emit signalHaveErrorPic(damaged, small);
}

MergeOFDThread::PageResult MergeOFDThread::addDocument(ofd::Writer& writer, const QString& path)
{
    // The reader gives a document's pages together; each is dropped once it is in the new document.
    QVector<QImage> images;
    if (!ofd::Reader().readFile(path, images)) {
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

MergeOFDThread::PageResult MergeOFDThread::addImage(ofd::Writer& writer, PictureReader& reader,
                                                    const QString& path)
{
    const QByteArray jpeg = jpegBytes(path);
    QSize size;
    if (ofd::Writer::canEmbedJpeg(jpeg, &size)) {
        if (tooSmall(size)) {
            return PageResult::TooSmall;
        }
        return writer.addJpegPage(jpeg) ? PageResult::Added : PageResult::NotWritten;
    }
    // Through the program's own decoders, which refuse a picture its data cannot cover before they
    // allocate it, and read TIFF files without any image plugin.
    QImage image = reader.read(path);
    if (image.isNull()) {
        qCDebug(lcMergeOfd, "failed to load image\n");
        return PageResult::Unreadable;
    }
    if (tooSmall(image.size())) {
        return PageResult::TooSmall;
    }
    const QImage page = compactPage(image);
    image = QImage();
    return writer.addPage(page) ? PageResult::Added : PageResult::NotWritten;
}

void MergeOFDThread::startMerge()
{
    if (fileList.isEmpty()) {
        emit signalOFDOver();
        return;
    }
    for (const QString& path : qAsConst(fileList)) {
        if (QFileInfo(path).fileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            qCDebug(lcMergeOfd) << "a PDF file cannot become OFD pages:" << path;
            fail();
            return;
        }
    }

    MergeOutput output(fileList.first(), QStringLiteral("ofd"));
    const QString outputPath = output.freePath();
    qCDebug(lcMergeOfd) << "ofd path lenght:" << QFile::encodeName(outputPath).size() << "," << outputPath;
    ofd::Writer writer;
    PictureReader reader;
    if (!output.reserveTemporary() || !writer.open(output.temporaryPath(), kMarginMm, kMarginMm)) {
        qCDebug(lcMergeOfd) << "Failed to create OFD file";
        fail();
        return;
    }
    for (int i = 0; i < fileList.size(); ++i) {
        if (stopRequested()) {
            qCDebug(lcMergeOfd) << "the merge was stopped before" << fileList.at(i);
            fail();
            return;
        }
        const QString& path = fileList.at(i);
        qCDebug(lcMergeOfd, "*************argv[%d]=%s\n", i, path.toUtf8().constData());
        // The suffix of the file name only, so a dotted folder name plays no part.
        const bool isDocument =
            QFileInfo(path).suffix().compare(QLatin1String("ofd"), Qt::CaseInsensitive) == 0;
        const PageResult result = isDocument ? addDocument(writer, path) : addImage(writer, reader, path);
        if (result != PageResult::Added) {
            qCDebug(lcMergeOfd) << "the merge ends without a document at" << path;
            fail(result, path);
            return;
        }
        emit signalSingleFileMergeOver(path, i);
    }
    if (!writer.finish()) {
        qCDebug(lcMergeOfd) << "Failed to create OFD file";
        fail();
        return;
    }
    if (!output.publish()) {
        fail();
        return;
    }
    qCDebug(lcMergeOfd) << "merged document written:" << output.publishedPath();
    emit signalOFDOver();
}
