#include "imvarahelper/picturereader.h"

#include "Jpeg/cjpeg_fendo.h"
#include "helper/localfile.h"
#include "helper/localpath.h"
#include "helper/pagedensity.h"
#include "helper/pageorientation.h"
#include "imvarahelper/tiffpagereader.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcPictureReader, "paginor.picturereader")

// The segments before a JPEG's scan data, where its Exif block is, fit in this many first bytes.
constexpr int kJpegHeadBytes = 256 * 1024;

// Averages the pixels of the source (grey, or three channels a pixel, blue first when bgr) over the
// box that each target pixel covers, into an RGB or grey picture of the target size, no larger in
// either direction than the source. The source is read a row at a time, so the only memory beside
// it is the target and a row of sums.
QImage shrink(const uchar* data, int width, int height, qsizetype stride, int channels, bool bgr,
              const QSize& target)
{
    QImage out(target, channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (out.isNull()) {
        return out;
    }
    const int tw = target.width();
    const int th = target.height();
    std::vector<uint64_t> sums(size_t(tw) * size_t(channels));
    std::vector<uint64_t> counts{};
    counts.resize(size_t(tw));
    std::vector<int> columnOf{};
    columnOf.resize(size_t(width));
    for (int x = 0; x < width; ++x) {
        columnOf[size_t(x)] = int(int64_t(x) * tw / width);
    }
    int row = 0;
    auto emitRow = [&]() {
        uchar* line = out.scanLine(row);
        for (int tx = 0; tx < tw; ++tx) {
            const uint64_t n = std::max<uint64_t>(1, counts[size_t(tx)]);
            for (int c = 0; c < channels; ++c) {
                const int from = bgr ? channels - 1 - c : c;
                line[tx * channels + c] = uchar((sums[size_t(tx * channels + from)] + n / 2) / n);
            }
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
    };
    for (int y = 0; y < height; ++y) {
        const int ty = int(int64_t(y) * th / height);
        if (ty != row) {
            emitRow();
            row = ty;
        }
        const uchar* in = data + stride * y;
        for (int x = 0; x < width; ++x, in += channels) {
            const size_t tx = size_t(columnOf[size_t(x)]);
            for (int c = 0; c < channels; ++c) {
                sums[tx * size_t(channels) + size_t(c)] += in[c];
            }
            ++counts[tx];
        }
    }
    emitRow();
    return out;
}

// The picture of a decoder's pixels: a copy, or a picture fitting side x side when side > 0.
QImage pictureOf(const uchar* data, int width, int height, qsizetype stride, int channels, bool bgr, int side)
{
    const QImage::Format format = channels == 1 ? QImage::Format_Grayscale8
                                  : bgr         ? QImage::Format_BGR888
                                                : QImage::Format_RGB888;
    const QImage view(data, width, height, int(stride), format);
    // The view lends the decoder's buffer, which its owner frees: the result is always a copy.
    if (side <= 0) {
        return bgr && channels == 3 ? view.convertToFormat(QImage::Format_RGB888) : view.copy();
    }
    const QSize target = PictureReader::fittingSize(view.size(), side);
    if (width >= target.width() && height >= target.height()) {
        return shrink(data, width, height, stride, channels, bgr, target);
    }
    // Smaller than the box: Qt's smooth scaling, whose full-size working copy is small here.
    return view.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

bool PictureReader::ensureImageLibrary()
{
    if (!imageLibraryTried) {
        imageLibraryTried = true;
        imageLibraryLoaded = imageLibrary.loadImage() == 0 && imageLibrary.mcvLoadImage &&
                             imageLibrary.mcvGetImageData && imageLibrary.mcvReleaseImage;
    }
    return imageLibraryLoaded;
}

QSize PictureReader::fittingSize(const QSize& pictureSize, int side)
{
    // An unknown size reads as -1 x -1, a ratio of 1, and so asks for the whole box.
    const double ratio = double(pictureSize.width()) / double(pictureSize.height());
    QSize size;
    if (ratio > 1) {
        size = QSize(side, int(std::trunc(side / ratio)));
    } else {
        size = QSize(int(std::trunc(side * ratio)), side);
    }
    // A very long strip would round to zero rows and read as nothing at all.
    return size.expandedTo(QSize(1, 1));
}

QImage PictureReader::read(const QByteArray& localPath)
{
    return decode(localPath, 0);
}

QImage PictureReader::readFitting(const QByteArray& localPath, int side)
{
    return side > 0 ? decode(localPath, side) : QImage();
}

QImage PictureReader::decode(const QByteArray& localPath, int side)
{
    // The decoders get the open file's own path, so they read the very file the name lists.
    LocalFile file(localPath);
    if (!file.isOpen()) {
        qCDebug(lcPictureReader) << "cannot open" << LocalPath::text(localPath);
        return QImage();
    }
    if (file.peek(3) == QByteArray("\xFF\xD8\xFF", 3)) {
        return PageOrientation::ofJpeg(file.peek(kJpegHeadBytes))
            .shown(decodeJpeg(file.pathBytes(), localPath, side));
    }
    if (TiffPageReader::isTiff(file.peek(4))) {
        return decodeTiff(file.pathBytes(), localPath, side);
    }
    return decodeWithImageLibrary(file.pathBytes(), localPath, side);
}

QImage PictureReader::decodeTiff(const QByteArray& path, const QByteArray& localPath, int side)
{
    TiffPageReader pages(path);
    const QImage page = pages.page(0);
    if (page.isNull()) {
        qCDebug(lcPictureReader) << "no TIFF page in" << LocalPath::text(localPath);
        return page;
    }
    if (side <= 0) {
        return page;
    }
    QImage picture = pictureOf(page.constBits(), page.width(), page.height(), page.bytesPerLine(),
                               page.format() == QImage::Format_Grayscale8 ? 1 : 3, false, side);
    picture.setDotsPerMeterX(page.dotsPerMeterX());
    picture.setDotsPerMeterY(page.dotsPerMeterY());
    return picture;
}

QImage PictureReader::decodeJpeg(const QByteArray& path, const QByteArray& localPath, int side)
{
    CJpeg_Fendo codec;
    JPEGInfo_Fendo info;
    unsigned char* pixels = nullptr;
    // Decoded no narrower than the box, at the smallest scale of n/8 that gives that.
    if (codec.readBufFromJpeg(path.constData(), &pixels, info, side, 0) != 0 || !pixels) {
        qCDebug(lcPictureReader) << "no JPEG picture in" << LocalPath::text(localPath);
        return QImage();
    }
    const int channels = info.colorSpace == 1 ? 1 : 3;
    QImage picture = pictureOf(pixels, int(info.width), int(info.height), qsizetype(info.width) * channels,
                               channels, false, side);
    delete[] pixels;
    PageDensity::setDensity(picture, 0, 0);
    return picture;
}

QImage PictureReader::decodeWithImageLibrary(const QByteArray& path, const QByteArray& localPath, int side)
{
    if (!ensureImageLibrary()) {
        qCWarning(lcPictureReader) << "no image library to read" << LocalPath::text(localPath);
        return QImage();
    }
    if (imageLibrary.mcvInit) {
        imageLibrary.mcvInit();
    }
    QByteArray name = path;
    MImage* image = imageLibrary.mcvLoadImage(name.data());
    const unsigned char* data = image ? imageLibrary.mcvGetImageData(image) : nullptr;
    QImage picture;
    if (data && (image->channel == 1 || image->channel == 3)) {
        picture = pictureOf(data, image->width, image->height, image->widthStep, image->channel, true, side);
        PageDensity::setDensity(picture, image->xDPI, image->yDPI);
    } else {
        qCDebug(lcPictureReader) << "no picture in" << LocalPath::text(localPath);
    }
    if (image) {
        imageLibrary.mcvReleaseImage(&image);
    }
    return picture;
}
