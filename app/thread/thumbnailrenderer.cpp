#include "thread/thumbnailrenderer.h"

#include "PDF/pdfutils.h"

QImage ThumbnailRenderer::render(const QString& path, bool* hasResult)
{
    *hasResult = true;
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseSensitive)) {
        PdfUtils pdf(path);
        if (pdf.getNumPages() <= 0) {
            *hasResult = false;
            return QImage();
        }
        // Rendered at the size the thumbnail needs, whatever the page box claims.
        const QImage page = pdf.getPdfImageFitting(0, kSide);
        if (page.isNull()) {
            return page;
        }
        return page.scaled(PictureReader::fittingSize(page.size(), kSide), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    }
    return reader.readFitting(path, kSide);
}
