#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace Poppler {
class Document;
class Page;
} // namespace Poppler

// One PDF file opened with poppler, its pages rendered to images. An unusable file (missing, damaged,
// locked) gives an instance without a document. A page costs little to render whatever it claims: a
// file whose images claim more than their data holds renders no page, and a page that takes more than
// a small share of processor time is given up (both give a null image). An instance serves one file on
// one thread.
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

    enum class Bearable
    {
        Unknown,
        Yes,
        No
    };

    std::unique_ptr<Poppler::Document> document;
    QString filePath;
    int numPages = 0;
    // Whether the file's images can be drawn at little cost, found with the first page rendered.
    Bearable imagesBearable = Bearable::Unknown;
};
