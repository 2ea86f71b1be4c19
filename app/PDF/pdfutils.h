#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace Poppler {
class Document;
class Page;
} // namespace Poppler

// One PDF file opened with poppler, its pages rendered to images. An unusable file (missing, damaged,
// locked) gives an instance without a document. An instance serves one file on one thread.
class PdfUtils
{
public:
    explicit PdfUtils(QString path);
    ~PdfUtils();
    PdfUtils(const PdfUtils&) = delete;
    PdfUtils& operator=(const PdfUtils&) = delete;

    // The page count, or -1 without a document.
    int getNumPages();
    // The page pageNumber (from 0) at xres x yres dots per inch; a null image without a document or page.
    QImage getPdfImage(int pageNumber, int xres, int yres);
    // The page pageNumber (from 0) at the one density that makes its longer side longestSide pixels,
    // however large its page box claims to be; a null image without a document, page or page size.
    QImage getPdfImageFitting(int pageNumber, int longestSide);

private:
    // The page, owned by the caller; null without a document or page.
    Poppler::Page* pageAt(int pageNumber);
    QImage render(Poppler::Page& page, int pageNumber, double xres, double yres);

    std::unique_ptr<Poppler::Document> document;
    QString filePath;
    int numPages = 0;
};
