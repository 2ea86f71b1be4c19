// The PDF page renderer's entry point for the program, which loads this
// library with the first PDF it shows: poppler and what it pulls in (NSS,
// OpenJPEG, LCMS) stay out of the program's start.
#include "PDF/pdfutils.h"

extern "C" Q_DECL_EXPORT bool paginorPdfFirstPage(const QString* path, int longestSide, QImage* image)
{
    PdfUtils pdf(*path);
    if (pdf.getNumPages() <= 0) {
        return false;
    }
    *image = pdf.getPdfImageFitting(0, longestSide);
    return true;
}
