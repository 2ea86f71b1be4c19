#include "mergeofdthread.h"

#include "thread/mergeoutput.h"

#include <ofdreader.h>
#include <ofdwriter.h>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QVector>

namespace {
// The page margins of every OFD document the program writes, in millimetres.
constexpr float kMarginMm = 20.0f;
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

void MergeOFDThread::fail()
{
    // The OFD merge names no file: the main window shows its failure dialog alone.
    emit signalHaveErrorPic(QStringList(), QStringList());
}

void MergeOFDThread::startMerge()
{
    if (fileList.isEmpty()) {
        emit signalOFDOver();
        return;
    }
    for (const QString& path : qAsConst(fileList)) {
        if (QFileInfo(path).fileName().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            fail();
            return;
        }
    }

    QVector<QImage> pages;
    for (int i = 0; i < fileList.size(); ++i) {
        const QString& path = fileList.at(i);
        qDebug("*************argv[%d]=%s\n", i, path.toUtf8().constData());
        // The suffix of the file name only, so a dotted folder name plays no part.
        if (QFileInfo(path).suffix().compare(QLatin1String("ofd"), Qt::CaseInsensitive) == 0) {
            QVector<QImage> images;
            if (!ofd::Reader().readFile(path, images)) {
                qDebug() << "Failed to read OFD file";
                fail();
                return;
            }
            qDebug() << "Successfully read" << images.size() << "images from OFD file";
            for (QImage& image : images) {
                pages << compactPage(image);
                image = QImage();
            }
        } else {
            QImage image;
            if (!image.load(path)) {
                qDebug("failed to load image\n");
                fail();
                return;
            }
            pages << compactPage(image);
        }
    }

    MergeOutput output(fileList.first(), QStringLiteral("ofd"));
    const QString outputPath = output.freePath();
    qDebug() << "ofd path lenght:" << QFile::encodeName(outputPath).size() << "," << outputPath;
    if (!output.reserveTemporary() ||
        !ofd::Writer().createFromImages(output.temporaryPath(), pages, kMarginMm, kMarginMm)) {
        qDebug() << "Failed to create OFD file";
        fail();
        return;
    }
    if (!output.publish()) {
        fail();
        return;
    }
    qDebug() << "merged document written:" << output.publishedPath();
    emit signalOFDOver();
}
