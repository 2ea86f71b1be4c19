#include "PDF/pdfutils.h"

#include <QtGlobal>

#include <poppler-qt5.h>

#include <utility>

PdfUtils::PdfUtils(QString path) : filePath(std::move(path))
{
    document.reset(Poppler::Document::load(filePath));
    if (!document || document->isLocked()) {
        qWarning("Poppler::Document::load fail ");
        document.reset();
    }
}

PdfUtils::~PdfUtils() = default;

int PdfUtils::getNumPages()
{
    numPages = 0;
    if (!document) {
        return -1;
    }
    numPages = document->numPages();
    return numPages;
}

QImage PdfUtils::getPdfImage(int pageNumber, int xres, int yres)
{
    if (!document) {
        return QImage();
    }
    const std::unique_ptr<Poppler::Page> page(document->page(pageNumber));
    if (!page) {
        qWarning("the pdf no page ... ");
        return QImage();
    }
    document->setRenderBackend(Poppler::Document::QPainterBackend);
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    QImage image = page->renderToImage(double(xres), double(yres));
    if (image.isNull()) {
        qWarning("the pdf %d image isNull ... ", pageNumber);
    }
    return image;
}
