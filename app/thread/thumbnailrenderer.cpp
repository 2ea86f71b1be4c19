#include "thread/thumbnailrenderer.h"

#include "PDF/pdffirstpage.h"

QImage ThumbnailRenderer::render(const QString& path, bool* hasResult)
{
    *hasResult = true;
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseSensitive)) {
        QImage page;
        // Rendered at the size the thumbnail needs, whatever the page box claims.
        if (!PdfFirstPage::render(path, kSide, &page)) {
            *hasResult = false;
            return QImage();
        }
        if (page.isNull()) {
            return page;
        }
        return page.scaled(PictureReader::fittingSize(page.size(), kSide), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    }
    return reader.readFitting(path, kSide);
}
