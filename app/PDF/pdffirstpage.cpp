/*
 * Hands the render to an entry point found by name in a module held in a static built on the first
 * call; no entry gives false.
 */
#include "PDF/pdffirstpage.h"

#include "helper/lazymodule.h"

bool PdfFirstPage::render(const QString& path, int longestSide, QImage* image)
{
    static LazyModule renderer("paginor_pdfrender");
    using Render = bool (*)(const QString*, int, QImage*);
    const Render firstPage = renderer.entry<Render>("paginorPdfFirstPage");
    return firstPage && firstPage(&path, longestSide, image);
}
