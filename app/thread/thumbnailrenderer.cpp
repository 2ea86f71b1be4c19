#include "thread/thumbnailrenderer.h"

#include "PDF/pdffirstpage.h"
#include "helper/localfile.h"

QImage ThumbnailRenderer::render(const QByteArray& localPath, bool* hasResult)
{
    *hasResult = true;
    if (localPath.endsWith(".pdf")) {
        // The renderer opens the file by a path given as text: the open file's own.
        const LocalFile file(localPath);
        QImage page;
        // Rendered at the size the thumbnail needs, whatever the page box claims.
        if (!file.isOpen() || !PdfFirstPage::render(file.path(), kSide, &page)) {
            *hasResult = false;
            return QImage();
        }
        if (page.isNull()) {
            return page;
        }
        return page.scaled(PictureReader::fittingSize(page.size(), kSide), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    }
    return reader.readFitting(localPath, kSide);
}
