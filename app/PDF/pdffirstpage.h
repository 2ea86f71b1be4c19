#pragma once

#include <QImage>
#include <QString>

// The first page of a PDF file as an image, rendered by the PDF renderer
// (PdfUtils), which lives in a library of its own loaded on first use.
class PdfFirstPage
{
public:
    // The page at the one density that makes its longer side longestSide
    // pixels; false when the file is no usable document with a page, or the
    // renderer cannot be loaded. A page that does not render gives true and a
    // null image.
    static bool render(const QString& path, int longestSide, QImage* image);

private:
    PdfFirstPage() = delete;
};
