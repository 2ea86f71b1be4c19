#include "PDF/pdfutils.h"

#include "PDF/pdfimageclaims.h"

#include <QtGlobal>

#include <poppler-qt5.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <time.h>

namespace {
constexpr double kPointsPerInch = 72.0;
// The processor time one page may take to render. poppler asks whether to go on between the drawing
// steps of a page, so a page of countless steps ends soon after; a single step of an image is bounded
// beforehand by what its data can hold (PdfImageClaims).
constexpr qint64 kRenderBudgetMs = 2000;

qint64 threadProcessorMs()
{
    timespec spent{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent) != 0) {
        return 0;
    }
    return qint64(spent.tv_sec) * 1000 + spent.tv_nsec / 1000000;
}

// The payload is the thread's processor time when the page began.
bool overBudget(const QVariant& started)
{
    return threadProcessorMs() - started.toLongLong() > kRenderBudgetMs;
}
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
    if (imagesBearable == Bearable::Unknown) {
        imagesBearable = PdfImageClaims::bearable(filePath) ? Bearable::Yes : Bearable::No;
    }
    if (imagesBearable == Bearable::No) {
        qWarning("the pdf %d is not rendered: its images claim more than their data holds", pageNumber);
        return QImage();
    }
    // Rendered on the calling thread, whose processor time is the budget's.
    QImage image = page.renderToImage(xres, yres, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr,
                                      overBudget, QVariant(threadProcessorMs()));
    if (image.isNull()) {
        qWarning("the pdf %d image isNull ... ", pageNumber);
    }
    return image;
}
