#include "PDF/pdfutils.h"

#include <QtGlobal>

#include <poppler-qt5.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr double kPointsPerInch = 72.0;
} // namespace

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
    const std::unique_ptr<Poppler::Page> page(pageAt(pageNumber));
    return page ? render(*page, pageNumber, double(xres), double(yres)) : QImage();
}

QImage PdfUtils::getPdfImageFitting(int pageNumber, int longestSide)
{
    const std::unique_ptr<Poppler::Page> page(pageAt(pageNumber));
    if (!page || longestSide <= 0) {
        return QImage();
    }
    // In points, turned as the page is shown.
    const QSizeF size = page->pageSizeF();
    const double longest = std::max(size.width(), size.height());
    if (!std::isfinite(longest) || !(longest > 0)) {
        qWarning("the pdf page %d has no size", pageNumber);
        return QImage();
    }
    // The renderer makes a side that rounds to nothing one pixel, so the picture holds at most
    // longestSide x longestSide pixels.
    const double dpi = kPointsPerInch * longestSide / longest;
    return render(*page, pageNumber, dpi, dpi);
}

Poppler::Page* PdfUtils::pageAt(int pageNumber)
{
    if (!document) {
        return nullptr;
    }
    Poppler::Page* page = document->page(pageNumber);
    if (!page) {
        qWarning("the pdf no page ... ");
    }
    return page;
}

QImage PdfUtils::render(Poppler::Page& page, int pageNumber, double xres, double yres)
{
    // poppler's own rasteriser: its QPainter one crashes in the text drawing of damaged fonts and on
    // images of huge frames.
    document->setRenderBackend(Poppler::Document::SplashBackend);
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    QImage image = page.renderToImage(xres, yres);
    if (image.isNull()) {
        qWarning("the pdf %d image isNull ... ", pageNumber);
    }
    return image;
}
